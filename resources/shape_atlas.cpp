// Bitmap 135, the shape atlas: one 16 x 16 tile per collision shape (column) and terrain kind
// (row). Each terrain kind's art is drawn into the row the atlas layout gives it.
#include "resources/paint.h"
#include "resources/resources.h"
#include "view/atlas_layout.h"

#include <array>

namespace quillmere {

namespace {

constexpr int kTile = kCellPixels;
constexpr int kColumns = kShapeAtlasColumns;
constexpr int kRows = kShapeAtlasRows;

// The atlas uses the sixteen standard colours only, so that it survives a 4-bit picture unchanged.
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
constexpr Rgb kGrey = MakeRgb(128, 128, 128);
constexpr Rgb kSilver = MakeRgb(192, 192, 192);
constexpr Rgb kCyan = MakeRgb(0, 255, 255);
constexpr Rgb kTeal = MakeRgb(0, 128, 128);
constexpr Rgb kYellow = MakeRgb(255, 255, 0);
constexpr Rgb kOlive = MakeRgb(128, 128, 0);
constexpr Rgb kRed = MakeRgb(255, 0, 0);

enum class Figure { kEmpty, kWall, kSlope, kBar, kOneWayBar };

// What a shape id stands for: a slope of 1:n drawn over n tiles, this tile being piece k of them.
struct Shape {
  Figure figure = Figure::kEmpty;
  bool falling = false;
  bool inverted = false;
  int n = 1;
  int k = 0;
};

Shape DescribeShape(int id) {
  // The six pieces of each slope run: 1:1, 1:2 parts 1 and 2, 1:3 parts 1 to 3.
  constexpr std::array<std::array<int, 2>, 6> kPieces = {
      {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}}};
  Shape shape;
  auto piece = [&](int p) {
    shape.n = kPieces[static_cast<std::size_t>(p)][0];
    shape.k = kPieces[static_cast<std::size_t>(p)][1];
  };
  if (id == 0) return shape;
  if (id == 1) {
    shape.figure = Figure::kWall;
  } else if (id <= 25) {
    // Four runs: rising, falling, inverted rising, inverted falling.
    const int run = (id - 2) / 6;
    shape.figure = Figure::kSlope;
    shape.falling = run == 1 || run == 3;
    shape.inverted = run >= 2;
    piece((id - 2) % 6);
  } else if (id == 26 || id == 39) {
    shape.figure = id == 26 ? Figure::kBar : Figure::kOneWayBar;
    shape.n = 0;  // flat
  } else {
    const int q = id < 39 ? id - 27 : id - 40;
    shape.figure = id < 39 ? Figure::kBar : Figure::kOneWayBar;
    shape.falling = q >= 6;
    piece(q % 6);
  }
  return shape;
}

// The height of the slope line over pixel column px, as the highest solid pixel counted from the
// bottom (0..15). A 1:n slope rises one pixel every n columns across its n tiles.
int LineTop(const Shape& shape, int px) {
  if (shape.figure == Figure::kWall || shape.n == 0) return kTile - 1;
  int gx = kTile * shape.k + px;
  if (shape.falling) gx = kTile * shape.n - 1 - gx;
  return gx / shape.n;
}

struct RowArt {
  Rgb ground;   // behind the shape
  Rgb solid;    // the shape
  Rgb surface;  // the line along the shape's surface
  int surface_thickness;
};

// Draws shape id on tile (tx, ty) in the colours of a row.
void DrawShape(Surface& atlas, int tx, int ty, int id, const RowArt& art) {
  const Shape shape = DescribeShape(id);
  const int left = tx * kTile;
  const int top = ty * kTile;
  atlas.FillRect(left, top, left + kTile, top + kTile, art.ground);
  if (shape.figure == Figure::kEmpty) return;
  for (int px = 0; px < kTile; ++px) {
    const int line = LineTop(shape, px);
    for (int b = 0; b < kTile; ++b) {  // b counts pixels from the bottom of the tile
      Rgb colour = art.ground;
      bool painted = false;
      switch (shape.figure) {
        case Figure::kWall:
        case Figure::kSlope: {
          const bool solid = shape.inverted ? b >= line : b <= line;
          if (!solid) break;
          painted = true;
          // The surface is the side that faces the open part of the cell.
          const int depth = shape.inverted ? b - line : line - b;
          colour = depth < art.surface_thickness ? art.surface : art.solid;
          break;
        }
        case Figure::kBar:
          if (b > line || b < line - 2) break;
          painted = true;
          colour = b == line ? art.surface : art.solid;
          break;
        case Figure::kOneWayBar:
          // Notched on top, solid below: it can be passed from underneath.
          if (b == line || b == line - 1) {
            painted = px % 4 != 3;
            colour = b == line ? art.surface : art.solid;
          } else if (b == line - 2) {
            painted = true;
            colour = art.solid;
          }
          break;
        case Figure::kEmpty:
          break;
      }
      if (painted) atlas.SetPixel(left + px, top + kTile - 1 - b, colour);
    }
  }
}

void DrawUnknownTile(Surface& atlas, int tx, int ty) {
  const int left = tx * kTile;
  const int top = ty * kTile;
  atlas.FillRect(left, top, left + kTile, top + kTile, kWhite);
  // The frame stays clear of the cell's left and top edges, where the grid lines fall.
  atlas.FillRect(left + 1, top + 1, left + 15, top + 2, kRed);
  atlas.FillRect(left + 1, top + 14, left + 15, top + 15, kRed);
  atlas.FillRect(left + 1, top + 1, left + 2, top + 15, kRed);
  atlas.FillRect(left + 14, top + 1, left + 15, top + 15, kRed);
  paint::Glyph(
      atlas, left + 5, top + 3,
      {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."},
      kRed);
}

void DrawLadder(Surface& atlas, int tx, int ty, Rgb ground) {
  const int left = tx * kTile;
  const int top = ty * kTile;
  atlas.FillRect(left, top, left + kTile, top + kTile, ground);
  atlas.FillRect(left + 3, top, left + 5, top + kTile, kOlive);
  atlas.FillRect(left + 11, top, left + 13, top + kTile, kOlive);
  for (int y = 1; y < kTile; y += 4)
    atlas.FillRect(left + 5, top + y, left + 11, top + y + 2, kOlive);
}

// A ladder under the bar of a platform or one-way platform (columns 26 and 39).
void DrawLadderUnderBar(Surface& atlas, int tx, int ty, int id, Rgb bar, Rgb bar_top) {
  DrawLadder(atlas, tx, ty, kWhite);
  const int left = tx * kTile;
  const int top = ty * kTile;
  const bool one_way = id == 39;
  for (int px = 0; px < kTile; ++px) {
    if (!one_way || px % 4 != 3) {
      atlas.SetPixel(left + px, top, bar_top);
      atlas.SetPixel(left + px, top + 1, bar);
    }
    atlas.SetPixel(left + px, top + 2, bar);
  }
}

void DrawCross(Surface& atlas, int tx, int ty, Rgb ground) {
  const int left = tx * kTile;
  const int top = ty * kTile;
  atlas.FillRect(left, top, left + kTile, top + kTile, ground);
  paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment({3, 3}, {13, 13}, 2.2), kBlack);
  paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment({13, 3}, {3, 13}, 2.2), kBlack);
}

