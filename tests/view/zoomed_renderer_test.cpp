// The map drawn at each zoom step: at 16 pixels the window's picture, at 32 and 64 its pixels
// repeated, below 16 one colour a cell that is the mean of the cell's 16-pixel picture, dots of
// the tab colours, the selection always visible, grid lines from 8 pixels on, the display options
// at every step; and any part drawn alone is that part of the whole picture.
#include "view/zoomed_renderer.h"

#include "support/stage_builder.h"
#include "view/back_buffer.h"
#include "view/map_renderer.h"
#include "view/marker_index.h"
#include "view/tile_means.h"
#include "zoom_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using testing_zoom::MakeZoomCase;
using testing_zoom::SharedResources;
using testing_zoom::SourceOf;
using testing_zoom::WholePicture;
using testing_zoom::ZoomCase;

constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kOrange = MakeRgb(255, 127, 0);

ZoomStep Step(int cell_pixels) { return *ZoomStep::FromCellPixels(cell_pixels); }

// The picture of a stage at a step, of the map's size (or at least the view's).
Surface Draw(const Stage& stage, ZoomStep zoom, DisplayOptions options = {},
             Selection selection = {}, Overlay overlay = Overlay::kNone, int view_width = 0,
             int view_height = 0) {
  const BufferSize size = ZoomedPictureSize(stage, view_width, view_height, zoom);
  Surface picture(static_cast<int>(size.width), static_cast<int>(size.height), MakeRgb(1, 2, 3));
  DrawZoomedPart(ZoomedSource{stage, options, selection, SharedResources(),
                              SharedResources().tile_means, nullptr, zoom, overlay},
                 picture);
  return picture;
}

// The 16-pixel picture as the window draws it into its back buffer.
Surface WindowPicture(const Stage& stage, DisplayOptions options, Selection selection) {
  const BufferSize size = BackBufferSize(stage, 0, 0);
  Surface picture(static_cast<int>(size.width), static_cast<int>(size.height), kBackBufferGround);
  RenderMap(stage, options, selection, SharedResources(), picture);
  return picture;
}

// --- 16 pixels -----------------------------------------------------------------------------------

TEST(DrawZoomedPart, AtSixteenPixelsIsTheWindowsPicture) {
  std::mt19937 random(2024);
  for (int i = 0; i < 300; ++i) {
    ZoomCase zc = MakeZoomCase(random, ZoomStep::kStartIndex);
    zc.overlay = Overlay::kNone;
    Surface window(static_cast<int>(zc.width), static_cast<int>(zc.height), kBackBufferGround);
    RenderMap(zc.stage, zc.options, zc.selection, SharedResources(), window);
    const Surface zoomed = WholePicture(zc);
    ASSERT_EQ(zoomed.pixels(), window.pixels()) << "case " << i;
  }
}

// --- 32 and 64 pixels: pixel repeats -------------------------------------------------------------

struct RepeatCase {
  const char* name;
  Stage stage;
};

std::vector<RepeatCase> RepeatStages() {
  std::vector<RepeatCase> stages;
  stages.push_back({"rich", fixture::MakeRichStage()});
  Stage boxes = fixture::MakeBlankStage(9, 6);
  // Every sprite kind, one without a sprite, a 4 x 4 sprite cut off above the map and a dropped
  // one in the bottom row.
  const uint16_t kinds[] = {0, 2, 4, 5, 18, 19, 20, 21, 22, 24, 25, 27, 28, 30, 31, 32, 33, 7};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_TRUE(WriteCell(boxes, Grid::kEpMap, static_cast<uint32_t>(i % 9),
                          static_cast<uint32_t>(i / 9 * 3), kinds[i]));
  }
  EXPECT_TRUE(WriteCell(boxes, Grid::kEpMap, 0, 5, 22));
  EXPECT_TRUE(WriteCell(boxes, Grid::kEpMap, 5, 0, 25));
  for (uint32_t c = 0; c < 9; ++c) {
    EXPECT_TRUE(WriteCell(
        boxes, Grid::kMap, c, 1,
        MapCell::Of(static_cast<uint8_t>(c * 5), 0x20, 0xFF, static_cast<uint8_t>(c)).word));
  }
  boxes.foes = {FoeRecord{.x = 0, .y = 0}, FoeRecord{.x = 143, .y = 95}, FoeRecord{.x = 70}};
  boxes.bosses = {BossRecord{.x = 70, .y = 3}};
  stages.push_back({"boxes", std::move(boxes)});
  Stage moving = fixture::MakeBlankStage(6, 5);
  fixture::SetBank(moving, 3, BankHeader{1, 1, 4, 3, 0, 0, 0, 0},
                   {{0, 0, 1, 0xFF}, {1, 0, 60, 0}, {5, 4, 27, 0x81}});
  stages.push_back({"moving terrain", std::move(moving)});
  return stages;
}

