#include "app/main_dlg.h"

#include "app/control_ids.h"
#include "app/dialog_templates.h"
#include "app/dlg_about.h"
#include "app/dlg_mappro.h"
#include "app/find_window.h"
#include "app/navigator.h"
#include "app/window_journal.h"
#include "app/window_messages.h"
#include "catalogue/catalogues.h"
#include "document/file_io.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "journal/content_id_task.h"
#include "objects/object_table.h"
#include "objects/qt/object_list_model.h"
#include "objects/stage_settings.h"
#include "platform/surface_image.h"
#include "view/bmp_writer.h"
#include "view/map_passes.h"
#include "view/picture_export.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace quillmere {
namespace {

using platform::Utf8;

constexpr const char* kOpenFilter = "All Files(*.*)|*.*||";
constexpr const char* kStageFilter = "MAP FILE(*.dat)|*.dat|All Files(*.*)|*.*||";
constexpr const char* kBitmapFilter = "Bitmap File(*.bmp)|*.bmp||";
// What the window needs for a stage besides the stage and its markers' index: the bytes the
// object list takes for each row of a tab (Qt keeps 8 for each row of a list's row header, in a
// block that doubles as it grows), and room for drawing the view and showing dialogs.
constexpr std::size_t kListBytesPerRow = 16;
constexpr std::size_t kWindowHeadroomBytes = std::size_t{32} << 20;
// The screenshot's progress dialog counts in thousandths.
constexpr int kProgressSteps = 1000;

// The six object tabs; the last has no dot.
constexpr const char* kTabTexts[6] = {"敵キャラ", "オブジェ",     "アイテム",
                                      "ボス敵",   "特殊アイテム", "Section 4D"};

}  // namespace

CMainDlg::CMainDlg(platform::Services& services, QWidget* parent)
    : TemplateDialog(parent, Qt::Window), services_(services) {
  app_icon_ = platform::IconFromSizes(MakeAppIcon, {16, 24, 32, 48, 64, 128});
  platform::BuildDialog(this, MainDialogTemplate());
  MakeResizable();
  DoDataExchange();
  ConnectEvents();
  // The window is used before it is first shown (a file named on the command line opens first).
  InitDialog();
}

CMainDlg::~CMainDlg() {
  StopJournal();
  // The find window and the navigator observe the document, which goes before the window's
  // children do.
  delete find_window_;
  delete navigator_;
}

void CMainDlg::DoDataExchange() {
  load_log_ = control<QPlainTextEdit>(kIdLoadLog);
  h_bar_ = control<platform::ScrollBar>(kIdHorizontalBar);
  v_bar_ = control<platform::ScrollBar>(kIdVerticalBar);
  object_list_ = control<QTableView>(kIdObjectList);
  object_model_ = new ObjectListModel(document_.stage(), this);
  object_list_->setModel(object_model_);
  // The column headers never show the selection (no highlighted sections, no clicks), yet on the
  // list's selection model they would repaint every section for each row chosen, as an item view
  // repaints the region of a selection change; a selection model of their own leaves them alone.
  object_list_->horizontalHeader()->setSelectionModel(
      new QItemSelectionModel(object_model_, object_list_));
  object_tabs_ = control<QTabWidget>(kIdObjectTabs);
  show_boxes_ = control<QCheckBox>(kIdShowBoxes);
  display_mode_ = control<QComboBox>(kIdDisplayMode);
  renderer_warning_label_ = control<QLabel>(kIdRendererWarning);
  show_sprites_ = control<QCheckBox>(kIdShowSprites);
  cell_position_ = control<QLineEdit>(kIdCellPosition);
  cell_shape_ = control<QComboBox>(kIdCellShape);
  cell_terrain_ = control<QComboBox>(kIdCellTerrain);
  cell_material_ = control<QComboBox>(kIdCellMaterial);
  cell_slide_speed_ = control<QLineEdit>(kIdCellSlideSpeed);
  cell_submap0_ = control<QLineEdit>(kIdCellSubMap0);
  cell_submap1_ = control<QLineEdit>(kIdCellSubMap1);
  cell_submap2_ = control<QLineEdit>(kIdCellSubMap2);
  cell_box_ = control<QComboBox>(kIdCellBox);
  apply_cell_ = control<QPushButton>(kIdApplyCell);
  show_moving_terrain_ = control<QCheckBox>(kIdShowMovingTerrain);
}

