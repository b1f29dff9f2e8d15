// The main window's object list and its commands.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "objects/object_edits.h"
#include "objects/object_table.h"
#include "objects/qt/dlg_oo.h"
#include "objects/qt/object_list_model.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// The rows of a selection change, in ascending order.
std::set<int> RowsOf(const QItemSelection& selection) {
  std::set<int> rows;
  for (const QItemSelectionRange& range : selection) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.insert(row);
  }
  return rows;
}

// The first selected row among rows first..last, or -1. Only the selection is examined, never
// every row.
int SelectedRowAmong(const QTableView& list, int first, int last) {
  int found = -1;
  for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
    const int row = index.row();
    if (row >= first && row <= last && (found < 0 || row < found)) found = row;
  }
  return found;
}

int SelectedRow(const QTableView& list) {
  return SelectedRowAmong(list, 0, list.model()->rowCount() - 1);
}

// Gives the row the selected and focused states (the other rows lose the selection). The list
// itself does not scroll to it: the callers decide which row to bring into view.
void SetRowSelectedAndFocused(QTableView& list, int row) {
  const QModelIndex index = list.model()->index(row, 0);
  if (!index.isValid()) return;
  const bool auto_scroll = list.hasAutoScroll();
  list.setAutoScroll(false);
  list.selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list.setAutoScroll(auto_scroll);
}

// Scrolls the list vertically so that the row shows; a row that already shows, at least partly when
// partly_is_enough, stays where it is.
void ScrollRowIntoView(QTableView& list, int row, bool partly_is_enough) {
  const QModelIndex index = list.model()->index(row, 0);
  if (!index.isValid()) return;
  const QRect rect = list.visualRect(index);
  const QRect viewport = list.viewport()->rect();
  if (rect.isValid()) {
    const bool shows = partly_is_enough
                           ? rect.bottom() >= viewport.top() && rect.top() <= viewport.bottom()
                           : rect.top() >= viewport.top() && rect.bottom() <= viewport.bottom();
    if (shows) return;
  }
  const int horizontal = list.horizontalScrollBar()->value();
  list.scrollTo(index, QAbstractItemView::EnsureVisible);
  list.horizontalScrollBar()->setValue(horizontal);
}

}  // namespace

void CMainDlg::ConnectObjectEvents() {
  // Clicking a column header does nothing.
  object_list_->horizontalHeader()->setSectionsClickable(false);
  // The narrowest column is 36 pixels wide.
  object_list_->horizontalHeader()->setMinimumSectionSize(1);
  object_list_->setSortingEnabled(false);

  connect(object_tabs_, &QTabWidget::currentChanged, this,
          [this](int tab) { RunCommand([&] { OnObjectTabChanged(tab); }); });
  // Every row whose selection changes is reported, the row that lost it before the one that gained
  // it, so the newly selected row wins. The map is redrawn and the inspector refreshed once for the
  // whole change, not once for each row.
  connect(object_list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            std::vector<int> rows;
            for (int row : RowsOf(deselected)) rows.push_back(row);
            for (int row : RowsOf(selected)) rows.push_back(row);
            RunCommand([&] { OnObjectListItemChanged(rows); });
          });
  // A double-click on a row edits it.
  connect(object_list_, &QAbstractItemView::doubleClicked, this,
          Command([this] { OnEditObject(); }));

  auto button = [this](int id) { return control<QPushButton>(id); };
  connect(button(kIdMoveObjectUp), &QPushButton::clicked, this,
          Command([this] { OnMoveObjectUp(); }));
  connect(button(kIdMoveObjectDown), &QPushButton::clicked, this,
          Command([this] { OnMoveObjectDown(); }));
  connect(button(kIdEditObject), &QPushButton::clicked, this, Command([this] { OnEditObject(); }));
  connect(button(kIdAddObject), &QPushButton::clicked, this, Command([this] { OnAddObject(); }));
  connect(button(kIdDeleteObject), &QPushButton::clicked, this,
          Command([this] { OnDeleteObject(); }));
}

void CMainDlg::FillObjectList() {
  // The list's selection is emptied without a notification: emptying the list is no choice of a
  // row, and the selection state stays as it is. The rows the model shows follow each change of
  // the stage (OnStageChanged), so only another tab or a new stage resets the model.
  const ObjectTab tab = CurrentTab();
  object_list_->setIconSize(tab == kTabSupply ? QSize(16, 16) : QSize());
  platform::FitListRows(object_list_);
  if (object_model_->ShowsAsItStands(tab)) {
    list_selection_by_program_ = true;
    object_list_->selectionModel()->clear();
    list_selection_by_program_ = false;
  } else {
    object_model_->Show(tab);
  }
  const std::vector<ObjectColumn> columns =
      ObjectArrayPresent(stage(), tab) ? ObjectColumns(tab) : std::vector<ObjectColumn>{};
  for (std::size_t c = 0; c < columns.size(); ++c) {
    object_list_->horizontalHeader()->resizeSection(static_cast<int>(c), columns[c].width);
  }
  // A refilled list starts at its top-left.
  object_list_->verticalScrollBar()->setValue(0);
  object_list_->horizontalScrollBar()->setValue(0);
}

