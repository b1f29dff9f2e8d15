// Undoing and redoing every kind of change: the stage comes back exactly, and each change holds
// only what it changed.
#include "objects/stage_change.h"

#include "catalogue/cell_properties.h"
#include "document/selection.h"
#include "objects/stage_settings.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::FirstDifference;
using fixture::MakeRichStage;

// A change made on a stage, then undone and redone twice over.
void ExpectUndoAndRedo(const Stage& original, const std::function<StageChange(Stage&)>& make) {
  // The original stays untouched as the reference for both rounds, so the change is made on a
  // copy.
  Stage stage = original;
  const StageChange change = make(stage);
  // Taken before the first undo, so each redo is measured against what making the change left
  // behind, not against an earlier redo.
  const Stage changed = stage;
  // Without this check a change that did nothing would pass every comparison below. A failed
  // ASSERT only leaves this helper; the calling test goes on.
  ASSERT_NE(FirstDifference(changed, original), "") << "the change changed nothing";
  // The second round starts from a stage that Redo produced rather than one the edit itself wrote,
  // so anything Undo or Redo leaves behind shows up here.
  for (int round = 0; round < 2; ++round) {
    Undo(stage, change);
    EXPECT_EQ(FirstDifference(stage, original), "") << "round " << round;
    EXPECT_TRUE(stage == original);
    Redo(stage, change);
    EXPECT_EQ(FirstDifference(stage, changed), "") << "round " << round;
  }
}

// Fills slots 1 to 8 and leaves slot 0 as it is constructed. The parameters go to slots 1, 4, 5
// and 8; the others get fixed texts, which a test overwrites by index when it needs something
// else.
CellTexts TextsOf(const char* shape, const char* slide, const char* submap0, const char* box) {
  CellTexts texts;
  texts[1] = shape;
  texts[2] = "0";
  texts[3] = "0";
  texts[4] = slide;
  texts[5] = submap0;
  texts[6] = "0xFFFF00FF";
  texts[7] = "0xFFFF00FF";
  texts[8] = box;
  return texts;
}

TEST(StageChange, OneCellIsUndoneAndRedone) {
  ExpectUndoAndRedo(MakeRichStage(), [](Stage& stage) -> StageChange {
    CellsChange change;
    StoreCellTexts(stage, 1, 2, TextsOf("7", "-3", "0x12", "5"), change);
    // The words are listed per grid, with the map at index 0. Shape and slide both change here,
    // yet they share one 32-bit map word and so make one entry.
    EXPECT_EQ(change.words[0].size(), 1u);  // the map word
    return change;
  });
}

TEST(StageChange, ARectangleFillHoldsOnlyTheWordsThatChanged) {
  Stage original = fixture::MakeBlankStage(30, 20);
  // One cell of the rectangle already holds what the texts say.
  const CellTexts texts = TextsOf("3", "0", "0xFFFF00FF", "無");
  // This is the word the texts produce: shape 3 goes into the top byte, and the zeros fill the
  // other three. Cell (5, 5) lies inside the rectangle and must therefore not be recorded.
  EXPECT_TRUE(WriteCell(original, Grid::kMap, 5, 5, 0x03000000));
  CellsChange change;
  // The change is captured by reference so that its counts can be read afterwards; the helper
  // calls this function once, so it holds exactly one fill.
  ExpectUndoAndRedo(original, [&](Stage& stage) -> StageChange {
    FillCellTexts(stage, 7, 8, 4, 3, texts, change);  // corners in any order
    return change;
  });
  // 4 x 6 cells, one already right; the SubMaps and the EpMap held those values already.
  EXPECT_EQ(change.words[0].size(), 23u);
  // The total equals the map's own count, so the other grids recorded nothing at all.
  EXPECT_EQ(change.word_count(), 23u);
  Stage stage = original;
  // The change already holds the first fill's words; from here on only the stage is read. The
  // corners span columns 4 to 7 and rows 3 to 8.
  FillCellTexts(stage, 7, 8, 4, 3, texts, change);
  EXPECT_EQ(ReadCell(stage, Grid::kMap, 4, 3), std::optional<uint32_t>(0x03000000));
  EXPECT_EQ(ReadCell(stage, Grid::kMap, 7, 8), std::optional<uint32_t>(0x03000000));
  // One column to the right of the rectangle, and in the next line one row below it: both corners
  // are inclusive and nothing spills over.
  EXPECT_EQ(ReadCell(stage, Grid::kMap, 8, 8), std::optional<uint32_t>(0));
  EXPECT_EQ(ReadCell(stage, Grid::kMap, 4, 9), std::optional<uint32_t>(0));
}

