// The ids of the controls of the main window (template 102), the about box (138) and the stage
// settings dialog (143). A control's object name is its id in decimal.
#pragma once

#include "platform/template_dialog.h"

namespace quillmere {

// Dialog templates.
inline constexpr int kMainDialogTemplate = 102;
inline constexpr int kAboutDialogTemplate = 138;
inline constexpr int kStageSettingsTemplate = 143;

// Buttons every dialog may have.
using platform::kIdCancel;
using platform::kIdOk;

// The main window.
inline constexpr int kIdOpenStage = 1000;         // push button "ステージを開く"
inline constexpr int kIdLoadLog = 1001;           // multi-line read-only edit: the load log
inline constexpr int kIdHorizontalBar = 1002;     // scroll bar along the top of the view
inline constexpr int kIdVerticalBar = 1003;       // scroll bar along the left of the view
inline constexpr int kIdObjectList = 1004;        // list view: the objects of the current tab
inline constexpr int kIdObjectTabs = 1005;        // tab control: the object kind
inline constexpr int kIdDisplayMode = 1006;       // drop-down list "判定" / "見た目"
inline constexpr int kIdDisplayModeLabel = 1007;  // static "表示："
inline constexpr int kIdAbout = 1008;             // push button "バージョン情報"
inline constexpr int kIdShowBoxes = 1012;         // check box "オブジェクト表示"
inline constexpr int kIdRendererWarning = 1013;   // static "??未能解?的数据", hidden
inline constexpr int kIdShowSprites = 1014;       // check box "スプライト表示"
inline constexpr int kIdPropertyGroup = 1015;     // group box "プロパティ"
inline constexpr int kIdCellPosition = 1016;      // read-only edit: "(%u,%u)"
inline constexpr int kIdCellShape = 1017;         // drop-down combo: shape
inline constexpr int kIdCellTerrain = 1018;       // drop-down combo: terrain kind
inline constexpr int kIdCellMaterial = 1019;      // drop-down combo: material
inline constexpr int kIdCellSlideSpeed = 1020;    // edit: slide speed
inline constexpr int kIdCellSubMap0 = 1021;       // edit: SubMap0 word ("装飾見た目")
inline constexpr int kIdCellSubMap1 = 1022;       // edit: SubMap1 word ("前景")
inline constexpr int kIdCellSubMap2 = 1023;       // edit: SubMap2 word ("背景")
inline constexpr int kIdCellBox = 1024;           // drop-down combo: box
inline constexpr int kIdCellShapeLabel = 1025;
inline constexpr int kIdCellTerrainLabel = 1026;
inline constexpr int kIdCellMaterialLabel = 1027;
inline constexpr int kIdCellSlideSpeedLabel = 1028;
inline constexpr int kIdCellSubMap1Label = 1029;
inline constexpr int kIdCellSubMap0Label = 1030;
inline constexpr int kIdSaveStage = 1031;  // push button "ステージを保存"
inline constexpr int kIdApplyCell = 1032;  // push button "変更を保存"
inline constexpr int kIdCellSubMap2Label = 1033;
inline constexpr int kIdCellBoxLabel = 1034;
inline constexpr int kIdScreenshot = 1039;         // push button "スクリーンショット"
inline constexpr int kIdShowMovingTerrain = 1040;  // check box "動く地形を表示?"
inline constexpr int kIdStageSettings = 1049;      // push button "ステージ設定"
inline constexpr int kIdMoveObjectUp = 1050;       // push button "↑"
inline constexpr int kIdMoveObjectDown = 1051;     // push button "↓"
inline constexpr int kIdEditObject = 1052;         // push button "編集"
inline constexpr int kIdAddObject = 1053;          // push button "追加"
inline constexpr int kIdDeleteObject = 1054;       // push button "削除"
inline constexpr int kIdTest = 1055;               // push button "テスト": does nothing

// The about box.
inline constexpr int kIdAboutText = 1009;     // static: name, version, credit line
inline constexpr int kIdAboutIcon = 1010;     // icon: the application icon
inline constexpr int kIdAboutCredit = 1011;   // static: credit text built at run time
inline constexpr int kIdAboutCredit2 = 1027;  // static: credit line

// The stage settings dialog.
inline constexpr int kIdBackgroundId = 1043;       // edit: background id
inline constexpr int kIdGraphicSet = 1044;         // edit: graphic set id
inline constexpr int kIdBgmName = 1045;            // editable sorted combo: BGM name
inline constexpr int kIdBackgroundIdLabel = 1046;  // static "背景ID"
inline constexpr int kIdGraphicSetLabel = 1047;    // static "地形表示ID"
inline constexpr int kIdBgmNameLabel = 1048;       // static "BGM"

// The nine cell inspector controls, in id order.
inline constexpr int kInspectorIds[9] = {kIdCellPosition, kIdCellShape,      kIdCellTerrain,
                                         kIdCellMaterial, kIdCellSlideSpeed, kIdCellSubMap0,
                                         kIdCellSubMap1,  kIdCellSubMap2,    kIdCellBox};

}  // namespace quillmere
