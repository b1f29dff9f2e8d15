// The map renderer on small stages built in memory: tiles and dots, appearance layers, moving
// terrain, boxes, grid, selection and markers, pixel by pixel.
#include "view/map_renderer.h"

#include "resources/resources.h"
#include "support/error_of.h"
#include "view/appearance_colour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quillmere {
namespace {

constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kUnpainted = MakeRgb(1, 2, 3);  // the buffer's colour before a render

const Resources& SharedResources() {
  static const Resources resources;
  return resources;
}

// A loaded stage of w x h cells with every grid present and empty, no objects.
Stage MakeStage(uint32_t w, uint32_t h) {
  Stage stage;
  stage.map_width = w;
  stage.map_height = h;
  stage.map_cells = std::vector<uint32_t>(static_cast<std::size_t>(w) * h, 0);
  for (SubMap& submap : stage.submaps) {
    submap.width = w;
    submap.height = h;
    submap.cells = std::vector<uint32_t>(static_cast<std::size_t>(w) * h, kEmptyAppearance);
  }
  stage.epmap_width = w;
  stage.epmap_height = h;
  stage.epmap_cells = std::vector<uint16_t>(static_cast<std::size_t>(w) * h, kNoBox);
  stage.foes.emplace();
  stage.eps.emplace();
  stage.supplies.emplace();
  stage.bosses.emplace();
  stage.spcobjs.emplace();
  return stage;
}

struct Rendered {
  Surface picture;
  bool unknown_box = false;
};

// Renders into a buffer of at least the map's size plus extra pixels on the right and bottom,
// painted kUnpainted first so that what the renderer leaves alone shows.
Rendered Render(const Stage& stage, DisplayOptions options = {}, Selection selection = {},
                int extra = 0) {
  const BufferSize size = BackBufferSize(stage, 0, 0);
  Rendered out{Surface(static_cast<int>(size.width) + extra, static_cast<int>(size.height) + extra,
                       kUnpainted)};
  out.unknown_box = RenderMap(stage, options, selection, SharedResources(), out.picture);
  return out;
}

bool OnGrid(int x, int y) { return x % 16 == 0 || y % 16 == 0; }

// Expects the 16 x 16 square at (dx, dy) of the picture to equal atlas tile (column, row), apart
// from the grid lines, which lie on the square's first column and row.
void ExpectTile(const Surface& picture, int dx, int dy, const Surface& atlas, int column, int row,
                const char* what) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (OnGrid(dx + x, dy + y)) continue;
      ASSERT_EQ(picture.pixel(dx + x, dy + y), atlas.pixel(16 * column + x, 16 * row + y))
          << what << " at " << x << "," << y;
    }
  }
}

TEST(ShapeAtlasTile, RowByTerrainKindColumnByShape) {
  struct Case {
    uint32_t cell;
    AtlasTile tile;
  };
  const Case cases[] = {
      {0x01000000, {1, 0}},  {0x00000000, {0, 0}},  {0x0220FFFF, {2, 1}}, {0x1A020000, {26, 2}},
      {0x33080000, {51, 3}}, {0x01040000, {1, 4}},  {0x010C0000, {1, 5}}, {0x00100000, {0, 6}},
      {0x00180000, {0, 7}},  {0x27220000, {39, 8}}, {0x05400000, {5, 9}}, {0x01060000, {0, 9}},
      {0x00FF0000, {0, 9}},  {0x34000000, {0, 9}},  {0xFF200000, {0, 9}}, {0x334000AB, {51, 9}},
  };
  for (const Case& c : cases) {
    const AtlasTile tile = ShapeAtlasTile(c.cell);
    EXPECT_EQ(tile.column, c.tile.column) << std::hex << c.cell;
    EXPECT_EQ(tile.row, c.tile.row) << std::hex << c.cell;
  }
}

