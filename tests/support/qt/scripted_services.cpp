/*
 * Stands in for the user: each request is recorded before it is answered, and the answer is the
 * oldest one left in its queue, or a fixed default once the queue is empty. A modal dialog is
 * really shown, but RunModal starts no event loop: it runs the script and closes what the script
 * left open.
 */
#include "support/qt/scripted_services.h"

#include <QDialog>

namespace quillmere::platform {
namespace {

template <typename T>
T TakeFront(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

}  // namespace

QString ScriptedServices::AskOpenFileName(QWidget*, const FileDialogRequest& request) {
  open_requests.push_back(request);
  if (on_file_dialog) on_file_dialog();
  return TakeFront(open_answers, QString());
}

QString ScriptedServices::AskSaveFileName(QWidget*, const FileDialogRequest& request) {
  save_requests.push_back(request);
  if (on_file_dialog) on_file_dialog();
  return TakeFront(save_answers, QString());
}

bool ScriptedServices::AskOverwrite(QWidget*, const QString& path) {
  overwrite_questions.push_back(path);
  return TakeFront(overwrite_answers, true);
}

void ScriptedServices::ShowMessage(QWidget*, const QString& text) { messages.push_back(text); }

void ScriptedServices::ShowFileError(QWidget*, const QString& path, const QString& cause) {
  file_errors.push_back({path, cause});
}

int ScriptedServices::RunModal(QDialog& dialog) {
  ++dialogs_run;
  // Taken off the queue before it runs, so a script that opens a further modal dialog gets the
  // next script and not itself again.
  std::function<void(QDialog&)> script = TakeFront(dialog_scripts, std::function<void(QDialog&)>());
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  if (script) script(dialog);
  if (dialog.isVisible()) dialog.reject();
  // As the desktop does when a modal dialog closes, its owner's window is the active one again.
  if (QWidget* owner = dialog.parentWidget()) owner->window()->activateWindow();
  return dialog.result();
}

int ScriptedServices::DisplayDepth(const QWidget*) { return display_depth; }

}  // namespace quillmere::platform
