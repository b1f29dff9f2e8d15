// Every push button, check box, combo box and tab of every dialog, used with the mouse as a user
// uses it: clicks at the control's centre sent to its top-level window, entries picked from the
// dropped-down list, tabs clicked on the tab bar, rows double-clicked, cells clicked on the map.
// One table per dialog; each row names the control, what the user does and what must follow.
#include "catalogue/number_text.h"
#include "map_window.h"
#include "object_test_helpers.h"
#include "real_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

// A 40 x 20 map with three objects of every kind, the first of each inside the view.
Stage TableStage() {
  // Cells are 16 pixels wide, so the map measures 640 x 320 and all these positions lie on it. The
  // kinds of foes, event points and bosses rise with i, so a kind tells which object stands at an
  // index: the foes are 1, 2, 3. Tests that expect no change compare the window's stage with a
  // fresh TableStage(), so the result must be the same at each call.
  Stage stage = fixture::MakeBlankStage(40, 20);
  for (uint32_t i = 0; i < 3; ++i) {
    stage.foes->push_back(FoeRecord{.kind = 1 + i, .group = -1, .x = 40 + 40 * i, .y = 200});
    stage.eps->push_back(EventPointRecord{.kind = 2 + i, .x = 60 + 40 * i, .y = 180});
    stage.supplies->push_back(SupplyRecord{.kind = 3, .group = 1, .x = 80 + 40 * i, .y = 160});
    stage.bosses->push_back(BossRecord{.kind = 4 + i, .x = 100 + 40 * i, .y = 140});
    stage.spcobjs->push_back(SpcobjRecord{.kind = 1, .group = -1, .x = 120 + 40 * i, .y = 120});
  }
  return fixture::Canonicalised(stage);
}

// The code at the start of a combo entry's label ("26 - [平台]" is 26).
uint32_t CodeOf(const QComboBox* combo, int entry) {
  // Reads the number from the label and not from the entry's position, as the two can differ:
  // terrain entry 9 stands for 64.
  return ReadDecimal(CutAtHyphen(combo->itemText(entry).toStdString()));
}

uint32_t CellOf(const CMainDlg& window, uint32_t column, uint32_t row) {
  // Cells are stored row by row: column 2, row 10 of a map 40 wide is index 10 * 40 + 2 = 402. The
  // value packs four bytes, from the top: shape, terrain, material, slide speed.
  return (*window.stage().map_cells)[row * window.stage().map_width + column];
}

// Selects cell (2, 10) with a click on the map.
void SelectCell(MapWindow& map) {
  // Adding 8 aims at the middle of a 16 pixel cell, here (40, 168), where no object of TableStage
  // stands; a hit on an object would give selection mode 2 instead of 1.
  map.ClickMap(16 * 2 + 8, 16 * 10 + 8);
  ASSERT_EQ(map.w().selection().selection_mode, 1);
}

// Chooses a row of the current tab's list with a click on it.
void ChooseRow(MapWindow& map, int row) {
  QTableView* list = map.object_list();
  const QModelIndex index = list->model()->index(row, 0);
  ASSERT_TRUE(index.isValid());
  // Scrolling comes before the rectangle is taken, because visualRect depends on the scroll
  // position and a row out of view could not be clicked.
  list->scrollTo(index);
  const QRect rect = list->visualRect(index);
  // The rectangle is in the viewport's coordinates, not the table's, so the click has to go to the
  // viewport.
  ClickAt(list->viewport(), QPoint(rect.left() + 10, rect.center().y()));
  ASSERT_EQ(map.w().selection().selection_mode, 2);
}

// act and check get the same window one after the other, so check sees the state that act left.
struct MainCase {
  const char* name;
  std::function<void(MapWindow&)> act;
  std::function<void(MapWindow&)> check;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const MainCase& c, std::ostream* os) { *os << c.name; }

// EXPECT is used because ASSERT needs a function that returns void; the id in the message tells
// which control was not found.
QWidget* Control(MapWindow& map, int id) {
  QWidget* widget = map.w().control<QWidget>(id);
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}
QComboBox* Combo(MapWindow& map, int id) { return map.w().control<QComboBox>(id); }

