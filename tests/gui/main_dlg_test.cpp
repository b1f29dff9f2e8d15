/*
 * Drives the stage editor's main window through a harness and checks its controls, log, drawn map,
 * messages and saved files. Tests that need a map build a stage in memory, turn it into file bytes
 * and open it, then compare the window with a separate source: the stage itself, another run of
 * the reader, or a map rendered on its own surface. Dialogs, questions and message boxes go
 * through harness.services, where answers are queued before the click that uses them and requests
 * are recorded for the assertions after it. A refused or failed command must leave the open stage
 * as it was and still savable.
 */
#include "app/dialog_templates.h"
#include "app/window_messages.h"
#include "catalogue/catalogues.h"
#include "document/stage_reader.h"
#include "real_input.h"
#include "resources/resources.h"
#include "support/bmp_decoder.h"
#include "support/error_of.h"
#include "support/test_locale.h"
#include "view/map_renderer.h"
#include "window_harness.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::BuildStageFile;
using fixture::MakeBlankStage;
using fixture::MakeRichStage;

// The text is plain and unsplit, so comparisons with it also cover the newlines between the log's
// lines.
QString Log(const CMainDlg& window) {
  return window.control<QPlainTextEdit>(kIdLoadLog)->toPlainText();
}

// Runs the reader again on the same bytes, so the expected log comes from ReadStage and not from
// the window. The lines are joined with nothing between them, because a line brings its own
// newline.
QString JoinedLog(const std::vector<uint8_t>& bytes) {
  std::string joined;
  for (const std::string& line : ReadStage(bytes).log) joined += line;
  return QString::fromStdString(joined);
}

// A stage whose map is larger than the view: 40 x 20 cells, 640 x 320 pixels.
Stage LargeStage() {
  // At 16 pixels a cell, 40 x 20 cells exceed the 466 x 240 view in both directions, so both
  // scroll bars get a range. The foe, the box and the map cell give the drawing tests something to
  // show.
  Stage stage = MakeBlankStage(40, 20);
  stage.foes->push_back(FoeRecord{.kind = 3, .group = -1, .x = 100, .y = 100});
  (*stage.epmap_cells)[0] = 0;  // a box with a sprite
  (*stage.map_cells)[41] = 0x01000000;
  return stage;
}

TEST(MainWindow, StartsWithTheControlsOfTheTemplate) {
  WindowHarness harness;
  CMainDlg& window = *harness.window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmere - ステージエディタ"));
  // The template's size is the smallest; the window may grow from there.
  EXPECT_EQ(window.minimumSize(), window.size());
  EXPECT_FALSE(window.windowIcon().isNull());
  // Walks the template, so a control added there is checked without a change here. Buttons, labels
  // and group boxes must also carry the template's text; for the other kinds it is enough that the
  // widget exists.
  for (const platform::ControlTemplate& control : MainDialogTemplate().controls) {
    QWidget* widget = window.control<QWidget>(control.id);
    ASSERT_NE(widget, nullptr) << control.id;
    const QString text = QString::fromStdString(control.text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text(), text);
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), text);
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      EXPECT_EQ(group->title(), text);
    }
  }
  // Later tests build on this size: the scroll ranges and the smallest picture size are worked out
  // from 466 x 240.
  const ViewRect view = window.view_rect();
  EXPECT_EQ(view.width(), 466);
  EXPECT_EQ(view.height(), 240);
}

TEST(MainWindow, InitialStatesOfTheControls) {
  WindowHarness harness;
  CMainDlg& window = *harness.window;
  EXPECT_FALSE(window.control<QPushButton>(kIdApplyCell)->isEnabled());
  EXPECT_TRUE(window.control<QLabel>(kIdRendererWarning)->isHidden());
  for (int id : {kIdShowBoxes, kIdShowSprites, kIdShowMovingTerrain}) {
    EXPECT_TRUE(window.control<QCheckBox>(id)->isChecked()) << id;
  }
  auto* mode = window.control<QComboBox>(kIdDisplayMode);
  EXPECT_EQ(ComboItems(mode), (QStringList{"判定", "見た目"}));
  EXPECT_EQ(mode->currentText(), QStringLiteral("判定"));
  // The ids mix line edits and combo boxes. The lookup is tried as both types and a null result
  // skips the check, so an id gets only the one that fits its widget.
  for (int id : kInspectorIds) {
    if (auto* edit = window.control<QLineEdit>(id)) {
      EXPECT_TRUE(edit->text().isEmpty()) << id;
    }
    if (auto* combo = window.control<QComboBox>(id)) {
      EXPECT_TRUE(combo->currentText().isEmpty()) << id;
    }
  }
  EXPECT_TRUE(Log(window).isEmpty());
  EXPECT_EQ(window.control<QTableView>(kIdObjectList)->model()->rowCount(), 0);
  EXPECT_FALSE(window.stage().loaded());
  EXPECT_EQ(window.selection().selection_mode, 0);
  // With no stage there is nothing to scroll: a range of 0 to 0, a page size of 1 and the position
  // at the start.
  for (int id : {kIdHorizontalBar, kIdVerticalBar}) {
    auto* bar = window.control<platform::ScrollBar>(id);
    EXPECT_EQ(bar->Maximum(), 0);
    EXPECT_EQ(bar->PageSize(), 1);
    EXPECT_EQ(bar->Position(), 0);
  }
}

