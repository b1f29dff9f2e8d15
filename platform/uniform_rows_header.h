// The row header of a list whose rows are all one height and never hidden nor moved: rows
// inserted or removed only change how many there are, in constant time whatever the list holds
// (Qt's own header walks every row after the change, and every row of the list on a removal).
#pragma once

#include <QHeaderView>

namespace quillmere::platform {

class UniformRowsHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit UniformRowsHeader(QWidget* parent = nullptr);

  // Shows model's rows; rows inserted into it or removed from it are followed in constant time.
  void setModel(QAbstractItemModel* model) override;

 private:
  // Rows inserted into or removed from the model's top level: the header takes the model's row
  // count, each row of the default height.
  void RowsCountChanged(const QModelIndex& parent);

  QMetaObject::Connection inserted_;
  QMetaObject::Connection removed_;
};

}  // namespace quillmere::platform