TEST(RepeatedSteps, AreThePixelsOfTheSixteenPixelPictureRepeated) {
  const DisplayOptions option_sets[] = {
      {},                           // collision view, everything shown
      {true, true, true, true},     // appearance view
      {false, false, false, true},  // no boxes, no markers
      {false, true, true, false},   // no moving terrain
  };
  Selection cell;
  cell.selection_mode = kCellSelected;
  cell.selected_cell_x = 1;
  cell.selected_cell_y = 1;
  Selection object;
  object.selection_mode = kObjectSelected;
  object.selected_object_kind = kTabFoe;
  object.selected_object_index = 1;
  for (const RepeatCase& rc : RepeatStages()) {
    for (const DisplayOptions& options : option_sets) {
      for (const Selection& selection : {Selection{}, cell, object}) {
        for (const Overlay overlay : {Overlay::kNone, Overlay::kTerrain, Overlay::kBoxKind}) {
          const Surface sixteen = overlay == Overlay::kNone
                                      ? WindowPicture(rc.stage, options, selection)
                                      : Draw(rc.stage, Step(16), options, selection, overlay);
          for (const int f : {2, 4}) {
            const Surface zoomed = Draw(rc.stage, Step(16 * f), options, selection, overlay);
            ASSERT_EQ(zoomed.width(), sixteen.width() * f);
            ASSERT_EQ(zoomed.height(), sixteen.height() * f);
            for (int y = 0; y < zoomed.height(); ++y) {
              for (int x = 0; x < zoomed.width(); ++x) {
                ASSERT_EQ(zoomed.pixel(x, y), sixteen.pixel(x / f, y / f))
                    << rc.name << " at " << 16 * f << " pixels, overlay " << OverlayName(overlay)
                    << ", appearance " << options.appearance << " at " << x << "," << y;
              }
            }
          }
        }
      }
    }
  }
}

// --- Any part is that part of the whole ----------------------------------------------------------

TEST(DrawZoomedPart, APartDrawnAloneIsThatPartOfTheWholePictureAtEveryStep) {
  std::mt19937 random(20261226);
  for (int i = 0; i < 1400; ++i) {
    const ZoomCase zc = MakeZoomCase(random, i % ZoomStep::kCount);
    const Surface whole = WholePicture(zc);
    const BufferSize covered = MarkerPictureSize({zc.width, zc.height}, zc.zoom);
    const MarkerIndex markers(zc.stage, covered.width, covered.height);
    // The whole picture drawn with the markers' index is the same as without it.
    ASSERT_EQ(WholePicture(zc, &markers).pixels(), whole.pixels()) << "case " << i;
    for (const MarkerIndex* index : {static_cast<const MarkerIndex*>(nullptr), &markers}) {
      Surface part(static_cast<int>(zc.right - zc.left), static_cast<int>(zc.bottom - zc.top),
                   MakeRgb(7, 7, 7));
      part.SetOrigin(zc.left, zc.top);
      DrawZoomedPart(SourceOf(zc, index), part);
      for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
          ASSERT_EQ(part.pixel(x, y),
                    whole.pixel(static_cast<int>(zc.left + x), static_cast<int>(zc.top + y)))
              << "case " << i << " at " << zc.zoom.cell_pixels() << " pixels a cell, overlay "
              << OverlayName(zc.overlay) << (index ? ", with" : ", without") << " the index ("
              << zc.stage.map_width << " x " << zc.stage.map_height << " cells, picture "
              << zc.width << " x " << zc.height << ", part " << zc.left << "," << zc.top << " to "
              << zc.right << "," << zc.bottom << ") at " << zc.left + x << "," << zc.top + y;
        }
      }
    }
  }
}

