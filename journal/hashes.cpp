/*
 * Computes a CRC-32 and an XXH64 hash whose results do not depend on how the bytes are split or
 * which path handles them. Crc32 gives long input to the folding code where the processor can run
 * it and the remainder to the tables, passing the running register from one to the other.
 * ContentHasher keeps four lanes and a partly filled 32-byte stripe between Update calls. Finish
 * reads that state without changing it, so more bytes may follow.
 */
#include "journal/hashes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillmere {

namespace {

// Eight tables, so that eight bytes are taken per step ("slicing by eight").
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0][n] is what byte n makes of an empty register; tables[t][n] is the same after t further
// zero bytes, which lets one step combine bytes at different distances from its end. For n = 128,
// seven shifts leave 1 and the eighth gives 0xEDB88320.
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n) {
    for (std::size_t t = 1; t < 8; ++t) {
      tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
    }
  }
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

// memcpy allows p to be unaligned, and the swap keeps the hash the same on big-endian machines.
uint64_t LoadLittle64(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, 8);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

uint32_t LoadLittle32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
  return value;
}

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

uint64_t Round(uint64_t accumulator, uint64_t input) {
  accumulator += input * kPrime2;
  accumulator = std::rotl(accumulator, 31);
  return accumulator * kPrime1;
}

// Brings one lane into the hash; the lane gets a round of its own from zero first.
uint64_t MergeRound(uint64_t accumulator, uint64_t value) {
  accumulator ^= Round(0, value);
  return accumulator * kPrime1 + kPrime4;
}

// The CRC (not inverted) of bytes by the tables.
uint32_t CrcByTables(const uint8_t* p, std::size_t n, uint32_t crc) {
  // The first byte has seven more after it in the step, so it goes through table 7, and the eighth
  // through table 0. The register is 32 bits wide and so is mixed into the first four bytes alone.
  while (n >= 8) {
    const uint32_t low = LoadLittle32(p) ^ crc;
    const uint32_t high = LoadLittle32(p + 4);
    crc = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][(low >> 8) & 0xFF] ^
          kCrcTables[5][(low >> 16) & 0xFF] ^ kCrcTables[4][low >> 24] ^
          kCrcTables[3][high & 0xFF] ^ kCrcTables[2][(high >> 8) & 0xFF] ^
          kCrcTables[1][(high >> 16) & 0xFF] ^ kCrcTables[0][high >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) crc = kCrcTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
// The CRC (not inverted) of n bytes, n a multiple of 16 and at least 64, by carry-less
// multiplication: four 128-bit lanes folded forward 64 bytes at a time, folded into one, reduced to
// 64 and then (Barrett) to 32 bits, the published method for CRCs with the PCLMULQDQ instruction,
// with its constants for the reflected polynomial 0xEDB88320.
[[gnu::target("pclmul,sse4.1")]] inline __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Folds x forward over 128 bits with the constants k, adding next.
[[gnu::target("pclmul,sse4.1")]] inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  // 0x11 multiplies the two high halves and 0x00 the two low ones, so each half of x is moved
  // forward by its own constant.
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), next),
                       _mm_clmulepi64_si128(x, k, 0x00));
}

[[gnu::target("pclmul,sse4.1")]] uint32_t CrcByFolding(const uint8_t* p, std::size_t n,
                                                       uint32_t crc) {
  // k1k2 moves a lane forward over 64 bytes and k3k4 over 16, so the two pairs are not
  // interchangeable.
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i polynomial = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low_words = _mm_setr_epi32(~0, 0, ~0, 0);
  // The incoming register joins the first four bytes, just as in the table loop.
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  n -= 64;
  while (n >= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
    p += 64;
    n -= 64;
  }
  // x1 holds the earliest bytes, so the lanes are joined in input order, each fold moving 16 bytes
  // on.
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  while (n >= 16) {
    x1 = Fold(x1, k3k4, Load(p));
    p += 16;
    n -= 16;
  }
  // 128 bits to 64.
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low_words), k5, 0x00),
                    _mm_srli_si128(x, 4));
  // Barrett reduction to 32 bits.
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low_words), polynomial, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low_words), polynomial, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}
#endif

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  // Undoes the final inversion of an earlier call, so that its result continues the register; a
  // crc of 0 starts it at 0xFFFFFFFF.
  crc = ~crc;
  const uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
