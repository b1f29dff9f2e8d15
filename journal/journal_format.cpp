/*
 * Encodes a journal's header and records as big-endian bytes and reads them back with checks. A
 * record is a length with its own CRC-32, a payload, and the payload's CRC-32. Changes can be
 * encoded first and sealed with their checksums later, while a compacted net change is sealed as
 * it is built. On the reading side ReadHeader has to succeed before Next is called, because it
 * sets the offset of the first record. Next then takes one record per call until it stops for
 * good, telling a cut-off tail from damage.
 */
#include "journal/journal_format.h"

#include "document/byte_order.h"
#include "document/object_kinds.h"
#include "document/text_format.h"
#include "journal/hashes.h"
#include "journal/journal_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <unistd.h>

namespace quillmere {

namespace {

constexpr char kMagic[8] = {'Q', 'M', 'J', 'O', 'U', 'R', 'N', 'L'};
// The magic, version and length take 16 bytes, the hash, size and time 24, the map's two sides 8,
// the decoded size and path length 12. The remaining 40 are the ten words of grid_cells and
// records together, so a change in the size of either array changes this number.
constexpr std::size_t kHeaderFixedBytes = 100;  // up to the path
constexpr std::size_t kMaxPathBytes = 65536;
constexpr std::size_t kPayloadHeadBytes = 20;  // action, kind, 2 zero bytes, time, number
constexpr uint64_t kMaxPayloadBytes = 0x7FFFFFF0;
// Shares the action byte with JournalAction, which Next accepts as 1 to 3, so a new action must
// not take 4.
constexpr uint8_t kCompacted = 4;
// Cells are stored and loaded as runs of four 32-bit words over their raw storage; padding or a
// member that cannot be copied bytewise would break that.
static_assert(sizeof(CellWord) == 16 && std::is_trivially_copyable_v<CellWord>);

// Big-endian numbers appended to a buffer.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t value) { out_.push_back(value); }
  void U32(uint32_t value) {
    uint8_t bytes[4];
    StoreBig32(bytes, value);
    out_.insert(out_.end(), bytes, bytes + 4);
  }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value >> 32));
    U32(static_cast<uint32_t>(value));
  }
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  void Bytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + count);
  }
  // count 32-bit words of trivially copyable storage, at once.
  void Words(const void* words, std::size_t count) {
    // Kept as an offset, not a pointer, because the resize may move the buffer.
    const std::size_t at = out_.size();
    out_.resize(at + 4 * count);
    StoreBig32Run(words, count, out_.data() + at);
  }
  void Record(const ObjectRecord& record) {
    std::visit(
        [this](const auto& r) {
          const auto words = RecordToWords(r);
          Words(words.data(), words.size());
        },
        record);
  }
  void Settings(const StageSettingsValues& values) {
    U32(values.background_id);
    U32(values.graphic_set);
    // An absent name and an empty one both store length 0; this flag is what tells them apart.
    U32(values.bgm_name ? 1 : 0);
    const std::string& name = values.bgm_name ? *values.bgm_name : std::string();
    U32(static_cast<uint32_t>(name.size()));
    Bytes(name.data(), name.size());
    // Pads the name to a whole word: 5 bytes get (4 - 1) % 4 = 3 zeros, 8 bytes get 4 % 4 = 0. The
    // stored length leaves the padding out.
    out_.resize(out_.size() + (4 - name.size() % 4) % 4, 0);
  }
  std::size_t size() const { return out_.size(); }
  std::vector<uint8_t>& out() { return out_; }

 private:
  std::vector<uint8_t>& out_;
};

