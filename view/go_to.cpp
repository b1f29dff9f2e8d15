/*
 * Turns typed go-to text into a Selection, or std::nullopt. A comma anywhere makes the text a
 * cell, checked against the map's size; otherwise it is split at its first digit into a kind word,
 * looked up in kKindWords, and an index, checked against that kind's record count. Both forms read
 * their numbers through Number, and the stage is only read.
 */
#include "view/go_to.h"

#include "document/object_kinds.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace quillmere {
namespace {

struct KindWord {
  std::string_view word;
  ObjectTab kind;
};

// Words are compared with text that has been through Lower and cut at its first digit, so an entry
// holding an ASCII capital, a digit or a comma could never match.
constexpr std::array<KindWord, 11> kKindWords = {{
    {"foe", kTabFoe},
    {"敵キャラ", kTabFoe},
    {"gimmick", kTabEventPoint},
    {"event", kTabEventPoint},
    {"オブジェ", kTabEventPoint},
    {"item", kTabSupply},
    {"アイテム", kTabSupply},
    {"boss", kTabBoss},
    {"ボス敵", kTabBoss},
    {"special", kTabSpcobj},
    {"特殊アイテム", kTabSpcobj},
}};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A number of decimal digits alone (after trimming), below 2^32.
std::optional<uint32_t> Number(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  // Refuses signs and inner spaces: "-5" and "1 2" are no numbers.
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a value too large for 32 bits as an error, so 4294967296 is refused rather
  // than wrapped.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII capitals change; in UTF-8 no byte of the Japanese words falls in that range.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

template <typename Kind>
std::size_t CountOf(const Stage& stage) {
  const auto& records = Kind::ArrayOf(stage);
  // A kind without an array counts as empty, so every index into it is refused.
  return records ? records->size() : 0;
}

std::size_t RecordCount(const Stage& stage, ObjectTab kind) {
  switch (kind) {
    case kTabFoe:
      return CountOf<FoeKind>(stage);
    case kTabEventPoint:
      return CountOf<EventPointKind>(stage);
    case kTabSupply:
      return CountOf<SupplyKind>(stage);
    case kTabBoss:
      return CountOf<BossKind>(stage);
    case kTabSpcobj:
      return CountOf<SpcobjKind>(stage);
    default:
      return 0;
  }
}

}  // namespace

std::optional<Selection> ParseGoTo(const Stage& stage, std::string_view text) {
  text = Trimmed(text);
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    std::string_view cell = text;
    // Brackets come off only as a pair: "(30,17" keeps its "(" and fails in Number.
    if (cell.size() >= 2 && cell.front() == '(' && cell.back() == ')') {
      cell = cell.substr(1, cell.size() - 2);
    }
    // Searched again, since dropping the bracket moves the comma. With "1,2,3" the row text is
    // "2,3", which Number refuses.
    const std::size_t at = cell.find(',');
    const std::optional<uint32_t> column = Number(cell.substr(0, at));
    const std::optional<uint32_t> row = Number(cell.substr(at + 1));
    if (!column || !row || *column >= stage.map_width || *row >= stage.map_height) {
      return std::nullopt;
    }
    Selection selection;
    selection.selection_mode = kCellSelected;
    selection.selected_cell_x = *column;
    selection.selected_cell_y = *row;
    return selection;
  }
  // The kind's word runs up to the first digit.
  std::size_t digits = 0;
  while (digits < text.size() && (text[digits] < '0' || text[digits] > '9')) ++digits;
  const std::string word = Lower(Trimmed(text.substr(0, digits)));
  // "foe 5" splits at offset 4 into "foe" and 5. Text without a digit leaves an empty string here,
  // hence no index.
  const std::optional<uint32_t> index = Number(text.substr(digits));
  if (!index) return std::nullopt;
  for (const KindWord& kind : kKindWords) {
    if (kind.word != word) continue;
    // The INT_MAX test keeps the cast to int below from changing the value.
    if (*index >= RecordCount(stage, kind.kind) || *index > INT_MAX) return std::nullopt;
    Selection selection;
    selection.selection_mode = kObjectSelected;
    selection.selected_object_kind = kind.kind;
    selection.selected_object_index = static_cast<int>(*index);
    return selection;
  }
  return std::nullopt;
}

}  // namespace quillmere
