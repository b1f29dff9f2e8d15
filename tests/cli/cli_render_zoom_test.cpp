// quillmere-cli render --zoom and --overlay, run as the user runs them: the pictures are those the
// core draws at that step and with that overlay, in BMP and PNG, one file or a folder of them.
#include "cli_run.h"
#include "document/stage_reader.h"
#include "resources/resources.h"
#include "support/bmp_decoder.h"
#include "support/stage_builder.h"
#include "view/bmp_writer.h"
#include "view/overlay.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

// Built on the first call and kept until the program ends, so the many expected pictures share one
// set and the reference stays valid.
const Resources& SharedResources() {
  static const Resources resources;
  return resources;
}

// The picture the window shows at a step (and with an overlay), whole.
Surface ExpectedPicture(const std::vector<uint8_t>& file, ZoomStep zoom, Overlay overlay,
                        DisplayOptions options = {}, int view_w = 466, int view_h = 240) {
  const LoadResult loaded = ReadStage(file);
  EXPECT_EQ(loaded.status(), LoadStatus::kLoaded);
  // The step scales the map but not the view: 40 x 16 cells are 2560 x 1024 pixels at step 4, yet
  // at 1/16 they are 40 x 16 pixels and the view's 466 x 240 decides.
  const BufferSize size = ZoomedPictureSize(*loaded.stage, view_w, view_h, zoom);
  Surface picture(static_cast<int>(size.width), static_cast<int>(size.height));
  DrawZoomedPart({*loaded.stage, options, Selection{}, SharedResources(),
                  SharedResources().tile_means, nullptr, zoom, overlay},
                 picture);
  return picture;
}

std::vector<uint8_t> RichStage() {
  Stage stage = fixture::MakeRichStage();
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 2, 25));
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 4, 0, 7));  // no sprite
  return fixture::BuildStageFile(stage);
}

// A stage larger than the view at every step but the smallest.
std::vector<uint8_t> WideStage() {
  // At step 1 this is 640 x 256 pixels, past the default 466 x 240 view on both axes.
  Stage stage = fixture::MakeBlankStage(40, 16);
  for (uint32_t c = 0; c < 40; ++c) {
    for (uint32_t r = 0; r < 16; ++r) {
      // The values vary with column and row, so a shifted or swapped cell shows. c + r reaches 54,
      // so the first argument wraps from 51 to 0; c * 8 reaches 312 and wraps in the cast, column
      // 32 giving 0 again.
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, c, r,
                            MapCell::Of(static_cast<uint8_t>((c + r) % 52), r % 2 ? 0x20 : 0x08,
                                        static_cast<uint8_t>(c * 8), static_cast<uint8_t>(r))
                                .word));
    }
  }
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 3, 3, 22));
  // The second foe, at x = 500, lies right of the 466-pixel view, in a part that is drawn because
  // the picture is of the whole map.
  stage.foes = {FoeRecord{.x = 100, .y = 100}, FoeRecord{.x = 500, .y = 30}};
  stage.supplies = {SupplyRecord{.x = 300, .y = 200}};
  return fixture::BuildStageFile(stage);
}

// Goes through all the steps by index, passing each one's own ScaleText to --zoom, so a step added
// to ZoomStep is tested without a change here.
TEST(CliRenderZoom, DrawsTheCoresPictureAtEachStep) {
  fixture::TempDir dir;
  for (const auto& [name, file] :
       {std::pair{"rich", RichStage()}, std::pair{"wide", WideStage()}}) {
    const std::string in = dir.Write(std::string(name) + ".dat", file);
    for (int i = 0; i < ZoomStep::kCount; ++i) {
      const ZoomStep zoom = ZoomStep::FromIndex(i);
      const std::string out = dir.File("out.bmp");
      const CliRun run = RunCli(dir, {"render", in, out, "--zoom", zoom.ScaleText()});
      // The same out.bmp is written again at every step. Stopping on a failed run keeps the
      // picture of the step before from being compared.
      ASSERT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(out),
                                        ExpectedPicture(file, zoom, Overlay::kNone), 24),
                "")
          << name << " at --zoom " << zoom.ScaleText();
    }
  }
  // --zoom 1 is the picture without it, byte for byte.
  const std::string in = dir.Write("wide.dat", WideStage());
  // Both exit codes are asserted first because SlurpFile returns an optional, and two missing
  // files would compare equal.
  ASSERT_EQ(RunCli(dir, {"render", in, dir.File("a.bmp"), "--zoom", "1"}).exit_code, 0);
  ASSERT_EQ(RunCli(dir, {"render", in, dir.File("b.bmp")}).exit_code, 0);
  EXPECT_EQ(fixture::SlurpFile(dir.File("a.bmp")), fixture::SlurpFile(dir.File("b.bmp")));
}

