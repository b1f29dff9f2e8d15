// The navigator's go-to texts: which cell or object each names, and which name nothing.
#include "view/go_to.h"

#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmere {
namespace {

// A 40 x 20 map with 3 foes, 1 event point, 2 items, 1 boss and no special item.
Stage GoToStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  for (int i = 0; i < 3; ++i) stage.foes->push_back(FoeRecord{});
  stage.eps->push_back(EventPointRecord{});
  stage.supplies->assign(2, SupplyRecord{});
  stage.bosses->push_back(BossRecord{});
  return stage;
}

struct GoToCase {
  std::string text;
  // The selection named: mode, then column and row or kind and index.
  int mode;
  int a = 0;
  int b = 0;
};

class GoTo : public ::testing::TestWithParam<GoToCase> {};

TEST_P(GoTo, NamesTheCellOrObjectOrNothing) {
  const GoToCase& c = GetParam();
  const std::optional<Selection> named = ParseGoTo(GoToStage(), c.text);
  if (c.mode == kNothingSelected) {
    EXPECT_FALSE(named.has_value()) << c.text;
    return;
  }
  ASSERT_TRUE(named.has_value()) << c.text;
  EXPECT_EQ(named->selection_mode, c.mode) << c.text;
  if (c.mode == kCellSelected) {
    EXPECT_EQ(named->selected_cell_x, static_cast<uint32_t>(c.a)) << c.text;
    EXPECT_EQ(named->selected_cell_y, static_cast<uint32_t>(c.b)) << c.text;
  } else {
    EXPECT_EQ(named->selected_object_kind, c.a) << c.text;
    EXPECT_EQ(named->selected_object_index, c.b) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GoTo,
    ::testing::Values(
        GoToCase{"30,17", kCellSelected, 30, 17}, GoToCase{"(30,17)", kCellSelected, 30, 17},
        GoToCase{"  0 , 0 ", kCellSelected, 0, 0}, GoToCase{"39,19", kCellSelected, 39, 19},
        // Beyond the map's cells, negative, or not two numbers.
        GoToCase{"40,0", kNothingSelected}, GoToCase{"0,20", kNothingSelected},
        GoToCase{"-1,3", kNothingSelected}, GoToCase{"3,", kNothingSelected},
        GoToCase{"1,2,3", kNothingSelected}, GoToCase{"(1,2", kNothingSelected},
        GoToCase{"4294967296,1", kNothingSelected}, GoToCase{"foe 2", kObjectSelected, kTabFoe, 2},
        GoToCase{"FOE 0", kObjectSelected, kTabFoe, 0},
        GoToCase{"foe0", kObjectSelected, kTabFoe, 0},
        GoToCase{"敵キャラ 1", kObjectSelected, kTabFoe, 1},
        GoToCase{"gimmick 0", kObjectSelected, kTabEventPoint, 0},
        GoToCase{"event 0", kObjectSelected, kTabEventPoint, 0},
        GoToCase{"オブジェ 0", kObjectSelected, kTabEventPoint, 0},
        GoToCase{"item 1", kObjectSelected, kTabSupply, 1},
        GoToCase{"アイテム 1", kObjectSelected, kTabSupply, 1},
        GoToCase{"boss 0", kObjectSelected, kTabBoss, 0},
        GoToCase{"ボス敵 0", kObjectSelected, kTabBoss, 0},
        // Past the kind's records, a kind without records, unknown words.
        GoToCase{"foe 3", kNothingSelected}, GoToCase{"special 0", kNothingSelected},
        GoToCase{"特殊アイテム 0", kNothingSelected}, GoToCase{"enemy 1", kNothingSelected},
        GoToCase{"foe", kNothingSelected}, GoToCase{"foe -1", kNothingSelected},
        GoToCase{"foe 1x", kNothingSelected}, GoToCase{"", kNothingSelected},
        GoToCase{"17", kNothingSelected}));

TEST(GoTo, AStageWithoutRecordsOrCellsNamesNothing) {
  const Stage empty;
  EXPECT_FALSE(ParseGoTo(empty, "0,0").has_value());
  EXPECT_FALSE(ParseGoTo(empty, "foe 0").has_value());
}

}  // namespace
}  // namespace quillmere
