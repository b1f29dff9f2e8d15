// The stage document without a window: every kind of change applied, undone and made again, what
// each notification says, the selection an undo or redo leaves, changes that do not fit refused,
// and gestures made one step.
#include "editing/stage_document.h"

#include "catalogue/cell_properties.h"
#include "objects/object_edits.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::FirstDifference;
using fixture::MakeRichStage;
using Edit = ObjectRows::Edit;

// Every summary an observer is told, with the changes it named copied out.
class Recorder : public StageObserver {
 public:
  // The summary names its changes only while observers are told, so they are copied into a vector
  // of their own and the kept summary's list is emptied rather than left referring to them. Both
  // vectors grow by one entry per call, so entry i of one belongs to entry i of the other.
  void OnStageChanged(const ChangeSummary& summary) override {
    ChangeSummary kept = summary;
    kept.changes = {};
    summaries.push_back(kept);
    changes.emplace_back(summary.changes.begin(), summary.changes.end());
  }
  std::vector<ChangeSummary> summaries;
  std::vector<std::vector<StageChange>> changes;
};

Selection CellFocus(uint32_t column, uint32_t row) {
  Selection s;
  s.selection_mode = kCellSelected;
  s.selected_cell_x = column;
  s.selected_cell_y = row;
  return s;
}

Selection ObjectFocus(ObjectTab kind, int index) {
  Selection s;
  s.selection_mode = kObjectSelected;
  s.selected_object_kind = kind;
  s.selected_object_index = index;
  return s;
}

// Puts the five compared fields into one string, so a failed comparison prints both selections
// readably. Fields that are not active count as well: a cleared selection must still carry the
// cell it had.
std::string Describe(const Selection& s) {
  return std::to_string(s.selection_mode) + " cell " + std::to_string(s.selected_cell_x) + "," +
         std::to_string(s.selected_cell_y) + " object " + std::to_string(s.selected_object_kind) +
         "/" + std::to_string(s.selected_object_index);
}

// Two words rewritten on one grid, at (1, 2) and (3, 1): the rectangle [1, 4) x [1, 3).
CellsChange TwoWordsOn(const Stage& stage, Grid grid) {
  // The stage needs at least 4 columns and 3 rows, since the words are read without a check. The
  // old values come from the given stage, so the change fits only while those two cells still hold
  // them.
  CellsChange change;
  const auto g = static_cast<std::size_t>(grid);
  for (const auto& [column, row] : {std::pair<uint32_t, uint32_t>{1, 2}, {3, 1}}) {
    const uint32_t before = *ReadCell(stage, grid, column, row);
    // Flipping bits, rather than writing a fixed value, makes the new word differ from whatever
    // was there, so the change is never an empty one. The flipped bits lie in the low 16, which
    // keeps a box word within its allowed width.
    change.words[g].push_back(CellWord{column, row, before, before ^ 0x0105});
  }
  // The focus is the second word's cell; undo and redo are expected to select it.
  change.focus_column = 3;
  change.focus_row = 1;
  return change;
}

// One kind of change with all that its notifications should say. The change is made by a function
// of the stage, not stored ready-made, because it must hold the old values of the very document it
// is applied to.
struct ChangeCase {
  std::string name;
  std::function<Stage()> stage;
  std::function<StageChange(const Stage&)> make;
  // One rectangle per grid, in the order of Grid; an empty one means the grid is untouched.
  std::array<CellRect, 5> cells;
  std::vector<ObjectRows> rows;  // as the change is made; an undo reverses inserts and removals
  // Counts places, not records: replacing one record expects two, adding or removing one expects
  // one, and exchanging two records expects two.
  std::size_t marker_spots = 0;
  bool settings = false;
  // Both are reached from Start(), which the test selects before the apply and once more before
  // the redo. That is why a removal made again expects Start()'s cell with the mode cleared.
  Selection after_undo;
  Selection after_redo;
};

// The selection the cases start from; a settings change keeps it.
Selection Start() { return CellFocus(4, 0); }

// Clears the mode alone. The cell and object numbers stay as they were, and Describe compares them
// too.
Selection Nothing(Selection kept) {
  kept.selection_mode = kNothingSelected;
  return kept;
}

std::array<CellRect, 5> OnGrid(Grid grid, CellRect rect) {
  std::array<CellRect, 5> cells{};
  cells[static_cast<std::size_t>(grid)] = rect;
  return cells;
}

