// The two checks of the journal's files: CRC-32 over each record, and a 64-bit hash of a stage
// file's bytes that names the bytes a journal was kept for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmere {

// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320 reflected, initial value and final
// exclusive or 0xFFFFFFFF): "123456789" gives 0xCBF43926. crc continues an earlier call's result.
// Where the processor can (x86-64 with carry-less multiplication), the bytes are folded 64 at a
// time; the result is the same.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
// The same by tables alone, eight bytes a step: what the folding is checked against.
uint32_t Crc32ByTables(std::span<const uint8_t> bytes, uint32_t crc = 0);

// XXH64 with seed 0 of the bytes: the empty input gives 0xEF46DB3751D8E999, "abc"
// 0x44BC2CF5AD770999. Fast enough (several GB/s) to hash a whole stage file when it is opened.
uint64_t ContentHash(std::span<const uint8_t> bytes);

// ContentHash of bytes given piece by piece: Update with each piece in order, then Finish; any
// split of the bytes gives the same hash.
class ContentHasher {
 public:
  void Update(std::span<const uint8_t> bytes);
  uint64_t Finish() const;
  uint64_t size() const { return total_; }

 private:
  void Consume(const uint8_t* stripe);

  std::array<uint64_t, 4> v_{0x9E3779B185EBCA87ull + 0xC2B2AE3D27D4EB4Full, 0xC2B2AE3D27D4EB4Full,
                             0, 0 - 0x9E3779B185EBCA87ull};
  std::array<uint8_t, 32> stripe_{};  // the bytes past the last whole stripe
  std::size_t held_ = 0;
  uint64_t total_ = 0;
};

// What names a stage file's bytes: their hash and their count.
struct ContentId {
  uint64_t hash = 0;
  uint64_t size = 0;

  bool operator==(const ContentId&) const = default;
};
ContentId ContentIdOf(std::span<const uint8_t> bytes);

}  // namespace quillmere
