// The main window's object list and its commands.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "objects/object_edits.h"
#include "objects/object_table.h"
#include "objects/qt/dlg_oo.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using platform::Utf8;

bool IsEditableTab(int tab) { return tab >= kTabFoe && tab <= kTabSpcobj; }

// The rows of a selection change, in ascending order.
std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QModelIndex& index : selection.indexes()) rows.insert(index.row());
  return rows;
}

// The first selected row among rows first..last, or -1.
int SelectedRowAmong(const QTreeWidget& list, int first, int last) {
  for (int row = first < 0 ? 0 : first; row <= last && row < list.topLevelItemCount(); ++row) {
    if (list.topLevelItem(row)->isSelected()) return row;
  }
  return -1;
}

int SelectedRow(const QTreeWidget& list) {
  return SelectedRowAmong(list, 0, list.topLevelItemCount() - 1);
}

// Gives the row the selected and focused states (the other rows lose the selection). The list
// itself does not scroll to it: the callers decide which row to bring into view.
void SetRowSelectedAndFocused(QTreeWidget& list, int row) {
  QTreeWidgetItem* item = list.topLevelItem(row);
  if (item == nullptr) return;
  const bool auto_scroll = list.hasAutoScroll();
  list.setAutoScroll(false);
  list.selectionModel()->setCurrentIndex(
      list.indexFromItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list.setAutoScroll(auto_scroll);
}

// Scrolls the list vertically so that the row shows; a row that already shows, at least partly when
// partly_is_enough, stays where it is.
void ScrollRowIntoView(QTreeWidget& list, int row, bool partly_is_enough) {
  QTreeWidgetItem* item = list.topLevelItem(row);
  if (item == nullptr) return;
  const QRect rect = list.visualItemRect(item);
  const QRect viewport = list.viewport()->rect();
  if (rect.isValid()) {
    const bool shows = partly_is_enough
                           ? rect.bottom() >= viewport.top() && rect.top() <= viewport.bottom()
                           : rect.top() >= viewport.top() && rect.bottom() <= viewport.bottom();
    if (shows) return;
  }
  const int horizontal = list.horizontalScrollBar()->value();
  list.scrollToItem(item, QAbstractItemView::EnsureVisible);
  list.horizontalScrollBar()->setValue(horizontal);
}

// Exchanges the icons of two rows and the texts of every column but the row number.
void ExchangeRows(QTreeWidget& list, int a, int b) {
  QTreeWidgetItem* first = list.topLevelItem(a);
  QTreeWidgetItem* second = list.topLevelItem(b);
  if (first == nullptr || second == nullptr) return;
  const QIcon icon = first->icon(0);
  first->setIcon(0, second->icon(0));
  second->setIcon(0, icon);
  for (int column = 1; column < list.columnCount(); ++column) {
    const QString text = first->text(column);
    first->setText(column, second->text(column));
    second->setText(column, text);
  }
}

}  // namespace

void CMainDlg::ConnectObjectEvents() {
  // Clicking a column header does nothing.
  object_list_->header()->setSectionsClickable(false);
  // The narrowest column is 36 pixels wide.
  object_list_->header()->setMinimumSectionSize(1);
  object_list_->setSortingEnabled(false);

  connect(object_tabs_, &QTabWidget::currentChanged, this,
          [this](int tab) { OnObjectTabChanged(tab); });
  // Every row whose selection changes is reported, the row that lost it before the one that gained
  // it, so the newly selected row wins. The map is redrawn and the inspector refreshed once for the
  // whole change, not once for each row.
  connect(object_list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            std::vector<int> rows;
            for (int row : RowsOf(deselected)) rows.push_back(row);
            for (int row : RowsOf(selected)) rows.push_back(row);
            OnObjectListItemChanged(rows);
          });
  // A double-click on a row edits it.
  connect(object_list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnEditObject(); });

  auto button = [this](int id) { return control<QPushButton>(id); };
  connect(button(kIdMoveObjectUp), &QPushButton::clicked, this, [this] { OnMoveObjectUp(); });
  connect(button(kIdMoveObjectDown), &QPushButton::clicked, this, [this] { OnMoveObjectDown(); });
  connect(button(kIdEditObject), &QPushButton::clicked, this, [this] { OnEditObject(); });
  connect(button(kIdAddObject), &QPushButton::clicked, this, [this] { OnAddObject(); });
  connect(button(kIdDeleteObject), &QPushButton::clicked, this, [this] { OnDeleteObject(); });
}

void CMainDlg::FillObjectList() {
  {
    // Emptying the list is no choice of a row: the selection state stays as it is.
    const QSignalBlocker blocker(object_list_->selectionModel());
    object_list_->clear();
  }
  object_list_->setColumnCount(0);

  const int tab = object_tabs_->currentIndex();
  if (!ObjectArrayPresent(stage_, tab)) return;

  object_list_->setIconSize(tab == kTabSupply ? QSize(16, 16) : QSize());
  const std::vector<ObjectColumn> columns = ObjectColumns(tab);
  QStringList headers;
  for (const ObjectColumn& column : columns) headers.push_back(Utf8(column.header));
  object_list_->setHeaderLabels(headers);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    object_list_->header()->resizeSection(static_cast<int>(c), columns[c].width);
  }

  const std::size_t count = ObjectCount(stage_, tab);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::vector<std::string> texts = ObjectRowTexts(stage_, tab, i);
    auto* row = new QTreeWidgetItem;
    for (std::size_t c = 0; c < texts.size(); ++c) {
      row->setText(static_cast<int>(c), Utf8(texts[c]));
    }
    if (tab == kTabSupply) {
      const int icon = SupplyIconIndex((*stage_.supplies)[i].kind);
      if (static_cast<std::size_t>(icon) < item_icons_.size()) {
        row->setIcon(0, item_icons_[static_cast<std::size_t>(icon)]);
      }
    }
    rows.push_back(row);
  }
  object_list_->addTopLevelItems(rows);
}

