// Clicks on the main window: picking objects and cells in the view, clearing the selection
// elsewhere, and the inspector's pending edits that every click on the window stores first.
#include "document/stage_reader.h"
#include "map_window.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::testing {
namespace {

constexpr QRgb kRed = 0xFFFF0000;     // the selected cell's square
constexpr QRgb kOrange = 0xFFFF7F00;  // the selected object's square

// A 40 x 20 map (640 x 320 pixels, larger than the 466 x 240 view) with one object of each kind
// and a boss and a foe one pixel apart.
Stage PickStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 100, .y = 200});
  stage.foes->push_back(FoeRecord{.kind = 2, .group = -1, .x = 300, .y = 150});
  stage.bosses->push_back(BossRecord{.kind = 1, .x = 302, .y = 150});
  stage.eps->push_back(EventPointRecord{.kind = 3, .x = 150, .y = 250});
  stage.supplies->push_back(SupplyRecord{.kind = 1, .x = 10, .y = 300});
  stage.supplies->push_back(SupplyRecord{.kind = 2, .x = 400, .y = 120});
  stage.spcobjs->push_back(SpcobjRecord{.kind = 1, .x = 420, .y = 290});
  for (uint32_t i = 0; i < stage.map_cells->size(); ++i) (*stage.map_cells)[i] = i % 52 << 24;
  return fixture::Canonicalised(stage);
}

struct PickCase {
  const char* name;
  int hpos, vpos;  // scroll positions
  int64_t x, y;    // the map point clicked
  int mode;
  int kind_or_column;  // object kind (mode 2) or cell column (mode 1)
  int index_or_row;    // object index (mode 2) or cell row (mode 1)
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

const PickCase kPickCases[] = {
    {"ExactlyFiveRightHits", 0, 0, 105, 200, 2, kTabFoe, 0},
    {"ExactlyFiveLeftHits", 0, 0, 95, 200, 2, kTabFoe, 0},
    {"ThreeAcrossFourUpHits", 0, 0, 103, 204, 2, kTabFoe, 0},
    {"FiveRightOneUpMisses", 0, 0, 105, 201, 1, 6, 12},
    {"SixDownMisses", 0, 0, 100, 194, 1, 6, 12},
    {"BossBeforeFoe", 0, 0, 301, 150, 2, kTabBoss, 0},
    {"FoeOutOfTheBossesReach", 0, 0, 296, 150, 2, kTabFoe, 1},
    {"EventPoint", 0, 0, 150, 250, 2, kTabEventPoint, 0},
    {"SecondSupply", 0, 0, 400, 124, 2, kTabSupply, 1},
    {"SpecialItemScrolled", 100, 10, 420, 286, 2, kTabSpcobj, 0},
    {"TopPixelRowOfACell", 0, 0, 48, 16 * 10 + 15, 1, 3, 10},
    {"BottomPixelRowOfACell", 0, 0, 63, 16 * 10, 1, 3, 10},
    {"TopPixelRowScrolled", 17, 9, 16 * 20 + 15, 16 * 8 + 15, 1, 20, 8},
    // At the ends of both ranges the view shows all of the map but its last pixel column and its
    // bottom pixel row.
    {"LastColumnAndBottomRowScrolledToTheEnds", 173, 79, 638, 1, 1, 39, 0},
};

class MapPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(MapPick, SelectsAndMarksWhatLiesUnderThePointer) {
  const PickCase& c = GetParam();
  MapWindow map(PickStage());
  map.h_bar()->SetPosition(c.hpos);
  map.v_bar()->SetPosition(c.vpos);
  ASSERT_EQ(map.h_bar()->Position(), c.hpos);
  ASSERT_EQ(map.v_bar()->Position(), c.vpos);
  const QPoint point = map.PointOf(c.x, c.y);
  ASSERT_TRUE(PointInView(map.view(), point.x(), point.y()));

  map.ClickAt(point);

