// The find and lint tool window driven as a user drives it: Ctrl+F to the main window, a query
// typed into its field, Enter and Shift+Enter, clicks on すべて選択, the replace button and 修正, a
// double click on a finding, Ctrl+Z to the main window; the map's marks as the screen shows them.
#include "app/find_window.h"

#include "document/stage_writer.h"
#include "map_window.h"
#include "query/lint.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::testing {
namespace {

constexpr uint32_t kColumns = 40;
constexpr uint32_t kRows = 20;

// Foes of kind 2 at 0, 2 and 4 (the one at 4 far to the right, out of the first view), others
// between them; foe 5 lies beyond the map's right edge and foe 6 repeats foe 1.
Stage FoundStage() {
  Stage stage = fixture::MakeBlankStage(kColumns, kRows);
  const auto foe = [](uint32_t kind, uint32_t x, uint32_t y) {
    return FoeRecord{.kind = kind, .group = -1, .x = x, .y = y};
  };
  stage.foes->push_back(foe(2, 40, 200));    // 0
  stage.foes->push_back(foe(3, 104, 200));   // 1
  stage.foes->push_back(foe(2, 168, 232));   // 2
  stage.foes->push_back(foe(4, 232, 200));   // 3
  stage.foes->push_back(foe(2, 600, 264));   // 4
  stage.foes->push_back(foe(3, 99999, 40));  // 5: outside the map
  stage.foes->push_back(foe(3, 104, 200));   // 6: the same as 1
  stage.supplies->push_back(SupplyRecord{.kind = 2, .group = -1, .x = 300, .y = 260});
  return fixture::Canonicalised(stage);
}

struct FindHarness : MapWindow {
  FindHarness() : MapWindow(FoundStage()) {
    Show();
    opened = *WriteStage(window->stage());
  }
  // Ctrl+F to the main window: the find window opens with its field focused.
  FindWindow& OpenFind() {
    window->activateWindow();
    PressKey(window.get(), Qt::Key_F, Qt::ControlModifier);
    FindWindow* find = window->find_window();
    EXPECT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    QApplication::processEvents();
    return *find;
  }
  // The query typed into the find window's field (whose text is selected at opening).
  static void Query(FindWindow& find, const QString& text) {
    ClickAndType(find.query_field(), text);
    QApplication::processEvents();
  }
  const Selection& focus() const { return window->selection(); }
  std::vector<uint8_t> Bytes() const { return *WriteStage(window->stage()); }

  std::vector<uint8_t> opened;
};

bool IsFoeSelected(const Selection& selection, int index) {
  return selection.selection_mode == kObjectSelected && selection.selected_object_kind == kTabFoe &&
         selection.selected_object_index == index;
}

// Whether the screen shows the marks' colour around map point (x, y).
bool MarkedAround(const FindHarness& h, int64_t x, int64_t y) {
  const QImage view = h.ScreenView();
  const QPoint centre = h.PointOf(x, y) - QPoint(h.view().left, h.view().top);
  for (int dy = -9; dy <= 9; ++dy) {
    for (int dx = -9; dx <= 9; ++dx) {
      const QPoint p = centre + QPoint(dx, dy);
      if (!view.rect().contains(p)) continue;
      if ((view.pixel(p) & 0xFFFFFF) == 0x00C8FF) return true;
    }
  }
  return false;
}

TEST(FindWindow, CountsMarksAndStepsThroughExactlyTheMatches) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  EXPECT_TRUE(find.query_field()->hasFocus());
  h.Query(find, "foes.kind=2");
  ASSERT_TRUE(find.matches());
  EXPECT_EQ(find.matches()->indexes, (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(find.count_label()->text(), QStringLiteral("一致 3 件"));
  EXPECT_FALSE(find.error_label()->isVisible());
  // The matches in view are marked; a foe of another kind is not.
  EXPECT_TRUE(MarkedAround(h, 40, 200));
  EXPECT_TRUE(MarkedAround(h, 168, 232));
  EXPECT_FALSE(MarkedAround(h, 232, 200));

  PressKey(&find, Qt::Key_Return);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 0));
  EXPECT_EQ(find.count_label()->text(), QStringLiteral("3 件中 1 件目"));
  PressKey(&find, Qt::Key_Return);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 2));
  // The third lies beyond the first view: stepping to it scrolls the map there.
  const int before = h.h_bar()->Position();
  PressKey(&find, Qt::Key_Return);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 4));
  EXPECT_GT(h.h_bar()->Position(), before);
  const QPoint shown = h.PointOf(600, 264);
  EXPECT_TRUE(PointInView(h.view(), shown.x(), shown.y()));
  EXPECT_TRUE(MarkedAround(h, 600, 264));
  // On to the first again, and back with Shift+Enter.
  PressKey(&find, Qt::Key_Return);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 0));
  PressKey(&find, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 4));
  PressKey(&find, Qt::Key_Enter, Qt::ShiftModifier);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 2));
  EXPECT_EQ(find.count_label()->text(), QStringLiteral("3 件中 2 件目"));
  // The object list shows the record stepped to.
  const QModelIndexList rows = h.object_list()->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().row(), 2);
  EXPECT_EQ(h.Bytes(), h.opened);
}