// Checks the length and the ends of the lists against the catalogues. An entry's code is not
// always its position: the tenth and last terrain has code 64 and the last material code 192, so
// labels must be looked up by code.
TEST(MainWindow, InspectorListsComeFromTheCatalogues) {
  WindowHarness harness;
  CMainDlg& window = *harness.window;
  const QStringList shapes = ComboItems(window.control<QComboBox>(kIdCellShape));
  ASSERT_EQ(shapes.size(), 52);
  EXPECT_EQ(shapes.front().toStdString(), CatalogueLabel(0, ShapeCatalogue::Lookup(0)));
  EXPECT_EQ(shapes.back().toStdString(), CatalogueLabel(51, ShapeCatalogue::Lookup(51)));
  const QStringList terrains = ComboItems(window.control<QComboBox>(kIdCellTerrain));
  ASSERT_EQ(terrains.size(), 10);
  EXPECT_EQ(terrains.back().toStdString(), CatalogueLabel(64, TerrainCatalogue::Lookup(64)));
  const QStringList materials = ComboItems(window.control<QComboBox>(kIdCellMaterial));
  ASSERT_EQ(materials.size(), 10);
  EXPECT_EQ(materials.back().toStdString(), CatalogueLabel(192, MaterialCatalogue::Lookup(192)));
  // This list has an extra entry in front for no box, which shifts the rest by one: code 0 stands
  // at index 1. The codes have gaps too, as the 23rd entry is code 53.
  const QStringList boxes = ComboItems(window.control<QComboBox>(kIdCellBox));
  ASSERT_EQ(boxes.size(), 23);
  EXPECT_EQ(boxes.front(), QStringLiteral("無"));
  EXPECT_EQ(boxes[1].toStdString(), CatalogueLabel(0, BoxCatalogue::Lookup(0)));
  EXPECT_EQ(boxes.back().toStdString(), CatalogueLabel(53, BoxCatalogue::Lookup(53)));
}

TEST(MainWindow, SixTabsWithDotsButTheLast) {
  WindowHarness harness;
  auto* tabs = harness.window->control<QTabWidget>(kIdObjectTabs);
  ASSERT_EQ(tabs->count(), 6);
  const QStringList texts = {"敵キャラ", "オブジェ",     "アイテム",
                             "ボス敵",   "特殊アイテム", "Section 4D"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tabs->tabText(i), texts[i]);
    // Both sides are booleans: the icon must be missing exactly when i is 5, so a dot on the last
    // tab fails as surely as a missing one on the others.
    EXPECT_EQ(tabs->tabIcon(i).isNull(), i == 5) << i;
  }
  EXPECT_EQ(tabs->currentIndex(), 0);
}

// Samples two links of the focus chain instead of walking it. Each pair must be direct neighbours,
// so a widget created or inserted between them breaks the test.
TEST(MainWindow, TabOrderFollowsTheTable) {
  WindowHarness harness;
  CMainDlg& window = *harness.window;
  EXPECT_EQ(window.control<QWidget>(kIdOpenStage)->nextInFocusChain(),
            window.control<QWidget>(kIdSaveStage));
  EXPECT_EQ(window.control<QWidget>(kIdShowSprites)->nextInFocusChain(),
            window.control<QWidget>(kIdShowMovingTerrain));
  // The bars, the tabs, the group and the label must not be stops for the Tab key, though the
  // focus policy may still allow other ways in.
  for (int id :
       {kIdHorizontalBar, kIdVerticalBar, kIdObjectTabs, kIdPropertyGroup, kIdDisplayModeLabel}) {
    EXPECT_FALSE(window.control<QWidget>(id)->focusPolicy() & Qt::TabFocus) << id;
  }
}

// The log after an open shows the lines that appending them one by one would leave in view, with
// the caret at the end, whatever part of it the log's height shows.
TEST(MainWindow, OpeningScrollsTheLogAsAppendingEveryLineWould) {
  const std::vector<uint8_t> bytes = BuildStageFile(MakeRichStage());
  // Extra window height in pixels. What the log shows after scrolling to its end depends on how
  // many lines fit, so the comparison is made at three heights.
  for (const int taller : {0, 150, 600}) {
    SCOPED_TRACE(taller);
    WindowHarness opened;
    WindowHarness appended;
    // Both windows are shown and resized before they get text, and the events are processed, so
    // that the two logs have the same final height when the scrolling happens.
    for (WindowHarness* harness : {&opened, &appended}) {
      harness->Show();
      harness->window->resize(harness->window->size() + QSize(0, taller));
      QApplication::processEvents();
    }
    opened.Open("rich.dat", bytes);
    for (const std::string& line : ReadStage(bytes).log) {
      appended.window->AppendLog(QString::fromStdString(line));
    }
    // Lets pending layout and scroll events of both windows finish; positions read earlier could
    // belong to a state still changing.
    QApplication::processEvents();
    const auto* log = opened.window->control<QPlainTextEdit>(kIdLoadLog);
    const auto* reference = appended.window->control<QPlainTextEdit>(kIdLoadLog);
    ASSERT_EQ(log->toPlainText(), reference->toPlainText());
    // The same lines shown, from the same first one, and the caret at the end, at the same place.
    if (taller == 0) {
      // Guards the test itself: at the template's height the text must overflow the log, or there
      // would be no scrolling to compare.
      EXPECT_GT(reference->verticalScrollBar()->value(), 0);
    }
    // The text position under the top left corner identifies the first visible character, so equal
    // positions mean both logs are scrolled to the same place.
    EXPECT_EQ(log->cursorForPosition(QPoint(0, 0)).position(),
              reference->cursorForPosition(QPoint(0, 0)).position());
    EXPECT_TRUE(log->textCursor().atEnd());
    EXPECT_EQ(log->cursorRect(), reference->cursorRect());
  }
}

