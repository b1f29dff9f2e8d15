// Every field of every fixed record, one table per record type. A row holds all that the program
// knows of a field: its member, its name in the JSON form and the diff, the catalogue that names
// its code, its column in the object list and its control in the object editor's panel. The list's
// columns and texts, the editor's texts and read-back, the JSON form and the diff all read these
// tables, so a new field of a record is its member in document/stage.h and one row here
// (fields/object_fields.cpp for the listed kinds, fields/record_fields.cpp for the others).
#pragma once

#include "document/stage.h"
#include "fields/editor_controls.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

template <typename Record>
struct RecordField;

// The field's column in the object list.
template <typename Record>
struct ListColumn {
  int place = 0;  // the column's index in the list (column 0 is the row number); 0 for no column
  const char* header = nullptr;
  int width = 0;  // pixels
  std::string (*text)(const Record&, const RecordField<Record>&) = nullptr;
};

// What a panel control shows: the text of an edit or combo box, the state of a check box.
struct ControlValue {
  std::string text;
  bool checked = false;
};

enum class PanelControlKind {
  kCombo,  // an editable combo box, with or without list entries
  kEdit,
  kCheck,
};

// A rectangle in dialog units of the panel's font.
struct DluBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The field's control in its kind's panel of the object editor. The fields every kind shares (kind,
// x, y and the related moving group) have their controls above the panel and no entry here.
template <typename Record>
struct PanelField {
  PanelControl control{};  // {0, 0}: the field has no control in the panel
  int place = 0;           // 1, 2, ...: the control's place in the panel, in creation and tab order
  PanelControlKind kind = PanelControlKind::kCombo;
  const char* label = nullptr;  // the label before an edit or combo box; a check box's own text
  DluBox label_box{};           // where the label lies; none for a check box
  DluBox box{};                 // where the control lies
  ControlValue (*show)(const Record&, const RecordField<Record>&) = nullptr;
  // The field's new 32 bits from what the control shows and the field's bits before.
  uint32_t (*read)(const ControlValue&, uint32_t old_word) = nullptr;
  // The entries of a combo box's list, which follow the record's kind; nullptr for none.
  std::vector<std::string> (*items)(const Record&) = nullptr;
  // When the kind changes, the entries are refilled and the text emptied; a field with this set
  // becomes 0 as well and shows that value.
  bool zero_on_new_kind = false;
};

template <typename Record>
struct RecordField {
  const char* name;
  uint32_t Record::*unsigned_word = nullptr;  // exactly one of the two is set
  int32_t Record::*signed_word = nullptr;
  // The catalogue name of the field's code, for coded fields; nullptr for the others.
  std::string_view (*catalogue_name)(const Record&) = nullptr;
  ListColumn<Record> column = {};
  PanelField<Record> panel = {};
};

// The fields of a record type in file order.
template <typename Record>
std::span<const RecordField<Record>> FieldsOf();
// The fields that have a list column, in column order (listed kinds only).
template <typename Record>
std::span<const RecordField<Record>* const> ListColumnsOf();
// The fields that have a panel control, in the panel's order (editable kinds only).
template <typename Record>
std::span<const RecordField<Record>* const> PanelFieldsOf();

template <>
std::span<const RecordField<StageHeader>> FieldsOf<StageHeader>();
template <>
std::span<const RecordField<BossRecord>> FieldsOf<BossRecord>();
template <>
std::span<const RecordField<SpcobjRecord>> FieldsOf<SpcobjRecord>();
template <>
std::span<const RecordField<SubSection3Record>> FieldsOf<SubSection3Record>();
template <>
std::span<const RecordField<FoeRecord>> FieldsOf<FoeRecord>();
template <>
std::span<const RecordField<BgmBlock>> FieldsOf<BgmBlock>();
template <>
std::span<const RecordField<EventPointRecord>> FieldsOf<EventPointRecord>();
template <>
std::span<const RecordField<SupplyRecord>> FieldsOf<SupplyRecord>();
template <>
std::span<const RecordField<Obj2Item>> FieldsOf<Obj2Item>();
template <>
std::span<const RecordField<FoeRecord>* const> ListColumnsOf<FoeRecord>();
template <>
std::span<const RecordField<EventPointRecord>* const> ListColumnsOf<EventPointRecord>();
template <>
std::span<const RecordField<SupplyRecord>* const> ListColumnsOf<SupplyRecord>();
template <>
std::span<const RecordField<BossRecord>* const> ListColumnsOf<BossRecord>();
template <>
std::span<const RecordField<SpcobjRecord>* const> ListColumnsOf<SpcobjRecord>();
template <>
std::span<const RecordField<SubSection3Record>* const> ListColumnsOf<SubSection3Record>();
template <>
std::span<const RecordField<FoeRecord>* const> PanelFieldsOf<FoeRecord>();
template <>
std::span<const RecordField<EventPointRecord>* const> PanelFieldsOf<EventPointRecord>();
template <>
std::span<const RecordField<SupplyRecord>* const> PanelFieldsOf<SupplyRecord>();
template <>
std::span<const RecordField<BossRecord>* const> PanelFieldsOf<BossRecord>();
template <>
std::span<const RecordField<SpcobjRecord>* const> PanelFieldsOf<SpcobjRecord>();

// The field's value as its 32 bits.
template <typename Record>
constexpr uint32_t WordOf(const Record& record, const RecordField<Record>& field) {
  return field.unsigned_word ? record.*field.unsigned_word
                             : static_cast<uint32_t>(record.*field.signed_word);
}

// Stores 32 bits into the field (a signed field in two's complement).
template <typename Record>
constexpr void SetWord(Record& record, const RecordField<Record>& field, uint32_t word) {
  if (field.unsigned_word) {
    record.*field.unsigned_word = word;
  } else {
    record.*field.signed_word = static_cast<int32_t>(word);
  }
}

// Calls visit(key, array) for each record array of the stage, in file order, with the key the
// stage's forms use for it ("bosses", "spcobjs", "subsection3", "foes", "eps", "supplies").
template <typename StageT, typename Visit>
void ForEachRecordArray(StageT& stage, Visit&& visit) {
  visit("bosses", stage.bosses);
  visit("spcobjs", stage.spcobjs);
  visit("subsection3", stage.subsection3);
  visit("foes", stage.foes);
  visit("eps", stage.eps);
  visit("supplies", stage.supplies);
}

}  // namespace quillmere
