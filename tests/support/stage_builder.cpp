// Lays stage files out for tests, independently of the production writer.
#include "support/stage_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace quillmere::fixture {

namespace {

// Prints the cause and aborts, so a misused helper ends the test process and no caller has to
// check for a failure.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "stage_builder: %s\n", what.c_str());
  std::abort();
}

// Presence hangs on the offset alone: a bank with a non-zero offset and no entries still gets a
// header and an empty data part.
bool BankPresent(const Stage& stage, int i) { return stage.bank_offsets[i] != 0; }

template <typename Array>
std::size_t LengthOf(const std::optional<Array>& array) {
  return array ? array->size() : 0;
}

// The bytes a part takes, without any gap before it. This must equal what the switch in
// LayOutStage writes for the same part: with too small a size the part runs over its neighbour,
// with too large a one it ends in gap bytes. Two bosses give 4 + 32 * 2 = 68, the count word and
// eight words each.
uint64_t PartSize(const Stage& stage, const PartId& part, const StageLayout& layout) {
  switch (part.kind) {
    case PartKind::kBoss:
      return 4 + 32ull * LengthOf(stage.bosses);
    case PartKind::kSpcobj:
      return 4 + 24ull * LengthOf(stage.spcobjs);
    case PartKind::kMap:
      return 16 + 4ull * LengthOf(stage.map_cells);
    case PartKind::kSection3:
      // One leading word and 16 bank entries: 17 * 4 = 68.
      return 68;
    case PartKind::kBankHeader:
      return 24;
    case PartKind::kBankData:
      return 4ull * LengthOf(stage.bank_data[part.index]);
    case PartKind::kSubMapGroup:
      return 24;
    case PartKind::kSubMap:
      return 8 + 4ull * LengthOf(stage.submaps[part.index].cells);
    case PartKind::kSubSection3:
      return 4 + 68ull * LengthOf(stage.subsection3);
    case PartKind::kFoe:
      return 4 + 40ull * LengthOf(stage.foes);
    case PartKind::kBgm:
      return 76;
    case PartKind::kEpGroup:
      return 12;
    case PartKind::kEpMap:
      // Two bytes a cell and no padding: 15 cells make 8 + 30 = 38 bytes, so the part laid after
      // them can start off a multiple of 4.
      return 8 + 2ull * LengthOf(stage.epmap_cells);
    case PartKind::kEventPoint:
      return 4 + 64ull * LengthOf(stage.eps);
    case PartKind::kObj2Table:
      return 68;
    case PartKind::kObj2Group:
      // The 12 bytes are four head bytes, x4 and the item offset; the items follow directly.
      return 12 + 24ull * LengthOf(stage.obj2_items[part.index]);
    case PartKind::kSupply:
      return 4 + 24ull * LengthOf(stage.supplies);
    case PartKind::kBgmName:
      return 4 + (stage.bgm_name ? stage.bgm_name->size() : 0) + layout.bgm_name_trailer;
  }
  Fail("unknown part");
}

// Sequential big-endian output into a buffer of known size.
class Out {
 public:
  Out(std::vector<uint8_t>& bytes, uint32_t at) : bytes_(bytes), at_(at) {}
  void U8(uint8_t v) {
    // Catches only the end of the whole file. A part that grows into the next one passes this
    // check.
    if (at_ >= bytes_.size()) Fail("write past the end of the file");
    bytes_[at_++] = v;
  }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  template <typename Array>
  void Records(const std::optional<Array>& records, bool with_count) {
    // With the count, an absent array comes out as a single 0 word, just like an empty one. Obj2
    // items go without it, because their number is held in the group's head.
    if (with_count) U32(static_cast<uint32_t>(LengthOf(records)));
    if (!records) return;
    for (const auto& record : *records)
      for (uint32_t word : RecordToWords(record)) U32(word);
  }

 private:
  std::vector<uint8_t>& bytes_;
  uint32_t at_;
};

}  // namespace

// This is also the set of parts that a file of this stage has: LayOutStage drops a requested part
// not listed here and adds the ones not requested. An absent bank gives neither header nor data,
// while all 16 obj2 groups are listed even without items. Four present banks make 4 + 8 + 1 + 3 +
// 7 + 16 + 2 = 41 parts.
std::vector<PartId> CanonicalOrder(const Stage& stage) {
  std::vector<PartId> order = {
      {PartKind::kBoss}, {PartKind::kSpcobj}, {PartKind::kMap}, {PartKind::kSection3}};
  for (int i = 0; i < 16; ++i) {
    if (!BankPresent(stage, i)) continue;
    order.push_back({PartKind::kBankHeader, i});
    order.push_back({PartKind::kBankData, i});
  }
  order.push_back({PartKind::kSubMapGroup});
  for (int k = 0; k < 3; ++k) order.push_back({PartKind::kSubMap, k});
  for (PartKind kind : {PartKind::kSubSection3, PartKind::kFoe, PartKind::kBgm, PartKind::kEpGroup,
                        PartKind::kEpMap, PartKind::kEventPoint, PartKind::kObj2Table})
    order.push_back({kind});
  for (int i = 0; i < 16; ++i) order.push_back({PartKind::kObj2Group, i});
  order.push_back({PartKind::kSupply});
  order.push_back({PartKind::kBgmName});
  return order;
}

