// Scroll-bar arithmetic, the click transform, centring on an object and picking.
#include "view/viewport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillmere {
namespace {

// --- Scroll ranges -------------------------------------------------------------------------------

struct MaximumCase {
  uint32_t cells;
  int view;
  int maximum;
};

TEST(ScrollMaximum, FollowsTheMapAndTheViewAndCapsHugeMaps) {
  const MaximumCase cases[] = {
      {0, 300, 0},                   // no map yet
      {10, 300, 0},                  // narrower than the view
      {25, 400, 0},                  // exactly the view's width
      {25, 399, 0},                  // one pixel wider: max(1, 1) - 1
      {25, 398, 1},                  // two pixels wider
      {25, 300, 99},                 // 100 pixels wider
      {0xFFFFFFFFu, 300, INT_MAX},   // 16 x cells does not fit an int
      {0x08000000u, 0, INT_MAX},     // 2^31 pixels: the maximum is exactly INT_MAX
      {0x08000001u, 0, INT_MAX},     // 16 pixels more: capped
      {0x07FFFFFFu, 0, 0x7FFFFFEF},  // largest map below the cap
  };
  for (const MaximumCase& c : cases) {
    EXPECT_EQ(ScrollMaximum(c.cells, c.view), c.maximum) << c.cells << " cells, view " << c.view;
  }
}

// --- Scroll requests -----------------------------------------------------------------------------

struct ScrollCase {
  const char* what;
  ScrollBarState bar;
  int request;
  int thumb;
  int expected;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.what; }

class ScrollRequestTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollRequestTest, MovesToTheTableValue) {
  const ScrollCase& c = GetParam();
  EXPECT_EQ(NewScrollPosition(c.bar, c.request, c.thumb), c.expected) << c.what;
}

// bar: minimum, maximum, page, position.
constexpr ScrollBarState kNarrow{0, 0, 1, 0};
ScrollBarState Wide(int position) { return ScrollBarState{0, 99, 1, position}; }
ScrollBarState Paged(int position) { return ScrollBarState{0, 99, 10, position}; }

