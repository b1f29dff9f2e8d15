// What the user has selected: nothing, one map cell, or one object.
#pragma once

#include <cstdint>

namespace quillmere {

// The object kinds, which are also the indexes of the object tabs.
enum ObjectTab : int {
  kTabFoe = 0,
  kTabEventPoint = 1,
  kTabSupply = 2,
  kTabBoss = 3,
  kTabSpcobj = 4,
  kTabSubSection3 = 5,  // "Section 4D", listed only
};

struct Selection {
  int selection_mode = 0;         // 0 nothing selected, 1 a map cell, 2 an object
  uint32_t selected_cell_x = 0;   // column of the selected cell (mode 1)
  uint32_t selected_cell_y = 0;   // row of the selected cell, row 0 is the bottom row (mode 1)
  int selected_object_kind = 0;   // ObjectTab 0..4 (mode 2)
  int selected_object_index = 0;  // index in that kind's array (mode 2)
};

}  // namespace quillmere
