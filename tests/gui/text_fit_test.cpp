// Every text of every dialog shows whole: measured with the metrics of the font the widgets draw
// with, against the part of each control where the style draws its text (a button's contents, the
// edit field of a combo box, the text area of an edit), in width and in height (so underscores and
// bracket ends are not cut). Every combo box's longest entry fits its field and its dropped-down
// list.
#include "app/dialog_templates.h"
#include "app/dlg_about.h"
#include "app/dlg_mappro.h"
#include "objects/qt/dlg_oo.h"
#include "objects/qt/object_editor_templates.h"
#include "window_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

// The widest texts the program writes into fields whose value is a number.
QStringList HexWords() {
  QStringList words;
  for (const char c : std::string("0123456789ABCDEF")) words << "0x" + QString(8, QChar(c));
  return words;
}
QStringList Digits(int count, bool minus = false) {
  QStringList texts;
  for (const char c : std::string("0123456789")) {
    texts << (minus ? "-" : "") + QString(count, QChar(c));
  }
  return texts;
}

// Collects the texts that do not fit, one line each.
class Fit {
 public:
  explicit Fit(std::string where) : where_(std::move(where)) {}
  std::vector<std::string> misfits;
  int measured = 0;

  // A text drawn in a rectangle of a control.
  void Text(const QWidget* control, const QString& text, QRect room) {
    ++measured;
    const QFontMetrics metrics(control->font());
    const QStringList lines = text.split('\n');
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const int height = metrics.height() * static_cast<int>(lines.size());
    if (width > room.width() || height > room.height()) {
      misfits.push_back(where_ + " " + control->objectName().toStdString() + " \"" +
                        text.toStdString() + "\": needs " + std::to_string(width) + " x " +
                        std::to_string(height) + ", has " + std::to_string(room.width()) + " x " +
                        std::to_string(room.height()));
    }
  }

  void Label(const QLabel* label) {
    if (label->text().isEmpty()) return;
    Text(label, label->text(), label->contentsRect());
  }
  void Button(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    Text(button, button->text(), room);
  }
  void CheckBox(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    Text(box, box->text(), room);
  }
  void GroupBox(const QGroupBox* group) {
    Text(group, group->title(), group->rect().adjusted(8, 0, -8, 0));
  }
  // The text area of an edit: its contents without the edit's own margins (2 pixels at the sides);
  // the text is centred in its height and clipped to it.
  void Edit(const QLineEdit* edit, const QStringList& texts) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    const QRect room = contents.marginsRemoved(margins).adjusted(2, 0, -2, 0);
    for (const QString& text : texts) Text(edit, text, room);
    if (!edit->text().isEmpty()) Text(edit, edit->text(), room);
  }
  // A combo box: its entries and texts in its field; its entries in its dropped-down list.
  void Combo(QComboBox* combo, QStringList texts) {
    QRect room;
    if (QLineEdit* edit = combo->lineEdit()) {
      room = edit->geometry().adjusted(2, 0, -2, 0);
    } else {
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = false;
      room = combo->style()
                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                 .adjusted(1, 0, -1, 0);
    }
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (!combo->currentText().isEmpty()) texts << combo->currentText();
    for (const QString& text : texts) Text(combo, text, room);
    if (combo->count() == 0) return;
    // The list as it drops down: each entry's text within the list's rows.
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    int widest_entry = 0;
    for (int i = 0; i < combo->count(); ++i) {
      widest_entry =
          std::max(widest_entry, view->sizeHintForIndex(combo->model()->index(i, 0)).width());
    }
    const int shown = view->viewport()->width();
    combo->hidePopup();
    ++measured;
    if (widest_entry > shown) {
      misfits.push_back(where_ + " " + combo->objectName().toStdString() + ": list entries need " +
                        std::to_string(widest_entry) + ", list has " + std::to_string(shown));
    }
  }

  // Every control of a template built into container; values holds the widest texts the
  // program writes into a field, by id.
  void Controls(const QWidget* container, const platform::DialogTemplate& dialog,
                const std::map<int, QStringList>& values = {}) {
    for (QWidget* widget : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!widget->isVisibleTo(container->window())) continue;
      const int id = platform::ControlId(widget);
      const auto found = values.find(id);
      const QStringList texts = found == values.end() ? QStringList() : found->second;
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        Label(label);
      } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        Button(button);
      } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        CheckBox(box);
      } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        GroupBox(group);
      } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        Edit(edit, texts);
      } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        Combo(combo, texts);
      }
    }
    (void)dialog;
  }

  std::string Report() const {
    std::string report =
        std::to_string(misfits.size()) + " of " + std::to_string(measured) + " texts do not fit:\n";
    for (const std::string& line : misfits) report += "  " + line + "\n";
    return report;
  }

 private:
  std::string where_;
};

