// The window at a larger size: the map view and the object list take the extra room, the other
// controls keep their sizes at their nearest edges, the scroll ranges follow the view, and back at
// the template's size every control is where it was.
#include "map_window.h"
#include "object_test_helpers.h"

#include <QTableView>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>

namespace quillmere::testing {
namespace {

// A 100 x 50 map (1600 x 800 pixels), wider and taller than the view at any size tested.
struct SizedWindow : MapWindow {
  SizedWindow() : MapWindow(WideStage()) { Show(); }
  void ResizeBy(int dx, int dy) {
    window->resize(base.width() + dx, base.height() + dy);
    QApplication::processEvents();
  }
  std::map<int, QRect> Places() const {
    std::map<int, QRect> places;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const int id = platform::ControlId(child);
      if (id >= 0) places[id] = child->geometry();
    }
    return places;
  }
  QRect Place(int id) const { return window->control<QWidget>(id)->geometry(); }

  QSize base = window->size();
};

TEST(WindowSize, TheWindowCanGrowAndBeMaximised) {
  SizedWindow w;
  EXPECT_GT(w.w().maximumWidth(), 4000);
  EXPECT_GT(w.w().maximumHeight(), 4000);
  EXPECT_TRUE(w.w().windowFlags() & Qt::WindowMaximizeButtonHint);
  w.w().showMaximized();
  QApplication::processEvents();
  EXPECT_GE(w.view().width(), 466);
  EXPECT_EQ(w.h_bar()->Maximum(), ScrollMaximum(100, w.view().width()));
}

TEST(WindowSize, TheViewAndTheListTakeTheExtraRoomAndTheRestKeepsItsSize) {
  SizedWindow w;
  const std::map<int, QRect> before = w.Places();
  const ViewRect view = w.view();
  w.ResizeBy(300, 150);

  // The view: 300 wider, two thirds of 150 taller; its top-left corner stays.
  const ViewRect grown = w.view();
  EXPECT_EQ(grown.left, view.left);
  EXPECT_EQ(grown.top, view.top);
  EXPECT_EQ(grown.width(), view.width() + 300);
  EXPECT_EQ(grown.height(), view.height() + 100);
  // The object panel below it takes the rest of the height and the extra width.
  for (int id : {kIdObjectTabs, kIdObjectList}) {
    EXPECT_EQ(w.Place(id), before.at(id).adjusted(0, 100, 300, 150)) << id;
  }
  // The list buttons stay at the view's lower right corner, the inspector and the about button at
  // the right edge, the commands and the display options at the top left; the log grows down.
  for (int id :
       {kIdMoveObjectUp, kIdMoveObjectDown, kIdEditObject, kIdAddObject, kIdDeleteObject}) {
    EXPECT_EQ(w.Place(id), before.at(id).translated(300, 100)) << id;
  }
  for (int id : {kIdAbout, kIdPropertyGroup, kIdCellPosition, kIdApplyCell, kIdCellShape,
                 kIdCellShapeLabel, kIdCellBox, kIdCellBoxLabel, kIdCellSubMap2Label}) {
    EXPECT_EQ(w.Place(id), before.at(id).translated(300, 0)) << id;
  }
  for (int id : {kIdOpenStage, kIdSaveStage, kIdTest, kIdStageSettings, kIdDisplayMode,
                 kIdShowBoxes, kIdShowSprites, kIdShowMovingTerrain, kIdScreenshot}) {
    EXPECT_EQ(w.Place(id), before.at(id)) << id;
  }
  EXPECT_EQ(w.Place(kIdLoadLog), before.at(kIdLoadLog).adjusted(0, 0, 0, 150));

  // Back at the template's size, every control is where the template puts it.
  w.ResizeBy(0, 0);
  EXPECT_EQ(w.Places(), before);
}

TEST(WindowSize, TheScrollRangesFollowTheViewAndThePositionsStay) {
  SizedWindow w;
  w.h_bar()->SetPosition(500);
  w.v_bar()->SetPosition(300);
  w.ResizeBy(400, 300);
  const ViewRect view = w.view();
  EXPECT_EQ(w.h_bar()->Maximum(), 1600 - view.width() - 1);
  EXPECT_EQ(w.v_bar()->Maximum(), 800 - view.height() - 1);
  EXPECT_EQ(w.h_bar()->Position(), 500);
  EXPECT_EQ(w.v_bar()->Position(), 300);
  // The view shows the map as a full redraw would, over its whole new size.
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");

  // Grown beyond the map: nothing left to scroll, the positions brought into the ranges.
  w.ResizeBy(1400, 1000);
  EXPECT_EQ(w.h_bar()->Maximum(), 0);
  EXPECT_EQ(w.h_bar()->Position(), 0);
  EXPECT_EQ(w.v_bar()->Position(), 0);
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.FullRedrawView()), "");
}

TEST(WindowSize, AClickInTheGrownPartOfTheViewPicksTheCellThere) {
  SizedWindow w;
  w.ResizeBy(320, 96);
  // Column 35 lies beyond the template view's right edge (466 pixels, 29 columns).
  w.ClickMap(16 * 35 + 8, 16 * 33 + 8);
  EXPECT_EQ(w.w().selection().selection_mode, 1);
  EXPECT_EQ(w.w().selection().selected_cell_x, 35u);
  EXPECT_EQ(w.w().selection().selected_cell_y, 33u);
}

}  // namespace
}  // namespace quillmere::testing
