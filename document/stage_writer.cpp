// The stage file writer: the canonical layout, every offset computed anew.
//
// The size of every part is known from the stage before the first byte is written, so the offsets
// are planned up front (stage_layout.h, shared with the reader's size check) and the file is
// written in one forward pass through a bounded buffer: into a vector of its exact size, or into a
// sink piece by piece.
#include "document/stage_writer.h"

#include "document/byte_order.h"
#include "document/stage_layout.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace quillmere {

namespace {

template <typename Array>
std::size_t LengthOf(const std::optional<Array>& array) {
  return array ? array->size() : 0;
}

// Gathers the file's bytes in a buffer and hands each full buffer to the sink. After a failed
// write nothing more is written.
class Out {
 public:
  explicit Out(FileSink& sink)
      : sink_(sink), buffer_(std::make_unique_for_overwrite<uint8_t[]>(kStageStreamBufferBytes)) {}

  // Every value fits: offsets were checked against the size limit, which is below 4 GiB.
  void U32(uint64_t value) {
    uint8_t word[4];
    StoreBig32(word, static_cast<uint32_t>(value));
    Raw(word, 4);
  }
  void U16(uint16_t value) {
    uint8_t half[2];
    StoreBig16(half, value);
    Raw(half, 2);
  }
  void Raw(const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (length) {
      const std::size_t n = std::min(length, Room());
      std::memcpy(buffer_.get() + used_, p, n);
      used_ += n;
      p += n;
      length -= n;
      if (Room() == 0) Flush();
    }
  }
  // Values of 16 bits or records of 32-bit words, big-endian, converted straight into the buffer.
  template <typename Value>
  void Words(const std::optional<std::vector<Value>>& values) {
    if (values) Words(values->data(), values->size());
  }
  template <typename Value>
  void Words(const std::optional<RecordArray<Value>>& values) {
    if (!values) return;
    for (std::size_t b = 0; b < values->block_count(); ++b) {
      Words(values->block(b).data(), values->block(b).size());
    }
  }
  template <typename Value>
  void Words(const Value* next, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<Value>);
    static_assert(sizeof(Value) == 2 || sizeof(Value) % 4 == 0);
    while (count) {
      std::size_t n = std::min(count, Room() / sizeof(Value));
      if (n == 0) {
        // Less room than one value: finish the buffer with the value's bytes.
        Value one[1];
        StoreValues(next, 1, reinterpret_cast<uint8_t*>(one));
        Raw(one, sizeof(Value));
        ++next;
        --count;
        continue;
      }
      StoreValues(next, n, buffer_.get() + used_);
      used_ += n * sizeof(Value);
      next += n;
      count -= n;
      if (Room() == 0) Flush();
    }
  }
  template <typename Records>
  void Counted(const std::optional<Records>& records) {
    U32(LengthOf(records));
    Words(records);
  }
  void Zeros(std::size_t count) {
    static constexpr uint8_t kZeros[4] = {};
    while (count) {
      const std::size_t n = std::min(count, sizeof kZeros);
      Raw(kZeros, n);
      count -= n;
    }
  }
  // Hands what is left to the sink; false when any write failed.
  bool Finish() {
    Flush();
    return !failed_;
  }

 private:
  template <typename Value>
  static void StoreValues(const Value* values, std::size_t count, uint8_t* into) {
    if constexpr (sizeof(Value) == 2)
      StoreBig16Run(values, count, into);
    else
      StoreBig32Run(values, count * (sizeof(Value) / 4), into);
  }
  std::size_t Room() const { return kStageStreamBufferBytes - used_; }
  void Flush() {
    if (used_ && !failed_) failed_ = !sink_.Write({buffer_.get(), used_});
    used_ = 0;
  }

  FileSink& sink_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Appends to a vector that was reserved at the file's size.
class VectorSink : public FileSink {
 public:
  explicit VectorSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }

 private:
  std::vector<uint8_t>& bytes_;
};

}  // namespace

bool StreamStage(const Stage& s, FileSink& sink) {
  const CanonicalLayout o = PlanCanonicalLayout(ShapeOf(s));
  Out out(sink);

  const StageHeader& h = s.header;
  for (uint64_t word : {uint64_t{h.magic}, uint64_t{h.con}, o.end, uint64_t{h.xC}, uint64_t{h.x10},
                        o.boss, o.spcobj, o.map, o.section3, o.submap_group, o.foe, o.bgm,
                        o.epgroup, o.supply, uint64_t{h.x38}})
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
  for (uint64_t at : o.submaps) out.U32(at);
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
  for (uint64_t at : o.groups) out.U32(at);
  for (int i = 0; i < 16; ++i) {
    const Obj2Group& group = s.obj2_groups[i];
    out.Raw(group.head.data(), 4);
    out.U32(group.x4);
    out.U32(o.groups[i] + kRecordBytes<Obj2Group>);
    out.Words(s.obj2_items[i]);
  }
  out.Counted(s.supplies);
  out.Zeros(static_cast<std::size_t>(o.padding));

  const std::size_t name_length = s.bgm_name ? s.bgm_name->size() : 0;
  out.U32(name_length);
  if (name_length) out.Raw(s.bgm_name->data(), name_length);
  out.Zeros(4);
  return out.Finish();
}

Result<std::vector<uint8_t>> WriteStage(const Stage& s) {
  const StageShape shape = ShapeOf(s);
  if (Status fits = CheckStageSize(shape); !fits) return fits.error();
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(PlanCanonicalLayout(shape).end));
  VectorSink sink(bytes);
  // A vector takes every write (a failed allocation throws).
  static_cast<void>(StreamStage(s, sink));
  return bytes;
}

Status SaveStageFile(const std::string& path, const Stage& stage, InPlaceWriteGuard* guard) {
  if (Status fits = CheckStageSize(ShapeOf(stage)); !fits)
    return OnFile(fits.error(), FileAction::kSave, path);
  return SaveFileStreamed(
      path, [&stage](FileSink& sink) { return StreamStage(stage, sink); }, guard);
}

}  // namespace quillmere
