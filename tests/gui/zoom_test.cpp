// The map view's zoom steps through real input: the keys and Ctrl+wheel change the step, the view
// then shows the matching crop of the picture the command line's render draws at that step, and
// clicks, painting and the scroll bars work on the cell under the pointer at every step.
#include "document/map_cell.h"
#include "map_window.h"
#include "view/picture_export.h"
#include "view/zoom_step.h"

#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

// A map of width x height cells of many shapes and terrain kinds, with boxes, appearance words and
// (unless objects is false) an object of every kind spread over it.
Stage ZoomStage(uint32_t width, uint32_t height, bool objects = true) {
  Stage stage = fixture::MakeBlankStage(width, height);
  constexpr uint32_t kTerrains[] = {0x00, 0x02, 0x08, 0x10, 0x20, 0x40};
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t column = 0; column < width; ++column) {
      const uint32_t n = column * 7 + row * 13;
      const uint32_t shape = n % 5 == 0 ? 0 : n % 52;
      const uint32_t word = shape << 24 | kTerrains[(column + row) % 6] << 16 | (n % 3) << 11 |
                            ((column * 3 + row) % 9);
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, row, word));
      if ((column + 2 * row) % 11 == 0) {
        EXPECT_TRUE(WriteCell(stage, Grid::kSubMap2, column, row, 0x00FF8000u + n));
      }
      if ((column * 5 + row) % 17 == 0) {
        EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, (column + row) % 6 == 0 ? 0 : 4));
      }
    }
  }
  if (!objects) return fixture::Canonicalised(stage);
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t x = 24 + i * 16 * width / 7;
    const uint32_t y = 40 + i * 16 * height / 8;
    stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = x, .y = y});
    stage.eps->push_back(EventPointRecord{.kind = 2, .x = x + 40, .y = y});
    stage.supplies->push_back(SupplyRecord{.kind = 1, .x = x, .y = y + 40});
  }
  stage.bosses->push_back(BossRecord{.kind = 1, .x = 16 * width / 2, .y = 16 * height / 2});
  stage.spcobjs->push_back(SpcobjRecord{.kind = 1, .x = 16 * width / 3, .y = 16 * height / 3});
  return fixture::Canonicalised(stage);
}

struct ZoomWindow : MapWindow {
  explicit ZoomWindow(const Stage& stage) : MapWindow(stage), mouse(window.get()) { Show(); }