std::vector<ChangeCase> Cases() {
  std::vector<ChangeCase> cases;
  // The smallest rectangle around (1, 2) and (3, 1): columns 1 to 3 and rows 1 to 2, with
  // exclusive ends 4 and 3.
  const CellRect two_words{1, 1, 4, 3};
  const std::pair<const char*, Grid> grids[] = {{"Map", Grid::kMap},
                                                {"SubMap0", Grid::kSubMap0},
                                                {"SubMap1", Grid::kSubMap1},
                                                {"SubMap2", Grid::kSubMap2},
                                                {"EpMap", Grid::kEpMap}};
  for (const auto& [name, grid] : grids) {
    // Each grid gets a case of its own, so a summary that reported the right rectangle for the
    // wrong grid would fail. The grid's name completes the test's name, which must be unique
    // within the suite.
    cases.push_back({std::string("CellsOn") + name,
                     MakeRichStage,
                     [grid](const Stage& s) -> StageChange { return TwoWordsOn(s, grid); },
                     OnGrid(grid, two_words),
                     {},
                     0,
                     false,
                     CellFocus(3, 1),
                     CellFocus(3, 1)});
  }
  {
    // The inspector's texts at one cell: the map word, one SubMap word and the box.
    std::array<CellRect, 5> cells{};
    for (const std::size_t g : {0u, 1u, 4u}) cells[g] = CellRect::Cell(2, 1);
    cases.push_back({"CellTexts",
                     MakeRichStage,
                     [](const Stage& s) -> StageChange {
                       // Fields to be left alone get the text they already show, so only the
                       // shape, SubMap0 and the box differ. They lie in grids 0, 1 and 4, the
                       // three rectangles expected above; SubMap1 and SubMap2 are given their
                       // shown texts and must stay out of the summary.
                       const CellTexts shown = ShowCellTexts(s, 2, 1);
                       const CellTexts texts = {"",       "7",      shown[2],
                                                shown[3], shown[4], "0x12345678",
                                                shown[6], shown[7], "3"};
                       return CellTextsChange(s, 2, 1, texts);
                     },
                     cells,
                     {},
                     0,
                     false,
                     CellFocus(2, 1),
                     CellFocus(2, 1)});
  }
  // The boss moves one cell to the right, 16 pixels. Its marker has to be redrawn where it was and
  // where it is now, hence two spots for a single changed row.
  cases.push_back({"Replace",
                   MakeRichStage,
                   [](const Stage& s) -> StageChange {
                     ObjectRecord moved = *GetObject(s, kTabBoss, 1);
                     std::get<BossRecord>(moved).x += 16;
                     return *ReplaceChange(s, 1, moved);
                   },
                   {},
                   {{kTabBoss, Edit::kChanged, 1, 1, false}},
                   2,
                   false,
                   ObjectFocus(kTabBoss, 1),
                   ObjectFocus(kTabBoss, 1)});
  // The rich stage has two supplies, so the new one gets index 2. Undoing takes away the record
  // that would be selected, which leaves nothing selected; redoing selects it again.
  cases.push_back({"Append",
                   MakeRichStage,
                   [](const Stage& s) -> StageChange {
                     return AppendChange(s, SupplyRecord{.kind = 4, .x = 40, .y = 8});
                   },
                   {},
                   {{kTabSupply, Edit::kInserted, 2, 1, false}},
                   1,
                   false,
                   Nothing(Start()),
                   ObjectFocus(kTabSupply, 2)});
  // With the array taken away first, the append has to create it. The last member of the expected
  // row says so, and its undo is expected to carry the same mark, as the array must then be absent
  // again and not just empty.
  cases.push_back({"AppendToAnAbsentArray",
                   [] {
                     Stage s = MakeRichStage();
                     s.spcobjs.reset();
                     return s;
                   },
                   [](const Stage& s) -> StageChange {
                     return AppendChange(s, SpcobjRecord{.kind = 1, .group = -1});
                   },
                   {},
                   {{kTabSpcobj, Edit::kInserted, 0, 1, true}},
                   1,
                   false,
                   Nothing(Start()),
                   ObjectFocus(kTabSpcobj, 0)});
  // The reverse of an append: the undo brings the record back and selects it, and the redo leaves
  // nothing selected.
  cases.push_back({"Remove",
                   MakeRichStage,
                   [](const Stage& s) -> StageChange { return *RemoveChange(s, kTabFoe, 1); },
                   {},
                   {{kTabFoe, Edit::kRemoved, 1, 1, false}},
                   1,
                   false,
                   ObjectFocus(kTabFoe, 1),
                   Nothing(Start())});
  // The change names the lower index of the pair, so records 1 and 2 trade places and two rows
  // from 1 on are changed. The flag tells which of the two was being moved: with true it is the
  // one that went from 2 to 1, so undo selects 2 and redo 1.
  cases.push_back({"SwapUp",
                   MakeRichStage,
                   [](const Stage& s) -> StageChange { return *SwapChange(s, kTabFoe, 1, true); },
                   {},
                   {{kTabFoe, Edit::kChanged, 1, 2, false}},
                   2,
                   false,
                   ObjectFocus(kTabFoe, 2),
                   ObjectFocus(kTabFoe, 1)});
  // The same exchange seen from the other record: with false the one moved goes from 0 down to 1,
  // so the selections after undo and redo are the other way round than in SwapUp.
  cases.push_back({"SwapDown",
                   MakeRichStage,
                   [](const Stage& s) -> StageChange { return *SwapChange(s, kTabFoe, 0, false); },
                   {},
                   {{kTabFoe, Edit::kChanged, 0, 2, false}},
                   2,
                   false,
                   ObjectFocus(kTabFoe, 0),
                   ObjectFocus(kTabFoe, 1)});
  // Settings belong to no cell and no record, so no grid, row or marker is named and the selection
  // stays where it was through undo and redo.
  cases.push_back({"Settings",
                   MakeRichStage,
                   [](const Stage& s) -> StageChange {
                     return SettingsChange(s, DialogSettings(12, 3, u"BGM_LP_DARK1"));
                   },
                   {},
                   {},
                   0,
                   true,
                   Start(),
                   Start()});
  return cases;
}

// The rows an undo names: inserts become removals and the other way round, in reverse order.
std::vector<ObjectRows> Undone(std::vector<ObjectRows> rows) {
  std::reverse(rows.begin(), rows.end());
  for (ObjectRows& r : rows) {
    // The two branches must exclude each other, or an insert turned into a removal would be turned
    // straight back. Changed rows keep their kind, since an undo changes the same rows again.
    if (r.edit == Edit::kInserted) {
      r.edit = Edit::kRemoved;
    } else if (r.edit == Edit::kRemoved) {
      r.edit = Edit::kInserted;
    }
  }
  return rows;
}

class EveryChange : public testing::TestWithParam<ChangeCase> {};