// Built at the first call, so it does not depend on the order in which globals are set up.
// Expected values follow from TableStage and from a new window per case. The open case counts 2
// requests because one was already made to load the stage, before the click.
const std::vector<MainCase>& MainCases() {
  static const std::vector<MainCase> cases = {
      {"OpenAsksForAFile", [](MapWindow& m) { Click(Control(m, kIdOpenStage)); },
       [](MapWindow& m) { EXPECT_EQ(m.services.open_requests.size(), 2u); }},
      {"SaveAsksForAName", [](MapWindow& m) { Click(Control(m, kIdSaveStage)); },
       [](MapWindow& m) { EXPECT_EQ(m.services.save_requests.size(), 1u); }},
      {"TestDoesNothing", [](MapWindow& m) { Click(Control(m, kIdTest)); },
       [](MapWindow& m) {
         EXPECT_EQ(m.w().stage(), TableStage());
         EXPECT_EQ(m.services.dialogs_run, 0);
         EXPECT_TRUE(m.services.save_requests.empty());
       }},
      {"StageSettingsOpensItsDialog", [](MapWindow& m) { Click(Control(m, kIdStageSettings)); },
       [](MapWindow& m) { EXPECT_EQ(m.services.dialogs_run, 1); }},
      {"ScreenshotAsksForABitmapName", [](MapWindow& m) { Click(Control(m, kIdScreenshot)); },
       [](MapWindow& m) {
         // The size is asserted first so that index 0 exists. The filter tells this request from a
         // stage save, which goes into the same list.
         ASSERT_EQ(m.services.save_requests.size(), 1u);
         EXPECT_TRUE(m.services.save_requests[0].filter.startsWith("Bitmap"));
       }},
      {"AboutOpensTheAboutBox", [](MapWindow& m) { Click(Control(m, kIdAbout)); },
       [](MapWindow& m) { EXPECT_EQ(m.services.dialogs_run, 1); }},
      {"ShowBoxesUnticks", [](MapWindow& m) { Click(Control(m, kIdShowBoxes)); },
       [](MapWindow& m) { EXPECT_FALSE(m.w().display_options().boxes); }},
      {"ShowSpritesUnticks", [](MapWindow& m) { Click(Control(m, kIdShowSprites)); },
       [](MapWindow& m) { EXPECT_FALSE(m.w().display_options().markers); }},
      {"ShowMovingTerrainUnticks", [](MapWindow& m) { Click(Control(m, kIdShowMovingTerrain)); },
       [](MapWindow& m) { EXPECT_FALSE(m.w().display_options().moving_terrain); }},
      {"DisplayModePicksTheAppearanceView",
       [](MapWindow& m) { PickComboEntry(Combo(m, kIdDisplayMode), 1); },
       [](MapWindow& m) {
         EXPECT_TRUE(m.w().display_options().appearance);
         // An empty string means that no pixel differs: the view after the switch must equal one
         // drawn from scratch, with nothing of the former mode left on screen.
         EXPECT_EQ(FirstPixelDifference(m.ScreenView(), m.FullRedrawView()), "");
       }},
      {"ApplyStoresTheTypedSlideSpeed",
       [](MapWindow& m) {
         // A cell has to be selected first, since Apply writes to the selected one. The typed 5
         // must end up in the low byte of cell (2, 10).
         SelectCell(m);
         ClickAndType(Control(m, kIdCellSlideSpeed), "5");
         Click(Control(m, kIdApplyCell));
       },
       [](MapWindow& m) { EXPECT_EQ(CellOf(m.w(), 2, 10) & 0xFF, 5u); }},
      {"ShapeEntryPickedAndApplied",
       [](MapWindow& m) {
         SelectCell(m);
         PickComboEntry(Combo(m, kIdCellShape), 40);
         Click(Control(m, kIdApplyCell));
       },
       [](MapWindow& m) {
         EXPECT_EQ(CellOf(m.w(), 2, 10) >> 24, CodeOf(Combo(m, kIdCellShape), 40));
         // The line above follows whatever the label says; the literal also fixes the code, so a
         // shifted list fails here.
         EXPECT_EQ(CellOf(m.w(), 2, 10) >> 24, 40u);
       }},
      {"TerrainEntryPickedAndApplied",
       [](MapWindow& m) {
         SelectCell(m);
         // Position and code differ in this list: entry 9 has to put 64 into bits 16 to 23. In the
         // material case below, entry 9 has to put 192 into bits 8 to 15.
         PickComboEntry(Combo(m, kIdCellTerrain), 9);
         Click(Control(m, kIdApplyCell));
       },
       [](MapWindow& m) { EXPECT_EQ((CellOf(m.w(), 2, 10) >> 16) & 0xFF, 64u); }},
      {"MaterialEntryPickedAndApplied",
       [](MapWindow& m) {
         SelectCell(m);
         PickComboEntry(Combo(m, kIdCellMaterial), 9);
         Click(Control(m, kIdApplyCell));
       },
       [](MapWindow& m) { EXPECT_EQ((CellOf(m.w(), 2, 10) >> 8) & 0xFF, 192u); }},
      {"BoxEntryPickedAndApplied",
       [](MapWindow& m) {
         SelectCell(m);
         // Boxes have a layer of their own, epmap_cells, in the same row by row order: entry 22
         // has to store 53 at index 402.
         PickComboEntry(Combo(m, kIdCellBox), 22);
         Click(Control(m, kIdApplyCell));
       },
       [](MapWindow& m) { EXPECT_EQ((*m.w().stage().epmap_cells)[10 * 40 + 2], 53u); }},
      {"UpMovesTheChosenFoe",
       [](MapWindow& m) {
         // The foes have kinds 1, 2, 3. Moving row 1 up makes them 2, 1, 3, so kind 2 is at index
         // 0; moving row 0 down, in the next case, gives the same order.
         ChooseRow(m, 1);
         Click(Control(m, kIdMoveObjectUp));
       },
       [](MapWindow& m) { EXPECT_EQ((*m.w().stage().foes)[0].kind, 2u); }},
      {"DownMovesTheChosenFoe",
       [](MapWindow& m) {
         ChooseRow(m, 0);
         Click(Control(m, kIdMoveObjectDown));
       },
       [](MapWindow& m) { EXPECT_EQ((*m.w().stage().foes)[1].kind, 1u); }},
      {"EditOpensTheEditor",
       [](MapWindow& m) {
         ChooseRow(m, 0);
         // The script is queued before the click because the editor runs inside it. With an empty
         // act and false as the last argument nothing is edited and the dialog is cancelled, so
         // the stage must stay equal.
         ScriptEditor(m.services, {}, false);
         Click(Control(m, kIdEditObject));
       },
       [](MapWindow& m) {
         EXPECT_EQ(m.services.dialogs_run, 1);
         EXPECT_EQ(m.w().stage(), TableStage());
       }},
      {"AddAppendsAFoe",
       [](MapWindow& m) {
         // With no further arguments the editor is accepted as it opens. Adding needs no chosen
         // row; the count goes from 3 to 4.
         ScriptEditor(m.services);
         Click(Control(m, kIdAddObject));
       },
       [](MapWindow& m) { EXPECT_EQ(m.w().stage().foe_count(), 4u); }},
      {"DeleteRemovesTheChosenFoe",
       [](MapWindow& m) {
         ChooseRow(m, 0);
         Click(Control(m, kIdDeleteObject));
       },
       [](MapWindow& m) {
         // Kinds 2 and 3 remain, so kind 2 in front shows that the chosen row went and not
         // another.
         ASSERT_EQ(m.w().stage().foe_count(), 2u);
         EXPECT_EQ((*m.w().stage().foes)[0].kind, 2u);
       }},
      {"DoubleClickOnARowEditsIt",
       [](MapWindow& m) {
         // The title can be read only while the dialog is up, so the expectation sits in the
         // script. Its number is the row index counted from 0: the second row gives 1.
         ScriptEditor(m.services, [](CDlgOO& dialog) {
           EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑怪物1"));
         });
         QTableView* list = m.object_list();
         const QRect rect = list->visualRect(list->model()->index(1, 0));
         DoubleClickAt(list->viewport(), QPoint(rect.left() + 10, rect.center().y()));
       },
       [](MapWindow& m) { EXPECT_EQ(m.services.dialogs_run, 1); }},
      {"ClickOnTheMapSelectsTheCell", [](MapWindow& m) { SelectCell(m); },
       [](MapWindow& m) {
         EXPECT_EQ(m.w().selection().selected_cell_x, 2u);
         EXPECT_EQ(m.w().selection().selected_cell_y, 10u);
         EXPECT_EQ(InspectorText(m.w(), kIdCellPosition), "(2,10)");
       }},
      {"ClickOnAnObjectSelectsIt", [](MapWindow& m) { m.ClickMap(100, 140); },
       [](MapWindow& m) {
         // (100, 140) is the position of the first boss. Selecting an object on the map also has
         // to switch the tab, so that the list shows its kind.
         EXPECT_EQ(m.w().selection().selection_mode, 2);
         EXPECT_EQ(m.w().selection().selected_object_kind, kTabBoss);
         EXPECT_EQ(m.w().selection().selected_object_index, 0);
         EXPECT_EQ(m.object_tabs()->currentIndex(), int{kTabBoss});
       }},
  };
  return cases;
}

