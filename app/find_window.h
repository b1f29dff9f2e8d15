// The find and lint tool window beside the main window (Ctrl+F): a query typed into its field is
// counted and marked on the map, Enter and Shift+Enter step through its matches (each selected and
// scrolled to), "すべて選択" makes every match the selection, and the replace row stores one field
// into the selected matches as one undo step. Below, the lint's findings of the stage, kept
// current with every change: a double click goes to a finding, "修正" repairs the selected ones as
// one undo step.
#pragma once

// The main window's header first: the map gestures' CellAt (a type) must be declared before the
// queries' CellAt (a function), which hides it from then on.
#include "app/main_dlg.h"
#include "editing/stage_document.h"
#include "query/lint.h"
#include "query/query.h"
#include "view/surface.h"

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTableView;

namespace quillmere {

class CMainDlg;
class FindingsModel;

class FindWindow : public QWidget, public StageObserver {
  Q_OBJECT

 public:
  // A tool window of main's, hidden until Open.
  explicit FindWindow(CMainDlg& main);
  ~FindWindow() override;

  // Shows the window (raised and active) with the query field focused and its text selected.
  void Open();

  // The matches of the query as the stage stands; std::nullopt while the query is empty or
  // cannot be read.
  const std::optional<QueryMatches>& matches() const { return matches_; }
  // The match stepped to last (an index into matches()->indexes), or std::nullopt.
  std::optional<std::size_t> current() const { return current_; }
  // The marks of the matches within area of the map picture (picture pixels), none while the
  // window is hidden.
  std::vector<PictureRect> MarksIn(const PictureRect& area) const;

  // The controls, for tests.
  QLineEdit* query_field() const { return query_; }
  QLabel* count_label() const { return count_; }
  QLabel* error_label() const { return error_; }
  QPushButton* select_all_button() const { return select_all_; }
  QLineEdit* replace_field() const { return replace_; }
  QPushButton* replace_button() const { return replace_button_; }
  QLabel* replace_label() const { return replace_message_; }
  QLabel* findings_label() const { return findings_count_; }
  QTableView* findings_view() const { return findings_; }
  QPushButton* repair_button() const { return repair_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnStageChanged(const ChangeSummary& summary) override;
  // The query read again from its field and run on the stage; the count, the error, the buttons
  // and the map's marks follow.
  void Find();
  // The count's text and the buttons' states, from the matches and the step.
  void ShowCount();
  // Steps to the next match (or the previous one) and shows it in the main window.
  void Step(bool forward);
  void SelectAll();
  void Replace();
  // The findings list shows the document's findings as they stand.
  void ShowFindings();
  void GoToFinding(const QModelIndex& index);
  void Repair();
  // The findings of the rows selected in the list.
  std::vector<Finding> SelectedFindings() const;
  // Finds again and shows the findings once control returns to the event loop: a paint stroke
  // makes many changes in a row.
  void Refresh();

  CMainDlg& main_;
  std::optional<Query> query_parsed_;
  std::optional<QueryMatches> matches_;
  std::optional<std::size_t> current_;
  bool refresh_pending_ = false;

  QLineEdit* query_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* select_all_ = nullptr;
  QLineEdit* replace_ = nullptr;
  QPushButton* replace_button_ = nullptr;
  QLabel* replace_message_ = nullptr;
  QLabel* findings_count_ = nullptr;
  QTableView* findings_ = nullptr;
  FindingsModel* findings_model_ = nullptr;
  QPushButton* repair_ = nullptr;
};

}  // namespace quillmere
