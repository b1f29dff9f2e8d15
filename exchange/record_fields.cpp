/*
 * Builds one constant table per fixed record type, pairing each field's name with a pointer to its
 * 32-bit member and, for coded fields, a function that looks up the code's name. FieldsOf hands a
 * table out as a span. A caller walks the span, reads a value through WordOf and calls
 * catalogue_name where it is not null, so the forms need no code of their own per record. Row
 * order is the order callers see, and it follows the words of the record.
 */
#include "exchange/record_fields.h"

#include "catalogue/catalogues.h"

#include <array>

namespace quillmere {

namespace {

// The member pointer is a template argument, so each use becomes a plain function with no state,
// which is what the catalogue_name pointer can hold.
template <typename Record, uint32_t Record::*kWord, typename Catalogue>
std::string_view NameOf(const Record& record) {
  return Catalogue::Lookup(record.*kWord);
}

// A variant code is looked up together with the record's kind, so NameOf, which passes a single
// word, cannot serve here.
std::string_view VariantName(const SupplyRecord& record) {
  return ItemVariantCatalogue::Lookup(record.kind, record.variant);
}

using H = StageHeader;
// Names such as x10 give the word's byte offset in hex: x38 is row 14, counted from 0, and 14 * 4
// = 56 = 0x38. A row put in the wrong place shows up as a mismatch.
const std::array<RecordField<H>, 15> kHeaderFields = {{
    {"magic", &H::magic},
    {"con", &H::con},
    {"file_size", &H::file_size},
    {"xC", &H::xC},
    {"x10", &H::x10},
    {"boss_offset", &H::boss_offset},
    {"spcobj_offset", &H::spcobj_offset},
    {"map_offset", &H::map_offset},
    {"section3_offset", &H::section3_offset},
    {"submap_offset", &H::submap_offset},
    {"foe_offset", &H::foe_offset},
    {"bgm_offset", &H::bgm_offset},
    {"epgroup_offset", &H::epgroup_offset},
    {"supply_offset", &H::supply_offset},
    {"x38", &H::x38},
}};

using B = BossRecord;
const std::array<RecordField<B>, 8> kBossFields = {{
    {"kind", &B::kind, nullptr, NameOf<B, &B::kind, BossCatalogue>},
    {"x4", &B::x4},
    {"x8", &B::x8},
    {"xC", &B::xC},
    {"has_super_ability", &B::has_super_ability},
    {"x", &B::x},
    {"y", &B::y},
    {"x1C", &B::x1C},
}};

using P = SpcobjRecord;
// A signed field leaves the second place null and fills the third, and WordOf then takes the
// signed member: -1 comes out as 0xFFFFFFFF.
const std::array<RecordField<P>, 6> kSpcobjFields = {{
    {"kind", &P::kind, nullptr, NameOf<P, &P::kind, SpecialItemCatalogue>},
    {"serial", nullptr, &P::serial},
    {"group", nullptr, &P::group},
    {"can_reappear", &P::can_reappear},
    {"x", &P::x},
    {"y", &P::y},
}};

using S = SubSection3Record;
const std::array<RecordField<S>, 17> kSubSection3Fields = {{
    {"x0", &S::x0},
    {"x4", &S::x4},
    {"x8", &S::x8},
    {"xC", &S::xC},
    {"x10", &S::x10},
    {"x14", &S::x14},
    {"x18", &S::x18},
    {"x1C", &S::x1C},
    {"x20", &S::x20},
    {"x24", &S::x24},
    {"x28", &S::x28},
    {"x2C", &S::x2C},
    {"x30", &S::x30},
    {"x34", &S::x34},
    {"x38", &S::x38},
    {"x3C", &S::x3C},
    {"x40", &S::x40},
}};

using F = FoeRecord;
// Both size fields are named from the same catalogue, each through its own instantiation of
// NameOf.
const std::array<RecordField<F>, 10> kFoeFields = {{
    {"kind", &F::kind, nullptr, NameOf<F, &F::kind, EnemyCatalogue>},
    {"behaviour_set", nullptr, &F::behaviour_set},
    {"x8", &F::x8},
    {"xC", &F::xC},
    {"size", &F::size, nullptr, NameOf<F, &F::size, SizeCatalogue>},
    {"size_ex", &F::size_ex, nullptr, NameOf<F, &F::size_ex, SizeCatalogue>},
    {"group", nullptr, &F::group},
    {"has_super_ability", &F::has_super_ability},
    {"x", &F::x},
    {"y", &F::y},
}};

using G = BgmBlock;
const std::array<RecordField<G>, 19> kBgmFields = {{
    {"bgm_name_pos", &G::bgm_name_pos},
    {"x4", &G::x4},
    {"x8", &G::x8},
    {"xC", &G::xC},
    {"x10", &G::x10},
    {"x14", &G::x14},
    {"x18", &G::x18},
    {"x1C", &G::x1C},
    {"x20", &G::x20},
    {"x24", &G::x24},
    {"x28", &G::x28},
    {"x2C", &G::x2C},
    {"x30", &G::x30},
    {"x34", &G::x34},
    {"x38", &G::x38},
    {"x3C", &G::x3C},
    {"x40", &G::x40},
    {"x44", &G::x44},
    {"x48", &G::x48},
}};

using E = EventPointRecord;
const std::array<RecordField<E>, 16> kEventPointFields = {{
    {"kind", &E::kind, nullptr, NameOf<E, &E::kind, GimmickCatalogue>},
    {"x", &E::x},
    {"y", &E::y},
    {"xC", &E::xC},
    {"x10", &E::x10},
    {"x14", &E::x14},
    {"x18", &E::x18},
    {"x1C", &E::x1C},
    {"x20", &E::x20},
    {"x24", &E::x24},
    {"x28", &E::x28},
    {"x2C", &E::x2C},
    {"x30", &E::x30},
    {"x34", &E::x34},
    {"x38", &E::x38},
    {"x3C", &E::x3C},
}};

using U = SupplyRecord;
// The name function gets the whole record, so the variant row can use kind wherever the two rows
// stand.
const std::array<RecordField<U>, 6> kSupplyFields = {{
    {"kind", &U::kind, nullptr, NameOf<U, &U::kind, ItemKindCatalogue>},
    {"movement", &U::movement, nullptr, NameOf<U, &U::movement, MovementCatalogue>},
    {"variant", &U::variant, nullptr, VariantName},
    {"group", nullptr, &U::group},
    {"x", &U::x},
    {"y", &U::y},
}};

using O = Obj2Item;
const std::array<RecordField<O>, 6> kObj2ItemFields = {{
    {"x0", &O::x0},
    {"x4", &O::x4},
    {"x8", &O::x8},
    {"xC", &O::xC},
    {"x10", &O::x10},
    {"x14", &O::x14},
}};

// Every word of each record is named exactly once.
static_assert(kBossFields.size() == kRecordWords<BossRecord>);
// These compare counts alone. The array sizes are written out by hand, and a row left out would be
// filled with null members without changing size(), so a new word needs both a larger size and its
// own row.
static_assert(kSpcobjFields.size() == kRecordWords<SpcobjRecord>);
static_assert(kSubSection3Fields.size() == kRecordWords<SubSection3Record>);
static_assert(kFoeFields.size() == kRecordWords<FoeRecord>);
static_assert(kBgmFields.size() == kRecordWords<BgmBlock>);
static_assert(kEventPointFields.size() == kRecordWords<EventPointRecord>);
static_assert(kSupplyFields.size() == kRecordWords<SupplyRecord>);
static_assert(kObj2ItemFields.size() == kRecordWords<Obj2Item>);
static_assert(kHeaderFields.size() == kRecordWords<StageHeader>);

}  // namespace

// The tables have static storage, so the returned spans stay valid for the whole run. The general
// template has no body: a record type without a specialization fails at link time.
template <>
std::span<const RecordField<StageHeader>> FieldsOf<StageHeader>() {
  return kHeaderFields;
}
template <>
std::span<const RecordField<BossRecord>> FieldsOf<BossRecord>() {
  return kBossFields;
}
template <>
std::span<const RecordField<SpcobjRecord>> FieldsOf<SpcobjRecord>() {
  return kSpcobjFields;
}
template <>
std::span<const RecordField<SubSection3Record>> FieldsOf<SubSection3Record>() {
  return kSubSection3Fields;
}
template <>
std::span<const RecordField<FoeRecord>> FieldsOf<FoeRecord>() {
  return kFoeFields;
}
// ForEachRecordArray does not visit this block, nor the header or the Obj2Item records, so a form
// asks for their fields directly.
template <>
std::span<const RecordField<BgmBlock>> FieldsOf<BgmBlock>() {
  return kBgmFields;
}
template <>
std::span<const RecordField<EventPointRecord>> FieldsOf<EventPointRecord>() {
  return kEventPointFields;
}
template <>
std::span<const RecordField<SupplyRecord>> FieldsOf<SupplyRecord>() {
  return kSupplyFields;
}
template <>
std::span<const RecordField<Obj2Item>> FieldsOf<Obj2Item>() {
  return kObj2ItemFields;
}

}  // namespace quillmere
