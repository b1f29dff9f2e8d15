// Bitmap 141, the box atlas: each box sprite at its place on the 16-pixel grid, white elsewhere.
// The places come from the atlas layout; this file knows only what each kind looks like.
#include "resources/paint.h"
#include "resources/resources.h"
#include "view/atlas_layout.h"

#include <string_view>
#include <vector>

namespace quillmere {

namespace {

constexpr int kTile = kCellPixels;
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);

struct BlockStyle {
  Rgb fill;
  Rgb light;  // top and left bevel
  Rgb dark;   // bottom and right bevel
  Rgb edge;   // outline
  Rgb inset;  // the square inside each cell of the block, or the fill for none
};

constexpr BlockStyle kHard{MakeRgb(176, 176, 176), MakeRgb(228, 228, 228), MakeRgb(112, 112, 112),
                           MakeRgb(40, 40, 40), MakeRgb(140, 140, 140)};
constexpr BlockStyle kIron{MakeRgb(92, 100, 118), MakeRgb(150, 160, 178), MakeRgb(56, 60, 72),
                           MakeRgb(20, 22, 30), MakeRgb(92, 100, 118)};
constexpr BlockStyle kCopper{MakeRgb(204, 116, 52), MakeRgb(244, 172, 112), MakeRgb(140, 70, 26),
                             MakeRgb(70, 32, 8), MakeRgb(176, 94, 38)};
constexpr BlockStyle kStar{MakeRgb(232, 200, 144), MakeRgb(250, 232, 196), MakeRgb(168, 128, 72),
                           MakeRgb(90, 60, 20), MakeRgb(232, 200, 144)};
constexpr BlockStyle kBomb{MakeRgb(244, 204, 72), MakeRgb(255, 238, 160), MakeRgb(176, 132, 28),
                           MakeRgb(80, 58, 8), MakeRgb(244, 204, 72)};
constexpr BlockStyle kChainBomb{MakeRgb(214, 56, 40), MakeRgb(244, 128, 108), MakeRgb(132, 28, 18),
                                MakeRgb(60, 8, 4), MakeRgb(214, 56, 40)};
constexpr BlockStyle kFragile{MakeRgb(220, 184, 132), MakeRgb(240, 216, 180), MakeRgb(160, 120, 76),
                              MakeRgb(96, 64, 32), MakeRgb(220, 184, 132)};
constexpr BlockStyle kFlame{MakeRgb(100, 40, 30), MakeRgb(150, 80, 60), MakeRgb(60, 20, 12),
                            MakeRgb(30, 8, 4), MakeRgb(100, 40, 30)};
constexpr BlockStyle kWood{MakeRgb(196, 150, 88), MakeRgb(226, 192, 140), MakeRgb(136, 96, 48),
                           MakeRgb(72, 46, 16), MakeRgb(196, 150, 88)};
constexpr BlockStyle kIce{MakeRgb(172, 224, 252), MakeRgb(232, 248, 255), MakeRgb(96, 160, 220),
                          MakeRgb(30, 80, 150), MakeRgb(172, 224, 252)};

// Paints a block made of whole cells: mask holds one character per cell, '#' for a cell of the
// block, anything else for an open cell that stays white. Column and row are the block's top-left
// tile.
void DrawBlock(Surface& atlas, int column, int row, std::vector<std::string_view> mask,
               const BlockStyle& style) {
  const int rows = static_cast<int>(mask.size());
  const int columns = rows ? static_cast<int>(mask[0].size()) : 0;
  auto in = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= columns * kTile || y >= rows * kTile) return false;
    return mask[static_cast<std::size_t>(y / kTile)][static_cast<std::size_t>(x / kTile)] == '#';
  };
  const int left = column * kTile;
  const int top = row * kTile;
  for (int y = 0; y < rows * kTile; ++y) {
    for (int x = 0; x < columns * kTile; ++x) {
      if (!in(x, y)) continue;
      Rgb colour = style.fill;
      if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1)) {
        colour = style.edge;
      } else if (!in(x - 2, y) || !in(x, y - 2)) {
        colour = style.light;
      } else if (!in(x + 2, y) || !in(x, y + 2)) {
        colour = style.dark;
      } else {
        // A square inside each cell shows how many cells the block covers.
        const int cx = x % kTile, cy = y % kTile;
        const bool on_square = (cx == 4 || cx == 11) ? (cy >= 4 && cy <= 11)
                                                     : (cy == 4 || cy == 11) && cx >= 4 && cx <= 11;
        if (on_square) colour = style.inset;
      }
      atlas.SetPixel(left + x, top + y, colour);
    }
  }
}