class MainWindowByMouse : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainWindowByMouse, DoesWhatTheControlSays) {
  MapWindow map(TableStage());
  // Shown before act, because the clicks need controls that are laid out and visible.
  map.Show();
  GetParam().act(map);
  GetParam().check(map);
}

// The suffix becomes part of the test's name, so names in the table must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, MainWindowByMouse, ::testing::ValuesIn(MainCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each tab clicked on the tab bar shows its kind's rows.
TEST(MainWindowByMouse, EveryTabShowsItsKind) {
  Stage stage = TableStage();
  // TableStage adds nothing to the list of the sixth tab; two records give it a row count unlike
  // the other five.
  stage.subsection3 = std::vector<SubSection3Record>(2);
  stage = fixture::Canonicalised(stage);
  MapWindow map(stage);
  map.Show();
  const int rows[6] = {3, 3, 3, 3, 3, 2};
  // Covers all six tabs once, and no tab follows its neighbour on the bar, so a click that lands
  // one tab off is not hidden by the tab before it.
  for (int tab : {3, 1, 5, 0, 4, 2}) {
    ClickTab(map.object_tabs(), tab);
    EXPECT_EQ(map.object_tabs()->currentIndex(), tab);
    EXPECT_EQ(map.object_list()->model()->rowCount(), rows[tab]) << tab;
  }
}