TEST(MainWindow, OpeningShowsTheReadersLogAndSizesTheView) {
  WindowHarness harness;
  const std::vector<uint8_t> bytes = BuildStageFile(MakeRichStage());
  harness.Open("rich.dat", bytes);
  CMainDlg& window = *harness.window;
  // The harness answers the dialog, but the request is recorded as the window made it, which lets
  // the filter and the default extension be checked.
  ASSERT_EQ(harness.services.open_requests.size(), 1u);
  EXPECT_EQ(harness.services.open_requests[0].filter, QStringLiteral("All Files(*.*)|*.*||"));
  EXPECT_TRUE(harness.services.open_requests[0].default_extension.isEmpty());
  EXPECT_TRUE(harness.services.messages.empty());
  EXPECT_EQ(Log(window), JoinedLog(bytes));
  EXPECT_TRUE(window.control<QPlainTextEdit>(kIdLoadLog)->textCursor().atEnd());
  EXPECT_FALSE(window.control<QPlainTextEdit>(kIdLoadLog)->isHidden());
  EXPECT_EQ(window.stage(), MakeRichStage());
  // A 5 x 3 map is smaller than the view: empty ranges, a back buffer of the view's size.
  EXPECT_EQ(window.control<platform::ScrollBar>(kIdHorizontalBar)->Maximum(), 0);
  EXPECT_EQ(window.control<platform::ScrollBar>(kIdVerticalBar)->Maximum(), 0);
  // The picture takes the larger of map and view in each direction: the map is only 80 x 48 pixels
  // here, so the view's 466 x 240 wins.
  EXPECT_EQ(window.picture_size().width, 466);
  EXPECT_EQ(window.picture_size().height, 240);
}

TEST(MainWindow, ScrollRangesFollowTheMapSize) {
  WindowHarness harness;
  harness.Open("large.dat", BuildStageFile(LargeStage()));
  CMainDlg& window = *harness.window;
  auto* h = window.control<platform::ScrollBar>(kIdHorizontalBar);
  auto* v = window.control<platform::ScrollBar>(kIdVerticalBar);
  // A bar's maximum is the map's size less the view's size less one: 640 - 466 - 1 = 173 across
  // and 320 - 240 - 1 = 79 down.
  EXPECT_EQ(h->Maximum(), 640 - 466 - 1);
  EXPECT_EQ(v->Maximum(), 320 - 240 - 1);
  EXPECT_EQ(h->PageSize(), 1);
  EXPECT_EQ(h->Position(), 0);
  EXPECT_EQ(v->Position(), 0);
  EXPECT_EQ(window.picture_size().width, 640);
  EXPECT_EQ(window.picture_size().height, 320);
  EXPECT_EQ(window.selection().selection_mode, 0);
}

TEST(MainWindow, CancellingTheOpenDialogChangesNothing) {
  WindowHarness harness;
  harness.Open("rich.dat", BuildStageFile(MakeRichStage()));
  const QString log = Log(*harness.window);
  harness.Click(kIdOpenStage);  // no answer queued: cancelled
  // The count includes the first open, so 2 shows that the click did bring up a dialog and that
  // the cancel came from there.
  EXPECT_EQ(harness.services.open_requests.size(), 2u);
  EXPECT_EQ(Log(*harness.window), log);
  EXPECT_EQ(harness.window->stage(), MakeRichStage());
  EXPECT_TRUE(harness.services.messages.empty());
}

// The ways an open can fail, which differ in what happens to the log. kBroken and kPastBudget are
// found while the stage is read and replace the log with the reader's lines; the other cases show
// a message and leave the log alone.
enum class Refusal {
  kBadMagic,
  kUnopenable,
  kBroken,
  kFifo,
  kDevice,
  kDirectory,
  kTooLarge,
  kPastBudget
};

