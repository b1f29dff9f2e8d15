// The object list's edits: move, add with presets, delete, and the default position of a new object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "document/stage.h"

namespace quillmere {

// One record of an editable kind (tabs 0..4).
using ObjectRecord =
    std::variant<FoeRecord, EventPointRecord, SupplyRecord, BossRecord, SpcobjRecord>;

// Exchanges records i and j of a tab; false (and nothing changed) when either does not exist or the
// tab is not editable.
bool SwapObjects(Stage& stage, int tab, std::size_t i, std::size_t j);

// Appends a record to its kind's array (an absent array becomes present with this one record).
void AppendObject(Stage& stage, const ObjectRecord& record);

// Removes record index of a tab; the array stays present. False when it does not exist.
bool DeleteObject(Stage& stage, int tab, std::size_t index);

// Record index of a tab (0..4), or std::nullopt when it does not exist.
std::optional<ObjectRecord> GetObject(const Stage& stage, int tab, std::size_t index);
// Overwrites record index with record (of the tab's kind); false when it does not exist.
bool SetObject(Stage& stage, std::size_t index, const ObjectRecord& record);

// The preset record of a new object of a tab at (x, y).
ObjectRecord PresetObject(int tab, uint32_t x, uint32_t y);

struct DefaultPosition {
  uint32_t x = 0;
  uint32_t y = 0;
};
// The middle of the visible part of the map, 16 pixels below it: x = hpos + view width / 2,
// y = map_height x 16 - view height / 2 - vpos - 16, in 32-bit arithmetic.
DefaultPosition DefaultAddPosition(uint32_t map_height, int hpos, int vpos, int view_width,
                                   int view_height);

}  // namespace quillmere
