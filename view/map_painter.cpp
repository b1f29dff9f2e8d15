/*
 * Paints map cells at picture coordinates while keeping the black grid at multiples of kCell. The
 * painting methods write straight through At when the piece lies wholly in the target, and
 * otherwise hand it to Surface's rectangle calls. Where such a piece covers grid pixels, Tile and
 * Solid follow with Regrid. CellsMeeting tells callers which cells are worth painting.
 */
#include "view/map_painter.h"

#include <algorithm>
#include <cstring>

namespace quillmere {

namespace {

constexpr int kCell = kCellPixels;

}  // namespace

void MapPainter::Tile(const Surface& atlas, AtlasTile tile, int64_t px, int64_t py) {
  const int64_t sx = int64_t{tile.column} * kCell;
  const int64_t sy = int64_t{tile.row} * kCell;
  // The copy below reads the atlas through a bare pointer, so the source square must lie wholly in
  // it as well.
  if (Inside(px, py) && sx + kCell <= atlas.width() && sy + kCell <= atlas.height()) {
    const Rgb* from = atlas.pixels().data() + static_cast<std::size_t>(sy) * atlas.width() +
                      static_cast<std::size_t>(sx);
    Rgb* to = At(px, py);
    const std::size_t stride = static_cast<std::size_t>(target_.width());
    std::fill_n(to, kCell, kMapBlack);
    for (int row = 1; row < kCell; ++row) {
      // Stepping before the copy skips the tile's row 0, whose place the grid line takes.
      from += atlas.width();
      to += stride;
      std::memcpy(to, from, kCell * sizeof(Rgb));
      to[0] = kMapBlack;
    }
    return;
  }
  target_.CopyRect(atlas, sx, sy, kCell, kCell, px, py);
  Regrid(px, py, px + kCell, py + kCell);
}

void MapPainter::Solid(Rgb colour, int64_t px, int64_t py) {
  if (Inside(px, py)) {
    Rgb* to = At(px, py);
    const std::size_t stride = static_cast<std::size_t>(target_.width());
    std::fill_n(to, kCell, kMapBlack);
    for (int row = 1; row < kCell; ++row) {
      to += stride;
      to[0] = kMapBlack;
      std::fill_n(to + 1, kCell - 1, colour);
    }
    return;
  }
  target_.FillRect(px, py, px + kCell, py + kCell, colour);
  Regrid(px, py, px + kCell, py + kCell);
}

void MapPainter::Inset(Rgb colour, int64_t px, int64_t py, int inset) {
  if (Inside(px, py)) {
    // An inset of 3 fills rows and columns 3 to 12, 10 pixels each way. From an inset of 1 up, row
    // 0 and column 0 stay untouched, so no Regrid is needed.
    Rgb* to = At(px + inset, py + inset);
    for (int row = inset; row < kCell - inset; ++row) {
      std::fill_n(to, kCell - 2 * inset, colour);
      to += target_.width();
    }
    return;
  }
  target_.FillRect(px + inset, py + inset, px + kCell - inset, py + kCell - inset, colour);
}

void MapPainter::FlagDots(uint32_t bits, int64_t px, int64_t strip_top, bool spill) {
  // With spill, bit 7 writes columns 15 and 16, so 17 pixels must fit; without it, 16 are enough.
  if (Inside(px, strip_top, kCell + 1, 2) || (!spill && Inside(px, strip_top, kCell, 2))) {
    Rgb* row0 = At(px, strip_top);
    Rgb* row1 = row0 + target_.width();
    for (int n = 0; n < 8; ++n) {
      if (!(bits & (1u << n))) continue;
      const Rgb colour = kFlagDotColours[static_cast<std::size_t>(n)];
      row0[2 * n + 1] = row1[2 * n + 1] = colour;
      if (n < 7 || spill) row0[2 * n + 2] = row1[2 * n + 2] = colour;
    }
    return;
  }
  for (int n = 0; n < 8; ++n) {
    if (!(bits & (1u << n))) continue;
    const int64_t x = px + 2 * n + 1;
    // Bit 7 without spill is one pixel wide, as in the direct path. Neither path restores the
    // grid, so a spilled dot stays on column 16 until the caller paints over it.
    const int64_t right = n < 7 || spill ? x + 2 : x + 1;
    target_.FillRect(x, strip_top, right, strip_top + 2,
                     kFlagDotColours[static_cast<std::size_t>(n)]);
  }
}

void MapPainter::Regrid(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // Cut to both the map and the target: At needs a pixel inside the target, and no line may appear
  // beyond the map.
  left = std::max<int64_t>({left, 0, this->left()});
  top = std::max<int64_t>({top, 0, this->top()});
  right = std::min<int64_t>({right, map_right_, this->right()});
  bottom = std::min<int64_t>({bottom, map_bottom_, this->bottom()});
  if (left >= right || top >= bottom) return;
  // Rounds up to the next grid column: 17 gives 32, while 16 stays 16. The division relies on left
  // being at least 0, which the cut above ensures.
  const int64_t first_column = (left + kCell - 1) / kCell * kCell;
  for (int64_t y = top; y < bottom; ++y) {
    Rgb* row = At(left, y);
    if (y % kCell == 0) {
      std::fill(row, row + (right - left), kMapBlack);
      continue;
    }
    for (int64_t x = first_column; x < right; x += kCell) row[x - left] = kMapBlack;
  }
}

MapPainter::CellRange MapPainter::CellsMeeting(int64_t left_margin, int64_t top_margin,
                                               int64_t right_margin, int64_t bottom_margin) const {
  // A cell c meets the target when 16 c - left_margin < right() and 16 (c + 1) + right_margin >
  // left(); likewise for the rows.
  auto floor_div = [](int64_t a) { return a >= 0 ? a / kCell : -((-a + kCell - 1) / kCell); };
  CellRange range;
  range.first_column = std::max<int64_t>(floor_div(left() - right_margin), 0);
  // The -1 keeps the bound exclusive: with no margin, right() = 32 ends at column 2, and 33 ends
  // at 3. A target beyond the map can leave first at or past end, which callers test with empty().
  range.end_column =
      std::min<int64_t>(floor_div(right() + left_margin - 1) + 1, map_right_ / kCell);
  range.first_row = std::max<int64_t>(floor_div(top() - bottom_margin), 0);
  range.end_row = std::min<int64_t>(floor_div(bottom() + top_margin - 1) + 1, map_bottom_ / kCell);
  return range;
}

}  // namespace quillmere
