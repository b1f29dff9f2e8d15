// The stage file reader: the sections in their fixed order, with one log line per step.
#include "document/stage_reader.h"

#include "document/byte_order.h"
#include "document/fresh_memory.h"
#include "document/stage_layout.h"
#include "document/text_format.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace quillmere {

bool MemoryStageBytes::Read(uint64_t at, std::span<uint8_t> into) {
  std::memcpy(into.data(), bytes_.data() + at, into.size());
  return true;
}

namespace {

// A file read piece by piece goes through a buffer of this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 18;

// Reads the file in one of two passes. The measuring pass checks everything and logs, but reserves
// no array: it only notes each array's length in shape_, so the stage's size can be checked against
// the budget before any memory is taken. The decoding pass then fills the arrays.
class Reader {
 public:
  Reader(StageBytes& bytes, bool decode)
      : bytes_(bytes), size_(bytes.size()), memory_(bytes.data()), decode_(decode) {}

  // False with error() set when the file is refused.
  bool ReadAll();
  // True when a read of the file failed; the refusal is then bytes.ReadError(), whatever ReadAll
  // said.
  bool read_failed() const { return read_failed_; }
  const StageShape& shape() const { return shape_; }
  std::vector<std::string>& log() { return log_; }
  Error& error() { return error_; }
  Stage& stage() { return stage_; }

 private:
  void Log(std::string line) { log_.push_back(std::move(line)); }

  // The refusal: the section, its offset and what did not fit.
  bool Refuse(Error error) {
    error_ = std::move(error);
    error_.size = size_;
    return false;
  }

  // True when length bytes from offset lie inside the file.
  bool Fits(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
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
    const uint64_t room = start <= size_ ? (size_ - start) / cell_size : 0;
    if (start <= size_ && (width == 0 || height <= room / width)) return true;
    return Refuse({.kind = ErrorKind::kGridPastEnd,
                   .section = section,
                   .offset = offset,
                   .item_bytes = cell_size,
                   .width = width,
                   .height = height});
  }

  // Copies bytes of the file, which were checked to lie inside it. A failed read gives zeros and
  // is noted, and the file is refused at the end of the pass.
  void Fetch(uint64_t at, uint8_t* into, std::size_t length) {
    if (memory_) {
      std::memcpy(into, memory_ + at, length);
      return;
    }
    if (read_failed_ || !bytes_.Read(at, {into, length})) {
      read_failed_ = true;
      std::memset(into, 0, length);
    }
  }

  uint32_t Word(uint64_t at) {
    uint8_t word[4];
    Fetch(at, word, 4);
    return LoadBig32(word);
  }

  // The piece buffer of a file read piece by piece, made when first needed.
  uint8_t* Piece() {
    if (!piece_) piece_ = std::make_unique_for_overwrite<uint8_t[]>(kPieceBytes);
    return piece_.get();
  }

  // Appends count values (16-bit values or records of 32-bit words) read from at, converted from
  // big-endian, to out: straight from memory, or piece by piece from the file.
  template <typename Value>
  void LoadValues(std::vector<Value>& out, uint64_t at, std::size_t count) {
    out.reserve(out.size() + count);
    const PagesAhead pages(out.data() + out.size(), count * sizeof(Value));
    if (memory_) {
      AppendFromBig(out, memory_ + at, count);
      return;
    }
    constexpr std::size_t kPerPiece = kPieceBytes / sizeof(Value);
    while (count) {
      const std::size_t n = std::min(count, kPerPiece);
      Fetch(at, Piece(), n * sizeof(Value));
      AppendFromBig(out, Piece(), n);
      at += n * sizeof(Value);
      count -= n;
    }
  }