const ScrollCase kScrollCases[] = {
    // A map narrower than the view: every request stays at 0.
    {"narrow line up", kNarrow, kLineUp, 0, 0},
    {"narrow line down", kNarrow, kLineDown, 0, 0},
    {"narrow page up", kNarrow, kPageUp, 0, 0},
    {"narrow page down", kNarrow, kPageDown, 0, 0},
    {"narrow thumb", kNarrow, kThumbPosition, 40, 0},
    {"narrow track", kNarrow, kThumbTrack, 40, 0},
    {"narrow top", kNarrow, kToTop, 0, 0},
    {"narrow bottom", kNarrow, kToBottom, 0, 0},
    {"narrow end", kNarrow, kEndScroll, 0, 0},
    // A map 100 pixels wider than the view: range 0..99, page size 1.
    {"line right from 50", Wide(50), kLineDown, 0, 51},
    {"line right from 99", Wide(99), kLineDown, 0, 99},
    {"line left from 0", Wide(0), kLineUp, 0, 0},
    {"line left from 1", Wide(1), kLineUp, 0, 0},
    {"page right from 50", Wide(50), kPageDown, 0, 51},
    {"page right from 99", Wide(99), kPageDown, 0, 99},
    {"page left from 20", Wide(20), kPageUp, 0, 19},
    {"page left from 0", Wide(0), kPageUp, 0, 0},
    {"right end", Wide(10), kToBottom, 0, 99},
    {"left end", Wide(10), kToTop, 0, 0},
    {"thumb released", Wide(10), kThumbPosition, 42, 42},
    {"thumb dragged", Wide(10), kThumbTrack, 77, 77},
    {"thumb beyond the range", Wide(10), kThumbTrack, 500, 99},
    {"thumb below the range", Wide(10), kThumbPosition, -3, 0},
    {"end of scrolling", Wide(37), kEndScroll, 0, 37},
    {"unknown code above", Wide(37), 12, 90, 37},
    {"unknown code below", Wide(37), -1, 90, 37},
    // A page size of 10 (the general rule): the limit is 99 - 9 = 90.
    {"paged right from 85", Paged(85), kPageDown, 0, 90},
    {"paged right from 50", Paged(50), kPageDown, 0, 60},
    {"paged right at limit", Paged(90), kPageDown, 0, 90},
    {"paged line right at limit", Paged(90), kLineDown, 0, 90},
    {"paged left from 5", Paged(5), kPageUp, 0, 0},
    {"paged left from 50", Paged(50), kPageUp, 0, 40},
    {"paged bottom", Paged(0), kToBottom, 0, 90},
    {"paged thumb", Paged(0), kThumbPosition, 95, 90},
    // A bar at the top of int: steps must not overflow.
    {"int limit line", ScrollBarState{0, INT_MAX, 1, INT_MAX}, kLineDown, 0, INT_MAX},
    {"int limit page", ScrollBarState{0, INT_MAX, 1, INT_MAX - 1}, kPageDown, 0, INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Table, ScrollRequestTest, testing::ValuesIn(kScrollCases));

TEST(ScrollBarStateTest, LimitAndClamp) {
  EXPECT_EQ(Wide(0).limit(), 99);
  EXPECT_EQ(Paged(0).limit(), 90);
  // A page size larger than the range never lifts the limit below the minimum.
  EXPECT_EQ((ScrollBarState{0, 0, 300, 0}).limit(), 0);
  EXPECT_EQ((ScrollBarState{0, 5, 0, 0}).limit(), 5);
  EXPECT_EQ(ClampScrollPosition(Wide(0), -1), 0);
  EXPECT_EQ(ClampScrollPosition(Wide(0), 100), 99);
  EXPECT_EQ(ClampScrollPosition(Wide(0), 64), 64);
  EXPECT_EQ(ClampScrollPosition(Wide(0), std::numeric_limits<int64_t>::max()), 99);
  EXPECT_EQ(ClampScrollPosition(Wide(0), std::numeric_limits<int64_t>::min()), 0);
}

// --- The view and the click transform ------------------------------------------------------------

constexpr ViewRect kView{10, 20, 310, 220};  // 300 x 200

TEST(PointInViewTest, LeftAndTopIncludedRightAndBottomExcluded) {
  EXPECT_TRUE(PointInView(kView, 10, 20));
  EXPECT_TRUE(PointInView(kView, 309, 219));
  EXPECT_FALSE(PointInView(kView, 9, 20));
  EXPECT_FALSE(PointInView(kView, 10, 19));
  EXPECT_FALSE(PointInView(kView, 310, 100));
  EXPECT_FALSE(PointInView(kView, 100, 220));
}

TEST(ClickToMapPointTest, InvertsTheRenderersTransform) {
  // Map 20 cells high: the top-left view pixel at scroll (0, 0) is map row 319.
  MapPoint p = ClickToMapPoint(kView, 10, 20, 0, 0, 20);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 319);
  p = ClickToMapPoint(kView, 15, 30, 7, 11, 20);
  EXPECT_EQ(p.x, 5 + 7);
  EXPECT_EQ(p.y, 319 - (10 + 11));
  // A map smaller than the view gives points below its bottom edge.
  p = ClickToMapPoint(kView, 10, 219, 0, 0, 2);
  EXPECT_EQ(p.y, 31 - 199);
  // Far positions and a huge map do not overflow 32 bits.
  p = ClickToMapPoint(kView, 309, 20, INT_MAX, INT_MAX, 0xFFFFFFFFu);
  EXPECT_EQ(p.x, int64_t{299} + INT_MAX);
  EXPECT_EQ(p.y, int64_t{0xFFFFFFFFu} * 16 - 1 - INT_MAX);
}

// --- Picking -------------------------------------------------------------------------------------

Stage EmptyMap(uint32_t width, uint32_t height) {
  Stage stage;
  stage.map_width = width;
  stage.map_height = height;
  stage.bosses.emplace();
  stage.spcobjs.emplace();
  stage.foes.emplace();
  stage.eps.emplace();
  stage.supplies.emplace();
  return stage;
}

FoeRecord FoeAt(uint32_t x, uint32_t y) {
  FoeRecord foe;
  foe.x = x;
  foe.y = y;
  return foe;
}

BossRecord BossAt(uint32_t x, uint32_t y) {
  BossRecord boss;
  boss.x = x;
  boss.y = y;
  return boss;
}

void ExpectObject(const Selection& s, int kind, int index) {
  EXPECT_EQ(s.selection_mode, 2);
  EXPECT_EQ(s.selected_object_kind, kind);
  EXPECT_EQ(s.selected_object_index, index);
}

void ExpectCell(const Selection& s, uint32_t column, uint32_t row) {
  EXPECT_EQ(s.selection_mode, 1);
  EXPECT_EQ(s.selected_cell_x, column);
  EXPECT_EQ(s.selected_cell_y, row);
}

