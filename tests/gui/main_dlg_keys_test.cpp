// The window's keyboard shortcuts and files dropped on it, through real keys and drops.
#include "app/dlg_about.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "map_window.h"
#include "object_test_helpers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::BuildStageFile;
using fixture::SlurpFile;

// Three foes on a 40 x 20 map, laid out with a gap before the foe section, so that a save (always
// canonical) changes the file's bytes.
Stage ThreeFoes() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  // Each foe's kind equals its index, so a test can tell which record is left after a deletion.
  // The foes stand at x 40, 88 and 136, all at y 200.
  for (uint32_t i = 0; i < 3; ++i) {
    stage.foes->push_back(FoeRecord{.kind = i, .group = -1, .x = 40 + 48 * i, .y = 200});
  }
  return fixture::Canonicalised(stage);
}
// The result carries both sides of a comparison: bytes is the file with 8 extra bytes before the
// foes, and loaded is the stage a test expects the window to hold after opening it.
fixture::BuiltStage NonCanonical(const Stage& stage) {
  fixture::StageLayout layout;
  layout.gap_before[{fixture::PartKind::kFoe}] = 8;
  return fixture::LayOutStage(stage, layout);
}
std::vector<uint8_t> NonCanonicalFile(const Stage& stage) { return NonCanonical(stage).bytes; }
// What the reader makes of the non-canonical file.
Stage LoadedThreeFoes() { return NonCanonical(ThreeFoes()).loaded; }

// The window is shown on construction because keys and focus are meant for a window on screen.
// Focus() runs the event loop once, so the focus change has been handled before the next key is
// pressed.
struct ShownWindow : WindowHarness {
  ShownWindow() { Show(); }
  void Focus(int id) {
    window->control<QWidget>(id)->setFocus();
    QApplication::processEvents();
  }
};