void CMainDlg::SelectObjectRow(int row) {
  list_selection_by_program_ = true;
  SetRowSelectedAndFocused(*object_list_, row);
  ScrollRowIntoView(*object_list_, row, true);
  object_list_->setFocus();
  list_selection_by_program_ = false;
}

ObjectTab CMainDlg::CurrentTab() const {
  return static_cast<ObjectTab>(object_tabs_->currentIndex());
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
  const ObjectTab tab = CurrentTab();
  if (IsObjectKind(tab)) {
    if (row < 0) return false;
    const std::optional<ObjectPoint> point =
        ObjectPositionOf(stage(), tab, static_cast<std::size_t>(row));
    // A row without a record is no object to select.
    if (!point) return false;
    Selection chosen = selection();
    chosen.selection_mode = kObjectSelected;
    chosen.selected_object_kind = tab;
    chosen.selected_object_index = row;
    Select(chosen);
    const ScrollTarget target = ZoomedCentreOnPoint(point->x, point->y, stage().map_height,
                                                    view_width, view_height, zoom());
    // Each bar brings the position into its range.
    h_bar_->SetPosition(target.horizontal);
    v_bar_->SetPosition(target.vertical);
  } else if (tab == kTabSubSection3) {
    Selection none = selection();
    none.selection_mode = kNothingSelected;
    Select(none);
  } else {
    return false;
  }
  return true;
}

void CMainDlg::OnMoveObjectUp() {
  const ObjectTab tab = CurrentTab();
  if (!IsObjectKind(tab)) return;
  // Row 0 is not examined: it cannot move up.
  const int i = SelectedRowAmong(*object_list_, 1, object_model_->rowCount() - 1);
  if (i < 0) return;
  const std::optional<ObjectsSwapped> swap =
      SwapChange(stage(), tab, static_cast<std::size_t>(i - 1), true);
  if (!swap || !document_.Apply(*swap)) return;
  // The rows show the exchange; the selection state stays, and the map is not redrawn: the view's
  // picture no longer shows the markers' order, so the next scroll or paint draws it whole.
  SelectObjectRow(i - 1);
}

void CMainDlg::OnMoveObjectDown() {
  const ObjectTab tab = CurrentTab();
  if (!IsObjectKind(tab)) return;
  // The last row is not examined: it cannot move down.
  const int i = SelectedRowAmong(*object_list_, 0, object_model_->rowCount() - 2);
  if (i < 0) return;
  const std::optional<ObjectsSwapped> swap =
      SwapChange(stage(), tab, static_cast<std::size_t>(i), false);
  if (!swap || !document_.Apply(*swap)) return;
  SelectObjectRow(i + 1);
}

void CMainDlg::OnEditObject() {
  const ObjectTab tab = CurrentTab();
  if (!IsObjectKind(tab)) return;
  const int i = SelectedRow(*object_list_);
  if (i < 0) return;
  const std::optional<ObjectRecord> record = GetObject(stage(), tab, static_cast<std::size_t>(i));
  if (!record) return;

  CDlgOO dialog(this);
  dialog.record = *record;
  dialog.is_new = false;
  dialog.index = i;
  if (services_.RunModal(dialog) != QDialog::Accepted) return;
  if (const std::optional<ObjectReplaced> edit =
          ReplaceChange(stage(), static_cast<std::size_t>(i), dialog.record)) {
    document_.Apply(*edit);
  }

  FillObjectList();
  // Selected the ordinary way: OnObjectListItemChanged selects the object and centres the map on
  // it. The refill has scrolled the list to its top; the row after the edited one comes into view.
  SetRowSelectedAndFocused(*object_list_, i);
  ScrollRowIntoView(*object_list_, i + 1, true);
  object_list_->setFocus();
}

void CMainDlg::OnAddObject() {
  const ObjectTab tab = CurrentTab();
  if (!IsObjectKind(tab)) return;
  const DefaultPosition position =
      DefaultAddPosition(stage().map_height, h_bar_->Position(), v_bar_->Position(),
                         h_bar_->width(), v_bar_->height());
  const std::optional<ObjectRecord> preset = PresetObject(tab, position.x, position.y);
  if (!preset) return;

  CDlgOO dialog(this);
  dialog.record = *preset;
  dialog.is_new = true;
  dialog.index = 0;
  if (services_.RunModal(dialog) != QDialog::Accepted) return;
  document_.Apply(AppendChange(stage(), dialog.record));

  FillObjectList();
  const int last = object_model_->rowCount() - 1;
  SetRowSelectedAndFocused(*object_list_, last);
  ScrollRowIntoView(*object_list_, last, false);
  object_list_->setFocus();
}

void CMainDlg::OnDeleteObject() {
  const ObjectTab tab = CurrentTab();
  if (!IsObjectKind(tab)) return;
  const int pos = SelectedRow(*object_list_);
  if (pos < 0) return;
  if (const std::optional<ObjectRemoved> removal =
          RemoveChange(stage(), tab, static_cast<std::size_t>(pos))) {
    document_.Apply(*removal);
  }
  FillObjectList();
  Selection none = selection();
  none.selection_mode = kNothingSelected;
  Select(none);
  // The cell inspector is not refreshed.
  RedrawMap();
}

}  // namespace quillmere
