// Bulk conversions. On x86 the byte swap runs on SSE2 registers, 16 bytes at a time: without
// SSSE3's byte shuffle the compiler turns a plain loop into one scalar bswap per word, which is
// several times slower than copying the bytes. Where the processor has AVX2, its byte shuffle
// swaps 32 bytes in one instruction, which brings the conversion close to a copy.
#include "document/byte_order.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLMERE_AVX2_SWAP 1
#include <immintrin.h>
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

#if defined(QUILLMERE_AVX2_SWAP)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Reverses the bytes of each lane of `lane` bytes (2 or 4) in the whole 32-byte blocks of
// [src, src + bytes) into out; returns the number of bytes converted.
__attribute__((target("avx2"))) std::size_t SwapBlocksAvx2(const uint8_t* src, std::size_t bytes,
                                                           uint8_t* out, int lane) {
  const __m256i order =
      lane == 4 ? _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                   7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                : _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2,
                                   5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  std::size_t done = 0;
  for (; done + 32 <= bytes; done += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + done));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), _mm256_shuffle_epi8(v, order));
  }
  return done;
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
#if defined(QUILLMERE_AVX2_SWAP)
  if (HasAvx2()) i = SwapBlocksAvx2(src, count * 4, out, 4) / 4;
#endif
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
#if defined(QUILLMERE_AVX2_SWAP)
  if (HasAvx2()) i = SwapBlocksAvx2(src, count * 2, out, 2) / 2;
#endif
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