// Takes each kind of change through apply, undo and redo, comparing the document with a plain
// stage that had the same change made directly. A fault in the document's bookkeeping therefore
// shows up apart from one in the change itself.
TEST_P(EveryChange, IsAppliedUndoneAndRedoneAndToldAsItChanged) {
  const ChangeCase& c = GetParam();
  const Stage original = c.stage();
  StageDocument document(original);
  // Selected before the recorder is added, so this selection is not among the summaries counted
  // below.
  ASSERT_TRUE(document.Select(StageSelection(Start())));
  Recorder recorder;
  document.AddObserver(&recorder);

  const StageChange change = c.make(document.stage());
  Stage expected_changed = original;
  Redo(expected_changed, change);
  // Guards the case itself: a change that altered nothing would let the comparisons after it pass
  // without proving anything.
  ASSERT_NE(FirstDifference(expected_changed, original), "");

  // Shared by all three steps. Cells, markers and settings are expected alike whichever way the
  // change runs; only the rows are turned round for an undo.
  const auto check = [&](const ChangeSummary& summary, ChangeCause cause, bool undone,
                         const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(summary.cause, cause);
    EXPECT_FALSE(summary.whole_stage);
    for (std::size_t g = 0; g < 5; ++g) EXPECT_EQ(summary.cells[g], c.cells[g]) << "grid " << g;
    EXPECT_EQ(summary.rows, undone ? Undone(c.rows) : c.rows);
    EXPECT_EQ(summary.markers.size(), c.marker_spots);
    EXPECT_EQ(summary.settings, c.settings);
    EXPECT_TRUE(summary.stage_changed());
  };

  const std::optional<ChangeSummary> applied = document.Apply(change);
  ASSERT_TRUE(applied);
  check(*applied, ChangeCause::kApplied, false, "apply");
  EXPECT_EQ(FirstDifference(document.stage(), expected_changed), "");
  EXPECT_EQ(Describe(document.focus()), Describe(Start())) << "an apply keeps the selection";
  EXPECT_FALSE(applied->selection);
  EXPECT_TRUE(applied->changes.empty()) << "the changes are named only while observers are told";
  EXPECT_EQ(document.undo_count(), 1u);

  const std::optional<ChangeSummary> undone = document.Undo();
  ASSERT_TRUE(undone);
  check(*undone, ChangeCause::kUndone, true, "undo");
  EXPECT_EQ(FirstDifference(document.stage(), original), "");
  EXPECT_TRUE(document.stage() == original);
  EXPECT_EQ(Describe(document.focus()), Describe(c.after_undo));
  // The flag is expected only where the undo really moves the selection. The settings case ends on
  // Start() again, so there it must be false.
  EXPECT_EQ(undone->selection, Describe(c.after_undo) != Describe(Start()));
  EXPECT_EQ(Describe(undone->selection_before.focus()), Describe(Start()));
  EXPECT_EQ(document.undo_count(), 0u);
  EXPECT_EQ(document.redo_count(), 1u);

  // Puts the starting selection back so that the redo's effect on it can be seen. Where the undo
  // left it unchanged this tells the observer nothing, and the expected number of summaries allows
  // for that.
  ASSERT_TRUE(document.Select(StageSelection(Start())));
  const std::optional<ChangeSummary> redone = document.Redo();
  ASSERT_TRUE(redone);
  check(*redone, ChangeCause::kRedone, false, "redo");
  EXPECT_EQ(FirstDifference(document.stage(), expected_changed), "");
  EXPECT_EQ(Describe(document.focus()), Describe(c.after_redo));

  // The observer was told each of them, and the select between, with the change each made.
  ASSERT_EQ(recorder.summaries.size(), 3u + (Describe(c.after_undo) != Describe(Start())));
  const std::vector<ChangeCause> causes = {ChangeCause::kApplied, ChangeCause::kUndone,
                                           ChangeCause::kRedone};
  std::size_t told = 0;
  for (std::size_t i = 0; i < recorder.summaries.size(); ++i) {
    // Selections are passed over without advancing told, so that causes is matched against stage
    // changes only.
    if (recorder.summaries[i].cause == ChangeCause::kSelected) continue;
    EXPECT_EQ(recorder.summaries[i].cause, causes[told]);
    ASSERT_EQ(recorder.changes[i].size(), 1u);
    EXPECT_EQ(recorder.changes[i][0].index(), change.index());
    Stage made = original;
    // An undo, too, names the change as it was first made, not its inverse. Made on the original
    // stage, the change told at each of the three steps therefore gives the changed stage.
    Redo(made, recorder.changes[i][0]);
    EXPECT_EQ(FirstDifference(made, expected_changed), "") << "the change told is the change made";
    ++told;
  }
  EXPECT_EQ(told, 3u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryChange, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                           return info.param.name;
                         });

struct RefusalCase {
  std::string name;
  std::function<StageChange(const Stage&)> make;
};

