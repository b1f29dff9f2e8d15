#include "platform/dialog_builder.h"

#include "platform/scroll_bar.h"
#include "platform/uniform_rows_header.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVariant>
#include <qdrawutil.h>

#include <algorithm>
#include <vector>

namespace quillmere::platform {
namespace {

// Tabs with a narrow padding, so a row of six tabs fits the width the templates give it.
class CompactTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Combo boxes whose field takes their whole height but for a 2-pixel frame, so a text of the
// template font's full height (underscores and bracket ends included) shows in a field 12 dialog
// units high.
class TemplateComboStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl sub_control, const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, sub_control, widget);
    if (control == CC_ComboBox && sub_control == SC_ComboBoxEditField) {
      rect.setTop(option->rect.top() + kFrame);
      rect.setBottom(option->rect.bottom() - kFrame);
    }
    return rect;
  }

 private:
  static constexpr int kFrame = 2;
};

// A group box drawn as the templates' platform draws one: the frame's top line runs through the
// middle of the title, so the frame lies above the first row of the controls inside it.
class TemplateGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height() / 2;
    // An etched line drawn here rather than by the style, which would put it below the title.
    qDrawShadeRect(&painter, rect().adjusted(0, line, 0, 0), palette(), true, 1);
    const QRect title(kTitleIndent, 0, metrics.horizontalAdvance(title_text()) + 4,
                      metrics.height());
    painter.fillRect(title, palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, title_text());
  }

 private:
  static constexpr int kTitleIndent = 6;
  QString title_text() const { return title(); }
};

constexpr const char* kSortedProperty = "quillmere_sorted";
// The height of a closed combo box; the template's height is that of its dropped-down list.
constexpr int kComboFieldDlu = 12;

QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent) {
  if (control.style & kMultiLine) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(control.style & kReadOnly);
    edit->setUndoRedoEnabled(false);
    edit->setVerticalScrollBarPolicy((control.style & kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!(control.style & kBorder)) edit->setFrameShape(QFrame::NoFrame);
    edit->setPlainText(Utf8(control.text));
    return edit;
  }
  auto* edit = new QLineEdit(Utf8(control.text), parent);
  edit->setReadOnly(control.style & kReadOnly);
  edit->setFrame(control.style & kBorder);
  return edit;
}

QWidget* MakeCombo(const ControlTemplate& control, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  if (control.kind == ControlKind::kDropDownCombo) {
    combo->setEditable(true);
    // A combo box neither completes typed text nor adds it to its list.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setEditText(Utf8(control.text));
  }
  combo->setProperty(kSortedProperty, bool(control.style & kSorted));
  auto* style = new TemplateComboStyle;
  style->setParent(combo);
  combo->setStyle(style);
  return combo;
}

QWidget* MakeList(const ControlTemplate& control, QWidget* parent) {
  // A table without grid lines or row headers: the rows come from a model, made when they show.
  auto* list = new QTableView(parent);
  // Rows of one height, none hidden: a row inserted or removed costs the same in a list of any
  // length.
  list->setVerticalHeader(new UniformRowsHeader(list));
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setCornerButtonEnabled(false);
  list->setTabKeyNavigation(false);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->setSortingEnabled(false);
  list->setSelectionMode((control.style & kSingleSelection) ? QAbstractItemView::SingleSelection
                                                            : QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->horizontalHeader()->setStretchLastSection(false);
  list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list->horizontalHeader()->setSectionsMovable(false);
  list->horizontalHeader()->setHighlightSections(false);
  if (!(control.style & kBorder)) list->setFrameShape(QFrame::NoFrame);
  if (control.style & kShowSelectionAlways) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(palette);
  }
  FitListRows(list);
  return list;
}