void DrawRivets(Surface& atlas, int left, int top, Rgb colour) {
  for (int y : {3, 11}) {
    for (int x : {3, 11}) atlas.FillRect(left + x, top + y, left + x + 2, top + y + 2, colour);
  }
}

// A round bomb with its fuse and spark, centred a little low in the tile.
void DrawBomb(Surface& atlas, int left, int top, Rgb body, Rgb outline) {
  paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment({9.5, 6}, {12, 3.5}, 1.5),
                   MakeRgb(120, 80, 40));
  paint::FillShape(atlas, left, top, kTile, kTile, paint::Circle(7.5, 9.5, 4.2), body, outline);
  atlas.FillRect(left + 12, top + 2, left + 14, top + 4, MakeRgb(255, 230, 0));
  atlas.SetPixel(left + 6, top + 8, MakeRgb(200, 200, 200));
}

// The dashed red frame of the boxes that are not there yet.
void DrawDashedFrame(Surface& atlas, int left, int top, Rgb inside) {
  atlas.FillRect(left + 1, top + 1, left + 15, top + 15, inside);
  const Rgb red = MakeRgb(220, 30, 30);
  for (int i = 0; i < kTile; ++i) {
    if ((i / 2) % 2 != 0) continue;
    atlas.SetPixel(left + i, top, red);
    atlas.SetPixel(left + i, top + 15, red);
    atlas.SetPixel(left, top + i, red);
    atlas.SetPixel(left + 15, top + i, red);
  }
}

void DrawDownArrow(Surface& atlas, int left, int top, Rgb colour) {
  paint::FillShape(atlas, left, top, kTile, kTile,
                   paint::Polygon({{6, 3}, {10, 3}, {10, 8}, {13, 8}, {8, 13.5}, {3, 8}, {6, 8}}),
                   colour);
}

// A copper box: rivets in every cell.
void DrawCopperBlock(Surface& atlas, int column, int row, std::vector<std::string_view> mask) {
  DrawBlock(atlas, column, row, mask, kCopper);
  for (std::size_t y = 0; y < mask.size(); ++y) {
    for (std::size_t x = 0; x < mask[y].size(); ++x) {
      DrawRivets(atlas, (column + static_cast<int>(x)) * kTile, (row + static_cast<int>(y)) * kTile,
                 MakeRgb(250, 196, 140));
    }
  }
}

