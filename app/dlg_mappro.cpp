/*
 * Lets the user edit a stage's background id, graphic set id and BGM name. The caller fills the
 * public members, runs the dialog and reads them back if it was accepted. OnInitDialog copies the
 * members into the controls; OnOK checks the typed texts and copies them back.
 */
#include "app/dlg_mappro.h"

#include "app/control_ids.h"
#include "app/dialog_templates.h"
#include "objects/stage_settings.h"
#include "platform/dialog_builder.h"
#include "platform/number_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace quillmere {

using platform::Utf8;

CDlgMappro::CDlgMappro(platform::Services& services, QWidget* parent)
    : TemplateDialog(parent), services_(services) {
  platform::BuildDialog(this, StageSettingsTemplate());
  // Must follow BuildDialog, which creates the controls, and come before OnInitDialog and OnOK,
  // which use the stored pointers unchecked.
  DoDataExchange();
  connect(platform::Control<QPushButton>(this, kIdOk), &QPushButton::clicked, this,
          [this] { OnOK(); });
  connect(platform::Control<QPushButton>(this, kIdCancel), &QPushButton::clicked, this,
          &QDialog::reject);
}

void CDlgMappro::DoDataExchange() {
  background_edit_ = platform::Control<QLineEdit>(this, kIdBackgroundId);
  graphic_set_edit_ = platform::Control<QLineEdit>(this, kIdGraphicSet);
  bgm_combo_ = platform::Control<QComboBox>(this, kIdBgmName);
  // An edit field keeps 32767 characters unless told otherwise, and would cut a longer name
  // loaded from a file even on an OK without edits.
  bgm_combo_->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
}

void CDlgMappro::OnInitDialog() {
  background_edit_->setText(QString::number(background_id));
  graphic_set_edit_->setText(QString::number(graphic_set));
  bgm_combo_->setEditText(QString::fromStdU16String(bgm_name));
  for (const char* name : kBgmNames) platform::AddComboItem(bgm_combo_, QString::fromLatin1(name));
}

void CDlgMappro::OnOK() {
  const StageSettingsCheck check = CheckStageSettings(platform::NumberFieldText(background_edit_),
                                                      platform::NumberFieldText(graphic_set_edit_),
                                                      bgm_combo_->currentText().toStdU16String());
  // Both number fields share one branch. If the graphic set is refused, its message appears, its
  // edit gets the focus with the text selected so that typing replaces it, and the return skips
  // accept().
  switch (check.failed) {
    case StageSettingsField::kBackgroundId:
    case StageSettingsField::kGraphicSet: {
      services_.ShowMessage(this, Utf8(check.message));
      QLineEdit* field =
          check.failed == StageSettingsField::kBackgroundId ? background_edit_ : graphic_set_edit_;
      field->setFocus();
      field->selectAll();
      return;
    }
    case StageSettingsField::kBgmName:
      services_.ShowMessage(this, Utf8(check.message));
      bgm_combo_->setFocus();
      return;
    case StageSettingsField::kNone:
      break;
  }
  // Reached only with kNone. The numbers come from the check's result, so the texts are not parsed
  // a second time.
  background_id = check.background_id;
  graphic_set = check.graphic_set;
  bgm_name = bgm_combo_->currentText().toStdU16String();
  accept();
}

}  // namespace quillmere
