// quillmere-cli render to PNG: the picture, decoded by libpng, has the pixels of the window's back
// buffer, with a palette of the fewest bits where it has at most 256 colours; and when the
// compressor fails the export stops with a message and exit 1, and leaves no part of a picture
// behind, whatever call of the compressor fails.
#include "cli_run.h"
#include "document/map_cell.h"
#include "document/stage_reader.h"
#include "resources/resources.h"
#include "support/stage_builder.h"
#include "view/map_renderer.h"

#include <gtest/gtest.h>

#ifdef QUILLMERE_TEST_PNG
#include <png.h>

#include <zlib.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::CliStreams;
using fixture::RunCli;

#ifdef QUILLMERE_TEST_PNG

uint32_t BigEndian(const std::vector<uint8_t>& bytes, std::size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

// A PNG file's chunks after the signature, each with a correct CRC, ending with IEND; and its
// IDAT data joined, which inflates with a correct Adler-32 to exactly expected bytes.
void ExpectSoundChunks(const std::vector<uint8_t>& png, std::size_t expected_bytes) {
  std::size_t at = 8;
  std::vector<uint8_t> idat;
  std::string last;
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    last.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const uLong crc = crc32(0, png.data() + at + 4, length + 4);
    EXPECT_EQ(crc, BigEndian(png, at + 8 + length)) << last << " at " << at;
    if (last == "IDAT")
      idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(last, "IEND");
  std::vector<uint8_t> raw(expected_bytes + 1);
  uLongf raw_size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &raw_size, idat.data(), idat.size()), Z_OK);
  EXPECT_EQ(raw_size, expected_bytes);
}

struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int colour_type = -1;
  int depth = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, rows from the top
};

DecodedPng Decode(const std::vector<uint8_t>& png) {
  DecodedPng decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "libpng: " << image.message;
    return decoded;
  }
  image.format = PNG_FORMAT_RGB;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "libpng: " << image.message;
  }
  decoded.depth = png[24];
  decoded.colour_type = png[25];
  return decoded;
}

// What the window holds for the stage in its back buffer.
Surface BackBuffer(const std::vector<uint8_t>& file, const DisplayOptions& options) {
  const LoadResult loaded = ReadStage(file);
  EXPECT_EQ(loaded.status(), LoadStatus::kLoaded);
  const BufferSize size = BackBufferSize(*loaded.stage, 466, 240);
  Surface buffer(static_cast<int>(size.width), static_cast<int>(size.height),
                 MakeRgb(0xF0, 0xF0, 0xF0));
  RenderMap(*loaded.stage, options, {}, Resources(), buffer);
  return buffer;
}

struct PictureCase {
  std::string name;
  uint32_t width, height;  // cells
  uint32_t coloured;       // cells of the decoration layer given colours of their own
  bool walls;              // walls and ladders along the bottom row
  bool appearance;
  int colour_type;  // 3 palette, 2 RGB
  int depth;
};

class PngPicture : public testing::TestWithParam<PictureCase> {};

// The stage: the first cells given distinct appearance words, perhaps walls and ladders.
std::vector<uint8_t> PictureStage(const PictureCase& c) {
  Stage stage = fixture::MakeBlankStage(c.width, c.height);
  for (uint32_t column = 0; c.walls && column < c.width; column += 2) {
    EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, 0, MapCell::Of(1, 0x02, 0, 0).word));
  }
  for (uint32_t i = 0; i < c.coloured; ++i) {
    EXPECT_TRUE(
        WriteCell(stage, Grid::kSubMap0, i % c.width, i / c.width, (i + 1) * 0x9E3779u << 8));
  }
  return fixture::BuildStageFile(stage);
}