void CMainDlg::ConnectEvents() {
  auto button = [this](int id) { return control<QPushButton>(id); };
  connect(button(kIdOpenStage), &QPushButton::clicked, this, Command([this] { OpenStage(); }));
  connect(display_mode_, &QComboBox::activated, this,
          Command([this] { OnDisplayOptionChanged(); }));
  connect(button(kIdAbout), &QPushButton::clicked, this, Command([this] { OnAbout(); }));
  for (QCheckBox* box : {show_boxes_, show_sprites_, show_moving_terrain_}) {
    connect(box, &QCheckBox::clicked, this, Command([this] { OnDisplayOptionChanged(); }));
  }
  connect(button(kIdSaveStage), &QPushButton::clicked, this, Command([this] { SaveStage(); }));
  connect(button(kIdScreenshot), &QPushButton::clicked, this, Command([this] { OnScreenshot(); }));
  connect(button(kIdStageSettings), &QPushButton::clicked, this,
          Command([this] { OnStageSettings(); }));
  connect(button(kIdTest), &QPushButton::clicked, this, Command([this] { OnTest(); }));
  ConnectMapEvents();
  ConnectObjectEvents();
  ConnectSelectionEvents();
  ConnectClipboardEvents();
  ConnectKeyboardEvents();
  ConnectEditingEvents();
  ConnectZoomEvents();
}

void CMainDlg::OnInitDialog() {
  setWindowIcon(app_icon_);

  // The document is empty, with nothing selected, until the first load.
  document_.AddObserver(this);
  list_selection_by_program_ = false;

  resources_.emplace();
  map_view_.SetResources(&*resources_);

  object_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  object_model_->Show(kTabNone);

  const std::array<Surface, kObjectKindCount> dots = MakeTabIcons();
  for (std::size_t i = 0; i < dots.size(); ++i) {
    tab_icons_[i] = QIcon(platform::PixmapWithTransparentColour(dots[i], MakeRgb(255, 255, 255)));
  }

  const Surface item_strip = MakeItemIcons();
  item_icons_.clear();
  for (int x = 0; x <= 176; x += 16) {
    Surface icon(16, 16);
    icon.CopyRect(item_strip, x, 0, 16, 16, 0, 0);
    item_icons_.push_back(
        QIcon(platform::PixmapWithTransparentColour(icon, MakeRgb(255, 255, 255))));
  }
  object_model_->SetItemIcons(item_icons_);

  object_tabs_->setIconSize(QSize(8, 8));
  for (int tab = 0; tab < 6; ++tab) {
    platform::AddTab(object_tabs_, Utf8(kTabTexts[tab]),
                     IsObjectKind(tab) ? tab_icons_[static_cast<std::size_t>(tab)] : QIcon());
  }

  platform::AddComboItem(display_mode_, Utf8("判定"));
  platform::AddComboItem(display_mode_, Utf8("見た目"));
  display_mode_->setCurrentIndex(0);

  show_boxes_->setChecked(true);
  show_moving_terrain_->setChecked(true);
  show_sprites_->setChecked(true);

  h_bar_->SetPageSize(h_bar_->width());
  v_bar_->SetPageSize(v_bar_->height());

  renderer_warning_label_->hide();

  for (const std::string& item : BoxComboItems()) platform::AddComboItem(cell_box_, Utf8(item));
  for (const std::string& item : ShapeComboItems()) platform::AddComboItem(cell_shape_, Utf8(item));
  for (const std::string& item : TerrainComboItems()) {
    platform::AddComboItem(cell_terrain_, Utf8(item));
  }
  for (const std::string& item : MaterialComboItems()) {
    platform::AddComboItem(cell_material_, Utf8(item));
  }

  apply_cell_->setEnabled(false);
  StartJournal();
}

ViewRect CMainDlg::view_rect() const {
  const QRect h = h_bar_->geometry();
  const QRect v = v_bar_->geometry();
  return ViewRect{h.left(), v.top(), h.left() + h.width(), v.top() + v.height()};
}

DisplayOptions CMainDlg::display_options() const {
  DisplayOptions options;
  // The current text looked up among the items: the first item is the collision view.
  options.appearance = display_mode_->findText(display_mode_->currentText()) != 0;
  options.boxes = show_boxes_->isChecked();
  options.markers = show_sprites_->isChecked();
  options.moving_terrain = show_moving_terrain_->isChecked();
  return options;
}

