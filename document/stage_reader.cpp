// The stage file reader: the sections in their fixed order, with one log line per step.
#include "document/stage_reader.h"

#include "document/byte_order.h"
#include "document/stage_layout.h"
#include "document/text_format.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace quillmere {

namespace {

// Reads the file in one of two passes. The measuring pass checks everything and logs, but reserves
// no array: it only notes each array's length in shape_, so the stage's size can be checked against
// the budget before any memory is taken. The decoding pass then fills the arrays.
class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, bool decode) : bytes_(bytes), decode_(decode) {}

  // False with error() set when the file is refused.
  bool ReadAll();
  const StageShape& shape() const { return shape_; }
  std::vector<std::string>& log() { return log_; }
  Error& error() { return error_; }
  Stage& stage() { return stage_; }

 private:
  void Log(std::string line) { log_.push_back(std::move(line)); }

  // The refusal: the section, its offset and what did not fit.
  bool Refuse(Error error) {
    error_ = std::move(error);
    error_.size = bytes_.size();
    return false;
  }

  // True when length bytes from offset lie inside the file.
  bool Fits(uint64_t offset, uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  // A fixed-size block of a section.
  bool NeedBlock(const char* section, uint32_t offset, uint64_t length) {
    if (Fits(offset, length)) return true;
    return Refuse(
        {.kind = ErrorKind::kBlockPastEnd, .section = section, .offset = offset, .count = length});
  }

  // count records of record_size bytes starting at start, which belongs to the section at offset.
  // No record reads nothing, so fits anywhere.
  bool NeedRecords(const char* section, uint32_t offset, uint64_t start, uint32_t count,
                   uint32_t record_size, RecordNoun noun) {
    if (count == 0 || Fits(start, static_cast<uint64_t>(count) * record_size)) return true;
    return Refuse({.kind = ErrorKind::kRecordsPastEnd,
                   .section = section,
                   .offset = offset,
                   .count = count,
                   .noun = noun,
                   .item_bytes = record_size});
  }

  // A width x height grid of cell_size-byte cells starting at start; the product is checked without
  // overflowing.
  bool NeedGrid(const char* section, uint32_t offset, uint64_t start, uint32_t width,
                uint32_t height, uint32_t cell_size) {
    const uint64_t room = start <= bytes_.size() ? (bytes_.size() - start) / cell_size : 0;
    if (start <= bytes_.size() && (width == 0 || height <= room / width)) return true;
    return Refuse({.kind = ErrorKind::kGridPastEnd,
                   .section = section,
                   .offset = offset,
                   .item_bytes = cell_size,
                   .width = width,
                   .height = height});
  }

  uint32_t Word(uint64_t at) const { return LoadBig32(bytes_.data() + at); }

  template <typename Record>
  std::vector<Record> LoadRecords(uint64_t at, uint32_t count) const {
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % 4 == 0);
    std::vector<Record> records;
    AppendFromBig(records, bytes_.data() + at, count);
    return records;
  }

  // A section of a u32 count followed by that many records; length receives the count.
  template <typename Record>
  bool CountedSection(const char* section, uint32_t offset, std::optional<std::vector<Record>>& out,
                      uint64_t& length) {
    if (!NeedBlock(section, offset, kCountBytes)) return false;
    const uint32_t count = Word(offset);
    const uint64_t records_at = uint64_t{offset} + kCountBytes;
    if (!NeedRecords(section, offset, records_at, count, kRecordBytes<Record>, RecordNoun::kRecord))
      return false;
    length = count;
    if (decode_) out = LoadRecords<Record>(records_at, count);
    Log(Format("*数量:%u\n", count));
    return true;
  }

  void ReadHeader();
  bool ReadMap();
  bool ReadSection3();
  bool ReadSubMapGroup();
  bool ReadSubMap(int k);
  bool ReadBgm();
  bool ReadEpGroup();
  bool ReadEpMap();
  bool ReadObj2();

  std::span<const uint8_t> bytes_;
  bool decode_;
  StageShape shape_;
  Stage stage_;
  std::vector<std::string> log_;
  Error error_;
};

void Reader::ReadHeader() {
  StageHeader& h = stage_.header;
  LoadBig32Run(bytes_.data(), 15, &h);
  Log("*読み込み...\n");
  Log("----File Header取得...\n");
  Log(Format("*Con:0x%08X\n", h.con));
  Log(Format("*大きさ:%uバイト\n", h.file_size));
  Log(Format("*xC:0x%08X\n", h.xC));
  Log(Format("*x10:0x%08X\n", h.x10));
  Log(Format("*Section boss Offset:0x%08X\n", h.boss_offset));
  Log(Format("*Section spcobj Offset:0x%08X\n", h.spcobj_offset));
  Log(Format("*Section Map Offset:0x%08X\n", h.map_offset));
  Log(Format("*Section 3 Offset:0x%08X\n", h.section3_offset));
  Log(Format("*Section SubMap Offset:0x%08X\n", h.submap_offset));
  Log(Format("*Section Foe Offset:0x%08X\n", h.foe_offset));
  Log(Format("*Section BGM Offset:0x%08X\n", h.bgm_offset));
  Log(Format("*Section EpGroup Offset:0x%08X\n", h.epgroup_offset));
  Log(Format("*Section Supply Offset:0x%08X\n", h.supply_offset));
  Log(Format("*x38:0x%08X\n", h.x38));
}