TEST(ZoomedSelectionOutline, TheSelectionChangesNoPixelOutsideItsOutline) {
  std::mt19937 random(77);
  int outlined = 0;
  for (int i = 0; i < 700; ++i) {
    ZoomCase zc = MakeZoomCase(random, i % ZoomStep::kCount);
    const Surface with = WholePicture(zc);
    const Selection selection = zc.selection;
    zc.selection = Selection{};
    const Surface without = WholePicture(zc);
    const std::optional<PictureRect> outline = ZoomedSelectionOutline(zc.stage, selection, zc.zoom);
    bool differs = false;
    for (int y = 0; y < with.height(); ++y) {
      for (int x = 0; x < with.width(); ++x) {
        if (with.pixel(x, y) == without.pixel(x, y)) continue;
        differs = true;
        ASSERT_TRUE(outline.has_value()) << "case " << i;
        ASSERT_TRUE(x >= outline->left && x < outline->right && y >= outline->top &&
                    y < outline->bottom)
            << "case " << i << " at " << zc.zoom.cell_pixels() << " pixels, " << x << "," << y;
      }
    }
    if (differs) ++outlined;
  }
  EXPECT_GT(outlined, 150);
}

// --- Below 16 pixels: the cells' colours ---------------------------------------------------------

// The mean colour of the 15 x 15 pixels inside the grid lines of cell (column, screen row) of a
// 16-pixel picture, rounded to the nearest.
Rgb MeanInsideGrid(const Surface& picture, int column, int screen_row) {
  uint64_t r = 0, g = 0, b = 0;
  for (int y = 1; y < 16; ++y) {
    for (int x = 1; x < 16; ++x) {
      const Rgb c = picture.pixel(16 * column + x, 16 * screen_row + y);
      r += RedOf(c);
      g += GreenOf(c);
      b += BlueOf(c);
    }
  }
  auto mean = [](uint64_t total) { return static_cast<uint8_t>((2 * total + 225) / 450); };
  return MakeRgb(mean(r), mean(g), mean(b));
}

// The colour a small step gives cell (column, screen row): at 1 pixel its one pixel; at 2 and 4
// every pixel of its square alike; at 8 every pixel inside its grid lines alike, which are black.
Rgb SmallCellColour(const Stage& stage, ZoomStep zoom, int column, int screen_row,
                    DisplayOptions options = {}) {
  const Surface picture = Draw(stage, zoom, options);
  const int z = zoom.cell_pixels();
  const int grid = z >= 8 ? 1 : 0;
  const Rgb colour = picture.pixel(z * column + grid, z * screen_row + grid);
  for (int y = 0; y < z; ++y) {
    for (int x = 0; x < z; ++x) {
      const bool on_grid = grid && (x == 0 || y == 0);
      EXPECT_EQ(picture.pixel(z * column + x, z * screen_row + y), on_grid ? kBlack : colour)
          << z << " pixels, cell " << column << "," << screen_row << " pixel " << x << "," << y;
    }
  }
  return colour;
}

