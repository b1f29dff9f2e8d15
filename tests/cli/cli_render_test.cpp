// quillmere-cli render, run as the user runs it: the picture it writes is the renderer's back
// buffer, and every refusal and usage error has its exit code.
#include "cli_run.h"
#include "document/stage_reader.h"
#include "resources/resources.h"
#include "support/bmp_decoder.h"
#include "support/stage_builder.h"
#include "view/map_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

// What the window would hold for the stage in its back buffer.
Surface ExpectedPicture(const std::vector<uint8_t>& file, const DisplayOptions& options,
                        const Selection& selection, int view_w, int view_h) {
  // Parsing the same bytes the program is given, rather than taking the Stage they were built
  // from, gives both pictures one starting point.
  const LoadResult loaded = ReadStage(file);
  EXPECT_EQ(loaded.status(), LoadStatus::kLoaded);
  // On either axis the larger of map and view wins. At 16 pixels a cell the 5 x 3 map is 80 x 48,
  // so a 466 x 240 view gives 466 x 240 and a 30 x 20 view gives 80 x 48.
  const BufferSize size = BackBufferSize(*loaded.stage, view_w, view_h);
  // Whatever RenderMap leaves unpainted is compared as this light grey, so the colour is part of
  // the expected picture.
  Surface buffer(static_cast<int>(size.width), static_cast<int>(size.height),
                 MakeRgb(0xF0, 0xF0, 0xF0));
  RenderMap(*loaded.stage, options, selection, Resources(), buffer);
  return buffer;
}

// Adds two kEpMap cells to the rich stage, in opposite corners of its 5 x 3 map, and returns the
// file's bytes. Coordinates are column, then row: 4,0 is the last column of the top row.
std::vector<uint8_t> StageWithBoxesAndBanks() {
  Stage stage = fixture::MakeRichStage();
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 2, 25));
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 4, 0, 7));  // no sprite
  return fixture::BuildStageFile(stage);
}

// Runs with no options, so the values given to ExpectedPicture pin the defaults: a 466 x 240 view,
// 24 bits a pixel, default display options and no selection.
TEST(CliRender, WritesTheBackBufferAsABitmap) {
  fixture::TempDir dir;
  const std::vector<uint8_t> file = StageWithBoxesAndBanks();
  const std::string in = dir.Write("rich.dat", file);
  const CliRun run = RunCli(dir, {"render", in, dir.File("out.bmp")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // BitmapMismatch gives an empty string when the pictures agree; comparing it with "" puts its
  // text in the failure message otherwise.
  EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(dir.File("out.bmp")),
                                    ExpectedPicture(file, {}, {}, 466, 240), 24),
            "");
}

// Two runs cover the options between them. Each DisplayOptions and Selection built here has to
// mirror the flags of its run, or the expected picture is of something else.
TEST(CliRender, OptionsSelectionViewAndDepthAreThoseOfTheWindow) {
  fixture::TempDir dir;
  const std::vector<uint8_t> file = StageWithBoxesAndBanks();
  const std::string in = dir.Write("rich.dat", file);
  DisplayOptions appearance;
  appearance.appearance = true;
  appearance.boxes = false;
  Selection cell;
  // The selected cell is the one StageWithBoxesAndBanks set to 7, so the selection and that value
  // are drawn in the same place.
  cell.selection_mode = kCellSelected;
  cell.selected_cell_x = 4;
  cell.selected_cell_y = 0;
  CliRun run = RunCli(dir, {"render", in, dir.File("a.bmp"), "--appearance", "--no-boxes",
                            "--select-cell", "4,0", "--view", "100x50", "--bpp", "8"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(dir.File("a.bmp")),
                                    ExpectedPicture(file, appearance, cell, 100, 50), 8),
            "");

  // The markers field is the counterpart of --no-sprites, although the names differ.
  DisplayOptions plain;
  plain.markers = false;
  plain.moving_terrain = false;
  Selection object;
  object.selection_mode = kObjectSelected;
  // The flag's 3,1 is kind, then index: 3 has to select kTabBoss, and 1 the object at that index.
  object.selected_object_kind = kTabBoss;
  object.selected_object_index = 1;
  run = RunCli(dir, {"render", in, dir.File("b.bmp"), "--no-sprites", "--no-moving-terrain",
                     "--select-object", "3,1", "--bpp", "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(dir.File("b.bmp")),
                                    ExpectedPicture(file, plain, object, 466, 240), 1),
            "");
}