// Each entry spoils one thing about a change that would otherwise fit, so a refusal can be put
// down to that one rule. The rich stage behind them is 5 x 3 cells and has three foes, indexes 0
// to 2.
std::vector<RefusalCase> Refusals() {
  return {
      {"ACellWordWhoseOldValueIsNotTheStages",
       [](const Stage& s) -> StageChange {
         // The first words fit; the last does not, and every word written before it goes back.
         CellsChange change = TwoWordsOn(s, Grid::kMap);
         CellsChange more = TwoWordsOn(s, Grid::kSubMap1);
         change.words[2] = more.words[2];
         change.words[2].back().before ^= 1;
         return change;
       }},
      {"ACellBeyondTheMap",
       [](const Stage&) -> StageChange {
         CellsChange change;
         change.words[0].push_back(CellWord{5, 0, 0, 1});  // the map is 5 x 3
         return change;
       }},
      {"ABoxWordOfMoreThan16Bits",
       [](const Stage& s) -> StageChange {
         CellsChange change;
         // The old value is the stage's own, so only the width can be at fault. Cut down to 16
         // bits, 0x10003 would become 3, a box number like any other, and the mistake would go
         // unnoticed.
         change.words[4].push_back(CellWord{0, 0, *ReadCell(s, Grid::kEpMap, 0, 0), 0x10003});
         return change;
       }},
      {"ARecordWhoseOldValueIsNotTheStages",
       [](const Stage& s) -> StageChange {
         ObjectReplaced change = *ReplaceChange(s, 0, *GetObject(s, kTabFoe, 0));
         // Both sides are moved, by 1 and by 2, so they differ from the stage and from each other.
         // The change thus cannot pass for one that changes nothing, which would be accepted.
         std::get<FoeRecord>(change.before).x += 1;
         std::get<FoeRecord>(change.after).x += 2;
         return change;
       }},
      {"ARecordBeyondItsArray",
       [](const Stage& s) -> StageChange {
         return ObjectReplaced{3, *GetObject(s, kTabFoe, 0), FoeRecord{}};
       }},
      {"ARecordOfAnotherKind",
       [](const Stage& s) -> StageChange {
         return ObjectReplaced{0, *GetObject(s, kTabFoe, 0), BossRecord{}};
       }},
      {"AnAppendNotAtTheEnd",
       [](const Stage&) -> StageChange {
         // Index 1 lies inside the array of three. Applied alone, an append must go exactly at the
         // end; a list of changes is less strict, so the test for lists swaps this case for
         // another one.
         return ObjectAppended{1, FoeRecord{}, false};
       }},
      {"AnAppendToAPresentArraySaidAbsent",
       [](const Stage& s) -> StageChange {
         // The index is right, at the end of the array, but the flag says that the append creates
         // the array. Undoing such a change would have to take away an array that was there
         // before.
         return ObjectAppended{s.foes->size(), FoeRecord{}, true};
       }},
      {"ARemovalOfAnotherRecord",
       [](const Stage& s) -> StageChange {
         // The index exists, but it holds foe 0 while the change carries foe 1. Had it been let
         // through, an undo would put the wrong record back.
         return ObjectRemoved{0, *GetObject(s, kTabFoe, 1)};
       }},
      {"ARemovalBeyondTheArray",
       [](const Stage&) -> StageChange {
         return ObjectRemoved{3, FoeRecord{}};
       }},
      {"AnExchangeWithTheLastRecord",
       [](const Stage&) -> StageChange {
         // Index 2 is the last foe, and the exchange would need a record 3 after it.
         return ObjectsSwapped{kTabFoe, 2, true};
       }},
      {"AnExchangeOfAListedOnlyKind",
       [](const Stage&) -> StageChange {
         return ObjectsSwapped{kTabSubSection3, 0, true};
       }},
      {"SettingsWhoseOldValuesAreNotTheStages",
       [](const Stage& s) -> StageChange {
         SettingsChanged change = SettingsChange(s, DialogSettings(1, 2, u"X"));
         change.before.graphic_set += 1;
         return change;
       }},
  };
}

class RefusedChange : public testing::TestWithParam<RefusalCase> {};

// Checks what a refusal could disturb besides the stage: the two histories, the observers and the
// count of boxes without a sprite.
TEST_P(RefusedChange, ChangesNothingAndTellsNoOne) {
  StageDocument document(MakeRichStage());
  // A step that could be made again, which a refused change must not drop.
  ASSERT_TRUE(document.Apply(SettingsChange(document.stage(), DialogSettings(5, 6, u"A"))));
  ASSERT_TRUE(document.Undo());
  Recorder recorder;
  document.AddObserver(&recorder);
  const std::size_t boxes = document.boxes_without_sprite();
  // The result is an optional. Empty means refused, whereas a change that fits but alters nothing
  // gives a summary that is itself empty.
  EXPECT_FALSE(document.Apply(GetParam().make(document.stage())));
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
  EXPECT_TRUE(recorder.summaries.empty());
  EXPECT_EQ(document.undo_count(), 0u);
  EXPECT_EQ(document.redo_count(), 1u);
  EXPECT_EQ(document.boxes_without_sprite(), boxes);
}

// The three fitting changes touch a grid, a record array and the settings, so taking them back
// uses a different inverse for each. All four are made from the stage as it stands before the list
// is applied.
TEST_P(RefusedChange, AmongChangesAppliedAsOneStepTakesBackThoseBeforeIt) {
  StageDocument document(MakeRichStage());
  ASSERT_TRUE(document.Apply(SettingsChange(document.stage(), DialogSettings(5, 6, u"A"))));
  ASSERT_TRUE(document.Undo());
  Recorder recorder;
  document.AddObserver(&recorder);
  const Stage& s = document.stage();
  // Changes that fit, made before the one that does not: every kind the list can hold. Among
  // them an append may insert before its array's end; one past the end is still refused.
  const StageChange refused = GetParam().name == "AnAppendNotAtTheEnd"
                                  ? StageChange(ObjectAppended{s.foes->size() + 1, FoeRecord{}})
                                  : GetParam().make(s);
  const std::vector<StageChange> changes = {TwoWordsOn(s, Grid::kSubMap0),
                                            *RemoveChange(s, kTabFoe, 1),
                                            SettingsChange(s, DialogSettings(9, 8, u"B")), refused};
  EXPECT_FALSE(document.ApplyAll(changes));
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
  EXPECT_TRUE(recorder.summaries.empty());
  EXPECT_EQ(document.undo_count(), 0u);
  EXPECT_EQ(document.redo_count(), 1u);
  // A gesture left open would gather the changes that follow instead of letting each make its own
  // step.
  EXPECT_FALSE(document.in_gesture());
}

INSTANTIATE_TEST_SUITE_P(Changes, RefusedChange, testing::ValuesIn(Refusals()),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                           return info.param.name;
                         });

TEST(StageDocument, AChangeThatChangesNothingMakesNoStep) {
  StageDocument document(MakeRichStage());
  ASSERT_TRUE(document.Apply(SettingsChange(document.stage(), DialogSettings(5, 6, u"A"))));
  ASSERT_TRUE(document.Undo());
  Recorder recorder;
  document.AddObserver(&recorder);
  const Stage& stage = document.stage();
  // Three ways to change nothing: the texts a cell already shows, a record replaced by itself, and
  // the settings in force. Each must be accepted, with an empty summary, and leave both histories
  // alone.
  for (const StageChange& nothing :
       {StageChange(CellTextsChange(stage, 2, 1, ShowCellTexts(stage, 2, 1))),
        StageChange(*ReplaceChange(stage, 1, *GetObject(stage, kTabFoe, 1))),
        StageChange(SettingsChange(stage, SettingsOf(stage)))}) {
    const std::optional<ChangeSummary> summary = document.Apply(nothing);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->empty());
  }
  EXPECT_TRUE(recorder.summaries.empty());
  EXPECT_EQ(document.undo_count(), 0u);
  EXPECT_EQ(document.redo_count(), 1u) << "what could be made again still can";
}

