// What the zoomed drawing's files share: integer arithmetic on picture coordinates, straight
// access to the grids' rows, and the sizes of the small steps' pieces. Not for use beyond view/.
#pragma once

#include "document/map_cell.h"
#include "document/stage.h"
#include "view/map_painter.h"
#include "view/map_passes.h"
#include "view/overlay.h"
#include "view/surface.h"
#include "view/zoomed_renderer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::zoom_detail {

inline constexpr int64_t kCell = kCellPixels;
inline constexpr Rgb kWhite = kMapWhite;
inline constexpr Rgb kBlack = kMapBlack;
// The cell of a box kind without a sprite, which the 16-pixel picture writes as a number.
inline constexpr Rgb kNumberedBox = kBlack;
// Below 16 pixels a cell the selected cell's outline is at least this many pixels a side, and the
// selected object's outline this many pixels around its dot's middle.
inline constexpr int64_t kSmallCellOutline = 8;
inline constexpr int64_t kSmallObjectOutline = 5;
// An object is drawn as a dot while its point lies less than this many pixels above the map's top
// edge, as far as the markers' index holds objects.
inline constexpr int64_t kDotTopMargin = 6;

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

inline PictureRect PartOf(const Surface& target) {
  return PictureRect{target.origin_x(), target.origin_y(), target.origin_x() + target.width(),
                     target.origin_y() + target.height()};
}

inline Rgb* RowAt(Surface& target, int64_t y) {
  return target.pixels().data() +
         static_cast<std::size_t>(y - target.origin_y()) * static_cast<std::size_t>(target.width());
}

// The cells of row r of a grid from column c0 on, as many as the grid holds of the count asked for
// (held), or nullptr when it holds none.
template <typename Cell>
const Cell* GridRow(const Stage& stage, const std::optional<std::vector<Cell>>& cells, int64_t r,
                    int64_t c0, int64_t count, int64_t& held) {
  held = 0;
  if (!cells || count <= 0) return nullptr;
  const uint64_t start =
      uint64_t{stage.map_width} * static_cast<uint64_t>(r) + static_cast<uint64_t>(c0);
  if (start >= cells->size()) return nullptr;
  held =
      static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(count), cells->size() - start));
  return cells->data() + start;
}

// Asks for the cells [c0, c0 + count) of row r of a grid ahead of their use: the rows of a wide map
// lie far apart, and a row of a part is too short for the processor to see it coming.
template <typename Cell>
void PrefetchGridRow(const Stage& stage, const std::optional<std::vector<Cell>>& cells, int64_t r,
                     int64_t c0, int64_t count) {
  if (r < 0) return;
  int64_t held = 0;
  const Cell* row = GridRow(stage, cells, r, c0, count, held);
  const char* bytes = reinterpret_cast<const char*>(row);
  for (int64_t at = 0; at < held * static_cast<int64_t>(sizeof(Cell)); at += 64) {
    __builtin_prefetch(bytes + at);
  }
}

// The overlay colours of the cells [c0, c0 + colours.size()) of row r, white where the overlay's
// grid holds no cell.
inline void OverlayRow(const Stage& stage, Overlay overlay, int64_t r, int64_t c0,
                       std::vector<Rgb>& colours) {
  const auto count = static_cast<int64_t>(colours.size());
  int64_t held = 0;
  if (OverlayGrid(overlay) == Grid::kEpMap) {
    const uint16_t* kinds = GridRow(stage, stage.epmap_cells, r, c0, count, held);
    for (int64_t i = 0; i < held; ++i)
      colours[static_cast<std::size_t>(i)] = OverlayColour(overlay, kinds[i]);
  } else {
    const uint32_t* words = GridRow(stage, stage.map_cells, r, c0, count, held);
    for (int64_t i = 0; i < held; ++i)
      colours[static_cast<std::size_t>(i)] = OverlayColour(overlay, words[i]);
  }
  std::fill(colours.begin() + held, colours.end(), kWhite);
}

template <int Z>
void SpreadCells(const Rgb* colours, int64_t count, Rgb* out) {
  for (int64_t i = 0; i < count; ++i, out += Z) {
    for (int k = 0; k < Z; ++k) out[k] = colours[i];
  }
}

// Draws the part of the picture below 16 pixels a cell that target holds (DrawZoomedPart's work
// at those steps).
void DrawSmallStepPart(const ZoomedSource& source, Surface& target);
// Draws the colours of the cells of the map that target holds, one pixel a cell at its origin in
// the 1-pixel picture, as a CellLayer keeps them; source's zoom is that of 1 pixel a cell and its
// part lies inside the map.
void DrawCellLayerPart(const ZoomedSource& source, Surface& target);
// The selected cell's outline below 16 pixels a cell.
PictureRect SmallCellOutline(const Stage& stage, const Selection& selection, int64_t z);

}  // namespace quillmere::zoom_detail
