// The one output every JSON text of the program is written through (the stage's form, the diff,
// info's lines): a text that is the whole document, or a chunk that goes to a file whenever it is
// full. RapidJSON's own string buffer is never used: with RAPIDJSON_SSE2 its writer checks strings
// sixteen bytes at a time for bytes up to 0x19 only and lets 0x1A to 0x1F through unescaped, which
// no JSON reader accepts. With this output the writer looks at each byte and escapes every byte
// below 0x20. The strings written are names and short words; the long texts, the grids' rows, are
// formatted straight into the output (Push) and never scanned.
#pragma once

#include "document/file_io.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>
#include <span>
#include <string>
#include <string_view>

namespace quillmere {

// The text is sized ahead and written through a cursor: the writer reserves room for what it is
// about to put (PutReserve below) and then puts each character unchecked, as it does into its own
// buffers.
class JsonOutput {
 public:
  using Ch = char;
  static constexpr std::size_t kChunk = std::size_t{1} << 20;

  // expected: the length to make room for at first (ignored with a sink, which takes a chunk).
  explicit JsonOutput(std::string& text, std::size_t expected = 0, FileSink* sink = nullptr)
      : text_(text), sink_(sink) {
    text_.resize(sink ? kChunk : std::max<std::size_t>(expected, 256));
    data_ = text_.data();
  }
  JsonOutput(const JsonOutput&) = delete;
  JsonOutput& operator=(const JsonOutput&) = delete;

  void Put(char c) {
    Reserve(1);
    data_[size_++] = c;
  }
  void PutUnchecked(char c) { data_[size_++] = c; }
  void Flush() {}
  void Reserve(std::size_t count) {
    if (count > text_.size() - size_) MakeRoom(count);
  }
  // Room for count characters at the end, for the caller to fill.
  char* Push(std::size_t count) {
    Reserve(count);
    char* at = data_ + size_;
    size_ += count;
    return at;
  }
  // Room for up to count characters at the end, for the caller to fill and then keep with
  // Advance(how many it wrote), for a text whose length is known only once it is written.
  char* Room(std::size_t count) {
    Reserve(count);
    return data_ + size_;
  }
  void Advance(std::size_t count) { size_ += count; }
  // Ends the document: the text is cut to its length, or the rest goes to the sink. False when a
  // write to the sink failed (what followed it was dropped).
  [[nodiscard]] bool Finish() {
    Drain();
    if (!sink_) text_.resize(size_);
    return ok_;
  }

 private:
  void Drain() {
    if (!sink_) return;
    if (ok_ && size_ > 0) {
      ok_ = sink_->Write(std::span(reinterpret_cast<const uint8_t*>(data_), size_));
    }
    size_ = 0;
  }
  void MakeRoom(std::size_t count) {
    Drain();
    if (count <= text_.size() - size_) return;
    text_.resize(std::max(2 * text_.size(), size_ + count));
    data_ = text_.data();
  }

  std::string& text_;
  FileSink* sink_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = true;
};

// The writer's way to put characters, found for JsonOutput by argument-dependent lookup.
inline void PutReserve(JsonOutput& out, std::size_t count) { out.Reserve(count); }
inline void PutUnsafe(JsonOutput& out, char c) { out.PutUnchecked(c); }
inline void PutN(JsonOutput& out, char c, std::size_t n) { std::memset(out.Push(n), c, n); }

// A compact writer (one line) and an indenting one.
using JsonWriter = rapidjson::Writer<JsonOutput>;
using JsonPrettyWriter = rapidjson::PrettyWriter<JsonOutput>;

// Writes text as a JSON string (with either writer: each has its own String).
template <typename Writer>
void JsonString(Writer& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace quillmere
