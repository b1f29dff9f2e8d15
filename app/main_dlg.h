// The main window: the one loaded Stage, the map view with its back buffer, the selection and every
// control of template 102. Handlers read controls, call the core, and write controls back.
//
// The handlers are spread over three files, one per concern:
//   main_dlg.cpp          start-up, open and save, the painted map, screenshot, stage settings,
//                         about box, the log
//   main_dlg_map.cpp      scrolling, clicks on the map, the cell inspector (ConnectMapEvents)
//   main_dlg_objects.cpp  the object list and its commands (ConnectObjectEvents)
//   main_dlg_editing.cpp  keyboard shortcuts, files dropped on the window, undo and redo
//                         (ConnectEditingEvents)
//   main_dlg_gestures.cpp painting cells and moving objects with the mouse on the map
//   main_dlg_layout.cpp   the window at any size (MakeResizable)
//   main_dlg_selection.cpp selections of many cells and objects, edits of the changed fields only
//   main_dlg_find.cpp     the find and lint tool window's part of the window (Ctrl+F)
//   main_dlg_journal.cpp  the recovery journal and its 復元 button
//   main_dlg_zoom.cpp     the view's zoom steps, the navigator and the overlays
// The view's picture itself is a MapViewPicture (map_view_picture.h).
#pragma once

#include "app/map_view_picture.h"
#include "document/result.h"
#include "document/selection.h"
#include "document/stage.h"
#include "editing/masked_cells.h"
#include "editing/stage_document.h"
#include "exchange/stage_fragment.h"
#include "objects/map_gestures.h"
#include "objects/stage_change.h"
#include "platform/dialog_builder.h"
#include "platform/scroll_bar.h"
#include "platform/services.h"
#include "platform/template_dialog.h"
#include "resources/resources.h"
#include "view/map_renderer.h"
#include "view/marker_index.h"
#include "view/surface.h"
#include "view/viewport.h"

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QResizeEvent;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWheelEvent;

namespace quillmere {

class CNavigator;
class ContentIdTask;
class FindWindow;
class InPlaceWriteGuard;
class ObjectListModel;
class StageBytes;
struct RecoveryLookup;
struct WindowJournal;

class CMainDlg : public platform::TemplateDialog, private StageObserver {
  Q_OBJECT

 public:
  // Builds template 102 and runs OnInitDialog. The window asks services for every file dialog,
  // message box and modal run; they must outlive it.
  explicit CMainDlg(platform::Services& services, QWidget* parent = nullptr);
  ~CMainDlg() override;

  // For tests and the other dialogs.
  const Stage& stage() const { return document_.stage(); }
  const Selection& selection() const { return document_.focus(); }
  // The stage with its history, its selection and what is derived from it.
  const StageDocument& document() const { return document_; }
  // What the view shows, as the last redraw left it: the part of the map picture at the scroll
  // positions (the surface's origin), of the view's size; empty before the first load.
  const Surface& view_picture() const { return map_view_.picture(); }
  // The size of the whole 16-pixel map picture (what the screenshot saves): 1 x 1 before the
  // first load.
  BufferSize picture_size() const { return map_view_.size(); }
  // The view's zoom step and overlay (main_dlg_zoom.cpp).
  ZoomStep zoom() const { return map_view_.zoom(); }
  Overlay overlay() const { return map_view_.overlay(); }
  // The navigator tool window (F2), made when first shown; nullptr before.
  CNavigator* navigator() const { return navigator_; }
  // A control of the window by id, as a T (nullptr when there is none or it is not a T).
  template <typename T>
  T* control(int id) const {
    return platform::Control<T>(this, id);
  }
  // The view in client coordinates: left and right of bar 1002, top and bottom of bar 1003.
  ViewRect view_rect() const;