void CMainDlg::AppendLog(const QString& text) {
  load_log_->setFocus();
  QTextCursor cursor = load_log_->textCursor();
  cursor.movePosition(QTextCursor::End);
  load_log_->setTextCursor(cursor);
  load_log_->ensureCursorVisible();
  load_log_->insertPlainText(text);
}

void CMainDlg::RenderMap(QPainter* target) {
  DrawView();
  if (target != nullptr) CopyViewTo(*target);
}

const MarkerIndex& CMainDlg::Markers() const { return map_view_.Markers(); }

ViewPlace CMainDlg::view_place() const {
  const ViewRect view = view_rect();
  return ViewPlace{view.width(), view.height(), h_bar_->Position(), v_bar_->Position()};
}

void CMainDlg::DrawView() {
  map_view_.Draw(display_options(), view_place());
  // Static 1013 shows whether the whole map, not only the view, holds a box without a sprite.
  renderer_warning_ = display_options().boxes && document_.boxes_without_sprite() > 0;
  if (renderer_warning_label_->isHidden() == renderer_warning_) {
    renderer_warning_label_->setVisible(renderer_warning_);
  }
  UpdateNavigator();
}

void CMainDlg::CopyViewTo(QPainter& target) const {
  const Surface& picture = map_view_.picture();
  if (picture.width() == 0) return;
  const ViewRect view = view_rect();
  const QImage region(reinterpret_cast<const uchar*>(picture.pixels().data()), picture.width(),
                      picture.height(), qsizetype{picture.width()} * 4, QImage::Format_RGB32);
  target.drawImage(QPoint(view.left, view.top), region);
}

void CMainDlg::RedrawMap() {
  DrawView();
  RepaintView();
}

void CMainDlg::RepaintView() {
  const ViewRect view = view_rect();
  update(QRect(view.left, view.top, view.width(), view.height()));
}

void CMainDlg::paintEvent(QPaintEvent* event) {
  const ViewRect view = view_rect();
  const QRect whole_view(view.left, view.top, view.width(), view.height());
  if (!event->region().intersects(whole_view)) return;
  QPainter painter(this);
  PaintFocusFrame(painter);
  // The view's picture is drawn again only when it no longer shows the current state or place.
  if (map_view_.IsCurrent(view_place())) {
    CopyViewTo(painter);
    PaintSelectionOutlines(painter);
    PaintFindMarks(painter);
    return;
  }
  RunCommand([&] { RenderMap(&painter); });
  PaintSelectionOutlines(painter);
  PaintFindMarks(painter);
  // The view's picture is drawn again whole; where this paint showed only a part of the view, the
  // rest of the screen would keep the picture before it.
  if (map_view_.IsCurrent(view_place()) && !event->region().contains(whole_view)) {
    update(whole_view);
  }
}

void CMainDlg::RecreateBackBuffer(int view_width, int view_height) {
  map_view_.Recreate(view_width, view_height);
}

void CMainDlg::ResetScrollBars() {
  const int view_width = h_bar_->width();
  const int view_height = v_bar_->height();
  h_bar_->SetRange(0, ZoomedScrollMaximum(stage().map_width, view_width, zoom()));
  v_bar_->SetRange(0, ZoomedScrollMaximum(stage().map_height, view_height, zoom()));
  h_bar_->SetPosition(0);
  v_bar_->SetPosition(0);
  for (platform::ScrollBar* bar : {h_bar_, v_bar_}) bar->SetWheelStep(WheelStepPixels(zoom()));
}

void CMainDlg::ShowLog(const std::vector<std::string>& lines) {
  load_log_->hide();
  // Every line but the last goes in as one text: appended one by one, each line would lay the log
  // out again to bring the end into view. The last is appended as any line is, so the log ends
  // focused and scrolled exactly as appending every line would leave it.
  QString text;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) text += Utf8(lines[i]);
  load_log_->setPlainText(text);
  StartLogNearItsEnd();
  if (!lines.empty()) AppendLog(Utf8(lines.back()));
  load_log_->show();
}

