// The object list's rows as a table model: the texts and icons of a row are made when the view asks
// for them, so a stage with any number of records lists in constant time and memory per shown row.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"
#include "objects/object_table.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include <vector>

namespace quillmere {

class ObjectListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The model reads the stage it is given, which must outlive it. It shows nothing until Show.
  explicit ObjectListModel(const Stage& stage, QObject* parent = nullptr);

  // The twelve item icons of the supply rows, icon i for kind i and icon 11 for every kind
  // above 10.
  void SetItemIcons(std::vector<QIcon> icons);

  // Shows the records of tab (0..5) as the stage holds them now: its columns and one row per
  // record; no columns and no rows when the tab's array is absent or the tab is outside 0..5. The
  // views see a model reset, which clears their selection without a selection-change signal.
  void Show(ObjectTab tab);
  ObjectTab tab() const { return tab_; }

  // Whether the model shows tab as the stage holds it now: its columns and its number of rows.
  bool ShowsAsItStands(ObjectTab tab) const;

  // The records of rows first..last changed in place (moved up or down): their texts and icons are
  // read again.
  void RowsChanged(int first, int last);
  // count records were inserted at row first, or removed from it, in the array shown; the views
  // see the rows inserted or removed, and the rows after them move.
  void RowsInserted(int first, int count);
  void RowsRemoved(int first, int count);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The texts of a row, kept for the last row asked for: a view asks for its cells row by row.
  const QStringList& RowTexts(int row) const;

  const Stage& stage_;
  ObjectTab tab_ = kTabNone;
  int rows_ = 0;
  std::vector<ObjectColumn> columns_;
  std::vector<QIcon> item_icons_;
  mutable int cached_row_ = -1;
  mutable QStringList cached_texts_;
};

}  // namespace quillmere
