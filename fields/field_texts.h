// The text forms and reading rules that the field tables name: how a field reads in the object
// list, how the object editor shows it, and how the editor reads it back.
#pragma once

#include "catalogue/catalogues.h"
#include "document/text_format.h"
#include "fields/record_fields.h"

#include <cinttypes>
#include <cstdint>
#include <string>

namespace quillmere {

// "(%u+%X,%u+%X)" of a position: cell and pixel within the cell of x, then of y.
std::string PositionLabel(uint32_t x, uint32_t y);

// "%u - [%s]" of a supply's variant with the ItemVariantCatalogue name of (kind, variant): the
// empty name for a kind without a variant list.
std::string SupplyVariantLabel(uint32_t kind, uint32_t variant);

// The editor's reading of a text: ParseFieldText, a text it refuses keeping the old bits.
uint32_t ReadFieldText(const ControlValue& value, uint32_t old_word);

// The editor's reading of a check box: 0 when not ticked. A flag shows ticked for every non-zero
// value, so a ticked box keeps a non-zero value as it is and turns 0 into 1.
uint32_t ReadTicked(const ControlValue& value, uint32_t old_word);

// --- The object list's texts -------------------------------------------------------------------

// CatalogueLabel of the code with the field's catalogue name.
template <typename Record>
std::string LabelText(const Record& record, const RecordField<Record>& field) {
  return CatalogueLabel(WordOf(record, field), field.catalogue_name(record));
}

// PositionLabel of the record's x and y.
template <typename Record>
std::string PositionText(const Record& record, const RecordField<Record>&) {
  return PositionLabel(record.x, record.y);
}

// "%d".
template <typename Record>
std::string SignedText(const Record& record, const RecordField<Record>& field) {
  return Format("%" PRId32, static_cast<int32_t>(WordOf(record, field)));
}

// "%08X".
template <typename Record>
std::string HexWordText(const Record& record, const RecordField<Record>& field) {
  return Format("%08" PRIX32, WordOf(record, field));
}

// A related moving group: empty for -1 (none), else "%d".
template <typename Record>
std::string GroupText(const Record& record, const RecordField<Record>& field) {
  return WordOf(record, field) == 0xFFFFFFFFu ? std::string() : SignedText(record, field);
}

// "√" for a non-zero flag, empty for 0.
template <typename Record>
std::string FlagText(const Record& record, const RecordField<Record>& field) {
  return WordOf(record, field) != 0 ? "√" : "";
}

// --- What the object editor shows ----------------------------------------------------------------

// "%u" of the 32 bits, a signed field too.
template <typename Record>
ControlValue ShowUnsigned(const Record& record, const RecordField<Record>& field) {
  return {Format("%" PRIu32, WordOf(record, field))};
}

// "0x%08X".
template <typename Record>
ControlValue ShowHex(const Record& record, const RecordField<Record>& field) {
  return {Format("0x%08" PRIX32, WordOf(record, field))};
}

// CatalogueLabel of the code with the field's catalogue name.
template <typename Record>
ControlValue ShowLabel(const Record& record, const RecordField<Record>& field) {
  return {LabelText(record, field)};
}

// A check box, ticked for a non-zero flag.
template <typename Record>
ControlValue ShowTicked(const Record& record, const RecordField<Record>& field) {
  return {std::string(), WordOf(record, field) != 0};
}

}  // namespace quillmere
