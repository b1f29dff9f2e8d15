// The field tables of the records that are neither listed nor edited: the header, the BGM block
// and the Obj2 items.
#include "fields/record_fields.h"

#include <iterator>

namespace quillmere {

namespace {

using H = StageHeader;
// The rows stop after the member, so column and panel keep their defaults with place 0: no list
// column, no control. The second value sets unsigned_word, so a signed member would not compile in
// this short form and needs .signed_word by name.
constexpr RecordField<H> kHeaderFields[] = {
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
};

using G = BgmBlock;
// An opaque word's name is its offset in hex: x48 is word 0x48 / 4 = 18 counted from 0, and so the
// nineteenth row.
constexpr RecordField<G> kBgmFields[] = {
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
};

using O = Obj2Item;
constexpr RecordField<O> kObj2ItemFields[] = {
    {"x0", &O::x0}, {"x4", &O::x4},   {"x8", &O::x8},
    {"xC", &O::xC}, {"x10", &O::x10}, {"x14", &O::x14},
};

// Every word of each record is named exactly once.
static_assert(std::size(kBgmFields) == kRecordWords<BgmBlock>);
static_assert(std::size(kObj2ItemFields) == kRecordWords<Obj2Item>);
// Fifteen rows, ending with x38 at 0x38 / 4 = 14 counted from 0.
static_assert(std::size(kHeaderFields) == kRecordWords<StageHeader>);

}  // namespace

// These three records get FieldsOf only. ListColumnsOf and PanelFieldsOf have no general
// definition, so calling either for one of them fails at link time.
template <>
std::span<const RecordField<StageHeader>> FieldsOf<StageHeader>() {
  return kHeaderFields;
}
template <>
std::span<const RecordField<BgmBlock>> FieldsOf<BgmBlock>() {
  return kBgmFields;
}
template <>
std::span<const RecordField<Obj2Item>> FieldsOf<Obj2Item>() {
  return kObj2ItemFields;
}

}  // namespace quillmere
