// Where the matches are marked on the map picture: only those meeting the part asked for, cells
// by their rows, objects around their points, at the picture's places (row 0 at the bottom).
#include "query/match_marks.h"

#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmere {
namespace {

bool operator==(const PictureRect& a, const PictureRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 10 x 6 map: its picture is 160 x 96 pixels, row 0 from y = 80 to 96.
Stage MarkedStage() {
  Stage stage = fixture::MakeBlankStage(10, 6);
  stage.foes->push_back(FoeRecord{.group = -1, .x = 40, .y = 20});   // picture (40, 76)
  stage.foes->push_back(FoeRecord{.group = -1, .x = 150, .y = 90});  // picture (150, 6)
  return stage;
}

struct MarksCase {
  const char* name;
  Collection collection;
  std::vector<std::size_t> indexes;
  PictureRect area;
  std::vector<PictureRect> marks;
};

class MatchMarksTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(MatchMarksTest, AreTheMatchesMeetingTheArea) {
  const MarksCase& c = GetParam();
  const std::vector<PictureRect> marks =
      MatchMarks(MarkedStage(), QueryMatches{c.collection, c.indexes}, c.area);
  ASSERT_EQ(marks.size(), c.marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_TRUE(marks[i] == c.marks[i]) << i << ": " << marks[i].left << "," << marks[i].top << " "
                                        << marks[i].right << "," << marks[i].bottom;
  }
}

const PictureRect kWhole{0, 0, 160, 96};

const std::vector<MarksCase> kCases = {
    // Cell (0, 0), (3, 0) and (9, 5): index row x 10 + column.
    MarksCase{"CellsInsideTheirSquares",
              Collection::kCells,
              {0, 3, 59},
              kWhole,
              {{2, 82, 14, 94}, {50, 82, 62, 94}, {146, 2, 158, 14}}},
    // Only the top rows are shown.
    MarksCase{"CellsOfTheRowsShown",
              Collection::kCells,
              {0, 3, 59},
              {0, 0, 160, 16},
              {{146, 2, 158, 14}}},
    MarksCase{"CellsOfTheColumnsShown",
              Collection::kCells,
              {0, 3, 59},
              {48, 60, 64, 96},
              {{50, 82, 62, 94}}},
    MarksCase{"NoCellBeyondTheMap", Collection::kCells, {0, 59}, {0, 200, 160, 300}, {}},
    MarksCase{"ObjectsAroundTheirPoints",
              Collection::kFoes,
              {0, 1},
              kWhole,
              {{31, 67, 49, 85}, {141, -3, 159, 15}}},
    MarksCase{"AnObjectJustMeetingTheArea",
              Collection::kFoes,
              {0, 1},
              {48, 84, 60, 90},
              {{31, 67, 49, 85}}},
    MarksCase{"NoMarkOfARecordThatIsNot", Collection::kFoes, {7}, kWhole, {}},
    MarksCase{"NoMarkOfSubSection3", Collection::kSubSection3, {0}, kWhole, {}}};

INSTANTIATE_TEST_SUITE_P(Cases, MatchMarksTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere
