// copy and paste as the user runs them: a rectangle's fragment written, applied to another stage
// with what falls beyond its map left out, and every refusal named without a byte written.
#include "cli_run.h"
#include "document/stage_writer.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;
using fixture::SlurpFile;

// An 8 x 6 map whose cells (1..3, 2..3) count themselves on every grid, with a foe in cell (2, 3).
Stage Source() {
  Stage stage = fixture::MakeBlankStage(8, 6);
  for (uint32_t row = 2; row <= 3; ++row) {
    for (uint32_t column = 1; column <= 3; ++column) {
      // The value tells the cell it came from: (1,2) holds 21 and (3,3) holds 33. The submaps add
      // 0x100, 0x200 and 0x300, so a cell pasted into the wrong place or the wrong submap is
      // noticed.
      const uint32_t n = 10 * row + column;
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, row, n));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap0, column, row, 0x100 + n));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, column, row, 0x200 + n));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap2, column, row, 0x300 + n));
      EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, n));
    }
  }
  if (!stage.foes) stage.foes.emplace();
  // The foe stands at (36, 60), which is 4 and 12 pixels into its cell; the uneven offsets show
  // whether a paste keeps the position within the cell.
  stage.foes->push_back(FoeRecord{.kind = 3, .group = -1, .x = 16 * 2 + 4, .y = 16 * 3 + 12});
  return fixture::Canonicalised(stage);
}

struct PasteCase {
  const char* name;
  uint32_t column, row;
  uint64_t cells_in;  // of the fragment's 6
  // The foe is in the fragment's cell (1,1), so it stays in only if the cell one column and one
  // row on from the paste cell lies in the map.
  bool foe_in;
};

const PasteCase kPasteCases[] = {
    {"Inside", 0, 0, 6, true},
    {"AtTheRightEdge", 4, 1, 2, false},  // column 4 of a 5-wide map: one column of two rows
    {"AtTheTopEdge", 1, 3, 3, false},    // row 3 of a 4-high map: one row of three
    {"BeyondTheMap", 9, 9, 0, false},
};

class CopyThenPaste : public ::testing::TestWithParam<PasteCase> {};

// The expected stage is built cell by cell from Source() and never from the fragment, so an error
// in either copy or paste shows up.
TEST_P(CopyThenPaste, PutsTheRectangleAtTheCellLeavingOutWhatFallsBeyondTheMap) {
  const PasteCase& c = GetParam();
  fixture::TempDir dir;
  const std::string source = dir.Write("source.dat", fixture::BuildStageFile(Source()));
  const Stage target = fixture::MakeBlankStage(5, 4);
  const std::string stage = dir.Write("target.dat", fixture::BuildStageFile(target));
  const std::string fragment = dir.File("fragment.json");
  // The rectangle is column, row, width, height: columns 1 to 3 and rows 2 to 3, which are exactly
  // the cells Source() fills.
  const CliRun copy = RunCli(dir, {"copy", source, "--rect", "1,2,3,2", fragment});
  ASSERT_EQ(copy.exit_code, 0) << copy.err;

  const CliRun paste = RunCli(dir, {"paste", stage, fragment, "--at",
                                    std::to_string(c.column) + "," + std::to_string(c.row)});
  ASSERT_EQ(paste.exit_code, 0) << paste.err;
  Stage expected = target;
  uint64_t cells_in = 0;
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      if (c.column + x >= 5 || c.row + y >= 4) continue;
      // Counts a cell once for all five grids, as the message on standard error does.
      ++cells_in;
      for (Grid grid : {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2, Grid::kEpMap}) {
        EXPECT_TRUE(WriteCell(expected, grid, c.column + x, c.row + y,
                              *ReadCell(Source(), grid, 1 + x, 2 + y)));
      }
    }
  }
  // Checks the table against the loop, so that a wrong count in a case is not taken for a fault of
  // paste.
  EXPECT_EQ(cells_in, c.cells_in);
  if (c.foe_in) {
    FoeRecord foe = (*Source().foes)[0];
    // Pasted at (0,0), the foe moves to cell (1,1) and so to (20, 28).
    foe.x = 16 * (c.column + 1) + 4;
    foe.y = 16 * (c.row + 1) + 12;
    if (!expected.foes) expected.foes.emplace();
    expected.foes->push_back(foe);
  }
  // Comparing the whole file also catches a change to anything the paste should have left alone.
  EXPECT_EQ(SlurpFile(stage), std::optional(WriteStage(expected)));
  // Leaving things out is reported but is no failure. At the right edge 2 of 6 cells fit, so the
  // message says 4 cells and 1 objects.
  if (cells_in < 6 || !c.foe_in) {
    EXPECT_EQ(paste.err, stage + ": left out beyond the map: " + std::to_string(6 - cells_in) +
                             " cells and " + std::to_string(c.foe_in ? 0 : 1) + " objects\n");
  } else {
    EXPECT_EQ(paste.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Places, CopyThenPaste, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyAndPaste, RefuseWhatTheyCannotDoAndWriteNothing) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(Source());
  const std::string stage = dir.Write("stage.dat", bytes);
  // The fragment is well formed up to its one spcobjs record, which has nothing but a kind; the
  // refusal must name that record.
  const std::string text = R"({"format": "quillmere-fragment", "version": 1, "width": 1,
    "height": 1, "cells": null, "objects": {"foes": [], "eps": [], "supplies": [], "bosses": [],
    "spcobjs": [{"kind": 1}]}})";
  const std::string bad = dir.Write("bad.json", std::vector<uint8_t>(text.begin(), text.end()));
  // Columns 6 to 8 are asked for, but the last column of the map is 7. This depends on the stage
  // and exits with 1, while the rectangle of three numbers below is a usage error and exits with
  // 2.
  const CliRun outside = RunCli(dir, {"copy", stage, "--rect", "6,0,3,1"});
  EXPECT_EQ(outside.exit_code, 1);
  EXPECT_EQ(outside.err,
            stage + ": the rectangle 6,0,3,1 does not lie in the map of 8 x 6 cells\n");
  const CliRun usage = RunCli(dir, {"copy", stage, "--rect", "1,2,3"});
  EXPECT_EQ(usage.exit_code, 2);
  const CliRun refused = RunCli(dir, {"paste", stage, bad, "--at", "0,0"});
  EXPECT_EQ(refused.exit_code, 1);
  // The message starts with the fragment's path, not the stage's, because the fragment is the file
  // at fault.
  EXPECT_TRUE(refused.err.starts_with(bad + ": ")) << refused.err;
  EXPECT_NE(refused.err.find("objects.spcobjs[0]"), std::string::npos) << refused.err;
  EXPECT_EQ(SlurpFile(stage), std::optional(bytes));
}

}  // namespace
}  // namespace quillmere