  const Selection& selection = map.w().selection();
  ASSERT_EQ(selection.selection_mode, c.mode);
  const QImage screen = map.ScreenView();
  const int64_t map_pixels_high = 16 * int64_t{map.w().stage().map_height};
  if (c.mode == 2) {
    EXPECT_EQ(selection.selected_object_kind, c.kind_or_column);
    EXPECT_EQ(selection.selected_object_index, c.index_or_row);
    const std::optional<ObjectPoint> object =
        ObjectPositionOf(map.w().stage(), static_cast<ObjectTab>(c.kind_or_column), c.index_or_row);
    ASSERT_TRUE(object.has_value());
    // The orange square's top-left corner.
    EXPECT_EQ(screen.pixel(static_cast<int>(object->x - 7 - c.hpos),
                           static_cast<int>(map_pixels_high - object->y - 7 - c.vpos)),
              kOrange);
    EXPECT_EQ(map.w().control<QTabWidget>(kIdObjectTabs)->currentIndex(), c.kind_or_column);
    EXPECT_FALSE(map.w().control<QPushButton>(kIdApplyCell)->isEnabled());
  } else {
    EXPECT_EQ(selection.selected_cell_x, static_cast<uint32_t>(c.kind_or_column));
    EXPECT_EQ(selection.selected_cell_y, static_cast<uint32_t>(c.index_or_row));
    // The red square's top-left corner.
    EXPECT_EQ(screen.pixel(16 * c.kind_or_column - c.hpos,
                           static_cast<int>(map_pixels_high - 16 * (c.index_or_row + 1) - c.vpos)),
              kRed);
    EXPECT_EQ(InspectorText(map.w(), kIdCellPosition),
              QString("(%1,%2)").arg(c.kind_or_column).arg(c.index_or_row));
    EXPECT_TRUE(map.w().control<QPushButton>(kIdApplyCell)->isEnabled());
  }
  EXPECT_EQ(FirstPixelDifference(screen, map.FullRedrawView()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MapPick, ::testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapPick, AnObjectOfAnotherTabSwitchesTheTabAndSelectsItsRow) {
  MapWindow map(PickStage());
  auto* tabs = map.w().control<QTabWidget>(kIdObjectTabs);
  auto* list = map.w().control<QTableView>(kIdObjectList);
  auto selected = [list](int row) {
    return list->selectionModel()->isRowSelected(row, QModelIndex());
  };
  ASSERT_EQ(tabs->currentIndex(), kTabFoe);
  map.ClickMap(400, 120);
  EXPECT_EQ(tabs->currentIndex(), kTabSupply);
  ASSERT_EQ(list->model()->rowCount(), 2);
  EXPECT_TRUE(selected(1));
  EXPECT_FALSE(selected(0));
  EXPECT_EQ(list->currentIndex().row(), 1);
  EXPECT_EQ(map.w().focusWidget(), list);
  // Selecting the row did not run the list's selection handler, which would have centred the view.
  EXPECT_EQ(map.h_bar()->Position(), 0);
  EXPECT_EQ(map.v_bar()->Position(), 0);

  // An object of the current tab keeps the tab and selects its row.
  map.ClickMap(10, 300);
  EXPECT_EQ(tabs->currentIndex(), kTabSupply);
  EXPECT_TRUE(selected(0));
  EXPECT_FALSE(selected(1));
  EXPECT_EQ(map.w().selection().selected_object_index, 0);
}

TEST(MapPick, AnObjectSelectedEmptiesTheInspector) {
  MapWindow map(PickStage());
  map.ClickMap(48, 160);
  ASSERT_EQ(map.w().selection().selection_mode, 1);
  ASSERT_FALSE(InspectorText(map.w(), kIdCellShape).isEmpty());
  map.ClickMap(100, 200);
  ASSERT_EQ(map.w().selection().selection_mode, 2);
  for (int id : kInspectorIds) EXPECT_EQ(InspectorText(map.w(), id), QString()) << id;
  EXPECT_FALSE(map.w().control<QPushButton>(kIdApplyCell)->isEnabled());

  // Texts typed while an object is selected are stored nowhere by the next click.
  const Stage before = map.w().stage();
  SetInspectorText(map.w(), kIdCellShape, "5");
  SetInspectorText(map.w(), kIdCellSubMap0, "0x7");
  map.ClickMap(48, 160);
  EXPECT_EQ(fixture::FirstDifference(map.w().stage(), before), "");
  EXPECT_EQ(map.w().selection().selection_mode, 1);
}

// A point of the window's own surface, outside the view and every control.
std::optional<QPoint> BackgroundPoint(const MapWindow& map) {
  const CMainDlg& window = map.w();
  for (int y = 2; y < window.height(); y += 3) {
    for (int x = 2; x < window.width(); x += 3) {
      const QPoint point(x, y);
      if (PointInView(map.view(), x, y)) continue;
      bool on_a_control = false;
      for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        on_a_control = on_a_control || child->geometry().contains(point);
      }
      if (!on_a_control) return point;
    }
  }
  return std::nullopt;
}

TEST(MapPick, ClicksOnTheSurfaceOutsideTheViewClearTheSelection) {
  MapWindow map(PickStage());
  const CMainDlg& window = map.w();
  const std::optional<QPoint> background = BackgroundPoint(map);
  ASSERT_TRUE(background.has_value());
  const QPoint label = window.control<QLabel>(kIdDisplayModeLabel)->geometry().center();
  const QPoint inspector_label = window.control<QLabel>(kIdCellShapeLabel)->geometry().center();
  // The group box's title: its frame lies under the inspector controls but lets clicks through.
  const QPoint group_title =
      window.control<QWidget>(kIdPropertyGroup)->geometry().topLeft() + QPoint(12, 3);
  for (const QPoint point : {*background, label, inspector_label, group_title}) {
    SCOPED_TRACE(std::to_string(point.x()) + "," + std::to_string(point.y()));
    map.ClickMap(48, 160);
    ASSERT_EQ(window.selection().selection_mode, 1);
    ASSERT_FALSE(InspectorText(window, kIdCellPosition).isEmpty());

    map.ClickAt(point);

    EXPECT_EQ(window.selection().selection_mode, 0);
    for (int id : kInspectorIds) EXPECT_EQ(InspectorText(window, id), QString()) << id;
    EXPECT_FALSE(window.control<QPushButton>(kIdApplyCell)->isEnabled());
    EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "");
  }
}

// Every click ends with the view showing what a full redraw would, whether it only moves the
// selection (then only the old and the new outline are drawn again) or stores an edit first.
TEST(MapPick, EveryClickLeavesTheViewAsAFullRedrawWould) {
  MapWindow map(PickStage());
  const std::optional<QPoint> background = BackgroundPoint(map);
  ASSERT_TRUE(background.has_value());
  struct Scroll {
    int hpos, vpos;
  };
  // The foe and the boss lie in the view at each of these places; the first click of each is in
  // the view, so it draws the view at its new place.
  for (const Scroll scroll : {Scroll{0, 0}, Scroll{17, 9}, Scroll{173, 79}}) {
    map.h_bar()->SetPosition(scroll.hpos);
    map.v_bar()->SetPosition(scroll.vpos);
    const ViewRect v = map.view();
    // The map points at the view's corners: cells whose outline the view cuts.
    const int64_t high = 16 * int64_t{map.w().stage().map_height};
    const int64_t left = scroll.hpos, right = scroll.hpos + v.width() - 1;
    const int64_t top = high - 1 - scroll.vpos, bottom = high - scroll.vpos - v.height();
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a cell", [&] { map.ClickMap(left + 40, top - 40); }},
        {"the next cell", [&] { map.ClickMap(left + 56, top - 40); }},
        {"the top left corner", [&] { map.ClickMap(left, top); }},
        {"the bottom right corner", [&] { map.ClickMap(right, bottom); }},
        {"a foe", [&] { map.ClickMap(296, 150); }},
        {"a boss", [&] { map.ClickMap(301, 150); }},
        {"a cell after the boss", [&] { map.ClickMap(left + 40, top - 60); }},
        {"the same cell again", [&] { map.ClickMap(left + 40, top - 60); }},
        {"outside the view", [&] { map.ClickAt(*background); }},
        {"a cell with an edit typed",
         [&] {
           map.ClickMap(left + 20, top - 20);
           ClickAndType(map.w().control<QWidget>(kIdCellSlideSpeed), "5");
           map.ClickMap(left + 40, top - 20);
         }},
    };
    for (const auto& [name, click] : steps) {
      click();
      const std::string where =
          name + " at " + std::to_string(scroll.hpos) + "," + std::to_string(scroll.vpos);
      EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "") << where;
      EXPECT_TRUE(ViewIsFullRedraw(map.w())) << where;
    }
  }
}

