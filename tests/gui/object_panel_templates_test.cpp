// The object editor's kind panels, control by control: ids, kinds, texts, styles and rectangles in
// dialog units, in creation (and tab) order.
#include "objects/qt/object_editor_templates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace quillmere {
namespace {

using platform::ControlKind;
using K = ControlKind;

// Expected style bits, spelled out here and not read from the templates, so that a changed style
// shows as a difference. Labels get no bits, which also keeps them from being tab stops.
constexpr uint32_t kCombo = platform::kTabStop | platform::kVScroll;
constexpr uint32_t kEdit = platform::kTabStop | platform::kBorder | platform::kAutoHScroll;
constexpr uint32_t kCheck = platform::kTabStop;
constexpr uint32_t kLabel = platform::kStyleNone;

// One expected control. The brace lists below fill it by position, so the order of the fields must
// not change. The rectangle is stored as four plain numbers, and labels that are never looked up
// have id -1.
struct Control {
  int id;
  ControlKind kind;
  std::string text;
  uint32_t style;
  int x, y, width, height;
};

// One expected panel. The order of its controls counts, because it is compared index by index.
struct Panel {
  ObjectTab kind;
  int id;
  std::string font;
  int width, height;
  std::vector<Control> controls;
};

std::vector<Control> EventPointControls() {
  const char* labels[] = {"xC",  "x10", "x14", "x18", "x1C", "x20", "x24",
                          "x28", "x2C", "x30", "x34", "x38", "x3C"};
  // The ids are not evenly spaced (1098 is followed by 1106), so they are listed instead of
  // computed.
  const int ids[] = {1092, 1094, 1096, 1098, 1106, 1108, 1110, 1112, 1114, 1116, 1118, 1120, 1122};
  std::vector<Control> controls;
  for (int w = 0; w < 13; ++w) {
    // The words fill two columns row by row: even ones at x = 0, odd ones at x = 100, with each
    // pair 12 units lower. Word 5 lands at (100, 24) and word 12 alone at (0, 72). The right
    // column ends at 100 + 18 + 76 = 194, the width of the panel.
    const int x = w % 2 == 0 ? 0 : 100;
    const int y = w / 2 * 12;
    // The label goes in before its list, as the template has to create them.
    controls.push_back({-1, K::kStatic, labels[w], kLabel, x, y, 18, 12});
    controls.push_back({ids[w], K::kDropDownCombo, "", kCombo, x + 18, y, 76, 12});
  }
  return controls;
}

// Ids are unique only within a panel: 1079 occurs for foes and supplies, 1090 for bosses and
// special items with different control types. An id therefore needs its kind to mean one control.
std::vector<Panel> Panels() {
  return {
      {kTabFoe,
       103,
       "MS UI GOTHIC",
       202,
       50,
       {
           {-1, K::kStatic, "状態", kLabel, 0, 0, 18, 12},
           {1068, K::kDropDownCombo, "", kCombo, 18, 0, 68, 12},
           {1070, K::kAutoCheckBox, "スーパー能力を持つ", kCheck, 90, 0, 86, 12},
           {-1, K::kStatic, "x8", kLabel, 0, 18, 18, 12},
           {1077, K::kDropDownCombo, "", kCombo, 18, 18, 68, 12},
           {-1, K::kStatic, "xC", kLabel, 0, 30, 18, 12},
           {1078, K::kDropDownCombo, "", kCombo, 18, 30, 68, 12},
           {-1, K::kStatic, "大きさ(異次元)", kLabel, 90, 18, 51, 12},
           {1079, K::kDropDownCombo, "", kCombo, 141, 18, 60, 12},
           {-1, K::kStatic, "大きさ(EX)", kLabel, 90, 30, 51, 12},
           {1080, K::kDropDownCombo, "", kCombo, 141, 30, 60, 12},
       }},
      {kTabEventPoint, 146, "宋体", 194, 86, EventPointControls()},
      {kTabSupply,
       147,
       "宋体",
       140,
       32,
       {
           {-1, K::kStatic, "状態", kLabel, 0, 0, 18, 12},
           {1079, K::kDropDownCombo, "", kCombo, 18, 0, 120, 12},
           {-1, K::kStatic, "種類", kLabel, 0, 18, 18, 12},
           {1081, K::kDropDownCombo, "", kCombo, 18, 18, 120, 12},
       }},
      {kTabBoss,
       148,
       "MS UI GOTHIC",
       194,
       44,
       {
           {-1, K::kStatic, "x4", kLabel, 0, 0, 18, 12},
           {1088, K::kDropDownCombo, "", kCombo, 18, 0, 76, 12},
           {-1, K::kStatic, "x8", kLabel, 100, 0, 18, 12},
           {1082, K::kDropDownCombo, "", kCombo, 118, 0, 76, 12},
           {-1, K::kStatic, "xC", kLabel, 0, 12, 18, 12},
           {1084, K::kDropDownCombo, "", kCombo, 18, 12, 76, 12},
           {1093, K::kAutoCheckBox, "スーパー能力を持つ?", kCheck, 100, 12, 88, 12},
           {-1, K::kStatic, "x1C", kLabel, 0, 24, 18, 12},
           {1090, K::kDropDownCombo, "", kCombo, 18, 24, 76, 12},
       }},
      {kTabSpcobj,
       149,
       "宋体",
       110,
       32,
       {
           {-1, K::kStatic, "运行时编号", kLabel, 0, 0, 42, 12},
           {1089, K::kEdit, "", kEdit, 48, 0, 60, 12},
           {1090, K::kAutoCheckBox, "可重现", kCheck, 0, 18, 54, 12},
       }},
  };
}

// Gives a control its comparison and its printed form through a tuple. The tuple holds references,
// so the control has to outlive it.
auto Tie(const Control& c) {
  return std::tie(c.id, c.kind, c.text, c.style, c.x, c.y, c.width, c.height);
}

TEST(ObjectPanelTemplates, EveryControlOfEveryPanelInOrder) {
  for (const Panel& expected : Panels()) {
    SCOPED_TRACE(expected.id);
    const platform::DialogTemplate* panel = ObjectPanelTemplate(expected.kind);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->id, expected.id);
    EXPECT_EQ(panel->caption, "");
    EXPECT_EQ(panel->font_name, expected.font);
    EXPECT_EQ(panel->font_points, 9);
    EXPECT_EQ(panel->width, expected.width);
    EXPECT_EQ(panel->height, expected.height);
    EXPECT_EQ(panel->style, platform::kDialogNone);
    // Asserted so that the index below stays inside both lists.
    ASSERT_EQ(panel->controls.size(), expected.controls.size());
    for (std::size_t i = 0; i < expected.controls.size(); ++i) {
      const platform::ControlTemplate& c = panel->controls[i];
      // Flattens the template's rectangle into the shape of the expected control, so that one
      // comparison covers all eight fields.
      const Control actual{c.id,     c.kind,   c.text,       c.style,
                           c.rect.x, c.rect.y, c.rect.width, c.rect.height};
      EXPECT_EQ(Tie(actual), Tie(expected.controls[i])) << "control " << i;
    }
  }
  // Kinds without a panel give null, so a caller has to check before using the result.
  EXPECT_EQ(ObjectPanelTemplate(kTabSubSection3), nullptr);
  EXPECT_EQ(ObjectPanelTemplate(kTabNone), nullptr);
}

}  // namespace
}  // namespace quillmere
