// The places the markers' index keeps beside its keys: made from the stage, and kept in step
// through rewrites, inserts, removals and exchanges of records, they are the records' positions.
#include "support/stage_builder.h"
#include "view/marker_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quillmere {
namespace {

constexpr int64_t kWidth = 320, kHeight = 192;  // a 20 x 12 map

// Every marker the index holds, with its place, sorted by key.
std::vector<PlacedMarker> AllPlaced(const MarkerIndex& index) {
  std::vector<PlacedMarker> found;
  index.FindPlaced(-100, -100, kWidth + 100, kHeight + 100, found);
  std::sort(found.begin(), found.end(),
            [](const PlacedMarker& a, const PlacedMarker& b) { return a.key < b.key; });
  return found;
}

// The markers of the records of two kinds within the index's reach, with their positions.
std::vector<PlacedMarker> Expected(const Stage& stage) {
  std::vector<PlacedMarker> expected;
  auto add = [&](ObjectTab kind, const auto& records) {
    if (!records) return;
    for (std::size_t i = 0; i < records->size(); ++i) {
      const auto& r = (*records)[i];
      const int64_t x = r.x, y = kHeight - int64_t{r.y};
      if (x + 6 <= 0 || x - 6 >= kWidth || y + 6 <= 0 || y - 6 >= kHeight) continue;
      expected.push_back({MakeMarkerKey(kind, i), MarkerPlace{r.x, r.y}});
    }
  };
  add(kTabFoe, stage.foes);
  add(kTabBoss, stage.bosses);
  return expected;
}

TEST(MarkerIndex, KeepsThePlacesOfItsMarkersInStepWithTheRecords) {
  std::mt19937 random(512);
  auto position = [&](uint32_t extent) {
    // Mostly near others, so that records share tiles.
    return static_cast<uint32_t>(random() % 4 == 0 ? random() % (extent + 40) : 40 + random() % 30);
  };
  for (int run = 0; run < 40; ++run) {
    Stage stage = fixture::MakeBlankStage(20, 12);
    for (int i = 0; i < 12; ++i) {
      stage.foes->push_back(FoeRecord{.x = position(320), .y = position(192)});
      stage.bosses->push_back(BossRecord{.x = position(320), .y = position(192)});
    }
    MarkerIndex index(stage, kWidth, kHeight);
    ASSERT_EQ(AllPlaced(index), Expected(stage));
    for (int step = 0; step < 60; ++step) {
      auto& foes = *stage.foes;
      const std::size_t n = foes.size();
      switch (random() % 4) {
        case 0: {  // a record moved, often within its tile
          if (n == 0) continue;
          const std::size_t i = random() % n;
          const FoeRecord was = foes[i];
          foes[i].x = random() % 2 ? was.x + random() % 5 : position(320);
          foes[i].y = random() % 2 ? was.y + random() % 5 : position(192);
          index.Rewritten(stage, kTabFoe, i, was.x, was.y);
          break;
        }
        case 1: {
          const std::size_t i = n == 0 ? 0 : random() % (n + 1);
          foes.insert(foes.begin() + static_cast<std::ptrdiff_t>(i),
                      FoeRecord{.x = position(320), .y = position(192)});
          index.Inserted(stage, kTabFoe, i);
          break;
        }
        case 2: {
          if (n == 0) continue;
          const std::size_t i = random() % n;
          const FoeRecord was = foes[i];
          foes.erase(foes.begin() + static_cast<std::ptrdiff_t>(i));
          index.Removed(stage, kTabFoe, i, was.x, was.y);
          break;
        }
        default: {  // neighbours exchanged, often in the same tile
          if (n < 2) continue;
          const std::size_t i = random() % (n - 1);
          std::swap(foes[i], foes[i + 1]);
          index.Swapped(stage, kTabFoe, i);
          break;
        }
      }
      ASSERT_EQ(AllPlaced(index), Expected(stage)) << "run " << run << ", step " << step;
      ASSERT_EQ(index.size(), Expected(stage).size());
    }
  }
}

}  // namespace
}  // namespace quillmere