void DrawSpikedBall(Surface& atlas, int tx, int ty, Rgb ground) {
  const int left = tx * kTile;
  const int top = ty * kTile;
  atlas.FillRect(left, top, left + kTile, top + kTile, ground);
  // Eight spikes, then the ball over their roots.
  constexpr std::array<paint::Point, 8> kTips = {
      {{8, 1}, {8, 15}, {1, 8}, {15, 8}, {3, 3}, {13, 3}, {3, 13}, {13, 13}}};
  for (const paint::Point& tip : kTips) {
    paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment({8, 8}, tip, 1.6), kBlack);
  }
  paint::FillShape(atlas, left, top, kTile, kTile, paint::Circle(8, 8, 4.6), kGrey, kBlack);
}

// The renderer points at this tile for what it cannot draw, so it must be one without art.
static_assert(kShapeAtlasRowTerrain[kUnknownShapeTile.row] == 0x40 &&
              kUnknownShapeTile.column == 0);

// The art of one terrain kind's row; shapes without art keep the "?" tile.
void DrawTerrainRow(Surface& atlas, uint32_t terrain, int row) {
  const RowArt ground{kWhite, kGrey, kGrey, 0};
  const RowArt ice{kWhite, kGrey, kCyan, 2};
  const RowArt water{kTeal, kSilver, kSilver, 0};
  const RowArt lava{kWhite, kYellow, kOlive, 1};
  auto every_shape = [&](const RowArt& art, int first) {
    for (int column = first; column < kColumns; ++column)
      DrawShape(atlas, column, row, column, art);
  };
  switch (terrain) {
    case 0x00:  // ground
      every_shape(ground, 0);
      break;
    case 0x20:  // ice
      every_shape(ice, 0);
      break;
    case 0x08:  // water
      every_shape(water, 0);
      break;
    case 0x40:  // lava: shape 0 keeps the "?" tile, which is kUnknownShapeTile
      every_shape(lava, 1);
      break;
    case 0x02:  // stairs: a ladder, and a ladder under each platform bar
      DrawLadder(atlas, 0, row, kWhite);
      DrawLadderUnderBar(atlas, 26, row, 26, kGrey, kGrey);
      DrawLadderUnderBar(atlas, 39, row, 39, kGrey, kGrey);
      break;
    case 0x22:  // ice stairs
      DrawLadderUnderBar(atlas, 26, row, 26, kCyan, kCyan);
      DrawLadderUnderBar(atlas, 39, row, 39, kCyan, kCyan);
      break;
    case 0x04:  // the edge of the terrain
      DrawCross(atlas, 1, row, kWhite);
      break;
    case 0x0C:  // the edge under water
      DrawCross(atlas, 1, row, kTeal);
      break;
    case 0x10:  // spikes
      DrawSpikedBall(atlas, 0, row, kWhite);
      break;
    case 0x18:  // spikes under water
      DrawSpikedBall(atlas, 0, row, kTeal);
      break;
    default:
      break;
  }
}

}  // namespace

Surface MakeShapeAtlas() {
  Surface atlas(kColumns * kTile, kRows * kTile, kWhite);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) DrawUnknownTile(atlas, column, row);
  }
  for (int row = 0; row < kRows; ++row) {
    DrawTerrainRow(atlas, kShapeAtlasRowTerrain[static_cast<std::size_t>(row)], row);
  }
  return atlas;
}

}  // namespace quillmere
