// The about box (template 138): the program's name and version and the credit lines.
#pragma once

#include "platform/template_dialog.h"

#include <QIcon>

class QLabel;

namespace quillmere {

class CDlgAbout : public platform::TemplateDialog {
  Q_OBJECT

 public:
  CDlgAbout(const QIcon& app_icon, QWidget* parent);

 private:
  void DoDataExchange();
  // Replaces the text of 1011 with the credit text built from its character codes.
  void OnInitDialog() override;

  QLabel* credit_ = nullptr;  // 1011
};

}  // namespace quillmere