// Aborts for a part the stage lacks, such as the header of an absent bank, so a test never goes on
// with a made-up offset.
uint32_t BuiltStage::OffsetOf(PartKind kind, int index) const {
  auto it = offsets.find({kind, index});
  if (it == offsets.end()) Fail("OffsetOf: the part is not in the file");
  return it->second;
}

// Settles the order of the parts, gives each its offset, writes the bytes, and last fills
// built.loaded with the stage as those bytes describe it. All offsets must be known before the
// first write, because parts point at others that may lie further on, as a bank header does at its
// data.
BuiltStage LayOutStage(const Stage& stage, const StageLayout& layout) {
  const std::vector<PartId> canonical = CanonicalOrder(stage);
  const std::set<PartId> valid(canonical.begin(), canonical.end());
  std::vector<PartId> order;
  std::set<PartId> placed;
  for (const PartId& part : layout.order) {
    // A part named twice keeps its first place and one the stage lacks is passed over, so one
    // order can serve stages with different banks.
    if (!valid.count(part) || placed.count(part)) continue;
    order.push_back(part);
    placed.insert(part);
  }
  // Parts the layout leaves out follow in canonical order; an empty order therefore gives the
  // canonical file.
  for (const PartId& part : canonical)
    if (!placed.count(part)) order.push_back(part);

  BuiltStage built;
  // A run that must be zero whatever gap_byte is. It is only noted at first, since the buffer
  // can't be made before its length is known.
  struct Pad {
    uint64_t at;
    uint64_t zeros;
  };
  std::vector<Pad> zero_pads;
  // The 15 header words take the first 15 * 4 = 60 bytes. The position is 64 bits wide so that too
  // large a layout reaches the size check instead of wrapping; the offsets cut to 32 bits before
  // that check are then never used.
  uint64_t pos = 60;
  for (const PartId& part : order) {
    if (auto gap = layout.gap_before.find(part); gap != layout.gap_before.end()) pos += gap->second;
    // The alignment comes after the gap: from position 100 with a gap of 1, the name is moved from
    // 101 to 104, behind one gap byte and three zero bytes.
    if (part.kind == PartKind::kBgmName && layout.align_bgm_name && pos % 4 != 0) {
      zero_pads.push_back({pos, 4 - pos % 4});
      pos += 4 - pos % 4;
    }
    built.offsets[part] = static_cast<uint32_t>(pos);
    pos += PartSize(stage, part, layout);
  }
  pos += layout.trailing_gap;
  if (pos > 0xFFFFFFFFull) Fail("the file would be larger than 4 GiB");
  const uint32_t length = static_cast<uint32_t>(pos);
  // The whole file starts as gap_byte and the parts write over their own ranges, so what is left
  // of it shows the gaps.
  built.bytes.assign(length, layout.gap_byte);
  for (const Pad& pad : zero_pads)
    std::fill_n(built.bytes.begin() + static_cast<std::ptrdiff_t>(pad.at), pad.zeros, 0);

  // Throws std::out_of_range for a part that was not placed, so bank parts may be asked for only
  // behind BankPresent.
  auto at = [&](PartKind kind, int index = 0) { return built.offsets.at({kind, index}); };
  const uint32_t submap_group = at(PartKind::kSubMapGroup);
  std::array<uint32_t, 16> section3_entries{};
  // An absent bank can be marked in two ways, by 0 or by the offset of the submap group. Both mean
  // the same, and built.loaded holds 0 for either.
  for (int i = 0; i < 16; ++i) {
    if (BankPresent(stage, i))
      section3_entries[i] = at(PartKind::kBankHeader, i);
    else
      section3_entries[i] = layout.absent_marks[i] == AbsentMark::kZero ? 0 : submap_group;
  }
  // By default a group's items are said to begin right after its 12 bytes. An override changes
  // only the word written; the items themselves stay where they are.
  std::array<uint32_t, 16> item_offsets{};
  for (int i = 0; i < 16; ++i)
    item_offsets[i] = layout.obj2_item_offsets[i].value_or(at(PartKind::kObj2Group, i) + 12);
  // Overriding the file size changes the header word alone, not the number of bytes, which lets a
  // test make a file that contradicts its own length.
  const uint32_t file_size = layout.file_size.value_or(length);
  // The default is the offset of the map's width word, the third word of its part.
  const uint32_t map_x4 = layout.map_x4.value_or(at(PartKind::kMap) + 8);
  const std::string name = stage.bgm_name.value_or(std::string());

  {
    Out out(built.bytes, 0);
    const StageHeader& h = stage.header;
    // The size and the offsets come from this layout; whatever stage.header holds for them is
    // ignored.
    for (uint32_t word :
         {h.magic, h.con, file_size, h.xC, h.x10, at(PartKind::kBoss), at(PartKind::kSpcobj),
          at(PartKind::kMap), at(PartKind::kSection3), submap_group, at(PartKind::kFoe),
          at(PartKind::kBgm), at(PartKind::kEpGroup), at(PartKind::kSupply), h.x38})
      out.U32(word);
  }
  for (const PartId& part : order) {
    // A fresh writer at the part's own offset, so the gaps stay untouched and a part doesn't
    // depend on where the one before it stopped.
    Out out(built.bytes, at(part.kind, part.index));
    switch (part.kind) {
      case PartKind::kBoss:
        out.Records(stage.bosses, true);
        break;
      case PartKind::kSpcobj:
        out.Records(stage.spcobjs, true);
        break;
      case PartKind::kMap:
        out.U32(stage.map_x0);
        out.U32(map_x4);
        out.U32(stage.map_width);
        out.U32(stage.map_height);
        if (stage.map_cells)
          for (uint32_t cell : *stage.map_cells) out.U32(cell);
        break;
      case PartKind::kSection3:
        out.U32(stage.section3_x0);
        for (uint32_t entry : section3_entries) out.U32(entry);
        break;
      case PartKind::kBankHeader: {
        const BankHeader& bank = stage.banks[part.index];
        out.U16(bank.x);
        out.U16(bank.y);
        out.U16(bank.width);
        out.U16(bank.height);
        // Written as the header has it, while the data part is sized by its entries. The two agree
        // only if the caller keeps them equal, as SetBank does.
        out.U32(bank.count);
        out.U32(bank.xC);
        out.U32(bank.x10);
        out.U32(at(PartKind::kBankData, part.index));
        break;
      }
      case PartKind::kBankData:
        if (stage.bank_data[part.index])
          for (const BankEntry& entry : *stage.bank_data[part.index])
            for (uint8_t byte : entry) out.U8(byte);
        break;
      case PartKind::kSubMapGroup:
        out.U32(stage.background_id);
        out.U32(stage.graphic_set);
        for (int k = 0; k < 3; ++k) out.U32(at(PartKind::kSubMap, k));
        out.U32(at(PartKind::kSubSection3));
        break;
      case PartKind::kSubMap: {
        const SubMap& submap = stage.submaps[part.index];
        out.U32(submap.width);
        out.U32(submap.height);
        if (submap.cells)
          for (uint32_t cell : *submap.cells) out.U32(cell);
        break;
      }
      case PartKind::kSubSection3:
        out.Records(stage.subsection3, true);
        break;
      case PartKind::kFoe:
        out.Records(stage.foes, true);
        break;
      case PartKind::kBgm: {
        auto words = RecordToWords(stage.bgm_block);
        // The first word of the block is the offset of the name, so the stage's own value gives
        // way to the real one.
        words[0] = at(PartKind::kBgmName);
        for (uint32_t word : words) out.U32(word);
        break;
      }
      case PartKind::kEpGroup:
        out.U32(at(PartKind::kEpMap));
        out.U32(at(PartKind::kEventPoint));
        out.U32(at(PartKind::kObj2Table));
        break;
      case PartKind::kEpMap:
        out.U32(stage.epmap_width);
        out.U32(stage.epmap_height);
        if (stage.epmap_cells)
          for (uint16_t cell : *stage.epmap_cells) out.U16(cell);
        break;
      case PartKind::kEventPoint:
        out.Records(stage.eps, true);
        break;
      case PartKind::kObj2Table:
        out.U32(stage.obj2_x0);
        for (int i = 0; i < 16; ++i) out.U32(at(PartKind::kObj2Group, i));
        break;
      case PartKind::kObj2Group: {
        const Obj2Group& group = stage.obj2_groups[part.index];
        for (uint8_t byte : group.head) out.U8(byte);
        out.U32(group.x4);
        out.U32(item_offsets[part.index]);
        out.Records(stage.obj2_items[part.index], false);
        break;
      }
      case PartKind::kSupply:
        out.Records(stage.supplies, true);
        break;
      case PartKind::kBgmName:
        // The length counts the name alone; the zero bytes of the trailer come after it uncounted.
        out.U32(static_cast<uint32_t>(name.size()));
        for (char c : name) out.U8(static_cast<uint8_t>(c));
        for (uint32_t i = 0; i < layout.bgm_name_trailer; ++i) out.U8(0);
        break;
    }
  }

  // The rest turns the input into what the file says: offsets are the placed ones, and absent
  // arrays become empty where the bytes can't tell the two apart.
  Stage& loaded = built.loaded;
  loaded = stage;
  StageHeader& h = loaded.header;
  h.file_size = file_size;
  h.boss_offset = at(PartKind::kBoss);
  h.spcobj_offset = at(PartKind::kSpcobj);
  h.map_offset = at(PartKind::kMap);
  h.section3_offset = at(PartKind::kSection3);
  h.submap_offset = submap_group;
  h.foe_offset = at(PartKind::kFoe);
  h.bgm_offset = at(PartKind::kBgm);
  h.epgroup_offset = at(PartKind::kEpGroup);
  h.supply_offset = at(PartKind::kSupply);
  if (!loaded.bosses) loaded.bosses.emplace();
  if (!loaded.spcobjs) loaded.spcobjs.emplace();
  loaded.map_x4 = map_x4;
  if (!loaded.map_cells) loaded.map_cells.emplace();
  for (int i = 0; i < 16; ++i) {
    if (BankPresent(stage, i)) {
      loaded.bank_offsets[i] = at(PartKind::kBankHeader, i);
      loaded.banks[i].data_offset = at(PartKind::kBankData, i);
      if (!loaded.bank_data[i]) loaded.bank_data[i].emplace();
    } else {
      // Nothing of an absent bank was written, so a header or entries still lying in the input
      // must go too, or the comparison with a stage read from the file would fail.
      loaded.bank_offsets[i] = 0;
      loaded.banks[i] = BankHeader{};
      loaded.bank_data[i].reset();
    }
  }
  for (int k = 0; k < 3; ++k) {
    loaded.submap_offsets[k] = at(PartKind::kSubMap, k);
    if (!loaded.submaps[k].cells) loaded.submaps[k].cells.emplace();
  }
  loaded.subsection3_offset = at(PartKind::kSubSection3);
  if (!loaded.subsection3) loaded.subsection3.emplace();
  if (!loaded.foes) loaded.foes.emplace();
  loaded.bgm_block.bgm_name_pos = at(PartKind::kBgmName);
  // An absent name was written with length 0 and so stands here as an empty string.
  loaded.bgm_name = name;
  loaded.epmap_offset = at(PartKind::kEpMap);
  loaded.ep_offset = at(PartKind::kEventPoint);
  loaded.obj2_offset = at(PartKind::kObj2Table);
  if (!loaded.epmap_cells) loaded.epmap_cells.emplace();
  if (!loaded.eps) loaded.eps.emplace();
  for (int i = 0; i < 16; ++i) {
    loaded.obj2_offsets[i] = at(PartKind::kObj2Group, i);
    loaded.obj2_groups[i].item_offset = item_offsets[i];
    // Here the rule is the reverse of the other arrays: a group with an item count of 0 has no
    // array at all, not an empty one.
    if (loaded.obj2_groups[i].item_count() == 0)
      loaded.obj2_items[i].reset();
    else if (!loaded.obj2_items[i])
      loaded.obj2_items[i].emplace();
  }
  if (!loaded.supplies) loaded.supplies.emplace();
  return built;
}

