// The object list's edits: move, add with presets, delete, and the default position of a new
// object.
#pragma once

#include "document/object_kinds.h"
#include "document/result.h"
#include "document/stage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace quillmere {

// Exchanges records i and j of a tab (0..4); an error (and nothing changed) when either does not
// exist or the tab is not editable.
Status SwapObjects(Stage& stage, ObjectTab tab, std::size_t i, std::size_t j);

// Appends a record at the end of its kind's array (an absent array becomes present with this one
// record).
void AppendObject(Stage& stage, const ObjectRecord& record);

// Removes record index of a tab (0..4); the records after it move one place to the front and the
// array stays present, possibly empty. An error (nothing changed) when the record does not exist.
Status DeleteObject(Stage& stage, ObjectTab tab, std::size_t index);

// Record index of a tab (0..4), or std::nullopt when it does not exist.
[[nodiscard]] std::optional<ObjectRecord> GetObject(const Stage& stage, ObjectTab tab,
                                                    std::size_t index);
// Overwrites record index of the record's kind with the whole record; an error when it does not
// exist.
Status SetObject(Stage& stage, std::size_t index, const ObjectRecord& record);

// The preset record of a new object of a tab (0..4) at (x, y): foe and supply with group -1,
// special item with kind 1 and group -1, every other field 0. std::nullopt for a tab that is not
// editable.
[[nodiscard]] std::optional<ObjectRecord> PresetObject(ObjectTab tab, uint32_t x, uint32_t y);

struct DefaultPosition {
  uint32_t x = 0;
  uint32_t y = 0;
};
// The middle of the visible part of the map, 16 pixels below it: x = hpos + view width / 2,
// y = map_height x 16 - view height / 2 - vpos - 16, halves truncated toward zero, in 32-bit
// arithmetic that wraps modulo 2^32.
DefaultPosition DefaultAddPosition(uint32_t map_height, int hpos, int vpos, int view_width,
                                   int view_height);

}  // namespace quillmere
