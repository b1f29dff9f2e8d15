// The one colour each cell stands in below 16 pixels a cell: the mean colour of the 15 x 15 pixels
// its 16-pixel picture holds inside its grid lines, found once from the atlases.
#pragma once

#include "view/atlas_layout.h"
#include "view/surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillmere {

// The mean of the colours of a number of pixels, channel by channel, rounded to the nearest
// (halves up).
struct ColourSum {
  uint64_t red = 0, green = 0, blue = 0, count = 0;
  void Add(Rgb colour, uint64_t pixels = 1) {
    red += uint64_t{RedOf(colour)} * pixels;
    green += uint64_t{GreenOf(colour)} * pixels;
    blue += uint64_t{BlueOf(colour)} * pixels;
    count += pixels;
  }
  // White when no pixel was added.
  Rgb Mean() const;
};

class TileMeans {
 public:
  // Every mean white: for a caller that draws no small step.
  TileMeans();
  // The means of every tile of both atlases.
  explicit TileMeans(const MapAtlases& atlases);

  // The mean of a tile of the shape atlas without its top row and left column (where the grid
  // lines lie); the "?" tile's for a tile outside it.
  Rgb Shape(AtlasTile tile) const;
  // The colour of a map word in the collision view: the mean of its shape atlas tile
  // (ShapeAtlasTile); its flag bits do not take part.
  Rgb CollisionCell(uint32_t word) const {
    return rows_[row_of_terrain_[(word >> 16) & 0xFFu]][word >> 24];
  }
  // The colour of a moving-terrain cell of shape id shape: the mean of the tile of atlas row 0 (the
  // "?" tile for 52 and above) inside the cell's 2-pixel outline, the outline counted in its pen's
  // violet.
  Rgb MovingCell(uint32_t shape) const {
    return moving_[shape < kShapeAtlasColumns ? shape : kShapeAtlasColumns];
  }
  // The mean of the tile (column, row) of the box atlas without its top row and left column; white
  // outside it.
  Rgb BoxTile(int column, int row) const;

  // A box kind's sprite as the small steps lay it: the means of its cells (BoxTile) in the 4 x 5
  // cells from its box's cell on to the right and from 3 rows above that cell to 1 below it, row
  // by row from the top; 0, which no colour is, where the sprite has no cell.
  static constexpr int kBoxAbove = 3;
  struct BoxCells {
    std::array<std::array<Rgb, 4>, 5> rows{};
  };
  // The sprite of a box kind, or nullptr for a kind without one (LookupBoxSprite).
  const BoxCells* Box(uint32_t kind) const {
    return kind < box_kinds_.size() && box_kinds_[kind] ? &*box_kinds_[kind] : nullptr;
  }

  // The atlas tiles of the box atlas, across and down.
  static constexpr int kBoxColumns = kBoxAtlasWidth / kCellPixels;
  static constexpr int kBoxRows = kBoxAtlasHeight / kCellPixels;

 private:
  // One row of colours by shape byte per atlas row, and a last one of the "?" tile's colour for
  // terrain kinds without a row.
  std::array<std::array<Rgb, 256>, kShapeAtlasRows + 1> rows_{};
  std::array<uint8_t, 256> row_of_terrain_{};
  std::array<Rgb, kShapeAtlasColumns + 1> moving_{};
  std::array<Rgb, std::size_t{kBoxColumns} * kBoxRows> boxes_{};
  std::array<std::optional<BoxCells>, kBoxSprites.back().kind + 1> box_kinds_{};
};

// The colour of a cell in the appearance view: the mean of its 16-pixel picture inside the grid
// lines, SubMap2 over the whole cell (white where empty), SubMap1 over its 10 x 10 pixels and
// SubMap0 over its 4 x 4, an
// empty layer (kEmptyAppearance, which a caller also passes for a cell its grid does not hold)
// leaving the one beneath.
Rgb AppearanceCellColour(uint32_t submap0, uint32_t submap1, uint32_t submap2);

}  // namespace quillmere
