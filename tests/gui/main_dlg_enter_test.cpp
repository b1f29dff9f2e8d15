// Enter, Esc and the close box in the main window, pressed on the keyboard: Enter in a field of the
// cell inspector stores the cell's texts as 変更を保存 does and keeps the window open; Enter
// anywhere else does nothing; Esc and the close box end the program.
#include "map_window.h"
#include "real_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace quillmere::testing {
namespace {

// Column 2, row 10 of a 40 x 20 map holds shape 26, terrain 2, material 248, slide -2.
constexpr uint32_t kColumn = 2;
constexpr uint32_t kRow = 10;
constexpr uint32_t kIndex = kRow * 40 + kColumn;

Stage EnterStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  (*stage.map_cells)[kIndex] = 0x1A02F8FE;
  (*stage.submaps[0].cells)[kIndex] = 0x12345678;
  return fixture::Canonicalised(stage);
}

struct EnterCase {
  const char* name;
  int id;
  const char* typed;
  uint32_t map;      // the MapCell afterwards
  uint32_t submap0;  // the SubMap0 word afterwards
  uint16_t box;      // the box afterwards
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

const EnterCase kEnterCases[] = {
    {"Shape", kIdCellShape, "7", 0x0702F8FE, 0x12345678, kNoBox},
    {"Terrain", kIdCellTerrain, "32", 0x1A20F8FE, 0x12345678, kNoBox},
    {"Material", kIdCellMaterial, "3", 0x1A0203FE, 0x12345678, kNoBox},
    {"SlideSpeed", kIdCellSlideSpeed, "-5", 0x1A02F8FB, 0x12345678, kNoBox},
    {"SubMap0", kIdCellSubMap0, "0x1f", 0x1A02F8FE, 0x1F, kNoBox},
    {"Box", kIdCellBox, "4", 0x1A02F8FE, 0x12345678, 4},
    // The position field is read-only: Enter there stores the texts as they stand.
    {"Position", kIdCellPosition, "", 0x1A02F8FE, 0x12345678, kNoBox},
};

class EnterInTheInspector : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterInTheInspector, StoresTheCellAndKeepsTheWindowOpen) {
  const EnterCase& c = GetParam();
  MapWindow map(EnterStage());
  map.ClickMap(16 * kColumn + 8, 16 * kRow + 8);
  ASSERT_EQ(map.w().selection().selection_mode, 1);
  QWidget* field = map.w().control<QWidget>(c.id);
  if (*c.typed != '\0') {
    ClickAndType(field, QString::fromUtf8(c.typed));
  } else {
    Click(field);
  }
  ASSERT_TRUE(field->hasFocus() || field->isAncestorOf(map.w().focusWidget()))
      << "the click did not focus " << c.id;
  PressKey(map.window.get(), Qt::Key_Return);

  EXPECT_TRUE(map.w().isVisible());
  const Stage& stage = map.w().stage();
  EXPECT_EQ((*stage.map_cells)[kIndex], c.map);
  EXPECT_EQ((*stage.submaps[0].cells)[kIndex], c.submap0);
  EXPECT_EQ((*stage.epmap_cells)[kIndex], c.box);
  // The inspector shows the stored cell again in its canonical form, as after 変更を保存.
  EXPECT_EQ(InspectorText(map.w(), kIdCellSubMap0),
            QString::asprintf("0x%08X", (*stage.submaps[0].cells)[kIndex]));
}

INSTANTIATE_TEST_SUITE_P(Fields, EnterInTheInspector, ::testing::ValuesIn(kEnterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Enter with the focus elsewhere: the window stays, nothing changes, no dialog opens.
struct ElsewhereCase {
  const char* name;
  int id;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

const ElsewhereCase kElsewhere[] = {
    {"LoadLog", kIdLoadLog},       {"DisplayMode", kIdDisplayMode},
    {"ShowBoxes", kIdShowBoxes},   {"ShowSprites", kIdShowSprites},
    {"ObjectList", kIdObjectList}, {"ShowMovingTerrain", kIdShowMovingTerrain},
};

class EnterElsewhere : public ::testing::TestWithParam<ElsewhereCase> {};

TEST_P(EnterElsewhere, DoesNothing) {
  MapWindow map(EnterStage());
  map.ClickMap(16 * kColumn + 8, 16 * kRow + 8);
  // A pending edit in the inspector that Enter elsewhere must not store.
  ClickAndType(map.w().control<QWidget>(kIdCellSlideSpeed), "9");
  QWidget* target = map.w().control<QWidget>(GetParam().id);
  target->setFocus(Qt::TabFocusReason);  // reached with Tab, so a check box is not toggled
  QApplication::processEvents();
  const bool boxes = map.w().display_options().boxes;
  const bool sprites = map.w().display_options().markers;
  const bool moving = map.w().display_options().moving_terrain;
  PressKey(map.window.get(), Qt::Key_Return);
  PressKey(map.window.get(), Qt::Key_Enter, Qt::KeypadModifier);

  EXPECT_TRUE(map.w().isVisible());
  EXPECT_EQ((*map.w().stage().map_cells)[kIndex], 0x1A02F8FEu);
  EXPECT_EQ(InspectorText(map.w(), kIdCellSlideSpeed), "9");
  EXPECT_EQ(map.w().display_options().boxes, boxes);
  EXPECT_EQ(map.w().display_options().markers, sprites);
  EXPECT_EQ(map.w().display_options().moving_terrain, moving);
  EXPECT_EQ(map.services.dialogs_run, 0);
  EXPECT_TRUE(map.services.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Controls, EnterElsewhere, ::testing::ValuesIn(kElsewhere),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnterOnAPushButton, ClicksIt) {
  MapWindow map(EnterStage());
  auto* test_button = map.w().control<QPushButton>(kIdStageSettings);
  test_button->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  PressKey(map.window.get(), Qt::Key_Return);
  EXPECT_EQ(map.services.dialogs_run, 1);
  EXPECT_TRUE(map.w().isVisible());
}

TEST(EscapeKey, EndsTheProgramWithoutAQuestion) {
  MapWindow map(EnterStage());
  map.ClickMap(16 * kColumn + 8, 16 * kRow + 8);
  Click(map.w().control<QWidget>(kIdCellSlideSpeed));
  PressKey(map.window.get(), Qt::Key_Escape);
  EXPECT_FALSE(map.w().isVisible());
  EXPECT_EQ(map.services.dialogs_run, 0);
  EXPECT_TRUE(map.services.messages.empty());
}

TEST(CloseBox, EndsTheProgramWithoutAQuestion) {
  MapWindow map(EnterStage());
  // What the close box of the caption sends.
  map.w().windowHandle()->close();
  QApplication::processEvents();
  EXPECT_FALSE(map.w().isVisible());
  EXPECT_EQ(map.services.dialogs_run, 0);
}

}  // namespace
}  // namespace quillmere::testing
