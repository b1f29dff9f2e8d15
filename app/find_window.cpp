/*
 * Runs the search, replace and findings window that floats beside the main window. Typing a query
 * makes Find() parse it and store the matches, which Step, SelectAll, Replace and MarksIn then
 * work from; current_ is a position in that match list, not an index into the stage. Stage changes
 * reach OnStageChanged, and Refresh gathers them into one later pass over matches and findings.
 * Selections and edits go through the main window, with replaces and repairs each applied as one
 * step. While hidden, the window skips refreshes and catches up in showEvent.
 */
#include "app/find_window.h"

#include "app/findings_model.h"
#include "app/main_dlg.h"
#include "document/error.h"
#include "platform/dialog_units.h"
#include "query/match_marks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace quillmere {

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Strips white space at both ends, so a query of blanks counts as no query rather than as a
// refused one.
std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The words of a refused query or setting in the window: what was refused, then the refusal's
// words in Japanese, which name the part at fault as it was typed.
QString RefusalText(const char* what, const Error& error) {
  return QString::fromUtf8(what) + Utf8(ErrorTextJapanese(error));
}

// Compares the whole key combination, so Ctrl+Alt+Z, for example, is not taken for a history key.
bool IsHistoryKey(const QKeyEvent& key) {
  const QKeySequence pressed(key.keyCombination());
  return pressed == QKeySequence(Qt::CTRL | Qt::Key_Z) ||
         pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
         pressed == QKeySequence(Qt::CTRL | Qt::Key_Y);
}

// Qt reports the main Return key and the keypad's Enter as different keys.
bool IsEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

