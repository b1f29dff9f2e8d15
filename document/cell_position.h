// A cell of the map by column and row; row 0 is the bottom row of the stage.
#pragma once

#include <cstdint>

namespace quillmere {

struct CellPosition {
  uint32_t column = 0;
  uint32_t row = 0;
  bool operator==(const CellPosition&) const = default;
};

}  // namespace quillmere
