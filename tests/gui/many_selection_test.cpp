// Selecting many cells and objects with the mouse, and editing only the fields the user changed:
// the saved bytes change in exactly the chosen bits of exactly the chosen cells.
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::SlurpFile;

// A 40 x 20 map (the view shows rows 5 to 19 at the start) whose cells in columns 1 to 9 and rows 9
// to 13 all differ: collision shape 2 and terrain 0x20 everywhere with the column as material and
// the row as slide speed, appearance words that count the cells, a box in the even columns. Foes
// at cell (4, 12) and on the corner of cells (5, 11) to (6, 12), one more far right.
Stage ManyStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  for (uint32_t row = 9; row <= 13; ++row) {
    for (uint32_t column = 1; column <= 9; ++column) {
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, row, 0x02200000u | column << 8 | row));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap0, column, row, 0x100000u + 40 * row + column));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, column, row, 0x200000u + 40 * row + column));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap2, column, row, 0x300000u + row));
      EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, column % 2 == 0 ? 5u : kNoBox));
    }
  }
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 72, .y = 200});
  stage.foes->push_back(FoeRecord{.kind = 2, .group = -1, .x = 600, .y = 120});
  stage.foes->push_back(FoeRecord{.kind = 3, .group = -1, .x = 96, .y = 192});
  return fixture::Canonicalised(stage);
}

// The stage with the slide speed byte of the cells [left, right] x [bottom, top] set to speed,
// every other bit as it was.
Stage WithSlideSpeed(uint32_t left, uint32_t bottom, uint32_t right, uint32_t top, uint8_t speed) {
  Stage stage = ManyStage();
  for (uint32_t row = bottom; row <= top; ++row) {
    for (uint32_t column = left; column <= right; ++column) {
      const uint32_t word = *ReadCell(stage, Grid::kMap, column, row);
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, row, (word & 0xFFFFFF00u) | speed));
    }
  }
  return stage;
}

struct ManyWindow : MapWindow {
  ManyWindow() : MapWindow(ManyStage()), mouse(window.get()) {
    path = Open("many.dat", fixture::BuildStageFile(ManyStage()));
    Show();
  }
  QPoint CellPoint(uint32_t column, uint32_t row) const {
    return PointOf(int64_t{16} * column + 8, int64_t{16} * row + 8);
  }
  int Steps() const {
    return static_cast<int>(window->document().undo_count() + window->document().redo_count());
  }
  // The file as Ctrl+S saves it, pressed with the focus in the list.
  std::optional<std::vector<uint8_t>> Saved() {
    window->activateWindow();
    object_list()->setFocus();
    PressKey(window.get(), Qt::Key_S, Qt::ControlModifier);
    return SlurpFile(path);
  }
  void Undo() {
    window->activateWindow();
    object_list()->setFocus();
    PressKey(window.get(), Qt::Key_Z, Qt::ControlModifier);
  }
  QWidget* field(int id) const { return window->control<QWidget>(id); }
  // The marks shown beside the inspector's fields, by the field's id.
  std::vector<int> MarkedFields() const {
    std::vector<int> marked;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text() != QStringLiteral("●") || !label->isVisible()) continue;
      for (int id = kIdCellShape; id <= kIdCellBox; ++id) {
        const QRect f = field(id)->geometry();
        // Beside the field, or over a drop-down's right end.
        if (label->geometry().top() == f.top() && label->geometry().left() > f.center().x()) {
          marked.push_back(id);
        }
      }
    }
    std::sort(marked.begin(), marked.end());
    return marked;
  }

  Mouse mouse;
  std::string path;
};