bool Reader::ReadMap() {
  Log("----Section Map取得...\n");
  const uint32_t offset = stage_.header.map_offset;
  if (!NeedBlock("Section Map", offset, kMapHeadBytes)) return false;
  stage_.map_x0 = Word(offset);
  stage_.map_x4 = Word(uint64_t{offset} + 4);
  // The width and height always follow x0 and x4; map_x4 is carried, not followed.
  stage_.map_width = Word(uint64_t{offset} + 8);
  stage_.map_height = Word(uint64_t{offset} + 12);
  const uint64_t cells_at = uint64_t{offset} + kMapHeadBytes;
  if (!NeedGrid("Section Map", offset, cells_at, stage_.map_width, stage_.map_height,
                kMapCellBytes))
    return false;
  const std::size_t cells = static_cast<std::size_t>(stage_.map_width) * stage_.map_height;
  shape_.map_cells = cells;
  if (decode_) AppendFromBig(stage_.map_cells.emplace(), bytes_.data() + cells_at, cells);
  Log(Format("*x0:0x%08X\n", stage_.map_x0));
  Log(Format("*x4:0x%08X\n", stage_.map_x4));
  Log(Format("*横幅:%u\n", stage_.map_width));
  Log(Format("*縦幅:%u\n", stage_.map_height));
  return true;
}

bool Reader::ReadSection3() {
  Log("----Section 3取得...\n");
  const uint32_t offset = stage_.header.section3_offset;
  if (!NeedBlock("Section 3", offset, kSection3Bytes)) return false;
  stage_.section3_x0 = Word(offset);
  for (int i = 0; i < 16; ++i) stage_.bank_offsets[i] = Word(uint64_t{offset} + 4 + 4 * i);
  for (int i = 0; i < 16; ++i) {
    uint32_t& bank_offset = stage_.bank_offsets[i];
    if (bank_offset == 0 || bank_offset == stage_.header.submap_offset) {
      bank_offset = 0;
      continue;
    }
    Log(Format("*bank[%X]\n", i));
    const std::string name = Format("bank[%X]", i);
    if (!NeedBlock(name.c_str(), bank_offset, kRecordBytes<BankHeader>)) return false;
    BankHeader& bank = stage_.banks[i];
    const uint8_t* p = bytes_.data() + bank_offset;
    bank.x = LoadBig16(p);
    bank.y = LoadBig16(p + 2);
    bank.width = LoadBig16(p + 4);
    bank.height = LoadBig16(p + 6);
    bank.count = LoadBig32(p + 8);
    bank.xC = LoadBig32(p + 12);
    bank.x10 = LoadBig32(p + 16);
    bank.data_offset = LoadBig32(p + 20);
    const std::string data_name = name + " data";
    if (!NeedRecords(data_name.c_str(), bank.data_offset, bank.data_offset, bank.count,
                     kBankEntryBytes, RecordNoun::kEntry))
      return false;
    shape_.bank_entries[i] = bank.count;
    if (!decode_) continue;
    std::vector<BankEntry>& data = stage_.bank_data[i].emplace(bank.count);
    // Bank entries keep their file bytes.
    if (bank.count)
      std::memcpy(data.data(), bytes_.data() + bank.data_offset,
                  std::size_t{bank.count} * kBankEntryBytes);
  }
  return true;
}

bool Reader::ReadSubMapGroup() {
  Log("----Section SubMapGroup取得...\n");
  const uint32_t offset = stage_.header.submap_offset;
  if (!NeedBlock("Section SubMapGroup", offset, kSubMapGroupBytes)) return false;
  stage_.background_id = Word(offset);
  stage_.graphic_set = Word(uint64_t{offset} + 4);
  for (int k = 0; k < 3; ++k) stage_.submap_offsets[k] = Word(uint64_t{offset} + 8 + 4 * k);
  stage_.subsection3_offset = Word(uint64_t{offset} + 20);
  Log(Format("*background_id:0x%08X\n", stage_.background_id));
  Log(Format("*graphic_set:0x%08X\n", stage_.graphic_set));
  for (int k = 0; k < 3; ++k)
    Log(Format("*SSection SubMap%d Offset:0x%08X\n", k, stage_.submap_offsets[k]));
  Log(Format("*SSection 3 Offset:0x%08X\n", stage_.subsection3_offset));
  return true;
}

