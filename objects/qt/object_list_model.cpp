/*
 * Presents one object array of a stage to Qt's views as a flat table. Show chooses the tab and
 * takes its columns and row count; from then on rows_ is the model's own count, so whoever edits
 * the stage must report it through RowsChanged, RowsInserted or RowsRemoved, or call Show again.
 * Texts are read from the stage on demand, with one row cached.
 */
#include "objects/qt/object_list_model.h"

#include "document/object_kinds.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace quillmere {

ObjectListModel::ObjectListModel(const Stage& stage, QObject* parent)
    : QAbstractTableModel(parent), stage_(stage) {}

void ObjectListModel::SetItemIcons(std::vector<QIcon> icons) {
  item_icons_ = std::move(icons);
  // Only supply rows carry icons, so another tab has nothing to redraw.
  if (tab_ == kTabSupply && rows_ > 0) RowsChanged(0, rows_ - 1);
}

void ObjectListModel::Show(ObjectTab tab) {
  beginResetModel();
  tab_ = tab;
  cached_row_ = -1;
  cached_texts_.clear();
  if (ObjectArrayPresent(stage_, tab)) {
    columns_ = ObjectColumns(tab);
    // A view counts its rows in an int; no file the reader accepts holds that many records.
    rows_ = static_cast<int>(std::min<std::size_t>(ObjectCount(stage_, tab), INT_MAX));
  } else {
    columns_.clear();
    rows_ = 0;
  }
  endResetModel();
}

void ObjectListModel::RowsChanged(int first, int last) {
  // Takes the ends in either order and clips them: with 10 rows, (12, 8) becomes 8..9.
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first > last || columns_.empty()) return;
  // Dropped before the signal, as a view may read the new texts while handling it.
  cached_row_ = -1;
  emit dataChanged(index(first, 0), index(last, static_cast<int>(columns_.size()) - 1));
}

bool ObjectListModel::ShowsAsItStands(ObjectTab tab) const {
  if (tab != tab_) return false;
  if (!ObjectArrayPresent(stage_, tab)) return columns_.empty() && rows_ == 0;
  // Only the count is compared; a record changed in place does not show here.
  return !columns_.empty() &&
         rows_ == static_cast<int>(std::min<std::size_t>(ObjectCount(stage_, tab), INT_MAX));
}

void ObjectListModel::RowsInserted(int first, int count) {
  // first may equal rows_, which appends. With no columns the array was absent when shown, so its
  // first record needs Show instead.
  if (count <= 0 || first < 0 || first > rows_ || columns_.empty()) return;
  // Written as a subtraction so that the test itself cannot overflow.
  if (rows_ > INT_MAX - count) return;
  beginInsertRows(QModelIndex(), first, first + count - 1);
  rows_ += count;
  cached_row_ = -1;
  endInsertRows();
}

void ObjectListModel::RowsRemoved(int first, int count) {
  // This also refuses a first at or past the end: with 5 rows and first 5, any count exceeds 0.
  if (count <= 0 || first < 0 || count > rows_ - first || columns_.empty()) return;
  beginRemoveRows(QModelIndex(), first, first + count - 1);
  rows_ -= count;
  cached_row_ = -1;
  endRemoveRows();
}

int ObjectListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ObjectListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// The cache is keyed by row alone, so a change of tab must clear it. The reference holds until
// another row is asked for.
const QStringList& ObjectListModel::RowTexts(int row) const {
  if (row != cached_row_) {
    cached_texts_.clear();
    for (const std::string& text : ObjectRowTexts(stage_, tab_, static_cast<std::size_t>(row))) {
      cached_texts_.push_back(QString::fromStdString(text));
    }
    cached_row_ = row;
  }
  return cached_texts_;
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) {
    const QStringList& texts = RowTexts(index.row());
    if (index.column() < texts.size()) return texts[index.column()];
    return {};
  }
  // The row is checked against the stage too, since rows_ may lag behind it.
  if (role == Qt::DecorationRole && index.column() == 0 && tab_ == kTabSupply && stage_.supplies &&
      static_cast<std::size_t>(index.row()) < stage_.supplies->size()) {
    const auto icon = static_cast<std::size_t>(
        SupplyIconIndex((*stage_.supplies)[static_cast<std::size_t>(index.row())].kind));
    if (icon < item_icons_.size()) return item_icons_[icon];
  }
  return {};
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(columns_.size())) {
    // Qt's default numbers the rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(columns_[static_cast<std::size_t>(section)].header);
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags ObjectListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace quillmere