TEST(FindWindow, MarksCellMatchesAndStepsToTheirCells) {
  Stage stage = FoundStage();
  (*stage.map_cells)[3 * kColumns + 5] = 0x00000300;  // material 3 at (5, 3)
  (*stage.map_cells)[7 * kColumns + 2] = 0x00000300;  // and at (2, 7)
  FindHarness h;
  h.OpenStage(stage);
  FindWindow& find = h.OpenFind();
  h.Query(find, "cells.material=3");
  ASSERT_TRUE(find.matches());
  EXPECT_EQ(find.matches()->indexes,
            (std::vector<std::size_t>{3 * kColumns + 5, 7 * kColumns + 2}));
  PressKey(&find, Qt::Key_Return);
  EXPECT_EQ(h.focus().selection_mode, kCellSelected);
  EXPECT_EQ(h.focus().selected_cell_x, 5);
  EXPECT_EQ(h.focus().selected_cell_y, 3);
  EXPECT_TRUE(MarkedAround(h, 5 * 16 + 8, 3 * 16 + 8));
  PressKey(&find, Qt::Key_Return);
  EXPECT_EQ(h.focus().selected_cell_x, 2);
  EXPECT_EQ(h.focus().selected_cell_y, 7);
  // The inspector shows the cell stepped to.
  EXPECT_EQ(h.window->control<QLineEdit>(kIdCellPosition)->text(), QStringLiteral("(2,7)"))
      << h.window->control<QLineEdit>(kIdCellPosition)->text().toStdString();
}

struct BadQuery {
  const char* query;
  const char* named;  // a part of the query the message names
};
class FindWindowRefuses : public ::testing::TestWithParam<BadQuery> {};

TEST_P(FindWindowRefuses, AQueryWithTheMessageInTheWindow) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, QString::fromUtf8(GetParam().query));
  EXPECT_FALSE(find.matches());
  EXPECT_TRUE(find.count_label()->text().isEmpty());
  ASSERT_TRUE(find.error_label()->isVisible());
  const QString error = find.error_label()->text();
  EXPECT_TRUE(error.startsWith(QStringLiteral("検索式を読めません: "))) << error.toStdString();
  EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().named))) << error.toStdString();
  EXPECT_FALSE(find.select_all_button()->isEnabled());
  // Nothing is marked, and a good query takes the message away.
  EXPECT_FALSE(MarkedAround(h, 40, 200));
  h.Query(find, "foes");
  EXPECT_FALSE(find.error_label()->isVisible());
  EXPECT_EQ(find.count_label()->text(), QStringLiteral("一致 7 件"));
}

INSTANTIATE_TEST_SUITE_P(Queries, FindWindowRefuses,
                         ::testing::Values(BadQuery{"foes.colour=2", "colour"},
                                           BadQuery{"monsters", "monsters"},
                                           BadQuery{"foes.kind", "foes.kind"},
                                           BadQuery{"foes.x=abc", "abc"},
                                           BadQuery{"foes.kind=2 items.x=3", "supplies"}));

