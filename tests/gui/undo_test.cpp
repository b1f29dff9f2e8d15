// Undo and redo in the window: every kind of change made through the window's own controls, taken
// back with Ctrl+Z down to the opened file's bytes and made again with Ctrl+Y / Ctrl+Shift+Z.
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"
#include "objects/object_editor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::SlurpFile;

// A 40 x 20 map with foes and supplies; the view shows rows 5 to 19 at the start.
Stage EditedStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  for (uint32_t i = 0; i < 4; ++i) {
    stage.foes->push_back(FoeRecord{.kind = i + 1, .group = -1, .x = 40 + 64 * i, .y = 200});
  }
  stage.supplies->push_back(SupplyRecord{.kind = 2, .group = -1, .x = 300, .y = 260});
  stage.bgm_name = "BGM_LP_CAVE1";
  (*stage.map_cells)[10 * 40 + 3] = 0x01000000;
  return fixture::Canonicalised(stage);
}

struct UndoWindow : MapWindow {
  UndoWindow() : MapWindow(EditedStage()), mouse(window.get()) {
    path = Open("edited.dat", fixture::BuildStageFile(EditedStage()));
    Show();
  }
  // The window active again (a modal dialog had the focus) and the list focused.
  void FocusList() {
    window->activateWindow();
    object_list()->setFocus();
    QApplication::processEvents();
  }
  std::vector<uint8_t> Bytes() const { return *WriteStage(window->stage()); }

  Mouse mouse;
  std::string path;
};

TEST(Undo, EveryKindOfChangeIsUndoneToTheOpenedBytesAndRedoneAgain) {
  UndoWindow w;
  const std::vector<uint8_t> opened = *SlurpFile(w.path);
  std::vector<std::vector<uint8_t>> states{w.Bytes()};
  ASSERT_EQ(states[0], opened);
  const auto step = [&](const char* what) {
    states.push_back(w.Bytes());
    EXPECT_NE(states.back(), states[states.size() - 2]) << what << " changed nothing";
  };

  // The apply button.
  w.ClickMap(16 * 3 + 8, 16 * 10 + 8);
  SetInspectorText(w.w(), kIdCellShape, "7");
  w.Click(kIdApplyCell);
  step("apply");
  // An edit stored by the click on another cell.
  SetInspectorText(w.w(), kIdCellSubMap1, "0x1234");
  w.ClickMap(16 * 6 + 8, 16 * 12 + 8);
  step("click");
  // The stage settings.
  w.services.dialog_scripts.push_back([](QDialog& dialog) {
    platform::Control<QLineEdit>(&dialog, kIdBackgroundId)->setText("321");
    platform::Control<QAbstractButton>(&dialog, kIdOk)->click();
  });
  w.Click(kIdStageSettings);
  step("settings");
  // Add, edit, move up, move down, delete.
  ScriptEditor(w.services);
  w.Click(kIdAddObject);
  step("add");
  ClickRow(w, 1);
  ScriptEditor(w.services, [](CDlgOO& dialog) {
    platform::Control<QComboBox>(&dialog, kFoeBehaviourSet)->setEditText("77");
  });
  w.Click(kIdEditObject);
  step("edit");
  ClickRow(w, 2);
  w.Click(kIdMoveObjectUp);
  step("up");
  ClickRow(w, 2);
  w.Click(kIdMoveObjectDown);
  step("down");
  ClickRow(w, 0);
  w.Click(kIdDeleteObject);
  step("delete");
  ASSERT_EQ(w.window->undo_stack()->count(), 8);

  w.FocusList();
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Bytes(), states[i - 1]) << "undo to state " << i - 1;
  }
  // Nothing left to undo.
  PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), opened);
  // Saved, the stage gives the opened file's bytes.
  PressKey(&w.w(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SlurpFile(w.path), std::optional(opened));

  for (std::size_t i = 1; i < states.size(); ++i) {
    PressKey(&w.w(), i % 2 ? Qt::Key_Y : Qt::Key_Z,
             i % 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.Bytes(), states[i]) << "redo to state " << i;
  }
  PressKey(&w.w(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SlurpFile(w.path), std::optional(states.back()));
}

TEST(Undo, TheSelectionAndTheViewFollowTheUndoneChange) {
  UndoWindow w;
  // A cell edit, then the view scrolled away and an object chosen.
  w.ClickMap(16 * 3 + 8, 16 * 10 + 8);
  SetInspectorText(w.w(), kIdCellSlideSpeed, "9");
  w.Click(kIdApplyCell);
  ChooseTab(w, kTabSupply);
  ClickRow(w, 0);
  w.h_bar()->SetPosition(170);
  w.FocusList();

  PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
  // The cell is selected again and shows its old texts; the view came back to it.
  EXPECT_EQ(w.w().selection().selection_mode, 1);
  EXPECT_EQ(w.w().selection().selected_cell_x, 3u);
  EXPECT_EQ(w.w().selection().selected_cell_y, 10u);
  EXPECT_EQ(InspectorText(w.w(), kIdCellSlideSpeed), "0");
  EXPECT_TRUE(InspectorText(w.w(), kIdCellShape).startsWith("1 - ["));
  const QPoint cell = w.PointOf(16 * 3 + 8, 16 * 10 + 8);
  EXPECT_TRUE(PointInView(w.view(), cell.x(), cell.y()));

  // A deleted supply comes back selected on its own tab, its row chosen.
  ClickRow(w, 0);
  w.Click(kIdDeleteObject);
  ChooseTab(w, kTabFoe);
  w.FocusList();
  PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.object_tabs()->currentIndex(), kTabSupply);
  EXPECT_EQ(w.w().selection().selection_mode, 2);
  EXPECT_EQ(w.w().selection().selected_object_kind, kTabSupply);
  EXPECT_EQ(w.w().selection().selected_object_index, 0);
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{0});
  // Redone, it is gone and nothing is selected.
  PressKey(&w.w(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.w().stage().supply_count(), 0u);
  EXPECT_EQ(w.w().selection().selection_mode, 0);
}

