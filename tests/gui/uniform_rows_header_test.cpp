// The object list's row header against Qt's own: after rows are inserted and removed anywhere, a
// list with each header has as many rows, at the same places, scrolls as far, and keeps its
// current row on the same record.
#include "platform/uniform_rows_header.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmere::platform {
namespace {

// Rows of one column numbered by the record they show.
class RecordsModel : public QAbstractTableModel {
 public:
  // Records are numbered 0 to rows - 1 and next_ is left at rows, so with 100 rows the first
  // record inserted later is 100.
  explicit RecordsModel(int rows) {
    for (int i = 0; i < rows; ++i) records_.push_back(next_++);
  }
  // A valid parent has no rows, which keeps the model a flat table with no children under its
  // cells.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 1;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return records_[static_cast<std::size_t>(index.row())];
  }
  // Qt takes the last row inclusively, so first 30 and count 3 announce rows 30 to 32; count must
  // be at least 1. New rows take unused numbers, so putting a row back after a removal shows a
  // different record.
  void Insert(int first, int count) {
    beginInsertRows({}, first, first + count - 1);
    for (int i = 0; i < count; ++i) records_.insert(records_.begin() + first + i, next_++);
    endInsertRows();
  }
  // The rows are announced before they are erased, so that views can move their current row while
  // the old indexes still hold. The whole range must exist.
  void Remove(int first, int count) {
    beginRemoveRows({}, first, first + count - 1);
    records_.erase(records_.begin() + first, records_.begin() + first + count);
    endRemoveRows();
  }

 private:
  std::vector<int> records_;
  int next_ = 0;
};

// A list as the window makes it: rows of one height, the row header hidden.
std::unique_ptr<QTableView> MakeList(RecordsModel& model, bool uniform) {
  auto list = std::make_unique<QTableView>();
  // The header is replaced first, because the settings below apply to whichever header the list
  // has at that moment.
  if (uniform) list->setVerticalHeader(new UniformRowsHeader(list.get()));
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setMinimumSectionSize(1);
  list->verticalHeader()->setDefaultSectionSize(17);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Neither list takes the focus, which would give the one shown first a current row of its own.
  list->setFocusPolicy(Qt::NoFocus);
  // The view does not own the model, so the caller must keep it alive as long as the list.
  list->setModel(&model);
  list->resize(200, 300);
  list->show();
  return list;
}

struct Edit {
  bool insert;
  int first;  // -1: at the end
  int count;
};

struct Case {
  const char* name;
  int rows;
  int current;  // the current row before the edits
  // Applied in order; each row number counts in the list as the earlier edits left it.
  std::vector<Edit> edits;
};

class UniformRowsHeaderCase : public testing::TestWithParam<Case> {};

TEST_P(UniformRowsHeaderCase, ListsAsQtsOwnHeaderDoes) {
  const Case& c = GetParam();
  RecordsModel ours_model(c.rows);
  RecordsModel theirs_model(c.rows);
  const auto ours = MakeList(ours_model, true);
  const auto theirs = MakeList(theirs_model, false);
  // Without this check, the test could end up comparing Qt's header with itself.
  ASSERT_NE(dynamic_cast<UniformRowsHeader*>(ours->verticalHeader()), nullptr);
  for (QTableView* list : {ours.get(), theirs.get()}) {
    if (c.current >= 0) list->setCurrentIndex(list->model()->index(c.current, 0));
  }
  for (const Edit& edit : c.edits) {
    // Both models get the same edits, so equal rows hold equal record numbers and the lists can be
    // compared by data.
    for (RecordsModel* model : {&ours_model, &theirs_model}) {
      // Resolved before the change: with 100 rows, -1 becomes row 100, just past the last.
      const int first = edit.first < 0 ? model->rowCount() : edit.first;
      if (edit.insert) {
        model->Insert(first, edit.count);
      } else {
        model->Remove(first, edit.count);
      }
    }
  }
  // Lets the views finish any layout they postponed during the edits before they are scrolled.
  QApplication::processEvents();
  ours->scrollToBottom();
  theirs->scrollToBottom();
  QApplication::processEvents();
  const QHeaderView& a = *ours->verticalHeader();
  const QHeaderView& b = *theirs->verticalHeader();
  ASSERT_EQ(a.count(), ours_model.rowCount());
  EXPECT_EQ(a.count(), b.count());
  EXPECT_EQ(a.length(), b.length());
  for (const int row : {0, a.count() / 2, a.count() - 1}) {
    // An emptied list gives 0, 0 and -1 here, and all three are skipped.
    if (row < 0 || row >= a.count()) continue;
    EXPECT_EQ(a.sectionPosition(row), b.sectionPosition(row)) << row;
    EXPECT_EQ(a.sectionSize(row), b.sectionSize(row)) << row;
    EXPECT_EQ(ours->visualRect(ours_model.index(row, 0)),
              theirs->visualRect(theirs_model.index(row, 0)))
        << row;
  }
  EXPECT_EQ(ours->verticalScrollBar()->maximum(), theirs->verticalScrollBar()->maximum());
  EXPECT_EQ(ours->verticalScrollBar()->value(), theirs->verticalScrollBar()->value());
  EXPECT_EQ(ours->currentIndex().row(), theirs->currentIndex().row());
  // Equal row numbers alone would not show that the current row is still on the same record.
  EXPECT_EQ(ours->currentIndex().data(), theirs->currentIndex().data());
}

// In "Many", 1000 rows become 990, 997, 980 and finally 983, while the current row goes from 500
// to 490 and then 497, still showing record 500. Each name becomes part of a test name, so it must
// be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Edits, UniformRowsHeaderCase,
    testing::Values(
        Case{"RemoveFirst", 100, 50, {{false, 0, 1}}},
        Case{"RemoveMiddle", 100, 50, {{false, 40, 5}}},
        Case{"RemoveTheCurrent", 100, 50, {{false, 50, 1}}},
        Case{"RemoveLast", 100, 99, {{false, 99, 1}}}, Case{"RemoveAll", 30, 3, {{false, 0, 30}}},
        Case{"InsertFirst", 100, 50, {{true, 0, 2}}},
        Case{"InsertMiddle", 100, 50, {{true, 30, 3}}}, Case{"Append", 100, 50, {{true, -1, 1}}},
        Case{"FillFromEmpty", 0, -1, {{true, 0, 40}}},
        Case{"RemoveThenUndo", 100, 20, {{false, 10, 1}, {true, 10, 1}}},
        Case{"AppendThenUndo", 100, 20, {{true, -1, 1}, {false, 100, 1}}},
        Case{"Many", 1000, 500, {{false, 0, 10}, {true, 400, 7}, {false, 980, 17}, {true, -1, 3}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere::platform
