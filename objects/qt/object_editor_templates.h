// The dialog templates of the object editor, as data: the dialog itself (145) and the five kind
// panels (103, 146, 147, 148, 149), each placed in dialog units of its own font.
#pragma once

#include "document/object_kinds.h"
#include "platform/dialog_template.h"

namespace quillmere {

inline constexpr int kObjectEditorTemplate = 145;

// Template 145: the object editor, 220 x 183 dialog units, "MS Shell Dlg" 8 points. Its caption is
// replaced when the dialog starts.
const platform::DialogTemplate& ObjectEditorTemplate();

// The borderless child panel of an editable object kind: 103 foe and 148 boss in
// "MS UI GOTHIC" 9 points, 146 event point, 147 supply and 149 special item in "宋体" 9 points. The
// template's id is also the panel's control id. nullptr for any other kind.
const platform::DialogTemplate* ObjectPanelTemplate(ObjectTab kind);

}  // namespace quillmere
