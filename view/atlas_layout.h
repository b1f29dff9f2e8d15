// Where each picture sits in the two atlases the map is drawn from. resources/ draws the atlases
// from these tables and the renderer looks its tiles and sprites up in them, so a place is written
// once.
#pragma once

#include "document/map_cell.h"
#include "view/surface.h"

#include <array>
#include <cstdint>
#include <optional>

namespace quillmere {

// A tile of an atlas, in cells from its top-left corner.
struct AtlasTile {
  int column = 0;
  int row = 0;
};

// The shape atlas: one column per collision shape id (0 to 51), one row per terrain kind.
inline constexpr int kShapeAtlasColumns = 52;
// The terrain kind of each row, top row first.
inline constexpr std::array<uint8_t, 10> kShapeAtlasRowTerrain = {
    0x00, 0x20, 0x02, 0x08, 0x04, 0x0C, 0x10, 0x18, 0x22, 0x40,
};
inline constexpr int kShapeAtlasRows = static_cast<int>(kShapeAtlasRowTerrain.size());
// The "?" tile, drawn for an unknown terrain kind or shape and on every tile without art.
inline constexpr AtlasTile kUnknownShapeTile{0, 9};

// The shape atlas tile for a MapCell word; kUnknownShapeTile for an unknown terrain or shape >= 52.
AtlasTile ShapeAtlasTile(MapCell cell);

// A box sprite's rectangle in the box atlas, in cells; drop is how many cells it reaches below its
// own cell.
struct BoxSprite {
  int column = 0, row = 0, width = 0, height = 0, drop = 0;
};

struct BoxSpriteRow {
  uint32_t kind;
  BoxSprite sprite;
};

// The box kinds with a sprite, in ascending kind order.
inline constexpr std::array<BoxSpriteRow, 22> kBoxSprites = {{
    {0, {0, 0, 1, 1, 0}},  {2, {0, 1, 2, 2, 0}},  {4, {1, 0, 1, 1, 0}},  {5, {2, 1, 3, 3, 0}},
    {18, {4, 0, 1, 1, 0}}, {19, {3, 0, 1, 1, 0}}, {20, {6, 0, 1, 1, 0}}, {21, {7, 0, 1, 1, 0}},
    {22, {2, 8, 4, 4, 0}}, {24, {2, 4, 3, 2, 0}}, {25, {6, 8, 3, 2, 1}}, {27, {6, 1, 3, 1, 0}},
    {28, {5, 1, 1, 3, 0}}, {30, {5, 0, 1, 1, 0}}, {31, {6, 2, 3, 3, 0}}, {32, {8, 0, 1, 1, 0}},
    {33, {5, 5, 1, 1, 0}}, {34, {2, 0, 1, 1, 0}}, {36, {5, 4, 1, 1, 0}}, {41, {2, 6, 2, 2, 0}},
    {47, {4, 6, 1, 1, 0}}, {53, {6, 5, 3, 3, 0}},
}};

// The box atlas's size in pixels; every sprite of kBoxSprites lies inside it.
inline constexpr int kBoxAtlasWidth = 149;
inline constexpr int kBoxAtlasHeight = 275;

// The sprite of a box kind, or std::nullopt for a kind without one.
std::optional<BoxSprite> LookupBoxSprite(uint32_t kind);

// The two atlases the map is drawn from (resources/ draws them).
struct MapAtlases {
  Surface shape_atlas;
  Surface box_atlas;
};

}  // namespace quillmere