TEST(RectangleSelection, APlainDragFromACellSelectsTheRectangleAndShowsWhatItsCellsShare) {
  ManyWindow w;
  // From (2, 13) to (3, 10): no marker lies near either end.
  w.mouse.Drag(w.CellPoint(2, 13), w.CellPoint(3, 10));
  const StageSelection& selected = w.w().document().selection();
  EXPECT_EQ(selected.cells(), (CellRect{2, 10, 4, 14}));
  EXPECT_EQ(w.w().selection().selection_mode, kCellSelected);
  EXPECT_EQ(w.w().selection().selected_cell_x, 2u);
  EXPECT_EQ(w.w().selection().selected_cell_y, 13u);
  EXPECT_EQ(w.Steps(), 0);
  EXPECT_EQ(InspectorText(w.w(), kIdCellPosition), QStringLiteral("(2,10)-(3,13)"));
  EXPECT_TRUE(InspectorText(w.w(), kIdCellShape).startsWith(QStringLiteral("2 - [")));
  EXPECT_TRUE(InspectorText(w.w(), kIdCellTerrain).startsWith(QStringLiteral("32 - [")));
  // Material (the column) and slide speed (the row) differ; so do the appearance words and boxes.
  for (int id : {kIdCellMaterial, kIdCellSlideSpeed, kIdCellSubMap0, kIdCellSubMap1, kIdCellBox}) {
    EXPECT_EQ(InspectorText(w.w(), id), QString()) << id;
  }
  EXPECT_EQ(InspectorText(w.w(), kIdCellSubMap2), QString());
  EXPECT_TRUE(w.window->control<QWidget>(kIdApplyCell)->isEnabled());

  // The rectangle is outlined on the screen in the selected cell's red.
  const QImage screen = w.ScreenView();
  const QPoint corner = w.PointOf(16 * 4 - 1, 16 * 10) - QPoint(w.view().left, w.view().top);
  EXPECT_EQ(screen.pixel(corner) | 0xFF000000u, 0xFFFF0000u) << corner.x() << "," << corner.y();
}

TEST(RectangleSelection, AClickAfterwardsLeavesNoOutlineBehind) {
  ManyWindow w;
  w.mouse.Drag(w.CellPoint(2, 13), w.CellPoint(6, 10));
  ASSERT_NE(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");  // the outline
  w.mouse.Click(w.CellPoint(8, 7));
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");
}

TEST(RectangleSelection, AJitterOnACellIsAClick) {
  ManyWindow w;
  const QPoint pressed = w.CellPoint(2, 13);
  const int d = QGuiApplication::styleHints()->startDragDistance();
  w.mouse.Press(pressed);
  w.mouse.MoveTo(pressed + QPoint(d - 1, 0));
  w.mouse.Release(pressed + QPoint(d - 1, 0));
  EXPECT_EQ(w.w().document().selection().cells(), CellRect::Cell(2, 13));
  EXPECT_EQ(InspectorText(w.w(), kIdCellPosition), QStringLiteral("(2,13)"));
}

TEST(RectangleSelection, TakesInTheMarkersInsideItAndTheListShowsThem) {
  ManyWindow w;
  // Cells (3, 11) to (5, 13) hold foe 0 (cell (4, 12)), not foe 2 (cell (6, 12)).
  w.mouse.Drag(w.CellPoint(3, 11), w.CellPoint(5, 13));
  EXPECT_EQ(w.w().document().selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 0}}));
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{0});
  // Wider: both.
  w.mouse.Drag(w.CellPoint(3, 11), w.CellPoint(7, 13));
  EXPECT_EQ(w.w().document().selection().objects(),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 2}}));
  EXPECT_EQ(SelectedRows(w.object_list()), (std::vector<int>{0, 2}));
  EXPECT_EQ(w.Steps(), 0);
}

// How a field's change is stored into the selected rectangle.
enum class Store { kButton, kEnter, kClickElsewhere };

class ChangedFieldStored : public ::testing::TestWithParam<Store> {};

TEST_P(ChangedFieldStored, IntoEveryCellOfTheRectangleAndNothingElse) {
  ManyWindow w;
  w.mouse.Drag(w.CellPoint(2, 13), w.CellPoint(6, 10));
  ClickAndType(w.field(kIdCellSlideSpeed), QStringLiteral("5"));
  EXPECT_EQ(w.MarkedFields(), std::vector<int>{kIdCellSlideSpeed});
  switch (GetParam()) {
    case Store::kButton:
      w.Click(kIdApplyCell);
      break;
    case Store::kEnter:
      PressKey(w.window.get(), Qt::Key_Return);
      break;
    case Store::kClickElsewhere:
      w.mouse.Click(w.CellPoint(20, 6));
      break;
  }
  const Stage expected = WithSlideSpeed(2, 10, 6, 13, 5);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), expected), "");
  EXPECT_EQ(w.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(w.Steps(), 1);
  if (GetParam() != Store::kClickElsewhere) {
    // Still the rectangle, now sharing its slide speed.
    EXPECT_EQ(InspectorText(w.w(), kIdCellSlideSpeed), QStringLiteral("5"));
  }
  w.Undo();
  EXPECT_EQ(w.Saved(), std::optional(fixture::BuildStageFile(ManyStage())));
}