  // Operations several handlers share.
  // Appends text to the load log: caret to the end, scrolled into view, inserted without undo.
  void AppendLog(const QString& text);
  // Appends text to the load log as AppendLog does, but leaves the keyboard focus where it is.
  void AppendLogQuietly(const QString& text);
  // Draws the view's part of the map picture and schedules the view's repaint.
  void RedrawMap();
  // Draws the view's part of the map picture (static 1013 follows it); when target is given,
  // copies it into the view rectangle of target (no scaling).
  void RenderMap(QPainter* target);
  // The map picture becomes BackBufferSize(stage, view width, view height) (at the zoom step
  // ZoomedPictureSize), not drawn yet.
  void RecreateBackBuffer(int view_width, int view_height);
  // For tests: how long a screenshot runs before its progress dialog shows.
  void set_screenshot_progress_delay(int ms) { screenshot_progress_delay_ms_ = ms; }
  // Scroll ranges from the map size and the view (ScrollMaximum; at the zoom step
  // ZoomedScrollMaximum), both positions 0.
  void ResetScrollBars();
  // The cell inspector shows the selected cell, or empties itself (main_dlg_map.cpp).
  void ShowCell();
  // Stores the inspector's texts into the selected cell, when a cell is selected
  // (main_dlg_map.cpp).
  void ApplyCell();
  // Rebuilds the object list's columns and rows for the current tab; no row selected afterwards
  // (main_dlg_objects.cpp).
  void FillObjectList();
  // Selects a row without running OnObjectListItemChanged (main_dlg_objects.cpp).
  void SelectObjectRow(int row);
  // The display controls 1006, 1012, 1014 and 1040.
  DisplayOptions display_options() const;

  // Runs one command of the window. A failure the command does not handle itself (running out of
  // memory above all) ends the command with a message instead of ending the program; the stage
  // that was loaded stays loaded and can be saved.
  void RunCommand(const std::function<void()>& command);
  // A slot that runs handler as one command.
  std::function<void()> Command(std::function<void()> handler) {
    return [this, handler = std::move(handler)] { RunCommand(handler); };
  }

  // Handlers of the window's event map.
  void OpenStage();  // 1000
  // The open command after its dialog: reads the file at path and loads it, or shows the refusal
  // and keeps what was loaded. Also the file named at start and a file dropped on the window.
  void OpenStageFile(const QString& path);
  // Ctrl+S: saves to the file the stage was opened from or last saved to, without a dialog; with
  // no such file, the save command with its dialog.
  void SaveToCurrentFile();
  // The file the stage was opened from or last saved to; empty before the first load.
  const QString& current_file() const { return current_file_; }
  void SaveStage();                                                             // 1031
  void OnMapScroll(int request, int thumb_position, platform::ScrollBar* bar);  // 1002, 1003
  void OnObjectTabChanged(int tab);                                             // 1005
  void OnDisplayOptionChanged();                                   // 1006, 1012, 1014, 1040
  void OnAbout();                                                  // 1008
  void OnMapClick(Qt::KeyboardModifiers modifiers, QPoint point);  // left button on the surface
  void OnScreenshot();                                             // 1039
  void OnStageSettings();                                          // 1049
  // The rows whose selection changed, the row that lost it first: each counts as the user's
  // choice, so the newly selected row wins; the map is redrawn and the inspector refreshed once.
  void OnObjectListItemChanged(const std::vector<int>& rows);  // 1004
  void OnMoveObjectUp();                                       // 1050
  void OnMoveObjectDown();                                     // 1051
  void OnDeleteObject();                                       // 1054
  void OnTest();                                               // 1055: does nothing
  void OnEditObject();                                         // 1052
  void OnAddObject();                                          // 1053
  // The 復元 button beside the log: shown while a journal of the file opened offers its changes,
  // which a click applies as one undo step (main_dlg_journal.cpp).
  QPushButton* restore_button() const;
  void OnRestore();
  // Waits until every change made so far is written to the journal's file (what a kill leaves).
  void WaitForJournal() const;