TEST(StageDocument, UndoAndRedoWithNothingToTakeDoNothing) {
  StageDocument document(MakeRichStage());
  // A selection is made first, so that an undo or redo that moved it with nothing to take would be
  // caught.
  ASSERT_TRUE(document.Select(StageSelection(CellFocus(1, 1))));
  Recorder recorder;
  document.AddObserver(&recorder);
  EXPECT_FALSE(document.Undo());
  EXPECT_FALSE(document.Redo());
  EXPECT_TRUE(recorder.summaries.empty());
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
  EXPECT_EQ(Describe(document.focus()), Describe(CellFocus(1, 1)));
  EXPECT_FALSE(document.can_undo());
  EXPECT_FALSE(document.can_redo());
}

TEST(StageDocument, ANewChangeDropsWhatCouldBeMadeAgain) {
  StageDocument document(MakeRichStage());
  ASSERT_TRUE(document.Apply(*RemoveChange(document.stage(), kTabFoe, 0)));
  // Made from the document after the first removal, so it takes the foe that used to be at index
  // 1. One of the two steps is undone before the new change, which leaves one and makes two with
  // it.
  ASSERT_TRUE(document.Apply(*RemoveChange(document.stage(), kTabFoe, 0)));
  ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.can_redo());
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kMap)));
  EXPECT_FALSE(document.can_redo());
  EXPECT_FALSE(document.Redo());
  EXPECT_EQ(document.undo_count(), 2u);
  ASSERT_TRUE(document.Undo());
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
}

TEST(StageDocument, AGestureIsOneStepWithEachCellOnceAndEachPieceToldAsItIsMade) {
  const Stage original = fixture::MakeBlankStage(12, 6);
  StageDocument document(original);
  Recorder recorder;
  document.AddObserver(&recorder);
  // The texts of a blank cell serve as a template, so the values differ from the map only in shape
  // and slide speed. The second set differs from the first in shape alone.
  CellTexts texts = ShowCellTexts(original, 0, 0);
  texts[1] = "7";
  texts[4] = "3";
  const CellValues values = CellValuesOf(texts);
  texts[1] = "9";
  const CellValues other = CellValuesOf(texts);
  document.BeginGesture();
  // A stroke that passes (2, 1) three times, once with other texts, with the focus kept at its
  // anchor.
  struct Piece {
    uint32_t column, row;
    const CellValues* values;
  };
  // Seven pieces. The sixth writes to (2, 1) what the fifth has just left there, so six are told.
  // Four cells end up changed: (2, 1), (3, 1), (3, 2) and (4, 4).
  for (const Piece& p :
       {Piece{2, 1, &values}, Piece{3, 1, &values}, Piece{2, 1, &other}, Piece{3, 2, &values},
        Piece{2, 1, &values}, Piece{2, 1, &values}, Piece{4, 4, &values}}) {
    // Made from the document's present stage, as each piece's old values must be those the earlier
    // pieces left.
    CellsChange piece =
        CellValuesChange(document.stage(), p.column, p.row, p.column, p.row, *p.values);
    // Overrides the focus with the anchor (1, 1), which is what the undo must select, although the
    // stroke never touched that cell.
    piece.focus_column = 1;
    piece.focus_row = 1;
    ASSERT_TRUE(document.Apply(piece));
  }
  // Told piece by piece, each naming only its own cells; the cell passed again with what it
  // holds had nothing to change.
  ASSERT_EQ(recorder.summaries.size(), 6u);
  EXPECT_EQ(recorder.summaries[1].AllCells(), CellRect::Cell(3, 1));
  EXPECT_EQ(document.undo_count(), 0u) << "the step is made when the gesture ends";
  // True even with no step in the history, because an undo during a gesture ends it and takes it
  // back.
  EXPECT_TRUE(document.can_undo());
  EXPECT_TRUE(document.EndGesture());
  EXPECT_EQ(document.undo_count(), 1u);
  const HistoryStep& step = *document.history().NextUndo();
  ASSERT_EQ(step.changes.size(), 1u);
  // The map grid holds one word for each of the four cells, however often the stroke came by: the
  // words for (2, 1) are joined into one, from its first old value to its last new one.
  EXPECT_EQ(std::get<CellsChange>(step.changes[0]).words[0].size(), 4u);

  const std::optional<ChangeSummary> undone = document.Undo();
  ASSERT_TRUE(undone);
  EXPECT_TRUE(document.stage() == original);
  // The box around the four cells: columns 2 to 4 and rows 1 to 4, with exclusive ends 5 and 5.
  EXPECT_EQ(undone->cells[0], (CellRect{2, 1, 5, 5}));
  EXPECT_EQ(Describe(document.focus()), Describe(CellFocus(1, 1)));
  ASSERT_TRUE(document.Redo());
  // Both cells were last written with the same values, so equal words show that the redo leaves
  // (2, 1) as the stroke ended and not with the shape 9 it held in between.
  EXPECT_EQ(*ReadCell(document.stage(), Grid::kMap, 2, 1),
            *ReadCell(document.stage(), Grid::kMap, 4, 4));
  EXPECT_NE(*ReadCell(document.stage(), Grid::kMap, 2, 1), 0u);
}

TEST(StageDocument, ADragIsOneReplacementFromWhereItStartedToWhereItEnded) {
  StageDocument document(MakeRichStage());
  const ObjectRecord start = *GetObject(document.stage(), kTabFoe, 2);
  document.BeginGesture();
  for (uint32_t step = 1; step <= 3; ++step) {
    // Each position is reckoned from the start and not from the last one, so the foe stands 16, 32
    // and then 48 pixels to the right. The single step has to run from the start to 48.
    ObjectRecord moved = start;
    std::get<FoeRecord>(moved).x += 16 * step;
    ASSERT_TRUE(document.Apply(*ReplaceChange(document.stage(), 2, moved)));
  }
  ASSERT_TRUE(document.EndGesture());
  const auto& replaced = std::get<ObjectReplaced>(document.history().NextUndo()->changes.at(0));
  EXPECT_EQ(replaced.before, start);
  EXPECT_EQ(std::get<FoeRecord>(replaced.after).x, std::get<FoeRecord>(start).x + 48);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
}