void CMainDlg::StartLogNearItsEnd() {
  // The log's first shown line is put above its last screenful: the end then still lies below what
  // is shown, so bringing it into view scrolls to the same place as from the top, and only the
  // lines it shows are laid out. The lines above are laid out when the user scrolls to them.
  QTextDocument* document = load_log_->document();
  QAbstractTextDocumentLayout* layout = document->documentLayout();
  const qreal shown = load_log_->viewport()->height() + 2 * document->documentMargin();
  qreal below = 0;
  QTextBlock block = document->lastBlock();
  while (block.previous().isValid() && below <= shown) {
    below += layout->blockBoundingRect(block).height();
    block = block.previous();
  }
  load_log_->verticalScrollBar()->setValue(block.firstLineNumber());
}

void CMainDlg::ShowLoadRefusal(std::vector<std::string> log, const std::string& refusal) {
  // The file passed the magic test, so the log shows what was read up to the refusal, then the
  // refusal and what stays on screen: the stage, the list and the picture of the previous load.
  log.push_back("*" + refusal + "\n");
  log.push_back(stage().loaded() ? kPreviousStageStaysLine : kNoStageLine);
  ShowLog(log);
  services_.ShowMessage(this, Utf8("*" + refusal));
}

void CMainDlg::OpenStage() {
  platform::FileDialogRequest request{Utf8(kOpenFilter), {}, false};
  // In the folder of the stage open; before the first load where the dialog starts by itself.
  if (!current_file_.isEmpty()) request.directory = QFileInfo(current_file_).absolutePath();
  const QString path = platform::GetOpenFileName(services_, this, request);
  if (path.isNull()) return;
  OpenStageFile(path);
}

void CMainDlg::OpenStageFile(const QString& path) {
  // Read piece by piece where the reader needs it, so the file is never held whole.
  Result<std::unique_ptr<StageBytes>> bytes = OpenStageBytes(platform::LocalPath(path));
  if (bytes) FinishInterruptedSaveOf(path, bytes);
  if (!bytes) {
    // A file that opens but is no stage file (a device, a FIFO, a file past the size limit) is
    // not "in use by another program": the message gives the real cause.
    services_.ShowMessage(this, bytes.error().kind == ErrorKind::kCannotOpen
                                    ? Utf8(kOpenFailedMessage)
                                    : Utf8(ErrorTextJapanese(bytes.error())));
    return;
  }
  // The journal's hash of the file is made beside the reader, from the same open file.
  const std::unique_ptr<ContentIdTask> id = HashOpenedFile(**bytes);
  LoadResult result = ReadStage(**bytes);
  if (result.status() == LoadStatus::kBadMagic) {
    services_.ShowMessage(this, Utf8(kBadMagicMessage));
    return;
  }
  if (!result.stage) {
    // The reader's log ends with its refusal in English, the form the command-line tool prints;
    // the window shows it in Japanese.
    std::vector<std::string> log = std::move(result.log);
    if (!log.empty()) log.pop_back();
    ShowLoadRefusal(std::move(log), ErrorTextJapanese(result.stage.error()));
    return;
  }
  const ViewRect view = view_rect();
  if (const Status fits = CheckBackBufferSize(*result.stage, view.width(), view.height()); !fits) {
    ShowLoadRefusal(std::move(result.log), ErrorTextJapanese(fits.error()));
    return;
  }
  // What the window holds for the stage besides the stage itself is made, or its room tried,
  // before the window takes it: Qt's list does not survive running out of memory while it is
  // filled.
  const BufferSize picture = BackBufferSize(*result.stage, view.width(), view.height());
  std::optional<MarkerIndex> markers;
  if (!MakeRoomFor(*result.stage, picture, markers)) {
    ShowLoadRefusal(std::move(result.log), kStageNeedsMoreMemory);
    return;
  }

  // A gesture going on ends as its release would have ended it.
  paint_.reset();
  drag_.reset();
  document_.EndGesture();
  // The stage open until now, with its history, stays until the new one is shown whole: list, map
  // and inspector. A new stage starts a new history.
  StageDocument::Replaced previous;
  document_.Load(std::move(*result.stage), std::move(markers), &previous);
  try {
    ShowOpenedStage(result.log);
  } catch (const std::bad_alloc&) {
    document_.Restore(std::move(previous));
    try {
      ShowOpenedStage({});
    } catch (const std::bad_alloc&) {
      // Not even the stage open before can be shown again: the window shows no stage.
      document_.Load(Stage{});
      ShowOpenedStage({});
    }
    ShowLoadRefusal(std::move(result.log), kStageNeedsMoreMemory);
    return;
  }
  previous = StageDocument::Replaced{};
  current_file_ = path;
  KeepJournalFor(path, id.get());
}