TEST(Shortcuts, CtrlOOpensAStageThroughTheOpenDialog) {
  ShownWindow harness;
  const std::string path = harness.dir.Write("three.dat", NonCanonicalFile(ThreeFoes()));
  // The answer must be queued before the key press, since the dialog takes it while the shortcut
  // is being handled.
  harness.services.open_answers.push_back(QString::fromStdString(path));
  harness.Focus(kIdObjectList);
  PressKey(harness.window.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(harness.services.open_requests.size(), 1u);
  EXPECT_EQ(fixture::FirstDifference(harness.window->stage(), LoadedThreeFoes()), "");
  EXPECT_EQ(harness.window->current_file(), QString::fromStdString(path));
}

TEST(Shortcuts, CtrlSStoresThePendingCellEditAndWritesTheOpenedFileWithoutADialog) {
  MapWindow map(ThreeFoes());
  const std::string path = map.Open("three.dat", NonCanonicalFile(ThreeFoes()));
  map.Show();
  // This is the middle of the cell, map point (56, 168). The nearest foe, at (40, 200), is too far
  // away to be picked instead, so the click selects a cell.
  map.ClickMap(16 * 3 + 8, 16 * 10 + 8);  // cell (3, 10)
  ASSERT_EQ(map.w().selection().selection_mode, 1);
  ASSERT_EQ(InspectorText(map.w(), kIdCellPosition), "(3,10)");
  // The text is only typed in, with neither Enter nor the apply button, so the edit is still
  // pending when Ctrl+S arrives.
  SetInspectorText(map.w(), kIdCellSlideSpeed, "5");
  map.w().control<QLineEdit>(kIdCellSlideSpeed)->setFocus();

  PressKey(&map.w(), Qt::Key_S, Qt::ControlModifier);

  EXPECT_TRUE(map.services.save_requests.empty());
  EXPECT_TRUE(map.services.file_errors.empty());
  // The slide speed is the low byte of the map word and the rest of this blank cell is zero, so
  // the whole word reads 5.
  EXPECT_EQ(ReadCell(map.w().stage(), Grid::kMap, 3, 10), std::optional<uint32_t>(5));
  // The expected file is built separately: the loaded stage, the same edit, then the canonical
  // writer. The file on disk started out non-canonical, so a save that wrote nothing would fail
  // the comparison.
  Stage expected = LoadedThreeFoes();
  EXPECT_TRUE(WriteCell(expected, Grid::kMap, 3, 10, 5));
  const std::optional<std::vector<uint8_t>> written = SlurpFile(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, WriteStage(expected));
}

TEST(Shortcuts, CtrlShiftSIsTheSaveButtonAndCtrlSThenWritesTheFileSavedTo) {
  ShownWindow harness;
  const std::vector<uint8_t> original = NonCanonicalFile(ThreeFoes());
  const std::string first = harness.Open("three.dat", original);
  harness.services.save_answers.push_back(harness.Path("copy"));  // the dialog adds ".dat"
  harness.Focus(kIdObjectList);
  PressKey(harness.window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(harness.services.save_requests.size(), 1u);
  EXPECT_EQ(harness.services.save_requests[0].filter,
            QStringLiteral("MAP FILE(*.dat)|*.dat|All Files(*.*)|*.*||"));
  const std::string copy = harness.dir.File("copy.dat");
  EXPECT_EQ(SlurpFile(copy), std::optional(WriteStage(LoadedThreeFoes())));

  // Delete the first foe, then Ctrl+S: the copy is written again, the opened file stays.
  ClickRow(harness, 0);
  PressKey(harness.window.get(), Qt::Key_Delete);
  ASSERT_EQ(harness.window->stage().foe_count(), 2u);
  PressKey(harness.window.get(), Qt::Key_S, Qt::ControlModifier);
  // The count is still the 1 from Ctrl+Shift+S, so this Ctrl+S asked for no name.
  EXPECT_EQ(harness.services.save_requests.size(), 1u);
  EXPECT_EQ(SlurpFile(copy), std::optional(WriteStage(harness.window->stage())));
  // The first file's bytes are non-canonical, so even a rewrite of an unchanged stage would show
  // up here.
  EXPECT_EQ(SlurpFile(first), std::optional(original));
}

TEST(Shortcuts, CtrlSBeforeAnyStageDoesWhatTheSaveButtonDoes) {
  ShownWindow harness;
  harness.Focus(kIdObjectList);
  PressKey(harness.window.get(), Qt::Key_S, Qt::ControlModifier);
  // No save answer is queued for either the key or the button, as neither should get as far as the
  // dialog.
  harness.Click(kIdSaveStage);
  // Neither asks for a file while nothing is loaded.
  EXPECT_TRUE(harness.services.save_requests.empty());
  EXPECT_TRUE(harness.services.file_errors.empty());
}

TEST(Shortcuts, CtrlSShowsTheFileErrorWhenTheFileCannotBeWritten) {
  ShownWindow harness;
  // The file's folder is gone: nothing can be written there.
  fixture::TempDir other;
  const std::string gone = other.Write("gone.dat", NonCanonicalFile(ThreeFoes()));
  harness.OpenPath(gone);
  // The folder goes only after the file has been opened, so loading succeeds and the window keeps
  // a path that can no longer be written.
  std::filesystem::remove_all(other.path());
  harness.Focus(kIdObjectList);
  PressKey(harness.window.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(harness.services.file_errors.size(), 1u);
  EXPECT_EQ(harness.services.file_errors[0].path, QString::fromStdString(gone));
}

// Two foes left means Delete removed the selected one; three means the key did not act on the
// list.
struct DeleteCase {
  const char* name;
  int focus;  // the control that has the focus when Delete is pressed
  uint32_t foes_left;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteKey : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteKey, RemovesTheSelectedObjectOnlyWhileTheListHasTheFocus) {
  ShownWindow harness;
  harness.Open("three.dat", NonCanonicalFile(ThreeFoes()));
  ClickRow(harness, 1);
  // The row is selected first and the focus moved afterwards, so the cases differ only in where
  // the key goes.
  harness.Focus(GetParam().focus);
  PressKey(harness.window.get(), Qt::Key_Delete);
  // This has to be an ASSERT: the check below reads record 1, which exists only if two foes are
  // left.
  ASSERT_EQ(harness.window->stage().foe_count(), GetParam().foes_left);
  if (GetParam().foes_left == 2) {
    // Like 削除: the record after it moves up, no row stays selected, nothing stays selected.
    EXPECT_EQ((*harness.window->stage().foes)[1].kind, 2u);
    EXPECT_EQ(harness.window->selection().selection_mode, 0);
    EXPECT_TRUE(SelectedRows(harness.object_list()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Focus, DeleteKey,
                         ::testing::Values(DeleteCase{"List", kIdObjectList, 2},
                                           DeleteCase{"SlideSpeedField", kIdCellSlideSpeed, 3},
                                           DeleteCase{"ShapeField", kIdCellShape, 3},
                                           DeleteCase{"DeleteButton", kIdDeleteObject, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shortcuts, F1ShowsTheAboutBox) {
  ShownWindow harness;
  bool about = false;
  // The script runs while the dialog is open. It accepts whatever dialog appears, so a wrong one
  // leaves about false instead of blocking the test. It holds about by reference and so must run
  // before the test returns.
  harness.services.dialog_scripts.push_back([&about](QDialog& dialog) {
    about = qobject_cast<CDlgAbout*>(&dialog) != nullptr;
    dialog.accept();
  });
  // A text field has the focus, so the key has to work from inside an edit control too.
  harness.Focus(kIdCellSubMap0);
  PressKey(harness.window.get(), Qt::Key_F1);
  EXPECT_EQ(harness.services.dialogs_run, 1);
  EXPECT_TRUE(about);
}

TEST(Shortcuts, PushButtonTooltipsNameTheirKeys) {
  WindowHarness harness;
  const auto tip = [&harness](int id) {
    return harness.window->control<QPushButton>(id)->toolTip();
  };
  EXPECT_EQ(tip(kIdOpenStage), QStringLiteral("Ctrl+O"));
  EXPECT_EQ(tip(kIdSaveStage), QStringLiteral("Ctrl+Shift+S"));
  EXPECT_EQ(tip(kIdAbout), QStringLiteral("F1"));
  EXPECT_EQ(tip(kIdDeleteObject), QStringLiteral("Del"));
}

struct DropCase {
  const char* name;
  int target;  // the control the file is dropped on; 0: the middle of the view
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class FileDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(FileDrop, OpensTheDroppedFileAsTheOpenCommandWould) {
  // The window starts with a different stage, so the comparison below passes only if the drop
  // replaced it.
  MapWindow map(fixture::MakeRichStage());
  const std::string path = map.dir.Write("dropped.dat", NonCanonicalFile(ThreeFoes()));
  QPoint point = map.ViewCentre();
  if (GetParam().target != 0) {
    QWidget* target = map.w().control<QWidget>(GetParam().target);
    // geometry() is relative to the widget's parent, so its centre serves as a window point for
    // controls placed directly in the window.
    point = target->geometry().center();
  }
  EXPECT_TRUE(DropFile(&map.w(), point, path));
  QApplication::processEvents();
  EXPECT_EQ(fixture::FirstDifference(map.w().stage(), LoadedThreeFoes()), "");
  EXPECT_EQ(map.w().current_file(), QString::fromStdString(path));
  // The log is the reader's, as after the open button.
  std::string log;
  // The lines are joined with nothing between them, so any line ends in the shown log come from
  // the reader's own strings.
  for (const std::string& line : ReadStage(NonCanonicalFile(ThreeFoes())).log) log += line;
  EXPECT_EQ(map.w().control<QPlainTextEdit>(kIdLoadLog)->toPlainText(),
            QString::fromStdString(log));
  EXPECT_TRUE(map.services.open_requests.size() == 1u);  // only the first open asked
}

INSTANTIATE_TEST_SUITE_P(Targets, FileDrop,
                         ::testing::Values(DropCase{"View", 0}, DropCase{"Log", kIdLoadLog},
                                           DropCase{"List", kIdObjectList},
                                           DropCase{"SlideSpeedField", kIdCellSlideSpeed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileDrop, ARefusedFileShowsItsMessageAndKeepsTheStage) {
  MapWindow map(fixture::MakeRichStage());
  std::vector<uint8_t> bytes = BuildStageFile(ThreeFoes());
  // Only the magic number is changed in an otherwise well-formed file, so the refusal can have no
  // other cause.
  fixture::PatchU32(bytes, fixture::kHeaderMagic, 0x12345678);
  const std::string path = map.dir.Write("bad.dat", bytes);
  DropFile(&map.w(), map.ViewCentre(), path);
  QApplication::processEvents();
  ASSERT_EQ(map.services.messages.size(), 1u);
  EXPECT_EQ(map.services.messages[0], QString::fromUtf8(kBadMagicMessage));
  // The stage from before the drop must still be there in full, not partly replaced or emptied.
  EXPECT_EQ(fixture::FirstDifference(map.w().stage(), fixture::MakeRichStage()), "");
}

TEST(FileDrop, DraggedTextIsNotAFile) {
  MapWindow map(fixture::MakeRichStage());
  QMimeData data;
  // The text looks like a path, but the data holds no URL list, which is what a dragged file
  // brings.
  data.setText(QStringLiteral("/tmp/not-a-url.dat"));
  QDragEnterEvent enter(map.ViewCentre(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The event goes to the native window handle, where a real drag arrives. sendEvent() returns
  // after delivery, so the accepted flag can be read at once.
  QApplication::sendEvent(map.w().windowHandle(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace quillmere::testing