TEST(MapPick, ClicksOnControlsAreNotClicksOnTheWindow) {
  MapWindow map(PickStage());
  const CMainDlg& window = map.w();
  const QRect tabs = window.control<QWidget>(kIdObjectTabs)->geometry();
  const QRect check_box = window.control<QWidget>(kIdShowMovingTerrain)->geometry();
  const std::vector<QPoint> points = {
      window.control<QWidget>(kIdTest)->geometry().center(),
      window.control<QWidget>(kIdLoadLog)->geometry().center(),
      QPoint(window.control<QWidget>(kIdObjectList)->geometry().center().x(),
             window.control<QWidget>(kIdObjectList)->geometry().bottom() - 4),
      QPoint(tabs.left() + 2, tabs.bottom() - 2),             // the tab control's frame
      QPoint(check_box.right() - 1, check_box.center().y()),  // beside the check box's text
      window.control<QWidget>(kIdCellSlideSpeed)->geometry().center(),
  };
  map.ClickMap(48, 160);
  ASSERT_EQ(window.selection().selection_mode, 1);
  SetInspectorText(window, kIdCellShape, "7");
  const Stage before = window.stage();
  for (const QPoint point : points) {
    SCOPED_TRACE(std::to_string(point.x()) + "," + std::to_string(point.y()));
    ASSERT_NE(window.childAt(point), nullptr);
    map.ClickAt(point);
    EXPECT_EQ(window.selection().selection_mode, 1);
    EXPECT_EQ(window.selection().selected_cell_x, 3u);
    EXPECT_EQ(window.selection().selected_cell_y, 10u);
    // The pending edit stays pending.
    EXPECT_EQ(InspectorText(window, kIdCellShape), "7");
    EXPECT_EQ(fixture::FirstDifference(window.stage(), before), "");
  }
}