  // The find and lint tool window (main_dlg_find.cpp): Ctrl+F opens it; nullptr until then.
  void OpenFindWindow();
  FindWindow* find_window() const { return find_window_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The controls follow the window's size; the scroll ranges and the picture follow the view's
  // (main_dlg_layout.cpp).
  void resizeEvent(QResizeEvent* event) override;
  // A drag that began on the map: painting cells or moving an object (main_dlg_gestures.cpp).
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Enter stores the cell inspector's texts when the focus is in one of its fields, clicks a
  // focused push button, and does nothing elsewhere; Esc and the close box end the program.
  void keyPressEvent(QKeyEvent* event) override;
  // Letting go of Ctrl or Alt ends a burst of moves; the map view's focus frame follows the focus
  // (main_dlg_keyboard.cpp).
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // A local file dragged over any part of the window is offered to it, and opened when dropped
  // (main_dlg_editing.cpp).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The wheel over the view scrolls it by whole cells, with Shift sideways (main_dlg_map.cpp).
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The find window selects, shows and changes through these (main_dlg_find.cpp).
  friend class FindWindow;
  // Selects one object or one cell and shows it as a click on the map would: its row, the
  // inspector, the map scrolled to it. Pending inspector edits are stored first.
  void GoToObject(ObjectTab kind, std::size_t index);
  void GoToCell(uint32_t column, uint32_t row);
  // Makes selection the document's and shows its focus as GoToObject or GoToCell do.
  void SelectAndShow(const StageSelection& selection);
  // Applies the changes in order as one undo step and shows the stage; false, with nothing
  // changed, when one does not fit the stage.
  bool ApplyAsOneStep(const std::vector<StageChange>& changes);
  // The find window's marks of its matches over the view, after the view's picture.
  void PaintFindMarks(QPainter& painter) const;
  // The view painted again for new marks.
  void RepaintFindMarks() { RepaintView(); }

  void OnInitDialog() override;
  void DoDataExchange();
  void ConnectEvents();
  // Each of these files connects the events it handles.
  void ConnectMapEvents();      // main_dlg_map.cpp
  void ConnectObjectEvents();   // main_dlg_objects.cpp
  void ConnectEditingEvents();  // main_dlg_editing.cpp
  // Lets the window be resized and maximised, no smaller than the template, remembering where the
  // template puts every control (main_dlg_layout.cpp).
  void MakeResizable();
  // After the view changed its size: the scroll ranges by the load's formulas, the positions kept
  // as far as they allow, the back buffer at least the view's size, the map redrawn.
  void FollowViewSize();
  // A drag or drop of a local file: accepted, and the drop opens the file. False for any other
  // event.
  bool TakeFileDrag(QEvent* event);
  // Whether the window can hold the stage for a picture of this size: its markers' index made into
  // markers, and room tried for the object list and for working on. False, with markers empty,
  // when memory does not suffice.
  bool MakeRoomFor(const Stage& stage, BufferSize picture, std::optional<MarkerIndex>& markers);
  // Shows the document's stage as a load does: the log (unless empty), the scroll ranges, the
  // picture's size, the map, the inspector and the list. Throws std::bad_alloc when memory runs
  // out on the way.
  void ShowOpenedStage(const std::vector<std::string>& log);
  // Writes the stage to path; a failure shows the file error box. True when written, which the
  // log's last line then says.
  bool WriteStageTo(const QString& path);
  // RenderMap's two halves: the view's part of the picture into the view's picture (and static
  // 1013), and that picture onto a target.
  void DrawView();
  void CopyViewTo(QPainter& target) const;
  // The view's size and scroll positions.
  ViewPlace view_place() const;
  // The cell inspector's nine fields, 1016 to 1024 in id order.
  std::array<QWidget*, 9> InspectorFields() const;
  // The markers' index for the stage as it stands, for the picture's size.
  const MarkerIndex& Markers() const;
  // Schedules the view's repaint from the view's picture as it stands, without drawing it again.
  void RepaintView();
  // After the selection alone changed from before: draws again only where the old and the new
  // selection's outlines lie and schedules their repaint. False, with nothing done, when the view's
  // picture does not show the current place and size (then the view must be drawn whole).
  bool RedrawSelectionChange(const Selection& before);
  // Replaces the load log's text with the lines (hidden meanwhile, so it is painted once).
  void ShowLog(const std::vector<std::string>& lines);
  // Scrolls the load log to the line above its last screenful, so that bringing its end into view
  // afterwards lays out only the lines shown: QPlainTextEdit lays out every line from the first
  // one shown to the one it brings into view.
  void StartLogNearItsEnd();
  // A refused open: the log read so far, the refusal (Japanese, without its "*") and the line
  // that says which stage stays open; the refusal in a message box.
  void ShowLoadRefusal(std::vector<std::string> log, const std::string& refusal);
  // ApplyCell without its redraw and ShowCell: stores the inspector's texts into the selected
  // cell, as an undo step of its own or as part of the open gesture; false (nothing stored) when no
  // cell is selected (main_dlg_map.cpp).
  bool StoreCellEdits();
  // The texts the inspector's controls hold, typed or picked, as number fields are read
  // (main_dlg_map.cpp).
  CellTexts InspectorTexts() const;
  // The document's observer: the view's picture, the list's rows and, after an undo or redo, the
  // selection shown follow what changed (main_dlg_editing.cpp).
  void OnStageChanged(const ChangeSummary& summary) override;
  // After an undo or redo whose change made last was change: the list, the view and the inspector
  // show the selection the document gave it (main_dlg_editing.cpp).
  void ShowChange(const StageChange& change, bool undone);
  // Shows an object the program's way (its tab shown, its row selected without the list's
  // handler) and scrolls the map to it when it lies outside the view.
  void SelectObjectOnMap(ObjectTab kind, std::size_t index);
  // Makes sel the document's selection.
  void Select(const Selection& sel);
  // Scrolls the map so that a map point lies in the view, centring it when it did not.
  void BringIntoView(int64_t x, int64_t y);
  // Shift+press on the map with a cell selected: begins a painting stroke with the inspector's
  // changed fields, after storing the texts into the selected cell (as every press on the surface
  // does). False (nothing done) when the press is no painting (main_dlg_gestures.cpp).
  bool BeginPaint(Qt::KeyboardModifiers modifiers, QPoint point);
  // Ends a painting stroke or an object's move as the release of the button does: what it changed
  // becomes one undo step. Nothing when no gesture is going on.
  void FinishGesture();
  // After a press that picked an object: a drag from point moves it.
  void BeginObjectDrag(QPoint point);
  // The cell under a client point, the point first brought into the view; std::nullopt when it
  // lies beyond the map's cells.
  std::optional<CellAt> CellUnder(QPoint point) const;
  // The map point under a client point (anywhere, not only in the view).
  MapPoint MapPointAt(QPoint point) const;
  // The object tab shown; its index (a tab past the editable kinds, or -1 for none) as it is.
  ObjectTab CurrentTab() const;
  // Whether the widget is one of the inspector's controls 1016 to 1024 (or a part of one).
  bool IsCellInspectorField(const QWidget* widget) const;
  // One row of OnObjectListItemChanged: the selection and the scroll positions the row sets;
  // false when the row chooses nothing (main_dlg_objects.cpp).
  bool ChooseObjectRow(int row);
  // The view shown again after its scroll position changed (main_dlg_map.cpp): what stays in view
  // is moved and only the uncovered strips are drawn, while the view's picture shows the current
  // state; otherwise the whole view is drawn.
  void ShowScrolledView();
  // The recovery journal (main_dlg_journal.cpp): the folder opened and cleaned up at start; a
  // journal kept for the stage just opened from path (id: its bytes' hash) and what a journal of
  // the file offers; the guard a save is covered by; the journal marked clean by a save; errors of
  // its writing shown in the log; the 復元 button and the log beside it.
  void StartJournal();
  void StopJournal();
  void KeepJournalFor(const QString& path, ContentIdTask* id);
  // The hash of the file being opened, started beside its reading; nullptr without a journal.
  std::unique_ptr<ContentIdTask> HashOpenedFile(StageBytes& bytes);
  // Before the file at path is read: a save written in place over it that was interrupted (its
  // bytes match neither the old nor the new content's hash) is finished from its copy, and bytes
  // opened again; the log says so after the load log.
  void FinishInterruptedSaveOf(const QString& path, Result<std::unique_ptr<StageBytes>>& bytes);
  InPlaceWriteGuard* SaveGuard() const;
  void JournalSaved(const std::string& local_path);
  void ShowJournalErrors();
  void ShowRestoreButton(bool shown);
  void PlaceRestoreButton();
  static std::optional<std::string> NotRestorableLine(const RecoveryLookup& lookup);

  // The zoom steps, the navigator and the overlays (main_dlg_zoom.cpp).
  void ConnectZoomEvents();
  // Changes the step about a point of the view (client coordinates): the cell under it stays
  // under it where the bars can hold the new positions. Nothing when the step is the one shown or
  // the picture would not fit at it.
  void ZoomAbout(ZoomStep to, QPoint point);
  // Ctrl+wheel: one step in or out per notch about the pointer. True when the wheel was taken.
  bool ZoomWheel(QWheelEvent* event);
  // The navigator follows the view's place, step and stage.
  void UpdateNavigator();
  // Moves the view so that the navigator's point (a pixel of the zoomed picture) is its centre.
  void CentreViewOn(int64_t px, int64_t py);
  // The navigator's go-to field: selects and shows a cell ("30,17") or an object ("foe 5"). False
  // when the text names neither.
  bool GoTo(const QString& text);
  void SetOverlay(Overlay overlay);
  // The client point's pixel of the zoomed picture.
  PicturePoint PicturePointAt(QPoint point) const;

  platform::Services& services_;
  QString current_file_;  // opened from or last saved to
  // The loaded stage (empty, every array absent, until the first load), its history, the
  // selection and what is derived from the stage.
  StageDocument document_;
  // Every control's place at the template's size, and that size.
  struct ControlPlace {
    QWidget* widget = nullptr;
    int id = 0;
    QRect rect;
  };
  std::vector<ControlPlace> template_geometry_;
  QSize template_size_;
  // A Shift+drag over the map: the values it stores, the cell selected at its start, the cell
  // pressed and the last cell passed. What it changed is the document's open gesture.
  struct PaintStroke {
    // The inspector's texts and the fields among them the user changed: only those are painted.
    CellTexts texts;
    CellFieldMask fields;
    CellAt anchor;
    CellAt pressed;
    CellAt last;
    QPoint pressed_at;     // the client point pressed
    bool started = false;  // the pointer has gone the drag distance from pressed_at
    bool dragged = false;  // since then, the pointer has left the pressed cell
  };
  std::optional<PaintStroke> paint_;
  // An object pressed on the map: the record as it was and the map point pressed; moved while
  // the pointer moves by whole cells, once it has gone the drag distance from the client point
  // pressed.
  struct ObjectDrag {
    ObjectTab kind = kTabFoe;
    std::size_t index = 0;
    ObjectRecord before;
    MapPoint pressed;
    QPoint pressed_at;
    bool started = false;
    int64_t columns = 0;  // the move shown, in cells
    int64_t rows = 0;
  };
  std::optional<ObjectDrag> drag_;

  // Selections of many cells and objects, and edits of the changed fields (main_dlg_selection.cpp).
  void ConnectSelectionEvents();
  // Ctrl+press on a marker: the object joins the selection or leaves it. False (nothing done) when
  // the press is no such press.
  bool ToggleObjectAt(Qt::KeyboardModifiers modifiers, QPoint point);
  // After a plain press that selected a cell: a drag from point selects a rectangle of cells.
  void BeginCellDrag(Qt::KeyboardModifiers modifiers, QPoint point);
  // The pointer moved while a rectangle is being dragged; false when none is.
  bool MoveCellDrag(QPoint point);
  // The release: the rectangle takes in the objects whose markers lie in it.
  void FinishCellDrag();
  // Ctrl+click and Shift+click on a row of the object list; false for any other event. Before a
  // plain click or a move in the list, the rows selected for many objects are unselected.
  bool TakeListModifierClick(QObject* watched, QEvent* event);
  void ForgetListRows();
  // The list, the map and the inspector show the document's selection.
  void ShowSelection();
  // ShowCell for a rectangle of more than one cell: each field's common text; false otherwise.
  bool ShowManyCells();
  // StoreCellEdits for a rectangle of more than one cell: the changed fields into each cell.
  bool StoreManyCellEdits();
  // The fields whose text differs from what they showed when the selection was made.
  CellFieldMask ChangedInspectorFields() const;
  // After ShowCell: a new selection's texts become what the fields count as unchanged.
  void FollowInspectorBaseline();
  void UpdateFieldMarks();
  // The marks beside the fields follow the fields' places.
  void PlaceFieldMarks();
  // The rectangle of cells and the objects besides the focus, outlined over the view.
  void PaintSelectionOutlines(QPainter& painter) const;
  // The clipboard's commands (main_dlg_clipboard.cpp).
  void ConnectClipboardEvents();
  void CopySelection(bool cut);
  void PasteClipboard();
  // Pastes with the fragment's lower left corner at a cell, as one undo step; the log says what
  // was left out beyond the map.
  void PasteFragment(const StageFragment& fragment, CellAt at);
  void DuplicateSelection();
  // Deletes the selected objects (not cells), as one undo step.
  void DeleteSelection();
  // Editing from the keyboard (main_dlg_keyboard.cpp).
  void ConnectKeyboardEvents();
  // Whether the map view (the window itself) has the keyboard focus.
  bool MapHasFocus() const;
  // An arrow with the map focused: moves or extends the cell selection, or moves the selected
  // objects; false for any other key.
  bool TakeMapKey(QKeyEvent* event);
  // Ctrl+arrow or Alt+arrow: moves the selected objects; false for any other key.
  bool TakeObjectMoveKey(QKeyEvent* event);
  // Enter on the map: the object editor on the one selected object; false when there is not one.
  bool EditTheOneObject();
  // Moves the selected objects by cells or pixels, as part of the burst of moves going on.
  void MoveSelectedObjects(int columns, int rows, bool by_pixel);
  // The burst of moves, if any, becomes one undo step.
  void EndMoveBurst();
  QRect FocusFrameRect() const;
  void PaintFocusFrame(QPainter& painter) const;
  bool move_burst_ = false;
  struct CellDrag {
    CellAt pressed;
    CellAt last;
    QPoint pressed_at;
    bool started = false;
  };
  std::optional<CellDrag> cell_drag_;
  std::optional<CellTexts> inspector_baseline_;
  StageSelection baseline_of_;
  std::array<QLabel*, kInspectorFieldCount> field_marks_{};

  QIcon app_icon_;
  // The view's picture at its zoom step, and the navigator (main_dlg_zoom.cpp).
  MapViewPicture map_view_{document_};
  CNavigator* navigator_ = nullptr;
  // How long a screenshot runs before it shows its progress.
  int screenshot_progress_delay_ms_ = 400;
  std::optional<Resources> resources_;
  bool renderer_warning_ = false;
  QPoint wheel_remainder_;  // wheel turns short of a whole notch

  QPlainTextEdit* load_log_ = nullptr;             // 1001
  platform::ScrollBar* h_bar_ = nullptr;           // 1002
  platform::ScrollBar* v_bar_ = nullptr;           // 1003
  QTableView* object_list_ = nullptr;              // 1004
  ObjectListModel* object_model_ = nullptr;        // the rows of 1004, made as they show
  bool list_selection_by_program_ = false;         // set while SelectObjectRow selects a row
  std::vector<QIcon> item_icons_;                  // the 12 item icons, 16 x 16
  QTabWidget* object_tabs_ = nullptr;              // 1005
  std::array<QIcon, kObjectKindCount> tab_icons_;  // the tab dots, 8 x 8
  QCheckBox* show_boxes_ = nullptr;                // 1012 "オブジェクト表示"
  QComboBox* display_mode_ = nullptr;              // 1006
  QLabel* renderer_warning_label_ = nullptr;       // 1013
  QCheckBox* show_sprites_ = nullptr;              // 1014 "スプライト表示"
  // The cell inspector, 1016 to 1024 in id order.
  QLineEdit* cell_position_ = nullptr;        // 1016
  QComboBox* cell_shape_ = nullptr;           // 1017
  QComboBox* cell_terrain_ = nullptr;         // 1018
  QComboBox* cell_material_ = nullptr;        // 1019
  QLineEdit* cell_slide_speed_ = nullptr;     // 1020
  QLineEdit* cell_submap0_ = nullptr;         // 1021
  QLineEdit* cell_submap1_ = nullptr;         // 1022
  QLineEdit* cell_submap2_ = nullptr;         // 1023
  QComboBox* cell_box_ = nullptr;             // 1024
  QPushButton* apply_cell_ = nullptr;         // 1032 "変更を保存"
  QCheckBox* show_moving_terrain_ = nullptr;  // 1040 "動く地形を表示?"
  FindWindow* find_window_ = nullptr;         // made by the first Ctrl+F
  std::unique_ptr<WindowJournal> journal_;
};

}  // namespace quillmere
