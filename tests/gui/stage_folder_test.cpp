// The open and save dialogs start in the folder of the stage open, the save dialog with its file
// name; a save that succeeds says so at the end of the log.
#include "map_window.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillmere::testing {
namespace {

using platform::FileDialogRequest;

QString LogText(const CMainDlg& window) {
  return window.control<QPlainTextEdit>(kIdLoadLog)->toPlainText();
}

struct FolderWindow : WindowHarness {
  FolderWindow() {
    std::filesystem::create_directories(dir.File("stages/one"));
    std::filesystem::create_directories(dir.File("stages/two"));
    first = dir.Write("stages/one/first.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  }
  QString Folder(const std::string& name) const {
    return QDir(QString::fromStdString(dir.File(name))).absolutePath();
  }
  const FileDialogRequest& LastOpen() const { return services.open_requests.back(); }
  const FileDialogRequest& LastSave() const { return services.save_requests.back(); }

  std::string first;
};

TEST(StageFolder, BeforeTheFirstLoadTheOpenDialogStartsWhereItStartsByItself) {
  FolderWindow w;
  w.Click(kIdOpenStage);  // cancelled
  ASSERT_EQ(w.services.open_requests.size(), 1u);
  EXPECT_TRUE(w.LastOpen().directory.isEmpty());
  EXPECT_TRUE(w.LastOpen().file_name.isEmpty());
}

TEST(StageFolder, TheDialogsStartInTheFolderOfTheStageOpenTheSaveDialogWithItsName) {
  FolderWindow w;
  w.OpenPath(w.first);
  w.Click(kIdOpenStage);  // cancelled
  EXPECT_EQ(w.LastOpen().directory, w.Folder("stages/one"));
  EXPECT_TRUE(w.LastOpen().file_name.isEmpty());
  w.Click(kIdSaveStage);  // cancelled
  EXPECT_EQ(w.LastSave().directory, w.Folder("stages/one"));
  EXPECT_EQ(w.LastSave().file_name, QStringLiteral("first.dat"));
  // The filter, extension and question stay as they were.
  EXPECT_EQ(w.LastSave().filter, QStringLiteral("MAP FILE(*.dat)|*.dat|All Files(*.*)|*.*||"));
  EXPECT_EQ(w.LastSave().default_extension, QStringLiteral("dat"));
  EXPECT_TRUE(w.LastSave().confirm_overwrite);

  // Saved elsewhere, that file is the stage's: both dialogs follow it.
  w.SaveAs(QString::fromStdString(w.dir.File("stages/two/second.dat")));
  w.Click(kIdSaveStage);
  EXPECT_EQ(w.LastSave().directory, w.Folder("stages/two"));
  EXPECT_EQ(w.LastSave().file_name, QStringLiteral("second.dat"));
  w.Click(kIdOpenStage);
  EXPECT_EQ(w.LastOpen().directory, w.Folder("stages/two"));

  // A refused open leaves the stage, and so the folder, as they were.
  w.OpenPath(w.dir.Write("broken.dat", std::vector<uint8_t>{1, 2, 3, 4}));
  w.Click(kIdOpenStage);
  EXPECT_EQ(w.LastOpen().directory, w.Folder("stages/two"));
}

TEST(StageFolder, ASaveThatSucceedsSaysSoAtTheEndOfTheLog) {
  FolderWindow w;
  w.OpenPath(w.first);
  const QString loaded = LogText(*w.window);
  ASSERT_TRUE(loaded.endsWith('\n'));
  const QString second = QString::fromStdString(w.dir.File("stages/two/second.dat"));
  w.SaveAs(second);
  ASSERT_TRUE(std::filesystem::exists(second.toStdString()));
  EXPECT_EQ(LogText(*w.window), loaded + QStringLiteral("保存しました: ") + second + '\n');

  // Ctrl+S with the focus in a field: the line is added, the focus stays in the field.
  w.Show();
  auto* field = w.window->control<QLineEdit>(kIdCellSlideSpeed);
  Click(field);
  ASSERT_TRUE(field->hasFocus());
  PressKey(w.window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(LogText(*w.window), loaded + QStringLiteral("保存しました: ") + second + '\n' +
                                    QStringLiteral("保存しました: ") + second + '\n');
  EXPECT_TRUE(field->hasFocus());

  // A save that fails adds nothing.
  const QString before = LogText(*w.window);
  w.SaveAs(QString::fromStdString(w.dir.File("no/such/folder/x.dat")));
  ASSERT_EQ(w.services.file_errors.size(), 1u);
  EXPECT_EQ(LogText(*w.window), before);
}

// Qt's file dialogs are given the folder and the name.
TEST(StageFolder, QtsFileDialogsStartWhereTheRequestSays) {
  fixture::TempDir dir;
  std::filesystem::create_directories(dir.File("inner"));
  dir.Write("inner/named.dat", std::vector<uint8_t>{1});
  const QString folder = QDir(QString::fromStdString(dir.File("inner"))).absolutePath();
  platform::QtServices services;
  for (const bool save : {false, true}) {
    QString shown_folder;
    QStringList shown_files;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown_folder = dialog->directory().absolutePath();
      shown_files = dialog->selectedFiles();
      dialog->reject();
    });
    FileDialogRequest request(QStringLiteral("All Files(*.*)|*.*||"), {}, save);
    request.directory = folder;
    if (save) request.file_name = QStringLiteral("named.dat");
    const QString answer = save ? services.AskSaveFileName(nullptr, request)
                                : services.AskOpenFileName(nullptr, request);
    EXPECT_TRUE(answer.isNull());
    EXPECT_EQ(shown_folder, folder) << save;
    if (save) {
      EXPECT_EQ(shown_files, QStringList{folder + QStringLiteral("/named.dat")});
    }
  }
}

}  // namespace
}  // namespace quillmere::testing