  template <typename Record>
  std::vector<Record> LoadRecords(uint64_t at, uint32_t count) {
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % 4 == 0);
    std::vector<Record> records;
    LoadValues(records, at, count);
    return records;
  }
  // The records are read block by block, each straight into the block the array keeps.
  template <typename Record>
  RecordArray<Record> LoadRecordArray(uint64_t at, uint32_t count) {
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) % 4 == 0);
    RecordArray<Record> records;
    std::size_t left = count;
    while (left) {
      const std::size_t n = std::min(left, RecordArray<Record>::kBlockCapacity);
      std::vector<Record> block;
      LoadValues(block, at, n);
      records.AppendBlock(std::move(block));
      at += n * sizeof(Record);
      left -= n;
    }
    return records;
  }

  // The load log's line of the BGM name of length bytes at at.
  std::string NameLine(uint64_t at, uint32_t length);

  // A section of a u32 count followed by that many records; length receives the count.
  template <typename Record>
  bool CountedSection(const char* section, uint32_t offset, std::optional<RecordArray<Record>>& out,
                      uint64_t& length) {
    if (!NeedBlock(section, offset, kCountBytes)) return false;
    const uint32_t count = Word(offset);
    const uint64_t records_at = uint64_t{offset} + kCountBytes;
    if (!NeedRecords(section, offset, records_at, count, kRecordBytes<Record>, RecordNoun::kRecord))
      return false;
    length = count;
    if (decode_) out = LoadRecordArray<Record>(records_at, count);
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

  StageBytes& bytes_;
  uint64_t size_;
  const uint8_t* memory_;  // the file's bytes when they are in memory
  bool decode_;
  bool read_failed_ = false;
  std::unique_ptr<uint8_t[]> piece_;
  StageShape shape_;
  Stage stage_;
  std::vector<std::string> log_;
  Error error_;
};

