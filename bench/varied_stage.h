// The stage the zoom benchmarks draw: varied cells with flag bits, boxes in one cell of eight,
// coloured layers, two banks of moving terrain, and foes spread over the map.
#pragma once

#include "document/stage.h"
#include "support/stage_builder.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace quillmere::bench {

inline Stage VariedStage(uint32_t width, uint32_t height, std::size_t objects) {
  std::mt19937 random(width * 7 + height);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  constexpr uint32_t kTerrains[] = {0x00, 0x20, 0x02, 0x08, 0x04, 0x0C, 0x10, 0x18, 0x22, 0x40};
  Stage stage = fixture::MakeBlankStage(width, height);
  for (uint32_t& cell : *stage.map_cells) {
    cell = below(53) << 24 | kTerrains[below(10)] << 16 | (below(4) == 0 ? below(0x10000) : 0);
  }
  for (SubMap& submap : stage.submaps) {
    for (uint32_t& v : *submap.cells) v = below(3) == 0 ? kEmptyAppearance : random();
  }
  for (uint16_t& box : *stage.epmap_cells) {
    if (below(8) == 0) box = static_cast<uint16_t>(below(56));
  }
  for (int b = 0; b < 2; ++b) {
    fixture::SetBank(stage, b,
                     BankHeader{static_cast<uint16_t>(below(width)),
                                static_cast<uint16_t>(below(height)), 8, 4, 0, 0, 0, 0},
                     std::vector<BankEntry>(20, BankEntry{1, 1, 1, 0x0F}));
  }
  for (std::size_t i = 0; i < objects; ++i) {
    stage.foes->push_back(FoeRecord{.group = -1, .x = below(width * 16), .y = below(height * 16)});
  }
  return stage;
}

}  // namespace quillmere::bench
