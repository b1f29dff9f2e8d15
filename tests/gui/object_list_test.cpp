// The object list in the main window: columns and rows per tab, choosing a row, the program's own
// row selections, switching tabs.
#include "object_test_helpers.h"
#include "objects/object_table.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::MakeBlankStage;
using fixture::MakeRichStage;

// Comparing images compares pixels; QIcon itself has no equality operator.
QImage IconImage(const QTableView* list, int row) { return RowIconImage(list, row); }

TEST(ObjectList, BeforeTheFirstLoadNoTabHasColumns) {
  WindowHarness harness;
  // Six tabs: the five kinds that have an editor panel, and the one for section 4D.
  for (int tab = 0; tab < 6; ++tab) {
    ChooseTab(harness, tab);
    EXPECT_EQ(harness.object_list()->model()->columnCount(), 0) << tab;
    EXPECT_EQ(RowCount(harness.object_list()), 0) << tab;
  }
}

TEST(ObjectList, EmptyArraysStillHaveTheirColumns) {
  WindowHarness harness;
  // The stage has arrays without records, so the columns must come from loading a stage and not
  // from its first row.
  harness.OpenStage(MakeBlankStage(4, 4));
  for (int tab = 0; tab < 6; ++tab) {
    ChooseTab(harness, tab);
    EXPECT_EQ(harness.object_list()->model()->columnCount(),
              static_cast<int>(ObjectColumns(static_cast<ObjectTab>(tab)).size()))
        << tab;
    EXPECT_EQ(RowCount(harness.object_list()), 0) << tab;
  }
}

TEST(ObjectList, EveryTabShowsTheColumnsAndRowsOfItsRecords) {
  WindowHarness harness;
  const Stage stage = MakeRichStage();
  harness.OpenStage(stage);
  const QTableView* list = harness.object_list();
  // The row number serves as the record's index throughout these tests. Headers that cannot be
  // clicked give the user no way to sort the rows out of that order.
  EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  for (int tab = 0; tab < 6; ++tab) {
    ChooseTab(harness, tab);
    const std::vector<ObjectColumn> columns = ObjectColumns(static_cast<ObjectTab>(tab));
    // The counts are asserted, not just expected, because the loops below read headers and rows by
    // index.
    ASSERT_EQ(list->model()->columnCount(), static_cast<int>(columns.size())) << tab;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const int column = static_cast<int>(c);
      EXPECT_EQ(HeaderText(list, column), QString::fromStdString(columns[c].header));
      EXPECT_EQ(list->horizontalHeader()->sectionSize(column), columns[c].width) << tab << " " << c;
    }
    ASSERT_EQ(RowCount(list), static_cast<int>(ObjectCount(stage, static_cast<ObjectTab>(tab))))
        << tab;
    for (int row = 0; row < RowCount(list); ++row) {
      QStringList expected;
      // The expected texts come from ObjectRowTexts on the same stage. The test therefore ties the
      // list to that function and does not fix the wording of the cells.
      for (const std::string& text :
           ObjectRowTexts(stage, static_cast<ObjectTab>(tab), static_cast<std::size_t>(row))) {
        expected << QString::fromStdString(text);
      }
      EXPECT_EQ(RowTexts(list, row), expected) << tab << " " << row;
      // Reads both ways: supplies must have an icon, and rows of the other tabs must have none.
      EXPECT_EQ(RowIcon(list, row).isNull(), tab != kTabSupply) << tab;
    }
  }
}

TEST(ObjectList, SupplyRowsShowTheirKindsIconOrTheQuestionMark) {
  Stage stage = MakeBlankStage(4, 4);
  // These become rows 0 to 4 in this order. Kinds 0 to 10 have entries in the editor, so 11 is the
  // first value past them and 0xFFFFFFFF the largest possible.
  for (uint32_t kind : {10u, 11u, 0xFFFFFFFFu, 3u, 0u}) {
    stage.supplies->push_back(SupplyRecord{.kind = kind, .group = -1, .x = 8, .y = 8});
  }
  WindowHarness harness;
  harness.OpenStage(stage);
  ChooseTab(harness, kTabSupply);
  const QTableView* list = harness.object_list();
  ASSERT_EQ(RowCount(list), 5);
  EXPECT_EQ(IconImage(list, 1), IconImage(list, 2));  // 11 and the largest kind: "?"
  EXPECT_NE(IconImage(list, 0), IconImage(list, 1));  // 10 has its own
  EXPECT_NE(IconImage(list, 0), IconImage(list, 3));
  EXPECT_NE(IconImage(list, 3), IconImage(list, 4));
}

