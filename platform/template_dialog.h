// The base of every dialog built from a template: OnInitDialog runs once, before the dialog is
// first shown (or earlier, when the dialog asks for it with InitDialog).
#pragma once

#include <QDialog>

class QShowEvent;

namespace quillmere::platform {

// The ids of the OK and Cancel buttons of every dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class TemplateDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TemplateDialog(QWidget* parent, Qt::WindowFlags flags = {});

 protected:
  // Fills the controls from the dialog's inputs. Runs once.
  virtual void OnInitDialog() {}
  // Runs OnInitDialog now unless it has run; a dialog that is used before it is shown (the main
  // window) calls it from its constructor.
  void InitDialog();
  // True once OnInitDialog has run.
  bool initialised() const { return initialised_; }

  void showEvent(QShowEvent* event) override;

 private:
  bool initialised_ = false;
};

}  // namespace quillmere::platform