TEST(SmallSteps, ACellIsTheMeanOfItsSixteenPixelPictureInsideTheGrid) {
  // Walls, slopes, platforms, ladders, spikes, lava, the "?" of an unknown terrain and shape; the
  // flag bits take no part.
  const uint32_t words[] = {
      MapCell::Of(0, 0x00, 0, 0).word,  MapCell::Of(1, 0x00, 0, 0).word,
      MapCell::Of(2, 0x20, 0, 0).word,  MapCell::Of(14, 0x08, 0, 0).word,
      MapCell::Of(26, 0x02, 0, 0).word, MapCell::Of(39, 0x22, 0, 0).word,
      MapCell::Of(0, 0x10, 0, 0).word,  MapCell::Of(1, 0x0C, 0, 0).word,
      MapCell::Of(9, 0x40, 0, 0).word,  MapCell::Of(5, 0x06, 0, 0).word,
      MapCell::Of(60, 0x00, 0, 0).word, MapCell::Of(51, 0x18, 0, 0).word,
  };
  for (const uint32_t word : words) {
    Stage stage = fixture::MakeBlankStage(1, 1);
    (*stage.map_cells)[0] = word;
    const Rgb expected = MeanInsideGrid(WindowPicture(stage, {}, {}), 0, 0);
    (*stage.map_cells)[0] = word | 0xFFFFu;
    for (const int z : {1, 2, 4, 8}) {
      EXPECT_EQ(SmallCellColour(stage, Step(z), 0, 0), expected)
          << std::hex << word << std::dec << " at " << z << " pixels";
    }
  }
  // Two of them written out: the empty cell is white, and the grey wall of the ground row is the
  // atlas's grey.
  Stage stage = fixture::MakeBlankStage(2, 1);
  (*stage.map_cells)[1] = MapCell::Of(1, 0, 0, 0).word;
  EXPECT_EQ(SmallCellColour(stage, Step(1), 0, 0), kWhite);
  EXPECT_EQ(SmallCellColour(stage, Step(1), 1, 0),
            MeanInsideGrid(WindowPicture(stage, {}, {}), 1, 0));
}

TEST(SmallSteps, AnAppearanceCellIsTheMeanOfItsThreeLayers) {
  const struct {
    uint32_t submap0, submap1, submap2;
  } cells[] = {
      {kEmptyAppearance, kEmptyAppearance, kEmptyAppearance},  // white
      {kEmptyAppearance, kEmptyAppearance, 0},                 // all (0x78, 0x56, 0x34)
      {0x100, kEmptyAppearance, kEmptyAppearance},             // a 4 x 4 square on white
      {0x100, 0x12345678, 0x9ABCDEF0},
      {kEmptyAppearance, 0x10000, 0},
  };
  DisplayOptions appearance;
  appearance.appearance = true;
  for (const auto& c : cells) {
    Stage stage = fixture::MakeBlankStage(1, 1);
    (*stage.submaps[0].cells)[0] = c.submap0;
    (*stage.submaps[1].cells)[0] = c.submap1;
    (*stage.submaps[2].cells)[0] = c.submap2;
    const Rgb expected = MeanInsideGrid(WindowPicture(stage, appearance, {}), 0, 0);
    for (const int z : {1, 2, 4, 8}) {
      EXPECT_EQ(SmallCellColour(stage, Step(z), 0, 0, appearance), expected) << z;
    }
  }
  Stage stage = fixture::MakeBlankStage(1, 1);
  (*stage.submaps[2].cells)[0] = 0;
  EXPECT_EQ(SmallCellColour(stage, Step(1), 0, 0, appearance), MakeRgb(0x78, 0x56, 0x34));
}

TEST(SmallSteps, BoxSpritesAreTheMeansOfTheirCellsAndANumberIsBlack) {
  // A 4 x 4 sprite over the whole map, and a T, a 3 x 1 and a box without a sprite elsewhere.
  Stage stage = fixture::MakeBlankStage(8, 6);
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 0, 22));
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 4, 1, 25));
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 4, 5, 27));
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 7, 0, 7));
  const Surface window = WindowPicture(stage, {}, {});
  for (const int z : {1, 2, 4, 8}) {
    for (int screen_row = 0; screen_row < 6; ++screen_row) {
      for (int column = 0; column < 8; ++column) {
        const Rgb got = SmallCellColour(stage, Step(z), column, screen_row);
        // The numbered box's cell (its number a text over white at 16 pixels) is black.
        const Rgb expected =
            column == 7 && screen_row == 5 ? kBlack : MeanInsideGrid(window, column, screen_row);
        EXPECT_EQ(got, expected) << z << " pixels, cell " << column << "," << screen_row;
      }
    }
  }
}