// The words of a refusal with the parts the user typed and the numbers (0x0 to 0xFF among them)
// taken out: what is left is Japanese, with no word of English.
bool HasEnglishBesides(QString text, const std::vector<QString>& typed) {
  for (const QString& part : typed) text.remove(part);
  text.remove(QRegularExpression(QStringLiteral("0x[0-9A-F]+")));
  return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

struct JapaneseRefusal {
  const char* query;
  std::vector<const char*> typed;  // the parts of the query the words repeat
  const char* words;               // the words below the field
};
class FindWindowSaysInJapanese : public ::testing::TestWithParam<JapaneseRefusal> {};

TEST_P(FindWindowSaysInJapanese, WhyAQueryCannotBeRead) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, QString::fromUtf8(GetParam().query));
  ASSERT_TRUE(find.error_label()->isVisible());
  const QString error = find.error_label()->text();
  EXPECT_EQ(error.toStdString(), GetParam().words);
  std::vector<QString> typed;
  for (const char* part : GetParam().typed) typed.push_back(QString::fromUtf8(part));
  EXPECT_FALSE(HasEnglishBesides(error, typed)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Queries, FindWindowSaysInJapanese,
    ::testing::Values(
        JapaneseRefusal{"foes.kind",
                        {"foes.kind"},
                        "検索式を読めません: 条件「foes.kind」に演算子がありません: 「フィールド "
                        "演算子 値」と書き、演算子は = != < <= > >= のどれかです"},
        JapaneseRefusal{"foes.kind=<2",
                        {"foes.kind=<2"},
                        "検索式を読めません: 条件「foes.kind=<2」の演算子が分かりません: 演算子は "
                        "= != < <= > >= のどれかです"},
        JapaneseRefusal{"foes.kind =",
                        {"foes.kind="},
                        "検索式を読めません: 条件「foes.kind=」に値がありません"},
        JapaneseRefusal{"foes.x=abc",
                        {"foes.x", "abc"},
                        "検索式を読めません: foes.x の値「abc」は読めません: 0 から 4294967295 "
                        "(0x0 から 0xFFFFFFFF) の数を書いてください"},
        JapaneseRefusal{"cells.shape=星箱",
                        {"cells.shape", "星箱"},
                        "検索式を読めません: cells.shape の値「星箱」は読めません: 0 から 255 "
                        "(0x0 から 0xFF) の数でも、カタログの名前でもありません"},
        JapaneseRefusal{"foes.kind<瓦多迪",
                        {"foes.kind<瓦多迪"},
                        "検索式を読めません: 条件「foes.kind<瓦多迪」は名前を大小で比べています: "
                        "名前は = か != でだけ比べられます"},
        JapaneseRefusal{
            "foes.kind=\"瓦多迪", {}, "検索式を読めません: 検索式の「\"」が閉じられていません"}));

TEST(FindWindow, SaysInJapaneseWhyASettingCannotBeRead) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, "foes.kind=2");
  Click(find.select_all_button());
  const std::size_t steps = h.window->document().undo_count();
  for (const auto& [setting, words] : std::vector<std::pair<const char*, const char*>>{
           {"y", "置換を読めません: 置換「y」に = がありません: 「フィールド=値」と書いてください"},
           {"y =", "置換を読めません: 置換「y =」に値がありません"},
           {"y = -1",
            "置換を読めません: foes.y の値「-1」は読めません: 0 から 4294967295 (0x0 から "
            "0xFFFFFFFF) の数を書いてください"},
       }) {
    ClickAndType(find.replace_field(), QString::fromUtf8(setting));
    Click(find.replace_button());
    EXPECT_EQ(find.replace_label()->text().toStdString(), words) << setting;
  }
  EXPECT_EQ(h.window->document().undo_count(), steps);
  EXPECT_EQ(h.Bytes(), h.opened);
}

