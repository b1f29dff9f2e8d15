// The gridded painter: paints map cells into the back buffer with the grid lines already in place.
#pragma once

#include "document/map_cell.h"
#include "document/stage.h"
#include "view/atlas_layout.h"
#include "view/surface.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace quillmere {

inline constexpr Rgb kMapWhite = MakeRgb(255, 255, 255);
inline constexpr Rgb kMapBlack = MakeRgb(0, 0, 0);

// The dot colour of each bit of a cell's low bytes, bit 0 first.
inline constexpr std::array<Rgb, 8> kFlagDotColours = {
    MakeRgb(255, 0, 0),   MakeRgb(255, 128, 0), MakeRgb(255, 255, 0), MakeRgb(0, 255, 0),
    MakeRgb(0, 255, 255), MakeRgb(0, 0, 255),   MakeRgb(255, 0, 255), MakeRgb(255, 0, 128),
};

// Paints into the back buffer, keeping the grid lines drawn as it goes. The grid is drawn after the
// cells, the moving terrain and the boxes, and only its black pixels remain of what lies beneath
// it; so each cell is drawn with its grid pixels (its top row and left column) already black, and
// every later piece that covers grid pixels draws them again at once. The pixels are those of
// drawing the grid at the end, without a pass over the whole buffer.
class MapPainter {
 public:
  // Paints into target at its origin in the picture (Surface::SetOrigin).
  MapPainter(const Stage& stage, Surface& target)
      : target_(target),
        map_right_(int64_t{stage.map_width} * kCellPixels),
        map_bottom_(int64_t{stage.map_height} * kCellPixels) {}

  Surface& target() { return target_; }

  // The part of the picture the target holds, in picture coordinates: [left, right) x [top,
  // bottom).
  int64_t left() const { return target_.origin_x(); }
  int64_t top() const { return target_.origin_y(); }
  int64_t right() const { return target_.origin_x() + target_.width(); }
  int64_t bottom() const { return target_.origin_y() + target_.height(); }

  // True when the w x h rectangle at (x, y) of the picture lies in the target.
  bool Inside(int64_t x, int64_t y, int64_t w = kCellPixels, int64_t h = kCellPixels) const {
    return x >= left() && y >= top() && x + w <= right() && y + h <= bottom();
  }

  // The pixel at (x, y) of the picture, which the caller has checked with Inside.
  Rgb* At(int64_t x, int64_t y) {
    return target_.pixels().data() +
           static_cast<std::size_t>(y - top()) * static_cast<std::size_t>(target_.width()) +
           static_cast<std::size_t>(x - left());
  }

  // The cells whose squares, widened by the margins in pixels (for pieces that reach beyond their
  // cell), meet the target: columns [first_column, end_column), screen rows [first_row, end_row),
  // inside the map.
  struct CellRange {
    int64_t first_column = 0, end_column = 0, first_row = 0, end_row = 0;
    bool empty() const { return first_column >= end_column || first_row >= end_row; }
  };
  CellRange CellsMeeting(int64_t left_margin, int64_t top_margin, int64_t right_margin,
                         int64_t bottom_margin) const;

  // A cell from a 16 x 16 source square of an atlas, with its grid pixels.
  void Tile(const Surface& atlas, AtlasTile tile, int64_t px, int64_t py);
  // A cell of one colour, with its grid pixels.
  void Solid(Rgb colour, int64_t px, int64_t py);
  // The square [inset, 16 - inset) of the cell at (px, py); it never touches the grid pixels.
  void Inset(Rgb colour, int64_t px, int64_t py, int inset);
  // The 2 x 2 dots of one byte of flag bits along a strip of the cell at (px, py), bit n at
  // x = px + 2n + 1. Bit 7's second column falls on the next cell's first column; without spill it
  // is left out, for a caller that knows a grid line is drawn there.
  void FlagDots(uint32_t bits, int64_t px, int64_t strip_top, bool spill = true);
  // Draws the grid pixels in [left, right) x [top, bottom) again: vertical lines at x = 16 i and
  // horizontal ones at y = 16 j inside the map, none along its right and bottom edges.
  void Regrid(int64_t left, int64_t top, int64_t right, int64_t bottom);

 private:
  Surface& target_;
  int64_t map_right_;
  int64_t map_bottom_;
};

// The cells [first, end) of a screen row, whose top is at py, that lie wholly in the target, when
// the row lies wholly in it down (else none): they are written one pixel row at a time across all
// of them, so that the target is written in memory order. The cells of the row outside them are
// drawn one by one.
struct CellBand {
  int64_t first = 0, end = 0;
  bool empty() const { return first >= end; }
};
inline CellBand BandOf(const MapPainter& painter, const MapPainter::CellRange& cells, int64_t py) {
  if (py < painter.top() || py + kCellPixels > painter.bottom()) return {};
  return {std::max(cells.first_column, (painter.left() + kCellPixels - 1) / kCellPixels),
          std::min(cells.end_column, painter.right() / kCellPixels)};
}

}  // namespace quillmere