// The name becomes the end of the test's name as well as its printed form, so it must be unique
// and made of letters and digits, as GoogleTest demands of parameter names.
struct RefusalCase {
  const char* name;
  Refusal refusal;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OpenRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Opens a good stage, records its log and picture, then tries a second file that must be refused.
// A case of the switch only performs the attempt and sets what is expected; the assertions after
// the switch are shared by all cases.
TEST_P(OpenRefusal, ShowsItsMessageAndKeepsThePreviousStage) {
  WindowHarness harness;
  const std::vector<uint8_t> canonical = BuildStageFile(MakeRichStage());
  harness.Open("first.dat", canonical);
  const QString first_log = Log(*harness.window);
  const std::vector<Rgb> first_picture = harness.window->view_picture().pixels();

  // A different and valid stage, which the cases then damage or bypass. Were it taken over even in
  // part, the comparisons with the first stage below would show it.
  std::vector<uint8_t> other = BuildStageFile(LargeStage());
  QString expected_message;
  // Starts as the first log, since most refusals do not touch it; the two cases that get as far as
  // reading build a new one.
  QString expected_log = first_log;
  switch (GetParam().refusal) {
    case Refusal::kBadMagic:
      // One changed byte at the very start is enough to be turned down for the magic, before the
      // log is replaced.
      other[0] = 'Y';
      harness.Open("other.dat", other);
      expected_message = QString::fromUtf8(kBadMagicMessage);
      break;
    case Refusal::kUnopenable:
      harness.OpenPath(harness.dir.File("missing.dat"));
      expected_message = QString::fromUtf8(kOpenFailedMessage);
      break;
    case Refusal::kBroken: {
      other = fixture::Truncated(other, other.size() - 10);
      harness.Open("other.dat", other);
      // Reads the same bytes directly to get the error and the log lines that the window's texts
      // are derived from.
      const LoadResult result = ReadStage(other);
      ASSERT_EQ(result.status(), LoadStatus::kBroken);
      // The refusal in Japanese, as a log line of its own, then the line that says the first
      // stage is still open; the English form is the command-line tool's.
      expected_message = QString::fromStdString("*" + ErrorTextJapanese(result.stage.error()));
      EXPECT_TRUE(expected_message.contains(QStringLiteral("ファイルの終わりを越えています")))
          << expected_message.toStdString();
      EXPECT_TRUE(QString::fromStdString(result.error()).contains("past the end of the file"));
      std::vector<std::string> lines = result.log;
      // The reader ends its log with the error in English. That line is checked and then taken
      // off, because the window puts its Japanese form in the same place.
      ASSERT_EQ(lines.back(), result.error() + "\n");
      lines.pop_back();
      expected_log.clear();
      for (const std::string& line : lines) expected_log += QString::fromStdString(line);
      expected_log +=
          expected_message + "\n" +
          QStringLiteral("*読み込みを中止しました。前に開いたステージがそのまま開いています\n");
      break;
    }
    // Files that open but are no stage files say why, not that another program may use them;
    // a FIFO without a writer must not freeze the window.
    case Refusal::kFifo: {
      const std::string pipe = harness.dir.File("pipe");
      ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
      harness.OpenPath(pipe);
      expected_message = QString::fromStdString(
          pipe + " を読み込めません: FIFO (名前付きパイプ)で、通常のファイルではありません");
      break;
    }
    case Refusal::kDevice:
      // This device delivers bytes without end, so the refusal has to come from the kind of file;
      // reading to the end first would never finish.
      harness.OpenPath("/dev/zero");
      expected_message = QStringLiteral(
          "/dev/zero を読み込めません: キャラクターデバイスで、通常のファイルではありません");
      break;
    case Refusal::kDirectory: {
      const std::string folder = harness.dir.File("folder.dat");
      ASSERT_TRUE(std::filesystem::create_directory(folder));
      harness.OpenPath(folder);
      expected_message = QString::fromStdString(
          folder + " を読み込めません: フォルダーで、通常のファイルではありません");
      break;
    }
    case Refusal::kTooLarge: {
      // A sparse file just over the limit: no disk space, and nothing of it is read.
      const std::string big = harness.dir.Write("big.dat", other);
      // 256 << 20 is 268435456, so the file is one byte over the limit, and the message must give
      // that exact size, 268435457. Extending with truncate leaves a hole instead of written data.
      ASSERT_EQ(::truncate(big.c_str(), (off_t{256} << 20) + 1), 0);
      harness.OpenPath(big);
      expected_message = QString::fromStdString(
          big +
          " を読み込めません: ファイルは 268435457 バイトあり、ステージファイルの上限 256 MiB "
          "を超えています");
      break;
    }
    case Refusal::kPastBudget: {
      // 16 MiB that would decode to more than 256 MiB.
      other = fixture::BanksSharingOneRun((1u << 22) + 1);
      harness.Open("other.dat", other);
      const LoadResult result = ReadStage(other);
      // The reader reports a stage that is too large when decoded with the same status as a
      // truncated one, so the window treats it alike: new log lines, the Japanese error and the
      // line about the stage still open.
      ASSERT_EQ(result.status(), LoadStatus::kBroken);
      ASSERT_TRUE(result.error().starts_with("The stage is too large")) << result.error();
      expected_message = QString::fromStdString("*" + ErrorTextJapanese(result.stage.error()));
      EXPECT_TRUE(expected_message.contains(QStringLiteral("ステージが大きすぎます")))
          << expected_message.toStdString();
      std::vector<std::string> lines = result.log;
      lines.pop_back();
      expected_log.clear();
      for (const std::string& line : lines) expected_log += QString::fromStdString(line);
      expected_log +=
          expected_message + "\n" +
          QStringLiteral("*読み込みを中止しました。前に開いたステージがそのまま開いています\n");
      break;
    }
  }
  // Exactly one message per refusal: neither a silent failure nor a second box on top of the
  // first.
  ASSERT_EQ(harness.services.messages.size(), 1u);
  EXPECT_EQ(harness.services.messages[0], expected_message);
  EXPECT_EQ(Log(*harness.window), expected_log);
  EXPECT_FALSE(harness.window->control<QPlainTextEdit>(kIdLoadLog)->isHidden());
  EXPECT_EQ(harness.window->stage(), MakeRichStage());
  // The picture is compared pixel by pixel with the one taken before the attempt, so a redraw from
  // a half-read stage would be noticed.
  EXPECT_EQ(harness.window->view_picture().pixels(), first_picture);
  // Still savable, byte for byte.
  harness.SaveAs(harness.Path("again.dat"));
  EXPECT_EQ(fixture::SlurpFile(harness.dir.File("again.dat")), canonical);
}

// The last argument names each instance after its case, for example
// Refusals/OpenRefusal.ShowsItsMessageAndKeepsThePreviousStage/Fifo, instead of by its number.
INSTANTIATE_TEST_SUITE_P(Refusals, OpenRefusal,
                         ::testing::Values(RefusalCase{"BadMagic", Refusal::kBadMagic},
                                           RefusalCase{"Unopenable", Refusal::kUnopenable},
                                           RefusalCase{"Broken", Refusal::kBroken},
                                           RefusalCase{"Fifo", Refusal::kFifo},
                                           RefusalCase{"Device", Refusal::kDevice},
                                           RefusalCase{"Directory", Refusal::kDirectory},
                                           RefusalCase{"TooLarge", Refusal::kTooLarge},
                                           RefusalCase{"PastTheBudget", Refusal::kPastBudget}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, APictureAboveOneGibibyteOpensAndShowsItsView) {
  WindowHarness harness;
  harness.Open("first.dat", BuildStageFile(MakeRichStage()));
  // 2048 x 513 cells: 32768 x 8208 pixels of 4 bytes, above the 1 GiB once refused. Only the
  // view's part of it is drawn.
  Stage huge = MakeBlankStage(2048, 513);
  huge.foes->push_back(FoeRecord{.group = -1, .x = 32000, .y = 10});
  harness.Open("huge.dat", BuildStageFile(huge));
  EXPECT_TRUE(harness.services.messages.empty());
  EXPECT_EQ(harness.window->stage().map_width, 2048u);
  EXPECT_EQ(harness.window->stage().foe_count(), 1u);
  // 2048 x 16 = 32768 and 513 x 16 = 8208. At 4 bytes a pixel that is 1075838976 bytes against
  // 1073741824 in 1 GiB, while the surface kept for the view stays at 466 x 240.
  EXPECT_EQ(harness.window->picture_size().width, 32768);
  EXPECT_EQ(harness.window->picture_size().height, 8208);
  EXPECT_EQ(harness.window->view_picture().width(), 466);
  EXPECT_EQ(harness.window->view_picture().height(), 240);
  EXPECT_TRUE(ViewIsFullRedraw(*harness.window));
  // Far corners of the picture are drawn as the whole picture has them.
  harness.window->control<platform::ScrollBar>(kIdHorizontalBar)->SetPosition(32768);
  harness.window->control<platform::ScrollBar>(kIdVerticalBar)->SetPosition(8208);
  // The redraw takes its origin from the bars, so it comes after both have been moved.
  harness.window->RedrawMap();
  // The position asked for, 32768, lies beyond the range and is cut to the bar's maximum, 32768 -
  // 466 - 1 = 32301, which becomes the left edge of the drawn part.
  EXPECT_EQ(harness.window->view_picture().origin_x(), 32768 - 466 - 1);
  EXPECT_TRUE(ViewIsFullRedraw(*harness.window));
}

TEST(MainWindow, ARefusalBeforeAnyStageSaysNoStageIsOpen) {
  WindowHarness harness;
  std::vector<uint8_t> broken = BuildStageFile(LargeStage());
  broken = fixture::Truncated(broken, broken.size() - 10);
  harness.Open("broken.dat", broken);
  ASSERT_EQ(harness.services.messages.size(), 1u);
  EXPECT_TRUE(harness.services.messages[0].startsWith("*"));
  // The log ends with a newline; skipping empty parts keeps that from adding an empty last line,
  // so back() is the closing line.
  const QStringList lines = Log(*harness.window).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.back(), QStringLiteral("*読み込みを中止しました。ステージは開いていません"));
  // The line before the last must be the very text of the message box, so that the log keeps the
  // reason after the box is closed.
  EXPECT_EQ(lines[lines.size() - 2], harness.services.messages[0]);
  EXPECT_FALSE(harness.window->stage().loaded());
}

// A command that runs out of memory (or fails otherwise) in the middle ends with a message; the
// window goes on with the stage it had, which still saves byte for byte.
TEST(MainWindow, ACommandThatFailsKeepsTheStageLoadedAndSavable) {
  WindowHarness harness;
  const std::vector<uint8_t> canonical = BuildStageFile(MakeRichStage());
  harness.Open("rich.dat", canonical);
  const QString log = Log(*harness.window);
  const QString kept =
      QStringLiteral("。読み込んでいたステージはそのまま開いていて、保存できます。");

  // The hook throws from inside the file dialog, which puts the failure in the middle of a
  // command. Open and save are tried with the memory error, the screenshot with an ordinary
  // exception.
  harness.services.on_file_dialog = [] { throw std::bad_alloc(); };
  harness.OpenPath(harness.dir.File("rich.dat"));
  harness.SaveAs(harness.Path("never.dat"));
  harness.services.on_file_dialog = [] { throw std::runtime_error("the disk went away"); };
  harness.Click(kIdScreenshot);
  // One message for each of the three commands: the exception must neither escape from the click
  // nor be swallowed.
  ASSERT_EQ(harness.services.messages.size(), 3u);
  EXPECT_EQ(harness.services.messages[0],
            QStringLiteral("メモリが足りず、コマンドを最後まで実行できませんでした") + kept);
  EXPECT_EQ(harness.services.messages[1], harness.services.messages[0]);
  // An ordinary exception adds its own what() text to the message, while running out of memory has
  // a fixed wording; both end with the same reassurance.
  EXPECT_EQ(harness.services.messages[2],
            QStringLiteral("コマンドを最後まで実行できませんでした: the disk went away") + kept);
  EXPECT_FALSE(std::filesystem::exists(harness.dir.File("never.dat")));
  EXPECT_EQ(harness.window->stage(), MakeRichStage());
  EXPECT_EQ(Log(*harness.window), log);

  // The failures came before the dialogs answered; their answers are dropped.
  harness.services.on_file_dialog = nullptr;
  // Answers left in the queues would still be waiting when the next dialog asks for one.
  harness.services.open_answers.clear();
  harness.services.save_answers.clear();
  harness.SaveAs(harness.Path("again.dat"));
  EXPECT_EQ(fixture::SlurpFile(harness.dir.File("again.dat")), canonical);
}

// BuildStageFile writes the same form as the window's save, so the bytes can be compared directly.
// A file laid out differently could hold the same stage and still not match.
TEST(MainWindow, SavingRoundTripsACanonicalFile) {
  WindowHarness harness;
  const std::vector<uint8_t> canonical = BuildStageFile(MakeRichStage());
  harness.Open("rich.dat", canonical);
  harness.SaveAs(harness.Path("saved.dat"));
  ASSERT_EQ(harness.services.save_requests.size(), 1u);
  const platform::FileDialogRequest& request = harness.services.save_requests[0];
  EXPECT_EQ(request.filter, QStringLiteral("MAP FILE(*.dat)|*.dat|All Files(*.*)|*.*||"));
  EXPECT_EQ(request.default_extension, QStringLiteral("dat"));
  EXPECT_TRUE(request.confirm_overwrite);
  EXPECT_EQ(fixture::SlurpFile(harness.dir.File("saved.dat")), canonical);
  EXPECT_TRUE(harness.services.file_errors.empty());
  EXPECT_TRUE(harness.services.messages.empty());
}

TEST(MainWindow, SavingAddsTheExtensionAndAsksBeforeReplacing) {
  WindowHarness harness;
  const std::vector<uint8_t> canonical = BuildStageFile(MakeRichStage());
  harness.Open("rich.dat", canonical);
  // The name is typed without an extension, and the file must exist only under the name with the
  // default one added.
  harness.SaveAs(harness.Path("bare"));
  EXPECT_EQ(fixture::SlurpFile(harness.dir.File("bare.dat")), canonical);
  EXPECT_FALSE(std::filesystem::exists(harness.dir.File("bare")));
  EXPECT_TRUE(harness.services.overwrite_questions.empty());
  // Declining the question shows the dialog again; cancelling it writes nothing.
  harness.dir.Write("kept.dat", std::vector<uint8_t>{1, 2, 3});
  harness.services.overwrite_answers = {false};
  harness.SaveAs(harness.Path("kept"));
  // The name given was "kept", and only "kept.dat" exists. That a question is asked at all shows
  // that the extension is added before the check for an existing file.
  EXPECT_EQ(harness.services.overwrite_questions.size(), 1u);
  EXPECT_EQ(fixture::SlurpFile(harness.dir.File("kept.dat")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(MainWindow, SavingBeforeTheFirstLoadDoesNothing) {
  WindowHarness harness;
  harness.SaveAs(harness.Path("nothing.dat"));
  // The command stops before its dialog: the answer that SaveAs supplies is never asked for.
  EXPECT_TRUE(harness.services.save_requests.empty());
  EXPECT_FALSE(std::filesystem::exists(harness.dir.File("nothing.dat")));
}

TEST(MainWindow, AFailedSaveShowsTheFileErrorAndKeepsTheOldFile) {
  WindowHarness harness;
  harness.Open("rich.dat", BuildStageFile(MakeRichStage()));
  const QString missing_folder = harness.Path("no/such/folder/out.dat");
  harness.SaveAs(missing_folder);
  ASSERT_EQ(harness.services.file_errors.size(), 1u);
  EXPECT_EQ(harness.services.file_errors[0].path, missing_folder);
  // The cause is a complete sentence that starts with the path, so the whole text is compared and
  // not just a part of it.
  EXPECT_EQ(
      harness.services.file_errors[0].cause,
      missing_folder + QStringLiteral(" を保存できません: ファイルまたはフォルダーがありません"));
  // A folder where the file should go: replacing it fails and leaves it as it was.
  std::filesystem::create_directory(harness.dir.File("folder.dat"));
  harness.SaveAs(harness.Path("folder.dat"));
  ASSERT_EQ(harness.services.file_errors.size(), 2u);
  EXPECT_EQ(harness.services.file_errors[1].cause,
            harness.Path("folder.dat") +
                QStringLiteral(" を保存できません: フォルダーで、通常のファイルではありません"));
  EXPECT_TRUE(std::filesystem::is_directory(harness.dir.File("folder.dat")));
  EXPECT_EQ(harness.window->stage(), MakeRichStage());
}

// A user whose locale is German or Japanese reads the window's own Japanese in the file error
// box, never the C library's words for the cause.
TEST(MainWindow, TheFileErrorBoxSaysTheSameInEveryLocale) {
  for (const char* name : {"de_DE.UTF-8", "ja_JP.UTF-8"}) {
    // Declared before the harness, so it outlives the window and the locale stays in force for the
    // window's whole life. A machine without the locale skips the test instead of failing it.
    const fixture::TestLocale locale(name);
    if (!locale.ok()) GTEST_SKIP() << locale.why();
    WindowHarness harness;
    harness.Open("rich.dat", BuildStageFile(MakeRichStage()));
    const QString missing_folder = harness.Path("no/such/folder/out.dat");
    harness.SaveAs(missing_folder);
    std::filesystem::create_directory(harness.dir.File("folder.dat"));
    harness.SaveAs(harness.Path("folder.dat"));
    ASSERT_EQ(harness.services.file_errors.size(), 2u) << name;
    EXPECT_EQ(
        harness.services.file_errors[0].cause,
        missing_folder + QStringLiteral(" を保存できません: ファイルまたはフォルダーがありません"))
        << name;
    EXPECT_EQ(harness.services.file_errors[1].cause,
              harness.Path("folder.dat") +
                  QStringLiteral(" を保存できません: フォルダーで、通常のファイルではありません"))
        << name;
  }
}

TEST(MainWindow, ScreenshotWritesTheBackBufferAtTheDisplayDepth) {
  // Pairs of display depth and expected bits per pixel in the file: a 32-bit display gives a
  // 24-bit bitmap, an 8-bit display an 8-bit one.
  for (const auto& [depth, bits] : {std::pair{32, 24}, std::pair{8, 8}}) {
    WindowHarness harness;
    harness.services.display_depth = depth;
    harness.Click(kIdScreenshot);  // nothing loaded: no dialog
    EXPECT_TRUE(harness.services.save_requests.empty());
    harness.Open("large.dat", BuildStageFile(LargeStage()));
    harness.services.save_answers.push_back(harness.Path("shot"));
    harness.Click(kIdScreenshot);
    ASSERT_EQ(harness.services.save_requests.size(), 1u);
    EXPECT_EQ(harness.services.save_requests[0].filter,
              QStringLiteral("Bitmap File(*.bmp)|*.bmp||"));
    EXPECT_EQ(harness.services.save_requests[0].default_extension, QStringLiteral("bmp"));
    // BitmapMismatch describes the first difference it has to report, and an empty text means
    // none. The reference is the whole 640 x 320 picture, so a file holding just the visible part
    // would fail.
    EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(harness.dir.File("shot.bmp")),
                                      WholePicture(*harness.window), bits),
              "")
        << depth;
    EXPECT_TRUE(harness.services.messages.empty());
  }
}

TEST(MainWindow, ALongScreenshotShowsItsProgressAndItsCancelKeepsTheOldFile) {
  WindowHarness harness;
  harness.Show();
  // 6400 x 6400 pixels: the picture is drawn and written in many bands.
  harness.Open("big.dat", BuildStageFile(MakeBlankStage(400, 400)));
  // With no delay the progress dialog does not depend on how fast the machine writes the picture.
  harness.window->set_screenshot_progress_delay(0);
  const std::vector<uint8_t> old = {1, 2, 3};
  const std::string path = harness.dir.Write("shot.bmp", old);
  // The names are sorted because a directory iterator gives them in no fixed order. Comparing the
  // lists from before and after shows that a cancelled screenshot leaves no extra file behind.
  const auto entries = [&harness] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(harness.dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = entries();

  // While the picture is written, the user clicks the progress dialog's cancel button.
  bool cancelled = false;
  QTimer poll;
  // The click on the screenshot button returns only when the command is over, so the cancel has to
  // come from a timer that fires while the command lets events through.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* progress = harness.window->findChild<QProgressDialog*>();
    // Ticks before the dialog is visible, or after the cancel has been clicked, do nothing.
    if (cancelled || progress == nullptr || !progress->isVisible()) return;
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    // Set before the click, so that a tick arriving during it does not click a second time.
    cancelled = true;
    Click(cancel);
  });
  poll.start(5);
  harness.services.save_answers.push_back(QString::fromStdString(path));
  harness.Click(kIdScreenshot);
  poll.stop();
  // Without this check the test could pass on the old file alone, even if no dialog had ever
  // appeared.
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(fixture::SlurpFile(path), old);
  EXPECT_EQ(entries(), before);
  EXPECT_TRUE(harness.services.messages.empty());
  // The dialog is gone with the command.
  EXPECT_EQ(harness.window->findChild<QProgressDialog*>(), nullptr);
}

// Renders the whole map without the window, with no selection and on a light grey ground, as a
// reference. The window's own surface holds only a part, so callers cut the matching part out with
// PartOf.
Surface RenderedAlone(const Stage& stage, const DisplayOptions& options, int width, int height) {
  Surface surface(width, height, MakeRgb(0xF0, 0xF0, 0xF0));
  RenderMap(stage, options, Selection{}, Resources{}, surface);
  return surface;
}

TEST(MainWindow, DisplayOptionsRedrawThePicture) {
  WindowHarness harness;
  Stage stage = LargeStage();
  fixture::SetBank(stage, 0, BankHeader{.x = 1, .y = 1, .width = 2, .height = 2},
                   {BankEntry{0, 0, 1, 0}});
  (*stage.submaps[2].cells)[0] = 0;
  harness.Open("stage.dat", BuildStageFile(stage));
  CMainDlg& window = *harness.window;
  // The view drawn at the bottom of the map, where the box, the bank and the foe are.
  window.control<platform::ScrollBar>(kIdVerticalBar)->SetPosition(79);
  // 79 is the vertical bar's maximum for this map, 320 - 240 - 1, so the view now starts 79 pixels
  // down.
  window.RedrawMap();
  const int w = static_cast<int>(window.picture_size().width);
  const int h = static_cast<int>(window.picture_size().height);
  // Held by reference on purpose: the comparisons below must see the picture as it is after each
  // later redraw.
  const Surface& shown = window.view_picture();
  EXPECT_EQ(shown.pixels(), PartOf(RenderedAlone(stage, {}, w, h), shown));

  auto* mode = window.control<QComboBox>(kIdDisplayMode);
  mode->setCurrentIndex(1);
  // Qt emits activated only when the user picks an entry, not when setCurrentIndex is called, so
  // the test sends the signal itself to have the window react.
  emit mode->activated(1);
  EXPECT_EQ(shown.pixels(), PartOf(RenderedAlone(stage, {.appearance = true}, w, h), shown));
  mode->setCurrentIndex(0);
  emit mode->activated(0);

  // Each box is paired with the options that have only its own flag off, so a box wired to the
  // wrong flag gives a different picture.
  const std::vector<std::pair<int, DisplayOptions>> boxes = {
      {kIdShowBoxes, {.boxes = false}},
      {kIdShowSprites, {.markers = false}},
      {kIdShowMovingTerrain, {.moving_terrain = false}},
  };
  const std::vector<Rgb> all_on = shown.pixels();
  for (const auto& [id, options] : boxes) {
    harness.Click(id);
    const std::vector<Rgb> off = shown.pixels();
    // Makes sure the option hides something in this part of the map; otherwise the comparison with
    // the reference would prove nothing about it.
    EXPECT_NE(off, all_on) << id;
    EXPECT_EQ(off, PartOf(RenderedAlone(stage, options, w, h), shown)) << id;
    // The second click turns the option on again, which must restore the full picture and gives
    // the next box a clean start.
    harness.Click(id);
    EXPECT_EQ(shown.pixels(), all_on) << id;
  }
}

TEST(MainWindow, WarningFollowsTheLastRedraw) {
  WindowHarness harness;
  Stage stage = LargeStage();
  (*stage.epmap_cells)[5] = 1;  // a box kind without a sprite
  harness.Open("stage.dat", BuildStageFile(stage));
  auto* warning = harness.window->control<QLabel>(kIdRendererWarning);
  // Opening redraws the map, so the warning is already up before a control has been touched.
  EXPECT_FALSE(warning->isHidden());
  harness.Click(kIdShowBoxes);  // boxes off: nothing unknown drawn
  EXPECT_TRUE(warning->isHidden());
  harness.Click(kIdShowBoxes);
  EXPECT_FALSE(warning->isHidden());
}

TEST(MainWindow, TheViewShowsTheBackBufferWithoutScaling) {
  WindowHarness harness;
  CMainDlg& window = *harness.window;
  const ViewRect view = window.view_rect();
  const QImage before = window.grab().toImage();
  const QRgb background = before.pixel(view.left + 10, view.top + 10);
  harness.Open("large.dat", BuildStageFile(LargeStage()));
  const QImage after = window.grab().toImage();
  const Surface& picture = window.view_picture();
  // Samples instead of comparing every pixel. The steps 7 and 5 share no factor with the 16-pixel
  // cell, so the samples fall on every row and column offset within a cell and still catch a
  // shifted or scaled grid.
  for (int y = 0; y < view.height(); y += 7) {
    for (int x = 0; x < view.width(); x += 5) {
      // The grabbed pixel is forced to full alpha before the comparison, so only the colours
      // count. The bars are at 0 after the open, so view and picture share the same coordinates.
      ASSERT_EQ(after.pixel(view.left + x, view.top + y) | 0xFF000000u, picture.pixel(x, y))
          << x << "," << y;
    }
  }
  // Before the load, the view was plain: no grid, one colour.
  for (int y = 0; y < view.height(); y += 16) {
    EXPECT_EQ(before.pixel(view.left + 3, view.top + y), background);
  }
}

TEST(MainWindow, TestButtonDoesNothing) {
  WindowHarness harness;
  harness.Open("rich.dat", BuildStageFile(MakeRichStage()));
  const QString log = Log(*harness.window);
  harness.Click(kIdTest);
  EXPECT_EQ(Log(*harness.window), log);
  EXPECT_EQ(harness.window->stage(), MakeRichStage());
  // No dialog may have been run either, which an unchanged log and stage alone would not show.
  EXPECT_EQ(harness.services.dialogs_run, 0);
  EXPECT_TRUE(harness.services.messages.empty());
}

TEST(MainWindow, EscapeClosesTheWindowWithoutAQuestionWhileEnterKeepsIt) {
  // The same steps for both keys with opposite outcomes, so the Return case shows that the key
  // handling, and not the setup, is what closes the window.
  for (int key : {int{Qt::Key_Escape}, int{Qt::Key_Return}}) {
    WindowHarness harness;
    harness.Open("rich.dat", BuildStageFile(MakeRichStage()));
    harness.window->show();
    QWidget* log = harness.window->control<QWidget>(kIdLoadLog);
    log->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The key goes to the log, the focused child, and must still reach the window's handling from
    // there. sendEvent delivers at once, so the result can be checked on the next line.
    QApplication::sendEvent(log, &press);
    EXPECT_EQ(harness.window->isVisible(), key == Qt::Key_Return) << key;
    EXPECT_TRUE(harness.services.messages.empty());
    EXPECT_EQ(harness.services.dialogs_run, 0);
  }
}

TEST(MainWindow, AboutBoxShowsTheProgramAndClosesWithOk) {
  WindowHarness harness;
  bool checked = false;
  // Queued before the click because the box is run while the click is being handled; the script
  // works on the open dialog and then ends it with the OK button.
  harness.services.dialog_scripts.push_back([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("バージョン情報"));
    const QString text = platform::Control<QLabel>(&dialog, kIdAboutText)->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Quillmere v1.9\nWii ステージエディタ")));
    EXPECT_EQ(platform::Control<QLabel>(&dialog, kIdAboutCredit)->text().size(), 7);
    EXPECT_FALSE(platform::Control<QLabel>(&dialog, kIdAboutIcon)->pixmap().isNull());
    platform::Control<QPushButton>(&dialog, kIdOk)->click();
    checked = true;
  });
  harness.Click(kIdAbout);
  // The assertions inside the script count only if it ran, which this flag confirms.
  EXPECT_TRUE(checked);
  EXPECT_EQ(harness.services.dialogs_run, 1);
}

}  // namespace
}  // namespace quillmere::testing