TEST(StageChange, AFillStoresWhatTheTextsStoreIntoEachCell) {
  // Every kind of text, a SubMap text whose "0x" pattern matches nothing (the cells keep their own
  // words) among them: the fill gives what storing the texts cell by cell gives.
  Stage original = MakeRichStage();
  CellTexts texts = TextsOf("300", "-5", "0xZZ", "0 - [x]");
  texts[2] = "32 - [x]";
  texts[6] = "-1";
  texts[7] = "ab";
  Stage filled = original;
  CellsChange fill;
  // Both corners are included, so this covers 5 columns and 3 rows, the same 15 cells that the
  // loops below visit.
  FillCellTexts(filled, 0, 0, 4, 2, texts, fill);
  Stage one_by_one = original;
  CellsChange cells;
  for (uint32_t row = 0; row < 3; ++row) {
    for (uint32_t column = 0; column < 5; ++column) {
      StoreCellTexts(one_by_one, column, row, texts, cells);
    }
  }
  EXPECT_EQ(FirstDifference(filled, one_by_one), "");
  // Equal stages alone would not show a fill that also records words it left unchanged; the equal
  // counts do.
  EXPECT_EQ(fill.word_count(), cells.word_count());
  Undo(filled, fill);
  EXPECT_EQ(FirstDifference(filled, original), "");
}

TEST(StageChange, AFillIsClippedToTheMap) {
  Stage stage = fixture::MakeBlankStage(10, 5);
  CellsChange change;
  // The far corner (400, 900) is well outside a map whose last cell is (9, 4), and the fill has to
  // stop there instead of failing.
  FillCellTexts(stage, 8, 3, 400, 900, TextsOf("1", "0", "0xFFFF00FF", "無"), change);
  EXPECT_EQ(change.words[0].size(), 4u);  // columns 8, 9 of rows 3, 4
}

TEST(StageChange, ACellWrittenTwiceWithDifferentTextsIsUndoneToItsFirstValue) {
  const Stage original = MakeRichStage();
  Stage stage = original;
  CellsChange change;
  StoreCellTexts(stage, 0, 0, TextsOf("7", "0", "0x1", "1"), change);
  // Both stores go into the same change. What the second one replaces is the result of the first,
  // so undoing the two writes in the order they were made would leave the cell at the first
  // store's values.
  StoreCellTexts(stage, 0, 0, TextsOf("9", "0", "0x2", "2"), change);
  Undo(stage, change);
  EXPECT_EQ(FirstDifference(stage, original), "");
}

TEST(StageChange, AppliedTextsOfTheCellItselfChangeNothing) {
  Stage stage = MakeRichStage();
  CellsChange change;
  // Showing a cell and storing the shown texts must be a round trip: whatever form the texts take,
  // they read back to the same words.
  StoreCellTexts(stage, 2, 1, ShowCellTexts(stage, 2, 1), change);
  EXPECT_TRUE(change.empty());
}