TEST(AppearanceColour, MatchesTheWorkedExamples) {
  EXPECT_EQ(AppearanceColour(0), MakeRgb(0x78, 0x56, 0x34));
  EXPECT_EQ(AppearanceColour(1), MakeRgb(0x78, 0x56, 0x34));
  EXPECT_EQ(AppearanceColour(0x100), MakeRgb(0x03, 0x56, 0x34));
  EXPECT_EQ(AppearanceColour(0x10000), MakeRgb(0x78, 0x2D, 0x34));
  EXPECT_EQ(AppearanceColour(0xABCDEF12), AppearanceColour(0xABCDEF99));
}

TEST(LookupBoxSprite, TableRowsAndKindsWithout) {
  const auto t = LookupBoxSprite(25);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->column, 6);
  EXPECT_EQ(t->row, 8);
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 2);
  EXPECT_EQ(t->drop, 1);
  int with_sprite = 0;
  for (uint32_t kind = 0; kind < 300; ++kind) with_sprite += LookupBoxSprite(kind).has_value();
  EXPECT_EQ(with_sprite, 22);
  EXPECT_FALSE(LookupBoxSprite(1));
  EXPECT_FALSE(LookupBoxSprite(0x10000));  // no truncation to 16 bits
}

TEST(RenderMap, EmptyMapDrawsNothing) {
  Stage stage;
  Surface buffer(20, 10, kUnpainted);
  EXPECT_FALSE(RenderMap(stage, {}, {}, SharedResources(), buffer));
  for (const Rgb p : buffer.pixels()) ASSERT_EQ(p, kUnpainted);
}

TEST(RenderMap, CellTilesFollowTheAtlasWithRowZeroAtTheBottom) {
  Stage stage = MakeStage(3, 2);
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 0, 0, 0x01000000));  // wall, bottom-left
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 2, 1, 0x05060000));  // unknown terrain kind, top-right
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 1, 1, 0x34000000));  // shape 52
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 1, 0, 0x0E400000));  // lava, inverted rising slope
  const Rendered r = Render(stage);
  const Surface& atlas = SharedResources().shape_atlas;
  ExpectTile(r.picture, 0, 16, atlas, 1, 0, "wall");
  ExpectTile(r.picture, 32, 0, atlas, 0, 9, "terrain 0x06");
  ExpectTile(r.picture, 16, 0, atlas, 0, 9, "shape 0x34");
  ExpectTile(r.picture, 16, 16, atlas, 14, 9, "lava");
  ExpectTile(r.picture, 0, 0, atlas, 0, 0, "empty");
  EXPECT_FALSE(r.unknown_box);
}

TEST(RenderMap, LowBitsShowAsDotsInTwoStrips) {
  Stage stage = MakeStage(2, 1);
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 0, 0, 0x0000FFFF));
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 1, 0, 0x00000080));  // only bit 7, in the last column
  const Rendered r = Render(stage, {}, {}, 4);
  const Rgb colours[8] = {MakeRgb(255, 0, 0),   MakeRgb(255, 128, 0), MakeRgb(255, 255, 0),
                          MakeRgb(0, 255, 0),   MakeRgb(0, 255, 255), MakeRgb(0, 0, 255),
                          MakeRgb(255, 0, 255), MakeRgb(255, 0, 128)};
  for (int n = 0; n < 8; ++n) {
    for (int dx : {1, 2}) {
      const int x = 2 * n + dx;
      for (int y : {2, 3, 14, 15}) {
        if (x == 16) continue;  // covered by the next cell's tile
        EXPECT_EQ(r.picture.pixel(x, y), colours[n]) << "bit " << n << " at " << x << "," << y;
      }
    }
  }
  // Bit 7's second column falls on the next cell, under its tile and the grid line; after the last
  // column it stays in the buffer beyond the map.
  EXPECT_EQ(r.picture.pixel(16, 15), kBlack);
  EXPECT_EQ(r.picture.pixel(31, 15), colours[7]);
  EXPECT_EQ(r.picture.pixel(32, 15), colours[7]);
  EXPECT_EQ(r.picture.pixel(32, 3), kUnpainted);  // no material bits there
  // Between the dots and outside the strips the empty tile stays white.
  EXPECT_EQ(r.picture.pixel(5, 8), kWhite);
  EXPECT_EQ(r.picture.pixel(17, 14), kWhite);
}

