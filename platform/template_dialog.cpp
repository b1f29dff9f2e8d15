/*
 * Runs a dialog's one-time setup ahead of its first show event.
 */
#include "platform/template_dialog.h"

#include <QShowEvent>

namespace quillmere::platform {

TemplateDialog::TemplateDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void TemplateDialog::InitDialog() {
  if (initialised_) return;
  // Set before the hook, so a nested call returns early.
  initialised_ = true;
  OnInitDialog();
}

void TemplateDialog::showEvent(QShowEvent* event) {
  InitDialog();
  QDialog::showEvent(event);
}

}  // namespace quillmere::platform
