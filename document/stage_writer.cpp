// The stage file writer: the canonical layout, every offset computed anew.
//
// The size of every part is known from the stage before the first byte is written, so the offsets
// are computed up front and the file is written in one forward pass into a buffer of its exact
// size.
#include "document/stage_writer.h"

#include "document/byte_order.h"

#include <type_traits>

namespace quillmere {

namespace {

template <typename T>
std::size_t LengthOf(const std::optional<std::vector<T>>& array) {
  return array ? array->size() : 0;
}

// The bytes of a counted record array: its count word and its records.
template <typename Record>
std::size_t CountedBytes(const std::optional<std::vector<Record>>& records) {
  return kCountBytes + std::size_t{kRecordBytes<Record>} * LengthOf(records);
}

// Where each part of the canonical layout begins.
struct Offsets {
  std::size_t boss, spcobj, map, section3, submap_group, subsection3, foe, bgm, epgroup, epmap, ep,
      obj2, supply, name, end;
  std::array<std::size_t, 16> banks{};
  std::array<std::size_t, 3> submaps{};
  std::array<std::size_t, 16> groups{};
};

Offsets Plan(const Stage& s) {
  Offsets o{};
  std::size_t pos = kHeaderBytes;
  o.boss = pos;
  pos += CountedBytes(s.bosses);
  o.spcobj = pos;
  pos += CountedBytes(s.spcobjs);
  o.map = pos;
  pos += kMapHeadBytes + kMapCellBytes * LengthOf(s.map_cells);
  o.section3 = pos;
  pos += kSection3Bytes;
  for (int i = 0; i < 16; ++i) {
    if (s.bank_offsets[i] == 0) continue;
    o.banks[i] = pos;
    pos += kRecordBytes<BankHeader> + kBankEntryBytes * LengthOf(s.bank_data[i]);
  }
  o.submap_group = pos;
  pos += kSubMapGroupBytes;
  for (int k = 0; k < 3; ++k) {
    o.submaps[k] = pos;
    pos += kSubMapHeadBytes + kMapCellBytes * LengthOf(s.submaps[k].cells);
  }
  o.subsection3 = pos;
  pos += CountedBytes(s.subsection3);
  o.foe = pos;
  pos += CountedBytes(s.foes);
  o.bgm = pos;
  pos += kRecordBytes<BgmBlock>;
  o.epgroup = pos;
  pos += kEpGroupBytes;
  o.epmap = pos;
  pos += kEpMapHeadBytes + kEpMapCellBytes * LengthOf(s.epmap_cells);
  o.ep = pos;
  pos += CountedBytes(s.eps);
  o.obj2 = pos;
  pos += kObj2Bytes;
  for (int i = 0; i < 16; ++i) {
    o.groups[i] = pos;
    pos += kRecordBytes<Obj2Group> + kRecordBytes<Obj2Item> * LengthOf(s.obj2_items[i]);
  }
  o.supply = pos;
  pos += CountedBytes(s.supplies);
  // Only the EpMap's 16-bit cells can leave the position off a multiple of 4.
  if (pos % 4 != 0) pos += 2;
  o.name = pos;
  // The name ends with four zero bytes.
  pos += kNameLengthBytes + (s.bgm_name ? s.bgm_name->size() : 0) + 4;
  o.end = pos;
  return o;
}

// Appends to the file's bytes, which were reserved at their final size.
class Out {
 public:
  explicit Out(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  void U32(std::size_t value) {
    uint8_t word[4];
    StoreBig32(word, static_cast<uint32_t>(value));
    bytes_.insert(bytes_.end(), word, word + 4);
  }
  void U16(uint16_t value) {
    uint8_t half[2];
    StoreBig16(half, value);
    bytes_.insert(bytes_.end(), half, half + 2);
  }
  void Raw(const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + length);
  }
  template <typename Value>
  void Words(const std::optional<std::vector<Value>>& values) {
    if (values) AppendToBig(bytes_, values->data(), values->size());
  }
  template <typename Record>
  void Counted(const std::optional<std::vector<Record>>& records) {
    U32(LengthOf(records));
    Words(records);
  }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

 private:
  std::vector<uint8_t>& bytes_;
};

}  // namespace

std::vector<uint8_t> WriteStage(const Stage& s) {
  const Offsets o = Plan(s);
  std::vector<uint8_t> bytes;
  bytes.reserve(o.end);
  Out out(bytes);

  const StageHeader& h = s.header;
  for (std::size_t word : {std::size_t{h.magic}, std::size_t{h.con}, o.end, std::size_t{h.xC},
                           std::size_t{h.x10}, o.boss, o.spcobj, o.map, o.section3, o.submap_group,
                           o.foe, o.bgm, o.epgroup, o.supply, std::size_t{h.x38}})
    out.U32(word);

  out.Counted(s.bosses);
  out.Counted(s.spcobjs);

  out.U32(s.map_x0);
  out.U32(o.map + 8);  // x4: the position of the width
  out.U32(s.map_width);
  out.U32(s.map_height);
  out.Words(s.map_cells);

  out.U32(s.section3_x0);
  for (int i = 0; i < 16; ++i) out.U32(s.bank_offsets[i] != 0 ? o.banks[i] : o.submap_group);
  for (int i = 0; i < 16; ++i) {
    if (s.bank_offsets[i] == 0) continue;
    const BankHeader& bank = s.banks[i];
    out.U16(bank.x);
    out.U16(bank.y);
    out.U16(bank.width);
    out.U16(bank.height);
    out.U32(bank.count);
    out.U32(bank.xC);
    out.U32(bank.x10);
    out.U32(o.banks[i] + kRecordBytes<BankHeader>);
    if (s.bank_data[i]) {
      out.Raw(s.bank_data[i]->data(), kBankEntryBytes * s.bank_data[i]->size());
    }
  }

  out.U32(s.background_id);
  out.U32(s.graphic_set);
  for (std::size_t at : o.submaps) out.U32(at);
  out.U32(o.subsection3);
  for (const SubMap& submap : s.submaps) {
    out.U32(submap.width);
    out.U32(submap.height);
    out.Words(submap.cells);
  }
  out.Counted(s.subsection3);
  out.Counted(s.foes);

  out.U32(o.name);
  const auto bgm_words = RecordToWords(s.bgm_block);
  for (int i = 1; i < 19; ++i) out.U32(bgm_words[i]);

  out.U32(o.epmap);
  out.U32(o.ep);
  out.U32(o.obj2);
  out.U32(s.epmap_width);
  out.U32(s.epmap_height);
  out.Words(s.epmap_cells);
  out.Counted(s.eps);

  out.U32(s.obj2_x0);
  for (std::size_t at : o.groups) out.U32(at);
  for (int i = 0; i < 16; ++i) {
    const Obj2Group& group = s.obj2_groups[i];
    out.Raw(group.head.data(), 4);
    out.U32(group.x4);
    out.U32(o.groups[i] + kRecordBytes<Obj2Group>);
    out.Words(s.obj2_items[i]);
  }
  out.Counted(s.supplies);
  out.Zeros(o.name - (o.supply + CountedBytes(s.supplies)));

  const std::size_t name_length = s.bgm_name ? s.bgm_name->size() : 0;
  out.U32(name_length);
  if (name_length) out.Raw(s.bgm_name->data(), name_length);
  out.Zeros(4);
  return bytes;
}

}  // namespace quillmere
