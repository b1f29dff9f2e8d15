// Scrolling the map view: the bars' requests, the wheel, and the picture they leave on screen.
#include "map_window.h"
#include "support/bmp_decoder.h"

#include <QPaintEvent>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

// A map with something in every cell, so that pictures at different positions differ: shapes and
// terrain kinds by cell, some flag dots, boxes, moving terrain and objects of every kind.
Stage PatternedStage(uint32_t width, uint32_t height) {
  Stage stage = fixture::MakeBlankStage(width, height);
  std::vector<uint32_t>& cells = *stage.map_cells;
  constexpr uint32_t kKinds[] = {0x00, 0x20, 0x02, 0x08, 0x40};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = static_cast<uint32_t>(i * 7 % 53) << 24 | kKinds[i % 5] << 16 |
               static_cast<uint32_t>(i % 11 == 0 ? 0x0305 : 0);
  }
  std::vector<uint16_t>& boxes = *stage.epmap_cells;
  for (std::size_t i = 3; i < boxes.size(); i += 29) boxes[i] = static_cast<uint16_t>(i % 40);
  fixture::SetBank(stage, 2, BankHeader{.x = 3, .y = 2, .width = 4, .height = 3},
                   {BankEntry{1, 0, 1, 0x81}, BankEntry{2, 1, 60, 0}});
  for (uint32_t k = 0; k < 6; ++k) {
    stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 40 + 90 * k, .y = 30 + 50 * k});
    stage.eps->push_back(EventPointRecord{.x = 70 + 80 * k, .y = 60 + 40 * k});
    stage.bosses->push_back(BossRecord{.x = 110 + 70 * k, .y = 90 + 30 * k});
  }
  stage.supplies->push_back(SupplyRecord{.x = 200, .y = 200});
  stage.spcobjs->push_back(SpcobjRecord{.x = 300, .y = 120});
  return fixture::Canonicalised(stage);
}

QRect ToQRect(const ViewRect& view) {
  return QRect(view.left, view.top, view.width(), view.height());
}

// The view is 466 x 240 pixels. The maps: narrow 10 x 5 cells (both ranges 0 to 0), wide 36 x 5
// (576 pixels, horizontal range 0 to 109), tall 10 x 21 (336 pixels, vertical range 0 to 95).
struct ScrollCase {
  const char* name;
  uint32_t width, height;
  bool horizontal;
  int start;
  int request;
  int thumb;
  int expected;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

const ScrollCase kScrollCases[] = {
    {"NarrowLineRight", 10, 5, true, 0, kLineDown, 0, 0},
    {"NarrowPageRight", 10, 5, true, 0, kPageDown, 0, 0},
    {"NarrowRightEnd", 10, 5, true, 0, kToBottom, 0, 0},
    {"NarrowThumb", 10, 5, true, 0, kThumbTrack, 3, 0},
    {"NarrowLineDown", 10, 5, false, 0, kLineDown, 0, 0},
    {"NarrowBottomEnd", 10, 5, false, 0, kToBottom, 0, 0},
    {"WideLineRightAtTheEnd", 36, 5, true, 109, kLineDown, 0, 109},
    {"WideLineRight", 36, 5, true, 0, kLineDown, 0, 1},
    {"WidePageRightMovesOnePixel", 36, 5, true, 50, kPageDown, 0, 51},
    {"WideRightEnd", 36, 5, true, 0, kToBottom, 0, 109},
    {"WidePageLeft", 36, 5, true, 20, kPageUp, 0, 19},
    {"WidePageLeftAtTheStart", 36, 5, true, 0, kPageUp, 0, 0},
    {"WideLineLeftAtTheStart", 36, 5, true, 0, kLineUp, 0, 0},
    {"WideThumbReleased", 36, 5, true, 30, kThumbPosition, 77, 77},
    {"WideThumbDragged", 36, 5, true, 10, kThumbTrack, 60, 60},
    {"WideThumbBeyondTheLimit", 36, 5, true, 10, kThumbTrack, 500, 109},
    {"WideLeftEnd", 36, 5, true, 40, kToTop, 0, 0},
    {"WideEndOfScrolling", 36, 5, true, 40, kEndScroll, 0, 40},
    {"WideVerticalStaysAtZero", 36, 5, false, 0, kLineDown, 0, 0},
    {"TallLineDownAtTheEnd", 10, 21, false, 95, kLineDown, 0, 95},
    {"TallPageDownAtTheEnd", 10, 21, false, 95, kPageDown, 0, 95},
    {"TallLineUp", 10, 21, false, 95, kLineUp, 0, 94},
    {"TallPageUp", 10, 21, false, 1, kPageUp, 0, 0},
    {"TallBottomEnd", 10, 21, false, 3, kToBottom, 0, 95},
    {"TallEndOfScrolling", 10, 21, false, 50, kEndScroll, 0, 50},
    {"TallUnknownCode", 10, 21, false, 50, 12, 0, 50},
};

class ScrollRequest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollRequest, MovesTheBarAndRepaintsTheView) {
  const ScrollCase& c = GetParam();
  MapWindow map(PatternedStage(c.width, c.height));
  platform::ScrollBar* bar = c.horizontal ? map.h_bar() : map.v_bar();
  platform::ScrollBar* other = c.horizontal ? map.v_bar() : map.h_bar();
  bar->SetPosition(c.start);
  ASSERT_EQ(bar->Position(), c.start);
  const int other_before = other->Position();
  ViewPaints paints(map.window.get(), ToQRect(map.view()));

  emit bar->scrollRequest(c.request, c.thumb);

  EXPECT_EQ(bar->Position(), c.expected);
  EXPECT_EQ(other->Position(), other_before);
  // Every request repaints the view, even one that leaves the position as it was.
  const QImage screen = map.ScreenView();
  EXPECT_GE(paints.count, 1);
  EXPECT_EQ(FirstPixelDifference(screen, map.FullRedrawView()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollRequest, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 60 x 40 map: 960 x 640 pixels, ranges 0 to 493 and 0 to 399.
struct WheelCase {
  const char* name;
  int h_start, v_start;
  QPoint delta;
  int turns;  // events of delta each
  bool shift;
  int h_expected, v_expected;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

const WheelCase kWheelCases[] = {
    {"NotchTowardTheUserScrollsDownOneCell", 0, 0, {0, -120}, 1, false, 0, 16},
    {"NotchAwayScrollsUpOneCell", 0, 40, {0, 120}, 1, false, 0, 24},
    {"AwayAtTheTopStays", 7, 0, {0, 120}, 1, false, 7, 0},
    {"TowardNearTheBottomStopsAtTheLimit", 0, 395, {0, -120}, 1, false, 0, 399},
    {"TwoNotches", 0, 0, {0, -240}, 1, false, 0, 32},
    {"HalfNotchesAddUp", 0, 0, {0, -60}, 2, false, 0, 16},
    {"HalfANotchDoesNothing", 0, 0, {0, -60}, 1, false, 0, 0},
    {"ShiftScrollsSideways", 0, 5, {0, -120}, 1, true, 16, 5},
    {"ShiftAwayScrollsLeft", 30, 5, {0, 120}, 1, true, 14, 5},
    {"TiltedWheelScrollsSideways", 0, 0, {-120, 0}, 1, false, 16, 0},
    {"SidewaysNearTheRightEndStopsAtTheLimit", 490, 0, {0, -120}, 1, true, 493, 0},
};

class WheelTurn : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelTurn, ScrollsTheViewByWholeCells) {
  const WheelCase& c = GetParam();
  MapWindow map(PatternedStage(60, 40));
  map.h_bar()->SetPosition(c.h_start);
  map.v_bar()->SetPosition(c.v_start);
  map.w().RedrawMap();
  for (int i = 0; i < c.turns; ++i) {
    map.Wheel(map.ViewCentre(), c.delta, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
  }
  EXPECT_EQ(map.h_bar()->Position(), c.h_expected);
  EXPECT_EQ(map.v_bar()->Position(), c.v_expected);
  EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTurn, ::testing::ValuesIn(kWheelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Over a scroll bar a notch moves that bar 16 pixels, as over the view (Qt's own step would stop
// at the bar's page size, 1).
TEST(MapWheel, ANotchOverABarMovesItSixteenPixels) {
  MapWindow map(PatternedStage(60, 40));
  const QPoint v_centre = map.v_bar()->geometry().center();
  const QPoint h_centre = map.h_bar()->geometry().center();
  map.Wheel(v_centre, {0, -120});
  EXPECT_EQ(map.v_bar()->Position(), 16);
  map.Wheel(v_centre, {0, -240});
  EXPECT_EQ(map.v_bar()->Position(), 48);
  map.Wheel(v_centre, {0, 120});
  EXPECT_EQ(map.v_bar()->Position(), 32);
  map.Wheel(h_centre, {0, -120});
  EXPECT_EQ(map.h_bar()->Position(), 16);
  map.Wheel(h_centre, {0, -60});
  map.Wheel(h_centre, {0, -60});
  EXPECT_EQ(map.h_bar()->Position(), 32);
  map.Wheel(h_centre, {0, 120 * 5});
  EXPECT_EQ(map.h_bar()->Position(), 0);
  EXPECT_EQ(map.v_bar()->Position(), 32);
  EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "");
}

TEST(MapWheel, TurnsOutsideTheViewLeaveItWhereItIs) {
  MapWindow map(PatternedStage(60, 40));
  const QRect log = map.w().control<QWidget>(kIdLoadLog)->geometry();
  const QRect tabs = map.w().control<QWidget>(kIdObjectTabs)->geometry();
  for (const QPoint point : {log.center(), tabs.center(), QPoint(map.view().right + 2, 5)}) {
    map.Wheel(point, {0, -120});
    map.Wheel(point, {0, -120}, Qt::ShiftModifier);
  }
  EXPECT_EQ(map.h_bar()->Position(), 0);
  EXPECT_EQ(map.v_bar()->Position(), 0);
}

TEST(MapScrolling, ScreenAndScreenshotStayThoseOfAFullRedraw) {
  MapWindow map(PatternedStage(60, 40));
  // Marks on the picture: a selected object, then a selected cell.
  map.v_bar()->SetPosition(300);
  map.ClickMap(180, 120);
  ASSERT_EQ(map.w().selection().selection_mode, 2);
  const auto check = [&map](const std::string& step) {
    EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "") << step;
    EXPECT_TRUE(ViewIsFullRedraw(map.w())) << step;
  };
  emit map.v_bar()->scrollRequest(kLineDown, 0);
  check("line down");
  emit map.h_bar()->scrollRequest(kThumbTrack, 120);
  emit map.h_bar()->scrollRequest(kThumbPosition, 120);
  emit map.h_bar()->scrollRequest(kEndScroll, 0);
  check("thumb");
  map.ClickMap(200, 250);
  ASSERT_EQ(map.w().selection().selection_mode, 1);
  check("cell selected");
  map.Wheel(map.ViewCentre(), {0, -360});
  check("wheel");
  map.Wheel(map.ViewCentre(), {0, -120}, Qt::ShiftModifier);
  check("shift wheel");
  for (int i = 0; i < 5; ++i) emit map.v_bar()->scrollRequest(kPageDown, 0);
  check("pages");
  emit map.v_bar()->scrollRequest(kToBottom, 0);
  emit map.h_bar()->scrollRequest(kToBottom, 0);
  check("ends");
  map.Click(kIdShowSprites);
  emit map.h_bar()->scrollRequest(kLineUp, 0);
  check("markers off");

  map.services.save_answers.push_back(map.Path("shot.bmp"));
  map.Click(kIdScreenshot);
  // The display's 32 bits give a 24-bit file.
  EXPECT_EQ(
      fixture::BitmapMismatch(fixture::SlurpFile(map.dir.File("shot.bmp")), map.FullRedraw(), 24),
      "");
}

TEST(MapScrolling, AfterMovingAnObjectAScrollShowsTheRecordNowAtTheSelectedIndex) {
  Stage stage = fixture::MakeBlankStage(60, 40);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 100, .y = 500});
  stage.foes->push_back(FoeRecord{.kind = 2, .group = -1, .x = 300, .y = 450});
  MapWindow map(fixture::Canonicalised(stage));
  map.ClickMap(300, 450);
  ASSERT_EQ(map.w().selection().selection_mode, 2);
  ASSERT_EQ(map.w().selection().selected_object_index, 1);
  // Moving the selected foe up exchanges the two records; the map is not redrawn for it, and the
  // selection keeps index 1, which now names the other foe.
  map.Click(kIdMoveObjectUp);
  ASSERT_EQ((*map.w().stage().foes)[1].x, 100u);
  emit map.v_bar()->scrollRequest(kLineDown, 0);
  EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "");
  EXPECT_TRUE(ViewIsFullRedraw(map.w()));
}

}  // namespace
}  // namespace quillmere::testing
