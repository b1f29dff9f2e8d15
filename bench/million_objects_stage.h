// The stage the query and lint benchmarks read: 4096 x 1024 cells of every shape, a quarter with
// material and slide speed bits, one in eight with a box of any kind (some without a sprite), and
// a million enemies and items spread over the map, a thousand enemies repeated.
#pragma once

#include "document/stage.h"
#include "support/stage_builder.h"

#include <cstddef>
#include <cstdint>
#include <random>

namespace quillmere::bench {

inline constexpr uint32_t kMillionWidth = 4096;
inline constexpr uint32_t kMillionHeight = 1024;
inline constexpr std::size_t kMillionObjects = 1000000;

inline Stage MillionObjectsStage() {
  constexpr uint32_t kWidth = kMillionWidth, kHeight = kMillionHeight;
  constexpr std::size_t kObjects = kMillionObjects;
  std::mt19937 random(4096);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  Stage stage = fixture::MakeBlankStage(kWidth, kHeight);
  for (uint32_t& cell : *stage.map_cells) {
    cell = below(53) << 24 | (below(4) == 0 ? below(0x10000) : 0);
  }
  for (uint16_t& box : *stage.epmap_cells) {
    if (below(8) == 0) box = static_cast<uint16_t>(below(56));
  }
  stage.foes->reserve(kObjects / 2 + 1000);
  for (std::size_t i = 0; i < kObjects / 2; ++i) {
    stage.foes->push_back(FoeRecord{
        .kind = below(96), .group = -1, .x = below(kWidth * 16), .y = below(kHeight * 16)});
  }
  stage.supplies->reserve(kObjects / 2);
  for (std::size_t i = 0; i < kObjects / 2; ++i) {
    stage.supplies->push_back(SupplyRecord{
        .kind = below(11), .group = -1, .x = below(kWidth * 16), .y = below(kHeight * 16)});
  }
  for (std::size_t i = 0; i < 1000; ++i) stage.foes->push_back((*stage.foes)[i * 7]);
  return stage;
}

}  // namespace quillmere::bench
