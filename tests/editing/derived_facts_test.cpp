// What a stage document derives from its stage, kept in step through random sequences of changes,
// undos, redos and gestures: after every step the markers' index, the count of boxes without a
// sprite and the lint's findings are what making them anew from the stage gives, and every undo
// gives back the stage as it was before the step it takes back.
#include "editing/stage_document.h"
#include "objects/object_edits.h"
#include "query/lint.h"
#include "support/stage_builder.h"
#include "view/map_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::FirstDifference;

constexpr uint32_t kColumns = 48;
constexpr uint32_t kRows = 24;
// A picture wider than the map, as a view larger than a small map makes it.
constexpr int64_t kPictureWidth = kColumns * 16 + 200;
constexpr int64_t kPictureHeight = kRows * 16 + 60;

// Box kinds with a sprite and without one, and no box.
struct BoxKinds {
  std::vector<uint16_t> with_sprite;
  std::vector<uint16_t> without_sprite;
};

BoxKinds FindBoxKinds() {
  BoxKinds kinds;
  for (uint32_t kind = 0; kind < 0x200; ++kind) {
    (IsBoxWithoutSprite(kind) ? kinds.without_sprite : kinds.with_sprite)
        .push_back(static_cast<uint16_t>(kind));
  }
  return kinds;
}

class Sequence {
 public:
  explicit Sequence(uint32_t seed) : random_(seed), boxes_(FindBoxKinds()) {}

  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  uint16_t Box() {
    switch (Below(3)) {
      case 0:
        return kNoBox;
      case 1:
        return boxes_.with_sprite[Below(static_cast<uint32_t>(boxes_.with_sprite.size()))];
      default:
        return boxes_.without_sprite[Below(static_cast<uint32_t>(boxes_.without_sprite.size()))];
    }
  }

  // A map word whose shape, terrain kind or material may have no name: a few codes, so that
  // several cells share each.
  uint32_t MapWord() {
    const auto code = [&] { return Below(4) == 0 ? 250 + Below(6) : Below(3); };
    return code() << 24 | code() << 16 | code() << 8 | Below(256);
  }

  // Positions mostly on the map, some beyond its right edge and above it, some far away.
  uint32_t X() { return Below(10) == 0 ? 100000 + Below(9) : Below(kColumns * 16 + 260); }
  uint32_t Y() { return Below(10) == 0 ? 70000 : Below(kRows * 16 + 40); }

  template <typename Record>
  Record Placed() {
    Record record{};
    record.x = X();
    record.y = Y();
    return record;
  }

  ObjectRecord AnyRecord(ObjectTab kind) {
    switch (kind) {
      case kTabFoe:
        return Placed<FoeRecord>();
      case kTabEventPoint:
        return Placed<EventPointRecord>();
      case kTabSupply:
        return Placed<SupplyRecord>();
      case kTabBoss:
        return Placed<BossRecord>();
      default:
        return Placed<SpcobjRecord>();
    }
  }

  Stage MakeStage() {
    Stage stage = fixture::MakeBlankStage(kColumns, kRows);
    for (uint16_t& cell : *stage.epmap_cells) cell = Below(4) == 0 ? Box() : kNoBox;
    // Some map words with codes that have no name, for the lint's counts of them.
    for (uint32_t& cell : *stage.map_cells) cell = Below(8) == 0 ? MapWord() : 0;
    const auto fill = [&](auto& records, std::size_t count) {
      using Record = typename std::decay_t<decltype(records)>::value_type::value_type;
      records.emplace();
      for (std::size_t i = 0; i < count; ++i) records->push_back(Placed<Record>());
    };
    fill(stage.foes, 30);
    fill(stage.eps, 12);
    fill(stage.supplies, 12);
    fill(stage.bosses, 3);
    stage.spcobjs.reset();  // appended to first, then made absent again by an undo
    return stage;
  }

