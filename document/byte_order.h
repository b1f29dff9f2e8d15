// Big-endian file words to host order and back. Every byte-order conversion of the stage file goes
// through these.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace quillmere {

inline uint32_t FlipToBig32(uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(value);
  return value;
}

inline uint16_t FlipToBig16(uint16_t value) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap16(value);
  return value;
}

// The big-endian word at p.
inline uint32_t LoadBig32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return FlipToBig32(value);
}

inline uint16_t LoadBig16(const uint8_t* p) {
  uint16_t value;
  std::memcpy(&value, p, 2);
  return FlipToBig16(value);
}

inline void StoreBig32(uint8_t* p, uint32_t value) {
  value = FlipToBig32(value);
  std::memcpy(p, &value, 4);
}

inline void StoreBig16(uint8_t* p, uint16_t value) {
  value = FlipToBig16(value);
  std::memcpy(p, &value, 2);
}

// Converts count big-endian 32-bit words at src into host-order words stored at dst (dst may be any
// trivially copyable storage of at least 4 * count bytes, e.g. an array of records).
void LoadBig32Run(const uint8_t* src, std::size_t count, void* dst);
// The same for 16-bit values.
void LoadBig16Run(const uint8_t* src, std::size_t count, void* dst);
// Stores count host-order 32-bit words from src as big-endian words at dst.
void StoreBig32Run(const void* src, std::size_t count, uint8_t* dst);
// The same for 16-bit values.
void StoreBig16Run(const void* src, std::size_t count, uint8_t* dst);

}  // namespace quillmere

namespace quillmere {

// Appends count values of Value (a 16-bit value, or a trivially copyable record of 32-bit words)
// read from big-endian bytes at src to out. The conversion goes through a small buffer that stays
// in the cache, so the vector's storage is written once, never zero-filled first.
template <typename Value>
void AppendFromBig(std::vector<Value>& out, const uint8_t* src, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<Value>);
  static_assert(sizeof(Value) == 2 || sizeof(Value) % 4 == 0);
  constexpr std::size_t kChunk = 4096 / sizeof(Value) ? 4096 / sizeof(Value) : 1;
  Value chunk[kChunk];
  out.reserve(out.size() + count);
  while (count) {
    const std::size_t n = count < kChunk ? count : kChunk;
    if constexpr (sizeof(Value) == 2)
      LoadBig16Run(src, n, chunk);
    else
      LoadBig32Run(src, n * (sizeof(Value) / 4), chunk);
    out.insert(out.end(), chunk, chunk + n);
    src += n * sizeof(Value);
    count -= n;
  }
}

// Appends count values of Value from values, as big-endian bytes, to out.
template <typename Value>
void AppendToBig(std::vector<uint8_t>& out, const Value* values, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<Value>);
  static_assert(sizeof(Value) == 2 || sizeof(Value) % 4 == 0);
  constexpr std::size_t kChunk = 4096 / sizeof(Value) ? 4096 / sizeof(Value) : 1;
  uint8_t chunk[kChunk * sizeof(Value)];
  while (count) {
    const std::size_t n = count < kChunk ? count : kChunk;
    if constexpr (sizeof(Value) == 2)
      StoreBig16Run(values, n, chunk);
    else
      StoreBig32Run(values, n * (sizeof(Value) / 4), chunk);
    out.insert(out.end(), chunk, chunk + n * sizeof(Value));
    values += n;
    count -= n;
  }
}

}  // namespace quillmere
