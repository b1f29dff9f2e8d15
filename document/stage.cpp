// The one checked way into a stage's grids.
#include "document/stage.h"

namespace quillmere {

namespace {

// Every grid is addressed with the map's width and height: the index of (column, row) is
// map_width x row + column, and a cell outside the map is in no grid. A SubMap or EpMap whose own
// width and height differ keeps them (they are written back as read), but they do not move its
// cells; an index beyond the grid's own cells (a shorter grid) is no cell of it.
template <typename Cell>
std::optional<std::size_t> IndexIn(const Stage& stage,
                                   const std::optional<std::vector<Cell>>& cells, uint32_t column,
                                   uint32_t row) {
  if (!cells || column >= stage.map_width || row >= stage.map_height) return std::nullopt;
  const uint64_t index = static_cast<uint64_t>(stage.map_width) * row + column;
  if (index >= cells->size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// The cells of the map or of a SubMap, as const as the stage.
template <typename AnyStage>
auto& WordCells(AnyStage& stage, Grid grid) {
  switch (grid) {
    case Grid::kSubMap0:
    case Grid::kSubMap1:
    case Grid::kSubMap2:
      return stage.submaps[static_cast<int>(grid) - static_cast<int>(Grid::kSubMap0)].cells;
    default:
      return stage.map_cells;
  }
}

}  // namespace

std::optional<uint32_t> ReadCell(const Stage& stage, Grid grid, uint32_t column, uint32_t row) {
  if (grid == Grid::kEpMap) {
    if (auto i = IndexIn(stage, stage.epmap_cells, column, row)) return (*stage.epmap_cells)[*i];
    return std::nullopt;
  }
  const std::optional<std::vector<uint32_t>>& cells = WordCells(stage, grid);
  if (auto i = IndexIn(stage, cells, column, row)) return (*cells)[*i];
  return std::nullopt;
}

bool WriteCell(Stage& stage, Grid grid, uint32_t column, uint32_t row, uint32_t value) {
  if (grid == Grid::kEpMap) {
    if (auto i = IndexIn(stage, stage.epmap_cells, column, row)) {
      (*stage.epmap_cells)[*i] = static_cast<uint16_t>(value);
      return true;
    }
    return false;
  }
  std::optional<std::vector<uint32_t>>& cells = WordCells(stage, grid);
  if (auto i = IndexIn(stage, cells, column, row)) {
    (*cells)[*i] = value;
    return true;
  }
  return false;
}

}  // namespace quillmere
