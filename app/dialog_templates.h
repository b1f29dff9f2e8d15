// The dialog templates of the application shell, as data.
#pragma once

#include "platform/dialog_template.h"

namespace quillmere {

// Template 102: the main window, 619 x 349 dialog units, "MS UI GOTHIC" 9 points.
const platform::DialogTemplate& MainDialogTemplate();
// Template 138: the about box, 240 x 50, "MS GOTHIC" 9 points.
const platform::DialogTemplate& AboutDialogTemplate();
// Template 143: the stage settings dialog, 154 x 93, "MS UI GOTHIC" 9 points.
const platform::DialogTemplate& StageSettingsTemplate();

}  // namespace quillmere