// The same into room made beforehand: what a record's encoding uses, its bytes counted first
// (RecordBound), so that no store checks the buffer's size.
class Cursor {
 public:
  explicit Cursor(uint8_t* at) : at_(at) {}
  void U8(uint8_t value) { *at_++ = value; }
  void U32(uint32_t value) {
    StoreBig32(at_, value);
    at_ += 4;
  }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value >> 32));
    U32(static_cast<uint32_t>(value));
  }
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  void Bytes(const void* data, std::size_t count) {
    std::memcpy(at_, data, count);
    at_ += count;
  }
  void Words(const void* words, std::size_t count) {
    if (count > 16) {
      StoreBig32Run(words, count, at_);
      at_ += 4 * count;
      return;
    }
    // A change's few words (a record, a cell's four) stored here rather than through the run's
    // call.
    const auto* bytes = static_cast<const uint8_t*>(words);
    // Copied through memcpy, since the source is raw storage of some other type and may not be
    // read as uint32_t directly.
    for (std::size_t i = 0; i < count; ++i) {
      uint32_t word;
      std::memcpy(&word, bytes + 4 * i, 4);
      U32(word);
    }
  }
  void Record(const ObjectRecord& record) {
    std::visit(
        [this](const auto& r) {
          const auto words = RecordToWords(r);
          for (const uint32_t word : words) U32(word);
        },
        record);
  }
  // Must give the same bytes as Writer::Settings, because Reader::Settings reads the output of
  // both.
  void Settings(const StageSettingsValues& values) {
    U32(values.background_id);
    U32(values.graphic_set);
    U32(values.bgm_name ? 1 : 0);
    const std::size_t length = values.bgm_name ? values.bgm_name->size() : 0;
    U32(static_cast<uint32_t>(length));
    if (length != 0) Bytes(values.bgm_name->data(), length);
    const std::size_t padding = (4 - length % 4) % 4;
    std::memset(at_, 0, padding);
    at_ += padding;
  }
  uint8_t* at() const { return at_; }

 private:
  uint8_t* at_;
};

// Big-endian numbers read from a span; every read past the end fails and stays failed.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
  std::size_t left() const { return bytes_.size() - at_; }

  const uint8_t* Take(std::size_t count) {
    // Compared with what is left instead of adding count to at_, so a huge count cannot overflow.
    // A failed Take leaves at_ where it was, which keeps left() valid.
    if (!ok_ || count > left()) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = bytes_.data() + at_;
    at_ += count;
    return p;
  }
  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? LoadBig32(p) : 0;
  }
  uint64_t U64() {
    // Read in a statement of its own: within one expression the order of two U32 calls would not
    // be fixed and the halves could change places.
    const uint64_t high = U32();
    return high << 32 | U32();
  }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  // A count of items of item_bytes each that must all fit in what is left.
  std::size_t Count(std::size_t item_bytes) {
    const uint32_t count = U32();
    // Dividing avoids the overflow that multiplying could bring, and a damaged count is refused
    // before anyone sizes a vector by it. With 40 bytes left and items of 16, a count of 2 passes
    // and 3 fails.
    if (!ok_ || (item_bytes != 0 && count > left() / item_bytes)) {
      ok_ = false;
      return 0;
    }
    return count;
  }
  bool Flag() {
    const uint32_t value = U32();
    // Values other than 0 and 1 fail the reader instead of passing for true.
    if (value > 1) ok_ = false;
    return value == 1;
  }
  std::optional<ObjectRecord> Record(uint32_t tab) {
    return VisitObjectKind(static_cast<int>(tab), std::optional<ObjectRecord>(), [&](auto kind) {
      using R = typename decltype(kind)::Record;
      std::array<uint32_t, kRecordWords<R>> words{};
      for (uint32_t& word : words) word = U32();
      // Reads past the end give zeros, so without this test a record cut short would come back as
      // one with zero fields.
      if (!ok_) return std::optional<ObjectRecord>();
      return std::optional<ObjectRecord>(RecordFromWords<R>(words));
    });
  }
  StageSettingsValues Settings() {
    StageSettingsValues values;
    values.background_id = U32();
    values.graphic_set = U32();
    const bool has_name = Flag();
    const std::size_t length = Count(1);
    const uint8_t* name = Take(length);
    // Steps over the padding without looking at its bytes.
    Take((4 - length % 4) % 4);
    // ok_ has to be tested first, because name is null once a read has failed.
    if (ok_ && has_name) values.bgm_name = std::string(reinterpret_cast<const char*>(name), length);
    if (ok_ && !has_name && length != 0) ok_ = false;
    return values;
  }
  // Lets ReadNet refuse values that lie within the bytes but break its own rules; later reads then
  // fail as well.
  void Fail() { ok_ = false; }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// The record's kind byte: the alternative of StageChange.
