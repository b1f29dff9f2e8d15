/*
 * Builds the about box from its template, gives it the application icon and writes one credit line
 * when the dialog is initialised.
 */
#include "app/dlg_about.h"

#include "app/control_ids.h"
#include "app/dialog_templates.h"
#include "platform/dialog_builder.h"

#include <QLabel>
#include <QPushButton>

namespace quillmere {

CDlgAbout::CDlgAbout(const QIcon& app_icon, QWidget* parent) : TemplateDialog(parent) {
  platform::BuildDialog(this, AboutDialogTemplate());
  // Needs the widgets BuildDialog has just made; OnInitDialog later relies on the pointer stored
  // here.
  DoDataExchange();
  if (auto* icon = platform::Control<QLabel>(this, kIdAboutIcon)) {
    icon->setPixmap(app_icon.pixmap(32, 32));
  }
  connect(platform::Control<QPushButton>(this, kIdOk), &QPushButton::clicked, this,
          &QDialog::accept);
}

void CDlgAbout::DoDataExchange() { credit_ = platform::Control<QLabel>(this, kIdAboutCredit); }

void CDlgAbout::OnInitDialog() {
  // Seven characters kept as their codes: "Credits".
  constexpr char16_t kCredit[7] = {0x43, 0x72, 0x65, 0x64, 0x69, 0x74, 0x73};
  // The array has no terminating zero, so the length 7 is passed explicitly.
  credit_->setText(QString(reinterpret_cast<const QChar*>(kCredit), 7));
}

}  // namespace quillmere