void CMainDlg::SelectObjectRow(int row) {
  list_selection_by_program_ = true;
  SetRowSelectedAndFocused(*object_list_, row);
  ScrollRowIntoView(*object_list_, row, true);
  object_list_->setFocus();
  list_selection_by_program_ = false;
}

void CMainDlg::OnObjectTabChanged(int /*tab*/) { FillObjectList(); }

void CMainDlg::OnObjectListItemChanged(const std::vector<int>& rows) {
  bool chosen = false;
  for (int row : rows) chosen = ChooseObjectRow(row) || chosen;
  if (!chosen) return;
  RedrawMap();
  ShowCell();
}

bool CMainDlg::ChooseObjectRow(int row) {
  if (list_selection_by_program_) return false;
  const int view_width = h_bar_->width();
  const int view_height = v_bar_->height();
  const int tab = object_tabs_->currentIndex();
  if (IsEditableTab(tab)) {
    if (row < 0) return false;
    const std::optional<ObjectPoint> point =
        ObjectPositionOf(stage_, tab, static_cast<std::size_t>(row));
    // A row without a record is no object to select.
    if (!point) return false;
    selection_.selection_mode = 2;
    selection_.selected_object_kind = tab;
    selection_.selected_object_index = row;
    const ScrollTarget target =
        CentreOnPoint(point->x, point->y, stage_.map_height, view_width, view_height);
    // Each bar brings the position into its range.
    h_bar_->SetPosition(target.horizontal);
    v_bar_->SetPosition(target.vertical);
  } else if (tab == kTabSubSection3) {
    selection_.selection_mode = 0;
  } else {
    return false;
  }
  return true;
}

void CMainDlg::OnMoveObjectUp() {
  const int tab = object_tabs_->currentIndex();
  if (!IsEditableTab(tab)) return;
  // Row 0 is not examined: it cannot move up.
  const int i = SelectedRowAmong(*object_list_, 1, object_list_->topLevelItemCount() - 1);
  if (i < 0) return;
  if (!SwapObjects(stage_, tab, static_cast<std::size_t>(i - 1), static_cast<std::size_t>(i))) {
    return;
  }
  ExchangeRows(*object_list_, i - 1, i);
  // The selection state stays, and the map is not redrawn.
  SelectObjectRow(i - 1);
}

void CMainDlg::OnMoveObjectDown() {
  const int tab = object_tabs_->currentIndex();
  if (!IsEditableTab(tab)) return;
  // The last row is not examined: it cannot move down.
  const int i = SelectedRowAmong(*object_list_, 0, object_list_->topLevelItemCount() - 2);
  if (i < 0) return;
  if (!SwapObjects(stage_, tab, static_cast<std::size_t>(i), static_cast<std::size_t>(i + 1))) {
    return;
  }
  ExchangeRows(*object_list_, i, i + 1);
  SelectObjectRow(i + 1);
}

void CMainDlg::OnEditObject() {
  const int tab = object_tabs_->currentIndex();
  if (!IsEditableTab(tab)) return;
  const int i = SelectedRow(*object_list_);
  if (i < 0) return;
  const std::optional<ObjectRecord> record = GetObject(stage_, tab, static_cast<std::size_t>(i));
  if (!record) return;

  CDlgOO dialog(this);
  dialog.SetWorkingRecord(*record);
  dialog.is_new = false;
  dialog.index = i;
  if (services_.RunModal(dialog) != QDialog::Accepted) return;
  if (const std::optional<ObjectRecord> edited = dialog.WorkingRecord()) {
    SetObject(stage_, static_cast<std::size_t>(i), *edited);
  }

  FillObjectList();
  // Selected the ordinary way: OnObjectListItemChanged selects the object and centres the map on
  // it. The refill has scrolled the list to its top; the row after the edited one comes into view.
  SetRowSelectedAndFocused(*object_list_, i);
  ScrollRowIntoView(*object_list_, i + 1, true);
  object_list_->setFocus();
}

void CMainDlg::OnAddObject() {
  const int tab = object_tabs_->currentIndex();
  if (!IsEditableTab(tab)) return;
  const DefaultPosition position = DefaultAddPosition(
      stage_.map_height, h_bar_->Position(), v_bar_->Position(), h_bar_->width(), v_bar_->height());
  const std::optional<ObjectRecord> preset = PresetObject(tab, position.x, position.y);
  if (!preset) return;

  CDlgOO dialog(this);
  dialog.SetWorkingRecord(*preset);
  dialog.is_new = true;
  dialog.index = 0;
  if (services_.RunModal(dialog) != QDialog::Accepted) return;
  const std::optional<ObjectRecord> added = dialog.WorkingRecord();
  if (!added) return;
  AppendObject(stage_, *added);

  FillObjectList();
  const int last = object_list_->topLevelItemCount() - 1;
  SetRowSelectedAndFocused(*object_list_, last);
  ScrollRowIntoView(*object_list_, last, false);
  object_list_->setFocus();
}

void CMainDlg::OnDeleteObject() {
  const int tab = object_tabs_->currentIndex();
  if (!IsEditableTab(tab)) return;
  const int pos = SelectedRow(*object_list_);
  if (pos < 0) return;
  DeleteObject(stage_, tab, static_cast<std::size_t>(pos));
  FillObjectList();
  selection_.selection_mode = 0;
  // The cell inspector is not refreshed.
  RedrawMap();
}

}  // namespace quillmere