template <typename C>
constexpr uint8_t KindOf() {
  // These numbers are stored in journals and matched by the case labels in ReadChange, so one in
  // use must keep its meaning.
  if constexpr (std::is_same_v<C, CellsChange>) return 0;
  if constexpr (std::is_same_v<C, ObjectReplaced>) return 1;
  if constexpr (std::is_same_v<C, ObjectAppended>) return 2;
  if constexpr (std::is_same_v<C, ObjectRemoved>) return 3;
  if constexpr (std::is_same_v<C, ObjectsSwapped>) return 4;
  if constexpr (std::is_same_v<C, SettingsChanged>) return 5;
}

std::size_t BoundOf(const StageChange& change) {
  // Room for 16 words. A record kind with more of them needs this raised, since Cursor stores
  // without checking for space.
  constexpr std::size_t kRecordBytes = 4 * 16;  // the largest kind's
  constexpr std::size_t kFixed = kRecordPrefixBytes + kPayloadHeadBytes + kRecordSuffixBytes;
  return kFixed + std::visit(
                      [](const auto& c) -> std::size_t {
                        using C = std::decay_t<decltype(c)>;
                        if constexpr (std::is_same_v<C, CellsChange>) {
                          std::size_t bytes = 8;
                          for (const std::vector<CellWord>& words : c.words) {
                            bytes += 4 + sizeof(CellWord) * words.size();
                          }
                          return bytes;
                        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
                          auto settings = [](const StageSettingsValues& values) {
                            // Allows the largest padding: a 5-byte name needs exactly 16 + 5 + 3 =
                            // 24 bytes, an 8-byte one is given 27 and uses 24.
                            // AppendUnsealedRecord trims the surplus.
                            return 16 + (values.bgm_name ? values.bgm_name->size() + 3 : 0);
                          };
                          return settings(c.before) + settings(c.after);
                        } else {
                          // Enough for either extreme: ObjectReplaced writes two words and two
                          // records, ObjectAppended three words and one record.
                          return 12 + 2 * kRecordBytes;
                        }
                      },
                      change);
}

template <typename W>
void WriteChange(W& w, const StageChange& change) {
  // The order of fields here is the format; ReadChange takes them back in the same order, so the
  // two must change together.
  std::visit(
      [&w](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          w.U32(c.focus_column);
          w.U32(c.focus_row);
          for (const std::vector<CellWord>& words : c.words) {
            w.U32(static_cast<uint32_t>(words.size()));
            // Column, row, old word, new word: the four fields of a CellWord in order.
            w.Words(words.data(), 4 * words.size());
          }
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          w.U32(static_cast<uint32_t>(c.index));
          // One kind word serves both records, so before and after must be of the same kind.
          w.U32(static_cast<uint32_t>(ObjectKindOf(c.before)));
          w.Record(c.before);
          w.Record(c.after);
        } else if constexpr (std::is_same_v<C, ObjectAppended>) {
          w.U32(static_cast<uint32_t>(c.index));
          w.U32(c.array_was_absent ? 1 : 0);
          w.U32(static_cast<uint32_t>(ObjectKindOf(c.record)));
          w.Record(c.record);
        } else if constexpr (std::is_same_v<C, ObjectRemoved>) {
          w.U32(static_cast<uint32_t>(c.index));
          w.U32(static_cast<uint32_t>(ObjectKindOf(c.record)));
          w.Record(c.record);
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          w.U32(static_cast<uint32_t>(c.kind));
          w.U32(static_cast<uint32_t>(c.first));
          w.U32(c.moved_up ? 1 : 0);
        } else {
          w.Settings(c.before);
          w.Settings(c.after);
        }
      },
      change);
}

