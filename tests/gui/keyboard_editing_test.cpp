// Editing from the keyboard: a click gives the map the focus, arrows then move and extend the cell
// selection, Ctrl+arrows and Alt+arrows move the selected objects (one undo step while Ctrl or Alt
// is held), Enter edits the one selected object, Ctrl+1 to Ctrl+6 choose the object tabs, and Tab
// reaches the tab bar.
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"

#include <QKeyEvent>
#include <QTabBar>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::SlurpFile;

// A blank 40 x 20 map with foes in cells (4, 12) and (6, 12), and one supply.
Stage KeyStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 72, .y = 200});
  stage.foes->push_back(FoeRecord{.kind = 2, .group = -1, .x = 104, .y = 196});
  if (!stage.supplies) stage.supplies.emplace();
  stage.supplies->push_back(SupplyRecord{.kind = 1, .group = -1, .x = 300, .y = 100});
  return fixture::Canonicalised(stage);
}

struct KeyWindow : MapWindow {
  KeyWindow() : MapWindow(KeyStage()), mouse(window.get()) {
    path = Open("keys.dat", fixture::BuildStageFile(KeyStage()));
    Show();
  }
  QPoint CellPoint(uint32_t column, uint32_t row) const {
    return PointOf(int64_t{16} * column + 8, int64_t{16} * row + 8);
  }
  // A key pressed where the focus is.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    PressKey(window.get(), key, modifiers);
  }
  // Keys pressed one after another while modifier is held, then the modifier let go.
  void KeysHeld(Qt::KeyboardModifier modifier, Qt::Key modifier_key, std::vector<Qt::Key> keys) {
    // Sent one by one: QTest's key clicks would press and let go of the modifier for each key.
    QWindow* handle = window->windowHandle();
    const auto send = [handle](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
      QKeyEvent event(type, key, modifiers);
      QApplication::sendEvent(handle, &event);
      QApplication::processEvents();
    };
    send(QEvent::KeyPress, modifier_key, modifier);
    for (Qt::Key key : keys) {
      send(QEvent::KeyPress, key, modifier);
      send(QEvent::KeyRelease, key, modifier);
    }
    send(QEvent::KeyRelease, modifier_key, Qt::NoModifier);
  }
  int Steps() const {
    return static_cast<int>(window->document().undo_count() + window->document().redo_count());
  }
  std::optional<std::vector<uint8_t>> Saved() {
    Key(Qt::Key_S, Qt::ControlModifier);
    return SlurpFile(path);
  }

  Mouse mouse;
  std::string path;
};

TEST(MapFocus, AClickOnTheMapGivesItTheFocusWithAFrame) {
  KeyWindow w;
  w.object_list()->setFocus();
  w.mouse.Click(w.CellPoint(10, 10));
  EXPECT_EQ(QApplication::focusWidget(), &w.w());
  // The frame lies just outside the view, beside its right edge.
  const QImage window = w.w().grab().toImage();
  const ViewRect v = w.view();
  const QRgb highlight = w.w().palette().color(QPalette::Highlight).rgb();
  EXPECT_EQ(window.pixel(v.right + 1, v.top + 40) | 0xFF000000u, highlight | 0xFF000000u);
  // The view shows the map as ever.
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");
}

struct ArrowCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int presses;
  CellRect cells;  // the selection afterwards, from cell (10, 10)
  uint32_t focus_column, focus_row;
};

const ArrowCase kArrowCases[] = {
    {"RightMoves", Qt::Key_Right, Qt::NoModifier, 2, CellRect::Cell(12, 10), 12, 10},
    {"UpIsTowardsTheTop", Qt::Key_Up, Qt::NoModifier, 3, CellRect::Cell(10, 13), 10, 13},
    {"LeftStopsAtTheEdge", Qt::Key_Left, Qt::NoModifier, 12, CellRect::Cell(0, 10), 0, 10},
    {"ShiftRightExtends", Qt::Key_Right, Qt::ShiftModifier, 3, CellRect{10, 10, 14, 11}, 10, 10},
    {"ShiftDownExtends", Qt::Key_Down, Qt::ShiftModifier, 2, CellRect{10, 8, 11, 11}, 10, 10},
};

class Arrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Arrows, MoveOrExtendTheCellSelection) {
  const ArrowCase& c = GetParam();
  KeyWindow w;
  w.mouse.Click(w.CellPoint(10, 10));
  for (int i = 0; i < c.presses; ++i) w.Key(c.key, c.modifiers);
  EXPECT_EQ(w.w().document().selection().cells(), c.cells);
  EXPECT_EQ(w.w().selection().selection_mode, kCellSelected);
  EXPECT_EQ(w.w().selection().selected_cell_x, c.focus_column);
  EXPECT_EQ(w.w().selection().selected_cell_y, c.focus_row);
  EXPECT_EQ(w.Steps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, Arrows, ::testing::ValuesIn(kArrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Arrows, ShiftArrowsTakeInTheMarkersOfTheRectangle) {
  KeyWindow w;
  w.mouse.Click(w.CellPoint(3, 12));
  w.Key(Qt::Key_Right, Qt::ShiftModifier);
  w.Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(w.w().document().selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 0}}));
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{0});
}