QWidget* MakeControl(const ControlTemplate& control, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton: {
      auto* button = new QPushButton(Utf8(control.text), parent);
      button->setDefault(control.kind == ControlKind::kDefPushButton);
      return button;
    }
    case ControlKind::kAutoCheckBox:
      return new QCheckBox(Utf8(control.text), parent);
    case ControlKind::kEdit:
      return MakeEdit(control, parent);
    case ControlKind::kStatic: {
      auto* label = new QLabel(Utf8(control.text), parent);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      if (control.style & kSunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      return label;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::kGroupBox:
      return new TemplateGroupBox(Utf8(control.text), parent);
    case ControlKind::kDropDownList:
    case ControlKind::kDropDownCombo:
      return MakeCombo(control, parent);
    case ControlKind::kHorizontalScrollBar:
      return new ScrollBar(Qt::Horizontal, parent);
    case ControlKind::kVerticalScrollBar:
      return new ScrollBar(Qt::Vertical, parent);
    case ControlKind::kListView:
      return MakeList(control, parent);
    case ControlKind::kTabControl: {
      auto* tabs = new QTabWidget(parent);
      tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
      auto* style = new CompactTabStyle;
      style->setParent(tabs);
      tabs->tabBar()->setStyle(style);
      tabs->setFocusPolicy(Qt::NoFocus);
      return tabs;
    }
  }
  return new QWidget(parent);
}

bool LetsClicksThrough(ControlKind kind) {
  return kind == ControlKind::kStatic || kind == ControlKind::kIcon ||
         kind == ControlKind::kGroupBox;
}

// The dropped-down list of a combo box grows to show the entry whole (it never narrows below
// the combo box itself).
void WidenListFor(QComboBox* combo, int index) {
  QAbstractItemView* view = combo->view();
  const int entry =
      view->sizeHintForIndex(combo->model()->index(index, combo->modelColumn())).width();
  // The list's frame and, for a list longer than its drop-down, its scroll bar.
  int extra = 2 * std::max(2, view->frameWidth()) + 2;
  if (combo->count() > combo->maxVisibleItems()) {
    extra += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  }
  if (entry + extra > view->minimumWidth()) view->setMinimumWidth(entry + extra);
}

}  // namespace

void BuildControls(QWidget* parent, const DialogTemplate& dialog) {
  const BaseUnits units = TemplateBaseUnits(dialog);
  parent->setFont(TemplateWidgetFont(dialog.font_name, dialog.font_points));
  std::vector<QWidget*> tab_chain;
  for (const ControlTemplate& control : dialog.controls) {
    QWidget* widget = MakeControl(control, parent);
    widget->setObjectName(QString::number(control.id));
    QRect rect = DluRectToPixels(control.rect, units);
    if (control.kind == ControlKind::kDropDownList || control.kind == ControlKind::kDropDownCombo) {
      rect.setHeight(std::min(rect.height(), DluToPixelsY(kComboFieldDlu, units)));
    }
    widget->setGeometry(rect);
    if (LetsClicksThrough(control.kind)) {
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget->setFocusPolicy(Qt::NoFocus);
    } else if (control.kind == ControlKind::kHorizontalScrollBar ||
               control.kind == ControlKind::kVerticalScrollBar) {
      widget->setFocusPolicy(Qt::NoFocus);
    } else if (control.style & kTabStop) {
      if (!(widget->focusPolicy() & Qt::TabFocus)) widget->setFocusPolicy(Qt::StrongFocus);
      tab_chain.push_back(widget);
    } else if (widget->focusPolicy() & Qt::TabFocus) {
      widget->setFocusPolicy(Qt::ClickFocus);
    }
    widget->setEnabled(!(control.style & kDisabled));
    widget->setVisible(!(control.style & kHidden));
  }
  for (std::size_t i = 1; i < tab_chain.size(); ++i) {
    QWidget::setTabOrder(tab_chain[i - 1], tab_chain[i]);
  }
}

