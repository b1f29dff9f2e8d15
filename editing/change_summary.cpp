/*
 * Answers questions about a change summary from its fields alone; an empty rectangle in the
 * per-grid array counts as no change, and neither the cause nor the marker list is consulted.
 */
#include "editing/change_summary.h"

namespace quillmere {

bool ChangeSummary::stage_changed() const {
  return whole_stage || !AllCells().empty() || !rows.empty() || settings;
}

bool ChangeSummary::empty() const { return !stage_changed() && !selection; }

CellRect ChangeSummary::AllCells() const {
  CellRect all;
  for (const CellRect& grid : cells) all.Include(grid);
  return all;
}

bool ChangeSummary::TouchesCell(uint32_t column, uint32_t row) const {
  for (const CellRect& grid : cells) {
    if (grid.Contains(column, row)) return true;
  }
  return false;
}

}  // namespace quillmere