// The upper-case ending checks that the format is chosen without regard to case.
TEST(CliRender, PngForAnOutputEndingInPng) {
  fixture::TempDir dir;
  const std::string in = dir.Write("rich.dat", StageWithBoxesAndBanks());
  const CliRun run = RunCli(dir, {"render", in, dir.File("out.PNG"), "--view", "30x20"});
  // Looked at before the exit code, so that a build that cannot write PNG skips the test instead
  // of failing it.
  if (run.err.find("not available in this build") != std::string::npos) {
    GTEST_SKIP() << "built without libpng";
  }
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto png = fixture::SlurpFile(dir.File("out.PNG"));
  ASSERT_TRUE(png);
  // The checks below read up to byte 23: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
  // then width at 16 and height at 20. ASSERT stops the test before a shorter file is indexed.
  ASSERT_GT(png->size(), 24u);
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png->begin()));
  // IHDR: the 5 x 3 map is 80 x 48 pixels, larger than the 30 x 20 view.
  EXPECT_EQ(fixture::PeekU32(*png, 16), 80u);
  EXPECT_EQ(fixture::PeekU32(*png, 20), 48u);
}

// What an output's name and --format make render write: a picture is never written under an
// ending that is not its format.
struct FormatCase {
  std::string out;  // the output's name in the test's folder, or "-"
  // Arguments put after the others as they stand; empty when the name alone has to decide.
  std::vector<std::string> format;
  std::string magic;  // the first bytes written; empty: refused with exit code 2, nothing written
};

// GoogleTest finds this by its name and uses it to show the parameter, so a failing case reads
// like "map.jpg --format png".
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.out;
  for (const std::string& arg : c.format) *out << ' ' << arg;
}

class CliRenderFormat : public ::testing::TestWithParam<FormatCase> {};

const std::string kBmpMagic = "BM";
// None of the eight signature bytes is zero, so building the string from a literal keeps them all.
// The P ends the \x89 escape because it is not a hexadecimal digit.
const std::string kPngMagic = "\x89PNG\r\n\x1A\n";

TEST_P(CliRenderFormat, WritesTheFormatTheNameOrFormatSays) {
  const FormatCase& c = GetParam();
  fixture::TempDir dir;
  const std::string in = dir.Write("rich.dat", StageWithBoxesAndBanks());
  // The dash must reach the program as it is; joined to the folder it would name a file.
  const std::string out = c.out == "-" ? "-" : dir.File(c.out);
  std::vector<std::string> args = {"render", in, out, "--view", "30x20"};
  args.insert(args.end(), c.format.begin(), c.format.end());
  const CliRun run = RunCli(dir, args);
  // Limited to the cases that expect PNG: a BMP or refused case that printed this message would
  // still go through the checks below.
  if (c.magic == kPngMagic && run.err.find("not available in this build") != std::string::npos) {
    GTEST_SKIP() << "built without libpng";
  }
  // For "-" the picture is what RunCli caught from standard output; otherwise it is read back from
  // the file. A missing file becomes an empty string, which fails the magic check rather than
  // being dereferenced.
  std::string written = run.out;
  if (out != "-") {
    const auto bytes = fixture::SlurpFile(out);
    written = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  // Needs its own branch because starts_with is true for an empty prefix, so a refused case would
  // pass the check of the bytes below.
  if (c.magic.empty()) {
    EXPECT_EQ(run.exit_code, 2);
    // The refusal has to quote the output's full path and mention both endings that would be
    // accepted.
    EXPECT_TRUE(run.err.find("quillmere-cli render: the name " + out) != std::string::npos)
        << run.err;
    EXPECT_TRUE(run.err.find(".bmp") != std::string::npos &&
                run.err.find(".png") != std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  } else {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(written.starts_with(c.magic)) << written.substr(0, 8);
  }
}

// The last ending counts, so map.png.txt is refused, and mappng has none at all. --format settles
// a name with an unknown ending or no ending, but may not contradict .bmp or .png.
INSTANTIATE_TEST_SUITE_P(
    Names, CliRenderFormat,
    ::testing::Values(FormatCase{"map.bmp", {}, kBmpMagic}, FormatCase{"map.BMP", {}, kBmpMagic},
                      FormatCase{"map.png", {}, kPngMagic}, FormatCase{"map.Png", {}, kPngMagic},
                      FormatCase{"map.jpg", {}, ""}, FormatCase{"map.jpeg", {}, ""},
                      FormatCase{"map", {}, ""}, FormatCase{"map.png.txt", {}, ""},
                      FormatCase{"mappng", {}, ""},
                      FormatCase{"map.jpg", {"--format", "png"}, kPngMagic},
                      FormatCase{"map", {"--format", "bmp"}, kBmpMagic},
                      FormatCase{"map.png", {"--format", "png"}, kPngMagic},
                      FormatCase{"map.png", {"--format", "bmp"}, ""},
                      FormatCase{"map.BMP", {"--format", "png"}, ""},
                      // Standard output is BMP unless --format says otherwise.
                      FormatCase{"-", {}, kBmpMagic},
                      FormatCase{"-", {"--format", "png"}, kPngMagic}));

TEST(CliRender, UsageErrors) {
  fixture::TempDir dir;
  const std::string in = dir.Write("rich.dat", StageWithBoxesAndBanks());
  const std::string out = dir.File("out.bmp");
  const std::string usage = "usage: quillmere-cli render";
  const std::string in_map = in + ": cell ";
  const std::string in_stage = in + ": object ";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the start of a line of stderr
  };
  // Columns run 0 to 4 and rows 0 to 2, so 5,0 and 0,3 are the first cells outside. They are well
  // formed and get a message naming the stage file, while -1,0 cannot be a cell and gets the usage
  // text. Objects are split the same way: kind 5 is a usage error, index 3 of kind 0 is looked up
  // in the stage.
  const std::vector<Case> cases = {
      {{"render", in}, usage},
      {{"render", in, out, "extra"}, usage},
      {{"render", in, out, "--colour"}, "quillmere-cli render: '--colour' is not an option"},
      {{"render", in, out, "--bpp", "16"}, usage},
      {{"render", in, out, "--bpp"}, usage},
      {{"render", in, out, "--view", "0x240"}, usage},
      {{"render", in, out, "--view", "466"}, usage},
      {{"render", in, out, "--select-cell", "5,0"}, in_map + "5,0 is not in the map of 5 x 3"},
      {{"render", in, out, "--select-cell", "0,3"}, in_map + "0,3 is not in the map"},
      {{"render", in, out, "--select-cell", "-1,0"}, usage},
      {{"render", in, out, "--select-object", "5,0"}, usage},
      {{"render", in, out, "--select-object", "0,3"}, in_stage + "0,3 is not in the stage"},
      {{"render", in, out, "--select-object", "3,x"}, usage},
      {{"render", in, out, "--select-cell", "0,0", "--select-object", "0,0"}, usage},
      {{"render", in, dir.File("out.png"), "--bpp", "8"}, usage},
      {{"render", "-o", dir.path(), "--format", "gif", in}, usage},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.exit_code, 2) << c.args.back();
    // The message may open stderr or any later line, but text in the middle of a line does not
    // count.
    EXPECT_TRUE(run.err.starts_with(c.message) ||
                run.err.find("\n" + c.message) != std::string::npos)
        << c.args.back() << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.args.back();
  }
}