bool CMainDlg::MakeRoomFor(const Stage& stage, BufferSize picture,
                           std::optional<MarkerIndex>& markers) {
  try {
    markers.emplace(stage, picture.width, picture.height);
  } catch (const std::bad_alloc&) {
    markers.reset();
    return false;
  }
  // The list keeps a few words for each row of the tab it shows, in blocks that grow by doubling;
  // the largest tab is tried, with room besides for drawing and the dialogs that follow.
  std::size_t rows = 0;
  for (int tab = kTabFoe; tab <= kTabSubSection3; ++tab) {
    rows = std::max(rows, ObjectCount(stage, static_cast<ObjectTab>(tab)));
  }
  const std::size_t room = rows * kListBytesPerRow + kWindowHeadroomBytes;
  const std::unique_ptr<char[]> tried(new (std::nothrow) char[room]);
  if (tried == nullptr) {
    markers.reset();
    return false;
  }
  // Written to, so the allocation is made and not left out as one never used.
  static_cast<volatile char*>(tried.get())[0] = 0;
  static_cast<volatile char*>(tried.get())[room - 1] = 0;
  return true;
}

void CMainDlg::ShowOpenedStage(const std::vector<std::string>& log) {
  const ViewRect view = view_rect();
  if (!log.empty()) ShowLog(log);
  // A step at which the new stage's picture would not fit goes back to 16 pixels a cell.
  RecreateBackBuffer(view.width(), view.height());
  ResetScrollBars();

  RedrawMap();
  ShowCell();
  FillObjectList();
}

void CMainDlg::SaveStage() {
  if (!stage().loaded()) return;
  ApplyCell();
  platform::FileDialogRequest request{Utf8(kStageFilter), QStringLiteral("dat"), true};
  // The file the stage was opened from or last saved to is proposed, in its folder.
  if (!current_file_.isEmpty()) {
    const QFileInfo current(current_file_);
    request.directory = current.absolutePath();
    request.file_name = current.fileName();
  }
  const QString path = platform::GetSaveFileName(services_, this, request);
  if (path.isNull()) return;
  WriteStageTo(path);
}

void CMainDlg::SaveToCurrentFile() {
  if (current_file_.isEmpty() || !stage().loaded()) {
    SaveStage();
    return;
  }
  ApplyCell();
  WriteStageTo(current_file_);
}

bool CMainDlg::WriteStageTo(const QString& path) {
  const std::string local_path = platform::LocalPath(path);
  if (const Status saved = SaveStageFile(local_path, stage(), SaveGuard()); !saved) {
    services_.ShowFileError(this, path, Utf8(ErrorTextJapanese(saved.error())));
    return false;
  }
  current_file_ = path;
  document_.MarkSaved();
  JournalSaved(local_path);
  // Said at the end of the log, without taking the focus from where the user works.
  AppendLogQuietly(Utf8(kSavedLine) + QDir::toNativeSeparators(path) + QLatin1Char('\n'));
  return true;
}

void CMainDlg::AppendLogQuietly(const QString& text) {
  QTextCursor cursor = load_log_->textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  cursor.movePosition(QTextCursor::End);
  load_log_->setTextCursor(cursor);
  load_log_->ensureCursorVisible();
}

void CMainDlg::OnDisplayOptionChanged() { RedrawMap(); }

void CMainDlg::RunCommand(const std::function<void()>& command) {
  QString message;
  try {
    command();
    return;
  } catch (const std::bad_alloc&) {
    message = Utf8(CommandFailedMessage(true, {}));
  } catch (const std::exception& failure) {
    message = Utf8(CommandFailedMessage(false, failure.what()));
  } catch (...) {
    message = Utf8(CommandFailedMessage(false, {}));
  }
  // The log is shown again, should the failure have come while it was hidden for a refill.
  load_log_->show();
  try {
    services_.ShowMessage(this, message);
  } catch (...) {
    // Not even the message could be shown; the window goes on as it was.
  }
}

