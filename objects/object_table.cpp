/*
 * Produces the object list's headers, row texts and counts. The tab picks a kind through
 * VisitListedKind, which also covers SubSection 3, and its fallback gives an empty result for
 * other tabs. ColumnsOf and RowOf walk the same ListColumnsOf sequence after the row number, so
 * text i of a row belongs under column i.
 */
#include "objects/object_table.h"

#include "document/object_kinds.h"
#include "document/text_format.h"
#include "fields/record_fields.h"

namespace quillmere {

namespace {

// The row number's column; SubSection 3 has its own width.
constexpr int kIndexWidth = 48;
// Used by ColumnsOf for that tab alone.
constexpr int kSubSection3IndexWidth = 36;

template <typename Kind>
std::vector<ObjectColumn> ColumnsOf(Kind) {
  using Record = typename Kind::Record;
  std::vector<ObjectColumn> columns = {
      {"番号", Kind::tab == kTabSubSection3 ? kSubSection3IndexWidth : kIndexWidth}};
  // A column added or reordered here without the same change in RowOf would shift texts under the
  // wrong headers.
  for (const RecordField<Record>* field : ListColumnsOf<Record>()) {
    columns.push_back({field->column.header, field->column.width});
  }
  return columns;
}

template <typename Record>
std::vector<std::string> RowOf(const std::optional<RecordArray<Record>>& records,
                               std::size_t index) {
  if (!records || index >= records->size()) return {};
  const Record& record = (*records)[index];
  const auto fields = ListColumnsOf<Record>();
  std::vector<std::string> row;
  // One more than the fields, for the row number.
  row.reserve(fields.size() + 1);
  row.push_back(Format("%zu", index));
  for (const RecordField<Record>* field : fields) row.push_back(field->column.text(record, *field));
  return row;
}

}  // namespace

std::vector<ObjectColumn> ObjectColumns(ObjectTab tab) {
  return VisitListedKind(tab, std::vector<ObjectColumn>(),
                         [](auto kind) { return ColumnsOf(kind); });
}

std::size_t ObjectCount(const Stage& stage, ObjectTab tab) {
  return VisitListedKind(tab, std::size_t{0}, [&](auto kind) -> std::size_t {
    const auto& records = kind.ArrayOf(stage);
    // An absent and an empty array both count 0; ObjectArrayPresent tells them apart.
    return records ? records->size() : 0;
  });
}

bool ObjectArrayPresent(const Stage& stage, ObjectTab tab) {
  return VisitListedKind(tab, false, [&](auto kind) { return kind.ArrayOf(stage).has_value(); });
}

std::vector<std::string> ObjectRowTexts(const Stage& stage, ObjectTab tab, std::size_t index) {
  return VisitListedKind(tab, std::vector<std::string>(),
                         [&](auto kind) { return RowOf(kind.ArrayOf(stage), index); });
}

// Compared while still unsigned, so a huge kind gives 11 rather than a negative index; 10 stays
// 10.
int SupplyIconIndex(uint32_t kind) { return kind > 10 ? 11 : static_cast<int>(kind); }

}  // namespace quillmere