// The two replacements cancel out, so ending the gesture reports no step. Were an empty step made
// instead, the settings change waiting to be redone would be dropped and the document would count
// as modified.
TEST(StageDocument, AGestureThatEndsWhereItBeganMakesNoStepAndKeepsTheRedo) {
  StageDocument document(MakeRichStage());
  ASSERT_TRUE(document.Apply(SettingsChange(document.stage(), DialogSettings(5, 6, u"A"))));
  ASSERT_TRUE(document.Undo());
  const ObjectRecord start = *GetObject(document.stage(), kTabFoe, 0);
  ObjectRecord moved = start;
  std::get<FoeRecord>(moved).y += 16;
  document.BeginGesture();
  ASSERT_TRUE(document.Apply(*ReplaceChange(document.stage(), 0, moved)));
  ASSERT_TRUE(document.Apply(*ReplaceChange(document.stage(), 0, start)));
  EXPECT_FALSE(document.EndGesture());
  EXPECT_EQ(document.undo_count(), 0u);
  EXPECT_EQ(document.redo_count(), 1u);
  EXPECT_FALSE(document.modified());
}

// Mixes cells, a removal and cells on another grid in one gesture, with the undo called before it
// is ended. The redo then shows that the whole gesture had become one step: one of the two bosses
// is gone again, and the focus comes from the last change.
TEST(StageDocument, UndoInAGestureEndsItAndTakesItBackWhole) {
  StageDocument document(MakeRichStage());
  document.BeginGesture();
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kMap)));
  ASSERT_TRUE(document.Apply(*RemoveChange(document.stage(), kTabBoss, 0)));
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kEpMap)));
  ASSERT_TRUE(document.Undo());
  EXPECT_FALSE(document.in_gesture());
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
  ASSERT_TRUE(document.Redo());
  EXPECT_EQ(document.stage().bosses->size(), 1u);
  EXPECT_EQ(Describe(document.focus()), Describe(CellFocus(3, 1))) << "the cells were made last";
}

TEST(StageDocument, TheSavedStateIsKnownThroughUndoAndRedo) {
  StageDocument document(MakeRichStage());
  EXPECT_FALSE(document.modified());
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kMap)));
  EXPECT_TRUE(document.modified());
  // The saved state is now the one after the first step, so undoing that step counts as modified
  // and redoing it does not.
  document.MarkSaved();
  EXPECT_FALSE(document.modified());
  ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.modified());
  ASSERT_TRUE(document.Redo());
  EXPECT_FALSE(document.modified());
  ASSERT_TRUE(document.Undo());
  // The saved state was made again no more: it can never be reached.
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kSubMap0)));
  // The document is back at its first state, but the save was made one step on, along a line the
  // new change has dropped. It must therefore go on counting as modified.
  ASSERT_TRUE(document.Undo());
  EXPECT_TRUE(document.modified());
  document.BeginGesture();
  document.MarkSaved();
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kSubMap0)));
  // The gesture has made no step yet, so the history alone would not show that the stage has moved
  // on from the save.
  EXPECT_TRUE(document.modified()) << "a gesture under way is a change";
}

TEST(StageDocument, ALoadReplacesEverything) {
  StageDocument document(MakeRichStage());
  ASSERT_TRUE(document.Apply(TwoWordsOn(document.stage(), Grid::kMap)));
  ASSERT_TRUE(document.Select(StageSelection(ObjectFocus(kTabFoe, 1))));
  // Asks for the markers so that an index of the old stage exists; if the load kept it, the count
  // for the new stage would be wrong. 80 x 48 pixels are the 5 x 3 cells of 16.
  ASSERT_EQ(document.markers(80, 48).size(), MarkerIndex(document.stage(), 80, 48).size());
  Recorder recorder;
  document.AddObserver(&recorder);
  Stage next = fixture::MakeBlankStage(7, 4);
  next.foes = std::vector<FoeRecord>{FoeRecord{.x = 8, .y = 8}};
  const std::optional<ChangeSummary> loaded = document.Load(next);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->whole_stage);
  EXPECT_EQ(loaded->cause, ChangeCause::kLoaded);
  // Foe 1 was selected, and the load clears that. Stage and selection are told in one summary, not
  // in two.
  EXPECT_TRUE(loaded->selection);
  ASSERT_EQ(recorder.summaries.size(), 1u);
  EXPECT_TRUE(document.stage() == next);
  EXPECT_FALSE(document.can_undo());
  EXPECT_FALSE(document.modified());
  EXPECT_EQ(document.focus().selection_mode, kNothingSelected);
  EXPECT_EQ(document.markers(112, 64).size(), 1u);
  EXPECT_EQ(document.boxes_without_sprite(), 0u);
}