TEST(TextsFit, MainWindow) {
  WindowHarness harness;
  harness.OpenStage(fixture::MakeRichStage());
  harness.Show();
  Fit fit("main window");
  const QStringList hex = HexWords();
  fit.Controls(harness.window.get(), MainDialogTemplate(),
               {{kIdCellPosition, {"(9999,9999)", "(4,21)"}},
                {kIdCellSlideSpeed, Digits(3, true)},
                {kIdCellSubMap0, hex},
                {kIdCellSubMap1, hex},
                {kIdCellSubMap2, hex}});
  EXPECT_TRUE(fit.misfits.empty()) << fit.Report();

  // The object list's rows, on every tab: each text's inked height (Chinese characters the UI font
  // lacks come from the fallback font and reach higher) within its row.
  QTableView* list = harness.object_list();
  const QFontMetrics metrics(list->font());
  std::vector<std::string> clipped;
  for (int tab = 0; tab < 6; ++tab) {
    harness.object_tabs()->setCurrentIndex(tab);
    QApplication::processEvents();
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        const QString text = model->index(row, column).data().toString();
        if (metrics.boundingRect(text).height() > list->rowHeight(row)) {
          clipped.push_back(text.toStdString());
        }
      }
    }
  }
  EXPECT_TRUE(clipped.empty()) << clipped.size() << " list texts are higher than their rows, the "
                               << "first \"" << (clipped.empty() ? "" : clipped[0]) << "\"";
}

// The frame of group box 1015 runs above its first row (1016 and 1032), through its title.
TEST(TextsFit, PropertyFrameLiesAboveItsFirstRow) {
  WindowHarness harness;
  harness.Show();
  auto* group = harness.window->control<QWidget>(kIdPropertyGroup);
  // The group box alone, without the controls inside it.
  QImage picture(group->size(), QImage::Format_RGB32);
  group->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  // The window's ground, right of the title above the frame.
  const QRgb ground = picture.pixel(picture.width() - 1, 0);
  // The frame's top line: the first row of the picture that differs from the ground across most
  // of its width.
  int line = -1;
  for (int y = 0; y < picture.height() && line < 0; ++y) {
    int marked = 0;
    for (int x = 0; x < picture.width(); ++x) marked += picture.pixel(x, y) != ground;
    if (marked > picture.width() / 2) line = y;
  }
  ASSERT_GE(line, 0);
  const int first_row = harness.window->control<QWidget>(kIdCellPosition)->geometry().top();
  EXPECT_LT(group->geometry().top() + line, first_row) << "line " << line;
  // The title sits on the line, not below it.
  const QFontMetrics metrics(group->font());
  EXPECT_LT(line, metrics.height());
}

TEST(TextsFit, AboutBox) {
  CDlgAbout about(QIcon(), nullptr);
  about.show();
  QApplication::processEvents();
  Fit fit("about box");
  fit.Controls(&about, AboutDialogTemplate());
  EXPECT_TRUE(fit.misfits.empty()) << fit.Report();
}

TEST(TextsFit, StageSettings) {
  platform::ScriptedServices services;
  CDlgMappro settings(services, nullptr);
  settings.show();
  QApplication::processEvents();
  Fit fit("stage settings");
  const QStringList numbers = Digits(10, true) + QStringList{"-2147483648"};
  fit.Controls(&settings, StageSettingsTemplate(),
               {{kIdBackgroundId, numbers}, {kIdGraphicSet, numbers}});
  EXPECT_TRUE(fit.misfits.empty()) << fit.Report();
}

struct EditorCase {
  const char* name;
  ObjectRecord record;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

const EditorCase kEditors[] = {
    {"Foe", FoeRecord{.kind = 95, .group = 15}},
    {"FoeWithSize5", FoeRecord{.size = 5, .size_ex = 5}},
    {"EventPoint", EventPointRecord{.kind = 92}},
    {"SupplyFood", SupplyRecord{.kind = 3}},
    {"SupplySphere", SupplyRecord{.kind = 4}},
    {"SupplyAbility", SupplyRecord{.kind = 8}},
    {"SupplyCoin", SupplyRecord{.kind = 9}},
    {"Boss", BossRecord{.kind = 19}},
    {"SpecialItem", SpcobjRecord{.kind = 9}},
};

class EditorTextsFit : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorTextsFit, InTheDialogAndItsPanel) {
  CDlgOO dialog(nullptr);
  dialog.record = GetParam().record;
  dialog.show();
  QApplication::processEvents();
  ASSERT_NE(dialog.panel(), nullptr);
  Fit fit(std::string("object editor ") + GetParam().name);
  const QStringList cells = Digits(5);
  fit.Controls(&dialog, ObjectEditorTemplate(), {{kEditorXCell, cells}, {kEditorYCell, cells}});
  const QStringList hex = HexWords();
  const QStringList u32 = Digits(10) + QStringList{"4294967295"};
  std::map<int, QStringList> values;
  const ObjectTab kind = ObjectKindOf(GetParam().record);
  if (kind == kTabFoe) {
    values = {{kFoeBehaviourSet, u32}, {kFoeX8, u32}, {kFoeXC, u32}};
  } else if (kind == kTabEventPoint) {
    for (int id : kEventPointWords) values[id] = hex;
  } else if (kind == kTabBoss) {
    values = {{kBossX4, hex}, {kBossX8, hex}, {kBossXC, hex}, {kBossX1C, hex}};
  } else if (kind == kTabSpcobj) {
    values = {{kSpcobjSerial, u32}};
  }
  fit.Controls(dialog.panel(), *ObjectPanelTemplate(kind), values);
  EXPECT_TRUE(fit.misfits.empty()) << fit.Report();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorTextsFit, ::testing::ValuesIn(kEditors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere::testing
