// Cut, copy, paste, duplicate and delete through the keyboard: the clipboard holds a fragment's
// text that pastes into another window's stage, and every command changes exactly the cells and
// objects it names, as one undo step.
#include "cli/cli_run.h"
#include "document/stage_writer.h"
#include "exchange/stage_fragment.h"
#include "map_window.h"
#include "object_test_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::SlurpFile;

// Cells (2..5, 10..12) of a 40 x 20 map hold words that count them on every grid; a foe lies in
// cell (3, 11) at pixel (5, 9) within it, another far right.
Stage SourceStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  // Each word carries its cell's number, 40 * row + column, under a top digit that differs per
  // grid, so a word pasted into the wrong cell or grid shows up as a difference. Cell (2, 10)
  // holds 0x01000192 in the map, since 40 * 10 + 2 = 402 = 0x192. The box grid holds just the
  // column, 2 to 5.
  for (uint32_t row = 10; row <= 12; ++row) {
    for (uint32_t column = 2; column <= 5; ++column) {
      const uint32_t n = 40 * row + column;
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, row, 0x01000000u | n));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap0, column, row, 0x10000000u | n));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, column, row, 0x20000000u | n));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap2, column, row, 0x30000000u | n));
      EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, column));
    }
  }
  stage.foes->push_back(FoeRecord{.kind = 4, .group = -1, .x = 16 * 3 + 5, .y = 16 * 11 + 9});
  // This foe stands in cell (37, 2), outside the rectangle the tests drag, so a command that took
  // every foe instead of the selected ones would fail the comparisons.
  stage.foes->push_back(FoeRecord{.kind = 5, .group = -1, .x = 600, .y = 40});
  return fixture::Canonicalised(stage);
}

// Another stage: 30 x 16, blank, with one supply.
Stage TargetStage() {
  Stage stage = fixture::MakeBlankStage(30, 16);
  // The supply list is optional and has to exist before anything is pushed into it.
  if (!stage.supplies) stage.supplies.emplace();
  stage.supplies->push_back(SupplyRecord{.kind = 1, .group = -1, .x = 40, .y = 40});
  return fixture::Canonicalised(stage);
}

// target with the source's cells (2..5, 10..12) at (column, row) on, and the foe in them offset
// alike; cells beyond the map left out.
Stage Pasted(const Stage& target, uint32_t column, uint32_t row) {
  Stage stage = target;
  const Stage source = SourceStage();
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      for (Grid grid : {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2, Grid::kEpMap}) {
        const uint32_t word = *ReadCell(source, grid, 2 + x, 10 + y);
        // The result is dropped on purpose: near the map's edge some of these writes fall outside,
        // and those cells are meant to be left out.
        static_cast<void>(WriteCell(stage, grid, column + x, row + y, word));
      }
    }
  }
  FoeRecord foe = (*source.foes)[0];
  // The foe lies one column and one row in from the rectangle's lower left corner and keeps its
  // place within the cell. Pasted at (10, 8), it lands at x = 16 * 11 + 5 = 181 and y = 16 * 9 + 9
  // = 153.
  foe.x = 16 * (column + 1) + 5;
  foe.y = 16 * (row + 1) + 9;
  if (foe.x < 16 * stage.map_width && foe.y < 16 * stage.map_height) {
    if (!stage.foes) stage.foes.emplace();
    stage.foes->push_back(foe);
  }
  return stage;
}

// A window opened on a stage file, driven by mouse and keys. The base class is built first, so its
// window exists when the mouse is bound to it. The tests that copy between stages keep two of
// these alive at once, sharing the one system clipboard.
struct EditWindow : MapWindow {
  explicit EditWindow(const Stage& stage, const std::string& name)
      : MapWindow(stage), mouse(window.get()) {
    path = Open(name, fixture::BuildStageFile(stage));
    Show();
  }
  QPoint CellPoint(uint32_t column, uint32_t row) const {
    // Aims at the cell's centre, 8 pixels from its edges, so that rounding in the view can't move
    // the point into a neighbour. Cell (2, 10) gives (40, 168).
    return PointOf(int64_t{16} * column + 8, int64_t{16} * row + 8);
  }
  // A key pressed with the focus in the object list, as after a click on the map.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // With two windows open, the one that is to receive the key has to be made active before its
    // list can take the focus.
    window->activateWindow();
    object_list()->setFocus();
    PressKey(window.get(), key, modifiers);
  }
  std::optional<std::vector<uint8_t>> Saved() {
    // Saving overwrites the file at path, so whatever must read the stage as it was opened has to
    // run before this.
    Key(Qt::Key_S, Qt::ControlModifier);
    return SlurpFile(path);
  }
  int Steps() const {
    // Undone steps are counted along with those still in force, so undoing doesn't lower the sum,
    // and 0 means that no command has left a step in either direction.
    return static_cast<int>(window->document().undo_count() + window->document().redo_count());
  }

  Mouse mouse;
  std::string path;
};

