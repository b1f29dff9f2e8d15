// Records filled from a word pattern, and the words of a record held in an ObjectRecord.
#pragma once

#include "document/stage.h"
#include "objects/object_edits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

namespace quillmere::fixture {

// A record whose word i is word(i).
template <typename Record>
Record Filled(uint32_t (*word)(std::size_t)) {
  std::array<uint32_t, kRecordWords<Record>> words{};
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = word(i);
  return RecordFromWords<Record>(words);
}

// The words of the Record an ObjectRecord holds.
template <typename Record>
std::array<uint32_t, kRecordWords<Record>> WordsOf(const ObjectRecord& record) {
  return RecordToWords(std::get<Record>(record));
}

}  // namespace quillmere::fixture
