// Services for tests: every dialog is answered from a queue filled beforehand, and everything the
// windows asked and showed is recorded.
#pragma once

#include "platform/services.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace quillmere::platform {

class ScriptedServices : public Services {
 public:
  // The answers of the coming file dialogs, in order. A null QString, or an empty queue, cancels.
  std::deque<QString> open_answers;
  std::deque<QString> save_answers;
  // The answers of the coming overwrite questions; an empty queue answers yes.
  std::deque<bool> overwrite_answers;
  // What each coming modal dialog does: the script runs with the dialog shown and should end it
  // (accept(), reject(), or a click on its OK button). A dialog the script leaves open, or one
  // with no script left, is cancelled.
  std::deque<std::function<void(QDialog&)>> dialog_scripts;
  int display_depth = 32;
  // Runs when a file dialog is asked for, before it answers: a test may throw from it, to see the
  // window survive a failure in the middle of a command.
  std::function<void()> on_file_dialog;

  // What the windows asked and showed.
  std::vector<FileDialogRequest> open_requests;
  std::vector<FileDialogRequest> save_requests;
  std::vector<QString> overwrite_questions;  // the paths asked about
  std::vector<QString> messages;             // the texts of the message boxes
  struct FileError {
    QString path;
    QString cause;
  };
  std::vector<FileError> file_errors;
  int dialogs_run = 0;

  QString AskOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
  QString AskSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
  bool AskOverwrite(QWidget* owner, const QString& path) override;
  void ShowMessage(QWidget* owner, const QString& text) override;
  void ShowFileError(QWidget* owner, const QString& path, const QString& cause) override;
  int RunModal(QDialog& dialog) override;
  int DisplayDepth(const QWidget* owner) override;
};

}  // namespace quillmere::platform
