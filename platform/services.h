// What the windows ask of the desktop: file dialogs, message boxes, running a dialog modally and
// the display's colour depth. The windows reach these only through Services, so tests replace them
// with a script (tests/support/qt/scripted_services.h) and the program uses QtServices.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

namespace quillmere::platform {

// The caption of every message box.
inline constexpr const char* kApplicationName = "Quillmere";

// A file dialog as a command asks for it.
struct FileDialogRequest {
  FileDialogRequest(QString filter_, QString default_extension_ = {},
                    bool confirm_overwrite_ = false)
      : filter(std::move(filter_)),
        default_extension(std::move(default_extension_)),
        confirm_overwrite(confirm_overwrite_) {}

  // The filter as the program writes it: pairs of description and pattern list, separated and
  // ended by "|", for example "MAP FILE(*.dat)|*.dat|All Files(*.*)|*.*||". Several patterns of one
  // entry are separated by ";".
  QString filter;
  // Added with a dot to a name typed without an extension; empty for none (save dialogs only).
  QString default_extension;
  // Save dialogs: ask before an existing file is replaced.
  bool confirm_overwrite = false;
  // The folder the dialog starts in; empty for the dialog's own choice (the process's working
  // folder at first, then the last one browsed).
  QString directory;
  // Save dialogs: the file name proposed in directory; empty for none.
  QString file_name;
};

// One entry of a filter.
struct FileFilter {
  QString description;   // "MAP FILE(*.dat)"
  QStringList patterns;  // "*.dat"
};

// The entries of a "|"-separated filter, in order; an entry without its pattern part is dropped.
std::vector<FileFilter> ParseFileFilter(const QString& filter);

// The filter as Qt's name filters, one per entry: the description followed by the patterns in
// parentheses, "*.*" becoming "*" (so that it matches names without a dot too, as "*.*" must). A
// description that ends with its patterns in parentheses shows them once: "MAP FILE(*.dat)",
// "All Files(*)"; "Pictures|*.bmp;*.png" becomes "Pictures (*.bmp *.png)".
QStringList QtNameFilters(const QString& filter);

// The path with "." and the extension added when its file name has no extension (no dot after the
// last slash); unchanged when the extension is empty or the name has one.
QString WithDefaultExtension(const QString& path, const QString& extension);

// A path as the core's file functions take it (the file system's 8-bit encoding).
std::string LocalPath(const QString& path);

class Services {
 public:
  virtual ~Services() = default;

  // The file-open dialog owned by owner: the chosen path, or a null QString when cancelled.
  virtual QString AskOpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
  // The file-save dialog owned by owner: the name as the user gave it (the default extension is
  // added by GetSaveFileName), or a null QString when cancelled.
  virtual QString AskSaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
  // Whether the existing file at path may be replaced.
  virtual bool AskOverwrite(QWidget* owner, const QString& path) = 0;
  // A message box with the caption "Quillmere", the text and an OK button.
  virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
  // The error box of a file that could not be written: names the file and the cause.
  virtual void ShowFileError(QWidget* owner, const QString& path, const QString& cause) = 0;
  // Runs the dialog modally; its result (QDialog::Accepted or QDialog::Rejected).
  virtual int RunModal(QDialog& dialog) = 0;
  // The colour depth of the display the owner is on, in bits per pixel.
  virtual int DisplayDepth(const QWidget* owner) = 0;
};

// The open dialog: the chosen path, or a null QString.
QString GetOpenFileName(Services& services, QWidget* owner, const FileDialogRequest& request);
// The save dialog: asks for a name, adds the default extension, and when confirm_overwrite is set
// and the file exists asks whether to replace it (a "no" shows the dialog again). The final path,
// or a null QString when cancelled.
QString GetSaveFileName(Services& services, QWidget* owner, const FileDialogRequest& request);

// The services of the running program: Qt's file dialog and message boxes.
class QtServices : public Services {
 public:
  QString AskOpenFileName(QWidget* owner, const FileDialogRequest& request) override;
  QString AskSaveFileName(QWidget* owner, const FileDialogRequest& request) override;
  bool AskOverwrite(QWidget* owner, const QString& path) override;
  void ShowMessage(QWidget* owner, const QString& text) override;
  void ShowFileError(QWidget* owner, const QString& path, const QString& cause) override;
  int RunModal(QDialog& dialog) override;
  int DisplayDepth(const QWidget* owner) override;
};

// The text of the file-error box: the cause, preceded by the path when the cause does not name it.
QString FileErrorText(const QString& path, const QString& cause);
// The text of the overwrite question.
QString OverwriteQuestion(const QString& path);

}  // namespace quillmere::platform