TEST(StageChange, ObjectEditsAreUndoneAndRedone) {
  const Stage original = MakeRichStage();
  ExpectUndoAndRedo(original, [](Stage& stage) -> StageChange {
    ObjectRecord before = *GetObject(stage, kTabBoss, 1);
    ObjectRecord after = before;
    std::get<BossRecord>(after).x += 16;
    EXPECT_TRUE(SetObject(stage, 1, after));
    // No tab is given: the type held by the record variant tells which array the index belongs to.
    return ObjectReplaced{1, before, after};
  });
  ExpectUndoAndRedo(original, [](Stage& stage) -> StageChange {
    const SupplyRecord added{.kind = 4, .x = 1, .y = 2};
    AppendObject(stage, added);
    // After the append the new record is the last one, hence size minus one. The false says that
    // the array existed before.
    return ObjectAppended{stage.supplies->size() - 1, added, false};
  });
  ExpectUndoAndRedo(original, [](Stage& stage) -> StageChange {
    // Read before the deletion, since undoing a removal needs the whole record to put it back at
    // index 1.
    const ObjectRecord removed = *GetObject(stage, kTabFoe, 1);
    EXPECT_TRUE(DeleteObject(stage, kTabFoe, 1));
    return ObjectRemoved{1, removed};
  });
  ExpectUndoAndRedo(original, [](Stage& stage) -> StageChange {
    EXPECT_TRUE(SwapObjects(stage, kTabFoe, 1, 2));
    // The index is the lower one of the swapped pair, so 1 stands for records 1 and 2.
    return ObjectsSwapped{kTabFoe, 1, true};
  });
  ExpectUndoAndRedo(original, [](Stage& stage) -> StageChange {
    const StageSettingsValues before = SettingsOf(stage);
    stage.background_id = 12;
    stage.bgm_name = "BGM_LP_DARK1";
    return SettingsChanged{before, SettingsOf(stage)};
  });
}

TEST(StageChange, AnAddBeforeTheFirstLoadIsUndoneToAnAbsentArray) {
  ExpectUndoAndRedo(Stage{}, [](Stage& stage) -> StageChange {
    const SpcobjRecord added{.kind = 1, .group = -1};
    AppendObject(stage, added);
    // The true records that this add created the array, so undo has to leave it absent again and
    // not merely empty.
    return ObjectAppended{0, added, true};
  });
}

TEST(StageChange, ASettingsChangeFromNoNameGoesBackToNoName) {
  ExpectUndoAndRedo(Stage{}, [](Stage& stage) -> StageChange {
    // Taken while the stage still has no name, so the change must be able to hold that absence.
    const StageSettingsValues before = SettingsOf(stage);
    stage.bgm_name = "";
    return SettingsChanged{before, SettingsOf(stage)};
  });
}

// Building a change from a stage leaves the stage as it is and holds what making the change the
// old way records.
TEST(StageChange, BuildersOfCellChangesLeaveTheStageAndHoldWhatStoringRecords) {
  const Stage original = MakeRichStage();
  CellTexts odd = TextsOf("300", "-5", "0xZZ", "0 - [x]");
  odd[2] = "32 - [x]";
  odd[6] = "-1";
  odd[7] = "ab";
  for (const CellTexts& texts : {TextsOf("7", "-3", "0x12", "5"), odd,
                                 ShowCellTexts(original, 2, 1), TextsOf("1", "0", "0xFF", "無")}) {
    const CellsChange one = CellTextsChange(original, 2, 1, texts);
    // The corners are given as (4, 2) and (0, 1), so the fill covers columns 0 to 4 of rows 1 and
    // 2 and starts from its lower right end.
    const CellsChange fill = FillTextsChange(original, 4, 2, 0, 1, texts);
    // The builders get a const stage, and comparing with a freshly made one confirms that nothing
    // was altered through it.
    EXPECT_EQ(FirstDifference(original, MakeRichStage()), "");
    Stage stored = original;
    CellsChange stored_one;
    StoreCellTexts(stored, 2, 1, texts, stored_one);
    Stage filled = original;
    CellsChange stored_fill;
    FillCellTexts(filled, 4, 2, 0, 1, texts, stored_fill);
    // Only the number of words per grid is compared here; their contents are checked below, by
    // redoing the built changes and comparing the stages.
    for (std::size_t g = 0; g < 5; ++g) {
      ASSERT_EQ(one.words[g].size(), stored_one.words[g].size()) << g;
      ASSERT_EQ(fill.words[g].size(), stored_fill.words[g].size()) << g;
    }
    EXPECT_EQ(one.focus_column, 2u);
    EXPECT_EQ(one.focus_row, 1u);
    // The focus is the first corner as passed, not the top left cell of the rectangle, which would
    // be (0, 1).
    EXPECT_EQ(fill.focus_column, 4u);
    EXPECT_EQ(fill.focus_row, 2u);
    Stage made = original;
    Redo(made, one);
    EXPECT_EQ(FirstDifference(made, stored), "");
    // Start again from the original so that the fill is applied alone and not on top of the single
    // cell change.
    made = original;
    Redo(made, fill);
    EXPECT_EQ(FirstDifference(made, filled), "");
  }
}