TEST(PickAtMapPointTest, HitsWithinFivePixels) {
  Stage stage = EmptyMap(20, 20);
  stage.foes->push_back(FoeAt(100, 100));
  ExpectObject(PickAtMapPoint(stage, 105, 100), kTabFoe, 0);
  ExpectObject(PickAtMapPoint(stage, 100, 95), kTabFoe, 0);
  ExpectObject(PickAtMapPoint(stage, 97, 104), kTabFoe, 0);  // 9 + 16 = 25
  // 5 right and 1 up: 26 > 25, so the cell under the point.
  ExpectCell(PickAtMapPoint(stage, 105, 101), 6, 6);
  ExpectCell(PickAtMapPoint(stage, 106, 100), 6, 6);
  ExpectCell(PickAtMapPoint(stage, 96, 104), 6, 6);  // 16 + 16 = 32
}

TEST(PickAtMapPointTest, KindOrderAndIndexOrder) {
  Stage stage = EmptyMap(20, 20);
  stage.foes->push_back(FoeAt(100, 100));
  stage.bosses->push_back(BossAt(200, 200));
  stage.bosses->push_back(BossAt(103, 100));
  // The foe is nearer, but bosses are tested first.
  ExpectObject(PickAtMapPoint(stage, 101, 100), kTabBoss, 1);

  Stage order = EmptyMap(20, 20);
  SupplyRecord supply;
  supply.x = 50;
  supply.y = 50;
  order.supplies->push_back(supply);
  ExpectObject(PickAtMapPoint(order, 50, 50), kTabSupply, 0);
  EventPointRecord ep;
  ep.x = 51;
  ep.y = 50;
  order.eps->push_back(ep);
  ExpectObject(PickAtMapPoint(order, 50, 50), kTabEventPoint, 0);
  order.foes->push_back(FoeAt(300, 300));
  order.foes->push_back(FoeAt(52, 50));
  ExpectObject(PickAtMapPoint(order, 50, 50), kTabFoe, 1);
  SpcobjRecord spcobj;
  spcobj.x = 49;
  spcobj.y = 49;
  order.spcobjs->push_back(spcobj);
  ExpectObject(PickAtMapPoint(order, 50, 50), kTabSpcobj, 0);
  // Within a kind the first record in index order wins, even when a later one is nearer.
  order.spcobjs->push_back(spcobj);
  order.spcobjs->back().x = 50;
  order.spcobjs->back().y = 50;
  ExpectObject(PickAtMapPoint(order, 50, 50), kTabSpcobj, 0);
}

TEST(PickAtMapPointTest, EveryPixelOfACellSelectsIt) {
  const Stage stage = EmptyMap(4, 3);
  // Through the click transform, at scroll (0, 0): the view's top pixel row is the top row of
  // cell row 2, its 16th pixel row still the same row, the 17th the row below.
  const ViewRect view{0, 0, 300, 200};
  for (int py = 0; py < 16; ++py) {
    const MapPoint p = ClickToMapPoint(view, 17, py, 0, 0, 3);
    ExpectCell(PickAtMapPoint(stage, p.x, p.y), 1, 2);
  }
  const MapPoint below = ClickToMapPoint(view, 17, 16, 0, 0, 3);
  ExpectCell(PickAtMapPoint(stage, below.x, below.y), 1, 1);
  ExpectCell(PickAtMapPoint(stage, 0, 0), 0, 0);
  ExpectCell(PickAtMapPoint(stage, 63, 47), 3, 2);
}

TEST(PickAtMapPointTest, BeyondTheMapSelectsNothing) {
  const Stage stage = EmptyMap(4, 3);
  const int64_t points[][2] = {{-1, 0},
                               {0, -1},
                               {64, 0},
                               {0, 48},
                               {-16, 5},
                               {200, 300},
                               {INT64_MIN, INT64_MIN},
                               {INT64_MAX, INT64_MAX}};
  for (const auto& p : points) {
    EXPECT_EQ(PickAtMapPoint(stage, p[0], p[1]).selection_mode, 0) << p[0] << ", " << p[1];
  }
  // Before the first load: no cells, no arrays.
  EXPECT_EQ(PickAtMapPoint(Stage{}, 0, 0).selection_mode, 0);
  // An object beyond the map's cells is still picked.
  Stage outside = EmptyMap(4, 3);
  outside.foes->push_back(FoeAt(70, 2));
  ExpectObject(PickAtMapPoint(outside, 70, 0), kTabFoe, 0);
}