std::optional<StageChange> ReadChange(Reader& r, uint8_t kind) {
  // Checks the shape only: indexes, columns and rows are passed on as read, and bytes left over
  // are for the caller to refuse through AtEnd.
  switch (kind) {
    case 0: {
      CellsChange c;
      c.focus_column = r.U32();
      c.focus_row = r.U32();
      for (std::vector<CellWord>& words : c.words) {
        // Count has made sure that this many 16-byte cells fit in the payload, so the product and
        // the resize below stay within its size. A count of 0 leaves the list empty.
        const std::size_t count = r.Count(16);
        const uint8_t* bytes = r.Take(16 * count);
        if (bytes == nullptr) return std::nullopt;
        words.resize(count);
        LoadBig32Run(bytes, 4 * count, words.data());
      }
      if (!r.ok()) return std::nullopt;
      return StageChange(std::move(c));
    }
    case 1: {
      const uint32_t index = r.U32();
      const uint32_t tab = r.U32();
      std::optional<ObjectRecord> before = r.Record(tab);
      std::optional<ObjectRecord> after = r.Record(tab);
      if (!before || !after) return std::nullopt;
      return StageChange(ObjectReplaced{index, *before, *after});
    }
    case 2: {
      const uint32_t index = r.U32();
      const bool absent = r.Flag();
      // The inner U32 takes the kind word before Record starts on the words after it, matching the
      // order written.
      std::optional<ObjectRecord> record = r.Record(r.U32());
      if (!record || !r.ok()) return std::nullopt;
      return StageChange(ObjectAppended{index, *record, absent});
    }
    case 3: {
      const uint32_t index = r.U32();
      std::optional<ObjectRecord> record = r.Record(r.U32());
      if (!record) return std::nullopt;
      return StageChange(ObjectRemoved{index, *record});
    }
    case 4: {
      const uint32_t tab = r.U32();
      const uint32_t first = r.U32();
      const bool moved_up = r.Flag();
      // The number must be known as a kind before it is cast to ObjectTab.
      if (!r.ok() || !IsObjectKind(static_cast<int>(tab))) return std::nullopt;
      return StageChange(ObjectsSwapped{static_cast<ObjectTab>(tab), first, moved_up});
    }
    case 5: {
      SettingsChanged c;
      c.before = r.Settings();
      c.after = r.Settings();
      if (!r.ok()) return std::nullopt;
      return StageChange(std::move(c));
    }
    default:
      return std::nullopt;
  }
}

void WriteNet(Writer& w, const NetChange& net) {
  w.U64(net.changes);
  w.I64(net.first_ns);
  w.I64(net.last_ns);
  w.U32(net.settings ? 1 : 0);
  if (net.settings) {
    w.Settings(net.settings->before);
    w.Settings(net.settings->after);
  }
  for (const std::vector<NetCell>& cells : net.cells) {
    // Runs of cells one after another, their first words then their last words.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    // Indexes 4, 5, 6, 9 become two runs, written as start 4 with count 3 and start 9 with count
    // 1. The cells must be in ascending order of index without duplicates, since ReadNet refuses a
    // run that does not start after the last one's end.
    for (std::size_t i = 0; i < cells.size();) {
      std::size_t end = i + 1;
      while (end < cells.size() && cells[end].index == cells[end - 1].index + 1) ++end;
      runs.emplace_back(i, end);
      i = end;
    }
    w.U32(static_cast<uint32_t>(runs.size()));
    for (const auto& [begin, end] : runs) {
      w.U32(cells[begin].index);
      w.U32(static_cast<uint32_t>(end - begin));
      for (std::size_t i = begin; i < end; ++i) w.U32(cells[i].before);
      for (std::size_t i = begin; i < end; ++i) w.U32(cells[i].after);
    }
  }
  for (const auto& pieces : net.records) {
    // Keeps an array that has an empty list of pieces apart from one that has no list at all.
    w.U32(pieces ? 1 : 0);
    if (!pieces) continue;
    w.U32(static_cast<uint32_t>(pieces->size()));
    for (const NetPiece& piece : *pieces) {
      if (piece.literal) {
        w.U32(1);
        // No kind word is written with a literal: the position of its array in net.records is the
        // kind, and ReadNet passes that position to Record.
        w.Record(*piece.literal);
      } else {
        w.U32(0);
        w.U32(piece.base_begin);
        w.U32(piece.base_count);
      }
    }
  }
}

