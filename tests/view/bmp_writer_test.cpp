// The bitmap file: header fields, row padding, and every depth read back by the tests' own decoder.
#include "view/bmp_writer.h"

#include "support/bmp_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere {
namespace {

using fixture::DecodeBitmap;
using fixture::DecodedBitmap;
using fixture::bmp_detail::Distance;
using fixture::bmp_detail::U16;
using fixture::bmp_detail::U32;

// The whole file as the picture export writes it: the headers, then the rows from the bottom up;
// std::nullopt where LayoutBitmap refuses the picture.
std::optional<std::vector<uint8_t>> Encode(const Surface& surface, int bits) {
  const std::optional<BitmapLayout> layout = LayoutBitmap(surface.width(), surface.height(), bits);
  if (!layout) return std::nullopt;
  // The buffer must reach its full size before encoding, because the encoder writes through a raw
  // pointer and resize may move the storage. The bytes that resize adds start as zero.
  std::vector<uint8_t> file = BitmapHeader(*layout);
  // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros need a function that returns void.
  EXPECT_EQ(file.size(), layout->header_size);
  file.resize(static_cast<std::size_t>(layout->file_size));
  BitmapRowEncoder encoder(*layout);
  encoder.EncodeBottomUp(surface, file.data() + layout->header_size);
  return file;
}

// A picture with the standard colours, greys, an appearance-like spread and odd sizes.
Surface TestPicture(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The multiplications are unsigned and wrap modulo 2^32, so the spread is the same on every
      // run; the three low bytes become the colour.
      const uint32_t v = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u);
      Rgb c = MakeRgb(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                      static_cast<uint8_t>(v >> 16));
      // Later lines override earlier ones: rows 0 and 1 end up wholly grey and teal, white and
      // black columns show from row 2 down, and the spread colours survive only there, where x % 4
      // is 2 or 3. A 1 x 1 picture is thus a single grey pixel.
      if (x % 4 == 0) c = MakeRgb(255, 255, 255);
      if (x % 4 == 1) c = MakeRgb(0, 0, 0);
      if (y == 0) c = MakeRgb(128, 128, 128);
      if (y == 1) c = MakeRgb(0, 128, 128);
      s.SetPixel(x, y, c);
    }
  }
  return s;
}