TEST(CliRenderZoom, DrawsEachOverlayWithTheOtherOptions) {
  fixture::TempDir dir;
  const std::vector<uint8_t> file = WideStage();
  const std::string in = dir.Write("wide.dat", file);
  DisplayOptions no_sprites;
  no_sprites.markers = false;
  for (const Overlay overlay :
       {Overlay::kTerrain, Overlay::kMaterial, Overlay::kSlideSpeed, Overlay::kBoxKind}) {
    // One step below, at and above full size. In the 100 x 60 view the map is 80 x 32 pixels at
    // 1/8, so the view sets the size there; at 1 and 2 the map does.
    for (const char* scale : {"1/8", "1", "2"}) {
      const std::string out = dir.File("overlay.bmp");
      const CliRun run =
          RunCli(dir, {"render", in, out, "--overlay", std::string(OverlayName(overlay)), "--zoom",
                       scale, "--no-sprites", "--view", "100x60"});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(
          fixture::BitmapMismatch(
              fixture::SlurpFile(out),
              ExpectedPicture(file, *ZoomStep::FromScale(scale), overlay, no_sprites, 100, 60), 24),
          "")
          << OverlayName(overlay) << " at " << scale;
    }
  }
  // Naming "none" has to give the picture drawn with no overlay; a default ZoomStep stands for the
  // absent --zoom.
  ASSERT_EQ(RunCli(dir, {"render", in, dir.File("none.bmp"), "--overlay", "none"}).exit_code, 0);
  EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(dir.File("none.bmp")),
                                    ExpectedPicture(file, ZoomStep(), Overlay::kNone), 24),
            "");
}

TEST(CliRenderZoom, WritesPngAndFoldersOfPictures) {
  fixture::TempDir dir;
  const std::vector<uint8_t> file = WideStage();
  const std::string a = dir.Write("a.dat", file);
  const std::string b = dir.Write("b.dat", RichStage());
  std::filesystem::create_directory(dir.File("maps"));
  // With -o the output names come from the inputs: a.dat and b.dat become a.bmp and b.bmp in the
  // folder, which is made beforehand.
  CliRun run = RunCli(
      dir, {"render", "-o", dir.File("maps"), "--zoom", "1/4", "--overlay", "terrain", a, b});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fixture::BitmapMismatch(
                fixture::SlurpFile(dir.File("maps/a.bmp")),
                ExpectedPicture(file, *ZoomStep::FromScale("1/4"), Overlay::kTerrain), 24),
            "");
  EXPECT_EQ(fixture::BitmapMismatch(
                fixture::SlurpFile(dir.File("maps/b.bmp")),
                ExpectedPicture(RichStage(), *ZoomStep::FromScale("1/4"), Overlay::kTerrain), 24),
            "");
  run = RunCli(dir, {"render", a, dir.File("a.png"), "--zoom", "4", "--view", "30x20"});
  // The folder of BMP pictures has been checked by now, so a build without libpng loses just the
  // PNG half.
  if (run.err.find("not available in this build") != std::string::npos) {
    GTEST_SKIP() << "built without libpng";
  }
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto png = fixture::SlurpFile(dir.File("a.png"));
  ASSERT_TRUE(png);
  // Width and height are the big-endian numbers at bytes 16 and 20, so at least 24 bytes must be
  // there before PeekU32 reads them.
  ASSERT_GT(png->size(), 24u);
  // IHDR: 40 x 16 cells at 64 pixels.
  EXPECT_EQ(fixture::PeekU32(*png, 16), 2560u);
  EXPECT_EQ(fixture::PeekU32(*png, 20), 1024u);
  std::filesystem::create_directory(dir.File("png"));
  // A folder has no ending to choose by, so --format decides both the contents and the .png of the
  // name. No second skip is needed, as a build without PNG has left the test above.
  run = RunCli(dir, {"render", "-o", dir.File("png"), "--format", "png", "--zoom", "1/16", a});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto small = fixture::SlurpFile(dir.File("png/a.png"));
  ASSERT_TRUE(small);
  // 40 x 16 pixels, within the 466 x 240 view.
  EXPECT_EQ(fixture::PeekU32(*small, 16), 466u);
  EXPECT_EQ(fixture::PeekU32(*small, 20), 240u);
}

TEST(CliRenderZoom, RefusesStepsAndOverlaysItDoesNotHave) {
  fixture::TempDir dir;
  const std::string in = dir.Write("rich.dat", RichStage());
  const std::string out = dir.File("out.bmp");
  // Steps between, below and above those on offer, then overlay names: "Terrain" shows that,
  // unlike a file's ending, an overlay's name must match in case.
  for (const std::vector<std::string>& extra :
       std::vector<std::vector<std::string>>{{"--zoom", "3"},
                                             {"--zoom", "1/32"},
                                             {"--zoom", "16"},
                                             {"--zoom"},
                                             {"--overlay", "shape"},
                                             {"--overlay", "Terrain"},
                                             {"--overlay"}}) {
    // The extra arguments go last so that a bare --zoom or --overlay really has nothing after it
    // to take as its value.
    std::vector<std::string> args = {"render", in, out};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 2) << extra[0];
    EXPECT_TRUE(run.err.starts_with("usage: quillmere-cli render")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // A picture too large for a BMP file at 64 pixels a cell is refused, naming its size.
  const std::string wide =
      dir.Write("wide.dat", fixture::BuildStageFile(fixture::MakeBlankStage(100000, 1)));
  // The zoom alone makes this too large: 100 000 cells of 64 pixels are 6 400 000 wide, about 4.6
  // GB at 24 bits, while at step 1 the same stage is 1 600 000 wide and about 1.15 GB.
  const CliRun run = RunCli(dir, {"render", wide, out, "--zoom", "4"});
  // The step itself is valid, so this counts as a failed render, not as a usage error with code 2.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("6400000 x 240 pixels"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace quillmere