std::optional<NetChange> ReadNet(Reader& r) {
  NetChange net;
  net.changes = r.U64();
  net.first_ns = r.I64();
  net.last_ns = r.I64();
  if (r.Flag()) {
    SettingsChanged settings;
    settings.before = r.Settings();
    settings.after = r.Settings();
    net.settings = std::move(settings);
  }
  for (std::size_t g = 0; g < net.cells.size(); ++g) {
    // 8 bytes is the size of a run's start and count, the least a run can take up.
    const std::size_t runs = r.Count(8);
    for (std::size_t k = 0; k < runs && r.ok(); ++k) {
      const uint32_t start = r.U32();
      // A cell also takes 8 bytes, one word before and one after, so this bounds the pushes below
      // by the bytes really there.
      const std::size_t count = r.Count(8);
      // The sum is taken in 64 bits: start 0xFFFFFFF0 with count 16 would wrap to 0 in 32 bits,
      // but is refused here, while count 15 passes. A count of 0 covers a failed read too. The
      // last test keeps the indexes strictly ascending across runs.
      if (count == 0 || uint64_t{start} + count > uint64_t{0xFFFFFFFF} ||
          (!net.cells[g].empty() && start <= net.cells[g].back().index)) {
        r.Fail();
        break;
      }
      // The after words follow all the before words of the run, so the second loop returns to the
      // cells just added, starting here.
      const std::size_t first = net.cells[g].size();
      for (std::size_t i = 0; i < count; ++i) {
        net.cells[g].push_back(NetCell{static_cast<uint32_t>(start + i), r.U32(), 0});
      }
      for (std::size_t i = 0; i < count; ++i) net.cells[g][first + i].after = r.U32();
    }
  }
  for (std::size_t t = 0; t < net.records.size() && r.ok(); ++t) {
    if (!r.Flag()) continue;
    const std::size_t count = r.Count(4);
    // The list is created before its pieces are read, so a stored count of 0 still gives a
    // present, empty list.
    std::vector<NetPiece>& pieces = net.records[t].emplace();
    for (std::size_t k = 0; k < count && r.ok(); ++k) {
      NetPiece piece;
      if (r.Flag()) {
        piece.literal = r.Record(static_cast<uint32_t>(t));
        if (!piece.literal) r.Fail();
      } else {
        piece.base_begin = r.U32();
        piece.base_count = r.U32();
        // An empty range is refused. Whether a range lies within the base array is not checked
        // here.
        if (piece.base_count == 0) r.Fail();
      }
      pieces.push_back(std::move(piece));
    }
  }
  if (!r.ok()) return std::nullopt;
  return net;
}

// Wraps the payload written from payload_start on into a record: its length and that length's
// CRC-32 before it, the payload's CRC-32 after it.
void Seal(std::vector<uint8_t>& out, std::size_t record_start) {
  // The room for the prefix must already be in the buffer, as AppendCompacted leaves it.
  const std::size_t payload_start = record_start + kRecordPrefixBytes;
  const auto length = static_cast<uint32_t>(out.size() - payload_start);
  StoreBig32(out.data() + record_start, length);
  StoreBig32(out.data() + record_start + 4,
             Crc32(std::span<const uint8_t>(out.data() + record_start, 4)));
  const uint32_t crc =
      Crc32(std::span<const uint8_t>(out.data() + payload_start, out.size() - payload_start));
  // This may move the buffer, so it comes after the last use of pointers into it.
  Writer(out).U32(crc);
}

template <typename W>
void PayloadHead(W& w, uint8_t action, uint8_t kind, int64_t time_ns, uint64_t number) {
  // These bytes must add up to kPayloadHeadBytes, the shortest payload Next accepts.
  w.U8(action);
  w.U8(kind);
  w.U8(0);
  w.U8(0);
  w.I64(time_ns);
  w.U64(number);
}

}  // namespace

void AppendHeader(std::vector<uint8_t>& out, const JournalHeader& header) {
  // The buffer may already hold bytes; the checksum below covers the header alone, from here on.
  const std::size_t start = out.size();
  Writer w(out);
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(kJournalVersion);
  // The whole header's length with its closing CRC-32: a path of 10 bytes gives 100 + 10 + 4 =
  // 114. ReadHeader uses it to know how much to load.
  w.U32(static_cast<uint32_t>(kHeaderFixedBytes + header.stage_path.size() + 4));
  w.U64(header.stage_hash);
  w.U64(header.stage_size);
  w.I64(header.opened_ns);
  w.U32(header.facts.map_width);
  w.U32(header.facts.map_height);
  for (uint32_t cells : header.facts.grid_cells) w.U32(cells);
  for (uint32_t records : header.facts.records) w.U32(records);
  w.U64(header.facts.decoded_bytes);
  w.U32(static_cast<uint32_t>(header.stage_path.size()));
  w.Bytes(header.stage_path.data(), header.stage_path.size());
  w.U32(Crc32(std::span<const uint8_t>(out.data() + start, out.size() - start)));
}