bool Reader::ReadSubMap(int k) {
  Log(Format("--SubMap%d取得...\n", k));
  const std::string name = Format("SubMap%d", k);
  const uint32_t offset = stage_.submap_offsets[k];
  if (!NeedBlock(name.c_str(), offset, kSubMapHeadBytes)) return false;
  SubMap& submap = stage_.submaps[k];
  submap.width = Word(offset);
  submap.height = Word(uint64_t{offset} + 4);
  const uint64_t cells_at = uint64_t{offset} + kSubMapHeadBytes;
  if (!NeedGrid(name.c_str(), offset, cells_at, submap.width, submap.height, kMapCellBytes))
    return false;
  const std::size_t cells = static_cast<std::size_t>(submap.width) * submap.height;
  shape_.submap_cells[k] = cells;
  if (decode_) AppendFromBig(submap.cells.emplace(), bytes_.data() + cells_at, cells);
  Log(Format("*横幅:%u\n", submap.width));
  Log(Format("*縦幅:%u\n", submap.height));
  return true;
}

bool Reader::ReadBgm() {
  Log("----Section Bgm取得...\n");
  const uint32_t offset = stage_.header.bgm_offset;
  if (!NeedBlock("Section BGM", offset, kRecordBytes<BgmBlock>)) return false;
  LoadBig32Run(bytes_.data() + offset, 19, &stage_.bgm_block);
  const uint32_t name_pos = stage_.bgm_block.bgm_name_pos;
  if (!NeedBlock("BGM name", name_pos, kNameLengthBytes)) return false;
  const uint32_t length = Word(name_pos);
  if (length == 0xFFFFFFFFu || !Fits(uint64_t{name_pos} + kNameLengthBytes, length))
    return Refuse({.kind = ErrorKind::kNamePastEnd, .offset = name_pos, .count = length});
  const std::string_view name(
      reinterpret_cast<const char*>(bytes_.data()) + name_pos + kNameLengthBytes, length);
  shape_.bgm_name_bytes = length;
  if (decode_) stage_.bgm_name.emplace(name);
  const BgmBlock& b = stage_.bgm_block;
  Log(Format("*Name Offset:0x%08X\n", b.bgm_name_pos));
  Log(Format("*Name Length:0x%u\n", length));
  Log(BgmLogLine(name));
  const auto words = RecordToWords(b);
  for (int i = 1; i < 19; ++i) Log(Format("*x%X:0x%08X\n", 4 * i, words[i]));
  return true;
}

bool Reader::ReadEpGroup() {
  Log("----Section EpGroup取得...\n");
  const uint32_t offset = stage_.header.epgroup_offset;
  if (!NeedBlock("Section EpGroup", offset, kEpGroupBytes)) return false;
  stage_.epmap_offset = Word(offset);
  stage_.ep_offset = Word(uint64_t{offset} + 4);
  stage_.obj2_offset = Word(uint64_t{offset} + 8);
  Log(Format("*SSection SubMap Offset:0x%08X\n", stage_.epmap_offset));
  Log(Format("*SSection EventPoint Offset1:0x%08X\n", stage_.ep_offset));
  Log(Format("*SSection Obj2 Offset2:0x%08X\n", stage_.obj2_offset));
  return true;
}

bool Reader::ReadEpMap() {
  Log("--EpMap取得...\n");
  const uint32_t offset = stage_.epmap_offset;
  if (!NeedBlock("EpMap", offset, kEpMapHeadBytes)) return false;
  stage_.epmap_width = Word(offset);
  stage_.epmap_height = Word(uint64_t{offset} + 4);
  const uint64_t cells_at = uint64_t{offset} + kEpMapHeadBytes;
  if (!NeedGrid("EpMap", offset, cells_at, stage_.epmap_width, stage_.epmap_height,
                kEpMapCellBytes))
    return false;
  const std::size_t cells = static_cast<std::size_t>(stage_.epmap_width) * stage_.epmap_height;
  shape_.epmap_cells = cells;
  if (decode_) AppendFromBig(stage_.epmap_cells.emplace(), bytes_.data() + cells_at, cells);
  Log(Format("*横幅:%u\n", stage_.epmap_width));
  Log(Format("*縦幅:%u\n", stage_.epmap_height));
  return true;
}

