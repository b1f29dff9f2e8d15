// Dialog templates as data: every control of a dialog with its id, kind, text, style and rectangle
// in dialog units. BuildDialog (dialog_builder.h) makes the Qt widgets from a template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::platform {

// What a control is. The builder makes one Qt widget class per kind:
//   kPushButton, kDefPushButton  QPushButton (the default one is the dialog's default button)
//   kAutoCheckBox                QCheckBox
//   kEdit                        QLineEdit, or QPlainTextEdit with kMultiLine
//   kStatic                      QLabel (text), kIcon QLabel showing a pixmap
//   kGroupBox                    QGroupBox (a frame with a title, no layout)
//   kDropDownList                QComboBox, not editable
//   kDropDownCombo               QComboBox, editable (no completion, typed text is not inserted)
//   kHorizontalScrollBar,
//   kVerticalScrollBar           platform::ScrollBar
//   kListView                    QTableView in report form (columns from its model, row icons, no
//                                grid lines or row headers)
//   kTabControl                  QTabWidget whose pages stay empty (AddTab); the controls shown in
//                                its pane are the dialog's own children, placed over it
enum class ControlKind {
  kPushButton,
  kDefPushButton,
  kAutoCheckBox,
  kEdit,
  kStatic,
  kIcon,
  kGroupBox,
  kDropDownList,
  kDropDownCombo,
  kHorizontalScrollBar,
  kVerticalScrollBar,
  kListView,
  kTabControl,
};

// Style flags of a control, combined with |.
enum ControlStyle : uint32_t {
  kStyleNone = 0,
  kTabStop = 1u << 0,           // takes part in the tab order (others never take the focus by Tab)
  kDisabled = 1u << 1,          // starts disabled
  kHidden = 1u << 2,            // starts hidden
  kBorder = 1u << 3,            // a border around an edit or a list
  kMultiLine = 1u << 4,         // an edit of several lines
  kReadOnly = 1u << 5,          // an edit the user cannot change
  kVScroll = 1u << 6,           // a vertical scroll bar (edits, combo lists)
  kAutoHScroll = 1u << 7,       // an edit that scrolls horizontally while typing
  kSorted = 1u << 8,            // a combo box whose list keeps its items sorted (AddComboItem)
  kSunken = 1u << 9,            // a static text with a sunken edge
  kSingleSelection = 1u << 10,  // a list view with at most one selected row
  kShowSelectionAlways = 1u << 11,  // a list view whose selection shows without the focus
  kNoSort = 1u << 12,               // a list view whose rows keep the order they were added in
};

// A rectangle in dialog units.
struct DluRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::string text;  // UTF-8; the title of a group box, the label of a button
  uint32_t style = kStyleNone;
  DluRect rect;
};

// Frame styles of a dialog.
enum DialogStyle : uint32_t {
  kDialogNone = 0,
  kDialogFixedFrame = 1u << 0,  // a fixed-size frame with a caption, a system menu and a close box
};

struct DialogTemplate {
  int id = 0;
  std::string caption;    // UTF-8
  std::string font_name;  // the font the template names, for example "MS UI GOTHIC"
  int font_points = 9;
  int width = 0;   // client area, dialog units
  int height = 0;  // client area, dialog units
  uint32_t style = kDialogFixedFrame;
  std::vector<ControlTemplate> controls;  // in creation order, which is also the tab order
};

}  // namespace quillmere::platform
