// The pictures drawn in code: sizes, the "?" tile wherever a row has no art, the geometry of the
// shapes, and sprites and icons that differ from each other.
#include "resources/resources.h"

#include "view/atlas_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace quillmere {
namespace {

constexpr Rgb kWhite = MakeRgb(255, 255, 255);

using Tile = std::vector<Rgb>;

Tile Cut(const Surface& s, int left, int top, int w, int h) {
  Tile t;
  for (int y = top; y < top + h; ++y) {
    for (int x = left; x < left + w; ++x) t.push_back(s.pixel(x, y));
  }
  return t;
}

Tile AtlasTile(const Surface& atlas, int column, int row) {
  return Cut(atlas, 16 * column, 16 * row, 16, 16);
}

bool AllWhite(const Tile& t) {
  for (const Rgb p : t) {
    if (p != kWhite) return false;
  }
  return true;
}

const Surface& ShapeAtlas() {
  static const Surface atlas = MakeShapeAtlas();
  return atlas;
}

// The tiles that have their own art, by row; every other tile is the "?" tile.
bool HasArt(int column, int row) {
  switch (row) {
    case 0:
    case 1:
    case 3:
      return true;
    case 9:
      return column != 0;
    case 2:
      return column == 0 || column == 26 || column == 39;
    case 4:
    case 5:
      return column == 1;
    case 6:
    case 7:
      return column == 0;
    case 8:
      return column == 26 || column == 39;
    default:
      return false;
  }
}

TEST(Resources, SizesOfThePictures) {
  EXPECT_EQ(ShapeAtlas().width(), 832);
  EXPECT_EQ(ShapeAtlas().height(), 160);
  const Surface boxes = MakeBoxAtlas();
  EXPECT_EQ(boxes.width(), 149);
  EXPECT_EQ(boxes.height(), 275);
  const Surface items = MakeItemIcons();
  EXPECT_EQ(items.width(), 192);
  EXPECT_EQ(items.height(), 32);
  for (const Surface& tab : MakeTabIcons()) {
    EXPECT_EQ(tab.width(), 8);
    EXPECT_EQ(tab.height(), 8);
  }
  for (int size : {16, 32, 48}) {
    const Surface icon = MakeAppIcon(size);
    EXPECT_EQ(icon.width(), size);
    EXPECT_FALSE(AllWhite(icon.pixels()));
  }
}

TEST(ShapeAtlas, UnknownTileWhereverARowHasNoArt) {
  const Tile unknown = AtlasTile(ShapeAtlas(), 0, 9);
  // The "?" tile: red on white.
  EXPECT_EQ(unknown[16 * 1 + 1], MakeRgb(255, 0, 0));
  EXPECT_EQ(unknown[16 * 8 + 3], kWhite);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 52; ++column) {
      const bool same = AtlasTile(ShapeAtlas(), column, row) == unknown;
      EXPECT_EQ(same, !HasArt(column, row)) << "column " << column << " row " << row;
    }
  }
}

TEST(ShapeAtlas, EveryShapeOfARowLooksDifferent) {
  for (int row : {0, 1, 3, 9}) {
    std::set<Tile> seen;
    for (int column = row == 9 ? 1 : 0; column < 52; ++column) {
      EXPECT_TRUE(seen.insert(AtlasTile(ShapeAtlas(), column, row)).second)
          << "column " << column << " row " << row;
    }
  }
  // The terrain kinds differ for the same shape.
  for (int column = 1; column < 52; ++column) {
    std::set<Tile> rows;
    for (int row : {0, 1, 3, 9}) rows.insert(AtlasTile(ShapeAtlas(), column, row));
    EXPECT_EQ(rows.size(), 4u) << column;
  }
}

// The height of the solid part in pixel column x of a tile of row 0: the count of non-white pixels.
int SolidHeight(int column, int x) {
  int height = 0;
  for (int y = 0; y < 16; ++y) height += ShapeAtlas().pixel(16 * column + x, y) != kWhite;
  return height;
}