TEST(RenderMap, AppearanceLayersWithTheirInsets) {
  Stage stage = MakeStage(2, 1);
  EXPECT_TRUE(WriteCell(stage, Grid::kSubMap2, 0, 0, 0));
  EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, 0, 0, 0x100));
  EXPECT_TRUE(WriteCell(stage, Grid::kSubMap0, 0, 0, 0x10000));
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 0, 0, 0x01000000));  // not drawn in the appearance view
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 1, 0, 0x0000FFFF));
  DisplayOptions options;
  options.appearance = true;
  const Rendered r = Render(stage, options);
  for (int y = 1; y < 16; ++y) {
    for (int x = 1; x < 16; ++x) {
      Rgb expected = MakeRgb(0x78, 0x56, 0x34);
      if (x >= 3 && x <= 12 && y >= 3 && y <= 12) expected = MakeRgb(0x03, 0x56, 0x34);
      if (x >= 6 && x <= 9 && y >= 6 && y <= 9) expected = MakeRgb(0x78, 0x2D, 0x34);
      ASSERT_EQ(r.picture.pixel(x, y), expected) << x << "," << y;
      ASSERT_EQ(r.picture.pixel(16 + x, y), kWhite) << "empty layers stay white";
    }
  }
}

// A layer declared with another shape is drawn by the map's width: on a 4 x 3 map, a SubMap2
// declared 3 x 4 fills every cell, column 3 included.
TEST(RenderMap, LayerOfAnotherShapeIsDrawnWithTheMapsWidth) {
  Stage stage = MakeStage(4, 3);
  stage.submaps[2].width = 3;
  stage.submaps[2].height = 4;
  stage.submaps[2].cells = std::vector<uint32_t>(12, 0);
  DisplayOptions options;
  options.appearance = true;
  const Rendered r = Render(stage, options);
  for (int column = 0; column < 4; ++column) {
    for (int y : {8, 24, 40}) {
      EXPECT_EQ(r.picture.pixel(16 * column + 8, y), MakeRgb(0x78, 0x56, 0x34))
          << column << "," << y;
    }
  }
}

TEST(RenderMap, LayerSmallerThanTheMapReadsAsEmptyBeyondIt) {
  Stage stage = MakeStage(2, 2);
  stage.submaps[2].width = 1;
  stage.submaps[2].height = 1;
  stage.submaps[2].cells = std::vector<uint32_t>{0};
  stage.epmap_width = 1;
  stage.epmap_height = 1;
  stage.epmap_cells = std::vector<uint16_t>{1};
  stage.map_cells->resize(3);  // shorter than the map
  DisplayOptions options;
  options.appearance = true;
  Rendered r = Render(stage, options);
  EXPECT_EQ(r.picture.pixel(14, 28), MakeRgb(0x78, 0x56, 0x34));  // cell (0, 0), beside the text
  EXPECT_EQ(r.picture.pixel(24, 24), kWhite);
  EXPECT_EQ(r.picture.pixel(8, 8), kWhite);
  EXPECT_TRUE(r.unknown_box);
  r = Render(stage);  // the collision view skips the missing fourth cell
  EXPECT_EQ(r.picture.pixel(24, 8), kWhite);
}