// A depth between two supported ones goes up to the next, such as 2 to 4 and 5 to 8; everything
// listed above 8 gives 24, even 32.
TEST(BitmapBits, FollowTheDisplayDepth) {
  const int cases[][2] = {{0, 1}, {1, 1},   {2, 4},   {4, 4},   {5, 8},
                          {8, 8}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
  for (const auto& c : cases) EXPECT_EQ(BitmapBitsForDepth(c[0]), c[1]) << c[0];
}

TEST(BitmapFile, HeaderOfASixteenHundredPixelSquare) {
  const Surface s(1600, 1600);
  const std::vector<uint8_t> file = *Encode(s, 24);
  // ASSERT, because the reads below index into the file. A row is 1600 * 3 = 4800 bytes, already a
  // multiple of 4, so there is no padding: 54 + 4800 * 1600 = 7680054.
  ASSERT_EQ(file.size(), 7680054u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32(file, 2), 7680054u);  // bfSize
  EXPECT_EQ(U16(file, 6), 0u);
  EXPECT_EQ(U16(file, 8), 0u);
  EXPECT_EQ(U32(file, 10), 54u);  // bfOffBits
  EXPECT_EQ(U32(file, 14), 40u);
  EXPECT_EQ(U32(file, 18), 1600u);
  EXPECT_EQ(U32(file, 22), 1600u);
  EXPECT_EQ(U16(file, 26), 1u);
  EXPECT_EQ(U16(file, 28), 24u);
  // These are the remaining header fields up to byte 54. The image size at 34 is among them and
  // stays 0, so a reader works it out from the width and height.
  for (std::size_t at : {30u, 34u, 38u, 42u, 46u, 50u}) EXPECT_EQ(U32(file, at), 0u) << at;
  // S = R x h with R = 4800.
  EXPECT_EQ(file.size() - 54, 4800u * 1600u);
}

// 466 pixels take 1398 bytes, which round up to 1400, so each row ends in two padding bytes.
TEST(BitmapFile, RowsOfAViewWideBufferArePaddedWithZeros) {
  Surface s(466, 3, MakeRgb(1, 2, 3));
  s.SetPixel(465, 0, MakeRgb(200, 100, 50));  // top-right: last pixel of the last stored row
  const std::vector<uint8_t> file = *Encode(s, 24);
  ASSERT_EQ(file.size(), 54u + 1400u * 3u);
  for (int row = 0; row < 3; ++row) {
    const std::size_t start = 54 + 1400 * static_cast<std::size_t>(row);
    EXPECT_EQ(file[start], 3);  // blue first
    EXPECT_EQ(file[start + 1], 2);
    EXPECT_EQ(file[start + 2], 1);
    EXPECT_EQ(file[start + 1398], 0) << row;
    EXPECT_EQ(file[start + 1399], 0) << row;
  }
  // Row 0 of the surface is stored third, so its last pixel begins at 54 + 2800 + 1395 = 4249,
  // just before the final two padding bytes.
  const std::size_t top_last = 54 + 1400 * 2 + 465 * 3;
  EXPECT_EQ(file[top_last], 50);
  EXPECT_EQ(file[top_last + 1], 100);
  EXPECT_EQ(file[top_last + 2], 200);
}

class BitmapFileDepth : public ::testing::TestWithParam<int> {};

TEST_P(BitmapFileDepth, ReadsBackAsTheNearestColours) {
  const int bits = GetParam();
  // The widths vary the padding: 32 pixels at 1 bit fill exactly 4 bytes, while 13 pixels at 24
  // bits take 39 and need one more.
  for (const auto& [w, h] :
       {std::pair{13, 5}, std::pair{1, 1}, std::pair{32, 2}, std::pair{7, 9}, std::pair{6, 3}}) {
    const Surface picture = TestPicture(w, h);
    const std::optional<DecodedBitmap> d = DecodeBitmap(*Encode(picture, bits));
    ASSERT_TRUE(d) << bits << " bits, " << w << " x " << h;
    // The sizes must match before the loops index the decoded pixels by w and h.
    ASSERT_EQ(d->width, w);
    ASSERT_EQ(d->height, h);
    ASSERT_EQ(d->bits, bits);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb source = picture.pixel(x, y);
        const Rgb got = d->pixels[static_cast<std::size_t>(y) * w + x];
        if (bits == 24) {
          ASSERT_EQ(got, source) << x << "," << y;
          continue;
        }
        // Only the distance is compared, so when two palette entries are equally near, either one
        // passes. At 24 bits the colour must match exactly.
        int64_t best = Distance(source, d->palette[0]);
        for (const Rgb entry : d->palette) best = std::min(best, Distance(source, entry));
        ASSERT_EQ(Distance(source, got), best) << bits << " bits at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BitmapFileDepth, ::testing::Values(24, 8, 4, 1));

TEST(BitmapFile, PalettesHoldTheStandardColours) {
  const Surface s(1, 1);
  const std::optional<DecodedBitmap> mono = DecodeBitmap(*Encode(s, 1));
  ASSERT_TRUE(mono);
  // The order counts here: black is index 0 and white index 1. For 4 and 8 bits only the presence
  // of a colour is checked, not its index.
  EXPECT_EQ(mono->palette, (std::vector<Rgb>{MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)}));
  for (int bits : {4, 8}) {
    const std::optional<DecodedBitmap> d = DecodeBitmap(*Encode(s, bits));
    ASSERT_TRUE(d);
    // The sixteen standard colours map to themselves, so the atlases survive unchanged.
    for (const Rgb c : {MakeRgb(128, 0, 0), MakeRgb(0, 128, 128), MakeRgb(192, 192, 192),
                        MakeRgb(128, 128, 128), MakeRgb(255, 255, 0), MakeRgb(0, 255, 255)}) {
      EXPECT_NE(std::find(d->palette.begin(), d->palette.end(), c), d->palette.end()) << bits;
    }
  }
}

TEST(BitmapFile, RefusesOtherDepthsAndKeepsEmptyPicturesValid) {
  EXPECT_FALSE(Encode(Surface(2, 2), 16));
  EXPECT_FALSE(Encode(Surface(2, 2), 32));
  const std::vector<uint8_t> empty = *Encode(Surface(), 24);
  // With no pixels the file is just the two headers, 14 + 40 bytes.
  ASSERT_EQ(empty.size(), 54u);
  EXPECT_EQ(U32(empty, 18), 0u);
}

}  // namespace
}  // namespace quillmere
