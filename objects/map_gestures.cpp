/*
 * Steps between map cells for a stroke, and shifts a pixel coordinate by whole cells. Both
 * functions are pure and compute in 64 bits, so differences and products of 32-bit inputs can't
 * wrap before the result is narrowed.
 */
#include "objects/map_gestures.h"

#include "document/coordinates.h"

#include <algorithm>
#include <cstdlib>

namespace quillmere {

std::vector<CellAt> CellsOnLine(CellAt from, CellAt to) {
  std::vector<CellAt> cells;
  int64_t x = from.column;
  int64_t y = from.row;
  const int64_t x1 = to.column;
  const int64_t y1 = to.row;
  const int64_t dx = std::llabs(x1 - x);
  const int64_t dy = -std::llabs(y1 - y);
  const int64_t sx = x < x1 ? 1 : -1;
  const int64_t sy = y < y1 ? 1 : -1;
  // Scaled distance from the true line; dy is held negative, so adding it pays for a step in x and
  // adding dx pays for one in y. From (0,0) to (3,1) it starts at 2 and the cells are (0,0),
  // (1,0), (2,1), (3,1).
  int64_t error = dx + dy;
  cells.reserve(static_cast<std::size_t>(std::max(dx, -dy) + 1));
  while (true) {
    cells.push_back(CellAt{static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    if (x == x1 && y == y1) break;
    const int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
  return cells;
}

uint32_t MoveByCells(uint32_t coordinate, int64_t cells, uint32_t map_cells) {
  const int64_t start = coordinate;
  const int64_t offset = PixelInCell(coordinate);
  const int64_t map_end = int64_t{kCellPixels} * map_cells;  // the first pixel beyond the map
  // The lowest and highest coordinates with the same pixel within the cell.
  const int64_t lowest = offset;
  // With coordinate 37 in a map of 10 cells, offset is 5 and highest is 149, so moving by 20 gives
  // 149 and by -5 gives 5.
  int64_t highest = start < map_end ? map_end - kCellPixels + offset : start;
  highest = std::min<int64_t>(highest, int64_t{UINT32_MAX} - (kCellPixels - 1 - offset));
  // Clamping the count keeps the multiplication by kCellPixels within 64 bits; the final clamp
  // would cut off such a distance anyway.
  const int64_t limit = int64_t{1} << 33;  // more cells than any coordinate has
  const int64_t moved = start + kCellPixels * std::clamp<int64_t>(cells, -limit, limit);
  return static_cast<uint32_t>(std::clamp(moved, lowest, highest));
}

}  // namespace quillmere
