// What the user has selected: nothing, one map cell, or one object.
#pragma once

#include "document/object_kinds.h"

#include <cstdint>

namespace quillmere {

// What a selection holds.
enum SelectionMode : int {
  kNothingSelected = 0,
  kCellSelected = 1,
  kObjectSelected = 2,
};

struct Selection {
  SelectionMode selection_mode = kNothingSelected;
  uint32_t selected_cell_x = 0;  // column of the selected cell (mode 1)
  uint32_t selected_cell_y = 0;  // row of the selected cell, row 0 is the bottom row (mode 1)
  ObjectTab selected_object_kind = kTabFoe;  // an editable kind (mode 2)
  int selected_object_index = 0;             // index in that kind's array (mode 2)
};

}  // namespace quillmere