TEST(PickAtMapPointTest, HugeCoordinatesDoNotOverflow) {
  Stage stage = EmptyMap(0x0FFFFFFFu, 0x0FFFFFFFu);
  stage.foes->push_back(FoeAt(0xFFFFFFFFu, 0xFFFFFFFFu));
  stage.bosses->push_back(BossAt(0, 0));
  ExpectObject(PickAtMapPoint(stage, 0xFFFFFFFFll, 0xFFFFFFFFll), kTabFoe, 0);
  ExpectObject(PickAtMapPoint(stage, 0xFFFFFFFFll + 5, 0xFFFFFFFFll), kTabFoe, 0);
  ExpectObject(PickAtMapPoint(stage, 0xFFFFFFFBll, 0xFFFFFFFFll), kTabFoe, 0);
  // Differences that would wrap in 32 bits: an object at 2^32 - 1 against a point at -1.
  EXPECT_EQ(PickAtMapPoint(stage, -1, 0xFFFFFFFFll).selection_mode, 0);
  ExpectObject(PickAtMapPoint(stage, -3, 4), kTabBoss, 0);
  // Squares of huge differences are never taken.
  EXPECT_EQ(PickAtMapPoint(stage, INT64_MAX, INT64_MIN).selection_mode, 0);
  EXPECT_EQ(PickAtMapPoint(stage, INT64_MIN, 0xFFFFFFFFll).selection_mode, 0);
  ExpectCell(PickAtMapPoint(stage, 0xFFFFFFEFll, 0xFFFFFFEFll), 0x0FFFFFFEu, 0x0FFFFFFEu);
}

// --- Object positions and centring ---------------------------------------------------------------

TEST(ObjectPositionOfTest, EveryKindAndMissingRecords) {
  Stage stage = EmptyMap(4, 4);
  stage.foes->push_back(FoeAt(1, 2));
  EventPointRecord ep;
  ep.x = 3;
  ep.y = 4;
  stage.eps->push_back(ep);
  SupplyRecord supply;
  supply.x = 5;
  supply.y = 6;
  stage.supplies->push_back(supply);
  stage.bosses->push_back(BossAt(7, 8));
  SpcobjRecord spcobj;
  spcobj.x = 9;
  spcobj.y = 10;
  stage.spcobjs->push_back(spcobj);
  stage.subsection3.emplace(1);

  for (int kind = 0; kind < 5; ++kind) {
    const auto point = ObjectPositionOf(stage, static_cast<ObjectTab>(kind), 0);
    ASSERT_TRUE(point.has_value()) << kind;
    EXPECT_EQ(point->x, static_cast<uint32_t>(2 * kind + 1));
    EXPECT_EQ(point->y, static_cast<uint32_t>(2 * kind + 2));
    EXPECT_FALSE(ObjectPositionOf(stage, static_cast<ObjectTab>(kind), 1).has_value()) << kind;
    EXPECT_FALSE(ObjectPositionOf(Stage{}, static_cast<ObjectTab>(kind), 0).has_value()) << kind;
  }
  EXPECT_FALSE(ObjectPositionOf(stage, kTabSubSection3, 0).has_value());
  EXPECT_FALSE(ObjectPositionOf(stage, static_cast<ObjectTab>(-1), 0).has_value());
}

struct CentreCase {
  const char* what;
  uint32_t x, y;
  int expected_h, expected_v;
};

TEST(CentreOnPointTest, CentresThenTheBarsClamp) {
  // Map 40 x 30 cells (640 x 480), view 300 x 200: ranges 0..339 and 0..279.
  const uint32_t map_height = 30;
  const ScrollBarState horizontal{0, ScrollMaximum(40, 300), 1, 0};
  const ScrollBarState vertical{0, ScrollMaximum(map_height, 200), 1, 0};
  ASSERT_EQ(horizontal.maximum, 339);
  ASSERT_EQ(vertical.maximum, 279);
  const CentreCase cases[] = {
      {"middle", 320, 240, 170, 140},
      {"left edge", 20, 240, 0, 140},
      {"right edge", 639, 240, 339, 140},
      {"top edge", 320, 470, 170, 0},
      {"y = 0 shows the bottom edge", 320, 0, 170, 279},
      {"far away", 0xFFFFFFFFu, 0xFFFFFFFFu, 339, 0},
  };
  for (const CentreCase& c : cases) {
    const ScrollTarget t = CentreOnPoint(c.x, c.y, map_height, 300, 200);
    EXPECT_EQ(ClampScrollPosition(horizontal, t.horizontal), c.expected_h) << c.what;
    EXPECT_EQ(ClampScrollPosition(vertical, t.vertical), c.expected_v) << c.what;
  }
  const ScrollTarget raw = CentreOnPoint(20, 0, map_height, 301, 201);
  EXPECT_EQ(raw.horizontal, 20 - 150);
  EXPECT_EQ(raw.vertical, 480 - 100);
  const ScrollTarget far = CentreOnPoint(0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0, 0);
  EXPECT_EQ(far.horizontal, int64_t{0xFFFFFFFFu});
  EXPECT_EQ(far.vertical, int64_t{0xFFFFFFFFu} * 16);
}

}  // namespace
}  // namespace quillmere