std::vector<uint8_t> BuildStageFile(const Stage& stage, const StageLayout& layout) {
  return LayOutStage(stage, layout).bytes;
}

// Keeps the loaded side of the default layout and drops the bytes. The result has the offsets and
// the empty arrays of that file, which a stage filled by hand lacks.
Stage Canonicalised(const Stage& stage) { return LayOutStage(stage).loaded; }

// The count given in the header is replaced by the number of entries, so the two can't disagree.
// Its data_offset has no effect on the file, as LayOutStage writes the real one.
void SetBank(Stage& stage, int i, BankHeader header, std::vector<BankEntry> data) {
  header.count = static_cast<uint32_t>(data.size());
  stage.banks[i] = header;
  stage.bank_data[i] = std::move(data);
  // Any value other than 0 marks the bank present; the layout puts the real offset in.
  if (stage.bank_offsets[i] == 0) stage.bank_offsets[i] = 1;
}

// Makes a small file that claims a lot of data: only bank 0 has entries, and the other 15 are laid
// out empty, then patched to the same count and the same offset. With 1000 entries the run takes
// 4000 bytes, but the 16 headers together claim 64000.
std::vector<uint8_t> BanksSharingOneRun(uint32_t entries) {
  Stage stage = MakeBlankStage(2, 2);
  std::vector<BankEntry> data(entries, BankEntry{1, 2, 3, 4});
  SetBank(stage, 0, BankHeader{0, 0, 1, 1, 0, 0, 0, 0}, std::move(data));
  for (int i = 1; i < 16; ++i) SetBank(stage, i, BankHeader{0, 0, 1, 1, 0, 0, 0, 0}, {});
  const BuiltStage built = LayOutStage(stage);
  std::vector<uint8_t> bytes = built.bytes;
  const uint32_t run = built.OffsetOf(PartKind::kBankData, 0);
  for (int i = 1; i < 16; ++i) {
    const uint32_t header = built.OffsetOf(PartKind::kBankHeader, i);
    // In a bank header the count follows four 16-bit fields, at byte 8, and the data offset
    // follows three more words, at byte 20.
    PatchU32(bytes, header + 8, entries);
    PatchU32(bytes, header + 20, run);
  }
  return bytes;
}

