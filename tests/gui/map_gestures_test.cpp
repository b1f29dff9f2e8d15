// Painting cells and moving objects with the mouse on the map: exactly the intended cells and
// records change, each gesture is one undo step, and plain clicks keep their meaning.
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::SlurpFile;

// A blank 40 x 20 map (the view shows rows 5 to 19 at the start) with a foe at (72, 200): cell
// (4, 12), pixel (8, 8) within it; another beyond the view, and one on a cell corner.
Stage GestureStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 72, .y = 200});
  stage.foes->push_back(FoeRecord{.kind = 2, .group = -1, .x = 600, .y = 120});
  // On the corner of cells (5, 11), (6, 11), (5, 12) and (6, 12).
  stage.foes->push_back(FoeRecord{.kind = 3, .group = -1, .x = 96, .y = 192});
  return fixture::Canonicalised(stage);
}

struct GestureWindow : MapWindow {
  GestureWindow() : MapWindow(GestureStage()), mouse(window.get()) {
    path = Open("gesture.dat", fixture::BuildStageFile(GestureStage()));
    Show();
  }
  // The middle of a cell on the screen.
  QPoint CellPoint(uint32_t column, uint32_t row) const {
    return PointOf(int64_t{16} * column + 8, int64_t{16} * row + 8);
  }
  // Selects a cell with a plain click and types a shape into the inspector.
  void SelectCellWithShape(uint32_t column, uint32_t row, const char* shape) {
    mouse.Click(CellPoint(column, row));
    ASSERT_EQ(window->selection().selection_mode, 1);
    SetInspectorText(*window, kIdCellShape, QString::fromUtf8(shape));
  }
  int Steps() const {
    return static_cast<int>(window->document().undo_count() + window->document().redo_count());
  }
  void FocusList() {
    window->activateWindow();
    object_list()->setFocus();
    QApplication::processEvents();
  }
  void Undo() {
    window->activateWindow();
    object_list()->setFocus();
    PressKey(window.get(), Qt::Key_Z, Qt::ControlModifier);
  }

  Mouse mouse;
  std::string path;
};

// The stage with shape code 7 in the given cells of the map (every other field of those cells 0).
Stage WithShape7(const std::vector<CellAt>& cells) {
  Stage stage = GestureStage();
  for (const CellAt& cell : cells) {
    EXPECT_TRUE(WriteCell(stage, Grid::kMap, cell.column, cell.row, 0x07000000));
  }
  return stage;
}

TEST(Painting, AShiftDragStoresTheTextsIntoEveryCellPassedAsOneStep) {
  GestureWindow w;
  w.SelectCellWithShape(2, 10, "7");
  w.mouse.Drag(w.CellPoint(2, 10), w.CellPoint(8, 10), Qt::ShiftModifier);

  std::vector<CellAt> cells;
  for (uint32_t column = 2; column <= 8; ++column) cells.push_back({column, 10});
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithShape7(cells)), "");
  EXPECT_EQ(w.Steps(), 1);
  // The selected cell stays selected and shows what it holds now.
  EXPECT_EQ(w.w().selection().selected_cell_x, 2u);
  EXPECT_TRUE(InspectorText(w.w(), kIdCellShape).startsWith("7 - ["));

  w.Undo();
  EXPECT_EQ(WriteStage(w.w().stage()), *SlurpFile(w.path));
}

TEST(Painting, AFastDiagonalStrokeLeavesNoGap) {
  GestureWindow w;
  w.SelectCellWithShape(1, 8, "7");
  // Two moves only: the pointer jumps four cells at a time.
  w.mouse.Press(w.CellPoint(1, 8), Qt::ShiftModifier);
  w.mouse.MoveTo(w.CellPoint(5, 12), Qt::ShiftModifier);
  w.mouse.MoveTo(w.CellPoint(9, 16), Qt::ShiftModifier);
  w.mouse.Release(w.CellPoint(9, 16), Qt::ShiftModifier);
  std::vector<CellAt> cells;
  for (uint32_t i = 0; i <= 8; ++i) cells.push_back({1 + i, 8 + i});
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithShape7(cells)), "");
  EXPECT_EQ(w.Steps(), 1);
}

TEST(Painting, TheMapShowsTheStrokeWhileItIsDrawn) {
  GestureWindow w;
  w.SelectCellWithShape(2, 10, "7");
  w.mouse.Press(w.CellPoint(2, 10), Qt::ShiftModifier);
  w.mouse.MoveTo(w.CellPoint(6, 10), Qt::ShiftModifier);
  EXPECT_EQ(ReadCell(w.w().stage(), Grid::kMap, 5, 10), std::optional<uint32_t>(0x07000000));
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");
  w.mouse.Release(w.CellPoint(6, 10), Qt::ShiftModifier);
}

