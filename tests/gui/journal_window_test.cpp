// The recovery journal as the user meets it in the window: a change typed and the window closed
// without saving, then the file opened again: the log's last line offers the change, 復元 beside
// the log restores it with a click, and Ctrl+Z takes it back; after a save nothing is offered;
// a file changed on disk offers nothing and the log says why; a state folder that cannot be used
// is said once and editing goes on.
#include "document/file_io.h"
#include "document/stage_writer.h"
#include "journal/in_place_save.h"
#include "journal/journal_folder.h"
#include "map_window.h"
#include "platform/dialog_builder.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::SlurpFile;

// Column 2, row 10 of a 40 x 20 map holds shape 26, terrain 2, material 248, slide -2.
Stage JournalStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  (*stage.map_cells)[10 * 40 + 2] = 0x1A02F8FE;
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 100, .y = 100});
  return fixture::Canonicalised(stage);
}

QString LastLogLine(const CMainDlg& window) {
  const QStringList lines =
      window.control<QPlainTextEdit>(kIdLoadLog)->toPlainText().split('\n', Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.back();
}

QString LogText(const CMainDlg& window) {
  return window.control<QPlainTextEdit>(kIdLoadLog)->toPlainText();
}

struct JournalWindow : MapWindow {
  JournalWindow() : MapWindow(JournalStage()), path(dir.File("stage.dat")) {
    opened = *SlurpFile(path);
  }
  std::vector<uint8_t> Bytes() const { return *WriteStage(window->stage()); }
  // Types a slide speed into the cell of column 2, row 10 and stores it with Enter.
  void TypeSlideSpeed(const char* speed) {
    ClickMap(16 * 2 + 8, 16 * 10 + 8);
    ClickAndType(w().control<QWidget>(kIdCellSlideSpeed), speed);
    PressKey(window.get(), Qt::Key_Return);
  }
  // The window gone without a save (as Esc or the close box end it), and a new one that opens
  // the file again.
  void Reopen() {
    window.reset();
    window = std::make_unique<CMainDlg>(services);
    OpenPath(path);
    Show();
  }

  std::string path;
  std::vector<uint8_t> opened;
};

TEST(JournalWindow, AnUnsavedChangeIsOfferedAndRestoredAsOneUndoStep) {
  JournalWindow w;
  EXPECT_FALSE(w.w().restore_button()->isVisible()) << "nothing to restore at the first open";
  w.TypeSlideSpeed("9");
  const std::vector<uint8_t> edited = w.Bytes();
  ASSERT_NE(edited, w.opened);
  w.Reopen();

  EXPECT_EQ(w.Bytes(), w.opened);
  const QString offer = LastLogLine(w.w());
  EXPECT_TRUE(offer.startsWith(QString::fromUtf8("保存していない変更が 1 件あります (")))
      << offer.toStdString();
  EXPECT_TRUE(offer.endsWith(QString::fromUtf8(" まで)。復元 で元に戻せます")))
      << offer.toStdString();
  QPushButton* restore = w.w().restore_button();
  ASSERT_TRUE(restore->isVisible());
  EXPECT_EQ(restore->text(), QString::fromUtf8("復元"));
  EXPECT_TRUE(ReachesCentre(restore)) << NameUnderCentre(restore);
  // Beside the log, which gives it room: the two do not overlap.
  const QRect log = w.w().control<QPlainTextEdit>(kIdLoadLog)->geometry();
  EXPECT_FALSE(log.intersects(restore->geometry()));
  EXPECT_GE(restore->geometry().top(), log.bottom());
  // The offer is in view: the log's end lies inside the log made shorter for the button.
  QPlainTextEdit* log_edit = w.w().control<QPlainTextEdit>(kIdLoadLog);
  QTextCursor end = log_edit->textCursor();
  end.movePosition(QTextCursor::End);
  EXPECT_TRUE(log_edit->viewport()->rect().contains(log_edit->cursorRect(end)))
      << "the log's end at " << log_edit->cursorRect(end).bottom() << ", its view "
      << log_edit->viewport()->height() << " pixels high";
  // Its text fits the part of the button where the style draws it.
  QStyleOptionButton option;
  option.initFrom(restore);
  option.text = restore->text();
  const QRect room =
      restore->style()->subElementRect(QStyle::SE_PushButtonContents, &option, restore);
  const QFontMetrics metrics(restore->font());
  EXPECT_LE(metrics.horizontalAdvance(restore->text()), room.width());
  EXPECT_LE(metrics.height(), room.height());

  Click(restore);
  EXPECT_EQ(w.Bytes(), edited);
  EXPECT_FALSE(restore->isVisible());
  EXPECT_EQ(w.w().document().undo_count(), 1u);
  PressKey(&w.w(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), w.opened);
  EXPECT_TRUE(w.services.messages.empty());
}

TEST(JournalWindow, ARestoredChangeIsKeptAgainUntilSaved) {
  JournalWindow w;
  w.TypeSlideSpeed("9");
  const std::vector<uint8_t> edited = w.Bytes();
  w.Reopen();
  Click(w.w().restore_button());
  ASSERT_EQ(w.Bytes(), edited);
  // Closed again without a save: the restored change is offered again.
  w.Reopen();
  ASSERT_TRUE(w.w().restore_button()->isVisible());
  Click(w.w().restore_button());
  EXPECT_EQ(w.Bytes(), edited);
  // Saved and closed: nothing is left to restore.
  PressKey(&w.w(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(SlurpFile(w.path), std::optional(edited));
  w.Reopen();
  EXPECT_FALSE(w.w().restore_button()->isVisible());
  EXPECT_FALSE(LogText(w.w()).contains(QString::fromUtf8("復元"))) << LogText(w.w()).toStdString();
}

TEST(JournalWindow, AFileChangedSinceOffersNothingAndTheLogSaysWhy) {
  JournalWindow w;
  w.TypeSlideSpeed("9");
  Stage other = JournalStage();
  other.background_id = 77;
  const std::vector<uint8_t> changed = fixture::BuildStageFile(other);
  {
    std::ofstream(w.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(changed.data()),
               static_cast<std::streamsize>(changed.size()));
  }
  w.Reopen();
  EXPECT_FALSE(w.w().restore_button()->isVisible());
  const QString why = LastLogLine(w.w());
  EXPECT_TRUE(why.startsWith(QString::fromUtf8("このファイルの保存していない変更 1 件 (最後は ")))
      << why.toStdString();
  EXPECT_TRUE(why.endsWith(QString::fromUtf8(") は、その後ファイルが変わったため復元できません")))
      << why.toStdString();
}

TEST(JournalWindow, AStateFolderThatCannotBeUsedIsSaidOnceAndEditingGoesOn) {
  JournalWindow w;
  const std::string old = std::getenv("XDG_STATE_HOME");
  // A file where the folder would be made.
  const std::string blocked = w.dir.Write("blocked", std::vector<uint8_t>{1});
  ::setenv("XDG_STATE_HOME", blocked.c_str(), 1);
  w.window.reset();
  w.window = std::make_unique<CMainDlg>(w.services);
  ::setenv("XDG_STATE_HOME", old.c_str(), 1);
  const QString said = LogText(w.w());
  EXPECT_TRUE(said.startsWith(QString::fromUtf8("復元用の記録を "))) << said.toStdString();
  EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
  w.OpenPath(w.path);
  w.Show();
  w.TypeSlideSpeed("9");
  EXPECT_NE(w.Bytes(), w.opened);
  PressKey(&w.w(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SlurpFile(w.path), std::optional(w.Bytes()));
  EXPECT_TRUE(w.services.messages.empty());
}

// What a kill leaves: the journal's files as they are at that moment, copied into a state folder
// of their own, once the window's journal has written every change (a kill within microseconds of
// a change may lose that change in flight); no window keeps them.
std::string CopyOfTheJournals(const fixture::TempDir& dir, const CMainDlg& window) {
  window.WaitForJournal();
  const std::filesystem::path from =
      std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "quillmere" / "journal";
  const std::filesystem::path state = dir.File("killed-state");
  std::filesystem::create_directories(state / "quillmere" / "journal");
  std::filesystem::permissions(state / "quillmere", std::filesystem::perms::owner_all);
  std::filesystem::permissions(state / "quillmere" / "journal", std::filesystem::perms::owner_all);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    if (entry.path().extension() == ".journal") {
      std::filesystem::copy_file(entry.path(),
                                 state / "quillmere" / "journal" / entry.path().filename());
    }
  }
  return state.string();
}

TEST(JournalWindow, ACellEditAnObjectDragAndASettingsChangeSurviveAKill) {
  JournalWindow w;
  Mouse mouse(w.window.get());
  w.TypeSlideSpeed("9");
  // The foe at (100, 100) dragged two cells right.
  mouse.Press(w.PointOf(100, 100));
  mouse.MoveTo(w.PointOf(116, 100));
  mouse.MoveTo(w.PointOf(132, 100));
  mouse.Release(w.PointOf(132, 100));
  w.services.dialog_scripts.push_back([](QDialog& dialog) {
    platform::Control<QLineEdit>(&dialog, kIdBackgroundId)->setText("321");
    platform::Control<QAbstractButton>(&dialog, kIdOk)->click();
  });
  w.Click(kIdStageSettings);
  // The three changes, made independently of the window.
  Stage expected = JournalStage();
  ASSERT_TRUE(WriteCell(expected, Grid::kMap, 2, 10, 0x1A02F809));
  (*expected.foes)[0].x = 132;
  expected.background_id = 321;
  ASSERT_EQ(fixture::FirstDifference(w.w().stage(), expected), "");

  const std::string killed = CopyOfTheJournals(w.dir, w.w());
  const std::string old = std::getenv("XDG_STATE_HOME");
  ::setenv("XDG_STATE_HOME", killed.c_str(), 1);
  CMainDlg restarted(w.services);
  ::setenv("XDG_STATE_HOME", old.c_str(), 1);
  w.window->hide();
  w.services.open_answers.push_back(QString::fromStdString(w.path));
  Click(restarted.control<QWidget>(kIdOpenStage));
  EXPECT_TRUE(
      LastLogLine(restarted).startsWith(QString::fromUtf8("保存していない変更が 3 件あります (")))
      << LastLogLine(restarted).toStdString();
  ASSERT_TRUE(restarted.restore_button()->isVisible());
  Click(restarted.restore_button());
  PressKey(&restarted, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(SlurpFile(w.path), std::optional(fixture::BuildStageFile(expected)));
}

TEST(JournalWindow, ASaveInPlaceThatWasInterruptedIsFinishedWhenTheFileIsOpened) {
  JournalWindow w;
  // A file with a second name is saved in place; the save dies with half its bytes written.
  const std::string other_name = w.dir.File("other.dat");
  std::filesystem::create_hard_link(w.path, other_name);
  Stage saved = JournalStage();
  saved.background_id = 55;
  (*saved.map_cells)[0] = 0x07000000;
  saved.bgm_name = "BGM_AT_THE_END";  // the file's last bytes, beyond the half written
  const std::vector<uint8_t> new_bytes = fixture::BuildStageFile(saved);
  Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
  ASSERT_TRUE(folder) << folder.message();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InPlaceSaveGuard guard(*folder);
    guard.after_copy = [&] {
      const int fd = ::open(w.path.c_str(), O_WRONLY | O_CLOEXEC);
      if (::pwrite(fd, new_bytes.data(), new_bytes.size() / 2, 0) < 0) _exit(2);
      ::raise(SIGKILL);
    };
    static_cast<void>(SaveFileSafely(w.path, new_bytes, &guard));
    _exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_NE(SlurpFile(w.path), std::optional(new_bytes));
  ASSERT_NE(SlurpFile(w.path), std::optional(w.opened));

  w.OpenPath(other_name);
  EXPECT_EQ(w.Bytes(), new_bytes);
  EXPECT_EQ(SlurpFile(w.path), std::optional(new_bytes));
  EXPECT_TRUE(LogText(w.w()).contains(
      QString::fromUtf8(" に中断された保存を、控えから最後まで書き込みました")))
      << LogText(w.w()).toStdString();
  EXPECT_TRUE(ListSaveCopies(*folder).empty());
}

}  // namespace
}  // namespace quillmere::testing