TEST(RenderMap, MovingTerrainOnlyInTheCollisionViewWithTheOptionOn) {
  Stage stage = MakeStage(5, 4);
  stage.banks[3] = BankHeader{0, 0, 5, 4, 2, 0, 0, 0};
  // A wall at column 1, row 2 (screen row 1); shape 60 at column 2, row 1 (screen row 2).
  stage.bank_data[3] = std::vector<BankEntry>{{1, 2, 1, 0x01}, {2, 1, 60, 0x80}};
  const Rgb violet = MakeRgb(128, 0, 255);
  const Rgb magenta = MakeRgb(255, 0, 255);
  const Surface& atlas = SharedResources().shape_atlas;

  Rendered r = Render(stage);
  // The wall entry: its tile inside the 2-pixel violet frame, its flag dot in the top strip.
  EXPECT_EQ(r.picture.pixel(16 + 8, 16 + 8), atlas.pixel(16 + 8, 8));
  EXPECT_EQ(r.picture.pixel(16 + 1, 16 + 2), violet);  // the frame covers the dot's first column
  EXPECT_EQ(r.picture.pixel(16 + 2, 16 + 3), MakeRgb(255, 0, 0));
  EXPECT_EQ(r.picture.pixel(16 + 15, 16 + 8), violet);
  EXPECT_EQ(r.picture.pixel(16 + 8, 16 + 14), violet);
  // Shape 60: the "?" tile inside its frame, bit 7's dot under the frame.
  EXPECT_EQ(r.picture.pixel(32 + 7, 32 + 4), atlas.pixel(7, 9 * 16 + 4));
  EXPECT_EQ(r.picture.pixel(32 + 8, 32 + 11), atlas.pixel(8, 9 * 16 + 11));
  EXPECT_EQ(r.picture.pixel(32 + 15, 32 + 3), violet);
  EXPECT_EQ(r.picture.pixel(32 + 14, 32 + 8), violet);
  // The block around the whole map, (0, 0) to (80, 64).
  EXPECT_EQ(r.picture.pixel(79, 20), magenta);
  EXPECT_EQ(r.picture.pixel(20, 62), magenta);
  EXPECT_EQ(r.picture.pixel(20, 1), magenta);

  DisplayOptions appearance;
  appearance.appearance = true;
  r = Render(stage, appearance);
  EXPECT_EQ(r.picture.pixel(24, 24), kWhite);
  EXPECT_EQ(r.picture.pixel(79, 20), kWhite);

  DisplayOptions hidden;
  hidden.moving_terrain = false;
  r = Render(stage, hidden);
  EXPECT_EQ(r.picture.pixel(24, 24), kWhite);
  EXPECT_EQ(r.picture.pixel(79, 20), kWhite);
}

TEST(RenderMap, BankWithoutEntriesDrawsOnlyItsBlock) {
  Stage stage = MakeStage(3, 3);
  stage.banks[0] = BankHeader{0, 0, 1, 1, 0, 0, 0, 0};
  stage.bank_data[0] = std::vector<BankEntry>{{1, 1, 1, 0}};  // count 0: entries are not drawn
  stage.banks[1] = BankHeader{1, 1, 1, 1, 1, 0, 0, 0};        // no data: nothing at all
  const Rendered r = Render(stage);
  EXPECT_EQ(r.picture.pixel(14, 40), MakeRgb(255, 0, 255));
  EXPECT_EQ(r.picture.pixel(24, 24), kWhite);
  EXPECT_EQ(r.picture.pixel(30, 24), kWhite);
}

TEST(RenderMap, FarAwayBanksAndObjectsAreDrawnNowhere) {
  Stage stage = MakeStage(2, 2);
  stage.banks[15] = BankHeader{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1, 0, 0, 0};
  stage.bank_data[15] = std::vector<BankEntry>{{0xFF, 0xFF, 0xFF, 0xFF}};
  stage.foes->push_back(FoeRecord{.x = 0xFFFFFFFF, .y = 0xFFFFFFFF});
  stage.bosses->push_back(BossRecord{.x = 0xFFFFFFFF, .y = 0});
  Selection selection;
  selection.selection_mode = kObjectSelected;
  selection.selected_object_kind = kTabFoe;
  const Rendered r = Render(stage, {}, selection);
  EXPECT_EQ(r.picture.pixel(8, 8), kWhite);
}