// Draws the sprite of kind with its top-left cell at (column, row) of the atlas. Each mask has the
// sprite's size in cells.
void DrawBoxSprite(Surface& atlas, uint32_t kind, int column, int row) {
  const int left = column * kTile;
  const int top = row * kTile;
  switch (kind) {
    case 0:  // star box
      DrawBlock(atlas, column, row, {"#"}, kStar);
      paint::FillShape(atlas, left, top, kTile, kTile, paint::Star(8, 8.6, 6.4, 2.7),
                       MakeRgb(255, 224, 0), MakeRgb(190, 110, 0));
      break;
    case 4:  // hard box
      DrawBlock(atlas, column, row, {"#"}, kHard);
      break;
    case 34:  // iron box
      DrawBlock(atlas, column, row, {"#"}, kIron);
      DrawRivets(atlas, left, top, MakeRgb(190, 200, 214));
      atlas.FillRect(left + 6, top + 7, left + 10, top + 9, MakeRgb(56, 60, 72));
      break;
    case 19:  // chain-bomb box
      DrawBlock(atlas, column, row, {"#"}, kChainBomb);
      DrawBomb(atlas, left, top, kBlack, kBlack);
      break;
    case 18:  // bomb box
      DrawBlock(atlas, column, row, {"#"}, kBomb);
      DrawBomb(atlas, left, top, kBlack, kBlack);
      break;
    case 30:  // fragile box: cracks
      DrawBlock(atlas, column, row, {"#"}, kFragile);
      for (const auto& [a, b] : {std::pair<paint::Point, paint::Point>{{4, 3}, {7.5, 7}},
                                 {{7.5, 7}, {5, 10}},
                                 {{5, 10}, {8, 13}},
                                 {{12, 3.5}, {9.5, 8}},
                                 {{9.5, 8}, {12.5, 11.5}}}) {
        paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment(a, b, 1.3),
                         MakeRgb(90, 56, 24));
      }
      break;
    case 20:  // invisible chain-bomb box: only a dashed frame and the ghost of a bomb
      DrawDashedFrame(atlas, left, top, kWhite);
      paint::FillShape(atlas, left, top, kTile, kTile, paint::Circle(7.5, 9.5, 4.2), kWhite,
                       MakeRgb(240, 140, 140));
      break;
    case 21:  // appearing chain-bomb box: the dashed frame around a real bomb, with sparkles
      DrawDashedFrame(atlas, left, top, MakeRgb(255, 214, 214));
      DrawBomb(atlas, left, top, kBlack, kBlack);
      for (const auto& [x, y] : {std::pair{3, 3}, std::pair{12, 11}}) {
        atlas.FillRect(left + x - 1, top + y, left + x + 2, top + y + 1, MakeRgb(0, 150, 0));
        atlas.FillRect(left + x, top + y - 1, left + x + 1, top + y + 2, MakeRgb(0, 150, 0));
      }
      break;
    case 32:  // flame box
      DrawBlock(atlas, column, row, {"#"}, kFlame);
      paint::FillShape(
          atlas, left, top, kTile, kTile,
          paint::Polygon(
              {{8, 2}, {11, 6}, {12.5, 10}, {11, 13}, {5, 13}, {3.5, 10}, {5, 7}, {6.5, 8.5}}),
          MakeRgb(255, 140, 0), MakeRgb(230, 40, 0));
      paint::FillShape(atlas, left, top, kTile, kTile,
                       paint::Polygon({{8, 7}, {10, 10}, {9.5, 12.5}, {6.5, 12.5}, {6, 10}}),
                       MakeRgb(255, 240, 80));
      break;
    // The hard boxes of several cells, shown by the square in each cell.
    case 2:  // 2*2
      DrawBlock(atlas, column, row, {"##", "##"}, kHard);
      break;
    case 5:  // 3*3
      DrawBlock(atlas, column, row, {"###", "###", "###"}, kHard);
      break;
    case 28:  // 1*3
      DrawBlock(atlas, column, row, {"#", "#", "#"}, kHard);
      break;
    case 27:  // 3*1
      DrawBlock(atlas, column, row, {"###"}, kHard);
      break;
    case 31:  // stairs
      DrawBlock(atlas, column, row, {"..#", ".##", "###"}, kHard);
      break;
    case 24:  // convex
      DrawBlock(atlas, column, row, {".#.", "###"}, kHard);
      break;
    case 22:  // 4*4
      DrawBlock(atlas, column, row, {"####", "####", "####", "####"}, kHard);
      break;
    case 25:  // T, its stem one cell down
      DrawBlock(atlas, column, row, {"###", ".#."}, kHard);
      break;
    case 36:  // ice box
      DrawBlock(atlas, column, row, {"#"}, kIce);
      paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment({4.5, 10}, {10, 4.5}, 1.6),
                       MakeRgb(250, 253, 255));
      paint::FillShape(atlas, left, top, kTile, kTile, paint::Segment({8, 12}, {12, 8}, 1.2),
                       MakeRgb(250, 253, 255));
      break;
    case 33:  // falling box
      DrawBlock(atlas, column, row, {"#"}, kWood);
      DrawDownArrow(atlas, left, top, MakeRgb(72, 44, 14));
      break;
    case 53:  // 3*3 copper box
      DrawCopperBlock(atlas, column, row, {"###", "###", "###"});
      break;
    case 41:  // 2*2 copper box
      DrawCopperBlock(atlas, column, row, {"##", "##"});
      break;
    case 47:  // iron falling box
      DrawBlock(atlas, column, row, {"#"}, kIron);
      DrawDownArrow(atlas, left, top, MakeRgb(220, 228, 240));
      break;
    default:
      break;
  }
}

}  // namespace

Surface MakeBoxAtlas() {
  Surface atlas(kBoxAtlasWidth, kBoxAtlasHeight, kWhite);
  for (const BoxSpriteRow& entry : kBoxSprites) {
    DrawBoxSprite(atlas, entry.kind, entry.sprite.column, entry.sprite.row);
  }
  return atlas;
}

}  // namespace quillmere