  // A change that fits the stage, of a kind chosen at random.
  StageChange AnyChange(const Stage& stage) {
    const auto kind = static_cast<ObjectTab>(Below(kObjectKindCount));
    const std::size_t count = ObjectCountOf(stage, kind);
    switch (Below(6)) {
      case 0: {
        // Cells of one grid in a small rectangle, the box grid and the map most often.
        const std::size_t g = Below(3) == 0 ? Below(5) : (Below(2) == 0 ? 0 : 4);
        const uint32_t left = Below(kColumns), bottom = Below(kRows);
        CellsChange change;
        for (uint32_t row = bottom; row < std::min(bottom + 1 + Below(3), kRows); ++row) {
          for (uint32_t column = left; column < std::min(left + 1 + Below(4), kColumns); ++column) {
            const uint32_t before = *ReadCell(stage, static_cast<Grid>(g), column, row);
            const uint32_t after = g == 4   ? Box()
                                   : g == 0 ? MapWord()
                                            : static_cast<uint32_t>(random_());
            if (after != before) change.words[g].push_back(CellWord{column, row, before, after});
          }
        }
        change.focus_column = left;
        change.focus_row = bottom;
        return change;
      }
      case 1:
        if (count > 0) {
          const auto index = Below(static_cast<uint32_t>(count));
          // Now and then written over with a copy of another record, or given back the fields
          // of one it was a copy of: the lint's duplicates come and go.
          if (Below(4) == 0) {
            const auto other = Below(static_cast<uint32_t>(count));
            return *ReplaceChange(stage, index, *GetObject(stage, kind, other));
          }
          ObjectRecord moved = *GetObject(stage, kind, index);
          const ObjectRecord to = AnyRecord(kind);
          std::visit(
              [&](auto& r) {
                const auto& t = std::get<std::decay_t<decltype(r)>>(to);
                // A move by a cell, as a drag makes, or anywhere.
                if (Below(2) == 0) {
                  r.x += 16;
                } else {
                  r.x = t.x;
                  r.y = t.y;
                }
              },
              moved);
          return *ReplaceChange(stage, index, moved);
        }
        break;
      case 2:
        if (count > 0) return *RemoveChange(stage, kind, Below(static_cast<uint32_t>(count)));
        break;
      case 3:
        if (count > 1) {
          return *SwapChange(stage, kind, Below(static_cast<uint32_t>(count - 1)), Below(2) == 0);
        }
        break;
      case 4:
        return SettingsChange(stage, DialogSettings(static_cast<int32_t>(Below(1000)), 1, u"X"));
      default:
        // Now and then a copy of a record, which the lint finds as a duplicate.
        if (count > 0 && Below(3) == 0) {
          return AppendChange(stage, *GetObject(stage, kind, Below(static_cast<uint32_t>(count))));
        }
        break;
    }
    return AppendChange(stage, AnyRecord(kind));
  }

  static std::size_t ObjectCountOf(const Stage& stage, ObjectTab kind) {
    return VisitObjectKind(kind, std::size_t{0}, [&](auto k) -> std::size_t {
      const auto& records = k.ArrayOf(stage);
      return records ? records->size() : 0;
    });
  }

 private:
  std::mt19937 random_;
  BoxKinds boxes_;
};

// Whether two indexes hold the same markers, and find the same ones for every part asked about.
void ExpectSameMarkers(const MarkerIndex& kept, const MarkerIndex& made, const Stage& stage,
                       std::mt19937& random, const std::string& where) {
  ASSERT_EQ(kept.size(), made.size()) << where;
  std::vector<MarkerKey> all_kept, all_made;
  kept.Find(-100, -100, kPictureWidth + 100, kPictureHeight + 100, all_kept);
  made.Find(-100, -100, kPictureWidth + 100, kPictureHeight + 100, all_made);
  ASSERT_EQ(all_kept, all_made) << where;
  ASSERT_EQ(std::adjacent_find(all_kept.begin(), all_kept.end()), all_kept.end()) << where;
  // The places kept beside the keys, which drawing reads instead of the records.
  std::vector<PlacedMarker> placed_kept, placed_made;
  kept.FindPlaced(-100, -100, kPictureWidth + 100, kPictureHeight + 100, placed_kept);
  made.FindPlaced(-100, -100, kPictureWidth + 100, kPictureHeight + 100, placed_made);
  const auto by_key = [](const PlacedMarker& a, const PlacedMarker& b) { return a.key < b.key; };
  std::sort(placed_kept.begin(), placed_kept.end(), by_key);
  std::sort(placed_made.begin(), placed_made.end(), by_key);
  ASSERT_EQ(placed_kept, placed_made) << where;
  const int64_t map_bottom = int64_t{stage.map_height} * 16;
  for (int k = 0; k < 12; ++k) {
    const int64_t left = static_cast<int64_t>(random() % kPictureWidth) - 8;
    const int64_t top = static_cast<int64_t>(random() % kPictureHeight) - 8;
    const int64_t right = left + 1 + static_cast<int64_t>(random() % 80);
    const int64_t bottom = top + 1 + static_cast<int64_t>(random() % 80);
    // Only what meets the part counts: each index may find a few more near it.
    const auto meeting = [&](const MarkerIndex& index) {
      std::vector<MarkerKey> keys, out;
      index.Find(left, top, right, bottom, keys);
      for (const MarkerKey key : keys) {
        const std::optional<ObjectRecord> r = GetObject(stage, MarkerKind(key), MarkerIndexOf(key));
        EXPECT_TRUE(r) << where << ": a marker of no record";
        if (!r) continue;
        const auto [x, y] = std::visit(
            [&](const auto& rec) { return std::pair<int64_t, int64_t>(rec.x, map_bottom - rec.y); },
            *r);
        if (x + 4 > left && x - 4 < right && y + 4 > top && y - 4 < bottom) out.push_back(key);
      }
      return out;
    };
    ASSERT_EQ(meeting(kept), meeting(made)) << where << " part " << left << "," << top;
  }
}