FindWindow::FindWindow(CMainDlg& main) : QWidget(&main, Qt::Tool), main_(main) {
  setObjectName(QStringLiteral("find_window"));
  setWindowTitle(QStringLiteral("検索と検査"));
  setFont(platform::TemplateWidgetFont("MS UI GOTHIC", 9));

  auto* find_label = new QLabel(QStringLiteral("検索:"), this);
  query_ = new QLineEdit(this);
  query_->setObjectName(QStringLiteral("query"));
  query_->setPlaceholderText(QStringLiteral("foes.kind=2 foes.x>=320"));
  // Wide enough to show the whole sample query, with 16 pixels to spare for the frame and margins.
  query_->setMinimumWidth(query_->fontMetrics().horizontalAdvance(query_->placeholderText()) + 16);
  find_label->setBuddy(query_);
  previous_ = new QPushButton(QStringLiteral("前へ"), this);
  previous_->setObjectName(QStringLiteral("previous"));
  previous_->setToolTip(QStringLiteral("Shift+Enter"));
  next_ = new QPushButton(QStringLiteral("次へ"), this);
  next_->setObjectName(QStringLiteral("next"));
  next_->setToolTip(QStringLiteral("Enter"));
  select_all_ = new QPushButton(QStringLiteral("すべて選択"), this);
  select_all_->setObjectName(QStringLiteral("select_all"));
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("count"));
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("query_error"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #c00000"));
  error_->hide();

  auto* replace_label = new QLabel(QStringLiteral("置換:"), this);
  replace_ = new QLineEdit(this);
  replace_->setObjectName(QStringLiteral("replace"));
  replace_->setPlaceholderText(QStringLiteral("FIELD = VALUE"));
  replace_label->setBuddy(replace_);
  replace_button_ = new QPushButton(QStringLiteral("選択を置換"), this);
  replace_button_->setObjectName(QStringLiteral("replace_selected"));
  replace_message_ = new QLabel(this);
  replace_message_->setObjectName(QStringLiteral("replace_message"));
  replace_message_->setWordWrap(true);

  findings_count_ = new QLabel(this);
  findings_count_->setObjectName(QStringLiteral("findings_count"));
  findings_ = new QTableView(this);
  findings_->setObjectName(QStringLiteral("findings"));
  findings_model_ = new FindingsModel(main_.document(), this);
  findings_->setModel(findings_model_);
  findings_->setSelectionBehavior(QAbstractItemView::SelectRows);
  findings_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  findings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  findings_->setWordWrap(false);
  findings_->verticalHeader()->hide();
  // Rows of one height: a stage with many findings is listed without measuring each row.
  findings_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  findings_->verticalHeader()->setDefaultSectionSize(findings_->fontMetrics().height() + 4);
  findings_->horizontalHeader()->setStretchLastSection(false);
  findings_->horizontalHeader()->setSectionResizeMode(FindingsModel::kMessage,
                                                      QHeaderView::Stretch);
  const QFontMetrics metrics = findings_->fontMetrics();
  findings_->setColumnWidth(FindingsModel::kSeverity,
                            metrics.horizontalAdvance(QStringLiteral("重大度")) + 16);
  // The column is sized from a long sample place instead of the rows' contents, so its width does
  // not depend on the findings listed.
  findings_->setColumnWidth(
      FindingsModel::kPlace,
      metrics.horizontalAdvance(QStringLiteral("cells(4095,1023).material")) + 12);
  findings_->setColumnWidth(
      FindingsModel::kRule,
      metrics.horizontalAdvance(QStringLiteral("box-sprite-outside-map")) + 12);
  findings_->setMinimumSize(720, 200);
  repair_ = new QPushButton(QStringLiteral("修正"), this);
  repair_->setObjectName(QStringLiteral("repair"));
  repair_->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  auto* find_row = new QHBoxLayout;
  find_row->addWidget(find_label);
  find_row->addWidget(query_, 1);
  find_row->addWidget(previous_);
  find_row->addWidget(next_);
  find_row->addWidget(select_all_);
  layout->addLayout(find_row);
  layout->addWidget(count_);
  layout->addWidget(error_);
  auto* replace_row = new QHBoxLayout;
  replace_row->addWidget(replace_label);
  replace_row->addWidget(replace_, 1);
  replace_row->addWidget(replace_button_);
  layout->addLayout(replace_row);
  layout->addWidget(replace_message_);
  layout->addWidget(findings_count_);
  layout->addWidget(findings_, 1);
  auto* repair_row = new QHBoxLayout;
  repair_row->addStretch(1);
  repair_row->addWidget(repair_);
  layout->addLayout(repair_row);

  query_->installEventFilter(this);
  replace_->installEventFilter(this);
  // User commands go through main_.RunCommand rather than calling the method directly; a new
  // button should do the same. textChanged also fires when code sets the text, so a query set that
  // way is searched too.
  connect(query_, &QLineEdit::textChanged, this, [this] { main_.RunCommand([this] { Find(); }); });
  connect(next_, &QPushButton::clicked, this, [this] { main_.RunCommand([this] { Step(true); }); });
  connect(previous_, &QPushButton::clicked, this,
          [this] { main_.RunCommand([this] { Step(false); }); });
  connect(select_all_, &QPushButton::clicked, this,
          [this] { main_.RunCommand([this] { SelectAll(); }); });
  connect(replace_button_, &QPushButton::clicked, this,
          [this] { main_.RunCommand([this] { Replace(); }); });
  connect(replace_, &QLineEdit::returnPressed, this,
          [this] { main_.RunCommand([this] { Replace(); }); });
  connect(findings_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    main_.RunCommand([this, index] { GoToFinding(index); });
  });
  // Has to come after setModel(), which gives the view a new selection model; a connection made
  // earlier would listen to the old one. One repairable finding among the selected rows is enough
  // to enable the button.
  connect(findings_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const std::vector<Finding> selected = SelectedFindings();
    repair_->setEnabled(std::any_of(selected.begin(), selected.end(), [this](const Finding& f) {
      return IsRepairable(main_.stage(), f);
    }));
  });
  connect(repair_, &QPushButton::clicked, this, [this] { main_.RunCommand([this] { Repair(); }); });

  // With no query yet, this leaves the count blank and turns off the step, select and replace
  // buttons.
  ShowCount();
}

FindWindow::~FindWindow() { main_.document_.RemoveObserver(this); }

// Shows the window, or brings it forward if it is already open, and puts the cursor in the query
// with its text selected. It is placed once: the "placed" property keeps later openings from
// overriding a position the user has chosen.
void FindWindow::Open() {
  if (!isVisible()) {
    // Beside the main window, to its right, the first time it shows.
    const bool place = !property("placed").toBool();
    if (place) {
      // Gives the window its layout size before it is first shown.
      adjustSize();
      const QRect frame = main_.frameGeometry();
      move(frame.right() + 8, frame.top());
      setProperty("placed", true);
    }
    show();
    // Whole on the screen, by its size as shown: to the left of the main window when the right
    // leaves no room, else as far right as the screen allows.
    const QScreen* screen = main_.screen();
    if (place && screen != nullptr) {
      const QRect room = screen->availableGeometry();
      const QRect frame = main_.frameGeometry();
      QRect placed = frameGeometry();
      // For a screen spanning x 0 to 1919, a main window from 900 to 1700 and a find window 800
      // wide, the first place is 1708 to 2507. That passes 1919, so the right edge moves to 892
      // and the left to 93. Had the main window begun at 300, the left edge would fall at -507,
      // and the window would instead end at 1919 and start at 1120.
      if (placed.right() > room.right()) placed.moveRight(frame.left() - 8);
      if (placed.left() < room.left()) placed.moveRight(room.right());
      // If the window is wider than the screen, the left edge wins and the right side hangs over;
      // the top edge wins likewise below.
      placed.moveLeft(std::max(placed.left(), room.left()));
      if (placed.bottom() > room.bottom()) placed.moveBottom(room.bottom());
      placed.moveTop(std::max(placed.top(), room.top()));
      if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
    }
  }
  raise();
  activateWindow();
  query_->setFocus(Qt::ShortcutFocusReason);
  query_->selectAll();
}

// Refresh() does nothing while the window is hidden, so matches and findings may be out of date by
// the time it shows. Qt already counts the widget as visible here, which ShowFindings() requires.
void FindWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Find();
  ShowFindings();
}