TEST(MapPick, AClickOnTheDisabledApplyButtonChangesNothing) {
  MapWindow map(PickStage());
  map.ClickMap(100, 200);
  ASSERT_EQ(map.w().selection().selection_mode, 2);
  const QWidget* apply = map.w().control<QWidget>(kIdApplyCell);
  ASSERT_FALSE(apply->isEnabled());
  map.ClickAt(apply->geometry().center());
  EXPECT_EQ(map.w().selection().selection_mode, 2);
}

// A 10 x 5 map is 160 x 80 pixels, smaller than the view.
TEST(MapPick, ClicksInTheViewBeyondTheMapClearTheSelection) {
  Stage stage = fixture::MakeBlankStage(10, 5);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 158, .y = 40});
  MapWindow map(fixture::Canonicalised(stage));
  const ViewRect view = map.view();
  struct Case {
    QPoint point;
    int mode;
  };
  const Case cases[] = {
      {QPoint(view.left + 200, view.top + 10), 0},  // right of the map
      {QPoint(view.left + 10, view.top + 100), 0},  // below its bottom edge
      {QPoint(view.left + 170, view.top + 90), 0},  // below and right
      {QPoint(view.left + 10, view.top + 80), 0},   // the first row below it
      {QPoint(view.left + 160, view.top + 10), 0},  // the first column right of it
      {QPoint(view.left + 159, view.top + 79), 1},  // its last pixel: cell (9, 0)
      {QPoint(view.left + 162, view.top + 39), 2},  // beyond it, but within reach of the foe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x()) + "," + std::to_string(c.point.y()));
    map.ClickMap(8, 8);
    ASSERT_EQ(map.w().selection().selection_mode, 1);
    map.ClickAt(c.point);
    EXPECT_EQ(map.w().selection().selection_mode, c.mode);
    if (c.mode == 1) {
      EXPECT_EQ(map.w().selection().selected_cell_x, 9u);
      EXPECT_EQ(map.w().selection().selected_cell_y, 0u);
    }
    if (c.mode == 0) {
      for (int id : kInspectorIds) EXPECT_EQ(InspectorText(map.w(), id), QString()) << id;
      EXPECT_FALSE(map.w().control<QPushButton>(kIdApplyCell)->isEnabled());
    }
  }
}

