#include "view/map_passes.h"

#include "view/appearance_colour.h"
#include "view/atlas_layout.h"
#include "view/viewport.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace quillmere {

namespace {

constexpr int kCell = kCellPixels;
constexpr Rgb kWhite = kMapWhite;
constexpr Rgb kBlack = kMapBlack;

constexpr Rgb kSelectedCellPen = MakeRgb(255, 0, 0);
constexpr Rgb kSelectedObjectPen = MakeRgb(255, 127, 0);
constexpr Rgb kMovingCellPen = MakeRgb(128, 0, 255);
constexpr Rgb kMovingBlockPen = MakeRgb(255, 0, 255);

}  // namespace

void DrawCollisionCells(const Stage& stage, const Surface& atlas, MapPainter& painter) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  Surface& target = painter.target();
  const std::size_t stride = static_cast<std::size_t>(target.width());
  // The cells of one row: their tile's first pixel (nullptr for a cell the map does not hold,
  // drawn as background) and their word.
  std::vector<const Rgb*> sources(static_cast<std::size_t>(w));
  std::vector<uint32_t> words(static_cast<std::size_t>(w));
  // Cells overlap only where bit 7's dot reaches into the right-hand neighbour of the same row,
  // which is drawn after it; going row by row gives the pixels of the column-by-column order, and
  // keeps the writes close together in memory.
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    const int64_t py = y * kCell;
    if (!BandInside(target, w, py)) {
      for (int64_t c = 0; c < w; ++c) {
        const int64_t px = c * kCell;
        const std::optional<uint32_t> cell =
            ReadCell(stage, Grid::kMap, static_cast<uint32_t>(c), r);
        if (!cell) {
          painter.Solid(kWhite, px, py);  // the background of a cell the map does not hold
          continue;
        }
        const MapCell map_cell(*cell);
        painter.Tile(atlas, ShapeAtlasTile(map_cell), px, py);
        if (map_cell.slide_speed_byte()) painter.FlagDots(map_cell.slide_speed_byte(), px, py + 14);
        if (map_cell.material()) painter.FlagDots(map_cell.material(), px, py + 2);
      }
      continue;
    }
    for (int64_t c = 0; c < w; ++c) {
      const std::optional<uint32_t> cell = ReadCell(stage, Grid::kMap, static_cast<uint32_t>(c), r);
      const auto i = static_cast<std::size_t>(c);
      sources[i] = nullptr;
      words[i] = 0;
      if (!cell) continue;
      const AtlasTile tile = ShapeAtlasTile(*cell);
      sources[i] =
          atlas.pixels().data() +
          static_cast<std::size_t>(tile.row) * kCell * static_cast<std::size_t>(atlas.width()) +
          static_cast<std::size_t>(tile.column) * kCell;
      words[i] = *cell;
    }
    Rgb* band = painter.At(0, py);
    std::fill_n(band, w * kCell, kBlack);  // the horizontal grid line
    for (int row = 1; row < kCell; ++row) {
      Rgb* to = band + static_cast<std::size_t>(row) * stride;
      const std::size_t from_offset = static_cast<std::size_t>(row) * atlas.width();
      for (std::size_t i = 0; i < sources.size(); ++i, to += kCell) {
        if (sources[i]) {
          std::memcpy(to, sources[i] + from_offset, kCell * sizeof(Rgb));
        } else {
          std::fill_n(to, kCell, kWhite);
        }
        to[0] = kBlack;  // the vertical grid line
      }
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
      const MapCell map_cell(words[i]);
      if (!map_cell.slide_speed_byte() && !map_cell.material()) continue;
      const int64_t px = static_cast<int64_t>(i) * kCell;
      // Bit 7's second column lands on the next cell's grid line, which stays black; only after
      // the last column does it remain.
      const bool last = i + 1 == words.size();
      if (map_cell.slide_speed_byte()) {
        painter.FlagDots(map_cell.slide_speed_byte(), px, py + 14, last);
      }
      if (map_cell.material()) painter.FlagDots(map_cell.material(), px, py + 2, last);
    }
  }
}

