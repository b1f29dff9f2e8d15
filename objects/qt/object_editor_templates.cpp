#include "objects/qt/object_editor_templates.h"

#include "objects/object_editor.h"
#include "platform/template_dialog.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

namespace quillmere {
namespace {

using platform::ControlKind;
using platform::DialogTemplate;
using K = ControlKind;
namespace s = platform;

// The labels of the panels have no id of their own.
constexpr int kNoId = -1;

constexpr uint32_t kComboStyle = s::kTabStop | s::kVScroll;
constexpr uint32_t kEditStyle = s::kTabStop | s::kBorder | s::kAutoHScroll;

platform::ControlTemplate Label(const char* text, platform::DluRect rect) {
  return {kNoId, K::kStatic, text, s::kStyleNone, rect};
}
platform::ControlTemplate Combo(int id, platform::DluRect rect) {
  return {id, K::kDropDownCombo, "", kComboStyle, rect};
}
platform::ControlTemplate Check(int id, const char* text, platform::DluRect rect) {
  return {id, K::kAutoCheckBox, text, s::kTabStop, rect};
}

DialogTemplate MakeEventPointPanel() {
  DialogTemplate panel{kEventPointPanel, "", "宋体", 9, 194, 86, s::kDialogNone, {}};
  // The thirteen words 0x0C to 0x3C, two pairs to a row: even words on the left, odd on the right.
  for (std::size_t w = 0; w < kEventPointWords.size(); ++w) {
    char label[8];
    std::snprintf(label, sizeof label, "x%zX", 0x0C + 4 * w);
    // Each field is 76 units wide, room for "0x" and eight digits of the widest kind.
    const int x = (w % 2 == 0) ? 0 : 100;
    const int y = static_cast<int>(w / 2) * 12;
    panel.controls.push_back({kNoId, K::kStatic, label, s::kStyleNone, {x, y, 18, 12}});
    panel.controls.push_back(Combo(kEventPointWords[w], {x + 18, y, 76, 12}));
  }
  return panel;
}

}  // namespace

const DialogTemplate& ObjectEditorTemplate() {
  static const DialogTemplate kTemplate{
      kObjectEditorTemplate,
      "",
      "MS Shell Dlg",
      8,
      220,
      183,
      s::kDialogFixedFrame,
      {
          {s::kIdOk, K::kDefPushButton, "OK", s::kTabStop, {114, 162, 50, 14}},
          {s::kIdCancel, K::kPushButton, "キャンセル", s::kTabStop, {168, 162, 50, 14}},
          {1058, K::kStatic, "種類", s::kStyleNone, {6, 6, 24, 12}},
          {kEditorKindList, K::kDropDownList, "", kComboStyle, {30, 6, 180, 12}},
          {1059, K::kStatic, "X座標", s::kStyleNone, {12, 24, 30, 12}},
          {kEditorXCell, K::kEdit, "", kEditStyle, {42, 24, 36, 12}},
          {kEditorXPixel, K::kDropDownList, "", kComboStyle, {78, 24, 30, 12}},
          {1062, K::kStatic, "Y座標", s::kStyleNone, {114, 24, 30, 12}},
          {kEditorYCell, K::kEdit, "", kEditStyle, {144, 24, 36, 12}},
          {kEditorYPixel, K::kDropDownList, "", kComboStyle, {180, 24, 30, 12}},
          {1066, K::kStatic, "関連動的グループ", s::kStyleNone, {12, 42, 62, 12}},
          {kEditorGroupList, K::kDropDownList, "", kComboStyle, {74, 42, 36, 12}},
      }};
  return kTemplate;
}

const DialogTemplate* ObjectPanelTemplate(ObjectTab kind) {
  static const DialogTemplate kFoe{
      kFoePanel,
      "",
      "MS UI GOTHIC",
      9,
      202,
      50,
      s::kDialogNone,
      {
          // The number fields are 68 units wide, room for ten digits; the second column moves
          // right to make it, and its labels and the check box get the room their texts need.
          Label("状態", {0, 0, 18, 12}),
          Combo(kFoeBehaviourSet, {18, 0, 68, 12}),
          Check(kFoeSuperAbility, "スーパー能力を持つ", {90, 0, 86, 12}),
          Label("x8", {0, 18, 18, 12}),
          Combo(kFoeX8, {18, 18, 68, 12}),
          Label("xC", {0, 30, 18, 12}),
          Combo(kFoeXC, {18, 30, 68, 12}),
          Label("大きさ(異次元)", {90, 18, 51, 12}),
          Combo(kFoeSize, {141, 18, 60, 12}),
          Label("大きさ(EX)", {90, 30, 51, 12}),
          Combo(kFoeSizeEx, {141, 30, 60, 12}),
      }};
  static const DialogTemplate kEventPoint = MakeEventPointPanel();
  static const DialogTemplate kSupply{kSupplyPanel,
                                      "",
                                      "宋体",
                                      9,
                                      140,
                                      32,
                                      s::kDialogNone,
                                      {
                                          Label("状態", {0, 0, 18, 12}),
                                          Combo(kSupplyMovement, {18, 0, 120, 12}),
                                          Label("種類", {0, 18, 18, 12}),
                                          Combo(kSupplyVariant, {18, 18, 120, 12}),
                                      }};
  static const DialogTemplate kBoss{
      kBossPanel,
      "",
      "MS UI GOTHIC",
      9,
      194,
      44,
      s::kDialogNone,
      {
          // Fields 76 units wide, room for "0x" and eight digits of the widest kind.
          Label("x4", {0, 0, 18, 12}),
          Combo(kBossX4, {18, 0, 76, 12}),
          Label("x8", {100, 0, 18, 12}),
          Combo(kBossX8, {118, 0, 76, 12}),
          Label("xC", {0, 12, 18, 12}),
          Combo(kBossXC, {18, 12, 76, 12}),
          Check(kBossSuperAbility, "スーパー能力を持つ?", {100, 12, 88, 12}),
          Label("x1C", {0, 24, 18, 12}),
          Combo(kBossX1C, {18, 24, 76, 12}),
      }};
  static const DialogTemplate kSpcobj{
      kSpcobjPanel,
      "",
      "宋体",
      9,
      110,
      32,
      s::kDialogNone,
      {
          Label("运行时编号", {0, 0, 42, 12}),
          {kSpcobjSerial, K::kEdit, "", kEditStyle, {48, 0, 60, 12}},
          Check(kSpcobjCanReappear, "可重现", {0, 18, 54, 12}),
      }};
  static const std::array<const DialogTemplate*, kObjectKindCount> kPanels = {
      &kFoe, &kEventPoint, &kSupply, &kBoss, &kSpcobj};
  return IsObjectKind(kind) ? kPanels[static_cast<std::size_t>(kind)] : nullptr;
}

}  // namespace quillmere
