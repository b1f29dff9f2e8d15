// A large stage made of copies of the demo stage side by side and on top of each other: a map
// with the look of a real one (walls, ladders, water, boxes, coloured layers, objects all over)
// at any size.
#pragma once

#include "document/stage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::bench {

// The tile's grids repeated over width x height cells (the copies along the right and top edges
// cut off), its objects copied into every whole or partial copy that holds their place, its banks
// and settings kept as they are.
inline Stage TiledStage(const Stage& tile, uint32_t width, uint32_t height) {
  const uint32_t tw = tile.map_width;
  const uint32_t th = tile.map_height;
  Stage stage = tile;
  stage.map_width = width;
  stage.map_height = height;
  const std::size_t cells = std::size_t{width} * height;
  auto tiled = [&](const auto& grid, auto fill) {
    std::vector<std::decay_t<decltype(grid[0])>> out(cells, fill);
    for (uint32_t r = 0; r < height; ++r) {
      for (uint32_t c = 0; c < width; ++c) {
        out[std::size_t{r} * width + c] = grid[std::size_t{r % th} * tw + c % tw];
      }
    }
    return out;
  };
  stage.map_cells = tiled(*tile.map_cells, 0u);
  for (SubMap& submap : stage.submaps) {
    submap.width = width;
    submap.height = height;
    if (submap.cells) submap.cells = tiled(*submap.cells, kEmptyAppearance);
  }
  stage.epmap_width = width;
  stage.epmap_height = height;
  if (tile.epmap_cells) stage.epmap_cells = tiled(*tile.epmap_cells, kNoBox);
  auto copies = [&](const auto& records, auto& out) {
    if (!records) return;
    out.emplace();
    for (uint32_t ty = 0; ty * th < height; ++ty) {
      for (uint32_t tx = 0; tx * tw < width; ++tx) {
        for (auto record : *records) {
          record.x += tx * tw * 16;
          record.y += ty * th * 16;
          if (record.x < width * 16 && record.y < height * 16) out->push_back(record);
        }
      }
    }
  };
  copies(tile.foes, stage.foes);
  copies(tile.eps, stage.eps);
  copies(tile.supplies, stage.supplies);
  copies(tile.bosses, stage.bosses);
  copies(tile.spcobjs, stage.spcobjs);
  return stage;
}

}  // namespace quillmere::bench