void AppendRecord(std::vector<uint8_t>& out, JournalAction action, int64_t time_ns, uint64_t number,
                  const StageChange& change) {
  const std::size_t start = out.size();
  AppendUnsealedRecord(out, action, time_ns, number, change);
  SealRecord(std::span<uint8_t>(out.data() + start, out.size() - start));
}

std::size_t RecordBound(const StageChange& change) { return BoundOf(change); }

std::size_t EncodeUnsealedRecord(uint8_t* out, JournalAction action, int64_t time_ns,
                                 uint64_t number, const StageChange& change) {
  // The payload goes in first, past the room for the prefix, because its length is known only once
  // it is written. out must have room for RecordBound(change) bytes.
  Cursor w(out + kRecordPrefixBytes);
  const uint8_t kind =
      std::visit([](const auto& c) { return KindOf<std::decay_t<decltype(c)>>(); }, change);
  PayloadHead(w, static_cast<uint8_t>(action), kind, time_ns, number);
  WriteChange(w, change);
  const auto length = static_cast<uint32_t>(w.at() - out - kRecordPrefixBytes);
  StoreBig32(out, length);
  // Both checksum fields are left zero for SealRecord to fill; the record cannot be relied on to
  // read back until then.
  std::memset(out + 4, 0, 4);
  std::memset(w.at(), 0, kRecordSuffixBytes);
  return kRecordPrefixBytes + length + kRecordSuffixBytes;
}

void AppendUnsealedRecord(std::vector<uint8_t>& out, JournalAction action, int64_t time_ns,
                          uint64_t number, const StageChange& change) {
  const std::size_t start = out.size();
  // Grown to the bound so that the encoder has room, then cut back to the bytes it used.
  out.resize(start + RecordBound(change));
  out.resize(start + EncodeUnsealedRecord(out.data() + start, action, time_ns, number, change));
}

void SealRecord(std::span<uint8_t> record) { SealRecord(record, std::span<uint8_t>()); }

void SealRecord(std::span<uint8_t> first, std::span<uint8_t> second,
                std::optional<int64_t> time_ns) {
  // The record may lie in two pieces, and a field may straddle the cut, so offsets below count
  // through both as if they were joined.
  const std::size_t size = first.size() + second.size();
  auto byte = [&](std::size_t at) -> uint8_t& {
    return at < first.size() ? first[at] : second[at - first.size()];
  };
  // The CRC-32 of bytes [from, to) of the two pieces taken as one.
  auto crc_of = [&](std::size_t from, std::size_t to) {
    uint32_t crc = 0;
    // With 10 bytes in first, the range 8 to 30 takes 2 bytes from first and then 20 from the
    // start of second, carrying the checksum on. A range from 12 skips first and takes 18 bytes
    // from offset 2 of second.
    if (from < first.size()) {
      crc = Crc32(first.subspan(from, std::min(to, first.size()) - from));
    }
    if (to > first.size()) {
      const std::size_t in_second = std::max(from, first.size()) - first.size();
      crc = Crc32(second.subspan(in_second, to - first.size() - in_second), crc);
    }
    return crc;
  };
  auto store = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) byte(at + static_cast<std::size_t>(i)) = value >> (24 - 8 * i);
  };
  // Has to come before the payload's checksum, which covers the time. The time starts 4 bytes into
  // the payload, after the action, the kind and two zero bytes.
  if (time_ns) {
    const auto time = static_cast<uint64_t>(*time_ns);
    store(kRecordPrefixBytes + 4, static_cast<uint32_t>(time >> 32));
    store(kRecordPrefixBytes + 8, static_cast<uint32_t>(time));
  }
  // The length is taken as already stored by the encoder; only its checksum is added.
  store(4, crc_of(0, 4));
  store(size - kRecordSuffixBytes, crc_of(kRecordPrefixBytes, size - kRecordSuffixBytes));
}

