// What one call of a stage document changed, as its observers are told: enough for the map view
// to draw again only the cells and markers named, for the object list to insert, remove or
// refresh the rows named, and for the inspector to refresh its cell.
#pragma once

#include "document/object_kinds.h"
#include "editing/cell_rect.h"
#include "editing/stage_selection.h"
#include "objects/stage_change.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillmere {

enum class ChangeCause {
  kApplied,   // Apply
  kUndone,    // Undo
  kRedone,    // Redo
  kLoaded,    // Load: a new stage
  kSelected,  // Select: only the selection
};

// Rows of one kind's list that changed, in the order the changes were made: an index is the one
// the rows had when their change was made.
struct ObjectRows {
  enum class Edit {
    kChanged,   // records first .. first + count - 1 were written over or exchanged
    kInserted,  // records inserted at first; those after them moved count places back
    kRemoved,   // records removed from first; those after them moved count places to the front
  };
  ObjectTab kind = kTabFoe;
  Edit edit = Edit::kChanged;
  std::size_t first = 0;
  std::size_t count = 0;
  // The kind's array became present (with an insert) or absent (with a removal): the list's
  // columns follow.
  bool presence_changed = false;

  bool operator==(const ObjectRows&) const = default;
};

// A place where a marker was drawn before a change or is drawn after it, as records hold it
// (pixels from the map's left and bottom edges).
struct MarkerSpot {
  ObjectTab kind = kTabFoe;
  uint32_t x = 0;
  uint32_t y = 0;

  bool operator==(const MarkerSpot&) const = default;
};

struct ChangeSummary {
  ChangeCause cause = ChangeCause::kApplied;
  // Everything changed (a new stage); the fields below then name nothing but the selection.
  bool whole_stage = false;
  // By grid, in Grid order (map, SubMap0..2, EpMap): the smallest rectangle holding every cell
  // whose word was rewritten; empty where none was.
  std::array<CellRect, 5> cells{};
  std::vector<ObjectRows> rows;
  // Where markers were drawn before and are drawn after, also for an exchange, which changes the
  // order they are drawn in.
  std::vector<MarkerSpot> markers;
  // The background id, graphic set or BGM name.
  bool settings = false;
  // The selection differs from selection_before.
  bool selection = false;
  StageSelection selection_before;
  // The changes made, while observers are told (empty in the summary a call returns): for kUndone
  // they were taken back, the last one first; otherwise made in this order. Each holds what it
  // changed (the words old and new, the record and its index, the settings).
  std::span<const StageChange> changes;

  // Whether nothing changed, the selection included.
  bool empty() const;
  // Whether the stage changed (anything but the selection).
  bool stage_changed() const;
  // The cells rewritten on any grid; the whole map is drawn from all of them, so this is what the
  // map view draws again.
  CellRect AllCells() const;
  // Whether cell (column, row) lies in the rectangle of rewritten cells of any grid (the inspector
  // shows it again).
  bool TouchesCell(uint32_t column, uint32_t row) const;
};

}  // namespace quillmere
