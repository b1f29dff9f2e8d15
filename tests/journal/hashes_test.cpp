// The two checks the journal's files carry, against values published for them (and computed with
// the reference tools for the longer inputs).
#include "journal/hashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// Checks the journal's CRC-32 and its XXH64 content hash in three ways: against fixed values,
// against a second, table-driven CRC, and against themselves when the input is cut into pieces.
// Bytes turns text into input and Counting makes input of a chosen length. In the split tests the
// hash of the whole span is the reference, so a failure there points at the state carried from one
// piece to the next.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// 0, 1, ..., 255 three times, cut to length: every path of the hash (32-byte stripes, 8-, 4- and
// 1-byte tails).
std::vector<uint8_t> Counting(std::size_t length) {
  std::vector<uint8_t> bytes(length);
  // The cast wraps at 256, so the pattern also goes on past 768: the last byte of Counting(1000)
  // is 999 - 3 * 256 = 231.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

TEST(Crc32, GivesTheCheckValueAndContinuesAcrossCalls) {
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32({}), 0u);
  EXPECT_EQ(Crc32(Bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
  const std::vector<uint8_t> whole = Counting(1000);
  // The checksum of the first part is the start value for the rest. At cut 0 that value is Crc32
  // of nothing, 0, which must act like no start value at all.
  for (std::size_t cut : {0u, 1u, 7u, 8u, 9u, 500u, 999u}) {
    const std::span<const uint8_t> all(whole);
    EXPECT_EQ(Crc32(all.subspan(cut), Crc32(all.first(cut))), Crc32(all)) << cut;
  }
}

TEST(Crc32, FoldingGivesWhatTheTablesGiveAtEveryLengthAndAlignment) {
  std::vector<uint8_t> bytes(70000);
  uint32_t seed = 12345;
  // The fixed seed gives the same bytes on every run. Bits 16 to 23 are taken because the low bits
  // of such a generator repeat after short periods.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::span<const uint8_t> all(bytes);
  for (std::size_t length = 0; length <= 300; ++length) {
    for (std::size_t offset : {0u, 1u, 3u, 8u}) {
      const auto part = all.subspan(offset, length);
      ASSERT_EQ(Crc32(part), Crc32ByTables(part)) << length << " at " << offset;
      // A start value other than 0 shows that folding takes in an earlier checksum as the tables
      // do.
      ASSERT_EQ(Crc32(part, 0x12345678), Crc32ByTables(part, 0x12345678)) << length;
    }
  }
  EXPECT_EQ(Crc32(all), Crc32ByTables(all));
  EXPECT_EQ(Crc32(all.subspan(5)), Crc32ByTables(all.subspan(5)));
}

struct HashCase {
  std::vector<uint8_t> bytes;
  uint64_t hash;
};

class ContentHashCase : public ::testing::TestWithParam<HashCase> {};

TEST_P(ContentHashCase, IsXxh64WithSeedZero) {
  EXPECT_EQ(ContentHash(GetParam().bytes), GetParam().hash);
}

// 35 is one 32-byte stripe and three single bytes, 100 is three stripes and a 4-byte tail, 768 is
// 24 stripes with no tail.
INSTANTIATE_TEST_SUITE_P(Values, ContentHashCase,
                         ::testing::Values(HashCase{{}, 0xEF46DB3751D8E999ull},
                                           HashCase{Bytes("abc"), 0x44BC2CF5AD770999ull},
                                           HashCase{Counting(35), 0xF8C4B2DACBDCBA83ull},
                                           HashCase{Counting(100), 0x6AC1E58032166597ull},
                                           HashCase{Counting(768), 0x8E03C838C596036Full}));

TEST(ContentHasher, GivesTheWholeHashForAnySplitOfTheBytes) {
  for (std::size_t length : {0u, 5u, 31u, 32u, 33u, 64u, 100u, 1000u}) {
    const std::vector<uint8_t> whole = Counting(length);
    const std::span<const uint8_t> all(whole);
    for (std::size_t cut = 0; cut <= length; ++cut) {
      for (std::size_t second : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
        // Keeps the middle piece within the input: with length 33, cut 30 and second 7 it is 3
        // bytes, and the last Update gets an empty span.
        const std::size_t middle = std::min(second, length - cut);
        ContentHasher hasher;
        hasher.Update(all.first(cut));
        hasher.Update(all.subspan(cut, middle));
        hasher.Update(all.subspan(cut + middle));
        ASSERT_EQ(hasher.Finish(), ContentHash(all))
            << length << " cut at " << cut << "+" << middle;
        EXPECT_EQ(hasher.size(), length);
      }
    }
  }
  ContentHasher empty;
  EXPECT_EQ(empty.Finish(), 0xEF46DB3751D8E999ull);
}

}  // namespace
}  // namespace quillmere