TEST(FindWindow, SelectAllAndAReplaceChangeExactlyTheMatchesAsOneUndoStep) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, "foes.kind=2");
  Click(find.select_all_button());
  const StageSelection& selection = h.window->document().selection();
  EXPECT_EQ(selection.objects(),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 2}, {kTabFoe, 4}}));
  const std::size_t steps = h.window->document().undo_count();
  const Stage before = h.window->stage();

  ClickAndType(find.replace_field(), "y = 72");
  Click(find.replace_button());
  EXPECT_EQ(find.replace_label()->text(), QStringLiteral("選択された 3 件の一致を置換しました"));
  EXPECT_EQ(h.window->document().undo_count(), steps + 1);
  // Exactly the matched records changed, and only their y.
  const Stage& after = h.window->stage();
  ASSERT_EQ(after.foes->size(), before.foes->size());
  for (std::size_t i = 0; i < before.foes->size(); ++i) {
    FoeRecord expected = (*before.foes)[i];
    if (i == 0 || i == 2 || i == 4) expected.y = 72;
    EXPECT_EQ((*after.foes)[i], expected) << "foe " << i;
  }
  EXPECT_EQ(*after.supplies, *before.supplies);
  // The list shows the new value; the query still matches them.
  EXPECT_EQ(find.matches()->indexes, (std::vector<std::size_t>{0, 2, 4}));

  // A setting the field does not take is refused in the window, with nothing changed.
  ClickAndType(find.replace_field(), "colour = 3");
  Click(find.replace_button());
  EXPECT_TRUE(find.replace_label()->text().startsWith(QStringLiteral("置換を読めません: ")));
  EXPECT_EQ(h.window->document().undo_count(), steps + 1);

  // Ctrl+Z in the main window takes the whole replace back.
  h.window->activateWindow();
  h.object_list()->setFocus();
  QApplication::processEvents();
  PressKey(h.window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(h.Bytes(), h.opened);
  EXPECT_EQ(h.window->document().undo_count(), steps);
}

TEST(FindWindow, AReplaceChangesOnlyTheSelectedMatches) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, "foes.kind=2");
  // Stepped to the second match: it alone is selected.
  PressKey(&find, Qt::Key_Return);
  PressKey(&find, Qt::Key_Return);
  ClickAndType(find.replace_field(), "kind=5");
  PressKey(&find, Qt::Key_Return);
  EXPECT_EQ((*h.window->stage().foes)[2].kind, 5u);
  EXPECT_EQ((*h.window->stage().foes)[0].kind, 2u);
  EXPECT_EQ((*h.window->stage().foes)[4].kind, 2u);
  EXPECT_EQ(find.matches()->indexes, (std::vector<std::size_t>{0, 4}));
}

// The row of the findings list whose finding has the rule and points at the place.
int FindingRow(const FindWindow& find, LintRuleId rule, const std::string& place) {
  const QAbstractItemModel* model = find.findings_view()->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 1).data().toString().toStdString() == place &&
        model->index(row, 3).data().toString().toStdString() == RuleOf(rule).name) {
      return row;
    }
  }
  return -1;
}

QPoint RowCentre(const QTableView* view, int row, int column = 2) {
  return view->visualRect(view->model()->index(row, column)).center();
}

TEST(FindWindow, ADoubleClickGoesToAFindingAndRepairMakesTheLintClean) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  QTableView* list = find.findings_view();
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(find.findings_label()->text(), QStringLiteral("検査: 2 件"));
  const int outside = FindingRow(find, LintRuleId::kObjectOutsideMap, "foes[5]");
  ASSERT_GE(outside, 0);
  EXPECT_EQ(list->model()->index(outside, 0).data().toString(), QStringLiteral("エラー"));
  EXPECT_EQ(list->model()->index(outside, 2).data().toString().toStdString(),
            FindingMessage(LintStage(h.window->stage())[0], LintLanguage::kJapanese));

  DoubleClickAt(list->viewport(), RowCentre(list, outside));
  EXPECT_TRUE(IsFoeSelected(h.focus(), 5));
  // 修正 is offered for the selected finding, which has a repair.
  ASSERT_TRUE(find.repair_button()->isEnabled());
  const std::size_t steps = h.window->document().undo_count();
  Click(find.repair_button());
  EXPECT_EQ(h.window->document().undo_count(), steps + 1);
  EXPECT_EQ((*h.window->stage().foes)[5].x, kColumns * 16 - 1);
  EXPECT_EQ((*h.window->stage().foes)[5].y, 40u);
  // The list follows the change: the duplicate is left.
  ASSERT_EQ(list->model()->rowCount(), 1);
  const int duplicate = FindingRow(find, LintRuleId::kDuplicateObject, "foes[6]");
  ASSERT_EQ(duplicate, 0);
  ClickAt(list->viewport(), RowCentre(list, duplicate));
  ASSERT_TRUE(find.repair_button()->isEnabled());
  Click(find.repair_button());
  EXPECT_EQ(h.window->stage().foes->size(), 6u);
  EXPECT_TRUE(LintStage(h.window->stage()).empty());
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_EQ(find.findings_label()->text(), QStringLiteral("検査: 問題なし"));

  // Each repair was one step: two undos give the opened stage back, and its findings.
  h.window->activateWindow();
  h.object_list()->setFocus();
  PressKey(h.window.get(), Qt::Key_Z, Qt::ControlModifier);
  PressKey(h.window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(h.Bytes(), h.opened);
  EXPECT_EQ(list->model()->rowCount(), 2);
}