TEST(RenderMap, BoxSpritesWithTheirDrop) {
  Stage stage = MakeStage(5, 4);
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 3, 0));   // star box, top-left cell
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 1, 2, 25));  // T shape held at screen row 1, column 1
  const Rendered r = Render(stage);
  const Surface& boxes = SharedResources().box_atlas;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (OnGrid(x, y)) continue;
      ASSERT_EQ(r.picture.pixel(x, y), boxes.pixel(x, y));
    }
  }
  // T: columns 1 to 3, screen rows 1 and 2, the whole rectangle including its white corners.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (OnGrid(16 + x, 16 + y)) continue;
      ASSERT_EQ(r.picture.pixel(16 + x, 16 + y), boxes.pixel(96 + x, 128 + y)) << x << "," << y;
    }
  }
  EXPECT_EQ(r.picture.pixel(20, 40), kWhite);  // the open corner of the T
  EXPECT_EQ(r.picture.pixel(40, 8), kWhite);   // nothing above the holding cell
  EXPECT_FALSE(r.unknown_box);
}

TEST(RenderMap, FourByFourBoxInTheTopRowIsCutAtTheTop) {
  Stage stage = MakeStage(5, 2);
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 1, 1, 22));
  const Rendered r = Render(stage);
  const Surface& boxes = SharedResources().box_atlas;
  // Only the sprite's bottom row of cells lands in the buffer, at screen row 0, columns 1 to 4.
  for (int y = 1; y < 16; ++y) {
    for (int x = 1; x < 64; ++x) {
      if (OnGrid(16 + x, y)) continue;
      ASSERT_EQ(r.picture.pixel(16 + x, y), boxes.pixel(32 + x, 128 + 48 + y));
    }
  }
  EXPECT_EQ(r.picture.pixel(24, 24), kWhite);
}

TEST(RenderMap, LaterSpriteCoversEarlierOneColumnByColumn) {
  Stage stage = MakeStage(3, 2);
  EXPECT_TRUE(
      WriteCell(stage, Grid::kEpMap, 0, 0, 2));  // 2*2 hard box from column 0 covering column 1
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 1, 1, 0));  // star box in column 1, drawn after
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 1,
                        4));  // hard box in column 0's top cell, drawn before the 2*2
  const Rendered r = Render(stage);
  const Surface& boxes = SharedResources().box_atlas;
  EXPECT_EQ(r.picture.pixel(16 + 8, 8), boxes.pixel(8, 8));  // star over the 2*2
  EXPECT_NE(boxes.pixel(8, 8), boxes.pixel(16 + 8, 16 + 8));
  EXPECT_EQ(r.picture.pixel(14, 14), boxes.pixel(14, 16 + 14));  // 2*2 over the hard box
  EXPECT_NE(boxes.pixel(14, 16 + 14), boxes.pixel(16 + 14, 14));
}

TEST(RenderMap, KindsWithoutSpriteShowTheirHexTextAndRaiseTheWarning) {
  Stage stage = MakeStage(4, 2);
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 1, 1));
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 2, 0, 0x123));
  Rendered r = Render(stage);
  EXPECT_TRUE(r.unknown_box);
  Surface expected(64, 32, kWhite);
  expected.HexText(0, 0, "01", kBlack);
  expected.HexText(32, 16, "123", kBlack);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (OnGrid(x, y)) continue;
      ASSERT_EQ(r.picture.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
  }
  // The boxes off: no text, no warning.
  DisplayOptions no_boxes;
  no_boxes.boxes = false;
  r = Render(stage, no_boxes);
  EXPECT_FALSE(r.unknown_box);
  EXPECT_EQ(r.picture.pixel(3, 3), kWhite);
  // The next render of a stage without such kinds resets the warning.
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 1, kNoBox));
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 2, 0, 0));
  r = Render(stage);
  EXPECT_FALSE(r.unknown_box);
}

