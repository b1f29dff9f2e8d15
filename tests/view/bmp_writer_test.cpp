// The bitmap file: header fields, row padding, and every depth read back by a decoder of its own.
#include "view/bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}
uint32_t U16(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8;
}

// A reader of uncompressed bottom-up bitmaps written for these tests alone.
struct Decoded {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<Rgb> palette;
  std::vector<Rgb> pixels;  // top row first
};

std::optional<Decoded> Decode(const std::vector<uint8_t>& file) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  if (U32(file, 2) != file.size() || U32(file, 14) != 40 || U16(file, 26) != 1 ||
      U32(file, 30) != 0)
    return std::nullopt;
  Decoded d;
  d.width = static_cast<int>(U32(file, 18));
  d.height = static_cast<int>(U32(file, 22));
  d.bits = static_cast<int>(U16(file, 28));
  const std::size_t colours = d.bits <= 8 ? std::size_t{1} << d.bits : 0;
  for (std::size_t i = 0; i < colours; ++i) {
    const std::size_t at = 54 + 4 * i;
    d.palette.push_back(MakeRgb(file.at(at + 2), file.at(at + 1), file.at(at)));
  }
  const std::size_t offset = U32(file, 10);
  if (offset != 54 + 4 * colours) return std::nullopt;
  const std::size_t row_bytes = (static_cast<std::size_t>(d.bits) * d.width + 31) / 32 * 4;
  if (file.size() != offset + row_bytes * d.height) return std::nullopt;
  d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
  for (int row = 0; row < d.height; ++row) {
    const uint8_t* line = file.data() + offset + row_bytes * (d.height - 1 - row);
    for (int x = 0; x < d.width; ++x) {
      Rgb colour;
      if (d.bits == 24) {
        colour = MakeRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
      } else {
        const int bit = x * d.bits;
        const int index = (line[bit / 8] >> (8 - d.bits - bit % 8)) & ((1 << d.bits) - 1);
        colour = d.palette.at(static_cast<std::size_t>(index));
      }
      d.pixels[static_cast<std::size_t>(row) * d.width + x] = colour;
    }
  }
  return d;
}

int64_t Distance(Rgb a, Rgb b) {
  const int64_t dr = int{RedOf(a)} - RedOf(b);
  const int64_t dg = int{GreenOf(a)} - GreenOf(b);
  const int64_t db = int{BlueOf(a)} - BlueOf(b);
  return dr * dr + dg * dg + db * db;
}

// A picture with the standard colours, greys, an appearance-like spread and odd sizes.
Surface TestPicture(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u);
      Rgb c = MakeRgb(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                      static_cast<uint8_t>(v >> 16));
      if (x % 4 == 0) c = MakeRgb(255, 255, 255);
      if (x % 4 == 1) c = MakeRgb(0, 0, 0);
      if (y == 0) c = MakeRgb(128, 128, 128);
      if (y == 1) c = MakeRgb(0, 128, 128);
      s.SetPixel(x, y, c);
    }
  }
  return s;
}