// Ctrl+Z pressed in the find window right after its change takes that change back: the focus
// stays where the user was, and the window's fields leave the key to the stage's history once
// their own typing is stored.
TEST(FindWindow, CtrlZInTheWindowTakesARepairBack) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  QTableView* list = find.findings_view();
  const int outside = FindingRow(find, LintRuleId::kObjectOutsideMap, "foes[5]");
  ASSERT_GE(outside, 0);
  DoubleClickAt(list->viewport(), RowCentre(list, outside));
  ASSERT_TRUE(find.repair_button()->isEnabled());
  Click(find.repair_button());
  ASSERT_NE(h.Bytes(), h.opened);
  EXPECT_EQ(QApplication::focusWidget(), list);
  PressKey(&find, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(h.Bytes(), h.opened);
  EXPECT_EQ(list->model()->rowCount(), 2);
}

TEST(FindWindow, CtrlZInTheReplaceFieldTakesAReplaceBack) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, "foes.kind=2");
  Click(find.select_all_button());
  const std::size_t steps = h.window->document().undo_count();
  ClickAndType(find.replace_field(), "y = 72");
  PressKey(&find, Qt::Key_Return);
  ASSERT_EQ(h.window->document().undo_count(), steps + 1);
  PressKey(&find, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(h.Bytes(), h.opened);
  EXPECT_EQ(find.replace_field()->text(), QStringLiteral("y = 72"));
  // And again forward.
  PressKey(&find, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(h.window->document().undo_count(), steps + 1);
}

// Delete belongs to the main window's object list and map: pressed in the findings list, it
// deletes nothing, even when the list in the main window had the focus last.
TEST(FindWindow, DeleteInTheFindingsListDeletesNoObject) {
  FindHarness h;
  ClickAt(h.object_list()->viewport(), RowCentre(h.object_list(), 0, 1));
  ASSERT_TRUE(IsFoeSelected(h.focus(), 0));
  FindWindow& find = h.OpenFind();
  QTableView* list = find.findings_view();
  const int outside = FindingRow(find, LintRuleId::kObjectOutsideMap, "foes[5]");
  ASSERT_GE(outside, 0);
  DoubleClickAt(list->viewport(), RowCentre(list, outside));
  ASSERT_TRUE(IsFoeSelected(h.focus(), 5));
  ASSERT_EQ(QApplication::focusWidget(), list);
  PressKey(&find, Qt::Key_Delete);
  EXPECT_EQ(h.Bytes(), h.opened);
}

// Ctrl+F beside a window that leaves no room to its right on the screen: the find window still
// shows whole on the screen.
TEST(FindWindow, OpensWholeOnTheScreen) {
  FindHarness h;
  const QRect screen = h.window->screen()->availableGeometry();
  h.window->move(screen.topLeft());
  QApplication::processEvents();
  FindWindow& find = h.OpenFind();
  const QRect placed = find.frameGeometry();
  ASSERT_LE(placed.width(), screen.width());
  EXPECT_TRUE(screen.contains(placed))
      << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
      << " on " << screen.width() << "x" << screen.height();
}

TEST(FindWindow, FindingsFollowAnEditInTheMainWindow) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  QTableView* list = find.findings_view();
  ASSERT_EQ(list->model()->rowCount(), 2);
  // A box without a sprite stored into cell (3, 10) through the inspector.
  h.ClickMap(3 * 16 + 8, 10 * 16 + 8);
  ASSERT_EQ(h.focus().selection_mode, kCellSelected);
  QComboBox* box = h.window->control<QComboBox>(kIdCellBox);
  ASSERT_TRUE(box->isEditable());
  ClickAndType(box, "7");
  h.Click(kIdApplyCell);
  ASSERT_EQ((*h.window->stage().epmap_cells)[10 * kColumns + 3], 7u);
  ASSERT_EQ(list->model()->rowCount(), 3);
  const int row = FindingRow(find, LintRuleId::kBoxWithoutSprite, "cells(3,10)");
  ASSERT_GE(row, 0);
  // A double click on it selects the cell.
  h.ClickMap(20, 20);
  DoubleClickAt(list->viewport(), RowCentre(list, row));
  EXPECT_EQ(h.focus().selection_mode, kCellSelected);
  EXPECT_EQ(h.focus().selected_cell_x, 3);
  EXPECT_EQ(h.focus().selected_cell_y, 10);
  EXPECT_FALSE(find.repair_button()->isEnabled());
}