void SetObj2Group(Stage& stage, int i, std::array<uint8_t, 3> head, uint32_t x4,
                  std::vector<Obj2Item> items) {
  // The count is stored in one byte, the last of the head, where 256 items would read as 0.
  if (items.size() > 255) Fail("SetObj2Group: more than 255 items");
  Obj2Group& group = stage.obj2_groups[i];
  group.head = {head[0], head[1], head[2], static_cast<uint8_t>(items.size())};
  group.x4 = x4;
  // No items means no array, the same form that LayOutStage gives a group whose count is 0.
  if (items.empty())
    stage.obj2_items[i].reset();
  else
    stage.obj2_items[i] = std::move(items);
}

// All cells are empty, no bank is present and the offsets are those of the default file. Adding
// records or banks afterwards leaves these offsets out of date until the stage is laid out again.
Stage MakeBlankStage(uint32_t width, uint32_t height) {
  Stage stage;
  stage.header.magic = kStageMagic;
  stage.map_width = width;
  stage.map_height = height;
  // Widened before multiplying: as 32-bit numbers, 65536 * 65536 would give 0.
  const std::size_t cells = static_cast<std::size_t>(width) * height;
  stage.map_cells = std::vector<uint32_t>(cells, 0);
  for (SubMap& submap : stage.submaps) {
    submap.width = width;
    submap.height = height;
    submap.cells = std::vector<uint32_t>(cells, kEmptyAppearance);
  }
  stage.epmap_width = width;
  stage.epmap_height = height;
  stage.epmap_cells = std::vector<uint16_t>(cells, kNoBox);
  stage.bgm_name = std::string();
  return Canonicalised(stage);
}