class DerivedFacts : public testing::TestWithParam<uint32_t> {};

TEST_P(DerivedFacts, StayWhatTheStageGivesThroughEveryStep) {
  Sequence sequence(GetParam());
  std::mt19937 parts(GetParam() + 1000);
  StageDocument document(sequence.MakeStage());
  // Asked for first, so that from here on they are kept in step rather than made anew.
  document.markers(kPictureWidth, kPictureHeight);
  document.boxes_without_sprite();
  document.findings();
  std::size_t most_findings = 0;
  // The stage before each undo step, and after each step that can be made again.
  std::vector<Stage> before_undo;
  std::vector<Stage> after_redo;
  int undos = 0, removals = 0, gestures = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string where =
        "seed " + std::to_string(GetParam()) + " step " + std::to_string(step);
    const uint32_t what = sequence.Below(10);
    if (what < 2) {
      const Stage now = document.stage();
      if (document.Undo()) {
        ++undos;
        ASSERT_EQ(FirstDifference(document.stage(), before_undo.back()), "") << where;
        before_undo.pop_back();
        after_redo.push_back(now);
      } else {
        ASSERT_TRUE(before_undo.empty()) << where;
      }
    } else if (what < 3) {
      const Stage now = document.stage();
      if (document.Redo()) {
        ASSERT_EQ(FirstDifference(document.stage(), after_redo.back()), "") << where;
        after_redo.pop_back();
        before_undo.push_back(now);
      }
    } else if (what < 4) {
      // A gesture of a few changes: one step.
      ++gestures;
      const Stage now = document.stage();
      document.BeginGesture();
      const uint32_t pieces = 1 + sequence.Below(4);
      for (uint32_t p = 0; p < pieces; ++p) {
        ASSERT_TRUE(document.Apply(sequence.AnyChange(document.stage()))) << where;
      }
      if (document.EndGesture()) {
        before_undo.push_back(now);
        after_redo.clear();
      } else {
        ASSERT_EQ(FirstDifference(document.stage(), now), "") << where;
      }
    } else {
      const StageChange change = sequence.AnyChange(document.stage());
      removals += std::holds_alternative<ObjectRemoved>(change);
      const Stage now = document.stage();
      const std::optional<ChangeSummary> summary = document.Apply(change);
      ASSERT_TRUE(summary) << where;
      if (!summary->empty()) {
        before_undo.push_back(now);
        after_redo.clear();
      }
    }
    ASSERT_EQ(document.undo_count(), before_undo.size()) << where;
    ASSERT_EQ(document.boxes_without_sprite(), CountBoxesWithoutSprite(document.stage())) << where;
    const MarkerIndex& kept = document.markers(kPictureWidth, kPictureHeight);
    ASSERT_TRUE(kept.MadeFrom(document.stage())) << where;
    ExpectSameMarkers(kept, MarkerIndex(document.stage(), kPictureWidth, kPictureHeight),
                      document.stage(), parts, where);
    const std::vector<Finding> linted = LintStage(document.stage());
    ASSERT_EQ(document.findings().All(), linted) << where;
    ASSERT_EQ(document.findings().size(), linted.size()) << where;
    most_findings = std::max(most_findings, linted.size());
  }
  EXPECT_GT(most_findings, 20u);
  // The sequence did what it is for.
  EXPECT_GT(undos, 40);
  EXPECT_GT(removals, 20);
  EXPECT_GT(gestures, 20);
  // Everything taken back gives the first stage.
  while (document.Undo()) {
  }
  EXPECT_EQ(FirstDifference(document.stage(), Sequence(GetParam()).MakeStage()), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DerivedFacts, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace quillmere