TEST(Painting, AShiftClickFillsTheRectangleFromTheSelectedCellAsOneStep) {
  GestureWindow w;
  w.SelectCellWithShape(6, 13, "7");
  w.mouse.Click(w.CellPoint(2, 10), Qt::ShiftModifier);
  std::vector<CellAt> cells;
  for (uint32_t row = 10; row <= 13; ++row) {
    for (uint32_t column = 2; column <= 6; ++column) cells.push_back({column, row});
  }
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithShape7(cells)), "");
  EXPECT_EQ(w.Steps(), 1);
  w.Undo();
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), GestureStage()), "");
}

TEST(Painting, AShiftClickWithoutASelectedCellIsAPlainClick) {
  GestureWindow w;
  w.mouse.Click(w.CellPoint(3, 9), Qt::ShiftModifier);
  EXPECT_EQ(w.w().selection().selection_mode, 1);
  EXPECT_EQ(w.w().selection().selected_cell_x, 3u);
  EXPECT_EQ(w.w().selection().selected_cell_y, 9u);
  EXPECT_EQ(w.Steps(), 0);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), GestureStage()), "");
}

TEST(Painting, APlainClickStillStoresThePendingEditIntoTheSelectedCellAndSelectsTheOther) {
  GestureWindow w;
  w.SelectCellWithShape(2, 10, "7");
  w.mouse.Click(w.CellPoint(8, 11));
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithShape7({{2, 10}})), "");
  EXPECT_EQ(w.w().selection().selected_cell_x, 8u);
  EXPECT_EQ(w.Steps(), 1);
}

TEST(Painting, EnterInAFieldIsAnUndoStep) {
  GestureWindow w;
  w.SelectCellWithShape(2, 10, "7");
  w.w().control<QWidget>(kIdCellShape)->setFocus();
  PressKey(&w.w(), Qt::Key_Return);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithShape7({{2, 10}})), "");
  ASSERT_EQ(w.Steps(), 1);
  w.Undo();
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), GestureStage()), "");
}

Stage WithFoeAt(uint32_t x, uint32_t y) {
  Stage stage = GestureStage();
  (*stage.foes)[0].x = x;
  (*stage.foes)[0].y = y;
  return stage;
}

TEST(MovingObjects, ADragMovesTheMarkerByWholeCellsKeepingItsOffsets) {
  GestureWindow w;
  // Pressed on the marker, moved 35 pixels right and 20 down: two columns right, one row down.
  w.mouse.Press(w.PointOf(72, 200));
  ASSERT_EQ(w.w().selection().selection_mode, 2);
  w.mouse.MoveTo(w.PointOf(90, 195));
  w.mouse.MoveTo(w.PointOf(107, 180));
  // Shown while dragging.
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithFoeAt(104, 184)), "");
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");
  EXPECT_EQ(w.Steps(), 0);
  w.mouse.Release(w.PointOf(107, 180));

  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithFoeAt(104, 184)), "");
  EXPECT_EQ(w.Steps(), 1);
  EXPECT_EQ(RowTexts(w.object_list(), 0)[2], QStringLiteral("(6+8,11+8)"));
  EXPECT_EQ(w.w().selection().selected_object_index, 0);

  w.Undo();
  EXPECT_EQ(WriteStage(w.w().stage()), *SlurpFile(w.path));
  EXPECT_EQ(RowTexts(w.object_list(), 0)[2], QStringLiteral("(4+8,12+8)"));
}

TEST(MovingObjects, APressWithoutAMoveIsTheClickItAlwaysWas) {
  GestureWindow w;
  ChooseTab(w, kTabSupply);
  w.mouse.Press(w.PointOf(72, 200));
  // Within the same cell: no move.
  w.mouse.MoveTo(w.PointOf(76, 203));
  w.mouse.Release(w.PointOf(76, 203));
  EXPECT_EQ(w.object_tabs()->currentIndex(), kTabFoe);
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{0});
  EXPECT_EQ(w.w().selection().selection_mode, 2);
  EXPECT_EQ(w.Steps(), 0);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), GestureStage()), "");
}