TEST(Clipboard, ARectangleCopiedInOneWindowPastesIntoAnotherStage) {
  EditWindow a(SourceStage(), "a.dat");
  a.mouse.Drag(a.CellPoint(2, 10), a.CellPoint(5, 12));
  a.Key(Qt::Key_C, Qt::ControlModifier);
  // Copying alone must not enter the undo history.
  EXPECT_EQ(a.Steps(), 0);

  // The text is JSON a script can read: the rectangle's size, its rows from the bottom, the foe
  // counted from the rectangle's lower left corner.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-quillmere-fragment")));
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(data->text().toUtf8(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject fragment = json.object();
  EXPECT_EQ(fragment[QStringLiteral("format")].toString(), QStringLiteral("quillmere-fragment"));
  EXPECT_EQ(fragment[QStringLiteral("width")].toInt(), 4);
  EXPECT_EQ(fragment[QStringLiteral("height")].toInt(), 3);
  const QJsonArray map = fragment[QStringLiteral("cells")][QStringLiteral("map")].toArray();
  ASSERT_EQ(map.size(), 3);
  // The bottom row comes first: row 10 starts at 40 * 10 + 2 = 402 = 0x192 and runs on to 0x195 in
  // column 5.
  EXPECT_EQ(map[0].toString(), QStringLiteral("01000192 01000193 01000194 01000195"));
  const QJsonArray foes = fragment[QStringLiteral("objects")][QStringLiteral("foes")].toArray();
  ASSERT_EQ(foes.size(), 1);
  // The foe's x of 53 less the rectangle's left edge at 32 gives 21; its y of 185 less 160 gives
  // 25.
  EXPECT_EQ(foes[0][QStringLiteral("x")].toInt(), 16 + 5);
  EXPECT_EQ(foes[0][QStringLiteral("y")].toInt(), 16 + 9);

  EditWindow b(TargetStage(), "b.dat");
  b.mouse.Click(b.CellPoint(10, 8));
  b.Key(Qt::Key_V, Qt::ControlModifier);
  const Stage expected = Pasted(TargetStage(), 10, 8);
  EXPECT_EQ(fixture::FirstDifference(b.w().stage(), expected), "");
  EXPECT_EQ(b.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(b.Steps(), 1);
  // The pasted rectangle is selected, with the pasted foe.
  EXPECT_EQ(b.w().document().selection().cells(), (CellRect{10, 8, 14, 11}));
  EXPECT_EQ(b.w().document().selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 0}}));
  b.Key(Qt::Key_Z, Qt::ControlModifier);
  // The paste was already saved over the file, so this second save shows that undo brings back the
  // very bytes the window was opened with.
  EXPECT_EQ(b.Saved(), std::optional(fixture::BuildStageFile(TargetStage())));
}

// The command-line tool's copy writes the clipboard's text, and its paste the window's bytes.
TEST(Clipboard, TheCommandLinesCopyAndPasteGiveTheWindowsBytes) {
  EditWindow a(SourceStage(), "a.dat");
  // This drag runs downwards from the upper left corner, yet has to give the same rectangle as one
  // drawn upwards.
  a.mouse.Drag(a.CellPoint(2, 12), a.CellPoint(5, 10));
  a.Key(Qt::Key_C, Qt::ControlModifier);
  const std::string clipboard = QGuiApplication::clipboard()->text().toStdString();
  // The rectangle is given as column, row, width and height: columns 2 to 5 and rows 10 to 12. The
  // tool reads the file from disk, which still equals the window's stage because nothing was
  // edited.
  const fixture::CliRun copy = fixture::RunCli(a.dir, {"copy", a.path, "--rect", "2,10,4,3"});
  ASSERT_EQ(copy.exit_code, 0) << copy.err;
  EXPECT_EQ(copy.out, clipboard);

  EditWindow b(TargetStage(), "b.dat");
  const std::string fragment =
      b.dir.Write("fragment.json", std::vector<uint8_t>(clipboard.begin(), clipboard.end()));
  const std::string out = b.dir.File("pasted.dat");
  // The tool has to run before the window saves: Saved() writes the pasted stage over b.path, and
  // the tool would then paste into a stage already changed.
  const fixture::CliRun paste =
      fixture::RunCli(b.dir, {"paste", b.path, fragment, "--at", "10,8", "-o", out});
  ASSERT_EQ(paste.exit_code, 0) << paste.err;
  b.mouse.Click(b.CellPoint(10, 8));
  b.Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(b.Saved(), SlurpFile(out));
  // Comparing with the expected stage as well keeps the test from passing when tool and window go
  // wrong in the same way.
  EXPECT_EQ(SlurpFile(out), std::optional(WriteStage(Pasted(TargetStage(), 10, 8))));
}

