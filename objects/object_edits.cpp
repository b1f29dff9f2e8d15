/*
 * Edits the stage's object arrays in place: swap, append, delete, read, overwrite, plus the preset
 * and position for a new object. An array is reached in one of two ways: by tab through
 * VisitObjectKind, whose fallback value answers for a tab that isn't editable, or by the type the
 * record variant holds. Each array is optional, so functions that take an index test for presence
 * and range before touching it, and a failed edit changes nothing.
 */
#include "objects/object_edits.h"

#include "document/coordinates.h"
#include "document/text_format.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace quillmere {

namespace {

// Passed as the fallback of VisitObjectKind, so it is built on each call, also when the tab turns
// out to be valid.
Status NoKind(ObjectTab tab) { return Error{.kind = ErrorKind::kNoObjectKind, .tab = tab}; }

Error NoRecord(ObjectTab tab, std::size_t index) {
  return Error{.kind = ErrorKind::kNoSuchObject, .tab = tab, .index = index};
}

}  // namespace

Status SwapObjects(Stage& stage, ObjectTab tab, std::size_t i, std::size_t j) {
  return VisitObjectKind(tab, NoKind(tab), [&](auto kind) -> Status {
    auto& records = kind.ArrayOf(stage);
    // An absent array is reported as a missing record i; j is looked at only once i is known to
    // exist.
    if (!records || i >= records->size()) return NoRecord(tab, i);
    if (j >= records->size()) return NoRecord(tab, j);
    std::swap((*records)[i], (*records)[j]);
    return {};
  });
}

void AppendObject(Stage& stage, const ObjectRecord& record) {
  std::visit(
      [&](const auto& r) {
        auto& records = KindOfRecord<std::decay_t<decltype(r)>>::ArrayOf(stage);
        if (!records) records.emplace();
        records->push_back(r);
      },
      record);
}

Status DeleteObject(Stage& stage, ObjectTab tab, std::size_t index) {
  return VisitObjectKind(tab, NoKind(tab), [&](auto kind) -> Status {
    auto& records = kind.ArrayOf(stage);
    // The range check is a precondition of erase, which must not be given the end position.
    if (!records || index >= records->size()) return NoRecord(tab, index);
    records->erase(records->begin() + static_cast<std::ptrdiff_t>(index));
    return {};
  });
}

std::optional<ObjectRecord> GetObject(const Stage& stage, ObjectTab tab, std::size_t index) {
  return VisitObjectKind(tab, std::optional<ObjectRecord>(),
                         [&](auto kind) -> std::optional<ObjectRecord> {
                           const auto& records = kind.ArrayOf(stage);
                           if (!records || index >= records->size()) return std::nullopt;
                           // A copy of the record, so changing it leaves the stage alone until
                           // SetObject writes it back.
                           return ObjectRecord((*records)[index]);
                         });
}

Status SetObject(Stage& stage, std::size_t index, const ObjectRecord& record) {
  return std::visit(
      [&](const auto& r) -> Status {
        // The variant's alternative picks the array, so a record can't land in an array of another
        // kind.
        auto& records = KindOfRecord<std::decay_t<decltype(r)>>::ArrayOf(stage);
        if (!records || index >= records->size()) return NoRecord(ObjectKindOf(record), index);
        (*records)[index] = r;
        return {};
      },
      record);
}

std::optional<ObjectRecord> PresetObject(ObjectTab tab, uint32_t x, uint32_t y) {
  return VisitObjectKind(tab, std::optional<ObjectRecord>(), [x, y](auto kind) {
    // Every field but the position is 0, except that a new object belongs to no moving group, and
    // a new special item is of kind 1.
    typename decltype(kind)::Record record{};
    // Zero would be a real group number, hence -1 for none.
    if constexpr (requires { record.group; }) record.group = -1;
    if constexpr (decltype(kind)::tab == kTabSpcobj) record.kind = 1;
    record.x = x;
    record.y = y;
    return std::optional<ObjectRecord>(record);
  });
}

DefaultPosition DefaultAddPosition(uint32_t map_height, int hpos, int vpos, int view_width,
                                   int view_height) {
  // Both are taken modulo 2^32, as unsigned arithmetic gives them, so a huge map height wraps
  // instead of overflowing. y is one cell below the view's middle line.
  DefaultPosition position;
  position.x = static_cast<uint32_t>(hpos) + static_cast<uint32_t>(view_width / 2);
  // The sum is made in 64 bits so a large vpos can't overflow int. With map height 100, vpos 0 and
  // view height 480, y is 1600 - 240 - 16 = 1344.
  position.y = static_cast<uint32_t>(FlipPixelLine(map_height, int64_t{vpos} + view_height / 2) -
                                     kCellPixels);
  return position;
}

}  // namespace quillmere
