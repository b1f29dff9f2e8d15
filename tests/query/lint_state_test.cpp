// The lint kept in step with a stage: through random changes of the map's words, the boxes and the
// records, made and taken back, its findings are those of a lint made anew, read by place, with
// bands of one row, of a few rows and of the whole map.
#include "query/lint_state.h"

#include "support/stage_builder.h"
#include "view/map_passes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillmere {
namespace {

constexpr uint32_t kColumns = 20;
constexpr uint32_t kRows = 12;

struct BandCase {
  uint64_t band_cells;
  uint32_t seed;
};

class LintStateTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(LintStateTest, FindsWhatALintMadeAnewFinds) {
  std::mt19937 random(GetParam().seed);
  const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  // Box kinds 7 (no sprite) and 0 (a sprite, reaching out of the map at the top row), map codes
  // 250 to 255, which have no names.
  const auto box = [&]() -> uint32_t {
    const uint32_t pick = below(3);
    return pick == 0 ? kNoBox : pick == 1 ? 7 : 0;
  };
  const auto word = [&]() -> uint32_t {
    const auto code = [&] { return below(3) == 0 ? 250 + below(6) : below(3); };
    return code() << 24 | code() << 16 | code() << 8;
  };
  Stage stage = fixture::MakeBlankStage(kColumns, kRows);
  for (uint16_t& b : *stage.epmap_cells) b = below(4) == 0 ? static_cast<uint16_t>(box()) : kNoBox;
  for (uint32_t& w : *stage.map_cells) w = below(5) == 0 ? word() : 0;
  for (int i = 0; i < 8; ++i) {
    stage.foes->push_back(FoeRecord{.group = -1, .x = below(400), .y = below(250)});
  }
  LintState lint(stage, GetParam().band_cells);
  std::vector<StageChange> made;
  for (int step = 0; step < 300; ++step) {
    const std::string where = "step " + std::to_string(step);
    if (below(4) == 0 && !made.empty()) {
      Undo(stage, made.back());
      lint.Follow(stage, made.back(), true);
      made.pop_back();
    } else if (below(5) == 0) {
      const auto index = below(static_cast<uint32_t>(stage.foes->size()));
      FoeRecord foe = (*stage.foes)[below(static_cast<uint32_t>(stage.foes->size()))];
      if (below(2) == 0) foe.x = below(400);
      const std::optional<ObjectReplaced> change = ReplaceChange(stage, index, foe);
      ASSERT_TRUE(change);
      Redo(stage, *change);
      lint.Follow(stage, *change, false);
      made.emplace_back(*change);
    } else {
      // A few cells of the map or the box grid, in rows that may lie in several bands.
      const std::size_t g = below(2) == 0 ? 0 : 4;
      CellsChange change;
      for (int n = 1 + static_cast<int>(below(4)); n > 0; --n) {
        const uint32_t column = below(kColumns), row = below(kRows);
        const uint32_t before = *ReadCell(stage, static_cast<Grid>(g), column, row);
        const uint32_t after = g == 4 ? box() : word();
        bool taken = false;
        for (const CellWord& w : change.words[g]) taken |= w.column == column && w.row == row;
        if (!taken && after != before) change.words[g].push_back({column, row, before, after});
      }
      Redo(stage, change);
      lint.Follow(stage, change, false);
      made.emplace_back(std::move(change));
    }
    // Read now and then only: several changes may wait for one settling.
    if (below(3) != 0) continue;
    lint.Settle(stage);
    const std::vector<Finding> linted = LintStage(stage);
    ASSERT_EQ(lint.size(), linted.size()) << where;
    ASSERT_EQ(lint.All(), linted) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Bands, LintStateTest,
                         ::testing::Values(BandCase{1, 1}, BandCase{20, 2}, BandCase{60, 3},
                                           BandCase{4096, 4}, BandCase{41, 5}));

}  // namespace
}  // namespace quillmere