void BuildDialog(QWidget* window, const DialogTemplate& dialog) {
  BuildControls(window, dialog);
  const BaseUnits units = TemplateBaseUnits(dialog);
  window->setWindowTitle(Utf8(dialog.caption));
  window->setFixedSize(DluToPixelsX(dialog.width, units), DluToPixelsY(dialog.height, units));
  if (dialog.style & kDialogFixedFrame) {
    const Qt::WindowFlags type = window->windowType() == Qt::Window ? Qt::Window : Qt::Dialog;
    window->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
  }
}

QWidget* FindControl(const QWidget* dialog, int id) {
  if (dialog == nullptr) return nullptr;
  return dialog->findChild<QWidget*>(QString::number(id));
}

int ControlId(const QObject* control) {
  if (control == nullptr) return -1;
  bool ok = false;
  const int id = control->objectName().toInt(&ok);
  return ok ? id : -1;
}

int AddComboItem(QComboBox* combo, const QString& text) {
  const QString edit_text = combo->isEditable() ? combo->currentText() : QString();
  const int old_index = combo->currentIndex();
  int index = combo->count();
  if (combo->property(kSortedProperty).toBool()) {
    index = 0;
    while (index < combo->count() &&
           QString::compare(combo->itemText(index), text, Qt::CaseInsensitive) <= 0) {
      ++index;
    }
  }
  {
    const QSignalBlocker blocker(combo);
    combo->insertItem(index, text);
    WidenListFor(combo, index);
    // Inserting into an empty combo box selects the item in Qt; here it selects nothing and leaves
    // the text alone.
    if (old_index < 0) combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(edit_text);
  }
  return index;
}

void SetFieldText(QWidget* field, const QString& text) {
  QLineEdit* edit = qobject_cast<QLineEdit*>(field);
  if (auto* combo = qobject_cast<QComboBox*>(field)) {
    if (!combo->isEditable()) return;
    combo->setEditText(text);
    edit = combo->lineEdit();
  } else if (edit) {
    edit->setText(text);
  }
  if (edit) edit->setCursorPosition(0);
}

QLineEdit* TypingField(QWidget* widget) {
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    return combo->isEditable() ? combo->lineEdit() : nullptr;
  }
  auto* edit = qobject_cast<QLineEdit*>(widget);
  return edit != nullptr && !edit->isReadOnly() ? edit : nullptr;
}

void ForgetTyping(QWidget* field) {
  QLineEdit* edit = qobject_cast<QLineEdit*>(field);
  if (auto* combo = qobject_cast<QComboBox*>(field)) edit = combo->lineEdit();
  if (edit == nullptr) return;
  // Setting the text, even the same one, is the only way to empty an edit field's history.
  if (edit->isUndoAvailable() || edit->isRedoAvailable()) edit->setText(edit->text());
  edit->setCursorPosition(0);
}

int AddTab(QTabWidget* tabs, const QString& text, const QIcon& icon) {
  auto* page = new QWidget;
  page->setFocusPolicy(Qt::NoFocus);
  return tabs->addTab(page, icon, text);
}

void FitListRows(QTableView* list) {
  // The height a list item of one line of text, and of the list's icon when it has an icon size,
  // asks for in the list's style and font.
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.font = list->font();
  option.fontMetrics = list->fontMetrics();
  option.features = QStyleOptionViewItem::HasDisplay;
  option.text = QStringLiteral("0");
  if (list->iconSize().isValid()) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = list->iconSize();
  }
  const QSize size =
      list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list);
  // Chinese characters the UI font lacks come from the fallback font, whose glyphs reach higher:
  // the rows leave them room too.
  const int fallback = list->fontMetrics().boundingRect(QStringLiteral("苍单构")).height() + 1;
  QHeaderView* rows = list->verticalHeader();
  rows->setMinimumSectionSize(1);
  // Setting the default size resizes every row the list holds, even to the size it has: a list of
  // a million rows refilled on every tab change is set only when the height changes.
  const int height = std::max({size.height(), fallback, 1});
  if (rows->defaultSectionSize() != height) rows->setDefaultSectionSize(height);
}

}  // namespace quillmere::platform