TEST(SmallSteps, OverlappingBoxesEndAsAtSixteenPixels) {
  // Sprites over each other across columns and within one column, and boxes without a sprite
  // under and over them: each cell ends with the colour the 16-pixel picture gives it.
  Stage stage = fixture::MakeBlankStage(9, 8);
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 0, 22));  // 4 x 4
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 2, 1, 5));   // 3 x 3 over its right half
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 2, 3, 31));  // 3 x 3 above it, in the same column
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 1, 2, 2));   // 2 x 2 under both
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 3, 2, 7));   // no sprite, over the 3 x 3
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 4, 6, 25));  // a T reaching below its cell
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 5, 5, 28));  // 1 x 3 over the T
  const Surface window = WindowPicture(stage, {}, {});
  for (const int z : {1, 2, 4, 8}) {
    for (int screen_row = 0; screen_row < 8; ++screen_row) {
      for (int column = 0; column < 9; ++column) {
        const bool numbered = column == 3 && screen_row == 5;
        const Rgb expected = numbered ? kBlack : MeanInsideGrid(window, column, screen_row);
        EXPECT_EQ(SmallCellColour(stage, Step(z), column, screen_row), expected)
            << z << " pixels, cell " << column << "," << screen_row;
      }
    }
  }
}

TEST(SmallSteps, MovingTerrainIsTheMeanOfItsOutlinedCellWithTheBlocksOutlined) {
  // The bank's block covers columns 1 to 4 and rows 1 to 3 from the bottom (screen rows 1 to 3);
  // its entries are a wall and a "?" inside it, away from its outline, and a platform beyond it.
  Stage stage = fixture::MakeBlankStage(6, 5);
  fixture::SetBank(stage, 3, BankHeader{1, 1, 4, 3, 0, 0, 0, 0},
                   {{1, 1, 1, 0}, {2, 1, 60, 0}, {4, 3, 27, 0}});
  const Surface window = WindowPicture(stage, {}, {});
  for (const auto& [column, screen_row] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{5, 0}}) {
    EXPECT_EQ(SmallCellColour(stage, Step(4), column, screen_row),
              MeanInsideGrid(window, column, screen_row))
        << column << "," << screen_row;
  }
  // The block at 4 pixels a cell is the picture's rows 4 to 16 and columns 4 to 20, its 1-pixel
  // outline magenta.
  const Surface picture = Draw(stage, Step(4));
  const Rgb magenta = MakeRgb(255, 0, 255);
  for (int x = 4; x < 20; ++x) {
    EXPECT_EQ(picture.pixel(x, 4), magenta) << x;
    EXPECT_EQ(picture.pixel(x, 15), magenta) << x;
  }
  for (int y = 4; y < 16; ++y) {
    EXPECT_EQ(picture.pixel(4, y), magenta) << y;
    EXPECT_EQ(picture.pixel(19, y), magenta) << y;
  }
  // Neither in the appearance view nor without the option.
  DisplayOptions appearance;
  appearance.appearance = true;
  DisplayOptions hidden;
  hidden.moving_terrain = false;
  for (const DisplayOptions& options : {appearance, hidden}) {
    const Surface without = Draw(stage, Step(4), options);
    EXPECT_EQ(without.pixel(4 * 2 + 1, 4 * 2 + 1), kWhite);
    EXPECT_EQ(without.pixel(4, 4), kWhite);
  }
}