TEST(FindWindow, FollowsAStageOpenedWhileItIsShown) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, "foes.kind=2");
  PressKey(&find, Qt::Key_Return);
  ASSERT_EQ(find.matches()->indexes.size(), 3u);
  Stage other = fixture::MakeBlankStage(kColumns, kRows);
  other.foes->push_back(FoeRecord{.kind = 2, .group = -1, .x = 24, .y = 24});
  h.OpenStage(fixture::Canonicalised(other));
  QApplication::processEvents();
  EXPECT_EQ(find.matches()->indexes, (std::vector<std::size_t>{0}));
  EXPECT_EQ(find.count_label()->text(), QStringLiteral("一致 1 件"));
  EXPECT_FALSE(find.current());
  EXPECT_EQ(find.findings_view()->model()->rowCount(), 0);
  EXPECT_EQ(find.findings_label()->text(), QStringLiteral("検査: 問題なし"));
  PressKey(&find, Qt::Key_Return);
  EXPECT_TRUE(IsFoeSelected(h.focus(), 0));
}

// Every text of the find window shows whole in its control, by the metrics of its font.
TEST(FindWindow, TextsFitTheirControls) {
  FindHarness h;
  FindWindow& find = h.OpenFind();
  h.Query(find, "foes.kind=2");
  PressKey(&find, Qt::Key_Return);
  std::vector<std::string> misfits;
  const auto fit = [&](const QWidget* control, const QString& text, QRect room) {
    const QFontMetrics metrics(control->font());
    const int width = metrics.horizontalAdvance(text);
    if (width > room.width() || metrics.height() > room.height()) {
      misfits.push_back(control->objectName().toStdString() + " \"" + text.toStdString() +
                        "\": needs " + std::to_string(width) + ", has " +
                        std::to_string(room.width()) + " x " + std::to_string(room.height()));
    }
  };
  for (const QPushButton* button : find.findChildren<QPushButton*>()) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    fit(button, button->text(), room);
  }
  for (const QLabel* label : find.findChildren<QLabel*>()) {
    if (label->text().isEmpty() || label->wordWrap()) continue;
    fit(label, label->text(), label->contentsRect());
  }
  for (const QLineEdit* field : find.findChildren<QLineEdit*>()) {
    fit(field, field->placeholderText(), field->contentsRect().adjusted(2, 0, -2, 0));
  }
  // The header and the columns of severities and rules take their longest texts.
  const QTableView* list = find.findings_view();
  const QHeaderView* header = list->horizontalHeader();
  for (int column = 0; column < header->count(); ++column) {
    const QString text = list->model()->headerData(column, Qt::Horizontal).toString();
    fit(header, text, QRect(0, 0, header->sectionSize(column) - 8, header->height()));
  }
  for (const QString& severity : {QStringLiteral("エラー"), QStringLiteral("警告")}) {
    fit(list, severity, QRect(0, 0, list->columnWidth(0) - 6, list->rowHeight(0)));
  }
  for (const LintRule& rule : LintRules()) {
    fit(list, QString::fromUtf8(rule.name.data(), static_cast<qsizetype>(rule.name.size())),
        QRect(0, 0, list->columnWidth(3) - 6, list->rowHeight(0)));
  }
  EXPECT_TRUE(misfits.empty()) << ::testing::PrintToString(misfits);

  // With QUILLMERE_FIND_PICTURE set, both windows are written there, for a look at them.
  if (const char* path = std::getenv("QUILLMERE_FIND_PICTURE")) {
    h.window->grab().save(QString::fromUtf8(path) + "/main.png");
    find.grab().save(QString::fromUtf8(path) + "/find.png");
  }
}

}  // namespace
}  // namespace quillmere::testing
