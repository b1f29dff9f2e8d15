// Bulk byte-order conversion against a byte-by-byte reference, for every run length around the
// vector width, at unaligned positions.
#include "document/byte_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmere {
namespace {

// Compares the bulk loads with the one-value loads, then stores the loaded words back and expects
// the source bytes again. Each destination has one spare element holding a marker, which shows a
// write past the run.
TEST(ByteOrder, RunsMatchTheOneValueConversions) {
  // The longest run at the largest shift ends exactly at the last byte: 3 + 4 * 40 = 163.
  std::vector<uint8_t> src(4 * 40 + 3);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + 11);
  for (std::size_t count = 0; count <= 40; ++count) {
    for (std::size_t shift : {0u, 1u, 3u}) {
      std::vector<uint32_t> words(count + 1, 0xAAAAAAAAu);
      LoadBig32Run(src.data() + shift, count, words.data());
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(words[i], LoadBig32(src.data() + shift + 4 * i)) << count << " " << i;
      EXPECT_EQ(words[count], 0xAAAAAAAAu);

      std::vector<uint16_t> halves(count + 1, 0xAAAA);
      LoadBig16Run(src.data() + shift, count, halves.data());
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(halves[i], LoadBig16(src.data() + shift + 2 * i)) << count << " " << i;
      EXPECT_EQ(halves[count], 0xAAAA);

      std::vector<uint8_t> back(4 * count + 1, 0x55);
      StoreBig32Run(words.data(), count, back.data());
      EXPECT_TRUE(std::equal(back.begin(), back.begin() + 4 * count, src.begin() + shift));
      EXPECT_EQ(back[4 * count], 0x55);
    }
  }
  // Ties the one-value load to a fixed number: the bytes 11, 48, 85 and 122 are 0B 30 55 7A,
  // highest first.
  EXPECT_EQ(LoadBig32(src.data()), 0x0B30557Au);
}

}  // namespace
}  // namespace quillmere