TEST(BitmapBits, FollowTheDisplayDepth) {
  const int cases[][2] = {{0, 1}, {1, 1},   {2, 4},   {4, 4},   {5, 8},
                          {8, 8}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
  for (const auto& c : cases) EXPECT_EQ(BitmapBitsForDepth(c[0]), c[1]) << c[0];
}

TEST(EncodeBitmap, HeaderOfASixteenHundredPixelSquare) {
  const Surface s(1600, 1600);
  const std::vector<uint8_t> file = *EncodeBitmap(s, 24);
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
  for (std::size_t at : {30u, 34u, 38u, 42u, 46u, 50u}) EXPECT_EQ(U32(file, at), 0u) << at;
  // S = R x h with R = 4800.
  EXPECT_EQ(file.size() - 54, 4800u * 1600u);
}

TEST(EncodeBitmap, RowsOfAViewWideBufferArePaddedWithZeros) {
  Surface s(466, 3, MakeRgb(1, 2, 3));
  s.SetPixel(465, 0, MakeRgb(200, 100, 50));  // top-right: last pixel of the last stored row
  const std::vector<uint8_t> file = *EncodeBitmap(s, 24);
  ASSERT_EQ(file.size(), 54u + 1400u * 3u);
  for (int row = 0; row < 3; ++row) {
    const std::size_t start = 54 + 1400 * static_cast<std::size_t>(row);
    EXPECT_EQ(file[start], 3);  // blue first
    EXPECT_EQ(file[start + 1], 2);
    EXPECT_EQ(file[start + 2], 1);
    EXPECT_EQ(file[start + 1398], 0) << row;
    EXPECT_EQ(file[start + 1399], 0) << row;
  }
  const std::size_t top_last = 54 + 1400 * 2 + 465 * 3;
  EXPECT_EQ(file[top_last], 50);
  EXPECT_EQ(file[top_last + 1], 100);
  EXPECT_EQ(file[top_last + 2], 200);
}

class EncodeBitmapDepth : public ::testing::TestWithParam<int> {};

TEST_P(EncodeBitmapDepth, ReadsBackAsTheNearestColours) {
  const int bits = GetParam();
  for (const auto& [w, h] :
       {std::pair{13, 5}, std::pair{1, 1}, std::pair{32, 2}, std::pair{7, 9}, std::pair{6, 3}}) {
    const Surface picture = TestPicture(w, h);
    const std::optional<Decoded> d = Decode(*EncodeBitmap(picture, bits));
    ASSERT_TRUE(d) << bits << " bits, " << w << " x " << h;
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
        int64_t best = Distance(source, d->palette[0]);
        for (const Rgb entry : d->palette) best = std::min(best, Distance(source, entry));
        ASSERT_EQ(Distance(source, got), best) << bits << " bits at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, EncodeBitmapDepth, ::testing::Values(24, 8, 4, 1));

TEST(EncodeBitmap, PalettesHoldTheStandardColours) {
  const Surface s(1, 1);
  const std::optional<Decoded> mono = Decode(*EncodeBitmap(s, 1));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->palette, (std::vector<Rgb>{MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)}));
  for (int bits : {4, 8}) {
    const std::optional<Decoded> d = Decode(*EncodeBitmap(s, bits));
    ASSERT_TRUE(d);
    // The sixteen standard colours map to themselves, so the atlases survive unchanged.
    for (const Rgb c : {MakeRgb(128, 0, 0), MakeRgb(0, 128, 128), MakeRgb(192, 192, 192),
                        MakeRgb(128, 128, 128), MakeRgb(255, 255, 0), MakeRgb(0, 255, 255)}) {
      EXPECT_NE(std::find(d->palette.begin(), d->palette.end(), c), d->palette.end()) << bits;
    }
  }
}

TEST(EncodeBitmap, RefusesOtherDepthsAndKeepsEmptyPicturesValid) {
  EXPECT_FALSE(EncodeBitmap(Surface(2, 2), 16));
  EXPECT_FALSE(EncodeBitmap(Surface(2, 2), 32));
  const std::vector<uint8_t> empty = *EncodeBitmap(Surface(), 24);
  ASSERT_EQ(empty.size(), 54u);
  EXPECT_EQ(U32(empty, 18), 0u);
}

class SaveBitmapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quillmere_bmp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

TEST_F(SaveBitmapFileTest, WritesTheEncodingForTheDisplayDepthOverAnOldFile) {
  const Surface picture = TestPicture(9, 4);
  const std::filesystem::path path = dir_ / "shot.bmp";
  std::ofstream(path) << "old content";
  ASSERT_TRUE(SaveBitmapFile(picture, path.string(), 32));
  EXPECT_EQ(ReadAll(path), *EncodeBitmap(picture, 24));
  ASSERT_TRUE(SaveBitmapFile(picture, path.string(), 4));
  EXPECT_EQ(ReadAll(path), *EncodeBitmap(picture, 4));
  // Nothing but the picture is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(SaveBitmapFileTest, FailsWithoutLeavingAFileWhenTheFolderIsMissing) {
  const std::filesystem::path path = dir_ / "missing" / "shot.bmp";
  EXPECT_FALSE(SaveBitmapFile(TestPicture(3, 3), path.string(), 24));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace quillmere
