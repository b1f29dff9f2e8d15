// Lookups in the atlas tables.
#include "view/atlas_layout.h"

namespace quillmere {

namespace {

constexpr bool SpritesFitTheAtlas() {
  for (const BoxSpriteRow& row : kBoxSprites) {
    const BoxSprite& s = row.sprite;
    if ((s.column + s.width) * kCellPixels > kBoxAtlasWidth) return false;
    if ((s.row + s.height) * kCellPixels > kBoxAtlasHeight) return false;
  }
  return true;
}
static_assert(SpritesFitTheAtlas());

constexpr bool KindsAscend() {
  for (std::size_t i = 1; i < kBoxSprites.size(); ++i) {
    if (kBoxSprites[i - 1].kind >= kBoxSprites[i].kind) return false;
  }
  return true;
}
static_assert(KindsAscend());

// The row of each terrain byte, -1 for none: the row table turned round, so a cell's lookup does
// not search.
constexpr std::array<int8_t, 256> kRowOfTerrain = [] {
  std::array<int8_t, 256> rows{};
  rows.fill(-1);
  for (std::size_t row = 0; row < kShapeAtlasRowTerrain.size(); ++row) {
    rows[kShapeAtlasRowTerrain[row]] = static_cast<int8_t>(row);
  }
  return rows;
}();

}  // namespace

AtlasTile ShapeAtlasTile(MapCell cell) {
  const int row = kRowOfTerrain[cell.terrain()];
  if (row < 0 || cell.shape() >= kShapeAtlasColumns) return kUnknownShapeTile;
  return {cell.shape(), row};
}

std::optional<BoxSprite> LookupBoxSprite(uint32_t kind) {
  // The table turned round, so a box's lookup does not search.
  static constexpr auto kByKind = [] {
    std::array<std::optional<BoxSprite>, kBoxSprites.back().kind + 1> by_kind{};
    for (const BoxSpriteRow& row : kBoxSprites) by_kind[row.kind] = row.sprite;
    return by_kind;
  }();
  return kind < kByKind.size() ? kByKind[kind] : std::nullopt;
}

}  // namespace quillmere