uint32_t RecordLength(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  // Takes the bytes singly, so they need not be adjacent in memory: 0, 0, 1, 44 gives 256 + 44 =
  // 300. The casts keep a high first byte from being shifted into the sign bit of an int.
  return static_cast<uint32_t>(b0) << 24 | static_cast<uint32_t>(b1) << 16 |
         static_cast<uint32_t>(b2) << 8 | b3;
}

void AppendCompacted(std::vector<uint8_t>& out, int64_t time_ns, const NetChange& net) {
  const std::size_t start = out.size();
  // Leaves the prefix empty for Seal, which fills it in once the payload's size is known.
  out.resize(start + kRecordPrefixBytes);
  Writer w(out);
  // Kind and number are 0; the reader goes by the action alone to recognise a net change.
  PayloadHead(w, kCompacted, 0, time_ns, 0);
  WriteNet(w, net);
  Seal(out, start);
}

JournalReader::JournalReader(int fd, uint64_t limit) : fd_(fd), limit_(limit) {}

bool JournalReader::ReadAt(uint64_t at, std::size_t count, std::vector<uint8_t>& into) {
  into.resize(count);
  std::size_t done = 0;
  while (done < count) {
    // pread takes its own offset and leaves the descriptor's position alone. It may return fewer
    // bytes than asked for, hence the loop.
    const ssize_t n = ::pread(fd_, into.data() + done, count - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read_error_ = n < 0 ? errno : EIO;  // the file shrank under the reader
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool JournalReader::RestIsZero(uint64_t from) {
  std::vector<uint8_t> chunk;
  while (from < limit_) {
    // Works through the rest in pieces of at most 64 KiB, so a long tail does not need a buffer of
    // its own size.
    const auto count = static_cast<std::size_t>(std::min<uint64_t>(limit_ - from, 65536));
    // A failed read counts as not zero, so the caller reports damage and not a cut-off tail.
    if (!ReadAt(from, count, chunk)) return false;
    if (std::any_of(chunk.begin(), chunk.end(), [](uint8_t b) { return b != 0; })) return false;
    from += count;
  }
  return true;
}

bool JournalReader::Stop(JournalEnd end, std::string problem) {
  end_ = end;
  problem_ = std::move(problem);
  // Makes the stop final: later calls to Next return false at once and leave the end and the
  // problem as they are. Returning false lets Next hand this result straight on.
  done_ = true;
  return false;
}

Result<JournalHeader> JournalReader::ReadHeader() {
  constexpr std::size_t kLead = 16;
  if (limit_ < kLead) return JournalRefused("it is too short for a journal");
  if (!ReadAt(0, kLead, buffer_)) return JournalRefused("it cannot be read");
  if (std::memcmp(buffer_.data(), kMagic, sizeof kMagic) != 0)
    return JournalRefused("it is no journal");
  // Looked at before the length and the checksum, so a journal of a different version is reported
  // as such and not as damaged.
  const uint32_t version = LoadBig32(buffer_.data() + 8);
  if (version != kJournalVersion) {
    return JournalRefused(
        Format("it is a journal of version %u, not %u", version, kJournalVersion));
  }
  const uint32_t length = LoadBig32(buffer_.data() + 12);
  // Bounds the length before it sizes the buffer, at most 100 + 65536 + 4 = 65640 bytes. The lower
  // bound also keeps the subtractions below from going negative.
  if (length < kHeaderFixedBytes + 4 || length > kHeaderFixedBytes + kMaxPathBytes + 4 ||
      length > limit_) {
    return JournalRefused("its header is damaged or cut short");
  }
  // Read again from the start because the checksum covers the first 16 bytes as well.
  if (!ReadAt(0, length, buffer_)) return JournalRefused("it cannot be read");
  if (Crc32(std::span<const uint8_t>(buffer_.data(), length - 4)) !=
      LoadBig32(buffer_.data() + length - 4)) {
    return JournalRefused("its header is damaged");
  }
  // The reader sees only what lies between the lead and the checksum, so AtEnd below holds only
  // when the path fills the rest exactly.
  Reader r(std::span<const uint8_t>(buffer_.data() + 16, length - 16 - 4));
  JournalHeader header;
  header.stage_hash = r.U64();
  header.stage_size = r.U64();
  header.opened_ns = r.I64();
  header.facts.map_width = r.U32();
  header.facts.map_height = r.U32();
  for (uint32_t& cells : header.facts.grid_cells) cells = r.U32();
  for (uint32_t& records : header.facts.records) records = r.U32();
  header.facts.decoded_bytes = r.U64();
  const std::size_t path_length = r.Count(1);
  const uint8_t* path = r.Take(path_length);
  if (!r.AtEnd()) return JournalRefused("its header is damaged");
  header.stage_path.assign(reinterpret_cast<const char*>(path), path_length);
  // Set on success alone; the records begin right after the header.
  offset_ = length;
  return header;
}

bool JournalReader::Next(JournalEntry& entry) {
  // On false the entry is not to be used: a payload that fails to decode has already overwritten
  // its time and number.
  if (done_) return false;
  const std::string number = Format("record %llu", static_cast<unsigned long long>(records_ + 1));
  if (offset_ >= limit_) return Stop(JournalEnd::kComplete, "");
  const uint64_t left = limit_ - offset_;
  if (left < kRecordPrefixBytes) return Stop(JournalEnd::kTorn, number + " is cut short");
  if (!ReadAt(offset_, kRecordPrefixBytes, buffer_)) {
    return Stop(JournalEnd::kDamaged, number + " cannot be read");
  }
  const uint32_t length = LoadBig32(buffer_.data());
  // The length has to pass its own checksum before it is believed. Otherwise a damaged length
  // could point past the end and pass for a record cut short.
  if (Crc32(std::span<const uint8_t>(buffer_.data(), 4)) != LoadBig32(buffer_.data() + 4)) {
    // A crash can leave the file longer than what was written, the rest zero.
    if (RestIsZero(offset_)) return Stop(JournalEnd::kTorn, number + " is cut short");
    return Stop(JournalEnd::kDamaged, number + " is damaged (its length)");
  }
  if (length < kPayloadHeadBytes || length > kMaxPayloadBytes) {
    return Stop(JournalEnd::kDamaged, number + " is damaged (its length)");
  }
  const uint64_t total = kRecordPrefixBytes + uint64_t{length} + kRecordSuffixBytes;
  // The length is sound but the bytes run out, which is how an unfinished write at the end looks.
  if (total > left) return Stop(JournalEnd::kTorn, number + " is cut short");
  if (!ReadAt(offset_ + kRecordPrefixBytes, length + kRecordSuffixBytes, buffer_)) {
    return Stop(JournalEnd::kDamaged, number + " cannot be read");
  }
  const std::span<const uint8_t> payload(buffer_.data(), length);
  if (Crc32(payload) != LoadBig32(buffer_.data() + length)) {
    // With nothing but zeros after it, or nothing at all, a bad payload is taken for an unfinished
    // last write. Other bytes after it mean that writing went on, so it counts as damage.
    if (total == left || RestIsZero(offset_ + total)) {
      return Stop(JournalEnd::kTorn, number + " is cut short");
    }
    return Stop(JournalEnd::kDamaged, number + " is damaged");
  }
  Reader r(payload);
  const uint8_t action = r.U8();
  const uint8_t kind = r.U8();
  r.U8();
  r.U8();
  entry.time_ns = r.I64();
  entry.number = r.U64();
  bool read = false;
  if (action == kCompacted) {
    // A compacted journal's net change stands first, and only there.
    if (std::optional<NetChange> net = ReadNet(r); net && r.AtEnd() && records_ == 0) {
      entry.action = JournalAction::kApply;
      entry.body = std::move(*net);
      read = true;
    }
  } else if (action >= 1 && action <= 3) {
    // AtEnd makes the change use up the payload exactly; bytes left over make the record
    // unreadable.
    if (std::optional<StageChange> change = ReadChange(r, kind); change && r.AtEnd()) {
      entry.action = static_cast<JournalAction>(action);
      entry.body = std::move(*change);
      read = true;
    }
  }
  // The checksums matched, so this is content that makes no sense and not a write cut short.
  if (!read) return Stop(JournalEnd::kDamaged, number + " cannot be read");
  // Moves on only after a record was read in full, so the offset and the count stay at the last
  // good one after a stop.
  offset_ += total;
  ++records_;
  return true;
}

}  // namespace quillmere