TEST(Arrows, AFieldKeepsItsArrowsAndTheFocusWhileCellsArePicked) {
  KeyWindow w;
  w.mouse.Click(w.CellPoint(10, 10));
  QWidget* field = w.w().control<QWidget>(kIdCellSlideSpeed);
  ClickAndType(field, QStringLiteral("5"));
  w.Key(Qt::Key_Left);
  EXPECT_EQ(w.w().selection().selected_cell_x, 10u);
  w.mouse.Click(w.CellPoint(12, 10));
  EXPECT_TRUE(field->hasFocus());
}

Stage Moved(uint32_t foe0_x, uint32_t foe0_y, uint32_t foe1_x, uint32_t foe1_y) {
  Stage stage = KeyStage();
  (*stage.foes)[0].x = foe0_x;
  (*stage.foes)[0].y = foe0_y;
  (*stage.foes)[1].x = foe1_x;
  (*stage.foes)[1].y = foe1_y;
  return stage;
}

TEST(MovingWithKeys, CtrlArrowsMoveTheSelectedObjectsByCellsAsOneStep) {
  KeyWindow w;
  w.mouse.Click(w.PointOf(72, 200));
  w.mouse.Click(w.PointOf(104, 196), Qt::ControlModifier);
  w.KeysHeld(Qt::ControlModifier, Qt::Key_Control, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up});
  const Stage expected = Moved(72 + 32, 200 + 16, 104 + 32, 196 + 16);
  EXPECT_EQ(w.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(w.Steps(), 1);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Saved(), std::optional(fixture::BuildStageFile(KeyStage())));
}

TEST(MovingWithKeys, AltArrowsMoveByAPixelAndEachBurstIsAStep) {
  KeyWindow w;
  // A click on a marker gives the list the focus, where the keys work too.
  w.mouse.Click(w.PointOf(72, 200));
  ASSERT_EQ(QApplication::focusWidget(), w.object_list());
  w.KeysHeld(Qt::AltModifier, Qt::Key_Alt, {Qt::Key_Left, Qt::Key_Left, Qt::Key_Down});
  w.KeysHeld(Qt::AltModifier, Qt::Key_Alt, {Qt::Key_Up});
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), Moved(70, 200, 104, 196)), "");
  EXPECT_EQ(w.Steps(), 2);
  // With only a cell selected nothing moves.
  w.mouse.Click(w.CellPoint(20, 8));
  w.KeysHeld(Qt::ControlModifier, Qt::Key_Control, {Qt::Key_Right});
  EXPECT_EQ(w.Steps(), 2);
}

TEST(MapEnter, OpensTheObjectEditorOnTheOneSelectedObject) {
  KeyWindow w;
  int dialogs = 0;
  w.services.dialog_scripts.push_back([&dialogs](QDialog& dialog) {
    ++dialogs;
    dialog.reject();
  });
  // A cell, then Ctrl+click on a marker: that object alone is selected, the map keeps the focus.
  w.mouse.Click(w.CellPoint(20, 8));
  w.mouse.Click(w.PointOf(72, 200), Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), &w.w());
  w.Key(Qt::Key_Return);
  EXPECT_EQ(dialogs, 1);
  // Not with two selected, nor with a cell.
  w.mouse.Click(w.PointOf(104, 196), Qt::ControlModifier);
  w.Key(Qt::Key_Return);
  w.mouse.Click(w.CellPoint(20, 8));
  w.Key(Qt::Key_Return);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(w.w().isVisible());
}

TEST(ObjectTabKeys, CtrlDigitsChooseTheTabsAndTabReachesTheBar) {
  KeyWindow w;
  w.mouse.Click(w.CellPoint(10, 10));
  const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6};
  for (int tab : {2, 5, 0, 3}) {
    w.Key(digits[tab], Qt::ControlModifier);
    EXPECT_EQ(w.object_tabs()->currentIndex(), tab);
  }
  w.Key(Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(RowCount(w.object_list()), 1);  // the supply's tab, filled
  // Tab from the list reaches the tab bar, whose arrows then choose a tab.
  QTabBar* bar = w.object_tabs()->tabBar();
  bool reached = false;
  w.object_list()->setFocus();
  for (int i = 0; i < 40 && !reached; ++i) {
    w.Key(Qt::Key_Tab);
    reached = QApplication::focusWidget() == bar;
  }
  ASSERT_TRUE(reached);
  w.Key(Qt::Key_Left);
  EXPECT_EQ(w.object_tabs()->currentIndex(), 1);
}

}  // namespace
}  // namespace quillmere::testing
