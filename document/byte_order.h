// Big-endian file words to host order and back. Every byte-order conversion of the stage file goes
// through these.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
