// The stage settings dialog (template 143): background id, graphic set id and BGM name.
#pragma once

#include "platform/services.h"
#include "platform/template_dialog.h"

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

namespace quillmere {

class CDlgMappro : public platform::TemplateDialog {
  Q_OBJECT

 public:
  // Message boxes of the checks go through services.
  CDlgMappro(platform::Services& services, QWidget* parent);

  // Inputs before the dialog runs, outputs after OK; Cancel leaves them.
  int32_t background_id = 0;
  int32_t graphic_set = 0;
  std::u16string bgm_name;

 private:
  void DoDataExchange();
  // Fills the controls from the three members; runs when the dialog is first shown.
  void OnInitDialog() override;
  // The OK button: the checks in order; the first failure shows its message and focuses its
  // field, leaving the dialog open; nothing is stored until all pass.
  void OnOK();

  platform::Services& services_;
  QLineEdit* background_edit_ = nullptr;   // 1043
  QLineEdit* graphic_set_edit_ = nullptr;  // 1044
  QComboBox* bgm_combo_ = nullptr;         // 1045
};

}  // namespace quillmere