TEST(Clipboard, APasteAtTheMapsEdgeLeavesOutWhatFallsOutsideAndSaysSo) {
  EditWindow a(SourceStage(), "a.dat");
  a.mouse.Drag(a.CellPoint(2, 10), a.CellPoint(5, 12));
  a.Key(Qt::Key_C, Qt::ControlModifier);
  EditWindow b(TargetStage(), "b.dat");
  // Two columns of four and one row of three land in the map; the foe (column 1, row 1) does not.
  b.mouse.Click(b.CellPoint(28, 15));
  b.Key(Qt::Key_V, Qt::ControlModifier);
  Stage expected = TargetStage();
  const Stage source = SourceStage();
  for (uint32_t x = 0; x < 2; ++x) {
    for (Grid grid : {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2, Grid::kEpMap}) {
      // Only cells (28, 15) and (29, 15) of the 30 x 16 map are written, from the source's bottom
      // row.
      EXPECT_TRUE(WriteCell(expected, grid, 28 + x, 15, *ReadCell(source, grid, 2 + x, 10)));
    }
  }
  EXPECT_EQ(fixture::FirstDifference(b.w().stage(), expected), "");
  const QString log = b.w().control<QPlainTextEdit>(kIdLoadLog)->toPlainText();
  // The rectangle has 12 cells and 2 fit, which leaves 10; a cell counts once, not once per grid.
  // The foe would land at y = 16 * 16 + 9 = 265, above the map's 256 pixels.
  EXPECT_TRUE(log.endsWith(QStringLiteral("セル 10 個とオブジェクト 1 個は除きました")))
      << log.right(80).toStdString();
}

struct BadFragment {
  const char* name;
  const char* text;
  const char* field;  // named in the message
};

// Each text breaks one rule. A fragment one cell wide spans pixels 0 to 15, so x = 16 is the first
// value outside; a row of width 2 holds a single word; one key is unknown; and the last text stops
// in the middle of the JSON.
const BadFragment kBadFragments[] = {
    {"ObjectOutside",
     R"({"format": "quillmere-fragment", "version": 1, "width": 1, "height": 1, "cells": null,
         "objects": {"foes": [{"kind": 1, "behaviour_set": 0, "x8": 0, "xC": 0, "size": 0,
         "size_ex": 0, "group": -1, "has_super_ability": 0, "x": 16, "y": 0}], "eps": [],
         "supplies": [], "bosses": [], "spcobjs": []}})",
     "objects.foes[0].x"},
    {"RowTooShort",
     R"({"format": "quillmere-fragment", "version": 1, "width": 2, "height": 1,
         "cells": {"map": ["00000000"], "submaps": {"decoration": ["0 0"], "foreground": ["0 0"],
         "background": ["0 0"]}, "epmap": ["ffff ffff"]},
         "objects": {"foes": [], "eps": [], "supplies": [], "bosses": [], "spcobjs": []}})",
     "cells.map[0]"},
    {"UnknownField",
     R"({"format": "quillmere-fragment", "version": 1, "width": 0, "height": 0, "cells": null,
         "colour": 1, "objects": {"foes": [], "eps": [], "supplies": [], "bosses": [],
         "spcobjs": []}})",
     "colour"},
    {"NotJson", "{\"format\": ", "JSON"},
};

class InvalidFragment : public ::testing::TestWithParam<BadFragment> {};

TEST_P(InvalidFragment, IsRefusedWithAMessageNamingTheFieldAndNothingChanges) {
  EditWindow b(TargetStage(), "b.dat");
  b.mouse.Click(b.CellPoint(3, 3));
  QGuiApplication::clipboard()->setText(QString::fromUtf8(GetParam().text));
  b.Key(Qt::Key_V, Qt::ControlModifier);
  // Asserted rather than expected, because the next check indexes the first message.
  ASSERT_EQ(b.services.messages.size(), 1u);
  EXPECT_TRUE(b.services.messages[0].contains(QString::fromUtf8(GetParam().field)))
      << b.services.messages[0].toStdString();
  EXPECT_EQ(b.Steps(), 0);
  EXPECT_EQ(fixture::FirstDifference(b.w().stage(), TargetStage()), "");
}

