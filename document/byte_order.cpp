// Bulk conversions. On x86 the byte swap runs on SSE2 registers, 16 bytes at a time: without
// SSSE3's byte shuffle the compiler turns a plain loop into one scalar bswap per word, which is
// several times slower than copying the bytes.
#include "document/byte_order.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmere {

namespace {

#if defined(__SSE2__)
// Reverses the bytes of each 16-bit lane.
inline __m128i SwapLanes16(__m128i v) {
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Reverses the bytes of each 32-bit lane: swap its two halves, then the bytes of each half.
inline __m128i SwapLanes32(__m128i v) {
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return SwapLanes16(v);
}
#endif

}  // namespace

void LoadBig32Run(const uint8_t* src, std::size_t count, void* dst) {
  auto* out = static_cast<uint8_t*>(dst);
  if constexpr (std::endian::native == std::endian::big) {
    if (count) std::memcpy(out, src, count * 4);
    return;
  }
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), SwapLanes32(v));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t value = LoadBig32(src + 4 * i);
    std::memcpy(out + 4 * i, &value, 4);
  }
}

void LoadBig16Run(const uint8_t* src, std::size_t count, void* dst) {
  auto* out = static_cast<uint8_t*>(dst);
  if constexpr (std::endian::native == std::endian::big) {
    if (count) std::memcpy(out, src, count * 2);
    return;
  }
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), SwapLanes16(v));
  }
#endif
  for (; i < count; ++i) {
    const uint16_t value = LoadBig16(src + 2 * i);
    std::memcpy(out + 2 * i, &value, 2);
  }
}

// The conversion is its own inverse.
void StoreBig32Run(const void* src, std::size_t count, uint8_t* dst) {
  LoadBig32Run(static_cast<const uint8_t*>(src), count, dst);
}

void StoreBig16Run(const void* src, std::size_t count, uint8_t* dst) {
  LoadBig16Run(static_cast<const uint8_t*>(src), count, dst);
}

}  // namespace quillmere