// Gives no marks when the window is hidden or the query is blank or refused, so hiding the window
// is enough to clear them at the next repaint.
std::vector<PictureRect> FindWindow::MarksIn(const PictureRect& area) const {
  if (!isVisible() || !matches_) return {};
  return MatchMarks(main_.stage(), *matches_, area);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event) {
  // The fields claim Ctrl+Z and Ctrl+Shift+Z for themselves even with nothing of their own to
  // undo; the main window's keys, which serve this window too, decide between a field's typing and
  // the stage's history instead.
  if (event->type() == QEvent::ShortcutOverride && (watched == query_ || watched == replace_) &&
      IsHistoryKey(*static_cast<QKeyEvent*>(event))) {
    // An accepted ShortcutOverride would send the key to the field as typing. Ignoring it, and
    // returning true so that the field never sees the event, leaves the key to the shortcuts.
    event->ignore();
    return true;
  }
  if (watched == query_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter steps forward and Shift+Enter back. Returning true consumes the key, so it goes no
    // further.
    if (IsEnter(*key)) {
      const bool back = key->modifiers().testFlag(Qt::ShiftModifier);
      main_.RunCommand([this, back] { Step(!back); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FindWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Hiding comes before the repaint because MarksIn() tests visibility; the other way round, the
    // marks could be drawn again.
    hide();
    main_.RepaintFindMarks();
    return;
  }
  QWidget::keyPressEvent(event);
}

// A change of selection alters neither matches nor findings, and stepping itself selects things,
// so it is ignored. A loaded stage drops the step position at once: its matches could have the
// same indexes as the old stage's, and Find() would then keep the position.
void FindWindow::OnStageChanged(const ChangeSummary& summary) {
  if (summary.cause == ChangeCause::kSelected) return;
  if (summary.cause == ChangeCause::kLoaded) current_.reset();
  Refresh();
}

// Several changes in a row lead to one refresh, run when control returns to the event loop. A
// command that edits the stage, such as Replace(), therefore finishes with the matches it started
// from. Passing this as context cancels the call if the window is destroyed first.
void FindWindow::Refresh() {
  if (refresh_pending_ || !isVisible()) return;
  refresh_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the work starts, so a change made during the refresh can queue another.
    refresh_pending_ = false;
    main_.RunCommand([this] {
      Find();
      ShowFindings();
    });
  });
}

// Recomputes the matches from the text and the current stage. A blank or refused query leaves
// matches_ empty, which disables the buttons and removes the marks; a refusal also shows its
// reason.
void FindWindow::Find() {
  const std::string text = Trimmed(query_->text());
  const std::optional<QueryMatches> before = std::move(matches_);
  // Moving from an optional leaves it holding a moved-from value, so it must be reset to count as
  // empty.
  matches_.reset();
  query_parsed_.reset();
  error_->clear();
  error_->hide();
  if (!text.empty()) {
    Result<Query> query = ParseQuery(text);
    if (query) {
      matches_ = FindMatches(main_.stage(), *query);
      query_parsed_ = std::move(query).value();
    } else {
      error_->setText(RefusalText("検索式を読めません: ", query.error()));
      error_->show();
    }
  }
  // The step stays on its match while the matches are the same ones.
  const bool same = before && matches_ && before->collection == matches_->collection &&
                    before->indexes == matches_->indexes;
  if (!same) current_.reset();
  ShowCount();
  main_.RepaintFindMarks();
}

void FindWindow::ShowCount() {
  const std::size_t count = matches_ ? matches_->indexes.size() : 0;
  if (!matches_) {
    count_->clear();
  } else if (count == 0) {
    count_->setText(QStringLiteral("一致なし"));
  } else if (current_) {
    // Counts from one for the reader: three matches with current_ at 1 read "3 件中 2 件目".
    count_->setText(QStringLiteral("%1 件中 %2 件目").arg(count).arg(*current_ + 1));
  } else {
    count_->setText(QStringLiteral("一致 %1 件").arg(count));
  }
  previous_->setEnabled(count > 0);
  next_->setEnabled(count > 0);
  // count is zero whenever matches_ is empty, so testing it first protects the dereference.
  // Matches in kSubSection3 can be counted but not selected or replaced.
  select_all_->setEnabled(count > 0 && matches_->collection != Collection::kSubSection3);
  replace_button_->setEnabled(matches_.has_value() &&
                              matches_->collection != Collection::kSubSection3);
}

// Moves to the next or previous match, wrapping at both ends. The first step after a new search
// goes to the first match, or to the last when stepping back.
void FindWindow::Step(bool forward) {
  if (!matches_ || matches_->indexes.empty()) return;
  const std::size_t count = matches_->indexes.size();
  if (!current_) {
    current_ = forward ? 0 : count - 1;
  } else {
    // Adding count before subtracting one keeps the unsigned value from going below zero: with
    // three matches, stepping back from 0 gives (0 + 3 - 1) % 3 = 2.
    current_ = forward ? (*current_ + 1) % count : (*current_ + count - 1) % count;
  }
  ShowCount();
  const std::size_t index = matches_->indexes[*current_];
  if (matches_->collection == Collection::kCells) {
    const CellPosition cell = CellAt(main_.stage(), index);
    main_.GoToCell(cell.column, cell.row);
  } else if (const ObjectTab tab = CollectionTab(matches_->collection); IsObjectKind(tab)) {
    main_.GoToObject(tab, index);
  }
}

// Turns all matches into the stage's selection, on which Replace() can then act. Cells need a
// filled rectangle; objects may be any set of one kind.
void FindWindow::SelectAll() {
  if (!matches_ || matches_->indexes.empty()) return;
  replace_message_->clear();
  if (matches_->collection == Collection::kCells) {
    // A selection of cells is a rectangle: the matches become it when they fill one.
    const Stage& stage = main_.stage();
    const CellPosition first = CellAt(stage, matches_->indexes.front());
    CellRect rect = CellRect::Cell(first.column, first.row);
    for (const std::size_t index : matches_->indexes) {
      const CellPosition cell = CellAt(stage, index);
      rect.Include(cell.column, cell.row);
    }
    // The rectangle bounds every match, so it is filled exactly when its area equals their number.
    // Cells (2,1), (3,1) and (2,2) span 2 x 2 = 4 but are three, and are refused. The product is
    // taken in 64 bits so that it cannot overflow a narrower type.
    if (uint64_t{rect.width()} * rect.height() != matches_->indexes.size()) {
      replace_message_->setText(
          QStringLiteral("一致するセルが長方形をなさないため、すべては選択できません"));
      return;
    }
    main_.SelectAndShow(StageSelection::OfCells(rect, first.column, first.row));
    return;
  }
  const ObjectTab tab = CollectionTab(matches_->collection);
  if (!IsObjectKind(tab)) return;
  std::vector<ObjectRef> objects;
  objects.reserve(matches_->indexes.size());
  for (const std::size_t index : matches_->indexes) objects.push_back(ObjectRef{tab, index});
  // objects follows the order of the matches, so current_ is valid for both. The focus is the
  // match last stepped to, or the first if there was no step.
  const ObjectRef focus = objects[current_ ? *current_ : 0];
  main_.SelectAndShow(StageSelection::OfObjects(std::move(objects), focus));
}

// Applies one "FIELD = VALUE" setting to the matches that are also selected. Each refusal returns
// with a message before the stage is touched.
void FindWindow::Replace() {
  replace_message_->clear();
  if (!matches_ || !query_parsed_) return;
  const Result<FieldSetting> setting =
      ParseSetting(Trimmed(replace_->text()), matches_->collection);
  if (!setting) {
    replace_message_->setText(RefusalText("置換を読めません: ", setting.error()));
    return;
  }
  // The matches that are selected: the selected objects of the query's kind that match, or the
  // matched cells of the selected rectangle (the focused cell when none is).
  const Stage& stage = main_.stage();
  const StageSelection& selection = main_.document().selection();
  // Holds the overlap of matches and selection: with matches 2, 5 and 9 and objects 5, 9 and 11
  // selected, it becomes 5 and 9.
  QueryMatches chosen{matches_->collection, {}};
  if (matches_->collection == Collection::kCells) {
    CellRect cells = selection.cells();
    const Selection& focus = selection.focus();
    if (cells.empty() && focus.selection_mode == kCellSelected) {
      cells = CellRect::Cell(focus.selected_cell_x, focus.selected_cell_y);
    }
    for (const std::size_t index : matches_->indexes) {
      const CellPosition cell = CellAt(stage, index);
      if (cells.Contains(cell.column, cell.row)) chosen.indexes.push_back(index);
    }
  } else {
    const ObjectTab tab = CollectionTab(matches_->collection);
    for (const std::size_t index : matches_->indexes) {
      if (selection.Holds(ObjectRef{tab, index})) chosen.indexes.push_back(index);
    }
    const Selection& focus = selection.focus();
    // Falls back to the focused object when no match is in the selection. The index is checked for
    // being negative before the cast, which would turn it into a huge number, and binary_search
    // relies on the match indexes being in ascending order.
    if (chosen.indexes.empty() && focus.selection_mode == kObjectSelected &&
        focus.selected_object_kind == tab && focus.selected_object_index >= 0 &&
        std::binary_search(matches_->indexes.begin(), matches_->indexes.end(),
                           static_cast<std::size_t>(focus.selected_object_index))) {
      chosen.indexes.push_back(static_cast<std::size_t>(focus.selected_object_index));
    }
  }
  if (chosen.indexes.empty()) {
    replace_message_->setText(QStringLiteral("選択されている一致がありません"));
    return;
  }
  const Result<std::vector<StageChange>> changes = SettingChanges(stage, chosen, *setting);
  if (!changes) {
    replace_message_->setText(RefusalText("置換できません: ", changes.error()));
    return;
  }
  // The setting would change nothing, so the user is told and no step is applied.
  if (changes->empty()) {
    replace_message_->setText(
        QStringLiteral("選択された %1 件の一致は変わりません").arg(chosen.indexes.size()));
    return;
  }
  if (!main_.ApplyAsOneStep(*changes)) return;
  // The setting is stored: Ctrl+Z in its field now takes the replace back, not the typing.
  const int cursor = replace_->cursorPosition();
  // Setting the text, even to itself, clears the field's own undo history. It also moves the
  // cursor to the end, hence the saved position.
  replace_->setText(replace_->text());
  replace_->setCursorPosition(cursor);
  replace_message_->setText(
      QStringLiteral("選択された %1 件の一致を置換しました").arg(chosen.indexes.size()));
}

void FindWindow::ShowFindings() {
  if (!isVisible()) return;
  findings_model_->Reload();
  const std::size_t count = main_.document().findings().size();
  findings_count_->setText(count == 0 ? QStringLiteral("検査: 問題なし")
                                      : QStringLiteral("検査: %1 件").arg(count));
  // If reloading resets the model, the selection is cleared without a selectionChanged signal, so
  // the button has to be disabled here.
  repair_->setEnabled(false);
}

// Takes the user to the place a finding names, whether object, cell or bank entry. Other places,
// and rows without a finding, do nothing.
void FindWindow::GoToFinding(const QModelIndex& index) {
  const Finding* finding = findings_model_->FindingAt(index.row());
  if (finding == nullptr) return;
  // A copy, so the place stays valid even if moving there causes the model to reload.
  const Finding chosen = *finding;
  const Stage& stage = main_.stage();
  if (const auto* object = std::get_if<ObjectPlace>(&chosen.place)) {
    if (IsObjectKind(object->kind)) main_.GoToObject(object->kind, object->index);
  } else if (const auto* cell = std::get_if<CellPlace>(&chosen.place)) {
    main_.GoToCell(cell->column, cell->row);
  } else if (const auto* bank = std::get_if<BankPlace>(&chosen.place)) {
    // An entry's cell, when it lies in the map.
    if (bank->column < stage.map_width && bank->row < stage.map_height) {
      main_.GoToCell(bank->column, bank->row);
    }
  }
}

// Returns copies rather than pointers into the model, so the list outlives a reload.
std::vector<Finding> FindWindow::SelectedFindings() const {
  std::vector<Finding> selected;
  for (const QModelIndex& row : findings_->selectionModel()->selectedRows()) {
    if (const Finding* finding = findings_model_->FindingAt(row.row())) {
      selected.push_back(*finding);
    }
  }
  return selected;
}

void FindWindow::Repair() {
  const std::vector<Finding> selected = SelectedFindings();
  const std::vector<StageChange> changes = RepairChanges(main_.stage(), selected);
  if (changes.empty()) return;
  // 修正 is disabled once its findings are gone; the focus stays in the list rather than passing
  // to the query's field, so that Ctrl+Z takes the repair back.
  if (repair_->hasFocus()) findings_->setFocus(Qt::OtherFocusReason);
  // All selected repairs form one step, so a single undo takes them back together.
  main_.ApplyAsOneStep(changes);
}

}  // namespace quillmere