// The object editor of each kind: entries picked, boxes ticked and texts typed with the mouse and
// keyboard, then OK clicked; the record shows each change.
struct EditorCase {
  const char* name;
  ObjectTab tab;
  // Runs inside the open editor in both the OK and the cancel test, so an expectation placed in it
  // must hold in both.
  std::function<void(CDlgOO&)> act;
  std::function<void(const Stage&)> check;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

QComboBox* EditorCombo(CDlgOO& dialog, int id) {
  auto* combo = platform::Control<QComboBox>(&dialog, id);
  EXPECT_NE(combo, nullptr) << id;
  return combo;
}

const std::vector<EditorCase>& EditorCases() {
  static const std::vector<EditorCase> cases = {
      {"FoeKindPositionAndGroup", kTabFoe,
       [](CDlgOO& d) {
         // The pixel lists move the object inside its 16 pixel cell. The foe at (40, 200) is in
         // cell (2, 12), which starts at (32, 192), so entries 7 and 3 give (39, 195).
         PickComboEntry(EditorCombo(d, kEditorKindList), 5);
         PickComboEntry(EditorCombo(d, kEditorXPixel), 7);
         PickComboEntry(EditorCombo(d, kEditorYPixel), 3);
         // Entry 0 of the group list stands for no group, stored as -1, so entry n stores n - 1
         // and entry 4 gives 3.
         PickComboEntry(EditorCombo(d, kEditorGroupList), 4);
       },
       [](const Stage& s) {
         const FoeRecord& foe = (*s.foes)[0];
         EXPECT_EQ(foe.kind, 5u);
         EXPECT_EQ(foe.x, 32u + 7);
         EXPECT_EQ(foe.y, 192u + 3);
         EXPECT_EQ(foe.group, 3);
       }},
      {"FoeSizesBehaviourAndSuperAbility", kTabFoe,
       [](CDlgOO& d) {
         PickComboEntry(EditorCombo(d, kFoeSize), 2);
         PickComboEntry(EditorCombo(d, kFoeSizeEx), 4);
         ClickAndType(EditorCombo(d, kFoeBehaviourSet), "77");
         Click(platform::Control<QWidget>(&d, kFoeSuperAbility));
       },
       [](const Stage& s) {
         const FoeRecord& foe = (*s.foes)[0];
         EXPECT_EQ(foe.size, 2u);
         EXPECT_EQ(foe.size_ex, 4u);
         EXPECT_EQ(foe.behaviour_set, 77);
         EXPECT_EQ(foe.has_super_ability, 1u);
       }},
      {"EventPointWordTyped", kTabEventPoint,
       [](CDlgOO& d) {
         // Words can be typed in both notations: 0x1f is read as hexadecimal, 31, and 25 without a
         // prefix as decimal.
         ClickAndType(EditorCombo(d, kEventPointWords[0]), "0x1f");
         ClickAndType(EditorCombo(d, kEventPointWords[12]), "25");
         // The group list of an event point is disabled: a click on it changes nothing.
         Click(EditorCombo(d, kEditorGroupList));
       },
       [](const Stage& s) {
         EXPECT_EQ((*s.eps)[0].xC, 0x1Fu);
         EXPECT_EQ((*s.eps)[0].x3C, 25u);
       }},
      {"SupplyMovementAndVariant", kTabSupply,
       [](CDlgOO& d) {
         PickComboEntry(EditorCombo(d, kSupplyMovement), 3);
         PickComboEntry(EditorCombo(d, kSupplyVariant), 12);
         // The supply starts in group 1, so the -1 stored for entry 0 is a visible change.
         PickComboEntry(EditorCombo(d, kEditorGroupList), 0);
       },
       [](const Stage& s) {
         const SupplyRecord& supply = (*s.supplies)[0];
         EXPECT_EQ(supply.movement, 3u);
         EXPECT_EQ(supply.variant, 12u);
         EXPECT_EQ(supply.group, -1);
       }},
      {"SupplyKindRefillsTheVariants", kTabSupply,
       [](CDlgOO& d) {
         // The kind is picked first because changing it refills the variant list: 6 entries for
         // kind 9, against at least 13 for kind 3, where the case above picks entry 12. Entry 5 is
         // then the last one.
         PickComboEntry(EditorCombo(d, kEditorKindList), 9);
         EXPECT_EQ(EditorCombo(d, kSupplyVariant)->count(), 6);
         PickComboEntry(EditorCombo(d, kSupplyVariant), 5);
       },
       [](const Stage& s) {
         EXPECT_EQ((*s.supplies)[0].kind, 9u);
         EXPECT_EQ((*s.supplies)[0].variant, 5u);
       }},
      {"BossSuperAbilityAndWords", kTabBoss,
       [](CDlgOO& d) {
         Click(platform::Control<QWidget>(&d, kBossSuperAbility));
         // The value is above 2147483647, so it must be read as an unsigned 32 bit number.
         ClickAndType(EditorCombo(d, kBossX1C), "0xABCDEF12");
       },
       [](const Stage& s) {
         EXPECT_EQ((*s.bosses)[0].has_super_ability, 1u);
         EXPECT_EQ((*s.bosses)[0].x1C, 0xABCDEF12u);
       }},
      {"SpecialItemReappearsAndJoinsAGroup", kTabSpcobj,
       [](CDlgOO& d) {
         Click(platform::Control<QWidget>(&d, kSpcobjCanReappear));
         ClickAndType(platform::Control<QWidget>(&d, kSpcobjSerial), "42");
         PickComboEntry(EditorCombo(d, kEditorGroupList), 3);
       },
       [](const Stage& s) {
         EXPECT_EQ((*s.spcobjs)[0].can_reappear, 1u);
         EXPECT_EQ((*s.spcobjs)[0].serial, 42);
         EXPECT_EQ((*s.spcobjs)[0].group, 2);
       }},
  };
  return cases;
}

class EditorByMouse : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorByMouse, OkStoresWhatWasChosen) {
  MapWindow map(TableStage());
  map.Show();
  // The tab comes before the row because the list holds only the current tab's kind. Row 0 is the
  // record that the checks read at index 0.
  ClickTab(map.object_tabs(), GetParam().tab);
  ChooseRow(map, 0);
  ScriptEditor(map.services, GetParam().act);
  Click(map.w().control<QWidget>(kIdEditObject));
  // Stops if the editor did not open: act would not have run, and check would read an untouched
  // record.
  ASSERT_EQ(map.services.dialogs_run, 1);
  GetParam().check(map.w().stage());
}