TEST(MapPick, BeforeTheFirstLoadAClickInTheViewSelectsNothing) {
  WindowHarness harness;
  harness.window->show();
  const ViewRect view = harness.window->view_rect();
  harness.window->OnMapClick(Qt::NoModifier, QPoint(view.left + 5, view.top + 5));
  EXPECT_EQ(harness.window->selection().selection_mode, 0);
  EXPECT_FALSE(harness.window->control<QPushButton>(kIdApplyCell)->isEnabled());
}

uint32_t CellOf(const Stage& stage, Grid grid, uint32_t column, uint32_t row) {
  return ReadCell(stage, grid, column, row).value_or(0xDEADBEEF);
}

TEST(PendingEdits, LandInThePreviouslySelectedCellWhenAnotherIsClicked) {
  MapWindow map(PickStage());
  map.ClickMap(48, 160);  // cell (3, 10)
  SetInspectorText(map.w(), kIdCellShape, "1");
  SetInspectorText(map.w(), kIdCellSlideSpeed, "-5");
  SetInspectorText(map.w(), kIdCellSubMap0, "0x1F");
  SetInspectorText(map.w(), kIdCellBox, "4");
  map.ClickMap(5 * 16 + 3, 12 * 16 + 3);  // cell (5, 12)

  const Stage& stage = map.w().stage();
  EXPECT_EQ(CellOf(stage, Grid::kMap, 3, 10), 0x010000FBu);
  EXPECT_EQ(CellOf(stage, Grid::kSubMap0, 3, 10), 0x1Fu);
  EXPECT_EQ(CellOf(stage, Grid::kEpMap, 3, 10), 4u);
  // The new cell is untouched and shown.
  EXPECT_EQ(CellOf(stage, Grid::kMap, 5, 12), (12u * 40 + 5) % 52 << 24);
  EXPECT_EQ(CellOf(stage, Grid::kSubMap0, 5, 12), kEmptyAppearance);
  EXPECT_EQ(InspectorText(map.w(), kIdCellPosition), "(5,12)");
  EXPECT_EQ(InspectorText(map.w(), kIdCellBox), "無");
  EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "");
}

TEST(PendingEdits, AreStoredBeforeAnObjectIsPicked) {
  MapWindow map(PickStage());
  map.ClickMap(48, 160);
  SetInspectorText(map.w(), kIdCellShape, "39");
  map.ClickMap(100, 200);
  EXPECT_EQ(map.w().selection().selection_mode, 2);
  EXPECT_EQ(CellOf(map.w().stage(), Grid::kMap, 3, 10), 39u << 24);
}

TEST(PendingEdits, LandInTheSavedFile) {
  MapWindow map(PickStage());
  map.ClickMap(48, 160);
  SetInspectorText(map.w(), kIdCellShape, "26");
  SetInspectorText(map.w(), kIdCellSubMap2, "0xABCDEF01");
  map.SaveAs(map.Path("saved.dat"));

  const std::optional<std::vector<uint8_t>> bytes = fixture::SlurpFile(map.dir.File("saved.dat"));
  ASSERT_TRUE(bytes.has_value());
  const LoadResult saved = ReadStage(*bytes);
  ASSERT_TRUE(saved.stage.has_value());
  EXPECT_EQ(CellOf(*saved.stage, Grid::kMap, 3, 10), 26u << 24);
  EXPECT_EQ(CellOf(*saved.stage, Grid::kSubMap2, 3, 10), 0xABCDEF01u);
  // The inspector shows the stored cell again, in its own words.
  EXPECT_EQ(InspectorText(map.w(), kIdCellShape), "26 - [平台]");
  EXPECT_EQ(map.w().selection().selection_mode, 1);
}

TEST(PendingEdits, ACancelledSaveStillStoresThem) {
  MapWindow map(PickStage());
  map.ClickMap(48, 160);
  SetInspectorText(map.w(), kIdCellSlideSpeed, "3");
  map.SaveAs(QString());
  EXPECT_EQ(CellOf(map.w().stage(), Grid::kMap, 3, 10), (10u * 40 + 3) % 52 << 24 | 3);
}

}  // namespace
}  // namespace quillmere::testing