// The warning looks at the map's cells only: entries of a longer box grid beyond
// map_width x map_height are no cells, and a shorter grid ends early.
TEST(RenderMap, WarningCountsTheMapsCellsOfTheBoxGridOnly) {
  Stage stage = MakeStage(2, 2);
  stage.epmap_width = 2;
  stage.epmap_height = 6;
  stage.epmap_cells = std::vector<uint16_t>(12, kNoBox);
  (*stage.epmap_cells)[4] = 0x123;
  EXPECT_FALSE(Render(stage).unknown_box);
  (*stage.epmap_cells)[3] = 0x123;
  EXPECT_TRUE(Render(stage).unknown_box);
  stage.epmap_cells = std::vector<uint16_t>{kNoBox, 0x123};
  EXPECT_TRUE(Render(stage).unknown_box);
  stage.epmap_cells = std::vector<uint16_t>{kNoBox};
  EXPECT_FALSE(Render(stage).unknown_box);
}

TEST(RenderMap, GridHasNoRightOrBottomLine) {
  const Stage stage = MakeStage(3, 2);
  const Rendered r = Render(stage, {}, {}, 5);
  for (int y = 0; y < 37; ++y) {
    for (int x = 0; x < 53; ++x) {
      const bool in_map = x < 48 && y < 32;
      const bool line = in_map && (x % 16 == 0 || y % 16 == 0);
      const Rgb expected = !in_map ? kUnpainted : line ? kBlack : kWhite;
      ASSERT_EQ(r.picture.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(RenderMap, SelectedCellIsARedSquareCountedFromTheBottom) {
  const Stage stage = MakeStage(3, 2);
  Selection selection;
  selection.selection_mode = kCellSelected;
  selection.selected_cell_x = 0;
  selection.selected_cell_y = 0;
  const Rendered r = Render(stage, {}, selection);
  const Rgb red = MakeRgb(255, 0, 0);
  // The square (0, 16)-(16, 32), the pen inside it.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(r.picture.pixel(i, 16), red);
    EXPECT_EQ(r.picture.pixel(i, 31), red);
    EXPECT_EQ(r.picture.pixel(1, 16 + i), red);
    EXPECT_EQ(r.picture.pixel(15, 16 + i), red);
  }
  EXPECT_EQ(r.picture.pixel(8, 24), kWhite);
  EXPECT_EQ(r.picture.pixel(8, 8), kWhite);
}

TEST(RenderMap, SelectedObjectIsAnOrangeSquareEvenWithMarkersHidden) {
  Stage stage = MakeStage(4, 4);
  stage.supplies->push_back(SupplyRecord{.x = 30, .y = 40});
  stage.supplies->push_back(SupplyRecord{.x = 20, .y = 20});
  Selection selection;
  selection.selection_mode = kObjectSelected;
  selection.selected_object_kind = kTabSupply;
  selection.selected_object_index = 1;
  DisplayOptions options;
  options.markers = false;
  const Rendered r = Render(stage, options, selection);
  const Rgb orange = MakeRgb(255, 127, 0);
  // (20, 64 - 20): the square from (13, 37) to (27, 51).
  EXPECT_EQ(r.picture.pixel(13, 40), orange);
  EXPECT_EQ(r.picture.pixel(26, 50), orange);
  EXPECT_EQ(r.picture.pixel(20, 37), orange);
  EXPECT_EQ(r.picture.pixel(20, 44), kWhite);  // no marker
  EXPECT_EQ(r.picture.pixel(12, 40), kWhite);
  EXPECT_EQ(r.picture.pixel(27, 44), kWhite);
}

TEST(RenderMap, MarkersInKindOrderLaterCoversEarlier) {
  Stage stage = MakeStage(8, 4);
  // All five kinds at one point, then each alone.
  stage.foes->push_back(FoeRecord{.x = 20, .y = 40});
  stage.eps->push_back(EventPointRecord{.kind = 0, .x = 20, .y = 40});
  stage.supplies->push_back(SupplyRecord{.x = 20, .y = 40});
  stage.bosses->push_back(BossRecord{.x = 20, .y = 40});
  stage.spcobjs->push_back(SpcobjRecord{.x = 20, .y = 40});
  stage.foes->push_back(FoeRecord{.x = 40, .y = 40});
  stage.eps->push_back(EventPointRecord{.kind = 0, .x = 60, .y = 40});
  stage.supplies->push_back(SupplyRecord{.x = 80, .y = 40});
  stage.bosses->push_back(BossRecord{.x = 100, .y = 40});
  stage.spcobjs->push_back(SpcobjRecord{.x = 120, .y = 0});  // centred on the bottom edge
  const Rendered r = Render(stage, {}, {}, 8);
  // The centre (x, 64 - y) lies between pixels; (x - 1, Y - 1) and (x, Y) are inside the fill.
  EXPECT_EQ(r.picture.pixel(20, 24), MakeRgb(0, 255, 0));
  EXPECT_EQ(r.picture.pixel(40, 24), MakeRgb(255, 0, 0));
  EXPECT_EQ(r.picture.pixel(60, 24), MakeRgb(255, 255, 0));
  EXPECT_EQ(r.picture.pixel(80, 24), MakeRgb(0, 0, 255));
  EXPECT_EQ(r.picture.pixel(99, 23), MakeRgb(255, 0, 255));
  EXPECT_EQ(r.picture.pixel(36, 24), kBlack);  // the outline's left end
  EXPECT_EQ(r.picture.pixel(120, 63), MakeRgb(0, 255, 0));
  EXPECT_EQ(r.picture.pixel(120, 64),
            MakeRgb(0, 255, 0));  // the marker's lower half, beyond the map
  EXPECT_EQ(r.picture.pixel(120, 67), kBlack);
  EXPECT_EQ(r.picture.pixel(120, 68), kUnpainted);
  DisplayOptions hidden;
  hidden.markers = false;
  const Rendered h = Render(stage, hidden);
  EXPECT_EQ(h.picture.pixel(40, 24), kWhite);
}

TEST(BackBuffer, SizeIsTheLargerOfMapAndView) {
  Stage stage = MakeStage(10, 3);
  BufferSize size = BackBufferSize(stage, 466, 240);
  EXPECT_EQ(size.width, 466);
  EXPECT_EQ(size.height, 240);
  stage.map_width = 100;
  stage.map_height = 100;
  size = BackBufferSize(stage, 466, 240);
  EXPECT_EQ(size.width, 1600);
  EXPECT_EQ(size.height, 1600);
  stage.map_width = 0xFFFFFFFF;
  size = BackBufferSize(stage, -5, -5);
  EXPECT_EQ(size.width, int64_t{0xFFFFFFFF} * 16);
}

TEST(BackBuffer, OnlyPicturesTheViewCannotScrollAreRefused) {
  struct Case {
    uint32_t w, h;
    int view_w, view_h;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {1025, 1024, 466, 240, nullptr},  // more than the 1 GiB that was once the limit
      {4096, 1024, 466, 240, nullptr},
      {0, 0, 466, 240, nullptr},
      {1, 1, 20000, 20000, nullptr},
      {134217727, 1, 466, 240, nullptr},  // 2^31 - 16 pixels wide
      {134217728, 1, 466, 240,
       "The map of 134217728 x 1 cells is larger than the view can scroll: its picture may be at "
       "most 2147483647 pixels a side"},
      {1, 0xFFFFFFFF, 466, 240,
       "The map of 1 x 4294967295 cells is larger than the view can scroll: its picture may be at "
       "most 2147483647 pixels a side"},
  };
  for (const Case& c : cases) {
    Stage stage;
    stage.map_width = c.w;
    stage.map_height = c.h;
    const std::optional<std::string> message =
        fixture::ErrorOf(CheckBackBufferSize(stage, c.view_w, c.view_h));
    if (!c.message) {
      EXPECT_FALSE(message) << c.w << " x " << c.h << ": " << message.value_or("");
    } else {
      EXPECT_EQ(message.value_or("accepted"), c.message);
    }
  }
}

}  // namespace
}  // namespace quillmere
