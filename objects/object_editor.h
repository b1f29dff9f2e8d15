// The object editor dialog CDlgOO without its window: the texts, list entries, selections and check
// states of every control, built from a record, and the OK step that reads them back. The Qt dialog
// only moves these texts between the state and its widgets.
//
// How the dialog uses it:
//  1. state = MakeObjectEditorState(is_new, index, record); show caption, fill every list from
//     items, set every text from texts (a drop-down list selects its `selected` entry, and with no
//     selected entry shows its text without a selection), set every check box from checks, enable
//     list 1067 as group_enabled says.
//  2. When the user picks an entry of a drop-down list, SelectEditorEntry; when the kind list 1057
//     changes, OnKindChanged with its text, then refill and retext the controls it returns.
//  3. On OK, copy the widgets back into the state (texts of edits and editable combo boxes, check
//     states; a drop-down list's text only changes through SelectEditorEntry), then
//     ApplyObjectEditorState into the working record and end the dialog.
#pragma once

#include "fields/editor_controls.h"
#include "objects/object_edits.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// Controls of the upper part (template 145).
inline constexpr int kEditorKindList = 1057;  // drop-down list: the kind
inline constexpr int kEditorXCell = 1060;     // edit: x >> 4
inline constexpr int kEditorXPixel = 1061;    // drop-down list "0".."15": x & 0xF
inline constexpr int kEditorYCell = 1063;     // edit: y >> 4
inline constexpr int kEditorYPixel = 1064;    // drop-down list "0".."15": y & 0xF
inline constexpr int kEditorGroupList =
    1067;  // drop-down list "無", "0".."15": related moving group

// The kind panels and their controls: fields/editor_controls.h. The fields every kind shares have
// their controls above; the panel's controls, and how each shows and reads its field, come from the
// kind's field table (fields/record_fields.h). No panel control has an upper part's id.
// Everything the dialog shows, by control id. Only the controls of the upper part and of the
// record's kind's panel appear, so an id names one control: the panel's controls by their id
// inside the panel.
struct ObjectEditorState {
  ObjectTab kind = kTabFoe;  // the record's kind
  int panel = 0;             // the panel's template and id
  std::string caption;
  bool group_enabled = false;                     // list 1067: disabled for event points and bosses
  std::map<int, std::string> texts;               // every edit and combo box
  std::map<int, std::vector<std::string>> items;  // the entries of every list, in order
  std::map<int, int> selected;  // the selected entry of a drop-down list; no key: none selected
  std::map<int, bool> checks;   // every check box: ticked or not
};

// The dialog's controls for a record (its alternative chooses the kind, the panel and the caption
// word): caption "新建" or "编辑", the kind's word and "%d" of index; the upper fields, lists and
// selections; the panel's texts, lists and check boxes. A kind beyond the kind list and a group
// outside -1..15 select no entry; their texts still show the values.
ObjectEditorState MakeObjectEditorState(bool is_new, int index, const ObjectRecord& record);

// The user picked entry of drop-down list id: it becomes the selected entry and its text the list's
// text. False (nothing changed) when the list or the entry does not exist.
[[nodiscard]] bool SelectEditorEntry(ObjectEditorState& state, int id, int entry);

// The kind list's text changed to kind_text: the text before its first blank is read with the
// decimal rule and stored as the record's kind; the kind's panel lists are refilled (foe: both size
// lists, their texts emptied; supply: the movement and variant lists, and the record's movement and
// variant become 0 with the texts "0 - [浮遊]" and the variant 0 label of the new kind). Returns
// the ids of the panel controls whose entries or texts changed. Does nothing (and returns no id)
// when the record is not of the state's kind.
std::vector<int> OnKindChanged(ObjectEditorState& state, ObjectRecord& record,
                               std::string kind_text);

// The OK step: writes x = X pixel | (X cell << 4) and y likewise (decimal rule, 32 bits), the group
// (-1 for "無", else the decimal rule) where the kind has one, and every panel field with
// ParseFieldText; a field whose text ParseFieldText refuses keeps its value. A ticked check box
// keeps a non-zero flag as it is and turns 0 into 1; an unticked one writes 0. The kind is not read
// (OnKindChanged stored it). Every text the state was made with reads back as the value it shows,
// so OK without a change leaves the record as it was, bit for bit. False (nothing written) when the
// record is not of the state's kind.
[[nodiscard]] bool ApplyObjectEditorState(const ObjectEditorState& state, ObjectRecord& record);

}  // namespace quillmere
