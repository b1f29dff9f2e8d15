// The arithmetic of editing with the mouse on the map: the cells a painting stroke passes, and an
// object moved by whole cells.
#pragma once

#include <cstdint>
#include <vector>

namespace quillmere {

struct CellAt {
  uint32_t column = 0;
  uint32_t row = 0;

  bool operator==(const CellAt&) const = default;
};

// The cells of a straight line from one cell to another, both included, each next to the one
// before it (sideways, up, down or diagonally), so a fast stroke leaves no gap.
std::vector<CellAt> CellsOnLine(CellAt from, CellAt to);

// A coordinate moved by a number of whole cells (16 pixels each), its pixel within the cell kept.
// A coordinate inside the map (below 16 map_cells) stays inside it; one outside moves only back
// towards the map. Never below 0 or above the largest 32-bit value.
uint32_t MoveByCells(uint32_t coordinate, int64_t cells, uint32_t map_cells);

}  // namespace quillmere
