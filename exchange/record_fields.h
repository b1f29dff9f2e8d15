// Every field of every fixed record by name, for the forms that show a stage field by field (the
// JSON form, the diff). A field is an unsigned or a signed 32-bit word; a coded field also names
// its catalogue entry.
#pragma once

#include "document/stage.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quillmere {

template <typename Record>
struct RecordField {
  const char* name;
  uint32_t Record::*unsigned_word = nullptr;  // exactly one of the two is set
  int32_t Record::*signed_word = nullptr;
  // The catalogue name of the field's code, for coded fields; nullptr for the others.
  std::string_view (*catalogue_name)(const Record&) = nullptr;
};

// The fields of a record type in file order.
template <typename Record>
std::span<const RecordField<Record>> FieldsOf();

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

// The field's value as its 32 bits.
template <typename Record>
uint32_t WordOf(const Record& record, const RecordField<Record>& field) {
  return field.unsigned_word ? record.*field.unsigned_word
                             : static_cast<uint32_t>(record.*field.signed_word);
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