// A 5 x 3 stage with something in every kind of part. Its values are easy to tell apart, so a word
// read from the wrong place shows in a comparison, and it holds edge cases such as negative
// fields, a word of 0xFFFFFFFF, a bank without entries and groups without items.
Stage MakeRichStage() {
  Stage s;
  s.header.magic = kStageMagic;
  s.header.con = 0x00010002;
  s.header.xC = 0xC0C0C0C0;
  s.header.x10 = 0x00000010;
  s.header.x38 = 0x38000038;

  BossRecord boss1{7, 0x4, 0x8, 0xC, 1, 40, 24, 0x1C};
  BossRecord boss2{2, 0, 0, 0, 0, 72, 8, 0};
  s.bosses = std::vector<BossRecord>{boss1, boss2};
  SpcobjRecord spc1{3, 11, -1, 1, 8, 8};
  SpcobjRecord spc2{5, 12, 10, 0, 56, 40};
  s.spcobjs = std::vector<SpcobjRecord>{spc1, spc2};

  s.map_x0 = 0x0000A0A0;
  s.map_width = 5;
  s.map_height = 3;
  s.map_cells = std::vector<uint32_t>(15);
  // The low byte carries the cell's index and the top byte cycles through 0 to 3: cell 6 becomes
  // 0x02020306.
  for (uint32_t i = 0; i < 15; ++i) (*s.map_cells)[i] = 0x01000000u * (i % 4) + 0x00020300u + i;
  (*s.map_cells)[7] = 0xFF01FE80u;  // slide speed -128

  s.section3_x0 = 0x33;
  // The fifth value is the count, given as 0 here and set to 3 by SetBank.
  SetBank(s, 0, BankHeader{1, 0, 2, 2, 0, 0xB0C, 0xB10, 0},
          {{0, 0, 1, 0x80}, {1, 0, 2, 0x01}, {0, 1, 3, 0xFF}});
  // Present but without entries, which must stay distinct from an absent bank.
  SetBank(s, 5, BankHeader{4, 2, 1, 1, 0, 0, 0, 0}, {});
  SetBank(s, 10, BankHeader{2, 1, 3, 1, 0, 0xA, 0xAA, 0}, {{0, 0, 4, 0}, {2, 0, 5, 0x10}});
  SetBank(s, 15, BankHeader{0, 2, 1, 1, 0, 0xF, 0xFF, 0}, {{0, 0, 9, 0x42}});

  s.background_id = 7;
  s.graphic_set = 3;
  for (int k = 0; k < 3; ++k) {
    s.submaps[k].width = 5;
    s.submaps[k].height = 3;
    s.submaps[k].cells = std::vector<uint32_t>(15, kEmptyAppearance);
    // Each submap starts one cell later and fills every fourth: submap 1 has cells 1, 5, 9 and 13,
    // with 0x00200005 in cell 5. Cells 3, 7 and 11 stay empty in all three.
    for (uint32_t i = static_cast<uint32_t>(k); i < 15; i += 4)
      (*s.submaps[k].cells)[i] = 0x00100000u * (k + 1) + i;
  }
  SubSection3Record sub{};
  auto sub_words = RecordToWords(sub);
  // Each word carries its own index, so a shifted or swapped word can be recognised from its
  // value.
  for (std::size_t i = 0; i < sub_words.size(); ++i) sub_words[i] = 0x4D000000u + i;
  s.subsection3 = std::vector<SubSection3Record>{RecordFromWords<SubSection3Record>(sub_words)};

  FoeRecord foe1{1, 2, 0x8, 0xC, 1, 2, -1, 0, 24, 16};
  FoeRecord foe2{9, -3, 0, 0, 0, 0, 5, 1, 40, 32};
  FoeRecord foe3{0x10, 0, 0, 0, 3, 3, 15, 0, 0xFFFFFFFFu, 0};
  s.foes = std::vector<FoeRecord>{foe1, foe2, foe3};

  auto bgm_words = RecordToWords(s.bgm_block);
  // Starts at 1 because word 0 is the name's offset, which the layout fills in. The low byte is
  // the word's byte position in the block: word 3 is 0xB000000C.
  for (std::size_t i = 1; i < bgm_words.size(); ++i) bgm_words[i] = 0xB0000000u + 4 * i;
  s.bgm_block = RecordFromWords<BgmBlock>(bgm_words);
  s.bgm_name = "stage_bgm_03";

  s.epmap_width = 5;
  s.epmap_height = 3;
  // The cells set next are the first, an inner and the last one. In 0x0203 the two bytes differ,
  // so a wrong byte order would show as 0x0302.
  s.epmap_cells = std::vector<uint16_t>(15, kNoBox);
  (*s.epmap_cells)[0] = 1;
  (*s.epmap_cells)[6] = 0x0203;
  (*s.epmap_cells)[14] = 0x8000;

  EventPointRecord ep1{};
  auto ep_words = RecordToWords(ep1);
  for (std::size_t i = 0; i < ep_words.size(); ++i) ep_words[i] = 0xE0000000u + i;
  ep_words[0] = 4;
  ep_words[1] = 32;
  ep_words[2] = 16;
  ep1 = RecordFromWords<EventPointRecord>(ep_words);
  EventPointRecord ep2{};
  ep2.kind = 12;
  ep2.x = 64;
  ep2.y = 40;
  s.eps = std::vector<EventPointRecord>{ep1, ep2};

  s.obj2_x0 = 7;
  for (int i = 0; i < 16; ++i)
    SetObj2Group(s, i, {static_cast<uint8_t>(i), 0xAB, static_cast<uint8_t>(0xF0 + i)},
                 0x40000000u + i, {});
  // Groups 0 and 3 must be set after the loop, which would otherwise clear their items again.
  SetObj2Group(s, 0, {0x12, 0x34, 0x56}, 0x0000C4C4,
               {Obj2Item{1, 2, 3, 4, 5, 6}, Obj2Item{7, 8, 9, 10, 11, 0xFFFFFFFFu}});
  SetObj2Group(s, 3, {0xFE, 0x00, 0x80}, 0, {Obj2Item{0x30, 0x31, 0x32, 0x33, 0x34, 0x35}});

  SupplyRecord supply1{2, 1, 3, -1, 16, 16};
  SupplyRecord supply2{6, 0, 0, 4, 48, 24};
  s.supplies = std::vector<SupplyRecord>{supply1, supply2};
  return Canonicalised(s);
}

