// The about box (template 138): the program's name and version and the credit lines.
#pragma once

#include <QDialog>
#include <QIcon>

class QLabel;

namespace quillmere {

class CDlgAbout : public QDialog {
  Q_OBJECT

 public:
  CDlgAbout(const QIcon& app_icon, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DoDataExchange();
  // Replaces the text of 1011 with the credit text built from its character codes.
  void OnInitDialog();

  bool initialised_ = false;
  QLabel* credit_ = nullptr;  // 1011
};

}  // namespace quillmere