void DrawAppearanceCells(const Stage& stage, MapPainter& painter) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  Surface& target = painter.target();
  const std::size_t stride = static_cast<std::size_t>(target.width());
  auto colour_of = [&](Grid grid, int64_t c, uint32_t r) -> std::optional<Rgb> {
    const std::optional<uint32_t> v = ReadCell(stage, grid, static_cast<uint32_t>(c), r);
    if (!v || *v == kEmptyAppearance) return std::nullopt;
    return AppearanceColour(*v);
  };
  std::vector<Rgb> backgrounds(static_cast<std::size_t>(w));
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    const int64_t py = y * kCell;
    if (BandInside(target, w, py)) {
      for (int64_t c = 0; c < w; ++c) {
        backgrounds[static_cast<std::size_t>(c)] = colour_of(Grid::kSubMap2, c, r).value_or(kWhite);
      }
      Rgb* band = painter.At(0, py);
      std::fill_n(band, w * kCell, kBlack);  // the horizontal grid line
      for (int row = 1; row < kCell; ++row) {
        Rgb* to = band + static_cast<std::size_t>(row) * stride;
        for (const Rgb colour : backgrounds) {
          to[0] = kBlack;  // the vertical grid line
          std::fill_n(to + 1, kCell - 1, colour);
          to += kCell;
        }
      }
    }
    for (int64_t c = 0; c < w; ++c) {
      const int64_t px = c * kCell;
      if (!BandInside(target, w, py)) {
        painter.Solid(colour_of(Grid::kSubMap2, c, r).value_or(kWhite), px, py);
      }
      if (const auto colour = colour_of(Grid::kSubMap1, c, r)) painter.Inset(*colour, px, py, 3);
      if (const auto colour = colour_of(Grid::kSubMap0, c, r)) painter.Inset(*colour, px, py, 6);
    }
  }
}

void DrawBlankMap(const Stage& stage, MapPainter& painter) {
  const int64_t right = int64_t{stage.map_width} * kCell;
  const int64_t bottom = int64_t{stage.map_height} * kCell;
  painter.target().FillRect(0, 0, right, bottom, kWhite);
  painter.Regrid(0, 0, right, bottom);
}

void DrawMovingCells(const Stage& stage, const Surface& shape_atlas, MapPainter& painter) {
  const int64_t h = stage.map_height;
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    const auto& data = stage.bank_data[b];
    if (!data || stage.banks[b].count == 0) continue;
    for (const BankEntry& entry : *data) {
      const int64_t c = int64_t{stage.banks[b].x} + entry[0];
      const int64_t r = int64_t{stage.banks[b].y} + entry[1];
      const int64_t px = c * kCell;
      const int64_t py = (h - 1 - r) * kCell;
      painter.Tile(shape_atlas, ShapeAtlasTile(MapCell::Of(entry[2], 0, 0, 0)), px, py);
      painter.FlagDots(entry[3], px, py + 2);
      painter.target().OutlineRect2(px, py, px + kCell, py + kCell, kMovingCellPen);
      painter.Regrid(px, py, px + kCell + 1, py + kCell);
    }
  }
}

void DrawMovingBlocks(const Stage& stage, MapPainter& painter) {
  const int64_t h = stage.map_height;
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    if (!stage.bank_data[b]) continue;
    const BankHeader& bank = stage.banks[b];
    const int64_t left = int64_t{bank.x} * kCell;
    const int64_t top = (h - bank.y - bank.height) * kCell;
    const int64_t right = (int64_t{bank.x} + bank.width) * kCell;
    const int64_t bottom = (h - bank.y) * kCell;
    painter.target().OutlineRect2(left, top, right, bottom, kMovingBlockPen);
    painter.Regrid(left, top, right, top + 2);
    painter.Regrid(left, bottom - 2, right, bottom);
    painter.Regrid(left, top, left + 2, bottom);
    painter.Regrid(right - 2, top, right, bottom);
  }
}