// The high half goes first, matching Out: 0x01020304 is stored as 01 02 03 04.
void PatchU32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
  PatchU16(bytes, offset, static_cast<uint16_t>(value >> 16));
  PatchU16(bytes, offset + 2, static_cast<uint16_t>(value));
}

void PatchU16(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value) {
  PatchU8(bytes, offset, static_cast<uint8_t>(value >> 8));
  PatchU8(bytes, offset + 1, static_cast<uint8_t>(value));
}

void PatchU8(std::vector<uint8_t>& bytes, uint32_t offset, uint8_t value) {
  // The wider patches end up here byte by byte, so this one check covers them as well. A patch
  // never lengthens the file.
  if (offset >= bytes.size()) Fail("patch outside the file");
  bytes[offset] = value;
}

uint32_t PeekU32(std::span<const uint8_t> bytes, uint32_t offset) {
  // Added in 64 bits, since in 32 an offset of 0xFFFFFFFE plus 4 would wrap to 2 and pass.
  if (static_cast<uint64_t>(offset) + 4 > bytes.size()) Fail("peek outside the file");
  return static_cast<uint32_t>(bytes[offset]) << 24 |
         static_cast<uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, std::size_t length) {
  // A greater length is refused because resize would fill the file up with zeros instead of
  // cutting it.
  if (length > bytes.size()) Fail("Truncated: longer than the file");
  bytes.resize(length);
  return bytes;
}

