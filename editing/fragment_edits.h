// Cut, copy, paste, duplicate and delete on a stage document: the fragment a selection copies, the
// cells a cut clears, where a fragment's cells and objects land when pasted, and the objects a
// delete takes away; each command is one change of the document, one undo step.
#pragma once

#include "editing/cell_rect.h"
#include "editing/stage_document.h"
#include "editing/stage_selection.h"
#include "exchange/stage_fragment.h"

#include <cstdint>
#include <vector>

namespace quillmere {

// The fragment of a selection. With cells selected: the rectangle (clipped to the map) on every
// grid, and the selected objects that lie in it. With objects alone: the rectangle of the cells
// they lie in, without cells. Cells a grid does not hold are copied as that grid's empty word.
// Positions count from the rectangle's lower left corner.
StageFragment CopyFragment(const Stage& stage, const StageSelection& selection);

// The rectangle a fragment copied from the selection stands for (as CopyFragment takes it); empty
// when nothing is selected.
CellRect FragmentRect(const Stage& stage, const StageSelection& selection);

// What a cut clears: the rectangle's map and SubMap words become 0 and its boxes none (the box
// grid's 0 is a kind of box).
CellsChange ClearCellsChange(const Stage& stage, const CellRect& rect, uint32_t focus_column,
                             uint32_t focus_row);

// A fragment pasted with its lower left corner at cell (column, row): the cells that land in the
// map, the objects (at their places in the map) that land in it, and what is left out.
struct PastePlan {
  CellsChange cells;
  std::vector<ObjectRecord> objects;
  bool has_cells = false;
  CellRect pasted;  // the cells of the map the fragment covers
  uint64_t cells_left_out = 0;
  uint64_t objects_left_out = 0;
};
PastePlan PlanPaste(const Stage& stage, const StageFragment& fragment, uint32_t column,
                    uint32_t row);

// Makes a paste as one undo step: the cells, then the objects appended to their arrays; the
// pasted cells (or, without cells, the objects) become the selection. False when it changed
// nothing.
bool ApplyPaste(StageDocument& document, const PastePlan& plan);

// Cuts the selection as one undo step: its cells cleared and its objects deleted.
bool CutSelection(StageDocument& document);

// Deletes the selected objects as one undo step; nothing is selected afterwards. False when no
// object is selected (cells alone are not deleted).
bool DeleteSelectedObjects(StageDocument& document);

}  // namespace quillmere
