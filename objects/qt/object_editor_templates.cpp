/*
 * Supplies the widget layouts that CDlgOO builds its upper part and its kind panel from. The
 * dialog's own layout is written out by hand, while a panel's controls are generated from the
 * field table of its record type. Every template is a function-local static, made on the first
 * call and kept until the program ends, so callers may hold the references and pointers.
 */
#include "objects/qt/object_editor_templates.h"

#include "fields/record_fields.h"
#include "objects/object_editor.h"
#include "platform/template_dialog.h"

#include <array>
#include <cstddef>
#include <vector>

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

platform::DluRect Rect(const DluBox& box) { return {box.x, box.y, box.width, box.height}; }

// The panel's controls from its kind's field table, in the panel's order: a label and its edit or
// combo box, or a check box with its own text.
template <typename Record>
std::vector<platform::ControlTemplate> PanelControls() {
  // A check box field yields one control, every other field two: three edits and one check box
  // give 3 x 2 + 1 = 7.
  std::vector<platform::ControlTemplate> controls;
  for (const RecordField<Record>* field : PanelFieldsOf<Record>()) {
    const PanelField<Record>& panel = field->panel;
    if (panel.kind == PanelControlKind::kCheck) {
      // The check box draws its own label, so no static text is made and label_box is not used.
      controls.push_back(
          {panel.control.id, K::kAutoCheckBox, panel.label, s::kTabStop, Rect(panel.box)});
      continue;
    }
    controls.push_back({kNoId, K::kStatic, panel.label, s::kStyleNone, Rect(panel.label_box)});
    const bool edit = panel.kind == PanelControlKind::kEdit;
    // The text starts empty; the dialog fills controls by id once they are built.
    controls.push_back({panel.control.id, edit ? K::kEdit : K::kDropDownCombo, "",
                        edit ? kEditStyle : kComboStyle, Rect(panel.box)});
  }
  return controls;
}

// A kind's panel: its template facts (the fields' room is laid out in their table rows).
template <typename Kind>
DialogTemplate MakePanel(const char* font, int width, int height) {
  return {PanelOf(Kind::tab),
          "",
          font,
          9,
          width,
          height,
          s::kDialogNone,
          PanelControls<typename Kind::Record>()};
}

}  // namespace

const DialogTemplate& ObjectEditorTemplate() {
  // Each rectangle is x, y, width, height. OK ends at 114 + 50 = 164 and the next button starts at
  // 168, ending at 218 of the 220 units.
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
  // The first call builds all five panels, whichever kind is asked for.
  static const DialogTemplate kFoe = MakePanel<FoeKind>("MS UI GOTHIC", 202, 50);
  static const DialogTemplate kEventPoint = MakePanel<EventPointKind>("宋体", 194, 86);
  static const DialogTemplate kSupply = MakePanel<SupplyKind>("宋体", 140, 32);
  static const DialogTemplate kBoss = MakePanel<BossKind>("MS UI GOTHIC", 194, 44);
  static const DialogTemplate kSpcobj = MakePanel<SpcobjKind>("宋体", 110, 32);
  // Indexed by the numeric value of ObjectTab, so the order here must follow that enum.
  static const std::array<const DialogTemplate*, kObjectKindCount> kPanels = {
      &kFoe, &kEventPoint, &kSupply, &kBoss, &kSpcobj};
  // The check comes before the indexing, so a value that is no object kind never reaches the
  // array.
  return IsObjectKind(kind) ? kPanels[static_cast<std::size_t>(kind)] : nullptr;
}

}  // namespace quillmere