bool Reader::ReadObj2() {
  Log("--SubSection Obj2取得...\n");
  const uint32_t offset = stage_.obj2_offset;
  if (!NeedBlock("Obj2", offset, kObj2Bytes)) return false;
  stage_.obj2_x0 = Word(offset);
  for (int i = 0; i < 16; ++i) stage_.obj2_offsets[i] = Word(uint64_t{offset} + 4 + 4 * i);
  Log(Format("*x0:%u\n", stage_.obj2_x0));
  for (int i = 0; i < 16; ++i) {
    const uint32_t group_at = stage_.obj2_offsets[i];
    const std::string name = Format("Obj2 group %d", i);
    // Position 0 is the file header, never a group.
    if (group_at == 0) return Refuse({.kind = ErrorKind::kGroupAtHeader, .section = name});
    if (!NeedBlock(name.c_str(), group_at, kRecordBytes<Obj2Group>)) return false;
    Obj2Group& group = stage_.obj2_groups[i];
    const uint8_t* p = bytes_.data() + group_at;
    std::memcpy(group.head.data(), p, 4);
    group.x4 = LoadBig32(p + 4);
    group.item_offset = LoadBig32(p + 8);
    const uint32_t count = group.item_count();
    // The items follow the header directly; the item offset field is carried, not followed.
    if (count) {
      const uint64_t items_at = uint64_t{group_at} + kRecordBytes<Obj2Group>;
      if (!NeedRecords(name.c_str(), group_at, items_at, count, kRecordBytes<Obj2Item>,
                       RecordNoun::kItem))
        return false;
      shape_.obj2_items[i] = count;
      if (decode_) stage_.obj2_items[i] = LoadRecords<Obj2Item>(items_at, count);
    }
    Log(Format("*off[%d]:0x%08X\n", i, group_at));
    Log(Format("*data[%d](count=%d)(to %08X):0x%02X%02X%02X 0x%08X\n", i, static_cast<int>(count),
               group.item_offset, group.head[0], group.head[1], group.head[2], group.x4));
  }
  return true;
}

bool Reader::ReadAll() {
  if (bytes_.size() < kHeaderBytes) return NeedBlock("File Header", 0, kHeaderBytes);
  ReadHeader();
  const StageHeader& h = stage_.header;
  Log("----Section Boss取得...\n");
  if (!CountedSection("Section boss", h.boss_offset, stage_.bosses, shape_.bosses)) return false;
  Log("----Section Spcobj取得...\n");
  if (!CountedSection("Section spcobj", h.spcobj_offset, stage_.spcobjs, shape_.spcobjs))
    return false;
  if (!ReadMap() || !ReadSection3() || !ReadSubMapGroup()) return false;
  for (int k = 0; k < 3; ++k)
    if (!ReadSubMap(k)) return false;
  Log("----SubSection 3取得...\n");
  if (!CountedSection("SubSection 3", stage_.subsection3_offset, stage_.subsection3,
                      shape_.subsection3))
    return false;
  Log("----Section Foe取得...\n");
  if (!CountedSection("Section Foe", h.foe_offset, stage_.foes, shape_.foes)) return false;
  if (!ReadBgm() || !ReadEpGroup() || !ReadEpMap()) return false;
  Log("--SubSection Ep取得...\n");
  if (!CountedSection("EventPoint", stage_.ep_offset, stage_.eps, shape_.eps)) return false;
  if (!ReadObj2()) return false;
  Log("----Section Supply取得...\n");
  return CountedSection("Section Supply", h.supply_offset, stage_.supplies, shape_.supplies);
}

}  // namespace

LoadResult ReadStage(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || LoadBig32(bytes.data()) != kStageMagic) {
    return {Error{.kind = ErrorKind::kBadMagic}, {}};
  }
  auto refuse = [](std::vector<std::string>&& log, Error&& error) -> LoadResult {
    log.push_back(ErrorText(error) + "\n");
    return {std::move(error), std::move(log)};
  };
  // Sections may share their bytes, so a small file can describe a stage many times its size:
  // the whole stage is measured before anything is reserved for it.
  Reader measure(bytes, false);
  if (!measure.ReadAll()) return refuse(std::move(measure.log()), std::move(measure.error()));
  if (const Status fits = CheckStageSize(measure.shape()); !fits)
    return refuse(std::move(measure.log()), Error(fits.error()));
  Reader decode(bytes, true);
  if (!decode.ReadAll()) return refuse(std::move(decode.log()), std::move(decode.error()));
  return {std::move(decode.stage()), std::move(decode.log())};
}

std::string BgmLogLine(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.size() <= kMaxLoggedNameBytes) return "*BGM:\"" + NameToUtf8(bytes) + "\"\n";
  // One character per byte, so the cut falls between characters.
  return "*BGM:\"" + NameToUtf8(bytes.substr(0, kMaxLoggedNameBytes)) + "\"" +
         Format(" (the first %zu of %zu bytes)\n", kMaxLoggedNameBytes, bytes.size());
}

std::string NameToUtf8(std::string_view bytes) {
  // The name is 8-bit text ending at its first zero byte, if it holds one.
  return WidenToUtf8(bytes.substr(0, bytes.find('\0')));
}

}  // namespace quillmere