TEST(Undo, AChangeWithoutEffectIsNoStep) {
  UndoWindow w;
  w.ClickMap(16 * 3 + 8, 16 * 10 + 8);
  w.Click(kIdApplyCell);                // the texts the cell shows
  w.ClickMap(16 * 4 + 8, 16 * 10 + 8);  // stores them again
  ClickRow(w, 1);
  ScriptEditor(w.services);  // OK without an edit
  w.Click(kIdEditObject);
  w.services.dialog_scripts.push_back(
      [](QDialog& dialog) { platform::Control<QAbstractButton>(&dialog, kIdOk)->click(); });
  w.Click(kIdStageSettings);
  EXPECT_EQ(w.window->undo_stack()->count(), 0);
}

TEST(Undo, OpeningAStageStartsANewHistory) {
  UndoWindow w;
  ClickRow(w, 0);
  w.Click(kIdDeleteObject);
  ASSERT_EQ(w.window->undo_stack()->count(), 1);
  w.OpenPath(w.path);
  EXPECT_EQ(w.window->undo_stack()->count(), 0);
  w.FocusList();
  PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.w().stage().foe_count(), 4u);
}

TEST(Undo, CtrlZInAFieldUndoesTheTypingThere) {
  UndoWindow w;
  w.ClickMap(16 * 3 + 8, 16 * 10 + 8);
  SetInspectorText(w.w(), kIdCellSlideSpeed, "9");
  w.Click(kIdApplyCell);
  auto* field = w.w().control<QLineEdit>(kIdCellSubMap0);
  field->setFocus();
  QTest::keyClicks(field, "12");
  const QString typed = field->text();
  PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(field->text(), typed);
  // The stage keeps the applied cell.
  EXPECT_EQ(ReadCell(w.w().stage(), Grid::kMap, 3, 10), std::optional<uint32_t>(0x01000009));
  EXPECT_EQ(w.window->undo_stack()->index(), 1);
}

}  // namespace
}  // namespace quillmere::testing