TEST(ShapeAtlas, SlopesRiseFallAndContinueAcrossTheirTiles) {
  EXPECT_TRUE(AllWhite(AtlasTile(ShapeAtlas(), 0, 0)));
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(SolidHeight(1, x), 16) << "wall";
    EXPECT_EQ(SolidHeight(2, x), x + 1) << "1:1 rising";
    EXPECT_EQ(SolidHeight(8, x), 16 - x) << "1:1 falling";
    EXPECT_EQ(SolidHeight(26, x), 3) << "platform bar";
  }
  // 1:2 rising over columns 3 and 4, 1:3 falling over 11 to 13: one pixel every 2 or 3 columns.
  for (int gx = 0; gx < 32; ++gx) EXPECT_EQ(SolidHeight(3 + gx / 16, gx % 16), gx / 2 + 1) << gx;
  for (int gx = 0; gx < 48; ++gx) EXPECT_EQ(SolidHeight(11 + gx / 16, gx % 16), 16 - gx / 3) << gx;
  // Inverted pieces are solid above the line: the top-left corner for inverted rising, not the
  // bottom-right one.
  const Surface& a = ShapeAtlas();
  EXPECT_NE(a.pixel(16 * 14 + 1, 1), kWhite);
  EXPECT_EQ(a.pixel(16 * 14 + 14, 14), kWhite);
  EXPECT_NE(a.pixel(16 * 20 + 14, 1), kWhite);
  EXPECT_EQ(a.pixel(16 * 20 + 1, 14), kWhite);
  // A one-way platform differs from the platform along the same line.
  EXPECT_NE(AtlasTile(a, 26, 0), AtlasTile(a, 39, 0));
  EXPECT_NE(AtlasTile(a, 27, 0), AtlasTile(a, 40, 0));
}

TEST(ShapeAtlas, UsesOnlyTheSixteenStandardColours) {
  const std::set<Rgb> standard = {
      MakeRgb(0, 0, 0),       MakeRgb(128, 0, 0),   MakeRgb(0, 128, 0),   MakeRgb(128, 128, 0),
      MakeRgb(0, 0, 128),     MakeRgb(128, 0, 128), MakeRgb(0, 128, 128), MakeRgb(192, 192, 192),
      MakeRgb(128, 128, 128), MakeRgb(255, 0, 0),   MakeRgb(0, 255, 0),   MakeRgb(255, 255, 0),
      MakeRgb(0, 0, 255),     MakeRgb(255, 0, 255), MakeRgb(0, 255, 255), MakeRgb(255, 255, 255),
  };
  for (const Rgb p : ShapeAtlas().pixels()) ASSERT_TRUE(standard.count(p)) << std::hex << p;
}

TEST(BoxAtlas, EverySpriteIsDrawnAndDiffersFromTheOthers) {
  const Surface boxes = MakeBoxAtlas();
  std::set<Tile> one_cell;
  for (uint32_t kind = 0; kind < 54; ++kind) {
    const std::optional<BoxSprite> s = LookupBoxSprite(kind);
    if (!s) continue;
    // Every cell of the sprite's rectangle is drawn, or left white where the shape is open.
    const Tile whole = Cut(boxes, 16 * s->column, 16 * s->row, 16 * s->width, 16 * s->height);
    EXPECT_FALSE(AllWhite(whole)) << kind;
    if (s->width == 1 && s->height == 1) {
      EXPECT_TRUE(one_cell.insert(whole).second) << "kind " << kind << " looks like another";
    }
  }
  EXPECT_EQ(one_cell.size(), 12u);
  // The open cells of the shaped blocks are white: the T's lower corners, the convex block's upper
  // corners, the stairs' upper left.
  const std::pair<int, int> open[] = {{6, 9}, {8, 9}, {2, 4}, {4, 4}, {6, 2}, {7, 2}, {6, 3}};
  for (const auto& [column, row] : open) {
    EXPECT_TRUE(AllWhite(AtlasTile(boxes, column, row))) << column << "," << row;
  }
  const std::pair<int, int> closed[] = {{7, 9}, {3, 4}, {8, 2}, {7, 3}, {6, 4}};
  for (const auto& [column, row] : closed) {
    EXPECT_FALSE(AllWhite(AtlasTile(boxes, column, row))) << column << "," << row;
  }
}

TEST(ItemIcons, TwelveDistinctIconsInTheUpperHalf) {
  const Surface items = MakeItemIcons();
  std::set<Tile> icons;
  for (int i = 0; i < 12; ++i) {
    const Tile icon = Cut(items, 16 * i, 0, 16, 16);
    EXPECT_FALSE(AllWhite(icon)) << i;
    EXPECT_TRUE(icons.insert(icon).second) << i;
  }
  EXPECT_TRUE(AllWhite(Cut(items, 0, 16, 192, 16)));
}

TEST(TabIcons, RoundDotsWithABlackOutline) {
  const Rgb fills[] = {MakeRgb(255, 0, 0), MakeRgb(255, 255, 0), MakeRgb(0, 0, 255),
                       MakeRgb(255, 0, 255), MakeRgb(0, 255, 0)};
  const std::array<Surface, 5> tabs = MakeTabIcons();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(tabs[i].pixel(3, 4), fills[i]) << i;
    EXPECT_EQ(tabs[i].pixel(0, 4), MakeRgb(0, 0, 0)) << i;
    EXPECT_EQ(tabs[i].pixel(0, 0), kWhite) << i;  // the corners are transparent
    EXPECT_EQ(tabs[i].pixel(7, 7), kWhite) << i;
  }
}

}  // namespace
}  // namespace quillmere