TEST(StageDocument, WhatALoadReplacedComesBackWithItsHistoryAndSelection) {
  const Stage rich = MakeRichStage();
  StageDocument document(rich);
  const CellsChange words = TwoWordsOn(document.stage(), Grid::kMap);
  ASSERT_TRUE(document.Apply(words));
  ASSERT_TRUE(document.Select(StageSelection(ObjectFocus(kTabFoe, 1))));
  // The changed stage is worked out apart from the document, to be compared with what the load
  // hands out and with what the restore brings back.
  Stage changed = rich;
  Redo(changed, words);

  Stage next = fixture::MakeBlankStage(7, 4);
  next.foes = std::vector<FoeRecord>{FoeRecord{.x = 8, .y = 8}};
  // A markers' index made from another stage is not taken.
  std::optional<MarkerIndex> other(std::in_place, rich, 80, 48);
  StageDocument::Replaced replaced;
  // The index offered belongs to the old stage, so the document has to make its own; the one
  // marker counted below is the new stage's single foe. The third argument receives the stage,
  // history and selection being replaced.
  ASSERT_TRUE(document.Load(next, std::move(other), &replaced));
  EXPECT_TRUE(replaced.stage == changed);
  EXPECT_EQ(replaced.history.undo_count(), 1u);
  EXPECT_EQ(document.markers(112, 64).size(), 1u);

  Recorder recorder;
  document.AddObserver(&recorder);
  // The restore takes over the contents of replaced, which should not be used after it. Observers
  // are told once, as for a load.
  const std::optional<ChangeSummary> back = document.Restore(std::move(replaced));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->whole_stage);
  ASSERT_EQ(recorder.summaries.size(), 1u);
  EXPECT_TRUE(document.stage() == changed);
  EXPECT_EQ(Describe(document.focus()), Describe(ObjectFocus(kTabFoe, 1)));
  EXPECT_EQ(document.markers(80, 48).size(), MarkerIndex(changed, 80, 48).size());
  // The history came back with the stage: its step still undoes.
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(FirstDifference(document.stage(), rich), "");
}

TEST(StageDocument, ALoadTakesAMarkersIndexMadeFromItsStage) {
  Stage next = fixture::MakeBlankStage(7, 4);
  next.foes = std::vector<FoeRecord>{FoeRecord{.x = 8, .y = 8}, FoeRecord{.x = 24, .y = 8}};
  // Made before the stage is moved from. The document must still recognise the index as made from
  // its stage afterwards, so moving a stage must not alter what that check relies on.
  std::optional<MarkerIndex> made(std::in_place, next, 112, 64);
  StageDocument document;
  ASSERT_TRUE(document.Load(std::move(next), std::move(made)));
  EXPECT_EQ(document.markers(112, 64).size(), 2u);
  EXPECT_TRUE(document.markers(112, 64).MadeFrom(document.stage()));
}

TEST(StageDocument, TheSelectionFollowsTheRecordsAnInsertOrARemovalMoves) {
  StageDocument document(MakeRichStage());
  ASSERT_TRUE(document.Select(StageSelection::OfObjects({{kTabFoe, 0}, {kTabFoe, 1}, {kTabBoss, 1}},
                                                        ObjectRef{kTabFoe, 2})));
  // Foe 1 is itself selected and drops out, while foe 2, the focus, becomes foe 1. The list reads
  // the same as the one handed in, but its second entry is now a different record.
  ASSERT_TRUE(document.Apply(*RemoveChange(document.stage(), kTabFoe, 1)));
  EXPECT_EQ(document.selection().objects(),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 1}, {kTabBoss, 1}}));
  EXPECT_EQ(Describe(document.focus()), Describe(ObjectFocus(kTabFoe, 1)));
  // An exchange keeps the indexes the selection names, as the list's move buttons do.
  ASSERT_TRUE(document.Apply(*SwapChange(document.stage(), kTabFoe, 0, true)));
  EXPECT_EQ(Describe(document.focus()), Describe(ObjectFocus(kTabFoe, 1)));
  // This time the focus itself is removed. No other object takes its place: the mode is cleared
  // while the remaining two stay in the selection.
  ASSERT_TRUE(document.Apply(*RemoveChange(document.stage(), kTabFoe, 1)));
  EXPECT_EQ(document.focus().selection_mode, kNothingSelected);
  EXPECT_EQ(document.selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabBoss, 1}}));
}

TEST(StageDocument, ASelectionIsToldOnlyWhenItDiffers) {
  StageDocument document(MakeRichStage());
  Recorder recorder;
  document.AddObserver(&recorder);
  const StageSelection cells = StageSelection::OfCells(CellRect{0, 0, 3, 2}, 1, 1);
  ASSERT_TRUE(document.Select(cells));
  // Selecting the same again succeeds, so a caller need not compare first, but no second summary
  // follows.
  ASSERT_TRUE(document.Select(cells));
  ASSERT_EQ(recorder.summaries.size(), 1u);
  EXPECT_EQ(recorder.summaries[0].cause, ChangeCause::kSelected);
  EXPECT_TRUE(recorder.summaries[0].selection);
  EXPECT_FALSE(recorder.summaries[0].stage_changed());
  EXPECT_TRUE(recorder.summaries[0].selection_before.empty());
  EXPECT_EQ(document.selection().cells(), (CellRect{0, 0, 3, 2}));
}

// An observer that tries to change the document while it is told, and leaves.
class Meddler : public StageObserver {
 public:
  explicit Meddler(StageDocument& document) : document_(document) {}
  void OnStageChanged(const ChangeSummary&) override {
    ++told;
    // The four attempts are joined, so refused is true only if each one was turned down. Should
    // one be let through, the flag stays false and the test fails.
    refused = !document_.Apply(TwoWordsOn(document_.stage(), Grid::kMap)) && !document_.Undo() &&
              !document_.Load(Stage{}) && !document_.Select(StageSelection{});
    // Leaves in the middle of being told, which alters the list of observers while the document
    // goes through it.
    document_.RemoveObserver(this);
  }
  int told = 0;
  bool refused = false;

 private:
  StageDocument& document_;
};

