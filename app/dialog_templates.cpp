/*
 * Describes three dialogs as plain data: the main window, the about box and the stage settings.
 * Each function hands out one table of caption, font, size, frame style and controls;
 * platform::BuildDialog turns such a table into widgets, and the dialog class then finds them by
 * control id. A control that code looks up must therefore keep its id and a kind that matches the
 * widget type asked for. Rectangles are x, y, width and height in dialog units, so positions
 * follow the template's font rather than pixels.
 */
#include "app/dialog_templates.h"

#include "app/control_ids.h"

namespace quillmere {

using platform::ControlKind;
using platform::DialogTemplate;
using K = ControlKind;
namespace s = platform;

// The table is built on the first call and the same object is returned from then on, so a caller
// may hold the reference until the program ends. A function-local static is initialised once even
// if several threads make the first call together.
const DialogTemplate& MainDialogTemplate() {
  // Positions are set by hand, so moving one control means checking its neighbours. The horizontal
  // bar runs from x 156 for 312 units to 468, and the vertical bar from y 42 for 160 units to 202;
  // these edges bound the map view. The object list lies inside the tab control, 6 units from its
  // left, right and bottom edges, with 18 units left above it for the tabs. The inspector rows
  // step by 12 units while their combos are 120 high, so a combo's height takes in its dropped
  // list.
  static const DialogTemplate kTemplate{
      kMainDialogTemplate,
      "Quillmere - ステージエディタ",
      "MS UI GOTHIC",
      9,
      619,
      349,
      s::kDialogFixedFrame,
      {
          // Left column: commands and the load log.
          {kIdOpenStage, K::kPushButton, "ステージを開く", s::kTabStop, {6, 6, 64, 18}},
          {kIdSaveStage, K::kPushButton, "ステージを保存", s::kTabStop, {74, 6, 64, 18}},
          {kIdTest, K::kPushButton, "テスト", s::kTabStop, {6, 28, 64, 12}},
          {kIdStageSettings, K::kPushButton, "ステージ設定", s::kTabStop, {74, 28, 64, 12}},
          {kIdLoadLog,
           K::kEdit,
           "",
           s::kTabStop | s::kMultiLine | s::kReadOnly | s::kVScroll | s::kBorder,
           {6, 48, 132, 296}},
          // Top strip: display options.
          {kIdDisplayModeLabel, K::kStatic, "表示：", s::kStyleNone, {144, 10, 24, 10}},
          {kIdDisplayMode, K::kDropDownList, "", s::kTabStop | s::kVScroll, {168, 8, 44, 60}},
          {kIdShowBoxes, K::kAutoCheckBox, "オブジェクト表示", s::kTabStop, {216, 3, 78, 12}},
          {kIdShowSprites, K::kAutoCheckBox, "スプライト表示", s::kTabStop, {216, 16, 78, 12}},
          {kIdShowMovingTerrain,
           K::kAutoCheckBox,
           "動く地形を表示?",
           s::kTabStop,
           {298, 9, 76, 12}},
          {kIdScreenshot, K::kPushButton, "スクリーンショット", s::kTabStop, {378, 2, 86, 14}},
          {kIdRendererWarning, K::kStatic, "??未能解?的数据", s::kSunken, {378, 16, 84, 14}},
          {kIdAbout, K::kPushButton, "バージョン情報", s::kTabStop, {548, 2, 66, 14}},
          // The map view lies in the rectangle the two bars bound: x 156 to 468, y 42 to 202.
          {kIdHorizontalBar, K::kHorizontalScrollBar, "", s::kStyleNone, {156, 30, 312, 12}},
          {kIdVerticalBar, K::kVerticalScrollBar, "", s::kStyleNone, {144, 42, 12, 160}},
          // Object panel.
          {kIdObjectTabs, K::kTabControl, "", s::kStyleNone, {144, 208, 324, 136}},
          {kIdObjectList,
           K::kListView,
           "",
           s::kTabStop | s::kSingleSelection | s::kShowSelectionAlways | s::kBorder | s::kNoSort,
           {150, 226, 312, 112}},
          {kIdMoveObjectUp, K::kPushButton, "↑", s::kTabStop, {468, 186, 36, 12}},
          {kIdMoveObjectDown, K::kPushButton, "↓", s::kTabStop, {468, 204, 36, 12}},
          {kIdEditObject, K::kPushButton, "編集", s::kTabStop, {468, 222, 36, 12}},
          {kIdAddObject, K::kPushButton, "追加", s::kTabStop, {468, 240, 36, 12}},
          {kIdDeleteObject, K::kPushButton, "削除", s::kTabStop, {468, 258, 36, 12}},
          // Cell inspector.
          {kIdPropertyGroup, K::kGroupBox, "プロパティ", s::kStyleNone, {474, 18, 144, 144}},
          {kIdCellPosition,
           K::kEdit,
           "",
           s::kTabStop | s::kReadOnly | s::kBorder,
           {480, 30, 76, 12}},
          {kIdApplyCell,
           K::kPushButton,
           "変更を保存",
           s::kTabStop | s::kDisabled,
           {560, 30, 52, 12}},
          {kIdCellShapeLabel, K::kStatic, "地形", s::kStyleNone, {476, 50, 40, 10}},
          {kIdCellShape, K::kDropDownCombo, "", s::kTabStop | s::kVScroll, {516, 48, 100, 120}},
          {kIdCellTerrainLabel, K::kStatic, "判定", s::kStyleNone, {476, 62, 40, 10}},
          {kIdCellTerrain, K::kDropDownCombo, "", s::kTabStop | s::kVScroll, {516, 60, 100, 120}},
          {kIdCellMaterialLabel, K::kStatic, "材質", s::kStyleNone, {476, 74, 40, 10}},
          {kIdCellMaterial, K::kDropDownCombo, "", s::kTabStop | s::kVScroll, {516, 72, 100, 120}},
          {kIdCellSlideSpeedLabel, K::kStatic, "滑る速度", s::kStyleNone, {476, 86, 40, 10}},
          {kIdCellSlideSpeed,
           K::kEdit,
           "",
           s::kTabStop | s::kBorder | s::kAutoHScroll,
           {516, 84, 96, 12}},
          {kIdCellSubMap0Label, K::kStatic, "装飾見た目", s::kStyleNone, {476, 104, 40, 10}},
          {kIdCellSubMap0,
           K::kEdit,
           "",
           s::kTabStop | s::kBorder | s::kAutoHScroll,
           {516, 102, 96, 12}},
          {kIdCellSubMap1Label, K::kStatic, "前景", s::kStyleNone, {476, 116, 40, 10}},
          {kIdCellSubMap1,
           K::kEdit,
           "",
           s::kTabStop | s::kBorder | s::kAutoHScroll,
           {516, 114, 96, 12}},
          {kIdCellSubMap2Label, K::kStatic, "背景", s::kStyleNone, {476, 128, 40, 10}},
          {kIdCellSubMap2,
           K::kEdit,
           "",
           s::kTabStop | s::kBorder | s::kAutoHScroll,
           {516, 126, 96, 12}},
          {kIdCellBoxLabel, K::kStatic, "オブジェクト", s::kStyleNone, {476, 146, 40, 10}},
          {kIdCellBox, K::kDropDownCombo, "", s::kTabStop | s::kVScroll, {516, 144, 100, 120}},
      }};
  return kTemplate;
}

// Hands out a single shared table, which CDlgAbout passes to BuildDialog before it looks up any
// control.
const DialogTemplate& AboutDialogTemplate() {
  // The icon and label 1011 start empty because CDlgAbout supplies the pixmap and the credit text
  // at run time. The text block ends at y 3 + 34 = 37 and the credit row starts at 38, so a longer
  // block needs that row moved down. The second credit label has id 1027, which the main window
  // also uses for a label: ids are distinct within a template, not across them.
  static const DialogTemplate kTemplate{
      kAboutDialogTemplate,
      "バージョン情報",
      "MS GOTHIC",
      9,
      240,
      50,
      s::kDialogFixedFrame,
      {
          {kIdAboutIcon, K::kIcon, "", s::kStyleNone, {8, 6, 21, 20}},
          {kIdAboutText,
           K::kStatic,
           "Quillmere v1.9\nWii ステージエディタ\n(C) Quillmere contributors",
           s::kStyleNone,
           {36, 3, 150, 34}},
          {kIdAboutCredit, K::kStatic, "", s::kStyleNone, {36, 38, 50, 10}},
          {kIdAboutCredit2, K::kStatic, "Quillmere contributors", s::kStyleNone, {88, 38, 96, 10}},
          {kIdOk, K::kDefPushButton, "OK", s::kTabStop, {190, 32, 44, 14}},
      }};
  return kTemplate;
}

// Hands out a single shared table; it holds no stage values, which CDlgMappro writes into the
// controls when it is first shown.
const DialogTemplate& StageSettingsTemplate() {
  // Fields end at x 54 + 126 = 180, and so does the Cancel button at 130 + 50, leaving the same
  // margin of 8 as on the left. Labels sit 3 units below the top of their field to line up with
  // its text.
  static const DialogTemplate kTemplate{
      kStageSettingsTemplate,
      "ステージ設定",
      "MS UI GOTHIC",
      9,
      188,
      93,
      s::kDialogFixedFrame,
      {
          {kIdBackgroundIdLabel, K::kStatic, "背景ID", s::kStyleNone, {8, 11, 44, 10}},
          {kIdBackgroundId,
           K::kEdit,
           "",
           s::kTabStop | s::kAutoHScroll | s::kBorder,
           {54, 8, 126, 14}},
          {kIdGraphicSetLabel, K::kStatic, "地形表示ID", s::kStyleNone, {8, 31, 44, 10}},
          {kIdGraphicSet,
           K::kEdit,
           "",
           s::kTabStop | s::kAutoHScroll | s::kBorder,
           {54, 28, 126, 14}},
          {kIdBgmNameLabel, K::kStatic, "BGM", s::kStyleNone, {8, 51, 44, 10}},
          {kIdBgmName,
           K::kDropDownCombo,
           "",
           s::kTabStop | s::kSorted | s::kVScroll,
           {54, 48, 126, 120}},
          {kIdOk, K::kDefPushButton, "OK", s::kTabStop, {74, 72, 50, 14}},
          {kIdCancel, K::kPushButton, "キャンセル", s::kTabStop, {130, 72, 50, 14}},
      }};
  return kTemplate;
}

}  // namespace quillmere