INSTANTIATE_TEST_SUITE_P(Ways, ChangedFieldStored,
                         ::testing::Values(Store::kButton, Store::kEnter, Store::kClickElsewhere),
                         [](const auto& info) {
                           switch (info.param) {
                             case Store::kButton:
                               return std::string("Button");
                             case Store::kEnter:
                               return std::string("Enter");
                             case Store::kClickElsewhere:
                               return std::string("ClickElsewhere");
                           }
                           return std::string();
                         });

TEST(ChangedFieldStored, AnApplyWithNothingChangedStoresNothing) {
  ManyWindow w;
  w.mouse.Drag(w.CellPoint(2, 13), w.CellPoint(6, 10));
  EXPECT_TRUE(w.MarkedFields().empty());
  w.Click(kIdApplyCell);
  EXPECT_EQ(w.Steps(), 0);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), ManyStage()), "");
}

// The fault seen: giving a row of cells slide speed 5 with a Shift+drag overwrote their collision
// shapes and appearance words with the selected cell's.
// The marks show whole: each dot fits its label, and the label lies between its field and the
// inspector's frame, whose line it would otherwise paint over.
TEST(ChangedFieldStored, TheMarksShowWholeInsideTheInspectorsFrame) {
  ManyWindow w;
  w.mouse.Drag(w.CellPoint(2, 13), w.CellPoint(6, 10));
  ClickAndType(w.field(kIdCellSlideSpeed), QStringLiteral("5"));
  ClickAndType(w.field(kIdCellSubMap0), QStringLiteral("0x10"));
  ClickAndType(w.field(kIdCellBox), QStringLiteral("5"));
  ASSERT_EQ(w.MarkedFields(), (std::vector<int>{kIdCellSlideSpeed, kIdCellSubMap0, kIdCellBox}));
  const QRect frame = w.field(kIdPropertyGroup)->geometry();
  for (const QLabel* mark : w.window->findChildren<QLabel*>()) {
    if (mark->text() != QStringLiteral("●") || !mark->isVisible()) continue;
    const QFontMetrics metrics(mark->font());
    const QRect at = mark->geometry();
    EXPECT_LE(metrics.boundingRect(mark->text()).width(), at.width());
    EXPECT_LE(metrics.horizontalAdvance(mark->text()), at.width());
    // The frame's line is the group's last column or the one before it.
    EXPECT_LT(at.right(), frame.right() - 1) << at.right() << " " << frame.right();
  }
}

TEST(MaskedPainting, AStrokeWithOnlyTheSlideSpeedChangedChangesOnlySlideSpeedBits) {
  ManyWindow w;
  w.mouse.Click(w.CellPoint(2, 10));
  ClickAndType(w.field(kIdCellSlideSpeed), QStringLiteral("5"));
  EXPECT_EQ(w.MarkedFields(), std::vector<int>{kIdCellSlideSpeed});
  w.mouse.Drag(w.CellPoint(2, 10), w.CellPoint(8, 10), Qt::ShiftModifier);
  const Stage expected = WithSlideSpeed(2, 10, 8, 10, 5);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), expected), "");
  EXPECT_EQ(w.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(w.Steps(), 1);
  // The mark stays: the next stroke carries the slide speed too.
  EXPECT_EQ(w.MarkedFields(), std::vector<int>{kIdCellSlideSpeed});
}

TEST(MaskedPainting, AShiftClickFillsOnlyTheChangedField) {
  ManyWindow w;
  w.mouse.Click(w.CellPoint(2, 13));
  ClickAndType(w.field(kIdCellSlideSpeed), QStringLiteral("5"));
  w.mouse.Click(w.CellPoint(5, 11), Qt::ShiftModifier);
  const Stage expected = WithSlideSpeed(2, 11, 5, 13, 5);
  EXPECT_EQ(w.Saved(), std::optional(WriteStage(expected)));
  EXPECT_EQ(w.Steps(), 1);
}