  // Brings the view to a step with the keys: Ctrl+0, then Ctrl++ or Ctrl+- once per step.
  void GoToStep(int index) {
    PressKey(window.get(), Qt::Key_0, Qt::ControlModifier);
    for (int i = ZoomStep::kStartIndex; i < index; ++i) {
      PressKey(window.get(), Qt::Key_Plus, Qt::ControlModifier);
    }
    for (int i = ZoomStep::kStartIndex; i > index; --i) {
      PressKey(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    }
  }

  // The picture render --zoom draws at the window's view size, with its options and selection:
  // the core's banded drawing that the command line writes out.
  Surface Rendered(ZoomStep zoom, Overlay overlay = Overlay::kNone) const {
    const Resources resources;
    const ViewRect v = view();
    const BufferSize size = ZoomedPictureSize(w().stage(), v.width(), v.height(), zoom);
    const PictureSource source{
        w().stage(), w().display_options(), w().selection(), resources, size, zoom, overlay};
    Surface whole(static_cast<int>(size.width), static_cast<int>(size.height));
    EXPECT_TRUE(DrawPictureBands(source, false, [&](const Surface& band) {
      whole.CopyRect(band, 0, 0, band.width(), band.height(), band.origin_x(), band.origin_y());
      return true;
    }));
    return whole;
  }
  // The part of a picture the view shows at the current scroll positions.
  QImage Crop(const Surface& whole) const {
    const ViewRect v = view();
    QImage image(v.width(), v.height(), QImage::Format_RGB32);
    for (int y = 0; y < v.height(); ++y) {
      for (int x = 0; x < v.width(); ++x) {
        image.setPixel(x, y, whole.pixel(x + h_bar()->Position(), y + v_bar()->Position()));
      }
    }
    return image;
  }
  // The cell a client point shows at the step, counted as the picture is laid out: column
  // floor(px / z), row from the bottom.
  QString CellTextAt(QPoint point, int cell_pixels) const {
    const ViewRect v = view();
    const int64_t px = point.x() - v.left + h_bar()->Position();
    const int64_t py = point.y() - v.top + v_bar()->Position();
    const int64_t column = px / cell_pixels;
    const int64_t row = int64_t{w().stage().map_height} - 1 - py / cell_pixels;
    return QStringLiteral("(%1,%2)").arg(column).arg(row);
  }
  QString Position() const { return InspectorText(w(), kIdCellPosition); }

  Mouse mouse;
};

class EveryStep : public ::testing::TestWithParam<int> {};

TEST_P(EveryStep, TheViewIsTheCropOfTheRenderAtThatStep) {
  ZoomWindow w(ZoomStage(48, 30));
  // A selected cell, so its outline is part of both pictures.
  w.mouse.Click(w.ViewCentre());
  ASSERT_EQ(w.w().selection().selection_mode, kCellSelected);
  w.GoToStep(GetParam());
  const ZoomStep zoom = ZoomStep::FromIndex(GetParam());
  ASSERT_EQ(w.w().zoom(), zoom);
  // Somewhere away from the top-left corner where the bars allow it.
  w.Wheel(w.ViewCentre(), QPoint(0, -3 * 120));
  w.Wheel(w.ViewCentre(), QPoint(0, -2 * 120), Qt::ShiftModifier);
  const QImage expected = w.Crop(w.Rendered(zoom));
  EXPECT_EQ(FirstPixelDifference(w.ScreenView(), expected), "") << "step " << zoom.ScaleText();
}

TEST_P(EveryStep, AClickSelectsTheCellUnderThePointer) {
  ZoomWindow w(ZoomStage(48, 30, false));
  w.GoToStep(GetParam());
  const int z = ZoomStep::FromIndex(GetParam()).cell_pixels();
  const ViewRect v = w.view();
  // Points in the view on the map's cells at every step (the map is 48 z x 30 z pixels).
  for (const QPoint offset : {QPoint(1, 1), QPoint(29, 11), QPoint(45, 27)}) {
    const QPoint point(v.left + std::min(offset.x() * z + z / 2, v.width() - 1),
                       v.top + std::min(offset.y() * z + z / 2, v.height() - 1));
    w.mouse.Click(point);
    EXPECT_EQ(w.Position(), w.CellTextAt(point, z))
        << "step " << z << " at " << point.x() << "," << point.y();
  }
}

TEST_P(EveryStep, TheScrollRangesFollowTheZoomedPicture) {
  ZoomWindow w(ZoomStage(300, 90));
  w.GoToStep(GetParam());
  const int64_t z = ZoomStep::FromIndex(GetParam()).cell_pixels();
  const ViewRect v = w.view();
  EXPECT_EQ(w.h_bar()->Maximum(), std::max<int64_t>(300 * z - v.width(), 1) - 1);
  EXPECT_EQ(w.v_bar()->Maximum(), std::max<int64_t>(90 * z - v.height(), 1) - 1);
}

TEST_P(EveryStep, CtrlWheelKeepsTheCellUnderThePointer) {
  // Large enough that the bars can hold the positions at every step (at 1 pixel a cell the map is
  // wider and taller than the view).
  ZoomWindow w(ZoomStage(600, 300));
  const ViewRect v = w.view();
  // Into the map at 16 pixels a cell, with the wheel, to a cell that 1 pixel a cell can still keep
  // under the pointer (the bars there reach 133 and 59).
  w.Wheel(w.ViewCentre(), QPoint(0, -95 * 120));
  w.Wheel(w.ViewCentre(), QPoint(0, -190 * 120), Qt::ShiftModifier);
  const QPoint pointer(v.left + 123, v.top + 77);
  const QString cell = w.CellTextAt(pointer, 16);
  // Out to 1 pixel a cell, then in to the step, a notch at a time.
  for (int i = ZoomStep::kStartIndex; i > 0; --i) {
    w.Wheel(pointer, QPoint(0, -120), Qt::ControlModifier);
    ASSERT_EQ(w.CellTextAt(pointer, w.w().zoom().cell_pixels()), cell) << "out to " << i - 1;
  }
  for (int i = 0; i < GetParam(); ++i) {
    w.Wheel(pointer, QPoint(0, 120), Qt::ControlModifier);
    ASSERT_EQ(w.CellTextAt(pointer, w.w().zoom().cell_pixels()), cell) << "in to " << i + 1;
  }
  ASSERT_EQ(w.w().zoom(), ZoomStep::FromIndex(GetParam()));
  w.mouse.Click(pointer);
  EXPECT_EQ(w.Position(), cell);
}

INSTANTIATE_TEST_SUITE_P(Steps, EveryStep, ::testing::Range(0, ZoomStep::kCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(
                               ZoomStep::kCellPixelsOfStep[static_cast<std::size_t>(info.param)]);
                         });

TEST(Zoom, ZoomingInAndOutComesBackToTheSamePlace) {
  ZoomWindow w(ZoomStage(600, 300));
  w.Wheel(w.ViewCentre(), QPoint(0, -100 * 120));
  w.Wheel(w.ViewCentre(), QPoint(0, -200 * 120), Qt::ShiftModifier);
  const int hpos = w.h_bar()->Position();
  const int vpos = w.v_bar()->Position();
  const QPoint pointer(w.view().left + 50, w.view().top + 200);
  for (int i = 0; i < 2; ++i) w.Wheel(pointer, QPoint(0, 120), Qt::ControlModifier);
  EXPECT_EQ(w.w().zoom().cell_pixels(), 64);
  for (int i = 0; i < 2; ++i) w.Wheel(pointer, QPoint(0, -120), Qt::ControlModifier);
  EXPECT_EQ(w.w().zoom().cell_pixels(), 16);
  EXPECT_EQ(w.h_bar()->Position(), hpos);
  EXPECT_EQ(w.v_bar()->Position(), vpos);
}

TEST(Zoom, ThirtyTwoAndSixtyFourRepeatTheSixteenPixelPicture) {
  ZoomWindow w(ZoomStage(48, 30));
  w.mouse.Click(w.ViewCentre());
  const Surface sixteen = w.Rendered(ZoomStep());
  for (const int index : {5, 6}) {
    w.GoToStep(index);
    w.Wheel(w.ViewCentre(), QPoint(0, -5 * 120));
    w.Wheel(w.ViewCentre(), QPoint(0, -7 * 120), Qt::ShiftModifier);
    const int f = ZoomStep::FromIndex(index).repeat();
    const QImage shown = w.ScreenView();
    const int hpos = w.h_bar()->Position();
    const int vpos = w.v_bar()->Position();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb expected = sixteen.pixel((x + hpos) / f, (y + vpos) / f) | 0xFF000000u;
        if ((shown.pixel(x, y) | 0xFF000000u) != expected) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "at " << 16 * f << " pixels a cell";
  }
}

TEST(Zoom, CtrlZeroGoesBackToSixteenAndCtrlNineShowsTheWholeMap) {
  ZoomWindow w(ZoomStage(100, 40));
  PressKey(w.window.get(), Qt::Key_9, Qt::ControlModifier);
  // 100 x 40 cells in a view of 466 x 240 pixels: 4 pixels a cell fit, 8 do not.
  EXPECT_EQ(w.w().zoom().cell_pixels(), 4);
  EXPECT_EQ(w.h_bar()->Maximum(), 0);
  EXPECT_EQ(w.v_bar()->Maximum(), 0);
  PressKey(w.window.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(w.w().zoom().cell_pixels(), 16);
  EXPECT_EQ(w.h_bar()->Maximum(), 100 * 16 - w.view().width() - 1);
}

TEST(Zoom, AShiftDragAtEightPixelsPaintsExactlyTheCellsPassed) {
  ZoomWindow w(ZoomStage(48, 30));
  w.GoToStep(3);
  const ViewRect v = w.view();
  // Cells (5, 20) to (12, 20) at 8 pixels a cell: row 20 is the picture's row 9.
  const auto point_of = [&](int column) {
    return QPoint(v.left + column * 8 + 4, v.top + 9 * 8 + 4);
  };
  w.mouse.Click(point_of(5));
  ASSERT_EQ(w.Position(), QStringLiteral("(5,20)"));
  SetInspectorText(w.w(), kIdCellShape, QStringLiteral("7"));
  SetInspectorText(w.w(), kIdCellTerrain, QStringLiteral("0"));
  SetInspectorText(w.w(), kIdCellMaterial, QStringLiteral("0"));
  SetInspectorText(w.w(), kIdCellSlideSpeed, QStringLiteral("0"));
  const Stage before = w.w().stage();
  w.mouse.Drag(point_of(5), point_of(12), Qt::ShiftModifier);
  for (uint32_t row = 0; row < 30; ++row) {
    for (uint32_t column = 0; column < 48; ++column) {
      const uint32_t word = *ReadCell(w.w().stage(), Grid::kMap, column, row);
      const bool passed = row == 20 && column >= 5 && column <= 12;
      EXPECT_EQ(word, passed ? 0x07000000u : *ReadCell(before, Grid::kMap, column, row))
          << column << "," << row;
    }
  }
}

TEST(Zoom, DraggingAMarkerAtThirtyTwoPixelsMovesItByTheCellsPassed) {
  // A foe at the map point the view's centre shows at 16 and, zoomed about it, at 32 pixels.
  Stage stage = ZoomStage(48, 30);
  stage.foes->insert(stage.foes->begin(), FoeRecord{.kind = 3, .group = -1, .x = 240, .y = 360});
  ZoomWindow w(fixture::Canonicalised(stage));
  w.GoToStep(5);
  const FoeRecord foe = w.w().stage().foes->front();
  const ViewRect v = w.view();
  // The foe's marker centre at 32 pixels a cell.
  const QPoint marker(v.left + static_cast<int>(foe.x * 2) - w.h_bar()->Position(),
                      v.top + static_cast<int>((16 * 30 - foe.y) * 2) - w.v_bar()->Position());
  ASSERT_TRUE(PointInView(v, marker.x(), marker.y()));
  w.mouse.Drag(marker, marker + QPoint(3 * 32, -2 * 32));
  ASSERT_EQ(w.w().selection().selection_mode, kObjectSelected);
  EXPECT_EQ(w.w().stage().foes->front().x, foe.x + 3 * 16);
  EXPECT_EQ(w.w().stage().foes->front().y, foe.y + 2 * 16);
}

TEST(Zoom, AClickOnADotAtFourPixelsSelectsItsObject) {
  ZoomWindow w(ZoomStage(48, 30));
  w.GoToStep(2);
  // The boss at (384, 240): its dot's middle pixel at 4 pixels a cell is (96, 60).
  const ViewRect v = w.view();
  const QPoint dot(v.left + 96 - w.h_bar()->Position() + 1, v.top + 60 - w.v_bar()->Position());
  w.mouse.Click(dot);
  EXPECT_EQ(w.w().selection().selection_mode, kObjectSelected);
  EXPECT_EQ(w.w().selection().selected_object_kind, kTabBoss);
  EXPECT_EQ(w.object_tabs()->currentIndex(), kTabBoss);
}

TEST(Zoom, AWheelNotchScrollsACellAtThirtyTwoAndSixteenPixelsBelowSixteen) {
  ZoomWindow w(ZoomStage(600, 300));
  for (const auto& [index, pixels] : {std::pair{6, 64}, std::pair{5, 32}, std::pair{1, 16}}) {
    w.GoToStep(index);
    const int before = w.v_bar()->Position();
    w.Wheel(w.ViewCentre(), QPoint(0, -120));
    EXPECT_EQ(w.v_bar()->Position() - before, pixels) << "at step " << index;
  }
}

TEST(Zoom, ACtrlClickAddsTheObjectUnderThePointerAtFourAndThirtyTwoPixels) {
  Stage stage = ZoomStage(48, 30);
  stage.foes->insert(stage.foes->begin(), FoeRecord{.kind = 3, .group = -1, .x = 300, .y = 360});
  stage.foes->insert(stage.foes->begin(), FoeRecord{.kind = 3, .group = -1, .x = 240, .y = 360});
  // At 4 pixels a cell two pixels beside the dot's middle, which picks it there (and is 8 map
  // pixels from the object); at 32 on the marker's centre.
  for (const auto& [index, beside] : {std::pair{2, 2}, std::pair{5, 0}}) {
    ZoomWindow w(fixture::Canonicalised(stage));
    w.GoToStep(index);
    const ViewRect v = w.view();
    const int z = ZoomStep::FromIndex(index).cell_pixels();
    const auto marker = [&](int64_t x, int64_t y) {
      return QPoint(v.left + static_cast<int>(x * z / 16) + beside - w.h_bar()->Position(),
                    v.top + static_cast<int>((16 * 30 - y) * z / 16) - w.v_bar()->Position());
    };
    w.mouse.Click(marker(240, 360));
    w.mouse.Click(marker(300, 360), Qt::ControlModifier);
    EXPECT_TRUE(w.w().document().selection().Holds(ObjectRef{kTabFoe, 0})) << "at " << z;
    EXPECT_TRUE(w.w().document().selection().Holds(ObjectRef{kTabFoe, 1})) << "at " << z;
  }
}

class KeptSteps : public ::testing::TestWithParam<int> {};

// At 1 and 2 pixels a cell the view is copied from the whole map's kept picture; after each change
// it is still the render's crop.
TEST_P(KeptSteps, TheViewFollowsEveryChangeAsTheRenderDraws) {
  ZoomWindow w(ZoomStage(300, 150));
  w.GoToStep(GetParam());
  const int z = ZoomStep::FromIndex(GetParam()).cell_pixels();
  const ViewRect v = w.view();
  const auto same = [&](const char* after) {
    EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.Crop(w.Rendered(w.w().zoom()))), "")
        << "after " << after;
  };
  same("zooming");
  w.mouse.Click(QPoint(v.left + 10 * z + z / 2, v.top + 10 * z + z / 2));
  ASSERT_EQ(w.w().selection().selection_mode, kCellSelected);
  same("a click");
  SetInspectorText(w.w(), kIdCellShape, QStringLiteral("9"));
  SetInspectorText(w.w(), kIdCellBox, QStringLiteral("0"));
  w.mouse.Click(QPoint(v.left + 40 * z + z / 2, v.top + 30 * z + z / 2), Qt::ShiftModifier);
  same("a fill");
  w.Wheel(w.ViewCentre(), QPoint(0, -3 * 120));
  same("a scroll");
  PressKey(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  same("an undo");
  // Another stage of the same size in its place.
  w.OpenStage(ZoomStage(300, 150, false));
  w.GoToStep(GetParam());
  same("opening another stage");
}

INSTANTIATE_TEST_SUITE_P(Steps, KeptSteps, ::testing::Values(0, 1));

class LayerSteps : public ::testing::TestWithParam<int> {};

// At 4 and 8 pixels a cell the view keeps the cells' colours; after each change, and after the
// display options change what the cells show, it is still the render's crop.
TEST_P(LayerSteps, TheViewFollowsEveryChangeAsTheRenderDraws) {
  Stage stage = ZoomStage(300, 150);
  // A foe near the top-left corner, to be dragged.
  stage.foes->insert(stage.foes->begin(), FoeRecord{.kind = 3, .group = -1, .x = 120, .y = 2300});
  ZoomWindow w(fixture::Canonicalised(stage));
  w.GoToStep(GetParam());
  const int z = ZoomStep::FromIndex(GetParam()).cell_pixels();
  const ViewRect v = w.view();
  const auto same = [&](const char* after) {
    EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.Crop(w.Rendered(w.w().zoom()))), "")
        << "after " << after;
  };
  same("zooming");
  w.mouse.Click(QPoint(v.left + 12 * z + z / 2, v.top + 10 * z + z / 2));
  ASSERT_EQ(w.w().selection().selection_mode, kCellSelected);
  same("a click");
  // A Shift+click fills the cells from the selected one with the inspector's texts: a shape and
  // a box with a sprite, which reaches beyond the cells filled.
  SetInspectorText(w.w(), kIdCellShape, QStringLiteral("9"));
  SetInspectorText(w.w(), kIdCellBox, QStringLiteral("4"));
  w.mouse.Click(QPoint(v.left + 15 * z + z / 2, v.top + 13 * z + z / 2), Qt::ShiftModifier);
  ASSERT_EQ(ReadCell(w.w().stage(), Grid::kEpMap, 14, 150 - 1 - 12), std::optional<uint32_t>(4));
  same("cells and boxes filled");
  PressKey(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(ReadCell(w.w().stage(), Grid::kEpMap, 14, 150 - 1 - 12), std::optional<uint32_t>(4));
  same("an undo");
  SetInspectorText(w.w(), kIdCellBox, QStringLiteral("0"));
  w.mouse.Click(QPoint(v.left + 30 * z + z / 2, v.top + 20 * z + z / 2), Qt::ShiftModifier);
  same("a fill taking boxes away");
  // The foe's dot's middle pixel, dragged three cells right and two up.
  const FoeRecord foe = w.w().stage().foes->front();
  const QPoint dot(v.left + static_cast<int>(foe.x) * z / 16 - w.h_bar()->Position(),
                   v.top + (16 * 150 - static_cast<int>(foe.y)) * z / 16 - w.v_bar()->Position());
  ASSERT_TRUE(PointInView(v, dot.x(), dot.y()));
  w.mouse.Drag(dot, dot + QPoint(3 * z, -2 * z));
  ASSERT_EQ(w.w().selection().selection_mode, kObjectSelected);
  ASSERT_NE(w.w().stage().foes->front().x, foe.x);
  same("an object moved");
  w.Wheel(w.ViewCentre(), QPoint(0, -3 * 120));
  same("a scroll down");
  w.Wheel(w.ViewCentre(), QPoint(-3 * 120, 0));
  same("a scroll across");
  PressKey(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  PressKey(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  same("two undos");
  // Another stage of the same size in its place.
  w.OpenStage(ZoomStage(300, 150, false));
  w.GoToStep(GetParam());
  same("opening another stage");
}

INSTANTIATE_TEST_SUITE_P(Steps, LayerSteps, ::testing::Values(2, 3));

TEST(Zoom, EachKeptStepFollowsTheChangesMadeAtTheOther) {
  ZoomWindow w(ZoomStage(300, 150));
  const ViewRect v = w.view();
  const auto same = [&](const char* after) {
    EXPECT_EQ(FirstPixelDifference(w.ScreenView(), w.Crop(w.Rendered(w.w().zoom()))), "")
        << "after " << after;
  };
  w.GoToStep(0);
  w.mouse.Click(QPoint(v.left + 20, v.top + 20));
  ASSERT_EQ(w.w().selection().selection_mode, kCellSelected);
  w.GoToStep(1);
  same("going to 2 pixels a cell");
  SetInspectorText(w.w(), kIdCellShape, QStringLiteral("9"));
  w.mouse.Click(QPoint(v.left + 90, v.top + 70), Qt::ShiftModifier);
  same("a fill at 2 pixels a cell");
  PressKey(w.window.get(), Qt::Key_Minus, Qt::ControlModifier);
  same("going back to 1 pixel a cell");
  w.mouse.Click(QPoint(v.left + 200, v.top + 100));
  PressKey(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
  same("a click and an undo at 1 pixel a cell");
  PressKey(w.window.get(), Qt::Key_Plus, Qt::ControlModifier);
  same("going back to 2 pixels a cell");
}

}  // namespace
}  // namespace quillmere::testing