// These command lines are well formed and the input or the picture is at fault, hence exit code 1
// where UsageErrors expects 2.
TEST(CliRender, RefusedFiles) {
  fixture::TempDir dir;
  const std::vector<uint8_t> good = StageWithBoxesAndBanks();
  std::vector<uint8_t> bad_magic = good;
  bad_magic[0] = 'Y';
  struct Case {
    std::string in;
    std::vector<std::string> extra;
    // An empty string is found in any text, so a case that leaves this empty checks the exit code
    // and the absent output, not the wording.
    std::string message;  // a part of what stderr says
  };
  // For the wide stage, 6 400 000 pixels of 3 bytes make a row of 19 200 000 bytes; 240 rows make
  // 4 608 000 000, above the 4 294 967 296 of 32 bits. The height of 240 comes from the view, as
  // one row of cells is 16 pixels high.
  const std::vector<Case> cases = {
      {dir.File("missing.dat"), {}, kOpenFailedMessage},
      {dir.Write("magic.dat", bad_magic), {}, kBadMagicMessage},
      {dir.Write("short.dat", fixture::Truncated(good, 300)), {}, ""},
      // 6 400 000 x 240 pixels: more than the 4 GiB a BMP file can hold at 24 bits.
      {dir.Write("wide.dat", fixture::BuildStageFile(fixture::MakeBlankStage(400000, 1))),
       {},
       "a picture of 6400000 x 240 pixels at 24 bits per pixel is larger than a BMP file can "
       "describe"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", c.in, dir.File("out.bmp")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 1) << c.in;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bmp"))) << c.in;
  }
}

TEST(CliRender, UnwritableOutputIsRefusedWithoutAFile) {
  fixture::TempDir dir;
  const std::string in = dir.Write("rich.dat", StageWithBoxesAndBanks());
  // The input is good and the name ends in .bmp, so the folders that do not exist are what the run
  // has to fail on.
  const std::string out = dir.File("no/such/folder/out.bmp");
  const CliRun run = RunCli(dir, {"render", in, out});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(run.err.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace quillmere