TEST(SmallSteps, BoxesOverMovingTerrainAndBeyondTheMapEndAsAtSixteenPixels) {
  // A 6 x 5 map in a view of 9 x 7 cells. The bank's block covers columns 1 to 4 and rows 1 to 3
  // from the bottom, its moving cells (2, 2), (3, 2) and (5, 4). Boxes lie over a moving cell, over
  // the block's corner and its top and right edges, and reach beyond the map's right edge and below
  // its bottom edge, onto the ground; each cell ends with the colour the 16-pixel picture gives it.
  Stage stage = fixture::MakeBlankStage(6, 5);
  fixture::SetBank(stage, 3, BankHeader{1, 1, 4, 3, 0, 0, 0, 0},
                   {{1, 1, 1, 0}, {2, 1, 60, 0}, {4, 3, 27, 0}});
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 2, 2, 0));   // 1 x 1 over a moving cell
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 1, 1, 4));   // 1 x 1 over the block's corner
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 2, 3, 27));  // 3 x 1 along its top edge
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 4, 0, 5));   // 3 x 3 over its right edge and beyond
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 0, 25));  // a T reaching below the map
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 5, 4, 7));   // no sprite, over a moving cell
  constexpr int kColumns = 9, kRows = 7;
  const BufferSize size = BackBufferSize(stage, 16 * kColumns, 16 * kRows);
  Surface window(static_cast<int>(size.width), static_cast<int>(size.height), kBackBufferGround);
  RenderMap(stage, {}, {}, SharedResources(), window);
  for (const int z : {1, 2, 4, 8}) {
    const Surface picture = Draw(stage, Step(z), {}, {}, Overlay::kNone, z * kColumns, z * kRows);
    for (int screen_row = 0; screen_row < kRows; ++screen_row) {
      for (int column = 0; column < kColumns; ++column) {
        // The block's edge cells that no box covers keep its line over their colour.
        const bool lined = (column == 1 && (screen_row == 1 || screen_row == 2)) ||
                           (screen_row == 3 && (column == 2 || column == 3));
        if (lined) continue;
        const bool numbered = column == 5 && screen_row == 0;
        const Rgb expected = numbered ? kBlack : MeanInsideGrid(window, column, screen_row);
        // Inside the map at 8 pixels a cell the top row and the left column are the grid's.
        const int grid = z >= 8 && column < 6 && screen_row < 5 ? 1 : 0;
        for (int y = grid; y < z; ++y) {
          for (int x = grid; x < z; ++x) {
            EXPECT_EQ(picture.pixel(z * column + x, z * screen_row + y), expected)
                << z << " pixels, cell " << column << "," << screen_row << " pixel " << x << ","
                << y;
          }
        }
      }
    }
  }
}

TEST(SmallSteps, GridLinesOnlyFromEightPixelsACell) {
  const Stage stage = fixture::MakeBlankStage(4, 3);
  for (const int z : {1, 2, 4}) {
    const Surface picture = Draw(stage, Step(z));
    for (const Rgb pixel : picture.pixels()) ASSERT_EQ(pixel, kWhite) << z;
  }
  const Surface picture = Draw(stage, Step(8));
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool line = x % 8 == 0 || y % 8 == 0;
      ASSERT_EQ(picture.pixel(x, y), line ? kBlack : kWhite) << x << "," << y;
    }
  }
}

// --- Dots and the selection ----------------------------------------------------------------------

// One object of each kind in a row across a 40 x 4 map, two cells apart, a foe under the boss.
Stage DotStage() {
  Stage stage = fixture::MakeBlankStage(40, 4);
  stage.foes = {FoeRecord{.x = 40, .y = 24}, FoeRecord{.x = 520, .y = 24}};
  stage.eps = {EventPointRecord{.x = 136, .y = 24}};
  stage.supplies = {SupplyRecord{.x = 232, .y = 24}};
  stage.bosses = {BossRecord{.x = 328, .y = 24}, BossRecord{.x = 520, .y = 24}};
  stage.spcobjs = {SpcobjRecord{.x = 424, .y = 24}};
  return stage;
}

TEST(SmallSteps, ObjectsAreDotsOfAtLeastThreePixelsInTheirTabColours) {
  const Stage stage = DotStage();
  const struct {
    uint32_t x;
    Rgb colour;
  } dots[] = {
      {40, MakeRgb(255, 0, 0)},  {136, MakeRgb(255, 255, 0)},
      {232, MakeRgb(0, 0, 255)}, {328, MakeRgb(255, 0, 255)},
      {424, MakeRgb(0, 255, 0)}, {520, MakeRgb(255, 0, 255)},  // the boss over the foe
  };
  for (const int z : {1, 2, 4, 8}) {
    const Surface picture = Draw(stage, Step(z));
    const int half = z == 8 ? 2 : 1;
    // The object's picture point: its coordinates in 16-pixel pixels scaled down, y counted from
    // the top (4 cells of 16 pixels, less 24).
    const int64_t cy = (64 - 24) * z / 16;
    for (const auto& dot : dots) {
      const int64_t cx = int64_t{dot.x} * z / 16;
      for (int64_t y = cy - half; y <= cy + half; ++y) {
        for (int64_t x = cx - half; x <= cx + half; ++x) {
          EXPECT_EQ(picture.pixel(static_cast<int>(x), static_cast<int>(y)), dot.colour)
              << z << " pixels, object at " << dot.x << ", pixel " << x << "," << y;
        }
      }
      // Next to the dot the cell's white (or the grid's black) shows.
      const Rgb beside = picture.pixel(static_cast<int>(cx + half + 1), static_cast<int>(cy));
      EXPECT_TRUE(beside == kWhite || beside == kBlack) << z << " pixels at " << dot.x;
    }
  }
  DisplayOptions hidden;
  hidden.markers = false;
  for (const int z : {1, 2, 4}) {
    const Surface picture = Draw(stage, Step(z), hidden);
    for (const Rgb pixel : picture.pixels()) ASSERT_EQ(pixel, kWhite) << z;
  }
}