TEST(MovingObjects, ADragOffTheMapStopsAtItsEdge) {
  GestureWindow w;
  w.mouse.Press(w.PointOf(72, 200));
  // Far to the left of the view and above it: the first column, the top row.
  w.mouse.MoveTo(QPoint(2, 2));
  w.mouse.Release(QPoint(2, 2));
  const FoeRecord& foe = (*w.w().stage().foes)[0];
  EXPECT_EQ(foe.x, 8u);
  EXPECT_EQ(foe.y, 16u * 19 + 8);
}

TEST(MovingObjects, ADragOnACellMovesNothing) {
  GestureWindow w;
  w.mouse.Drag(w.CellPoint(10, 10), w.CellPoint(14, 12));
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), GestureStage()), "");
  EXPECT_EQ(w.Steps(), 0);
}

// A movement of the pointer between press and release, in screen pixels (right and down), given
// the platform's drag distance.
struct Jitter {
  const char* name;
  QPoint (*by)(int drag_distance);
  bool drags;  // the movement is long enough to be a drag
};

const Jitter kJitters[] = {
    {"OnePixelLeft", [](int) { return QPoint(-1, 0); }, false},
    {"OnePixelDown", [](int) { return QPoint(0, 1); }, false},
    {"OnePixelLeftAndDown", [](int) { return QPoint(-1, 1); }, false},
    {"JustShortLeft", [](int d) { return QPoint(-(d - 1), 0); }, false},
    {"JustShortDiagonally", [](int d) { return QPoint(-(d / 2), d - 1 - d / 2); }, false},
    {"TheDragDistanceLeft", [](int d) { return QPoint(-d, 0); }, true},
};

int DragDistance() { return QGuiApplication::styleHints()->startDragDistance(); }

class ShakyPress : public ::testing::TestWithParam<Jitter> {};

// A marker on a cell's corner, clicked by a hand that shakes: a movement shorter than the drag
// distance moves nothing, and the saved file keeps the bytes opened; the drag distance moves it.
TEST_P(ShakyPress, OnAMarkerOnACellsEdgeMovesItOnlyFromTheDragDistance) {
  ASSERT_LE(DragDistance(), 16) << "the movements below stay within the next cell";
  GestureWindow w;
  const QPoint pressed = w.PointOf(96, 192);
  const QPoint released = pressed + GetParam().by(DragDistance());
  w.mouse.Press(pressed);
  ASSERT_EQ(w.w().selection().selection_mode, 2);
  ASSERT_EQ(w.w().selection().selected_object_index, 2);
  w.mouse.MoveTo(released);
  w.mouse.Release(released);
  PressKey(&w.w(), Qt::Key_S, Qt::ControlModifier);
  const FoeRecord& foe = (*w.w().stage().foes)[2];
  if (GetParam().drags) {
    EXPECT_EQ(foe.x, 80u);
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_NE(SlurpFile(w.path), std::optional(fixture::BuildStageFile(GestureStage())));
  } else {
    EXPECT_EQ(foe.x, 96u);
    EXPECT_EQ(foe.y, 192u);
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(SlurpFile(w.path), std::optional(fixture::BuildStageFile(GestureStage())));
    // Still the click it was: the foe is selected, its row chosen.
    EXPECT_EQ(w.w().selection().selected_object_index, 2);
    EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{2});
  }
}

// Shift pressed on a cell's left edge with a cell selected, by a hand that shakes: a movement
// shorter than the drag distance is the Shift+click that fills the rectangle from the selected
// cell; from the drag distance on it is a stroke over the cells passed.
TEST_P(ShakyPress, WithShiftOnACellsEdgePaintsOnlyFromTheDragDistance) {
  GestureWindow w;
  w.SelectCellWithShape(2, 10, "7");
  const QPoint pressed = w.PointOf(80, 16 * 10 + 8);  // the left pixel column of cell (5, 10)
  const QPoint released = pressed + GetParam().by(DragDistance());
  w.mouse.Press(pressed, Qt::ShiftModifier);
  w.mouse.MoveTo(released, Qt::ShiftModifier);
  w.mouse.Release(released, Qt::ShiftModifier);
  w.FocusList();
  PressKey(&w.w(), Qt::Key_S, Qt::ControlModifier);
  const Stage expected = GetParam().drags ? WithShape7({{2, 10}, {5, 10}, {4, 10}})
                                          : WithShape7({{2, 10}, {3, 10}, {4, 10}, {5, 10}});
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), expected), "");
  EXPECT_EQ(w.Steps(), 1);
  EXPECT_EQ(SlurpFile(w.path), std::optional(WriteStage(expected)));
}

INSTANTIATE_TEST_SUITE_P(Movements, ShakyPress, ::testing::ValuesIn(kJitters),
                         [](const ::testing::TestParamInfo<Jitter>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillmere::testing
