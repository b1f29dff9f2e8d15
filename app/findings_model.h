// The rows of the findings list: one per lint finding of the document's stage, with its severity,
// where it points, its message in Japanese and its rule, read from the document when shown.
#pragma once

#include "editing/stage_document.h"

#include <QAbstractTableModel>

namespace quillmere {

class FindingsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kSeverity, kPlace, kMessage, kRule, kColumnCount };

  FindingsModel(const StageDocument& document, QObject* parent);

  // The rows shown again from the document's findings as they stand.
  void Reload();
  // The finding of a row; nullptr beyond the rows.
  const Finding* FindingAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const StageDocument& document_;
  int rows_ = 0;
};

}  // namespace quillmere