namespace {

// Collects the first difference found.
class Differ {
 public:
  // Empty until a difference is found. Once it is set the comparing methods leave it alone, so
  // later differences don't replace the first.
  std::string result;

  template <typename T>
  void Value(const std::string& name, const T& a, const T& b) {
    if (!result.empty() || a == b) return;
    std::ostringstream text;
    // Widened to 64 bits so that a byte is printed as a number and not as a character: 10 gives
    // 0xa.
    text << name << ": 0x" << std::hex << static_cast<uint64_t>(a) << " != 0x"
         << static_cast<uint64_t>(b);
    result = text.str();
  }

  template <typename Record>
  void RecordWords(const std::string& name, const Record& a, const Record& b) {
    const auto wa = RecordToWords(a);
    const auto wb = RecordToWords(b);
    for (std::size_t i = 0; i < wa.size(); ++i)
      Value(name + " word " + std::to_string(i), wa[i], wb[i]);
  }

  template <typename T, typename Each>
  void Array(const std::string& name, const std::optional<T>& a, const std::optional<T>& b,
             Each each) {
    if (!result.empty()) return;
    // Absent and empty count as different, so presence is compared before anything is read from
    // the arrays.
    if (a.has_value() != b.has_value()) {
      result = name + ": " + (a ? "present" : "absent") + " != " + (b ? "present" : "absent");
      return;
    }
    if (!a) return;
    Value(name + ".size()", a->size(), b->size());
    // Unequal sizes have already set result, which keeps this loop from running past the end of
    // the shorter array.
    for (std::size_t i = 0; i < a->size() && result.empty(); ++i)
      each(name + "[" + std::to_string(i) + "]", (*a)[i], (*b)[i]);
  }

  template <typename T>
  void Values(const std::string& name, const std::optional<std::vector<T>>& a,
              const std::optional<std::vector<T>>& b) {
    Array(name, a, b, [this](const std::string& n, const T& x, const T& y) { Value(n, x, y); });
  }

  template <typename T>
  void Records(const std::string& name, const std::optional<T>& a, const std::optional<T>& b) {
    using Record = typename T::value_type;
    Array(name, a, b,
          [this](const std::string& n, const Record& x, const Record& y) { RecordWords(n, x, y); });
  }
};

}  // namespace