// Where the chosen object lies and where the two scroll bars must stand afterwards. y counts
// upwards from the bottom of the map while the vertical bar counts downwards from the top, hence
// the 800 - y in the formula below.
struct CentreCase {
  const char* name;
  uint32_t x;
  uint32_t y;
  int horizontal;
  int vertical;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

// Each position becomes a test with its own name and goes through the five kinds of object.
class ChoosingARow : public ::testing::TestWithParam<CentreCase> {};

TEST_P(ChoosingARow, SelectsTheObjectAndCentresTheViewAsFarAsTheBarsGo) {
  const CentreCase& c = GetParam();
  for (int tab = kTabFoe; tab <= kTabSpcobj; ++tab) {
    // Stage and window are built anew for each tab, so neither a selection nor a scroll position
    // left by the previous tab can make the next one pass.
    Stage stage = WideStage();
    // Another record first, so the chosen row is row 1.
    stage.foes = {FoeRecord{.x = 5, .y = 5}, FoeRecord{.group = -1, .x = c.x, .y = c.y}};
    stage.eps = {EventPointRecord{.x = 5, .y = 5}, EventPointRecord{.x = c.x, .y = c.y}};
    stage.supplies = {SupplyRecord{.x = 5, .y = 5}, SupplyRecord{.x = c.x, .y = c.y}};
    stage.bosses = {BossRecord{.x = 5, .y = 5}, BossRecord{.x = c.x, .y = c.y}};
    stage.spcobjs = {SpcobjRecord{.x = 5, .y = 5}, SpcobjRecord{.x = c.x, .y = c.y}};
    WindowHarness harness;
    harness.OpenStage(stage);
    harness.Show();
    // The expected positions hold only for these ranges: 1600 - 466 - 1 = 1133 and 800 - 240 - 1 =
    // 559. With another view size the cases would mean nothing, so the test stops here.
    ASSERT_EQ(harness.h_bar()->Maximum(), 1133);
    ASSERT_EQ(harness.v_bar()->Maximum(), 559);
    ChooseTab(harness, tab);
    // The tab has to be chosen first, since the one list shows the records of the current tab
    // only.
    ClickRow(harness, 1);
    const Selection& selection = harness.window->selection();
    // Mode 2 means that an object is selected; kind and index then name it by its tab and row.
    EXPECT_EQ(selection.selection_mode, 2) << tab;
    EXPECT_EQ(selection.selected_object_kind, tab);
    EXPECT_EQ(selection.selected_object_index, 1);
    EXPECT_EQ(harness.h_bar()->Position(), c.horizontal) << tab;
    EXPECT_EQ(harness.v_bar()->Position(), c.vertical) << tab;
    EXPECT_EQ(SelectedRows(harness.object_list()), std::vector<int>{1});
  }
}

// Results outside the range are cut to its ends: x = 10 gives -223 and so 0, x = 1590 gives 1357
// and so 1133. The last two cases sit on either side of that cut: 1366 - 233 is exactly 1133 and
// 1365 gives 1132, while y = 121 gives 559 and y = 122 gives 558.
INSTANTIATE_TEST_SUITE_P(
    Positions, ChoosingARow,
    ::testing::Values(
        // x - 466 / 2, 800 - y - 240 / 2.
        CentreCase{"Middle", 800, 400, 567, 280},
        CentreCase{"NearTheLeftAndTopEdges", 10, 790, 0, 0},
        CentreCase{"RightEdgeAtTheBottom", 1590, 0, 1133, 559},
        // y = 0 brings the map's bottom edge to the middle as far as the range allows.
        CentreCase{"BottomEdgeInTheMiddle", 300, 0, 67, 559},
        CentreCase{"LastPixelsBeforeTheLimits", 1366, 121, 1133, 559},
        CentreCase{"JustInsideTheLimits", 1365, 122, 1132, 558}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectList, ChoosingARowRedrawsTheMapWithTheObjectMarkedAndEmptiesTheInspector) {
  Stage stage = MakeBlankStage(10, 10);
  stage.foes = {FoeRecord{.group = -1, .x = 40, .y = 40}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  // A cell selected first: the inspector shows it.
  const ViewRect view = harness.window->view_rect();
  // The press goes straight to the main window, so the point in the view is moved by the view's
  // corner to get window coordinates.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(view.left + 100, view.top + 100),
                    harness.window->mapToGlobal(QPointF(view.left + 100, view.top + 100)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(harness.window.get(), &press);
  // Mode 1 is a selected cell. Without this state and a filled inspector, the emptiness checked
  // below would prove nothing.
  ASSERT_EQ(harness.window->selection().selection_mode, 1);
  ASSERT_FALSE(harness.window->control<QLineEdit>(kIdCellPosition)->text().isEmpty());
  // A copy of the pixels, taken after the cell was selected, so the later difference comes from
  // choosing the row and not from the click on the map.
  const std::vector<uint32_t> before = harness.window->view_picture().pixels();

  ClickRow(harness, 0);
  EXPECT_EQ(harness.window->selection().selection_mode, 2);
  EXPECT_TRUE(harness.window->control<QLineEdit>(kIdCellPosition)->text().isEmpty());
  EXPECT_FALSE(harness.window->control<QPushButton>(kIdApplyCell)->isEnabled());
  EXPECT_NE(harness.window->view_picture().pixels(), before);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Filters the widget's events from construction on, so paints that happened earlier are not
  // counted.
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on, and the widget still paints itself as usual.
    return false;
  }
};

TEST(ObjectList, ChoosingARowRepaintsTheRowsButNotTheColumnHeaders) {
  Stage stage = MakeBlankStage(10, 10);
  for (uint32_t i = 0; i < 5; ++i) stage.foes->push_back(FoeRecord{.group = -1, .x = 20 * i});
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  QTableView* list = harness.object_list();
  // The counters watch the viewports, because the header and the list are scroll areas and do
  // their painting there. They are built after Show, which keeps the first painting of the window
  // out of the counts.
  const PaintCounter header(list->horizontalHeader()->viewport());
  const PaintCounter rows(list->viewport());
  for (const int row : {1, 3}) {
    ClickRow(harness, row);
    // Qt queues repaints, so they have to be processed before the counts mean anything.
    QApplication::processEvents();
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), row);
  }
  // Shows that painting really took place; otherwise a header count of 0 could simply mean that
  // nothing was drawn.
  EXPECT_GT(rows.paints, 0);
  EXPECT_EQ(header.paints, 0);
}

TEST(ObjectList, ARowOfSection4DClearsTheSelectionAndLeavesTheView) {
  Stage stage = WideStage();
  stage.foes = {FoeRecord{.group = -1, .x = 800, .y = 400}};
  stage.subsection3 = {SubSection3Record{}, SubSection3Record{}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ClickRow(harness, 0);
  ASSERT_EQ(harness.window->selection().selection_mode, 2);
  ChooseTab(harness, kTabSubSection3);
  ClickRow(harness, 1);
  // A row of this tab is not kept as a selected object, so the foe's selection is dropped and the
  // mode returns to 0.
  EXPECT_EQ(harness.window->selection().selection_mode, 0);
  // Still the position from centring on the foe: 800 - 233 = 567 and 800 - 400 - 120 = 280.
  EXPECT_EQ(harness.h_bar()->Position(), 567);
  EXPECT_EQ(harness.v_bar()->Position(), 280);
}

TEST(ObjectList, SwitchingTabsKeepsTheSelectionAndSelectsNoRow) {
  Stage stage = WideStage();
  stage.foes = {FoeRecord{.group = -1, .x = 800, .y = 400}, FoeRecord{.group = -1, .x = 9}};
  stage.bosses = {BossRecord{.x = 30, .y = 30}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ClickRow(harness, 1);
  ChooseTab(harness, kTabBoss);
  EXPECT_EQ(RowCount(harness.object_list()), 1);
  EXPECT_TRUE(SelectedRows(harness.object_list()).empty());
  ChooseTab(harness, kTabFoe);
  // Coming back to the foes does not mark row 1 again, although the selection checked below still
  // names that foe. The marked row and the selected object are separate states.
  EXPECT_TRUE(SelectedRows(harness.object_list()).empty());
  const Selection& selection = harness.window->selection();
  EXPECT_EQ(selection.selection_mode, 2);
  EXPECT_EQ(selection.selected_object_kind, kTabFoe);
  EXPECT_EQ(selection.selected_object_index, 1);
}

TEST(ObjectList, PickingAnObjectOnTheMapSelectsItsRowWithoutCentringTheView) {
  Stage stage = WideStage();
  stage.foes = {FoeRecord{.group = -1, .x = 700, .y = 500}};
  // On screen at (400, 800 - 1 - 650 = 149) while the view is at (0, 0); centring on it would
  // scroll to (167, 30).
  stage.supplies = {SupplyRecord{.x = 1000, .y = 20}, SupplyRecord{.x = 400, .y = 650}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  // The foes' tab is showing at first, so the change to the supplies' tab below must come from the
  // click on the map.
  ASSERT_EQ(harness.object_tabs()->currentIndex(), kTabFoe);

  const ViewRect view = harness.window->view_rect();
  const QPointF point(view.left + 400, view.top + 149);
  QMouseEvent press(QEvent::MouseButtonPress, point, harness.window->mapToGlobal(point),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(harness.window.get(), &press);

  // Held by reference, so the check after the later ClickRow sees the new index without asking the
  // window again.
  const Selection& selection = harness.window->selection();
  EXPECT_EQ(selection.selection_mode, 2);
  EXPECT_EQ(selection.selected_object_kind, kTabSupply);
  EXPECT_EQ(selection.selected_object_index, 1);
  EXPECT_EQ(harness.object_tabs()->currentIndex(), kTabSupply);
  EXPECT_EQ(RowCount(harness.object_list()), 2);
  EXPECT_EQ(SelectedRows(harness.object_list()), std::vector<int>{1});
  EXPECT_EQ(CurrentRow(harness.object_list()), 1);
  // The list also gets the keyboard focus, although the press went to the map.
  EXPECT_EQ(QApplication::focusWidget(), harness.object_list());
  EXPECT_EQ(harness.h_bar()->Position(), 0);
  EXPECT_EQ(harness.v_bar()->Position(), 0);

  // The flag is cleared again: the user's choice of another row centres the view.
  ClickRow(harness, 0);
  EXPECT_EQ(selection.selected_object_index, 0);
  EXPECT_EQ(harness.h_bar()->Position(), 1000 - 233);
  // 800 - 20 - 120 = 660 lies past the end of the range and is cut to 559.
  EXPECT_EQ(harness.v_bar()->Position(), 559);
}

TEST(ObjectList, SelectObjectRowScrollsTheListOnlyWhenTheRowDoesNotShow) {
  Stage stage = WideStage();
  for (uint32_t i = 0; i < 60; ++i) stage.foes->push_back(FoeRecord{.x = 16 * i, .y = 16 * i});
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  QTableView* list = harness.object_list();
  // If row 50 were already visible, the scrolling checked next would prove nothing.
  ASSERT_FALSE(RowShows(list, 50));

  harness.window->SelectObjectRow(50);
  EXPECT_EQ(SelectedRows(list), std::vector<int>{50});
  EXPECT_TRUE(RowShows(list, 50));
  // Not a choice of the user: nothing selected, the view where it was.
  EXPECT_EQ(harness.window->selection().selection_mode, 0);
  EXPECT_EQ(harness.h_bar()->Position(), 0);
  EXPECT_EQ(harness.v_bar()->Position(), 0);

  const int scrolled = list->verticalScrollBar()->value();
  // Walks up from row 50 to the topmost row that still shows. That row is visible without being
  // the selected one, so selecting it must leave the scroll bar where it is.
  int shown = 50;
  while (RowShows(list, shown - 1)) --shown;
  harness.window->SelectObjectRow(shown);
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(SelectedRows(list), std::vector<int>{shown});
}

TEST(ObjectList, AMillionFoesListWithTheirTextsAndTheLastRowCanBeChosen) {
  constexpr uint32_t kFoes = 1'000'000;
  Stage stage = WideStage();
  stage.foes->reserve(kFoes);
  for (uint32_t i = 0; i < kFoes; ++i) {
    // The remainders keep each foe on the 1600 by 800 map and its kind between 0 and 6, so
    // neighbouring rows differ.
    stage.foes->push_back(FoeRecord{.kind = i % 7, .group = -1, .x = i % 1600, .y = i % 800});
  }
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  QTableView* list = harness.object_list();
  ASSERT_EQ(RowCount(list), static_cast<int>(kFoes));
  // The two ends and a row near the middle stand for the whole list; each is compared with the
  // text of its own record, which shows a shifted index.
  for (int row : {0, 1, 499'999, 999'999}) {
    QStringList expected;
    for (const std::string& text : ObjectRowTexts(stage, kTabFoe, static_cast<std::size_t>(row))) {
      expected << QString::fromStdString(text);
    }
    EXPECT_EQ(RowTexts(list, row), expected) << row;
  }
  EXPECT_TRUE(RowShows(list, 0));
  EXPECT_FALSE(RowShows(list, 999'999));

  ClickRow(harness, 999'999);
  EXPECT_TRUE(RowShows(list, 999'999));
  EXPECT_EQ(SelectedRows(list), std::vector<int>{999'999});
  const Selection& selection = harness.window->selection();
  EXPECT_EQ(selection.selection_mode, 2);
  EXPECT_EQ(selection.selected_object_index, 999'999);
  // x = 999999 % 1600 = 1599, y = 999999 % 800 = 799: the view's right and top limits.
  EXPECT_EQ(harness.h_bar()->Position(), 1133);
  EXPECT_EQ(harness.v_bar()->Position(), 0);

  // The program's own selection of a row far from the shown ones brings it into view.
  harness.window->SelectObjectRow(500'000);
  EXPECT_TRUE(RowShows(list, 500'000));
  EXPECT_EQ(SelectedRows(list), std::vector<int>{500'000});
  // SelectObjectRow moves only the marked row; the object the user chose stays selected.
  EXPECT_EQ(selection.selected_object_index, 999'999);
}

}  // namespace
}  // namespace quillmere::testing
