// The navigator tool window through real input: F2 shows it, a drag on its map moves the view, its
// readout follows the pointer over the map view, Ctrl+G and its go-to field select a cell or an
// object, and its overlay choice colours the view as render --overlay does.
#include "app/navigator.h"

#include "document/map_cell.h"
#include "map_window.h"
#include "object_test_helpers.h"
#include "view/navigator_picture.h"
#include "view/overview.h"
#include "view/picture_export.h"
#include "view/zoomed_renderer.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quillmere::testing {
namespace {

// A 300 x 90 map: at one pixel a cell it fits the navigator's 320 x 160 pixels, at two it does
// not. Cells of a few terrain kinds, materials, speeds and boxes, and a few foes.
Stage NavigatorStage() {
  Stage stage = fixture::MakeBlankStage(300, 90);
  constexpr uint32_t kTerrains[] = {0x00, 0x02, 0x08, 0x10, 0x20, 0x40, 0x05};
  constexpr uint32_t kMaterials[] = {0, 8, 16, 24, 40, 64, 7};
  for (uint32_t row = 0; row < 90; ++row) {
    for (uint32_t column = 0; column < 300; ++column) {
      const uint32_t n = column / 3 + row / 2;
      const uint32_t speed = static_cast<uint8_t>(static_cast<int8_t>(n % 41) - 20);
      EXPECT_TRUE(WriteCell(
          stage, Grid::kMap, column, row,
          (n % 52) << 24 | kTerrains[n % 7] << 16 | kMaterials[(n / 7) % 7] << 8 | speed));
      if (n % 5 == 0) {
        EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, n % 60));
      }
    }
  }
  for (uint32_t i = 0; i < 4; ++i) {
    stage.foes->push_back(
        FoeRecord{.kind = 1, .group = -1, .x = 100 + 900 * i, .y = 100 + 300 * i});
  }
  return fixture::Canonicalised(stage);
}