// Gives the first differing field with both values, as in "map_width: 0x5 != 0x6", or an empty
// string for equal stages. Offsets are compared too, so the same records laid out in another order
// count as a difference.
std::string FirstDifference(const Stage& a, const Stage& b) {
  Differ d;
  d.RecordWords("header", a.header, b.header);
  d.Records("bosses", a.bosses, b.bosses);
  d.Records("spcobjs", a.spcobjs, b.spcobjs);
  d.Value("map_x0", a.map_x0, b.map_x0);
  d.Value("map_x4", a.map_x4, b.map_x4);
  d.Value("map_width", a.map_width, b.map_width);
  d.Value("map_height", a.map_height, b.map_height);
  d.Values("map_cells", a.map_cells, b.map_cells);
  d.Value("section3_x0", a.section3_x0, b.section3_x0);
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    d.Value("bank_offsets[" + n + "]", a.bank_offsets[i], b.bank_offsets[i]);
    const BankHeader &x = a.banks[i], &y = b.banks[i];
    d.Value("banks[" + n + "].x", x.x, y.x);
    d.Value("banks[" + n + "].y", x.y, y.y);
    d.Value("banks[" + n + "].width", x.width, y.width);
    d.Value("banks[" + n + "].height", x.height, y.height);
    d.Value("banks[" + n + "].count", x.count, y.count);
    d.Value("banks[" + n + "].xC", x.xC, y.xC);
    d.Value("banks[" + n + "].x10", x.x10, y.x10);
    d.Value("banks[" + n + "].data_offset", x.data_offset, y.data_offset);
    d.Array("bank_data[" + n + "]", a.bank_data[i], b.bank_data[i],
            [&d](const std::string& name, const BankEntry& e, const BankEntry& f) {
              for (int k = 0; k < 4; ++k) d.Value(name + " byte " + std::to_string(k), e[k], f[k]);
            });
  }
  d.Value("background_id", a.background_id, b.background_id);
  d.Value("graphic_set", a.graphic_set, b.graphic_set);
  for (int k = 0; k < 3; ++k) {
    const std::string n = "submaps[" + std::to_string(k) + "]";
    d.Value("submap_offsets[" + std::to_string(k) + "]", a.submap_offsets[k], b.submap_offsets[k]);
    d.Value(n + ".width", a.submaps[k].width, b.submaps[k].width);
    d.Value(n + ".height", a.submaps[k].height, b.submaps[k].height);
    d.Values(n + ".cells", a.submaps[k].cells, b.submaps[k].cells);
  }
  d.Value("subsection3_offset", a.subsection3_offset, b.subsection3_offset);
  d.Records("subsection3", a.subsection3, b.subsection3);
  d.Records("foes", a.foes, b.foes);
  d.RecordWords("bgm_block", a.bgm_block, b.bgm_block);
  // Compared apart from the rest because Value turns its operands into integers, which a string
  // can't become.
  if (d.result.empty() && a.bgm_name != b.bgm_name)
    d.result = "bgm_name: \"" + a.bgm_name.value_or("(absent)") + "\" != \"" +
               b.bgm_name.value_or("(absent)") + "\"";
  d.Value("epmap_offset", a.epmap_offset, b.epmap_offset);
  d.Value("ep_offset", a.ep_offset, b.ep_offset);
  d.Value("obj2_offset", a.obj2_offset, b.obj2_offset);
  d.Value("epmap_width", a.epmap_width, b.epmap_width);
  d.Value("epmap_height", a.epmap_height, b.epmap_height);
  d.Values("epmap_cells", a.epmap_cells, b.epmap_cells);
  d.Records("eps", a.eps, b.eps);
  d.Value("obj2_x0", a.obj2_x0, b.obj2_x0);
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    d.Value("obj2_offsets[" + n + "]", a.obj2_offsets[i], b.obj2_offsets[i]);
    for (int k = 0; k < 4; ++k)
      d.Value("obj2_groups[" + n + "].head[" + std::to_string(k) + "]", a.obj2_groups[i].head[k],
              b.obj2_groups[i].head[k]);
    d.Value("obj2_groups[" + n + "].x4", a.obj2_groups[i].x4, b.obj2_groups[i].x4);
    d.Value("obj2_groups[" + n + "].item_offset", a.obj2_groups[i].item_offset,
            b.obj2_groups[i].item_offset);
    d.Records("obj2_items[" + n + "]", a.obj2_items[i], b.obj2_items[i]);
  }
  d.Records("supplies", a.supplies, b.supplies);
  // Stage's own comparison has the last word: a field missing from the list above still gives a
  // text, so an empty result means equal.
  if (d.result.empty() && !(a == b)) d.result = "(a difference not covered by FirstDifference)";
  return d.result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmere_test_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so it needs a writable, zero-terminated buffer, from
  // which the final name is then read.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) Fail("cannot create a temporary folder");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure there instead of throwing, which in a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::Write(const std::string& name, std::span<const uint8_t> bytes) const {
  const std::string file = File(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, because the last buffered bytes are written only now and a full disk
  // may show no earlier.
  out.close();
  if (!out) Fail("cannot write " + file);
  return file;
}

// An empty file gives an empty vector; std::nullopt means that it couldn't be opened or read.
std::optional<std::vector<uint8_t>> SlurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // In blocks, not byte by byte: some tests read files of many megabytes.
  std::vector<uint8_t> bytes;
  char block[1 << 16];
  // The last block is usually short, which makes read fail although bytes arrived, so gcount
  // decides as well. A file of 70000 bytes comes as 65536 and 4464, and the next read brings 0 and
  // ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.insert(bytes.end(), block, block + in.gcount());
  // Reaching the end also leaves the stream in a failed state; only bad() tells a real read error
  // from it.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace quillmere::fixture