TEST(MaskedPainting, WithNothingChangedAStrokeDoesNothing) {
  ManyWindow w;
  w.mouse.Click(w.CellPoint(2, 10));
  w.mouse.Drag(w.CellPoint(2, 10), w.CellPoint(8, 10), Qt::ShiftModifier);
  w.mouse.Click(w.CellPoint(9, 12), Qt::ShiftModifier);
  EXPECT_EQ(w.Steps(), 0);
  EXPECT_EQ(w.Saved(), std::optional(fixture::BuildStageFile(ManyStage())));
}

TEST(MaskedPainting, ANewSelectionForgetsTheChangedFields) {
  ManyWindow w;
  w.mouse.Click(w.CellPoint(2, 10));
  ClickAndType(w.field(kIdCellSlideSpeed), QStringLiteral("5"));
  // The click stores the edit into (2, 10) and selects (3, 12), whose texts count as unchanged.
  w.mouse.Click(w.CellPoint(3, 12));
  EXPECT_TRUE(w.MarkedFields().empty());
  w.mouse.Drag(w.CellPoint(3, 12), w.CellPoint(8, 12), Qt::ShiftModifier);
  EXPECT_EQ(fixture::FirstDifference(w.w().stage(), WithSlideSpeed(2, 10, 2, 10, 5)), "");
}

TEST(ObjectSelection, CtrlClickOnAMarkerAddsAndTakesAwayOneObject) {
  ManyWindow w;
  w.mouse.Click(w.PointOf(72, 200));
  w.mouse.Click(w.PointOf(96, 192), Qt::ControlModifier);
  EXPECT_EQ(w.w().document().selection().objects(),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 2}}));
  EXPECT_EQ(SelectedRows(w.object_list()), (std::vector<int>{0, 2}));
  EXPECT_EQ(w.w().selection().selected_object_index, 2);
  // Both outlined: the one in focus by the picture, the other over it.
  const QImage screen = w.ScreenView();
  const QPoint other = w.PointOf(72 - 7, 200 + 6) - QPoint(w.view().left, w.view().top);
  EXPECT_EQ(screen.pixel(other) | 0xFF000000u, 0xFFFF7F00u);  // orange

  w.mouse.Click(w.PointOf(72, 200), Qt::ControlModifier);
  EXPECT_EQ(w.w().document().selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 2}}));
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{2});
  EXPECT_EQ(w.Steps(), 0);
  // A Ctrl+click on a cell is the plain click it always was.
  w.mouse.Click(w.CellPoint(20, 8), Qt::ControlModifier);
  EXPECT_EQ(w.w().selection().selection_mode, kCellSelected);
  EXPECT_EQ(w.w().selection().selected_cell_x, 20u);
}

// A click on a row of the list with modifiers held.
void ClickRowWith(ManyWindow& w, int row, Qt::KeyboardModifiers modifiers) {
  QTableView* list = w.object_list();
  const QRect rect = list->visualRect(RowIndex(list, row));
  ClickAt(list->viewport(), QPoint(rect.left() + 10, rect.center().y()), modifiers);
}

TEST(ObjectSelection, CtrlAndShiftClicksInTheListSelectSeveralRowsOfTheTab) {
  ManyWindow w;
  ClickRow(w, 0);
  ClickRowWith(w, 2, Qt::ControlModifier);
  EXPECT_EQ(w.w().document().selection().objects(),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 2}}));
  EXPECT_EQ(SelectedRows(w.object_list()), (std::vector<int>{0, 2}));
  ClickRowWith(w, 0, Qt::ControlModifier);
  EXPECT_EQ(w.w().document().selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 2}}));
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{2});
  // Shift: the run from the object in focus.
  ClickRowWith(w, 0, Qt::ShiftModifier);
  EXPECT_EQ(w.w().document().selection().objects(),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 1}, {kTabFoe, 2}}));
  EXPECT_EQ(SelectedRows(w.object_list()), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(w.w().selection().selected_object_index, 2);
  // A plain click chooses one row, as always.
  ClickRow(w, 1);
  EXPECT_EQ(w.w().document().selection().objects(), (std::vector<ObjectRef>{{kTabFoe, 1}}));
  EXPECT_EQ(SelectedRows(w.object_list()), std::vector<int>{1});
  EXPECT_EQ(w.Steps(), 0);
}

}  // namespace
}  // namespace quillmere::testing
