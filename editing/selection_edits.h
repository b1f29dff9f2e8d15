// How a selection grows and shrinks under the mouse: the objects whose markers lie in a rectangle
// of cells, one object added or taken away, a run of list rows.
#pragma once

#include "document/stage.h"
#include "editing/cell_rect.h"
#include "editing/stage_selection.h"

#include <cstddef>
#include <vector>

namespace quillmere {

// The records of the editable kinds whose position lies in a cell of rect (the cell of a coordinate
// is the coordinate divided by 16), in kind and index order.
std::vector<ObjectRef> ObjectsInCells(const Stage& stage, const CellRect& rect);

// The rectangle between cells a and b (both included), with the objects in it; the focus is a.
StageSelection CellsBetween(const Stage& stage, uint32_t column_a, uint32_t row_a,
                            uint32_t column_b, uint32_t row_b);

// The selection with object added, or taken away when it held it. A rectangle of more than one cell
// keeps its cells and its focus; otherwise the selection becomes one of objects, focused on the
// object added (or, when the focus was taken away, on the first one left; nothing when none is
// left).
StageSelection ToggledObject(const StageSelection& selection, ObjectRef object);

// The records first..last (in either order) of kind, focused on the object focus.
StageSelection ObjectRun(ObjectTab kind, std::size_t first, std::size_t last, ObjectRef focus);

// A coordinate moved by a number of pixels, as MoveByCells moves it by cells: one inside the map
// (below 16 map_cells) stays inside it, one outside moves only back towards it; never below 0.
uint32_t MoveByPixels(uint32_t coordinate, int64_t pixels, uint32_t map_cells);

// Whether the selection holds more than one cell, or more than the one object it is focused on:
// more than the single selection of a click shows.
bool SelectsMany(const StageSelection& selection);

}  // namespace quillmere