TEST(StageDocument, AnObserverCannotChangeTheDocumentWhileItIsTold) {
  StageDocument document(MakeRichStage());
  Meddler meddler(document);
  Recorder recorder;
  // Added ahead of the recorder on purpose: if its leaving shifted the list under the document's
  // loop, the recorder behind it would be the one passed over.
  document.AddObserver(&meddler);
  document.AddObserver(&recorder);
  ASSERT_TRUE(document.Apply(*RemoveChange(document.stage(), kTabFoe, 0)));
  EXPECT_TRUE(meddler.refused);
  EXPECT_EQ(document.undo_count(), 1u);
  EXPECT_EQ(recorder.summaries.size(), 1u) << "the observer after it was still told";
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(meddler.told, 1) << "removed while told, and not told again";
  EXPECT_EQ(recorder.summaries.size(), 2u);
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// Every step a recorder is told, with its changes copied out.
class StepLog : public StepRecorder {
 public:
  // Copies the changes out, as the span owns nothing and may not be relied on after the call.
  void OnStep(std::span<const StageChange> changes, StepEvent event) override {
    steps.push_back({std::vector<StageChange>(changes.begin(), changes.end()), event});
  }
  struct Told {
    std::vector<StageChange> changes;
    StepEvent event;
  };
  std::vector<Told> steps;
};

TEST(StageDocument, ChangesAppliedAsOneStepAreTakenBackByOneUndo) {
  StageDocument document(MakeRichStage());
  StepLog log;
  document.SetRecorder(&log);
  const Stage& s = document.stage();
  // Both are made from the untouched stage. They can still follow one another because one concerns
  // cells and the other a record, so neither upsets the old values of the other.
  std::vector<StageChange> changes = {TwoWordsOn(s, Grid::kMap), *RemoveChange(s, kTabFoe, 0)};
  Stage expected = MakeRichStage();
  for (const StageChange& change : changes) Redo(expected, change);
  // The second change fits the stage the first left; a third names a record the second moved,
  // and a record is put back before the others, as a journal's net change puts one back.
  changes.push_back(*RemoveChange(expected, kTabFoe, 0));
  Redo(expected, changes.back());
  // The document's stage has not changed yet, so this is the original foe 0, put back at the
  // front. Index 0 is not the end of the array, which only a list of changes may ask for.
  changes.push_back(ObjectAppended{0, *GetObject(s, kTabFoe, 0), false});
  Redo(expected, changes.back());
  const std::optional<ChangeSummary> summary = document.ApplyAll(changes);
  ASSERT_TRUE(summary);
  EXPECT_EQ(FirstDifference(document.stage(), expected), "");
  EXPECT_EQ(document.undo_count(), 1u);
  ASSERT_EQ(log.steps.size(), 1u);
  EXPECT_EQ(log.steps[0].event, StepEvent::kMade);
  // The step keeps the four changes in their order. One undo has to take them back from last to
  // first, as the third and fourth fit only the stage left by those before them.
  EXPECT_EQ(log.steps[0].changes.size(), 4u);
  ASSERT_TRUE(document.Undo());
  EXPECT_EQ(FirstDifference(document.stage(), MakeRichStage()), "");
  EXPECT_FALSE(document.can_undo());
}

TEST(StageDocument, TellsItsRecorderOfEachStepBeforeItsObservers) {
  StageDocument document(fixture::MakeBlankStage(12, 6));
  StepLog log;
  document.SetRecorder(&log);
  // What the recorder had been told when each observer was.
  struct Order : StageObserver {
    // Holds a reference to the log rather than a copy, so it reads the number of steps recorded at
    // the moment it is told.
    explicit Order(const StepLog& log) : log(log) {}
    void OnStageChanged(const ChangeSummary&) override { told.push_back(log.steps.size()); }
    const StepLog& log;
    std::vector<std::size_t> told;
  } order(log);
  document.AddObserver(&order);
  CellTexts texts = ShowCellTexts(document.stage(), 0, 0);
  texts[1] = "7";
  const CellValues values = CellValuesOf(texts);
  ASSERT_TRUE(document.Apply(CellValuesChange(document.stage(), 0, 0, 0, 0, values)));
  // A gesture's pieces are told to the observers as they are made, to the recorder once it ends.
  document.BeginGesture();
  ASSERT_TRUE(document.Apply(CellValuesChange(document.stage(), 1, 0, 1, 0, values)));
  ASSERT_TRUE(document.Apply(CellValuesChange(document.stage(), 2, 0, 2, 0, values)));
  // Still the one step made before the gesture, although both pieces have been applied and told to
  // the observers.
  EXPECT_EQ(log.steps.size(), 1u);
  EXPECT_TRUE(document.EndGesture());
  ASSERT_TRUE(document.Undo());
  ASSERT_TRUE(document.Redo());
  ASSERT_EQ(log.steps.size(), 4u);
  EXPECT_EQ(log.steps[0].event, StepEvent::kMade);
  EXPECT_EQ(log.steps[1].event, StepEvent::kMade);
  EXPECT_EQ(log.steps[2].event, StepEvent::kUndone);
  EXPECT_EQ(log.steps[3].event, StepEvent::kRedone);
  // The gesture's step: one change of the two cells.
  ASSERT_EQ(log.steps[1].changes.size(), 1u);
  EXPECT_EQ(std::get<CellsChange>(log.steps[1].changes[0]).word_count(), 2u);
  // The first 1 shows that the recorder had the step before the observer heard of it. The two
  // pieces still see 1, as the gesture's step comes later. Ending the gesture records the second
  // step without telling observers, so the undo sees 3 and the redo 4.
  EXPECT_EQ(order.told, (std::vector<std::size_t>{1, 1, 1, 3, 4}));
}

// The recorder must hear of a step before it hears that the step was undone, or a log made from
// its calls would take back something it never held. The undo therefore ends the gesture, which
// tells the step as made, and only then undoes it.
TEST(StageDocument, AnUndoDuringAGestureTellsTheGesturesStepFirst) {
  StageDocument document(fixture::MakeBlankStage(12, 6));
  StepLog log;
  document.SetRecorder(&log);
  CellTexts texts = ShowCellTexts(document.stage(), 0, 0);
  texts[1] = "7";
  document.BeginGesture();
  ASSERT_TRUE(document.Apply(CellValuesChange(document.stage(), 1, 0, 1, 0, CellValuesOf(texts))));
  ASSERT_TRUE(document.Undo());
  ASSERT_EQ(log.steps.size(), 2u);
  EXPECT_EQ(log.steps[0].event, StepEvent::kMade);
  EXPECT_EQ(log.steps[1].event, StepEvent::kUndone);
}

}  // namespace
}  // namespace quillmere
