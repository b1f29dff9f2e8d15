// Freeing a stage and the one checked way into its grids.
#include "document/stage.h"

namespace quillmere {

void FreeStage(Stage& stage) {
  stage.bosses.reset();
  stage.spcobjs.reset();
  stage.map_cells.reset();
  for (auto& data : stage.bank_data) data.reset();
  for (auto& submap : stage.submaps) submap.cells.reset();
  stage.subsection3.reset();
  stage.foes.reset();
  stage.bgm_name.reset();
  stage.epmap_cells.reset();
  stage.eps.reset();
  for (auto& items : stage.obj2_items) items.reset();
  stage.supplies.reset();
}

namespace {

// The index of (column, row) in a grid of the given size, or nothing when the cell lies outside it.
std::optional<std::size_t> GridIndex(uint32_t width, uint32_t height, std::size_t cell_count,
                                     uint32_t column, uint32_t row) {
  if (column >= width || row >= height) return std::nullopt;
  const uint64_t index = static_cast<uint64_t>(width) * row + column;
  if (index >= cell_count) return std::nullopt;
  return static_cast<std::size_t>(index);
}

template <typename Cell>
std::optional<std::size_t> IndexIn(const std::optional<std::vector<Cell>>& cells, uint32_t width,
                                   uint32_t height, uint32_t column, uint32_t row) {
  if (!cells) return std::nullopt;
  return GridIndex(width, height, cells->size(), column, row);
}

}  // namespace

std::optional<uint32_t> ReadCell(const Stage& stage, Grid grid, uint32_t column, uint32_t row) {
  switch (grid) {
    case Grid::kMap:
      if (auto i = IndexIn(stage.map_cells, stage.map_width, stage.map_height, column, row))
        return (*stage.map_cells)[*i];
      return std::nullopt;
    case Grid::kSubMap0:
    case Grid::kSubMap1:
    case Grid::kSubMap2: {
      const SubMap& submap =
          stage.submaps[static_cast<int>(grid) - static_cast<int>(Grid::kSubMap0)];
      if (auto i = IndexIn(submap.cells, submap.width, submap.height, column, row))
        return (*submap.cells)[*i];
      return std::nullopt;
    }
    case Grid::kEpMap:
      if (auto i = IndexIn(stage.epmap_cells, stage.epmap_width, stage.epmap_height, column, row))
        return (*stage.epmap_cells)[*i];
      return std::nullopt;
  }
  return std::nullopt;
}

bool WriteCell(Stage& stage, Grid grid, uint32_t column, uint32_t row, uint32_t value) {
  switch (grid) {
    case Grid::kMap:
      if (auto i = IndexIn(stage.map_cells, stage.map_width, stage.map_height, column, row)) {
        (*stage.map_cells)[*i] = value;
        return true;
      }
      return false;
    case Grid::kSubMap0:
    case Grid::kSubMap1:
    case Grid::kSubMap2: {
      SubMap& submap = stage.submaps[static_cast<int>(grid) - static_cast<int>(Grid::kSubMap0)];
      if (auto i = IndexIn(submap.cells, submap.width, submap.height, column, row)) {
        (*submap.cells)[*i] = value;
        return true;
      }
      return false;
    }
    case Grid::kEpMap:
      if (auto i = IndexIn(stage.epmap_cells, stage.epmap_width, stage.epmap_height, column, row)) {
        (*stage.epmap_cells)[*i] = static_cast<uint16_t>(value);
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace quillmere
