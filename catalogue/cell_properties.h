// The cell inspector's texts: ShowCell and ApplyCell as pure functions on a Stage.
#pragma once

#include "document/stage.h"

#include <array>
#include <cstdint>
#include <string>

namespace quillmere {

// The texts of controls 1016 to 1024, in id order: position "(%u,%u)", shape, terrain, material,
// slide speed, SubMap0..2 words, box.
using CellTexts = std::array<std::string, 9>;

// The texts that show cell (column, row). A grid that does not hold the cell gives an empty text.
CellTexts ShowCellTexts(const Stage& stage, uint32_t column, uint32_t row);

// Reads the texts of 1017 to 1024 (texts[1..8]; texts[0] is ignored) and stores them into cell
// (column, row) of each grid that holds it. A SubMap word whose "0x" pattern matches nothing keeps
// its old value.
void ApplyCellTexts(Stage& stage, uint32_t column, uint32_t row, const CellTexts& texts);

}  // namespace quillmere