TEST_P(EditorByMouse, CancelStoresNothing) {
  MapWindow map(TableStage());
  map.Show();
  ClickTab(map.object_tabs(), GetParam().tab);
  ChooseRow(map, 0);
  ScriptEditor(map.services, GetParam().act, false);
  Click(map.w().control<QWidget>(kIdEditObject));
  // Without this, a dialog that did not open would pass too, as the stage would also be unchanged.
  ASSERT_EQ(map.services.dialogs_run, 1);
  EXPECT_EQ(map.w().stage(), TableStage());
}

INSTANTIATE_TEST_SUITE_P(Controls, EditorByMouse, ::testing::ValuesIn(EditorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The stage settings dialog and the about box, with the mouse.
TEST(StageSettingsByMouse, PickedNameAndTypedIdsAreStoredOnOk) {
  MapWindow map(TableStage());
  map.Show();
  map.services.dialog_scripts.push_back([](QDialog& dialog) {
    auto* names = platform::Control<QComboBox>(&dialog, kIdBgmName);
    PickComboEntry(names, 0);
    ClickAndType(platform::Control<QWidget>(&dialog, kIdBackgroundId), "12");
    ClickAndType(platform::Control<QWidget>(&dialog, kIdGraphicSet), "34");
    Click(platform::Control<QWidget>(&dialog, kIdOk));
  });
  Click(map.w().control<QWidget>(kIdStageSettings));
  EXPECT_EQ(map.w().stage().bgm_name, std::string("BGM_LP_BOSSMAE1"));
  EXPECT_EQ(map.w().stage().background_id, 12u);
  EXPECT_EQ(map.w().stage().graphic_set, 34u);
}

TEST(StageSettingsByMouse, CancelKeepsTheStage) {
  MapWindow map(TableStage());
  map.Show();
  map.services.dialog_scripts.push_back([](QDialog& dialog) {
    PickComboEntry(platform::Control<QComboBox>(&dialog, kIdBgmName), 3);
    ClickAndType(platform::Control<QWidget>(&dialog, kIdBackgroundId), "12");
    Click(platform::Control<QWidget>(&dialog, kIdCancel));
    EXPECT_FALSE(dialog.isVisible());
  });
  Click(map.w().control<QWidget>(kIdStageSettings));
  EXPECT_EQ(map.w().stage(), TableStage());
}

TEST(StageSettingsByMouse, OkOnAnIdOutOfRangeShowsTheMessageAndStaysOpen) {
  MapWindow map(TableStage());
  map.Show();
  map.services.dialog_scripts.push_back([](QDialog& dialog) {
    // This is 2^32 + 1, which would wrap to the valid id 1 in 32 bits; it has to be refused by its
    // full value.
    ClickAndType(platform::Control<QWidget>(&dialog, kIdBackgroundId), "4294967297");
    Click(platform::Control<QWidget>(&dialog, kIdOk));
    EXPECT_TRUE(dialog.isVisible());
    // The refusal leaves the dialog open, so the script closes it to let the click that opened it
    // return.
    Click(platform::Control<QWidget>(&dialog, kIdCancel));
  });
  Click(map.w().control<QWidget>(kIdStageSettings));
  ASSERT_EQ(map.services.messages.size(), 1u);
  EXPECT_EQ(map.services.messages[0], QStringLiteral("无效背景编号"));
  EXPECT_EQ(map.w().stage(), TableStage());
}

TEST(AboutBoxByMouse, OkClosesIt) {
  MapWindow map(TableStage());
  map.Show();
  // Set only by the script, so the test also fails if the box does not open. The captured
  // reference stays valid because the box runs within the click below.
  bool closed = false;
  map.services.dialog_scripts.push_back([&closed](QDialog& dialog) {
    Click(platform::Control<QWidget>(&dialog, kIdOk));
    // Both parts are needed, since a rejected box would be hidden as well.
    closed = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
  });
  Click(map.w().control<QWidget>(kIdAbout));
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quillmere::testing
