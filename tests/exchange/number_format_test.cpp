// The digits the JSON texts write and read, against what RapidJSON's writer writes for the same
// numbers (the form's texts were always written by it) and against one digit at a time.
#include "exchange/decimal_format.h"
#include "exchange/hex_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <rapidjson/internal/itoa.h>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// Every length of number, each with its neighbours: 0, 9 and 10, 99 and 100 ... up to the largest.
std::vector<uint32_t> EdgeUnsigned() {
  std::vector<uint32_t> values = {0,
                                  1,
                                  5,
                                  std::numeric_limits<uint32_t>::max(),
                                  std::numeric_limits<uint32_t>::max() - 1,
                                  0x7FFFFFFF,
                                  0x80000000,
                                  4000000000u,
                                  4200000000u,
                                  4294967290u};
  for (uint64_t ten = 10; ten <= 1000000000; ten *= 10) {
    for (const uint64_t v : {ten - 1, ten, ten + 1, 2 * ten - 1, 9 * ten, 10 * ten - 1}) {
      if (v <= 0xFFFFFFFFu) values.push_back(static_cast<uint32_t>(v));
    }
  }
  std::mt19937 random(21);
  for (int i = 0; i < 100000; ++i) {
    const uint32_t v = static_cast<uint32_t>(random());
    values.push_back(v);
    values.push_back(v >> (random() % 32));  // numbers of every length
  }
  return values;
}

std::string Unsigned(uint32_t v) {
  char out[kMaxDigits + 8];
  return std::string(out, PutUnsigned(v, out));
}
std::string Signed(int32_t v) {
  char out[kMaxDigits + 8];
  return std::string(out, PutSigned(v, out));
}

TEST(NumberFormat, UnsignedAsRapidJsonWritesIt) {
  for (const uint32_t v : EdgeUnsigned()) {
    char expected[16];
    const std::string want(expected, rapidjson::internal::u32toa(v, expected));
    ASSERT_EQ(Unsigned(v), want) << v;
  }
}

TEST(NumberFormat, SignedAsRapidJsonWritesIt) {
  std::vector<int32_t> values = {0,
                                 -1,
                                 1,
                                 std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::min() + 1,
                                 std::numeric_limits<int32_t>::max()};
  for (const uint32_t v : EdgeUnsigned()) {
    values.push_back(static_cast<int32_t>(v));
    if (v <= 0x7FFFFFFF) values.push_back(-static_cast<int32_t>(v));
  }
  for (const int32_t v : values) {
    char expected[16];
    const std::string want(expected, rapidjson::internal::i32toa(v, expected));
    ASSERT_EQ(Signed(v), want) << v;
  }
}

// Nothing is written before the number's room, and the end returned is right after its digits
// wherever the room begins.
TEST(NumberFormat, WritesOnlyIntoItsRoom) {
  for (const int32_t v : {0, 7, 12345678, -2147483647 - 1, 2147483647}) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      std::string room(32, '#');
      char* end = PutSigned(v, room.data() + 8 + offset);
      EXPECT_EQ(room.substr(0, 8 + offset), std::string(8 + offset, '#'));
      EXPECT_EQ(std::string(room.data() + 8 + offset, end), std::to_string(v));
      EXPECT_LE(end, room.data() + 8 + offset + kMaxDigits);
    }
  }
}

// Each hexadecimal digit in each place of a cell, written lower case and read in either case, and
// every character that is no digit refused in each place.
template <int kDigits>
void CheckHexCells() {
  for (int place = 0; place < kDigits; ++place) {
    for (uint32_t digit = 0; digit < 16; ++digit) {
      for (const uint32_t around : {0u, 0xFFFFFFFFu, 0x5A5A5A5Au}) {
        const uint32_t mask = kDigits == 8 ? 0xFFFFFFFFu : 0xFFFFu;
        const int shift = 4 * (kDigits - 1 - place);
        const uint32_t value = ((around & ~(0xFu << shift)) | digit << shift) & mask;
        char text[kDigits + 1] = {};
        PutHexCell<kDigits>(value, text);
        std::string expected;
        for (int d = kDigits - 1; d >= 0; --d)
          expected += "0123456789abcdef"[(value >> 4 * d) & 0xF];
        ASSERT_EQ(std::string(text, kDigits), expected);
        ASSERT_EQ(HexCell<kDigits>(text), value);
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_EQ(HexCell<kDigits>(text), value) << text;
      }
    }
    for (int c = 0; c < 256; ++c) {
      if (kHexValues[c] != 0xFF) continue;
      std::string text(kDigits, '0');
      text[place] = static_cast<char>(c);
      ASSERT_FALSE(HexCell<kDigits>(text.data())) << c << " at " << place;
    }
  }
}

// Two cells read at once, as each alone: every digit in every place of either, and every
// character that is no digit refused there; the character between them is not looked at.
TEST(HexCells, PairsReadAsEachCellAlone) {
  for (int place = 0; place < 17; ++place) {
    if (place == 8) continue;
    for (int c = 0; c < 256; ++c) {
      std::string text = "0123abcd?4567EF89";
      text[place] = static_cast<char>(c);
      const std::optional<uint32_t> first = HexCell<8>(text.data());
      const std::optional<uint32_t> second = HexCell<8>(text.data() + 9);
      uint32_t a = 1;
      uint32_t b = 1;
      const bool read = HexCellPair(text.data(), a, b);
      ASSERT_EQ(read, first && second) << c << " at " << place;
      if (read) {
        EXPECT_EQ(a, *first);
        EXPECT_EQ(b, *second);
      }
    }
  }
  uint32_t a = 0;
  uint32_t b = 0;
  ASSERT_TRUE(HexCellPair("ffffffff 00000000", a, b));
  EXPECT_EQ(a, 0xFFFFFFFFu);
  EXPECT_EQ(b, 0u);
  ASSERT_TRUE(HexCellPair("0a010203x8090A0b0", a, b));
  EXPECT_EQ(a, 0x0A010203u);
  EXPECT_EQ(b, 0x8090A0B0u);
}

TEST(HexCells, EveryDigitInEveryPlace) {
  CheckHexCells<8>();
  CheckHexCells<4>();
}

}  // namespace
}  // namespace quillmere