TEST(SmallSteps, TheSelectionIsVisibleAtOnePixelACell) {
  Stage stage = DotStage();
  Selection cell;
  cell.selection_mode = kCellSelected;
  cell.selected_cell_x = 20;
  cell.selected_cell_y = 1;  // screen row 2
  DisplayOptions no_dots;
  no_dots.markers = false;
  const Surface picture = Draw(stage, Step(1), no_dots, cell);
  // The 8 x 8 square around the cell's pixel (20, 2), from (17, -1), its 2-pixel ring red; the
  // map is only 4 pixels high, so its top row is cut.
  int red = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 17; x < 25; ++x) {
      const bool ring = x < 19 || x >= 23 || y >= 5 || y < 1;
      EXPECT_EQ(picture.pixel(x, y), ring ? kRed : kWhite) << x << "," << y;
      red += picture.pixel(x, y) == kRed;
    }
  }
  EXPECT_GE(red, 16);
  Selection object;
  object.selection_mode = kObjectSelected;
  object.selected_object_kind = kTabSupply;
  object.selected_object_index = 0;
  const Surface shown = Draw(stage, Step(1), {}, object, Overlay::kNone, 0, 40);
  // The supply at (232, 24) is at pixel (14, 2): the orange square from (9, -3) to (19, 7).
  EXPECT_EQ(shown.pixel(9, 5), kOrange);
  EXPECT_EQ(shown.pixel(18, 6), kOrange);
  EXPECT_EQ(shown.pixel(14, 6), kOrange);
  EXPECT_EQ(shown.pixel(14, 2), MakeRgb(0, 0, 255));  // its dot inside
  // Drawn without the markers too.
  EXPECT_EQ(Draw(stage, Step(1), no_dots, object, Overlay::kNone, 0, 40).pixel(9, 5), kOrange);
}

TEST(SmallSteps, TheBoxesOptionIsHeldAtEveryStep) {
  Stage stage = fixture::MakeBlankStage(3, 2);
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 1, 0, 4));
  DisplayOptions no_boxes;
  no_boxes.boxes = false;
  for (const int z : {1, 2, 4, 8}) {
    EXPECT_NE(SmallCellColour(stage, Step(z), 1, 1), kWhite) << z;
    EXPECT_EQ(SmallCellColour(stage, Step(z), 1, 1, no_boxes), kWhite) << z;
  }
}

TEST(TileMeans, AreThoseOfTheAtlasesTiles) {
  const TileMeans& means = SharedResources().tile_means;
  // The "?" tile for any unknown terrain, and for shapes from 52 on.
  EXPECT_EQ(means.CollisionCell(MapCell::Of(3, 0x06, 0, 0).word), means.Shape(kUnknownShapeTile));
  EXPECT_EQ(means.CollisionCell(MapCell::Of(52, 0x00, 0, 0).word), means.Shape(kUnknownShapeTile));
  EXPECT_EQ(means.CollisionCell(MapCell::Of(1, 0x20, 0x12, 0x34).word), means.Shape({1, 1}));
  EXPECT_EQ(means.MovingCell(200), means.MovingCell(52));
  EXPECT_EQ(TileMeans().CollisionCell(0), kWhite);
}

}  // namespace
}  // namespace quillmere
