#include "platform/uniform_rows_header.h"

#include <QAbstractItemModel>

namespace quillmere::platform {

UniformRowsHeader::UniformRowsHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

void UniformRowsHeader::setModel(QAbstractItemModel* new_model) {
  if (new_model == model()) return;
  disconnect(inserted_);
  disconnect(removed_);
  QHeaderView::setModel(new_model);
  if (new_model == nullptr) return;
  // Qt's handling of inserted and removed rows is replaced: with rows of one height that are never
  // hidden nor moved, the rows before, after and in between look the same, so only their number
  // changes. The view's own handling of the rows (its current row, its editors) stays.
  disconnect(new_model, &QAbstractItemModel::rowsInserted, this, nullptr);
  disconnect(new_model, &QAbstractItemModel::rowsRemoved, this, nullptr);
  inserted_ = connect(new_model, &QAbstractItemModel::rowsInserted, this,
                      [this](const QModelIndex& parent, int, int) { RowsCountChanged(parent); });
  removed_ = connect(new_model, &QAbstractItemModel::rowsRemoved, this,
                     [this](const QModelIndex& parent, int, int) { RowsCountChanged(parent); });
}

void UniformRowsHeader::RowsCountChanged(const QModelIndex& parent) {
  if (parent.isValid() || model() == nullptr) return;
  const int rows = model()->rowCount(rootIndex());
  const int had = count();
  if (rows == had) return;
  if (rows <= 0 || had == 0) {
    // Emptied, or filled from nothing: one span of rows either way.
    initializeSections();
  } else if (rows > had) {
    // The rows added at the end.
    initializeSections(had, rows - 1);
  } else {
    // The rows past the new end taken away (initializeSections() would also look at every row
    // left for one hidden).
    initializeSections(rows - 1, rows - 1);
  }
}

}  // namespace quillmere::platform
