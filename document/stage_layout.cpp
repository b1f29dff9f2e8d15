// The canonical layout: part after part, each size from the stage's arrays.
#include "document/stage_layout.h"

namespace quillmere {

namespace {

template <typename Array>
uint64_t LengthOf(const std::optional<Array>& array) {
  return array ? array->size() : 0;
}

}  // namespace

StageShape ShapeOf(const Stage& s) {
  StageShape shape;
  shape.bosses = LengthOf(s.bosses);
  shape.spcobjs = LengthOf(s.spcobjs);
  shape.map_cells = LengthOf(s.map_cells);
  for (int i = 0; i < 16; ++i) {
    if (s.bank_offsets[i] != 0) shape.bank_entries[i] = LengthOf(s.bank_data[i]);
  }
  for (int k = 0; k < 3; ++k) shape.submap_cells[k] = LengthOf(s.submaps[k].cells);
  shape.subsection3 = LengthOf(s.subsection3);
  shape.foes = LengthOf(s.foes);
  shape.epmap_cells = LengthOf(s.epmap_cells);
  shape.eps = LengthOf(s.eps);
  for (int i = 0; i < 16; ++i) shape.obj2_items[i] = LengthOf(s.obj2_items[i]);
  shape.supplies = LengthOf(s.supplies);
  shape.bgm_name_bytes = s.bgm_name ? s.bgm_name->size() : 0;
  return shape;
}

CanonicalLayout PlanCanonicalLayout(const StageShape& shape) {
  // Each count is below 2^61 (it counts bytes of memory or of a file), so no sum below overflows.
  auto counted = [](uint64_t record_bytes, uint64_t count) {
    return kCountBytes + record_bytes * count;
  };
  CanonicalLayout o;
  uint64_t pos = kHeaderBytes;
  o.boss = pos;
  pos += counted(kRecordBytes<BossRecord>, shape.bosses);
  o.spcobj = pos;
  pos += counted(kRecordBytes<SpcobjRecord>, shape.spcobjs);
  o.map = pos;
  pos += kMapHeadBytes + kMapCellBytes * shape.map_cells;
  o.section3 = pos;
  pos += kSection3Bytes;
  for (int i = 0; i < 16; ++i) {
    if (!shape.bank_entries[i]) continue;
    o.banks[i] = pos;
    pos += kRecordBytes<BankHeader> + kBankEntryBytes * *shape.bank_entries[i];
  }
  o.submap_group = pos;
  pos += kSubMapGroupBytes;
  for (int k = 0; k < 3; ++k) {
    o.submaps[k] = pos;
    pos += kSubMapHeadBytes + kMapCellBytes * shape.submap_cells[k];
  }
  o.subsection3 = pos;
  pos += counted(kRecordBytes<SubSection3Record>, shape.subsection3);
  o.foe = pos;
  pos += counted(kRecordBytes<FoeRecord>, shape.foes);
  o.bgm = pos;
  pos += kRecordBytes<BgmBlock>;
  o.epgroup = pos;
  pos += kEpGroupBytes;
  o.epmap = pos;
  pos += kEpMapHeadBytes + kEpMapCellBytes * shape.epmap_cells;
  o.ep = pos;
  pos += counted(kRecordBytes<EventPointRecord>, shape.eps);
  o.obj2 = pos;
  pos += kObj2Bytes;
  for (int i = 0; i < 16; ++i) {
    o.groups[i] = pos;
    pos += kRecordBytes<Obj2Group> + kRecordBytes<Obj2Item> * shape.obj2_items[i];
  }
  o.supply = pos;
  pos += counted(kRecordBytes<SupplyRecord>, shape.supplies);
  // Only the EpMap's 16-bit cells can leave the position off a multiple of 4.
  o.padding = pos % 4 != 0 ? 2 : 0;
  pos += o.padding;
  o.name = pos;
  // The name ends with four zero bytes.
  pos += kNameLengthBytes + shape.bgm_name_bytes + 4;
  o.end = pos;
  return o;
}

namespace {

// The length of the canonical file of a stage of this shape; nullopt for counts beyond 2^40, which
// no memory can hold and which would overflow the plan.
std::optional<uint64_t> CanonicalSize(const StageShape& shape) {
  constexpr uint64_t kHuge = uint64_t{1} << 40;
  bool huge = shape.bosses > kHuge || shape.spcobjs > kHuge || shape.map_cells > kHuge ||
              shape.subsection3 > kHuge || shape.foes > kHuge || shape.epmap_cells > kHuge ||
              shape.eps > kHuge || shape.supplies > kHuge || shape.bgm_name_bytes > kHuge;
  for (const auto& entries : shape.bank_entries) huge = huge || (entries && *entries > kHuge);
  for (uint64_t cells : shape.submap_cells) huge = huge || cells > kHuge;
  for (uint64_t items : shape.obj2_items) huge = huge || items > kHuge;
  if (huge) return std::nullopt;
  return PlanCanonicalLayout(shape).end;
}

}  // namespace

Status CheckStageSize(const StageShape& shape) {
  const std::optional<uint64_t> size = CanonicalSize(shape);
  if (size && *size <= kMaxStageBytes) return {};
  return Error{
      .kind = ErrorKind::kStageTooLarge, .size = size.value_or(0), .limit = kMaxStageBytes};
}

}  // namespace quillmere