bool DrawBoxes(const Stage& stage, const Surface& box_atlas, MapPainter& painter) {
  if (!stage.epmap_cells) return false;
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  bool unknown_kind = false;
  // Sprites overlap across rows and columns, so they are drawn column by column, each column from
  // the top. The grid is read row by row (in memory order) and its boxes sorted by column, keeping
  // the order within a column.
  struct Box {
    int64_t c;
    int64_t y;
    uint32_t kind;
  };
  std::vector<Box> found;
  std::vector<std::size_t> per_column(static_cast<std::size_t>(w) + 1, 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    for (int64_t c = 0; c < w; ++c) {
      const std::optional<uint32_t> k = ReadCell(stage, Grid::kEpMap, static_cast<uint32_t>(c), r);
      if (!k || *k == kNoBox) continue;
      found.push_back({c, y, *k});
      ++per_column[static_cast<std::size_t>(c) + 1];
    }
  }
  for (std::size_t c = 1; c < per_column.size(); ++c) per_column[c] += per_column[c - 1];
  std::vector<Box> boxes(found.size());
  for (const Box& box : found) boxes[per_column[static_cast<std::size_t>(box.c)]++] = box;
  for (const Box& box : boxes) {
    const int64_t left = box.c * kCell;
    if (const std::optional<BoxSprite> sprite = LookupBoxSprite(box.kind)) {
      const int64_t top = (box.y + 1 + sprite->drop - sprite->height) * kCell;
      const int64_t width = int64_t{sprite->width} * kCell;
      const int64_t height = int64_t{sprite->height} * kCell;
      painter.target().CopyRect(box_atlas, int64_t{sprite->column} * kCell,
                                int64_t{sprite->row} * kCell, width, height, left, top);
      painter.Regrid(left, top, left + width, top + height);
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "%02" PRIX32, box.kind);
      const int64_t length = static_cast<int64_t>(std::strlen(text));
      const int64_t top = box.y * kCell;
      painter.target().HexText(left, top, text, kBlack);
      painter.Regrid(left, top, left + Surface::kHexAdvance * length + 1,
                     top + Surface::kHexBoxHeight);
      unknown_kind = true;
    }
  }
  return unknown_kind;
}

void DrawSelectedCell(const Stage& stage, const Selection& selection, Surface& target) {
  if (selection.selection_mode != kCellSelected) return;
  const int64_t left = int64_t{selection.selected_cell_x} * kCell;
  const int64_t bottom = (int64_t{stage.map_height} - int64_t{selection.selected_cell_y}) * kCell;
  target.OutlineRect2(left, bottom - kCell, left + kCell, bottom, kSelectedCellPen);
}

void DrawMarkers(const Stage& stage, Surface& target) {
  const int64_t map_bottom = int64_t{stage.map_height} * kCell;
  ForEachObjectKind([&](auto kind) {
    const auto& records = kind.ArrayOf(stage);
    if (!records) return;
    const Rgb fill = FactsOf(kind.tab).marker_colour;
    for (const auto& record : *records) {
      const int64_t x = record.x;
      const int64_t y = map_bottom - int64_t{record.y};
      target.Ellipse(x - 4, y - 4, x + 4, y + 4, fill, kBlack);
    }
  });
}

void DrawSelectedObject(const Stage& stage, const Selection& selection, Surface& target) {
  if (selection.selection_mode != kObjectSelected || selection.selected_object_index < 0) return;
  const std::optional<ObjectPoint> p =
      ObjectPositionOf(stage, selection.selected_object_kind,
                       static_cast<std::size_t>(selection.selected_object_index));
  if (!p) return;
  const int64_t x = p->x;
  const int64_t y = int64_t{stage.map_height} * kCell - int64_t{p->y};
  target.OutlineRect2(x - 7, y - 7, x + 7, y + 7, kSelectedObjectPen);
}

}  // namespace quillmere
