// The way the window takes a replace and a repair: the changes applied to the stage document as
// one gesture, one undo step that takes the stage back whole.
#include "editing/stage_document.h"
#include "exchange/stage_diff.h"
#include "query/lint.h"
#include "query/query.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmere {
namespace {

// Applies the changes as one gesture; false when the document refused one.
bool ApplyAsOneStep(StageDocument& document, const std::vector<StageChange>& changes) {
  // Every Apply between the begin and the end of the gesture joins one undo step.
  document.BeginGesture();
  bool all = true;
  // Apply stands to the left of the && so that it runs for each change; with the flag first, one
  // refusal would skip all the rest. The gesture is then closed whether or not something was
  // refused.
  for (const StageChange& change : changes) all = document.Apply(change).has_value() && all;
  document.EndGesture();
  return all;
}

// On this map of 128 x 64 pixels the twins are records 0, 2 and 4, record 1 is too far right and
// record 3 too far down. Cells are stored row by row, so index 3 is (3,0) and index 12 is (4,1).
Stage ManyObjectsStage() {
  Stage stage = fixture::MakeBlankStage(8, 4);
  const FoeRecord twin{.kind = 2, .group = -1, .x = 30, .y = 30};
  stage.foes = std::vector<FoeRecord>{twin,
                                      {.kind = 2, .group = -1, .x = 900, .y = 3},
                                      twin,
                                      {.kind = 4, .group = -1, .x = 5, .y = 300},
                                      twin};
  (*stage.map_cells)[3] = 0x01001000;
  (*stage.map_cells)[12] = 0x010010FE;
  return stage;
}

TEST(DocumentPath, AReplaceIsOneUndoStep) {
  const Stage before = ManyObjectsStage();
  StageDocument document(before);
  for (const auto& [query_text, setting_text] :
       {std::pair{"foes.kind=2", "kind=5"}, std::pair{"cells.material=16", "material=8"}}) {
    const Result<Query> query = ParseQuery(query_text);
    ASSERT_TRUE(query) << query.message();
    // The collection found by the query decides which field names the setting may use, so the
    // query is parsed first.
    const Result<FieldSetting> setting = ParseSetting(setting_text, query->collection);
    ASSERT_TRUE(setting) << setting.message();
    const QueryMatches matches = FindMatches(document.stage(), *query);
    const auto changes = SettingChanges(document.stage(), matches, *setting);
    ASSERT_TRUE(changes) << changes.message();
    ASSERT_FALSE(changes->empty());
    // The second round starts with the first one's step already on the stack, so the count is
    // compared with its value before the gesture.
    const std::size_t steps = document.undo_count();
    ASSERT_TRUE(ApplyAsOneStep(document, *changes));
    EXPECT_EQ(document.undo_count(), steps + 1);
    // Every match holds the new value now, so the query matches none of them.
    EXPECT_TRUE(FindMatches(document.stage(), *query).indexes.empty()) << query_text;
  }
  // Only the material byte changes, from 0x10 to 0x08; the 0xfe in the lowest byte survives.
  // Record 3 has kind 4 and does not appear.
  EXPECT_EQ(DiffText(DiffStages(before, document.stage())),
            "map (3,0): 01001000 -> 01000800\n"
            "map (4,1): 010010fe -> 010008fe\n"
            "foes[0].kind: 2 - [瓦多迪] -> 5 - [火炎]\n"
            "foes[1].kind: 2 - [瓦多迪] -> 5 - [火炎]\n"
            "foes[2].kind: 2 - [瓦多迪] -> 5 - [火炎]\n"
            "foes[4].kind: 2 - [瓦多迪] -> 5 - [火炎]\n");
  // Two rounds made two steps, so two undos lead back to the start.
  ASSERT_TRUE(document.Undo());
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(fixture::FirstDifference(document.stage(), before), "");
}

TEST(DocumentPath, TheRepairsAreOneUndoStepAfterWhichTheLintIsClean) {
  const Stage before = ManyObjectsStage();
  StageDocument document(before);
  const std::vector<Finding> findings = LintStage(document.stage());
  ASSERT_EQ(findings.size(), 4u);  // two positions outside the map, two duplicates
  const std::vector<StageChange> changes = RepairChanges(document.stage(), findings);
  ASSERT_EQ(changes.size(), 4u);
  ASSERT_TRUE(ApplyAsOneStep(document, changes));
  EXPECT_EQ(document.undo_count(), 1u);
  EXPECT_TRUE(LintStage(document.stage()).empty());
  // Five foes less the two later twins.
  ASSERT_EQ(document.stage().foes->size(), 3u);
  EXPECT_EQ((*document.stage().foes)[1].x, 127u);
  // This was record 3 and moved down when record 2 was deleted; its y of 300 is clamped to the
  // last pixel row.
  EXPECT_EQ((*document.stage().foes)[2].y, 63u);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(fixture::FirstDifference(document.stage(), before), "");
  ASSERT_TRUE(document.Redo());
  EXPECT_TRUE(LintStage(document.stage()).empty());
}

}  // namespace
}  // namespace quillmere