// The case names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, InvalidFragment, ::testing::ValuesIn(kBadFragments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clipboard, AFragmentEditedAsTextPastes) {
  EditWindow b(TargetStage(), "b.dat");
  b.mouse.Click(b.CellPoint(3, 4));
  // Setting plain text leaves the clipboard without the fragment's own format, so the paste has to
  // work from the text alone.
  QGuiApplication::clipboard()->setText(QStringLiteral(
      R"({"format": "quillmere-fragment", "version": 1, "width": 2, "height": 1,
          "cells": {"map": ["02200005 00000000"], "submaps": {"decoration": ["ffff00ff 00000001"],
          "foreground": ["ffff00ff ffff00ff"], "background": ["ffff00ff ffff00ff"]},
          "epmap": ["ffff 0019"]},
          "objects": {"foes": [], "eps": [], "supplies": [], "bosses": [], "spcobjs": []}})"));
  b.Key(Qt::Key_V, Qt::ControlModifier);
  Stage expected = TargetStage();
  // Three of the fragment's ten words are written here; the other seven must save as the same
  // bytes as the blank cells they cover.
  EXPECT_TRUE(WriteCell(expected, Grid::kMap, 3, 4, 0x02200005));
  EXPECT_TRUE(WriteCell(expected, Grid::kSubMap0, 4, 4, 1));
  EXPECT_TRUE(WriteCell(expected, Grid::kEpMap, 4, 4, 0x19));
  EXPECT_EQ(b.Saved(), std::optional(WriteStage(expected)));
}

TEST(Clipboard, CtrlXCopiesThenClearsTheCellsAndDeletesTheObjectsAsOneStep) {
  EditWindow a(SourceStage(), "a.dat");
  a.mouse.Drag(a.CellPoint(2, 10), a.CellPoint(5, 12));
  a.Key(Qt::Key_X, Qt::ControlModifier);
  Stage expected = SourceStage();
  for (uint32_t row = 10; row <= 12; ++row) {
    for (uint32_t column = 2; column <= 5; ++column) {
      for (Grid grid : {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2}) {
        EXPECT_TRUE(WriteCell(expected, grid, column, row, 0));
      }
      // The box grid is emptied with kNoBox, where the other four grids take 0.
      EXPECT_TRUE(WriteCell(expected, Grid::kEpMap, column, row, kNoBox));
    }
  }
  expected.foes->erase(expected.foes->begin());
  EXPECT_EQ(a.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(a.Steps(), 1);
  // What was cut pastes back where it was.
  a.mouse.Click(a.CellPoint(2, 10));
  a.Key(Qt::Key_V, Qt::ControlModifier);
  Stage back = SourceStage();
  // The cut left the far foe first in the list and the paste appends, so the two foes come back in
  // reverse order.
  std::swap((*back.foes)[0], (*back.foes)[1]);
  EXPECT_EQ(fixture::FirstDifference(a.w().stage(), back), "");
  // The first undo takes back the paste and the second the cut, which also restores the foes'
  // first order.
  a.Key(Qt::Key_Z, Qt::ControlModifier);
  a.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(a.Saved(), std::optional(fixture::BuildStageFile(SourceStage())));
}

TEST(Clipboard, CtrlDDuplicatesTheSelectionToItsRight) {
  EditWindow a(SourceStage(), "a.dat");
  a.mouse.Drag(a.CellPoint(2, 10), a.CellPoint(5, 12));
  a.Key(Qt::Key_D, Qt::ControlModifier);
  // The source's own region copied to (6, 10), the foe with it.
  Stage expected = Pasted(SourceStage(), 6, 10);
  EXPECT_EQ(fixture::FirstDifference(a.w().stage(), expected), "");
  EXPECT_EQ(a.Steps(), 1);
  EXPECT_EQ(a.w().document().selection().cells(), (CellRect{6, 10, 10, 13}));
}

// The fault seen: with the map showing a cell selected, Delete removed the enemy the list still
// highlighted.
TEST(DeleteKey, WithACellSelectedDeletesNothing) {
  EditWindow a(SourceStage(), "a.dat");
  ClickRow(a, 0);
  a.mouse.Click(a.CellPoint(20, 8));
  // Key() puts the focus in the list, where row 0 was clicked, so the selection mode is what must
  // keep Delete from that foe. Without this mode the checks below would prove nothing.
  ASSERT_EQ(a.w().selection().selection_mode, kCellSelected);
  a.Key(Qt::Key_Delete);
  EXPECT_EQ(a.w().stage().foe_count(), 2u);
  EXPECT_EQ(a.Steps(), 0);
}

TEST(DeleteKey, DeletesTheObjectsOfASelectedRectangleAsOneStep) {
  EditWindow a(SourceStage(), "a.dat");
  a.mouse.Drag(a.CellPoint(2, 10), a.CellPoint(5, 12));
  a.Key(Qt::Key_Delete);
  // Unlike Ctrl+X, Delete leaves the rectangle's cells as they are; only the foe inside it goes.
  Stage expected = SourceStage();
  expected.foes->erase(expected.foes->begin());
  EXPECT_EQ(a.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(a.Steps(), 1);
}

}  // namespace
}  // namespace quillmere::testing
