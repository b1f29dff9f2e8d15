/*
 * Looks up a dialog template's control by its id.
 */
#include "platform/dialog_template.h"

namespace quillmere::platform {

const ControlTemplate* FindControlTemplate(const DialogTemplate& dialog, int id) {
  for (const ControlTemplate& control : dialog.controls) {
    // The pointer aims into dialog.controls; among duplicate ids the first wins.
    if (control.id == id) return &control;
  }
  return nullptr;
}

}  // namespace quillmere::platform