struct NavigatorWindow : MapWindow {
  explicit NavigatorWindow(const Stage& stage = NavigatorStage())
      : MapWindow(stage), mouse(window.get()) {
    Show();
    PressKey(window.get(), Qt::Key_F2);
  }
  CNavigator* navigator() const { return window->navigator(); }
  // A point of the navigator's map, in its window.
  QPoint OnMap(QPoint local) const { return navigator()->map()->mapTo(navigator(), local); }
  QString Position() const { return InspectorText(w(), kIdCellPosition); }
  // Moves the pointer to a client point of the main window with no button held.
  void Hover(QPoint point) const {
    QMouseEvent move(QEvent::MouseMove, QPointF(point), window->mapToGlobal(QPointF(point)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &move);
    QApplication::processEvents();
  }

  // What the navigator's map shows on the screen, after the pending paints.
  QImage Screen() const {
    QApplication::processEvents();
    return navigator()->map()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The navigator's picture drawn anew from the window's stage, options and selection.
  NavigatorPicture Fresh() const {
    static const Resources resources;
    const MarkerIndex markers(w().stage(), int64_t{16} * w().stage().map_width + 100,
                              int64_t{16} * w().stage().map_height + 100);
    const ZoomedSource source{
        w().stage(), w().display_options(), Selection{}, resources, resources.tile_means,
        &markers,    ZoomStep::FromIndex(0)};
    NavigatorPicture fresh;
    EXPECT_TRUE(fresh.Draw(source, w().document().selection(), 320, 160));
    return fresh;
  }
  // The first pixel where the screen differs from the picture drawn anew, but for the view's
  // rectangle's two lines; empty when none does.
  std::string ScreenDifference() const {
    const QImage screen = Screen();
    const NavigatorPicture fresh = Fresh();
    Surface shown = fresh.shown();
    DrawSelectionMarks(shown, fresh.marks());
    // The marks lie over the view's rectangle.
    Surface marked(shown.width(), shown.height(), 0);
    DrawSelectionMarks(marked, fresh.marks());
    const PictureRect v = navigator()->view_rect();
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const bool on_lines = x >= v.left - 1 && x <= v.right && y >= v.top - 1 && y <= v.bottom &&
                              !(x > v.left && x < v.right - 1 && y > v.top && y < v.bottom - 1);
        if (on_lines && marked.pixel(x, y) == 0) continue;
        if (screen.pixel(x, y) != shown.pixel(x, y)) {
          return std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    return "";
  }
  // Whether the screen shows the 2-pixel ring of colour inside [left, right) x [top, bottom) of
  // the navigator's map, and inside it the map as kept.
  ::testing::AssertionResult ShowsRing(int left, int top, int right, int bottom, Rgb colour) const {
    const QImage screen = Screen();
    const Surface& kept = navigator()->overview().picture();
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const bool ring = x < left + 2 || x >= right - 2 || y < top + 2 || y >= bottom - 2;
        const Rgb want = ring ? colour : kept.pixel(x, y);
        if (screen.pixel(x, y) != want) {
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                               << screen.pixel(x, y) << ", not " << want;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  Mouse mouse;
};

TEST(Navigator, FTwoShowsAndHidesIt) {
  NavigatorWindow w;
  ASSERT_NE(w.navigator(), nullptr);
  EXPECT_TRUE(w.navigator()->isVisible());
  PressKey(w.window.get(), Qt::Key_F2);
  EXPECT_FALSE(w.navigator()->isVisible());
  PressKey(w.window.get(), Qt::Key_F2);
  EXPECT_TRUE(w.navigator()->isVisible());
  // In the navigator's own window F2 and the zoom keys work too.
  PressKey(w.navigator(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(w.w().zoom().cell_pixels(), 8);
  PressKey(w.navigator(), Qt::Key_F2);
  EXPECT_FALSE(w.navigator()->isVisible());
}

TEST(Navigator, ADragOnItsMapMovesBothScrollBars) {
  NavigatorWindow w;
  Mouse on_navigator(w.navigator());
  on_navigator.Drag(w.OnMap(QPoint(10, 10)), w.OnMap(QPoint(150, 60)));
  // The navigator shows a pixel a cell: the view is centred on the middle of cell column 150 and
  // picture row 60, 16 * 150 + 8 and 16 * 60 + 8 at 16 pixels a cell.
  EXPECT_EQ(w.h_bar()->Position(), 16 * 150 + 8 - w.view().width() / 2);
  EXPECT_EQ(w.v_bar()->Position(), 16 * 60 + 8 - w.view().height() / 2);
  EXPECT_TRUE(ViewIsFullRedraw(w.w()));
  // At 4 pixels a cell the same navigator pixel is the middle of the same cell.
  PressKey(w.window.get(), Qt::Key_Minus, Qt::ControlModifier);
  PressKey(w.window.get(), Qt::Key_Minus, Qt::ControlModifier);
  on_navigator.Click(w.OnMap(QPoint(200, 40)));
  EXPECT_EQ(w.h_bar()->Position(), 4 * 200 + 2 - w.view().width() / 2);
  EXPECT_EQ(w.v_bar()->Position(), 4 * 40 + 2 - w.view().height() / 2);
}

TEST(Navigator, TheReadoutNamesTheCellUnderThePointer) {
  NavigatorWindow w;
  const ViewRect v = w.view();
  // At the start the view shows the top-left of the map: picture pixel (40, 50) is cell (2, 86).
  w.Hover(QPoint(v.left + 40, v.top + 50));
  const QString readout = w.navigator()->readout_text();
  EXPECT_TRUE(readout.startsWith(QStringLiteral("(2,86)"))) << readout.toStdString();
  // The map point as the file stores it: x 40, y 16 * 90 - 1 - 50.
  EXPECT_TRUE(readout.contains(QStringLiteral("40,1389"))) << readout.toStdString();
  // Zoomed out about the pointer to 8 pixels a cell (the bars at 0): pixel (40, 50) is cell (5,
  // 83).
  w.Wheel(QPoint(v.left + 40, v.top + 50), QPoint(0, -120), Qt::ControlModifier);
  EXPECT_TRUE(w.navigator()->readout_text().startsWith(QStringLiteral("(5,83)")))
      << w.navigator()->readout_text().toStdString();
  // Beyond the view nothing is named.
  w.Hover(QPoint(v.left - 20, v.top + 50));
  EXPECT_TRUE(w.navigator()->readout_text().isEmpty());
}

TEST(Navigator, CtrlGSelectsTheCellOrObjectTyped) {
  NavigatorWindow w;
  PressKey(w.window.get(), Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(w.navigator()->go_to_field()->hasFocus());
  TypeText(w.navigator(), QStringLiteral("30,17"));
  PressKey(w.navigator(), Qt::Key_Return);
  EXPECT_EQ(w.Position(), QStringLiteral("(30,17)"));
  // Shown in the view.
  const ViewRect v = w.view();
  const int64_t px = 16 * 30 + 8 - w.h_bar()->Position();
  const int64_t py = 16 * (90 - 1 - 17) + 8 - w.v_bar()->Position();
  EXPECT_TRUE(px >= 0 && px < v.width() && py >= 0 && py < v.height()) << px << "," << py;

  PressKey(w.window.get(), Qt::Key_G, Qt::ControlModifier);
  TypeText(w.navigator(), QStringLiteral("foe 2"));
  PressKey(w.navigator(), Qt::Key_Return);
  EXPECT_EQ(w.w().selection().selection_mode, kObjectSelected);
  EXPECT_EQ(w.w().selection().selected_object_kind, kTabFoe);
  EXPECT_EQ(w.w().selection().selected_object_index, 2);
  EXPECT_EQ(w.object_tabs()->currentIndex(), kTabFoe);
  EXPECT_TRUE(w.Position().isEmpty());
}

class Overlays : public ::testing::TestWithParam<int> {};

TEST_P(Overlays, TheViewIsTheRenderWithThatOverlay) {
  NavigatorWindow w;
  w.mouse.Click(w.ViewCentre());
  PickComboEntry(w.navigator()->overlay_choice(), GetParam());
  const Overlay overlay = static_cast<Overlay>(GetParam());
  ASSERT_EQ(w.w().overlay(), overlay);
  for (const int step : {4, 2}) {
    if (step == 2) {
      PressKey(w.window.get(), Qt::Key_Minus, Qt::ControlModifier);
      PressKey(w.window.get(), Qt::Key_Minus, Qt::ControlModifier);
    }
    const Resources resources;
    const ViewRect v = w.view();
    const ZoomStep zoom = ZoomStep::FromIndex(step);
    const BufferSize size = ZoomedPictureSize(w.w().stage(), v.width(), v.height(), zoom);
    const PictureSource source{
        w.w().stage(), w.w().display_options(), w.w().selection(), resources, size, zoom, overlay};
    QImage expected(v.width(), v.height(), QImage::Format_RGB32);
    ASSERT_TRUE(DrawPictureBands(source, false, [&](const Surface& band) {
      for (int y = 0; y < band.height(); ++y) {
        const int64_t py = band.origin_y() + y - w.v_bar()->Position();
        if (py < 0 || py >= v.height()) continue;
        for (int x = 0; x < v.width(); ++x) {
          expected.setPixel(x, static_cast<int>(py), band.pixel(x + w.h_bar()->Position(), y));
        }
      }
      return true;
    }));
    EXPECT_EQ(FirstPixelDifference(w.ScreenView(), expected), "") << "step " << step;
  }
  // The legend names what the overlay paints.
  const std::vector<LegendEntry> legend = OverlayLegend(overlay);
  const QString text = w.navigator()->legend_text();
  for (const LegendEntry& entry : legend) {
    EXPECT_TRUE(text.contains(QString::fromStdString(entry.name))) << entry.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, Overlays, ::testing::Range(1, 5));

// At 4 and 8 pixels a cell the view keeps its cells' colours: switching the overlay there, from
// one to another and back to none, colours the view as the render draws it each time.
TEST(Overlays, SwitchedAtFourAndEightPixelsTheViewIsTheRenderWithEach) {
  NavigatorWindow w;
  w.mouse.Click(w.ViewCentre());
  for (const int step : {3, 2}) {
    PressKey(w.window.get(), Qt::Key_Minus, Qt::ControlModifier);
    ASSERT_EQ(w.w().zoom().index(), step);
    for (const int choice : {0, 1, 2, 3, 4, 0}) {
      PickComboEntry(w.navigator()->overlay_choice(), choice);
      const Overlay overlay = static_cast<Overlay>(choice);
      ASSERT_EQ(w.w().overlay(), overlay);
      const Resources resources;
      const ViewRect v = w.view();
      const ZoomStep zoom = ZoomStep::FromIndex(step);
      const BufferSize size = ZoomedPictureSize(w.w().stage(), v.width(), v.height(), zoom);
      const PictureSource source{
          w.w().stage(), w.w().display_options(), w.w().selection(), resources, size, zoom,
          overlay};
      QImage expected(v.width(), v.height(), QImage::Format_RGB32);
      ASSERT_TRUE(DrawPictureBands(source, false, [&](const Surface& band) {
        for (int y = 0; y < band.height(); ++y) {
          const int64_t py = band.origin_y() + y - w.v_bar()->Position();
          if (py < 0 || py >= v.height()) continue;
          for (int x = 0; x < v.width(); ++x) {
            expected.setPixel(x, static_cast<int>(py), band.pixel(x + w.h_bar()->Position(), y));
          }
        }
        return true;
      }));
      EXPECT_EQ(FirstPixelDifference(w.ScreenView(), expected), "")
          << "step " << step << ", overlay " << choice;
    }
  }
}

TEST(Navigator, ItsPictureFollowsAChangeOfTheStage) {
  NavigatorWindow w;
  // A Shift+click fills the rectangle from the selected cell with the inspector's texts.
  const ViewRect v = w.view();
  w.mouse.Click(QPoint(v.left + 8, v.top + 8));
  ASSERT_EQ(w.Position(), QStringLiteral("(0,89)"));
  SetInspectorText(w.w(), kIdCellShape, QStringLiteral("1"));
  SetInspectorText(w.w(), kIdCellTerrain, QStringLiteral("8"));
  w.mouse.Click(QPoint(v.left + 16 * 6 + 8, v.top + 16 * 4 + 8), Qt::ShiftModifier);
  ASSERT_EQ(ReadCell(w.w().stage(), Grid::kMap, 6, 85).value() >> 16, 0x0108u);
  // What the navigator keeps is the whole map drawn afresh.
  const Resources resources;
  const OverviewPicture& kept = w.navigator()->overview();
  const ZoomStep step = kept.zoom();
  const MarkerIndex markers(w.w().stage(), 16 * 300 + 100, 16 * 90 + 100);
  const ZoomedSource source{w.w().stage(), w.w().display_options(), Selection{},
                            resources,     resources.tile_means,    &markers,
                            step};
  OverviewPicture fresh;
  ASSERT_TRUE(fresh.Draw(source));
  EXPECT_EQ(kept.picture().pixels(), fresh.picture().pixels());

  // Another stage of the same size: the navigator shows it, not the one before.
  w.OpenStage(fixture::MakeBlankStage(300, 90));
  const MarkerIndex blank_markers(w.w().stage(), 16 * 300 + 100, 16 * 90 + 100);
  const ZoomedSource blank{w.w().stage(),        w.w().display_options(), Selection{}, resources,
                           resources.tile_means, &blank_markers,          step};
  ASSERT_TRUE(fresh.Draw(blank));
  EXPECT_EQ(kept.picture().pixels(), fresh.picture().pixels());
}

// At a pixel a cell, cell (c, r) is the navigator's pixel (c, 89 - r); a selected cell shows in
// the middle of 3 x 3 pixels inside a red ring of 7 x 7, a selected object's dot the same inside
// an orange one.
TEST(NavigatorSelection, AClickOnACellRingsItOnTheNavigator) {
  NavigatorWindow w;
  const ViewRect v = w.view();
  // Picture pixel (16 * 10 + 8, 16 * 5 + 8) is cell (10, 84).
  w.mouse.Click(QPoint(v.left + 16 * 10 + 8, v.top + 16 * 5 + 8));
  ASSERT_EQ(w.Position(), QStringLiteral("(10,84)"));
  EXPECT_TRUE(w.ShowsRing(10 - 3, 5 - 3, 10 + 4, 5 + 4, NavigatorPicture::kCellMark));
  // Another cell: the ring moves there, and where it was the map shows again.
  w.mouse.Click(QPoint(v.left + 16 * 20 + 8, v.top + 16 * 8 + 8));
  ASSERT_EQ(w.Position(), QStringLiteral("(20,81)"));
  EXPECT_TRUE(w.ShowsRing(20 - 3, 8 - 3, 20 + 4, 8 + 4, NavigatorPicture::kCellMark));
  EXPECT_EQ(w.ScreenDifference(), "");
  EXPECT_EQ(w.Screen().pixel(7, 5), w.navigator()->overview().picture().pixel(7, 5));
}

TEST(NavigatorSelection, CtrlGFoeTwoRingsItsDot) {
  NavigatorWindow w;
  PressKey(w.window.get(), Qt::Key_G, Qt::ControlModifier);
  TypeText(w.navigator(), QStringLiteral("foe 2"));
  PressKey(w.navigator(), Qt::Key_Return);
  ASSERT_EQ(w.w().selection().selection_mode, kObjectSelected);
  // Foe 2 at (1900, 700): its dot's middle is pixel (1900 / 16, (16 * 90 - 700) / 16), (118, 46).
  EXPECT_TRUE(w.ShowsRing(118 - 3, 46 - 3, 118 + 4, 46 + 4, NavigatorPicture::kObjectMark));
  EXPECT_EQ(w.Screen().pixel(118, 46), qRgb(255, 0, 0));
  EXPECT_EQ(w.ScreenDifference(), "");
  // Then a cell: the object's ring goes.
  PressKey(w.window.get(), Qt::Key_G, Qt::ControlModifier);
  TypeText(w.navigator(), QStringLiteral("30,17"));
  PressKey(w.navigator(), Qt::Key_Return);
  EXPECT_TRUE(w.ShowsRing(30 - 3, 72 - 3, 30 + 4, 72 + 4, NavigatorPicture::kCellMark));
  EXPECT_EQ(w.ScreenDifference(), "");
  EXPECT_EQ(w.Screen().pixel(115, 46), w.navigator()->overview().picture().pixel(115, 46));
}

TEST(NavigatorSelection, ARectangleAndCtrlClicksAreRingedAsSelected) {
  NavigatorWindow w;
  const ViewRect v = w.view();
  // A drag from cell (4, 86) to cell (8, 84) selects the cells between: pixels 4..8 and 3..5 of
  // the navigator, ringed 2 pixels beyond them.
  w.mouse.Drag(QPoint(v.left + 16 * 4 + 8, v.top + 16 * 3 + 8),
               QPoint(v.left + 16 * 8 + 8, v.top + 16 * 5 + 8));
  ASSERT_EQ(w.w().document().selection().cells(), CellRect::Between(4, 86, 8, 84));
  EXPECT_TRUE(w.ShowsRing(2, 1, 11, 8, NavigatorPicture::kCellMark));
  EXPECT_EQ(w.ScreenDifference(), "");
  // Ctrl+clicks on the foes' rows 0 and 2 after a click on row 1: three rings, then two.
  ClickTab(w.object_tabs(), kTabFoe);
  ClickRow(w, 1);
  const auto ctrl_click_row = [&w](int row) {
    const QRect rect = w.object_list()->visualRect(RowIndex(w.object_list(), row));
    ClickAt(w.object_list()->viewport(), QPoint(rect.left() + 10, rect.center().y()),
            Qt::ControlModifier);
  };
  ctrl_click_row(0);
  ctrl_click_row(2);
  ASSERT_EQ(w.w().document().selection().objects().size(), 3u);
  // Foe 0 at (100, 100) is pixel (6, 83), foe 2 at (118, 46).
  EXPECT_TRUE(w.ShowsRing(6 - 3, 83 - 3, 6 + 4, 83 + 4, NavigatorPicture::kObjectMark));
  EXPECT_TRUE(w.ShowsRing(118 - 3, 46 - 3, 118 + 4, 46 + 4, NavigatorPicture::kObjectMark));
  EXPECT_EQ(w.ScreenDifference(), "");
  ctrl_click_row(0);
  ASSERT_EQ(w.w().document().selection().objects().size(), 2u);
  EXPECT_EQ(w.Screen().pixel(3, 83), w.navigator()->overview().picture().pixel(3, 83));
  EXPECT_EQ(w.ScreenDifference(), "");
}

TEST(NavigatorSelection, AListRowMovedIsShownAtOnce) {
  NavigatorWindow w;
  ClickTab(w.object_tabs(), kTabFoe);
  ClickRow(w, 2);
  ASSERT_EQ(w.w().selection().selected_object_index, 2);
  EXPECT_TRUE(w.ShowsRing(118 - 3, 46 - 3, 118 + 4, 46 + 4, NavigatorPicture::kObjectMark));
  // Foe 2 moves up to row 1, foe 1 at (1000, 400) down to row 2; the selection stays foe 2, now
  // that one, at pixel (62, 65). The navigator shows the records and the selection as they are at
  // once, though the view is not drawn again.
  w.Click(kIdMoveObjectUp);
  ASSERT_EQ((*w.w().stage().foes)[1].x, 1900u);
  ASSERT_EQ(w.w().selection().selected_object_index, 2);
  EXPECT_TRUE(w.ShowsRing(62 - 3, 65 - 3, 62 + 4, 65 + 4, NavigatorPicture::kObjectMark));
  EXPECT_EQ(w.Screen().pixel(115, 43), w.navigator()->overview().picture().pixel(115, 43));
  EXPECT_EQ(w.ScreenDifference(), "");
  // Row 1 moved down again: foe 2 is the one at (1900, 700) again.
  w.Click(kIdMoveObjectDown);
  ASSERT_EQ((*w.w().stage().foes)[2].x, 1900u);
  EXPECT_TRUE(w.ShowsRing(118 - 3, 46 - 3, 118 + 4, 46 + 4, NavigatorPicture::kObjectMark));
  EXPECT_EQ(w.ScreenDifference(), "");
}

TEST(NavigatorSelection, UndoMovesTheRingToTheCellChangedBack) {
  NavigatorWindow w;
  const ViewRect v = w.view();
  w.mouse.Click(QPoint(v.left + 16 * 5 + 8, v.top + 16 * 4 + 8));
  ASSERT_EQ(w.Position(), QStringLiteral("(5,85)"));
  SetInspectorText(w.w(), kIdCellShape, QStringLiteral("1"));
  // Selecting another cell stores the edit of cell (5, 85).
  w.mouse.Click(QPoint(v.left + 16 * 20 + 8, v.top + 16 * 8 + 8));
  ASSERT_EQ(w.Position(), QStringLiteral("(20,81)"));
  ASSERT_EQ(ReadCell(w.w().stage(), Grid::kMap, 5, 85).value() >> 24, 1u);
  EXPECT_TRUE(w.ShowsRing(20 - 3, 8 - 3, 20 + 4, 8 + 4, NavigatorPicture::kCellMark));
  PressKey(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(w.Position(), QStringLiteral("(5,85)"));
  EXPECT_TRUE(w.ShowsRing(5 - 3, 4 - 3, 5 + 4, 4 + 4, NavigatorPicture::kCellMark));
  EXPECT_EQ(w.ScreenDifference(), "");
}

// A map 3000 cells wide is shown 320 x 4 pixels, each the mean of the 9 or 10 x 10 pixels of its
// kept picture at a pixel a cell it stands for; the selected cell's ring lies over the view's
// rectangle there, past the picture's top edge.
TEST(NavigatorSelection, AWideMapIsShrunkByMeansAndStillRingsTheSelection) {
  Stage stage = fixture::MakeBlankStage(3000, 40);
  for (uint32_t row = 0; row < 40; ++row) {
    for (uint32_t column = 0; column < 3000; ++column) {
      EXPECT_TRUE(
          WriteCell(stage, Grid::kMap, column, row,
                    ((column * 7 + row * 3) % 52) << 24 | ((column / 5) % 2 ? 0x08u : 0u) << 16));
    }
  }
  NavigatorWindow w(fixture::Canonicalised(stage));
  const ViewRect v = w.view();
  w.mouse.Click(QPoint(v.left + 16 * 12 + 8, v.top + 16 * 2 + 8));
  ASSERT_EQ(w.Position(), QStringLiteral("(12,37)"));
  const NavigatorPicture& picture = w.navigator()->picture();
  ASSERT_EQ(picture.shown().width(), 320);
  ASSERT_EQ(picture.shown().height(), 4);
  const Surface& kept = picture.overview().picture();
  for (const auto& [x, y] : {std::pair{0, 0}, {5, 1}, {159, 2}, {319, 3}}) {
    // Columns [x 3000 / 320, (x + 1) 3000 / 320), rows [y 10, y 10 + 10).
    uint64_t sum[3] = {}, count = 0;
    for (int ky = y * 10; ky < y * 10 + 10; ++ky) {
      for (int kx = x * 3000 / 320; kx < (x + 1) * 3000 / 320; ++kx) {
        sum[0] += RedOf(kept.pixel(kx, ky));
        sum[1] += GreenOf(kept.pixel(kx, ky));
        sum[2] += BlueOf(kept.pixel(kx, ky));
        ++count;
      }
    }
    const auto mean = [count](uint64_t s) {
      return static_cast<int>((2 * s + count) / (2 * count));
    };
    EXPECT_EQ(picture.shown().pixel(x, y), MakeRgb(mean(sum[0]), mean(sum[1]), mean(sum[2])))
        << x << "," << y;
  }
  // Cell (12, 37) is kept pixel (12, 2), shown pixel (1, 0): the ring's bars are columns -2, -1,
  // 3 and 4 and the rows 2 and 3 below it, over the view's rectangle.
  EXPECT_EQ(w.ScreenDifference(), "");
  const QImage screen = w.Screen();
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(screen.pixel(x, 2), NavigatorPicture::kCellMark) << x;
    EXPECT_EQ(screen.pixel(x, 3), NavigatorPicture::kCellMark) << x;
  }
  EXPECT_EQ(screen.pixel(3, 0), NavigatorPicture::kCellMark);
}

}  // namespace
}  // namespace quillmere::testing
