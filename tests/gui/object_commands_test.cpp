// The object list's commands in the main window: move up and down, edit, add, delete, and a saved
// file holding what they did.
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "object_test_helpers.h"
#include "objects/object_table.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quillmere::testing {
namespace {

using fixture::FirstDifference;
using fixture::MakeBlankStage;
using fixture::MakeRichStage;

// Builds the texts a row should show from the record at index in the given stage, usually the
// stage before the command. Column 0 is then replaced by shown_as because the number there follows
// the row's place and not the record: ExpectedRow(original, kTabFoe, 1, 0) is record 1 shown under
// number 0 after it moved up.
QStringList ExpectedRow(const Stage& stage, int tab, std::size_t index, int shown_as) {
  QStringList texts;
  for (const std::string& text : ObjectRowTexts(stage, static_cast<ObjectTab>(tab), index)) {
    texts << QString::fromStdString(text);
  }
  texts[0] = QString::number(shown_as);
  return texts;
}

// Plays a double click the way Qt delivers it: a plain click first, then a MouseButtonDblClick in
// place of a second press, then its release. sendEvent delivers synchronously, so whatever the
// double click sets off has finished when this returns.
void DoubleClickRow(WindowHarness& harness, int row) {
  ClickRow(harness, row);
  QTableView* list = harness.object_list();
  // visualRect answers in viewport coordinates, so both the mapping to global and the events below
  // have to go through the viewport and not the table itself. It is asked for after the click,
  // when any scrolling caused by the click is over.
  const QRect rect = list->visualRect(RowIndex(list, row));
  const QPointF point(rect.left() + 10, rect.center().y());
  const QPointF global = list->viewport()->mapToGlobal(point);
  QMouseEvent press(QEvent::MouseButtonDblClick, point, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  // The held-buttons argument is NoButton here because it describes the state after the event,
  // when the left button is already up.
  QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &release);
}

// Both bar positions as one value, so a single EXPECT_EQ covers the two axes and a test can write
// an expected position as Scroll{300, 216}.
struct Scroll {
  int horizontal;
  int vertical;
  bool operator==(const Scroll&) const = default;
};
Scroll ScrollOf(const WindowHarness& harness) {
  return {harness.h_bar()->Position(), harness.v_bar()->Position()};
}

// Where the view centres an object, as far as the bars allow.
Scroll CentredOn(const WindowHarness& harness, uint32_t x, uint32_t y) {
  // The width of the horizontal bar and the height of the vertical one serve as the size of the
  // view. The map height is needed because an object's y and the vertical scroll position count in
  // opposite directions. The target may lie outside a bar's range, hence the clamping below.
  const ScrollTarget target = CentreOnPoint(x, y, harness.window->stage().map_height,
                                            harness.h_bar()->width(), harness.v_bar()->height());
  return {ClampScrollPosition(harness.h_bar()->State(), target.horizontal),
          ClampScrollPosition(harness.v_bar()->State(), target.vertical)};
}

// Three foes that differ in kind, behaviour set and position, so an exchange shows in the records,
// in the row texts and in where the view would centre. Only the middle one has a group other than
// -1.
Stage ThreeFoes() {
  Stage stage = WideStage();
  stage.foes = {FoeRecord{.kind = 1, .behaviour_set = 11, .group = -1, .x = 100, .y = 100},
                FoeRecord{.kind = 2, .behaviour_set = 22, .group = 3, .x = 700, .y = 400},
                FoeRecord{.kind = 3, .behaviour_set = 33, .group = -1, .x = 300, .y = 300}};
  return stage;
}

// Moves row 1 up and then down again, so the list passes through {b, a, c} and ends as it began.
// Scroll position and picture are recorded after the click on the row, since that click itself may
// move the view and mark the object.
TEST(ObjectCommands, MovingUpAndDownExchangesRecordsAndRowTextsWithoutARedraw) {
  const Stage original = ThreeFoes();
  const FoeRecord a = (*original.foes)[0], b = (*original.foes)[1], c = (*original.foes)[2];
  WindowHarness harness;
  harness.OpenStage(original);
  harness.Show();
  ClickRow(harness, 1);
  const Scroll centred = ScrollOf(harness);
  const std::vector<uint32_t> picture = harness.window->view_picture().pixels();

  harness.Click(kIdMoveObjectUp);
  // A reference and not a copy: the check after the second move reads through the same name and
  // has to see the new order.
  const Stage& stage = harness.window->stage();
  EXPECT_EQ(*stage.foes, (std::vector<FoeRecord>{b, a, c}));
  const QTableView* list = harness.object_list();
  EXPECT_EQ(RowTexts(list, 0), ExpectedRow(original, kTabFoe, 1, 0));
  EXPECT_EQ(RowTexts(list, 1), ExpectedRow(original, kTabFoe, 0, 1));
  EXPECT_EQ(SelectedRows(list), std::vector<int>{0});
  EXPECT_EQ(QApplication::focusWidget(), list);
  // The selection state stays (index 1, now A), the view stays, the map is not redrawn.
  EXPECT_EQ(harness.window->selection().selection_mode, 2);
  EXPECT_EQ(harness.window->selection().selected_object_index, 1);
  EXPECT_EQ(ScrollOf(harness), centred);
  EXPECT_EQ(harness.window->view_picture().pixels(), picture);

  // The command acts on the row selected in the list, now 0, and not on selected_object_index,
  // which is still 1. Exchanging 0 and 1 turns {b, a, c} back into {a, b, c}; going by the index
  // would have given {b, c, a}.
  harness.Click(kIdMoveObjectDown);
  EXPECT_EQ(*stage.foes, (std::vector<FoeRecord>{a, b, c}));
  EXPECT_EQ(RowTexts(list, 0), ExpectedRow(original, kTabFoe, 0, 0));
  EXPECT_EQ(RowTexts(list, 1), ExpectedRow(original, kTabFoe, 1, 1));
  EXPECT_EQ(SelectedRows(list), std::vector<int>{1});
  EXPECT_EQ(harness.window->selection().selected_object_index, 1);
}

// The first record cannot go up, the last cannot go down, and without a selected row neither
// button has anything to act on. Each case gets its own window, so no selection carries over from
// the case before.
TEST(ObjectCommands, MovingBeyondTheEndsOrWithoutARowDoesNothing) {
  struct Case {
    int row;  // -1: none selected
    int button;
  };
  for (const Case& c : {Case{0, kIdMoveObjectUp}, Case{2, kIdMoveObjectDown},
                        Case{-1, kIdMoveObjectUp}, Case{-1, kIdMoveObjectDown}}) {
    WindowHarness harness;
    harness.OpenStage(ThreeFoes());
    harness.Show();
    if (c.row >= 0) ClickRow(harness, c.row);
    const Stage before = harness.window->stage();
    const QStringList first_row = RowTexts(harness.object_list(), 0);
    harness.Click(c.button);
    EXPECT_EQ(FirstDifference(harness.window->stage(), before), "") << c.row << " " << c.button;
    EXPECT_EQ(RowTexts(harness.object_list(), 0), first_row);
  }
  WindowHarness empty;
  empty.OpenStage(WideStage());
  // Add is left out because it is the one command that works on an empty list. The dialog count
  // below shows that Edit does not even open its dialog when there is no row.
  for (int button : {kIdMoveObjectUp, kIdMoveObjectDown, kIdEditObject, kIdDeleteObject}) {
    empty.Click(button);
  }
  EXPECT_EQ(empty.window->stage().foe_count(), 0u);
  EXPECT_EQ(empty.services.dialogs_run, 0);
}

// The icon belongs to the record's kind, so it has to change rows together with the texts. Both
// are compared with what was seen or computed before the move.
TEST(ObjectCommands, MovingASupplyTakesItsIconAlong) {
  Stage stage = WideStage();
  stage.supplies = {SupplyRecord{.kind = 1, .group = -1}, SupplyRecord{.kind = 12, .group = -1}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ChooseTab(harness, kTabSupply);
  const QTableView* list = harness.object_list();
  const QImage first = RowIconImage(list, 0);
  const QImage second = RowIconImage(list, 1);
  // If both kinds had the same icon, the comparisons after the move would pass even with the icons
  // left in place, so the test stops here.
  ASSERT_NE(first, second);
  ClickRow(harness, 0);
  harness.Click(kIdMoveObjectDown);
  EXPECT_EQ(RowIconImage(list, 0), second);
  EXPECT_EQ(RowIconImage(list, 1), first);
  EXPECT_EQ(RowTexts(list, 0), ExpectedRow(stage, kTabSupply, 1, 0));
  EXPECT_EQ(RowTexts(list, 1), ExpectedRow(stage, kTabSupply, 0, 1));
}

// An emptied list differs from an absent one: the optional still holds a vector with no records,
// and the table keeps its ten columns with no rows. Adding then has to start again at index 0 and
// select the new record.
TEST(ObjectCommands, DeletingTheOnlyRecordLeavesColumnsAndAddingCreatesIndexZeroAgain) {
  Stage stage = WideStage();
  stage.foes = {FoeRecord{.kind = 4, .group = -1, .x = 800, .y = 400}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ClickRow(harness, 0);
  const std::vector<uint32_t> picture = harness.window->view_picture().pixels();

  harness.Click(kIdDeleteObject);
  // Asserted and not just expected, because the next line dereferences the optional.
  ASSERT_TRUE(harness.window->stage().foes.has_value());
  EXPECT_TRUE(harness.window->stage().foes->empty());
  EXPECT_EQ(harness.object_list()->model()->columnCount(), 10);
  EXPECT_EQ(RowCount(harness.object_list()), 0);
  EXPECT_EQ(harness.window->selection().selection_mode, 0);
  EXPECT_NE(harness.window->view_picture().pixels(), picture);  // redrawn without the marker

  // Without further arguments the scripted dialog is accepted unchanged, so the record is added
  // with its preset values.
  ScriptEditor(harness.services);
  harness.Click(kIdAddObject);
  ASSERT_EQ(harness.window->stage().foe_count(), 1u);
  EXPECT_EQ(RowTexts(harness.object_list(), 0)[0], QStringLiteral("0"));
  EXPECT_EQ(SelectedRows(harness.object_list()), std::vector<int>{0});
  EXPECT_EQ(harness.window->selection().selection_mode, 2);
  EXPECT_EQ(harness.window->selection().selected_object_index, 0);
}

// Records added to a stage just inside the size limit take it past the limit: saving is refused
// with the message, nothing is written, and the stage stays loaded; undoing the additions makes it
// savable again.
TEST(ObjectCommands, AStageAddedPastTheSizeLimitIsNotSaved) {
  // A 2 x 2 stage whose BGM name brings its file to 10 bytes below the limit; one supply (24 bytes)
  // takes it past. The file is written as it is made, the name in blocks.
  Stage blank = MakeBlankStage(2, 2);
  blank.bgm_name = "";
  // Built with an empty name only to obtain the bytes around the name and their total size. Its
  // last 8 bytes are the name's length word and a word of zeros.
  const std::vector<uint8_t> head = fixture::BuildStageFile(blank);
  // The finished file is head.size() + name_bytes long, since the 8 bytes cut from the head are
  // written again around the name. That makes it exactly kMaxStageBytes - 10.
  const uint64_t name_bytes = kMaxStageBytes - 10 - head.size();
  WindowHarness harness;
  const std::string opened = harness.dir.File("near.dat");
  {
    std::vector<uint8_t> start(head.begin(), head.end() - 8);  // up to the name's length word
    // The size in the header has to be that of the finished file; the head was built for an empty
    // name and still carries the smaller size.
    fixture::PatchU32(start, fixture::kHeaderFileSize,
                      static_cast<uint32_t>(head.size() + name_bytes));
    // The stream lives only in this block, so it is flushed and closed before OpenPath reads the
    // file.
    std::ofstream out(opened, std::ios::binary);
    out.write(reinterpret_cast<const char*>(start.data()),
              static_cast<std::streamsize>(start.size()));
    // The length word is written by hand with its most significant byte first, as the name is too
    // long to go through the builder in one piece.
    const uint8_t length[4] = {
        static_cast<uint8_t>(name_bytes >> 24), static_cast<uint8_t>(name_bytes >> 16),
        static_cast<uint8_t>(name_bytes >> 8), static_cast<uint8_t>(name_bytes)};
    out.write(reinterpret_cast<const char*>(length), 4);
    const std::string block(1 << 20, 'n');
    // Writes whole blocks of 1 MiB and then the remainder, so the name is never held in memory
    // here as one string.
    for (uint64_t left = name_bytes; left > 0;) {
      const uint64_t n = std::min<uint64_t>(left, block.size());
      out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
    // The count is given explicitly because the text consists of zero bytes and its length could
    // not be found by looking for a terminator.
    out.write("\0\0\0\0", 4);
    ASSERT_TRUE(out.good());
  }
  harness.OpenPath(opened);
  ASSERT_TRUE(harness.services.messages.empty());
  // Confirms that the loaded stage would be laid out at exactly 10 bytes below the limit.
  // Otherwise the refusal further down might have another cause than the added supply.
  ASSERT_EQ(PlanCanonicalLayout(ShapeOf(harness.window->stage())).end, kMaxStageBytes - 10);
  harness.Show();
  ChooseTab(harness, kTabSupply);
  ScriptEditor(harness.services);
  harness.Click(kIdAddObject);
  ASSERT_EQ(harness.window->stage().supply_count(), 1u);
  // The word struct is required because the function stat hides the type of the same name. The
  // state is taken before any save is tried.
  struct stat before {};
  ASSERT_EQ(::stat(opened.c_str(), &before), 0);

  harness.SaveAs(harness.Path("out.dat"));
  PressKey(harness.window.get(), Qt::Key_S, Qt::ControlModifier);  // over the opened file
  // One error for each attempt: first the new path, then Ctrl+S over the opened file. Their order
  // decides which of the two is checked at index 0 and at index 1 below.
  ASSERT_EQ(harness.services.file_errors.size(), 2u);
  // The size in the message follows from the setup: 10 bytes below the limit plus 24 for the
  // supply is 14 above it, 268435456 + 14 = 268435470.
  EXPECT_EQ(harness.services.file_errors[0].cause,
            harness.Path("out.dat") +
                QStringLiteral(" を保存できません: ステージが大きすぎます: ファイルにすると "
                               "268435470 バイト (256.0 MiB) になり、ステージファイルの上限 256 "
                               "MiB を超えます"));
  EXPECT_TRUE(harness.services.file_errors[1].cause.startsWith(
      QString::fromStdString(opened) + QStringLiteral(" を保存できません")));
  EXPECT_FALSE(std::filesystem::exists(harness.dir.File("out.dat")));
  struct stat after {};
  ASSERT_EQ(::stat(opened.c_str(), &after), 0);
  // Another inode would mean that the file had been replaced by a new one; another size or
  // modification time would mean that it had been written in place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(harness.window->stage().supply_count(), 1u);

  // Undo takes the supply out again, which brings the stage back to 10 bytes below the limit. The
  // error count then stays at 2, and the file written has exactly that size.
  PressKey(harness.window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(harness.window->stage().supply_count(), 0u);
  harness.SaveAs(harness.Path("out.dat"));
  EXPECT_EQ(harness.services.file_errors.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(harness.dir.File("out.dat")), kMaxStageBytes - 10);
}

// The kinds 10 to 14 name the records, so the remaining order can be read off directly: without 12
// it is 10, 11, 13, 14. Former record 3 now shows as row 2 and former record 4 as row 3, and no
// row takes over the selection.
TEST(ObjectCommands, DeletingRowTwoOfFiveMovesTheLaterRecordsForward) {
  Stage stage = WideStage();
  for (uint32_t i = 0; i < 5; ++i) {
    stage.foes->push_back(FoeRecord{.kind = 10 + i, .group = -1, .x = 50 * i, .y = 40 * i});
  }
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ClickRow(harness, 2);
  harness.Click(kIdDeleteObject);
  std::vector<uint32_t> kinds;
  for (const FoeRecord& foe : *harness.window->stage().foes) kinds.push_back(foe.kind);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{10, 11, 13, 14}));
  EXPECT_EQ(RowTexts(harness.object_list(), 2), ExpectedRow(stage, kTabFoe, 3, 2));
  EXPECT_EQ(RowTexts(harness.object_list(), 3), ExpectedRow(stage, kTabFoe, 4, 3));
  EXPECT_TRUE(SelectedRows(harness.object_list()).empty());
  EXPECT_EQ(harness.window->selection().selection_mode, 0);
}

// Cancel and OK run one after the other in the same window, so the second half also shows that a
// cancelled dialog leaves nothing behind: the count goes from 30 to 31 and not to 32.
TEST(ObjectCommands, AddingASupplyWithCancelOrOk) {
  Stage stage = WideStage();
  for (uint32_t i = 0; i < 30; ++i) stage.supplies->push_back(SupplyRecord{.x = 16 * i});
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ChooseTab(harness, kTabSupply);
  harness.h_bar()->SetPosition(300);
  harness.v_bar()->SetPosition(200);

  // The empty callback changes nothing in the dialog and false closes it with Cancel.
  ScriptEditor(harness.services, {}, false);
  harness.Click(kIdAddObject);
  EXPECT_EQ(harness.services.dialogs_run, 1);
  EXPECT_EQ(harness.window->stage().supply_count(), 30u);
  EXPECT_EQ(RowCount(harness.object_list()), 30);
  EXPECT_EQ(harness.window->selection().selection_mode, 0);
  EXPECT_EQ(ScrollOf(harness), (Scroll{300, 200}));

  QString caption;
  ScriptEditor(harness.services, [&caption](CDlgOO& dialog) { caption = dialog.windowTitle(); });
  harness.Click(kIdAddObject);
  // The title ends in 0 although the new record gets index 30, so its number must not be taken for
  // the index.
  EXPECT_EQ(caption, QStringLiteral("新建补给品0"));
  ASSERT_EQ(harness.window->stage().supply_count(), 31u);
  // The middle of the 466 x 240 view at (300, 200), 16 pixels lower: x = 300 + 233,
  // y = 800 - 120 - 200 - 16.
  const SupplyRecord added = harness.window->stage().supplies->back();
  EXPECT_EQ(added, (SupplyRecord{.group = -1, .x = 533, .y = 464}));
  const QTableView* list = harness.object_list();
  EXPECT_EQ(SelectedRows(list), std::vector<int>{30});
  EXPECT_TRUE(RowShows(list, 30));
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(harness.window->selection().selection_mode, 2);
  EXPECT_EQ(harness.window->selection().selected_object_kind, kTabSupply);
  EXPECT_EQ(harness.window->selection().selected_object_index, 30);
  // The view centres on the new supply. Horizontally that changes nothing, 533 - 233 = 300;
  // vertically it gives 800 - 464 - 120 = 216, which is the old 200 plus the 16 pixels by which
  // the supply was placed lower.
  EXPECT_EQ(ScrollOf(harness), (Scroll{300, 216}));
}

TEST(ObjectCommands, NewObjectsStartWithTheirPresets) {
  // A map 20 cells high with the view at (0, 0): the middle of the 466 x 240 view is x = 233,
  // y = 320 - 120 - 0 - 16 = 184.
  const DefaultPosition expected = DefaultAddPosition(20, 0, 0, 466, 240);
  // Pins the computed position to the plain numbers that the loop below passes to PresetObject.
  ASSERT_EQ(expected.x, 233u);
  ASSERT_EQ(expected.y, 184u);
  // Indexed by tab, so the order has to be that of the ObjectTab values from kTabFoe to
  // kTabSpcobj.
  const char* captions[] = {"新建怪物0", "新建构件0", "新建补给品0", "新建BOSS0", "新建特殊道具0"};
  for (int tab = kTabFoe; tab <= kTabSpcobj; ++tab) {
    WindowHarness harness;
    // A new blank stage for each tab, so the added record is at index 0 and the view has not been
    // moved by an earlier addition.
    harness.OpenStage(MakeBlankStage(40, 20));
    harness.Show();
    ChooseTab(harness, tab);
    QString caption;
    ScriptEditor(harness.services, [&caption](CDlgOO& dialog) { caption = dialog.windowTitle(); });
    harness.Click(kIdAddObject);
    EXPECT_EQ(caption, QString::fromUtf8(captions[tab]));
    EXPECT_EQ(GetObject(harness.window->stage(), static_cast<ObjectTab>(tab), 0),
              PresetObject(static_cast<ObjectTab>(tab), 233, 184))
        << tab;
  }
  // The presets themselves: group -1 for foes, supplies and special items, kind 1 for a special
  // item, every other field 0.
  EXPECT_EQ(PresetObject(kTabFoe, 1, 2), ObjectRecord(FoeRecord{.group = -1, .x = 1, .y = 2}));
  EXPECT_EQ(PresetObject(kTabEventPoint, 1, 2), ObjectRecord(EventPointRecord{.x = 1, .y = 2}));
  EXPECT_EQ(PresetObject(kTabBoss, 1, 2), ObjectRecord(BossRecord{.x = 1, .y = 2}));
  EXPECT_EQ(PresetObject(kTabSpcobj, 1, 2),
            ObjectRecord(SpcobjRecord{.kind = 1, .group = -1, .x = 1, .y = 2}));
}

// The number of foes in the list and the zero-based row to edit; row has to be less than rows.
struct EditCase {
  int rows;
  int row;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << "row " << c.row << " of " << c.rows; }

// Holds no state of its own. It only carries the EditCase, so both tests below run once for each
// case listed in the instantiation.
class EditingARow : public ::testing::TestWithParam<EditCase> {};

// Edits one field through the dialog and follows the effects: the record, its row, the list's
// selection, focus and scrolling, and the map view.
TEST_P(EditingARow, OkWritesTheRecordSelectsItsRowAndShowsTheNextOne) {
  const EditCase& c = GetParam();
  Stage stage = WideStage();
  for (int i = 0; i < c.rows; ++i) {
    const uint32_t n = static_cast<uint32_t>(i);
    // Every record gets its own position, so centring on the wrong one would be noticed. Row 25,
    // for example, lies at x = 37 * 25 + 5 = 930 and y = 19 * 25 + 3 = 478.
    stage.foes->push_back(FoeRecord{.kind = n, .group = -1, .x = 37 * n + 5, .y = 19 * n + 3});
  }
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ClickRow(harness, c.row);
  // The view elsewhere, so the edit has to bring it back.
  harness.h_bar()->SetPosition(1000);
  harness.v_bar()->SetPosition(10);

  QString caption;
  ScriptEditor(harness.services, [&caption](CDlgOO& dialog) {
    caption = dialog.windowTitle();
    platform::Control<QComboBox>(&dialog, kFoeBehaviourSet)->setEditText("77");
  });
  harness.Click(kIdEditObject);
  EXPECT_EQ(caption, QStringLiteral("编辑怪物") + QString::number(c.row));

  // Taken from the test's own stage with one field changed, so the comparison also catches a
  // dialog that alters any other field on OK.
  FoeRecord expected = (*stage.foes)[static_cast<std::size_t>(c.row)];
  expected.behaviour_set = 77;
  const Stage& edited = harness.window->stage();
  EXPECT_EQ((*edited.foes)[static_cast<std::size_t>(c.row)], expected);
  EXPECT_EQ(edited.foe_count(), static_cast<uint32_t>(c.rows));
  const QTableView* list = harness.object_list();
  EXPECT_EQ(RowTexts(list, c.row)[3], QStringLiteral("77"));
  EXPECT_EQ(SelectedRows(list), std::vector<int>{c.row});
  EXPECT_EQ(CurrentRow(list), c.row);
  EXPECT_EQ(QApplication::focusWidget(), list);
  // For row 4 of 10 and row 25 of 40 the following row has to be visible; row 9 of 10 is the last
  // and has none.
  if (c.row + 1 < c.rows) {
    EXPECT_TRUE(RowShows(list, c.row + 1));
  } else {
    // No row after the last: the list stays at its top.
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  }
  EXPECT_EQ(harness.window->selection().selection_mode, 2);
  EXPECT_EQ(harness.window->selection().selected_object_index, c.row);
  EXPECT_EQ(ScrollOf(harness), CentredOn(harness, expected.x, expected.y));
}

// The dialog is changed before it is cancelled, so the test shows that typed values are dropped
// and not merely that an untouched dialog writes nothing.
TEST_P(EditingARow, CancelChangesNothingNotEvenTheSelection) {
  const EditCase& c = GetParam();
  Stage stage = WideStage();
  for (int i = 0; i < c.rows; ++i) {
    stage.foes->push_back(FoeRecord{.group = -1, .x = 40 * static_cast<uint32_t>(i)});
  }
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ClickRow(harness, c.row);
  // A position that centring would not produce, so a recentred view would show. Row 25 lies at x =
  // 40 * 25 = 1000, which in a view 466 pixels wide would centre at 1000 - 233 = 767.
  harness.h_bar()->SetPosition(1000);
  const Stage before = harness.window->stage();
  const int list_scroll = harness.object_list()->verticalScrollBar()->value();
  int refills = 0;
  // Connected after the stage was opened and the row clicked, so only resets caused by the edit
  // command are counted.
  QObject::connect(harness.object_list()->model(), &QAbstractItemModel::modelReset,
                   [&refills] { ++refills; });

  ScriptEditor(
      harness.services,
      [](CDlgOO& dialog) {
        platform::Control<QComboBox>(&dialog, kFoeBehaviourSet)->setEditText("77");
      },
      false);
  harness.Click(kIdEditObject);
  EXPECT_EQ(harness.services.dialogs_run, 1);
  EXPECT_EQ(FirstDifference(harness.window->stage(), before), "");
  EXPECT_EQ(refills, 0);  // not refilled
  EXPECT_EQ(SelectedRows(harness.object_list()), std::vector<int>{c.row});
  EXPECT_EQ(harness.object_list()->verticalScrollBar()->value(), list_scroll);
  EXPECT_EQ(harness.window->selection().selected_object_index, c.row);
  EXPECT_EQ(harness.h_bar()->Position(), 1000);
}

// A row inside a short list, one far down a long list, and the last row. The names come out as
// Row4Of10 and the like, because a test name may not contain the spaces that PrintTo writes.
INSTANTIATE_TEST_SUITE_P(Rows, EditingARow,
                         ::testing::Values(EditCase{10, 4}, EditCase{40, 25}, EditCase{10, 9}),
                         [](const auto& info) {
                           return "Row" + std::to_string(info.param.row) + "Of" +
                                  std::to_string(info.param.rows);
                         });

// The dialog count of 1 also shows that the plain click at the start of the double click does not
// open the editor by itself.
TEST(ObjectCommands, ADoubleClickOnARowEditsIt) {
  WindowHarness harness;
  harness.OpenStage(ThreeFoes());
  harness.Show();
  ScriptEditor(harness.services, [](CDlgOO& dialog) {
    platform::Control<QComboBox>(&dialog, kFoeBehaviourSet)->setEditText("5");
  });
  DoubleClickRow(harness, 2);
  EXPECT_EQ(harness.services.dialogs_run, 1);
  EXPECT_EQ((*harness.window->stage().foes)[2].behaviour_set, 5);
}

// This tab can be looked at but not changed by the commands. The two records differ in x0 and row
// 1 is selected, so a move up or a deletion would show in the comparison.
TEST(ObjectCommands, EveryButtonDoesNothingOnSection4D) {
  Stage stage = ThreeFoes();
  stage.subsection3 = {SubSection3Record{.x0 = 1}, SubSection3Record{.x0 = 2}};
  WindowHarness harness;
  harness.OpenStage(stage);
  harness.Show();
  ChooseTab(harness, kTabSubSection3);
  for (int button :
       {kIdMoveObjectUp, kIdMoveObjectDown, kIdEditObject, kIdAddObject, kIdDeleteObject}) {
    ClickRow(harness, 1);
    const Stage before = harness.window->stage();
    ScriptEditor(harness.services);
    harness.Click(button);
    // No dialog opens, so the script prepared for this button is still waiting; it is removed here
    // to keep scripts from piling up over the rounds.
    harness.services.dialog_scripts.clear();
    EXPECT_EQ(FirstDifference(harness.window->stage(), before), "") << button;
    EXPECT_EQ(RowCount(harness.object_list()), 2);
  }
  EXPECT_EQ(harness.services.dialogs_run, 0);
}

// Runs edit, delete, add and move on four different lists, then saves and reads the bytes back.
// The comparison is with the file's contents and not with the window's stage, so it covers the
// writing as well.
TEST(ObjectCommands, ASavedFileHoldsTheObjectsAsTheCommandsLeftThem) {
  const Stage original = MakeRichStage();
  // The steps below edit foe 0, delete event point 0 and move boss 1, so the stage must hold at
  // least that many records.
  ASSERT_GE(original.foe_count(), 1u);
  ASSERT_GE(original.ep_count(), 2u);
  ASSERT_GE(original.boss_count(), 2u);
  WindowHarness harness;
  harness.OpenStage(original);
  harness.Show();

  // Edit foe 0.
  ClickRow(harness, 0);
  ScriptEditor(harness.services, [](CDlgOO& dialog) {
    platform::Control<QComboBox>(&dialog, kFoeX8)->setEditText("0x1234");
  });
  harness.Click(kIdEditObject);
  // Delete event point 0.
  ChooseTab(harness, kTabEventPoint);
  ClickRow(harness, 0);
  harness.Click(kIdDeleteObject);
  // Add a supply of kind 4.
  ChooseTab(harness, kTabSupply);
  ScriptEditor(harness.services, [](CDlgOO& dialog) {
    PickEntry(platform::Control<QComboBox>(&dialog, kEditorKindList), 4);
  });
  // Worked out before the button is clicked, because adding a record centres the view on it and so
  // changes the bar positions this depends on.
  const DefaultPosition at = DefaultAddPosition(original.map_height, harness.h_bar()->Position(),
                                                harness.v_bar()->Position(), 466, 240);
  harness.Click(kIdAddObject);
  // Move boss 1 up.
  ChooseTab(harness, kTabBoss);
  ClickRow(harness, 1);
  harness.Click(kIdMoveObjectUp);

  // The same four changes made directly on a copy of the original, without going through the
  // window.
  Stage expected = original;
  (*expected.foes)[0].x8 = 0x1234;
  expected.eps->erase(expected.eps->begin());
  expected.supplies->push_back(SupplyRecord{.kind = 4, .group = -1, .x = at.x, .y = at.y});
  std::swap((*expected.bosses)[0], (*expected.bosses)[1]);

  harness.SaveAs(harness.Path("edited.dat"));
  ASSERT_TRUE(harness.services.file_errors.empty());
  const std::optional<std::vector<uint8_t>> bytes =
      fixture::SlurpFile(harness.dir.File("edited.dat"));
  ASSERT_TRUE(bytes.has_value());
  const LoadResult reread = ReadStage(*bytes);
  ASSERT_EQ(reread.status(), LoadStatus::kLoaded);
  EXPECT_EQ(*reread.stage->foes, *expected.foes);
  EXPECT_EQ(*reread.stage->eps, *expected.eps);
  EXPECT_EQ(*reread.stage->supplies, *expected.supplies);
  EXPECT_EQ(*reread.stage->bosses, *expected.bosses);
  // No command touched the special items or the third subsection, so these two have to come back
  // as they were in the original.
  EXPECT_EQ(*reread.stage->spcobjs, *expected.spcobjs);
  EXPECT_EQ(*reread.stage->subsection3, *expected.subsection3);
}

}  // namespace
}  // namespace quillmere::testing