void CMainDlg::OnScreenshot() {
  if (!stage().loaded()) return;
  const QString path = platform::GetSaveFileName(
      services_, this, {Utf8(kBitmapFilter), QStringLiteral("bmp"), true});
  if (path.isNull()) return;
  const int bits = BitmapBitsForDepth(services_.DisplayDepth(this));
  // The picture of the last redraw: every change that shows in it redraws, except moving a row,
  // whose new order the picture then shows.
  const BufferSize size = picture_size();
  const PictureSource source{stage(), display_options(), selection(), *resources_, size};
  if (!LayoutBitmap(size.width, size.height, bits)) {
    services_.ShowMessage(this,
                          Utf8(ErrorTextJapanese(BitmapRefusal(size.width, size.height, bits))));
    return;
  }
  // Drawn and written band by band; a long export shows its progress, keeps the window painted
  // and can be cancelled, which leaves no file behind.
  QProgressDialog progress(Utf8("スクリーンショットを保存しています…"), Utf8("キャンセル"), 0,
                           kProgressSteps, this);
  progress.setWindowTitle(Utf8(platform::kApplicationName));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(screenshot_progress_delay_ms_);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  const Status saved =
      SaveBitmapPicture(source, bits, platform::LocalPath(path), [&progress](double done) {
        progress.setValue(static_cast<int>(done * kProgressSteps));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
      });
  // Otherwise silent either way, as the command always was: the result is not shown.
  static_cast<void>(saved);
}

void CMainDlg::OnAbout() {
  CDlgAbout about(app_icon_, this);
  services_.RunModal(about);
}

void CMainDlg::OnStageSettings() {
  CDlgMappro settings(services_, this);
  settings.background_id = static_cast<int32_t>(stage().background_id);
  settings.graphic_set = static_cast<int32_t>(stage().graphic_set);
  settings.bgm_name = WidenBgmName(stage());
  if (services_.RunModal(settings) != QDialog::Accepted) return;
  document_.Apply(SettingsChange(
      stage(), DialogSettings(settings.background_id, settings.graphic_set, settings.bgm_name)));
}

void CMainDlg::OnTest() {}

void CMainDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A press that a control under the pointer did not take is passed on to the window by Qt; it
  // is still a click on that control, not on the window surface. Labels and the group box are
  // transparent to the mouse, so presses on them do count.
  // A release that never came (the pointer grabbed elsewhere) still ends the last gesture.
  RunCommand([this] {
    FinishGesture();
    EndMoveBurst();
  });
  if (event->button() == Qt::LeftButton && childAt(point) == nullptr) {
    // The map view takes the focus, and its keys (arrows, Delete, Enter) then work on it; a field
    // of the cell inspector keeps it, so that typing there goes on while cells are picked.
    if (PointInView(view_rect(), point.x(), point.y()) && !IsCellInspectorField(focusWidget())) {
      setFocus(Qt::MouseFocusReason);
    }
    // Shift with a cell selected paints; otherwise the press is the click it always was, and a
    // press that picked an object may go on to drag it.
    RunCommand([&] {
      if (!BeginPaint(event->modifiers(), point) && !ToggleObjectAt(event->modifiers(), point)) {
        OnMapClick(event->modifiers(), point);
        BeginObjectDrag(point);
        BeginCellDrag(event->modifiers(), point);
      }
    });
  }
  QDialog::mousePressEvent(event);
}

void CMainDlg::keyPressEvent(QKeyEvent* event) {
  if (TakeMapKey(event)) {
    event->accept();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
    // A focused push button takes Enter as a click. Enter in a field of the cell inspector stores
    // the cell's texts as 変更を保存 does; anywhere else it does nothing: closing the window on
    // Enter would lose every unsaved edit at a key press meant to confirm a value.
    if (qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
      if (IsCellInspectorField(focusWidget())) RunCommand([this] { ApplyCell(); });
      // On the map, Enter edits the one object selected.
      if (MapHasFocus()) EditTheOneObject();
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

bool CMainDlg::IsCellInspectorField(const QWidget* widget) const {
  for (const QWidget* w = widget; w != nullptr && w != this; w = w->parentWidget()) {
    const int id = platform::ControlId(w);
    if (id >= kIdCellPosition && id <= kIdCellBox) return true;
  }
  return false;
}

}  // namespace quillmere
