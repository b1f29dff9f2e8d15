// Removing and inserting records of a stage whose record arrays span several blocks: each change
// and its undo and redo, at the block boundaries and in the middle, through the stage document,
// give back the stage's file byte for byte, and the markers' index and the selection follow.
#include "document/stage_writer.h"
#include "editing/stage_document.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {
namespace {

constexpr std::size_t kFoeBlock = RecordArray<FoeRecord>::kBlockCapacity;
constexpr std::size_t kSupplyBlock = RecordArray<SupplyRecord>::kBlockCapacity;

Stage ManyRecords() {
  Stage stage = fixture::MakeBlankStage(64, 32);
  for (uint32_t i = 0; i < 3 * kFoeBlock + 10; ++i) {
    stage.foes->push_back(
        FoeRecord{.kind = i % 96, .group = -1, .x = (i * 37) % 1024, .y = (i * 11) % 512});
  }
  for (uint32_t i = 0; i < 2 * kSupplyBlock + 3; ++i) {
    stage.supplies->push_back(SupplyRecord{.kind = i % 11, .group = -1, .x = i % 1024, .y = 8});
  }
  return stage;
}

std::vector<uint8_t> Bytes(const Stage& stage) {
  Result<std::vector<uint8_t>> bytes = WriteStage(stage);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::vector<uint8_t>{};
}

struct Place {
  std::string name;
  ObjectTab kind;
  std::size_t index;
};

class RecordBlocksTest : public ::testing::TestWithParam<Place> {};

TEST_P(RecordBlocksTest, RemovalAndInsertionUndoneAndRedoneGiveTheSameBytes) {
  const Place& p = GetParam();
  const Stage original = ManyRecords();
  const std::vector<uint8_t> before = Bytes(original);
  StageDocument document{Stage(original)};
  static_cast<void>(document.markers(1024, 512));  // kept in step from now on

  const std::optional<ObjectRemoved> removal = RemoveChange(document.stage(), p.kind, p.index);
  ASSERT_TRUE(removal);
  ASSERT_TRUE(document.Apply(*removal));
  // What the same removal does to a plain copy of the records.
  Stage expected = original;
  std::optional<ObjectRecord> removed = GetObject(expected, p.kind, p.index);
  ASSERT_TRUE(removed);
  VisitObjectKind(p.kind, 0, [&](auto k) {
    auto& records = *k.ArrayOf(expected);
    std::vector<typename decltype(k)::Record> copy(records.begin(), records.end());
    copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(p.index));
    records = copy;
    return 0;
  });
  const std::vector<uint8_t> after_removal = Bytes(expected);
  EXPECT_EQ(Bytes(document.stage()), after_removal);
  EXPECT_TRUE(document.markers(1024, 512).MadeFrom(document.stage()));
  EXPECT_EQ(document.markers(1024, 512).size(), MarkerIndex(document.stage(), 1024, 512).size());

  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(Bytes(document.stage()), before);
  ASSERT_TRUE(document.Redo());
  EXPECT_EQ(Bytes(document.stage()), after_removal);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(Bytes(document.stage()), before);

  // An insertion at the same place (as a journal's restore makes it), taken back and made again.
  const ObjectRecord extra = p.kind == kTabFoe
                                 ? ObjectRecord(FoeRecord{.kind = 7, .group = -1, .x = 99, .y = 9})
                                 : ObjectRecord(SupplyRecord{.kind = 3, .group = -1, .x = 5});
  const ObjectAppended insertion{p.index, extra, false};
  ASSERT_TRUE(document.ApplyAll(std::vector<StageChange>{insertion}));
  EXPECT_EQ(GetObject(document.stage(), p.kind, p.index), extra);
  EXPECT_EQ(GetObject(document.stage(), p.kind, p.index + 1), GetObject(original, p.kind, p.index));
  const std::vector<uint8_t> after_insertion = Bytes(document.stage());
  EXPECT_EQ(after_insertion.size(), before.size() + (p.kind == kTabFoe ? 40 : 24));
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(Bytes(document.stage()), before);
  ASSERT_TRUE(document.Redo());
  EXPECT_EQ(Bytes(document.stage()), after_insertion);
  EXPECT_TRUE(document.markers(1024, 512).MadeFrom(document.stage()));
  std::vector<MarkerKey> kept, made;
  document.markers(1024, 512).Find(0, 0, 1024, 512, kept);
  MarkerIndex(document.stage(), 1024, 512).Find(0, 0, 1024, 512, made);
  EXPECT_EQ(kept, made);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RecordBlocksTest,
    ::testing::Values(Place{"FirstFoe", kTabFoe, 0},
                      Place{"LastOfFirstBlock", kTabFoe, kFoeBlock - 1},
                      Place{"FirstOfSecondBlock", kTabFoe, kFoeBlock},
                      Place{"MiddleOfSecondBlock", kTabFoe, kFoeBlock + kFoeBlock / 2},
                      Place{"LastFoe", kTabFoe, 3 * kFoeBlock + 9},
                      Place{"SupplyAtBoundary", kTabSupply, kSupplyBlock},
                      Place{"LastSupply", kTabSupply, 2 * kSupplyBlock + 2}),
    [](const ::testing::TestParamInfo<Place>& info) { return info.param.name; });

// Many removals from the middle, each next to the last, and all taken back: blocks are merged
// and split on the way, and the bytes come back.
TEST(RecordBlocksTest, ManyRemovalsTakenBackGiveTheSameBytes) {
  const Stage original = ManyRecords();
  const std::vector<uint8_t> before = Bytes(original);
  StageDocument document{Stage(original)};
  static_cast<void>(document.markers(1024, 512));
  const std::size_t removals = kFoeBlock + 50;
  for (std::size_t i = 0; i < removals; ++i) {
    const std::optional<ObjectRemoved> removal =
        RemoveChange(document.stage(), kTabFoe, kFoeBlock - 20);
    ASSERT_TRUE(removal);
    ASSERT_TRUE(document.Apply(*removal));
    // The markers' index, which notes removals and renumbers its keys now and then, finds what
    // one made anew finds all along, places included.
    if (i % 97 == 0) {
      std::vector<PlacedMarker> kept, made;
      document.markers(1024, 512).FindPlaced(0, 0, 1024, 512, kept);
      MarkerIndex(document.stage(), 1024, 512).FindPlaced(0, 0, 1024, 512, made);
      const auto by_key = [](const PlacedMarker& a, const PlacedMarker& b) {
        return a.key < b.key;
      };
      std::sort(kept.begin(), kept.end(), by_key);
      std::sort(made.begin(), made.end(), by_key);
      ASSERT_EQ(kept, made) << "after " << i + 1 << " removals";
    }
  }
  EXPECT_EQ(document.stage().foe_count(), original.foe_count() - removals);
  std::vector<MarkerKey> kept, made;
  document.markers(1024, 512).Find(0, 0, 1024, 512, kept);
  MarkerIndex(document.stage(), 1024, 512).Find(0, 0, 1024, 512, made);
  EXPECT_EQ(kept, made);
  while (document.can_undo()) ASSERT_TRUE(document.Undo());
  EXPECT_EQ(Bytes(document.stage()), before);
  EXPECT_EQ(fixture::FirstDifference(document.stage(), original), "");
}

}  // namespace
}  // namespace quillmere