TEST_P(PngPicture, HasTheBackBuffersPixelsInTheSmallestForm) {
  const PictureCase& c = GetParam();
  fixture::TempDir dir;
  const std::vector<uint8_t> file = PictureStage(c);
  const std::string in = dir.Write("stage.dat", file);
  std::vector<std::string> args = {"render", in, dir.File("out.png")};
  if (c.appearance) args.push_back("--appearance");
  const CliRun run = RunCli(dir, args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto png = fixture::SlurpFile(dir.File("out.png"));
  ASSERT_TRUE(png);
  DisplayOptions options;
  options.appearance = c.appearance;
  const Surface expected = BackBuffer(file, options);
  std::set<Rgb> colours(expected.pixels().begin(), expected.pixels().end());
  SCOPED_TRACE(std::to_string(colours.size()) + " colours");

  const DecodedPng decoded = Decode(*png);
  EXPECT_EQ(decoded.colour_type, c.colour_type);
  EXPECT_EQ(decoded.depth, c.depth);
  ASSERT_EQ(decoded.width, static_cast<uint32_t>(expected.width()));
  ASSERT_EQ(decoded.height, static_cast<uint32_t>(expected.height()));
  std::size_t differ = 0;
  for (std::size_t i = 0; i < expected.pixels().size(); ++i) {
    const Rgb p = expected.pixels()[i];
    if (decoded.rgb[3 * i] != RedOf(p) || decoded.rgb[3 * i + 1] != GreenOf(p) ||
        decoded.rgb[3 * i + 2] != BlueOf(p)) {
      ++differ;
    }
  }
  EXPECT_EQ(differ, 0u);
  // The palette holds each colour of the picture once.
  if (c.colour_type == 3) {
    EXPECT_EQ(BigEndian(*png, 33), colours.size() * 3);
    EXPECT_EQ(std::string(png->begin() + 37, png->begin() + 41), "PLTE");
  }
  const std::size_t row_bytes =
      c.colour_type == 2 ? decoded.width * 3 : (decoded.width * decoded.depth + 7) / 8;
  ExpectSoundChunks(*png, (row_bytes + 1) * decoded.height);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngPicture,
    testing::Values(
        // The collision view of walls and ladders, four colours.
        PictureCase{"Collision", 40, 12, 0, true, false, 3, 2},
        // A map as large as the view, whose empty cells show two colours, with 2, 4, 16, 256 and
        // 257 colours: palettes of 1, 2, 4 and 8 bits, and one colour too many for a palette.
        PictureCase{"OneBit", 30, 15, 0, false, true, 3, 1},
        PictureCase{"TwoBits", 30, 15, 2, false, true, 3, 2},
        PictureCase{"FourBits", 30, 15, 14, false, true, 3, 4},
        PictureCase{"EightBits", 30, 15, 254, false, true, 3, 8},
        PictureCase{"Rgb", 30, 15, 255, false, true, 2, 8},
        // 32768 pixels wide: bands of 16 rows, drawn side by side.
        PictureCase{"WideBands", 2048, 6, 200, true, true, 3, 8},
        // 65536 pixels wide: bands of 8 rows, half of them starting inside a row of cells.
        PictureCase{"NarrowBandsRgb", 4096, 2, 4000, true, true, 2, 8},
        PictureCase{"NarrowBandsPalette", 4096, 2, 0, true, false, 3, 2}),
    [](const testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

#endif

#ifdef QUILLMERE_FAILING_DEFLATE

// 2048 x 8 cells: a picture of 32768 x 128 pixels, drawn in several bands side by side, with walls
// and ladders so that every row has something to compress.
std::vector<uint8_t> WideStage() {
  Stage stage = fixture::MakeBlankStage(2048, 8);
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t column = row % 3; column < 2048; column += 3) {
      EXPECT_TRUE(WriteCell(
          stage, Grid::kMap, column, row,
          MapCell::Of(static_cast<uint8_t>(1 + (column + row) % 20), row % 2 ? 0x02 : 0x00, 0, 0)
              .word));
    }
  }
  return fixture::BuildStageFile(stage);
}

// The program's streams with the failing deflate preloaded; fail_at 0 fails no call. The
// sanitizers' runtime would refuse a library loaded before it, which is harmless here.
CliStreams Preload(unsigned long fail_at, const std::string& count_file = "") {
  // An export that hangs is killed, and fails the test by its exit code; the library is preloaded
  // into the program only, not into timeout.
  std::string shell =
      "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\";";
  shell += "timeout -s KILL 120 env LD_PRELOAD='" QUILLMERE_FAILING_DEFLATE "'";
  shell += " QUILLMERE_DEFLATE_FAIL_AT=" + std::to_string(fail_at);
  if (!count_file.empty()) shell += " QUILLMERE_DEFLATE_COUNT='" + count_file + "'";
  CliStreams streams;
  streams.shell = shell + " ";
  return streams;
}

// The number of deflate calls of a successful export of the stage to a PNG file.
unsigned long DeflateCalls(const fixture::TempDir& dir, const std::string& in) {
  const std::string count = dir.File("count");
  const CliRun run = RunCli(dir, {"render", in, dir.File("whole.png")}, Preload(0, count));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::ifstream file(count);
  unsigned long calls = 0;
  file >> calls;
  std::filesystem::remove(dir.File("whole.png"));
  return calls;
}

// Where the failing call falls: the first, one in the middle of the picture, the last.
enum class FailingCall { kFirst, kMiddle, kLast };

class PngCompressorFails : public testing::TestWithParam<FailingCall> {
 protected:
  unsigned long FailAt(unsigned long calls) const {
    switch (GetParam()) {
      case FailingCall::kFirst:
        return 1;
      case FailingCall::kMiddle:
        return calls / 2 + 1;
      case FailingCall::kLast:
        return calls;
    }
    return 1;
  }
};

// The folder's entries besides the ones named.
std::vector<std::string> OtherEntries(const fixture::TempDir& dir,
                                      const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

TEST_P(PngCompressorFails, TheExportFailsWithAMessageAndLeavesNoPicture) {
  fixture::TempDir dir;
  const std::string in = dir.Write("wide.dat", WideStage());
  const unsigned long calls = DeflateCalls(dir, in);
  ASSERT_GE(calls, 3u) << "the export calls deflate too seldom to fail in the middle";
  const unsigned long fail_at = FailAt(calls);
  const std::vector<std::string> known = {"wide.dat", "count", "stdout", "stderr", "old.png"};

  // A new file: none is made.
  CliRun run = RunCli(dir, {"render", in, dir.File("new.png")}, Preload(fail_at));
  EXPECT_EQ(run.exit_code, 1) << "deflate call " << fail_at << " of " << calls << ": " << run.err;
  EXPECT_NE(run.err.find(in + ": the PNG picture could not be encoded"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.png")));
  EXPECT_EQ(OtherEntries(dir, known), std::vector<std::string>{});

  // An existing file: it keeps its bytes.
  const std::vector<uint8_t> old = {'o', 'l', 'd', '\n'};
  dir.Write("old.png", old);
  run = RunCli(dir, {"render", in, dir.File("old.png")}, Preload(fail_at));
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(fixture::SlurpFile(dir.File("old.png")), old);
  EXPECT_EQ(OtherEntries(dir, known), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Calls, PngCompressorFails,
                         testing::Values(FailingCall::kFirst, FailingCall::kMiddle,
                                         FailingCall::kLast),
                         [](const testing::TestParamInfo<FailingCall>& info) {
                           switch (info.param) {
                             case FailingCall::kFirst:
                               return std::string("First");
                             case FailingCall::kMiddle:
                               return std::string("Middle");
                             case FailingCall::kLast:
                               return std::string("Last");
                           }
                           return std::string();
                         });

#endif

}  // namespace
}  // namespace quillmere