TEST(StageChange, ObjectBuildersNameTheStagesRecordsOrNothing) {
  const Stage stage = MakeRichStage();
  const ObjectRecord boss = *GetObject(stage, kTabBoss, 1);
  ObjectRecord moved = boss;
  std::get<BossRecord>(moved).y += 16;
  const std::optional<ObjectReplaced> replaced = ReplaceChange(stage, 1, moved);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->before, boss);
  EXPECT_EQ(replaced->after, moved);
  EXPECT_FALSE(ReplaceChange(stage, 2, moved));  // two bosses

  const ObjectAppended appended = AppendChange(stage, FoeRecord{.x = 3});
  // The rich stage has three foes, so an appended one lands at index 3.
  EXPECT_EQ(appended.index, 3u);
  EXPECT_FALSE(appended.array_was_absent);
  const ObjectAppended first = AppendChange(Stage{}, SpcobjRecord{});
  EXPECT_EQ(first.index, 0u);
  EXPECT_TRUE(first.array_was_absent);

  const std::optional<ObjectRemoved> removed = RemoveChange(stage, kTabFoe, 2);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->record, *GetObject(stage, kTabFoe, 2));
  EXPECT_FALSE(RemoveChange(stage, kTabFoe, 3));
  EXPECT_FALSE(RemoveChange(stage, kTabSubSection3, 0));

  // The index names the lower record of the pair: with three foes, 1 pairs with 2, while 2 would
  // need a record 3.
  EXPECT_TRUE(SwapChange(stage, kTabFoe, 1, true));
  EXPECT_FALSE(SwapChange(stage, kTabFoe, 2, true));
  // Adding one to SIZE_MAX wraps to 0, so a bounds check made only on the upper index of the pair
  // would let this through.
  EXPECT_FALSE(SwapChange(stage, kTabFoe, SIZE_MAX, false));
  EXPECT_FALSE(SwapChange(Stage{}, kTabBoss, 0, false));
}

TEST(StageChange, DialogSettingsAreWhatTheDialogStores) {
  Stage stage = MakeRichStage();
  // U+00E9 would fit into a single byte and U+0141 would not. However they are stored, the
  // dialog's values and the applied stage must agree.
  const std::u16string name = u"BGM_\u00E9\u0141X";
  ApplyStageSettings(stage, 12, -1, name);
  EXPECT_EQ(DialogSettings(12, -1, name), SettingsOf(stage));
  const SettingsChanged change = SettingsChange(MakeRichStage(), SettingsOf(stage));
  EXPECT_EQ(change.before, SettingsOf(MakeRichStage()));
  EXPECT_TRUE(ChangesAnything(change));
  EXPECT_FALSE(ChangesAnything(SettingsChange(stage, SettingsOf(stage))));
  EXPECT_FALSE(ChangesAnything(CellsChange{}));
  EXPECT_TRUE(ChangesAnything(ObjectsSwapped{kTabFoe, 0, true}));
}

TEST(StageChange, ASwapKnowsWhereTheMovedRecordGoes) {
  // The stored index is the lower of the pair 3 and 4, and the flag gives the direction: up takes
  // the record from 4 to 3, down from 3 to 4.
  const ObjectsSwapped up{kTabFoe, 3, true};
  EXPECT_EQ(up.moved_from(), 4u);
  EXPECT_EQ(up.moved_to(), 3u);
  const ObjectsSwapped down{kTabFoe, 3, false};
  EXPECT_EQ(down.moved_from(), 3u);
  EXPECT_EQ(down.moved_to(), 4u);
}

}  // namespace
}  // namespace quillmere