#if defined(__x86_64__)
  if (n >= 64 && CanFold()) {
    // Rounded down to a multiple of 16: of 100 bytes, 96 are folded and the tables take the last
    // 4.
    const std::size_t folded = n & ~std::size_t{15};
    crc = CrcByFolding(p, folded, crc);
    p += folded;
    n -= folded;
  }
#endif
  return ~CrcByTables(p, n, crc);
}

uint32_t Crc32ByTables(std::span<const uint8_t> bytes, uint32_t crc) {
  return ~CrcByTables(bytes.data(), bytes.size(), ~crc);
}

void ContentHasher::Update(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const uint8_t* const end = p + bytes.size();
  total_ += bytes.size();
  // A stripe begun by an earlier call is filled first.
  if (held_ > 0) {
    // With 10 bytes held and 30 arriving, 22 complete the stripe and the other 8 are held in turn.
    const std::size_t take = std::min<std::size_t>(32 - held_, bytes.size());
    std::memcpy(stripe_.data() + held_, p, take);
    held_ += take;
    p += take;
    // Still short of a stripe: going on would reset held_ to the bytes left in this piece, zero,
    // and lose those held.
    if (held_ < 32) return;
    Consume(stripe_.data());
    held_ = 0;
  }
  while (end - p >= 32) {
    Consume(p);
    p += 32;
  }
  held_ = static_cast<std::size_t>(end - p);
  if (held_ > 0) std::memcpy(stripe_.data(), p, held_);
}

void ContentHasher::Consume(const uint8_t* p) {
  v_[0] = Round(v_[0], LoadLittle64(p));
  v_[1] = Round(v_[1], LoadLittle64(p + 8));
  v_[2] = Round(v_[2], LoadLittle64(p + 16));
  v_[3] = Round(v_[3], LoadLittle64(p + 24));
}

uint64_t ContentHasher::Finish() const {
  uint64_t hash;
  // The lanes have taken a stripe only once 32 bytes have come in; shorter input starts from
  // kPrime5 instead.
  if (total_ >= 32) {
    hash = std::rotl(v_[0], 1) + std::rotl(v_[1], 7) + std::rotl(v_[2], 12) + std::rotl(v_[3], 18);
    for (const uint64_t v : v_) hash = MergeRound(hash, v);
  } else {
    hash = kPrime5;
  }
  hash += total_;
  const uint8_t* p = stripe_.data();
  const uint8_t* const end = p + held_;
  // The held tail is at most 31 bytes, taken in the largest units first: 13 bytes go as 8, 4 and
  // 1.
  while (end - p >= 8) {
    hash ^= Round(0, LoadLittle64(p));
    hash = std::rotl(hash, 27) * kPrime1 + kPrime4;
    p += 8;
  }
  if (end - p >= 4) {
    hash ^= static_cast<uint64_t>(LoadLittle32(p)) * kPrime1;
    hash = std::rotl(hash, 23) * kPrime2 + kPrime3;
    p += 4;
  }
  while (p < end) {
    hash ^= static_cast<uint64_t>(*p) * kPrime5;
    hash = std::rotl(hash, 11) * kPrime1;
    ++p;
  }
  // The last shifts and multiplications spread each input bit over the whole result.
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

uint64_t ContentHash(std::span<const uint8_t> bytes) {
  ContentHasher hasher;
  hasher.Update(bytes);
  return hasher.Finish();
}

ContentId ContentIdOf(std::span<const uint8_t> bytes) {
  return ContentId{ContentHash(bytes), bytes.size()};
}

}  // namespace quillmere