void Reader::ReadHeader() {
  StageHeader& h = stage_.header;
  uint8_t block[kHeaderBytes];
  Fetch(0, block, kHeaderBytes);
  LoadBig32Run(block, 15, &h);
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
  if (decode_) LoadValues(stage_.map_cells.emplace(), cells_at, cells);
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
    uint8_t p[kRecordBytes<BankHeader>];
    Fetch(bank_offset, p, sizeof p);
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
    std::vector<BankEntry>& data = stage_.bank_data[i].emplace();
    data.reserve(bank.count);
    const PagesAhead pages(data.data(), data.capacity() * sizeof(BankEntry));
    data.resize(bank.count);
    // Bank entries keep their file bytes.
    if (bank.count)
      Fetch(bank.data_offset, reinterpret_cast<uint8_t*>(data.data()),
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
  if (decode_) LoadValues(submap.cells.emplace(), cells_at, cells);
  Log(Format("*横幅:%u\n", submap.width));
  Log(Format("*縦幅:%u\n", submap.height));
  return true;
}

bool Reader::ReadBgm() {
  Log("----Section Bgm取得...\n");
  const uint32_t offset = stage_.header.bgm_offset;
  if (!NeedBlock("Section BGM", offset, kRecordBytes<BgmBlock>)) return false;
  uint8_t block[kRecordBytes<BgmBlock>];
  Fetch(offset, block, sizeof block);
  LoadBig32Run(block, 19, &stage_.bgm_block);
  const uint32_t name_pos = stage_.bgm_block.bgm_name_pos;
  if (!NeedBlock("BGM name", name_pos, kNameLengthBytes)) return false;
  const uint32_t length = Word(name_pos);
  if (length == 0xFFFFFFFFu || !Fits(uint64_t{name_pos} + kNameLengthBytes, length))
    return Refuse({.kind = ErrorKind::kNamePastEnd, .offset = name_pos, .count = length});
  const uint64_t name_at = uint64_t{name_pos} + kNameLengthBytes;
  shape_.bgm_name_bytes = length;
  if (decode_) {
    std::string& name = stage_.bgm_name.emplace(length, '\0');
    Fetch(name_at, reinterpret_cast<uint8_t*>(name.data()), length);
  }
  const BgmBlock& b = stage_.bgm_block;
  Log(Format("*Name Offset:0x%08X\n", b.bgm_name_pos));
  Log(Format("*Name Length:0x%u\n", length));
  Log(NameLine(name_at, length));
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
  if (decode_) LoadValues(stage_.epmap_cells.emplace(), cells_at, cells);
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
    uint8_t p[kRecordBytes<Obj2Group>];
    Fetch(group_at, p, sizeof p);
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

std::string Reader::NameLine(uint64_t at, uint32_t length) {
  if (memory_) return BgmLogLine({reinterpret_cast<const char*>(memory_) + at, length});
  if (decode_) return BgmLogLine(*stage_.bgm_name);
  // The line shows the name up to its first zero byte: read it piece by piece until then, keeping
  // only what the line shows.
  std::string shown;
  std::size_t named = 0;  // the name's length up to its first zero byte
  while (named < length) {
    const std::size_t n = std::min<std::size_t>(length - named, kPieceBytes);
    const auto* piece = Piece();
    Fetch(at + named, Piece(), n);
    const auto* zero = static_cast<const uint8_t*>(std::memchr(piece, 0, n));
    const std::size_t before_zero = zero ? static_cast<std::size_t>(zero - piece) : n;
    if (shown.size() < kMaxLoggedNameBytes)
      shown.append(reinterpret_cast<const char*>(piece),
                   std::min(before_zero, kMaxLoggedNameBytes - shown.size()));
    named += before_zero;
    if (zero) break;
  }
  return BgmLogLineOf(shown, named);
}

bool Reader::ReadAll() {
  if (size_ < kHeaderBytes) return NeedBlock("File Header", 0, kHeaderBytes);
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
  MemoryStageBytes memory(bytes);
  return ReadStage(memory);
}

namespace {

// The refusal of a file, which ends the log.
LoadResult Refused(std::vector<std::string>&& log, Error&& error) {
  log.push_back(ErrorText(error) + "\n");
  return {std::move(error), std::move(log)};
}

// The magic test, the measuring pass and the size check that ReadStage and ReadStageLog share: a
// refusal, or nullopt with the log of the file when it is to be decoded.
std::optional<LoadResult> Measure(StageBytes& bytes, std::vector<std::string>& log) {
  uint8_t magic[4] = {};
  if (bytes.size() >= 4 && !bytes.Read(0, magic)) return Refused({}, bytes.ReadError());
  if (bytes.size() < 4 || LoadBig32(magic) != kStageMagic) {
    return LoadResult{Error{.kind = ErrorKind::kBadMagic}, {}};
  }
  // Sections may share their bytes, so a small file can describe a stage many times its size:
  // the whole stage is measured before anything is reserved for it.
  Reader measure(bytes, false);
  const bool read = measure.ReadAll();
  if (measure.read_failed()) return Refused(std::move(measure.log()), bytes.ReadError());
  if (!read) return Refused(std::move(measure.log()), std::move(measure.error()));
  if (const Status fits = CheckStageSize(measure.shape()); !fits)
    return Refused(std::move(measure.log()), Error(fits.error()));
  log = std::move(measure.log());
  return std::nullopt;
}

}  // namespace

LoadResult ReadStage(StageBytes& bytes) {
  std::vector<std::string> measured_log;
  if (auto refused = Measure(bytes, measured_log)) return std::move(*refused);
  Reader decode(bytes, true);
  const bool read = decode.ReadAll();
  if (decode.read_failed()) return Refused(std::move(decode.log()), bytes.ReadError());
  if (!read) return Refused(std::move(decode.log()), std::move(decode.error()));
  return {std::move(decode.stage()), std::move(decode.log())};
}

LoadLog ReadStageLog(StageBytes& bytes) {
  std::vector<std::string> log;
  if (auto refused = Measure(bytes, log)) {
    return {refused->stage.error(), std::move(refused->log)};
  }
  return {Status{}, std::move(log)};
}

std::string BgmLogLine(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  return BgmLogLineOf(bytes.substr(0, kMaxLoggedNameBytes), bytes.size());
}

std::string BgmLogLineOf(std::string_view shown, std::size_t length) {
  if (length <= kMaxLoggedNameBytes) return "*BGM:\"" + NameToUtf8(shown) + "\"\n";
  // One character per byte, so the cut falls between characters.
  return "*BGM:\"" + NameToUtf8(shown) + "\"" +
         Format(" (the first %zu of %zu bytes)\n", kMaxLoggedNameBytes, length);
}

std::string NameToUtf8(std::string_view bytes) {
  // The name is 8-bit text ending at its first zero byte, if it holds one.
  return WidenToUtf8(bytes.substr(0, bytes.find('\0')));
}

}  // namespace quillmere
