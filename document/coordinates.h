// Positions in pixels and the cells that hold them, and the flip between the stage's rows and the
// picture's. Every cell is kCellPixels (16) pixels a side, so a position splits into its cell and
// the pixel inside that cell. The stage counts upward: row 0 is the bottom row of the stage, and an
// object's y = 0 lies on its bottom edge. The picture counts downward from its top edge, so a row
// or a y is flipped on its way between the two.
#pragma once

#include "document/map_cell.h"

#include <cstdint>

namespace quillmere {

static_assert(kCellPixels == 16, "the split below takes 4 bits for the pixel inside a cell");

// The cell of a position: its column for an x, its row for a y.
constexpr uint32_t CellOfPosition(uint32_t position) { return position >> 4; }
// The pixel of a position inside its cell, 0 to 15.
constexpr uint32_t PixelInCell(uint32_t position) { return position & 0xFu; }
// The position of pixel (0 to 15) of cell: the inverse of the two above. A cell of 2^28 or more
// loses its high bits, as a 32-bit position does.
constexpr uint32_t PositionOfCell(uint32_t cell, uint32_t pixel) { return pixel | (cell << 4); }

// The cell that holds a point which may lie before the map's first cell: rounded down, so that
// the points -16 to -1 lie in cell -1.
constexpr int64_t CellOfPoint(int64_t point) {
  return point >= 0 ? point / kCellPixels : -((kCellPixels - 1 - point) / kCellPixels);
}

// The picture's row (counted from its top) that shows row `row` of a stage map_height rows high,
// and the stage's row a picture row shows: the same flip both ways.
constexpr int64_t FlipRow(int64_t map_height, int64_t row) { return map_height - 1 - row; }
// The line below row `line` of the stage (line 0 its bottom edge, line map_height its top edge) as
// the picture's line, counted in rows from its top edge: the row range [a, b) of the stage is the
// picture's [FlipRowLine(b), FlipRowLine(a)).
constexpr int64_t FlipRowLine(int64_t map_height, int64_t line) { return map_height - line; }

// The same two flips in the pixels of the 16-pixel picture. FlipPixelRow: the picture's pixel row
// that shows the stage's pixel row y (counted up from the bottom), and back. FlipPixelLine: a stage
// y taken as the line below pixel row y (an object's y; the bottom edge of row r at y = 16 r) as
// the picture's y of that line, counted from its top edge, and back.
constexpr int64_t FlipPixelRow(int64_t map_height, int64_t y) {
  return map_height * kCellPixels - 1 - y;
}
constexpr int64_t FlipPixelLine(int64_t map_height, int64_t y) {
  return map_height * kCellPixels - y;
}

}  // namespace quillmere
