// The recovery journal as the user meets it in the window: a change typed and the window closed
// without saving, then the file opened again: the log's last line offers the change, 復元 beside
// the log restores it with a click, and Ctrl+Z takes it back; after a save nothing is offered;
// a file changed on disk offers nothing and the log says why; a state folder that cannot be used
// is said once and editing goes on.
#include "document/stage_writer.h"
#include "map_window.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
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

}  // namespace
}  // namespace quillmere::testing
