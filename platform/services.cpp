/*
 * Turns "|"-separated filters into Qt's name filters, completes and checks the names typed into
 * save dialogs, and implements Services with Qt's dialogs and message boxes. A save request passes
 * from GetSaveFileName to AskSaveFileName, which returns the name as given; the extension and the
 * overwrite question are then handled outside the dialog, in that order. A null QString means
 * "cancelled" all along this path.
 */
#include "platform/services.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace quillmere::platform {

std::vector<FileFilter> ParseFileFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  std::vector<FileFilter> entries;
  // Parts are taken in pairs, and a last part without a partner is ignored. "A|*.a||" splits into
  // "A", "*.a", "" and "": the first pair makes an entry and the second ends the loop.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;  // the closing "||"
    FileFilter entry;
    entry.description = parts[i];
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      entry.patterns.push_back(pattern.trimmed());
    }
    if (!entry.patterns.isEmpty()) entries.push_back(entry);
  }
  return entries;
}

QStringList QtNameFilters(const QString& filter) {
  QStringList filters;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const QString& pattern : entry.patterns) {
      patterns.push_back(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    // Built from the patterns as written, before "*.*" becomes "*", because it is compared with
    // the description's own text. The match is exact: for "*.bmp;*.png" the description must end
    // in "(*.bmp;*.png)", and with other spacing or case the patterns are appended as a second
    // list.
    const QString listed =
        QLatin1Char('(') + entry.patterns.join(QLatin1Char(';')) + QLatin1Char(')');
    if (entry.description.endsWith(listed)) {
      // The description names its patterns already ("Bitmap File(*.bmp)"): shown once, with
      // Qt's form of them.
      filters.push_back(entry.description.left(entry.description.size() - listed.size()) +
                        QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    } else {
      filters.push_back(entry.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                        QLatin1Char(')'));
    }
  }
  return filters;
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
  if (extension.isEmpty() || path.isEmpty()) return path;
  // Without a slash this is -1, so mid(0) below takes the whole path as the name. Dots in folder
  // names don't count: with the extension "dat", "/a.b/map" becomes "/a.b/map.dat", while "map."
  // and ".map" stay unchanged.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  if (name.isEmpty() || name.contains(QLatin1Char('.'))) return path;
  return path + QLatin1Char('.') + extension;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString GetOpenFileName(Services& services, QWidget* owner, const FileDialogRequest& request) {
  return services.AskOpenFileName(owner, request);
}

QString GetSaveFileName(Services& services, QWidget* owner, const FileDialogRequest& request) {
  for (;;) {
    const QString answer = services.AskSaveFileName(owner, request);
    if (answer.isNull()) return QString();
    const QString path = WithDefaultExtension(answer, request.default_extension);
    // The check uses the completed path, so typing "map" asks about an existing "map.dat", the
    // file that would really be replaced.
    if (request.confirm_overwrite && QFileInfo::exists(path) &&
        !services.AskOverwrite(owner, path)) {
      // The dialog opens again from the same request, so it is given the original folder and
      // proposed name, not the one just refused.
      continue;
    }
    return path;
  }
}

QString FileErrorText(const QString& path, const QString& cause) {
  const QString heading = QStringLiteral("ファイルを保存できませんでした。\n");
  // A cause that already contains the path is shown alone, so the path doesn't appear twice.
  if (cause.contains(path)) return heading + cause;
  return heading + path + QStringLiteral("\n") + cause;
}

QString OverwriteQuestion(const QString& path) {
  return QFileInfo(path).fileName() + QStringLiteral(" は既に存在します。\n上書きしますか?");
}

namespace {

// Starts the dialog where the request asks, with its proposed name.
void StartWhereAsked(QFileDialog& dialog, const FileDialogRequest& request) {
  // The folder is set first, so that a relative file name is proposed inside it.
  if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
  if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
}

}  // namespace

QString QtServices::AskOpenFileName(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(QtNameFilters(request.filter));
  StartWhereAsked(dialog, request);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

QString QtServices::AskSaveFileName(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // GetSaveFileName adds the extension and asks before replacing a file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(QtNameFilters(request.filter));
  StartWhereAsked(dialog, request);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

bool QtServices::AskOverwrite(QWidget* owner, const QString& path) {
  // No is the default button, so pressing Enter at once keeps the existing file.
  return QMessageBox::question(owner, QString::fromUtf8(kApplicationName), OverwriteQuestion(path),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtServices::ShowMessage(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationName), text, QMessageBox::Ok,
                  owner);
  box.exec();
}

void QtServices::ShowFileError(QWidget* owner, const QString& path, const QString& cause) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kApplicationName),
                  FileErrorText(path, cause), QMessageBox::Ok, owner);
  box.exec();
}

int QtServices::RunModal(QDialog& dialog) { return dialog.exec(); }

int QtServices::DisplayDepth(const QWidget* owner) {
  // Without an owner, or when the owner has no screen, the primary screen decides; with no screen
  // at all the depth is taken as 32.
  const QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->depth() : 32;
}

}  // namespace quillmere::platform
