#include "view/tile_means.h"

#include "document/stage.h"
#include "view/appearance_colour.h"
#include "view/map_passes.h"

namespace quillmere {

namespace {

constexpr int kCell = kCellPixels;
constexpr Rgb kWhite = MakeRgb(255, 255, 255);

// The mean of the 16 x 16 square at (sx, sy) of atlas as the cell shows it without its grid lines
// (its top row and left column): the pixels inside the inner square [inset, 16 - inset) only, the
// others counted as ring.
Rgb SquareMean(const Surface& atlas, int sx, int sy, int inset = 0, Rgb ring = kWhite) {
  ColourSum sum;
  for (int y = 1; y < kCell; ++y) {
    for (int x = 1; x < kCell; ++x) {
      const bool inside = x >= inset && y >= inset && x < kCell - inset && y < kCell - inset;
      sum.Add(inside ? atlas.pixel(sx + x, sy + y) : ring);
    }
  }
  return sum.Mean();
}

// Every sprite fits a kind's cells: at most 4 cells wide, reaching at most 3 rows above its box's
// cell and 1 below it.
static_assert([] {
  for (const BoxSpriteRow& row : kBoxSprites) {
    const BoxSprite& s = row.sprite;
    if (s.width > 4 || s.height - 1 - s.drop > TileMeans::kBoxAbove || s.drop > 1) return false;
  }
  return true;
}());

}  // namespace

Rgb ColourSum::Mean() const {
  if (count == 0) return kWhite;
  auto mean = [&](uint64_t total) {
    return static_cast<uint8_t>((2 * total + count) / (2 * count));
  };
  return MakeRgb(mean(red), mean(green), mean(blue));
}

TileMeans::TileMeans() {
  for (auto& row : rows_) row.fill(kWhite);
  row_of_terrain_.fill(kShapeAtlasRows);
  moving_.fill(kWhite);
  boxes_.fill(kWhite);
}

TileMeans::TileMeans(const MapAtlases& atlases) : TileMeans() {
  const Surface& shapes = atlases.shape_atlas;
  const Rgb unknown =
      SquareMean(shapes, kUnknownShapeTile.column * kCell, kUnknownShapeTile.row * kCell);
  for (int row = 0; row <= kShapeAtlasRows; ++row) {
    auto& colours = rows_[static_cast<std::size_t>(row)];
    colours.fill(unknown);
    if (row == kShapeAtlasRows) continue;
    for (int column = 0; column < kShapeAtlasColumns; ++column) {
      colours[static_cast<std::size_t>(column)] = SquareMean(shapes, column * kCell, row * kCell);
    }
  }
  for (std::size_t row = 0; row < kShapeAtlasRowTerrain.size(); ++row) {
    row_of_terrain_[kShapeAtlasRowTerrain[row]] = static_cast<uint8_t>(row);
  }
  for (int column = 0; column <= kShapeAtlasColumns; ++column) {
    const AtlasTile tile = column < kShapeAtlasColumns ? AtlasTile{column, 0} : kUnknownShapeTile;
    moving_[static_cast<std::size_t>(column)] =
        SquareMean(shapes, tile.column * kCell, tile.row * kCell, 2, kMovingCellPen);
  }
  for (int row = 0; row < kBoxRows; ++row) {
    for (int column = 0; column < kBoxColumns; ++column) {
      boxes_[static_cast<std::size_t>(row * kBoxColumns + column)] =
          SquareMean(atlases.box_atlas, column * kCell, row * kCell);
    }
  }
  for (const BoxSpriteRow& row : kBoxSprites) {
    const BoxSprite& sprite = row.sprite;
    BoxCells cells;
    // The sprite's top row lies height - 1 - drop rows above its box's cell.
    const int first = kBoxAbove - (sprite.height - 1 - sprite.drop);
    for (int sj = 0; sj < sprite.height; ++sj) {
      for (int si = 0; si < sprite.width; ++si) {
        cells.rows[static_cast<std::size_t>(first + sj)][static_cast<std::size_t>(si)] =
            BoxTile(sprite.column + si, sprite.row + sj);
      }
    }
    box_kinds_[row.kind] = cells;
  }
}

Rgb TileMeans::Shape(AtlasTile tile) const {
  if (tile.column < 0 || tile.column >= kShapeAtlasColumns || tile.row < 0 ||
      tile.row >= kShapeAtlasRows) {
    tile = kUnknownShapeTile;
  }
  return rows_[static_cast<std::size_t>(tile.row)][static_cast<std::size_t>(tile.column)];
}

Rgb TileMeans::BoxTile(int column, int row) const {
  if (column < 0 || row < 0 || column >= kBoxColumns || row >= kBoxRows) return kWhite;
  return boxes_[static_cast<std::size_t>(row * kBoxColumns + column)];
}

Rgb AppearanceCellColour(uint32_t submap0, uint32_t submap1, uint32_t submap2) {
  // Of the 15 x 15 pixels inside the grid lines SubMap0 covers 16, SubMap1 100 (less what SubMap0
  // covers), SubMap2 the rest.
  constexpr uint32_t kPixels = (kCell - 1) * (kCell - 1);
  const uint32_t n0 = submap0 != kEmptyAppearance ? 16 : 0;
  const uint32_t n1 = submap1 != kEmptyAppearance ? 100 - n0 : 0;
  const uint32_t n2 = kPixels - n0 - n1;
  const Rgb c0 = AppearanceColour(submap0);
  const Rgb c1 = AppearanceColour(submap1);
  const Rgb c2 = submap2 != kEmptyAppearance ? AppearanceColour(submap2) : kWhite;
  auto mean = [&](int shift) {
    const uint32_t total =
        n0 * ((c0 >> shift) & 0xFFu) + n1 * ((c1 >> shift) & 0xFFu) + n2 * ((c2 >> shift) & 0xFFu);
    return (2 * total + kPixels) / (2 * kPixels);
  };
  return 0xFF000000u | mean(16) << 16 | mean(8) << 8 | mean(0);
}

}  // namespace quillmere
