/*
 * Shows the whole map small in a tool window and keeps it in step with the document. A change
 * reaches CNavigator through OnStageChanged, which gathers stale parts; Refresh passes them to the
 * NavigatorPicture and asks NavigatorMap to repaint what came back. Follow supplies the resources,
 * options and view place, so nothing is drawn before its first call. While the window is hidden
 * nothing is drawn either, and the changes wait for the next Refresh. Clicks, go-to texts and
 * overlay choices travel the other way, out through the hooks, any of which may be empty.
 */
#include "app/navigator.h"

#include "platform/dialog_builder.h"
#include "view/zoomed_renderer.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace quillmere {
namespace {

using platform::Utf8;

// The room the map is drawn in, in pixels.
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 160;

// The overlay choice's items, in the order of Overlay.
constexpr std::array<Overlay, 5> kOverlays = {Overlay::kNone, Overlay::kTerrain, Overlay::kMaterial,
                                              Overlay::kSlideSpeed, Overlay::kBoxKind};
// Entry i names kOverlays[i]: the combo box is filled in this order, and its index is used to look
// up the overlay, so the two arrays must be changed together.
constexpr std::array<const char*, 5> kOverlayTexts = {"なし", "判定", "材質", "滑る速度",
                                                      "オブジェクト"};

// The inspector's labels of the nine properties, after the position.
constexpr std::array<const char*, 8> kPropertyLabels = {
    "地形", "判定", "材質", "滑る速度", "装飾見た目", "前景", "背景", "オブジェクト"};

// Two hex digits a channel, the form the legend's HTML takes: channels 255, 128 and 0 give
// #ff8000.
QString HexColour(Rgb colour) {
  return QString::asprintf("#%02x%02x%02x", RedOf(colour), GreenOf(colour), BlueOf(colour));
}

}  // namespace

// The whole map small, with the selection's marks and the view's rectangle; a press or a drag
// centres the view there.
class NavigatorMap : public QWidget {
 public:
  // Keeps a reference to the picture, not a copy: a change to it is seen at the next paint, but
  // the widget has to be told to update.
  NavigatorMap(const NavigatorPicture& picture, std::function<void(int64_t, int64_t)> centre_on,
               QWidget* parent)
      : QWidget(parent), picture_(picture), centre_on_(std::move(centre_on)) {
    // The picture is painted unscaled from the corner, so a widget pixel is also a pixel of the
    // shown picture; painting and clicks both rely on that.
    setFixedSize(kPictureWidth, kPictureHeight);
    setCursor(Qt::PointingHandCursor);
  }

  const PictureRect& view_rect() const { return view_; }
  // Takes pixels of the shown picture. An empty rectangle hides the lines: ViewLines gives no
  // region for it and paintEvent skips it.
  void SetViewRect(const PictureRect& rect) {
    if (rect.left == view_.left && rect.top == view_.top && rect.right == view_.right &&
        rect.bottom == view_.bottom) {
      return;
    }
    // Only the rectangle's lines where it was and where it is are painted again.
    update(ViewLines(view_));
    // Set between the two updates, because the first needs the old place and the second the new
    // one; without the first, the old lines would stay on the map.
    view_ = rect;
    update(ViewLines(view_));
  }

 protected:
  // Paints in layers, each over the one before: ground, picture, view rectangle, selection marks.
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const Surface& shown = picture_.shown();
    const QRect picture(0, 0, shown.width(), shown.height());
    // Beside the picture, the ground colour.
    const QRegion beside = QRegion(event->rect()) - QRegion(picture);
    for (const QRect& part : beside) painter.fillRect(part, QColor(240, 240, 240));
    if (shown.width() > 0) {
      // The image wraps the surface's own pixels without copying them, so it must not outlive this
      // paint. Rows are taken as 4 bytes a pixel with no padding: 1280 bytes for a width of 320.
      const QImage image(reinterpret_cast<const uchar*>(shown.pixels().data()), shown.width(),
                         shown.height(), qsizetype{shown.width()} * 4, QImage::Format_RGB32);
      const QRect part = event->rect() & picture;
      painter.drawImage(part.topLeft(), image, part);
    }
    if (view_.left < view_.right && view_.top < view_.bottom) {
      // The view's rectangle, a black line inside a white one so it shows on any colour.
      const QRect shown_view = ViewRect(view_);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(Qt::white, 1));
      // A pen of one pixel covers one pixel more than the rectangle's size each way. For a view at
      // x 10, 30 wide (pixels 10 to 39), the white line covers 9 to 40 and the black one 10 to 39.
      // ViewLines must cover the same pixels.
      painter.drawRect(shown_view.adjusted(-1, -1, 0, 0));
      painter.setPen(QPen(Qt::black, 1));
      painter.drawRect(shown_view.adjusted(0, 0, -1, -1));
    }
    // The selection's marks over both: on a large map the view's rectangle is a few pixels, and
    // the selection is most often in it.
    const QRect dirty = event->rect();
    const int ring = NavigatorPicture::kRing;
    for (const SelectionMark& mark : picture_.marks()) {
      const PictureRect& o = mark.outer;
      // A mark's right and bottom lie just past its last pixel, while QRect's right() and bottom()
      // are the last pixel itself; hence <= on one side and > on the other.
      if (o.right <= dirty.left() || o.left > dirty.right() || o.bottom <= dirty.top() ||
          o.top > dirty.bottom()) {
        continue;
      }
      const QColor colour(RedOf(mark.colour), GreenOf(mark.colour), BlueOf(mark.colour));
      const QRect outer = WidgetRect(o);
      painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), ring), colour);
      painter.fillRect(QRect(outer.left(), outer.bottom() - ring + 1, outer.width(), ring), colour);
      // The side strips run only between the top and bottom ones: with a ring of 2 and a mark 10
      // high they are 6 high.
      painter.fillRect(QRect(outer.left(), outer.top() + ring, ring, outer.height() - 2 * ring),
                       colour);
      painter.fillRect(
          QRect(outer.right() - ring + 1, outer.top() + ring, ring, outer.height() - 2 * ring),
          colour);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) CentreAt(event->position());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A move event has no button() of its own, so the held buttons are asked. A drag that leaves
    // the widget still arrives here, with points outside it.
    if (event->buttons() & Qt::LeftButton) CentreAt(event->position());
  }

 private:
  // A rectangle of the shown picture's pixels on the widget (kept within a size Qt takes).
  static QRect WidgetRect(const PictureRect& rect) {
    // Clamped before the cast so that it fits an int. Both limits lie well outside the 320 by 160
    // widget, so an edge in sight is not moved.
    const auto at = [](int64_t p) {
      return static_cast<int>(std::clamp<int64_t>(p, -64, 1 << 20));
    };
    // QRect's two-point form includes the second point, hence the - 1: left 4 and right 10 become
    // pixels 4 to 9.
    return QRect(QPoint(at(rect.left), at(rect.top)),
                 QPoint(at(rect.right) - 1, at(rect.bottom) - 1));
  }
  // The view's rectangle on the widget, at least a pixel a side.
  static QRect ViewRect(const PictureRect& rect) {
    const auto side = [](int64_t low, int64_t high) {
      return static_cast<int>(std::clamp<int64_t>(high - low, 1, 1 << 20));
    };
    const auto at = [](int64_t p) { return static_cast<int>(std::clamp<int64_t>(p, -1, 1 << 20)); };
    return QRect(at(rect.left), at(rect.top), side(rect.left, rect.right),
                 side(rect.top, rect.bottom));
  }
  // The pixels the rectangle's two lines cover.
  static QRegion ViewLines(const PictureRect& rect) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) return {};
    // The outer rectangle less one two pixels smaller on each side leaves the white and the black
    // line. For a view of one pixel the inner rectangle is empty, and the whole 3 by 3 square is
    // painted again.
    const QRect outer = ViewRect(rect).adjusted(-1, -1, 1, 1);
    return QRegion(outer) - QRegion(outer.adjusted(2, 2, -2, -2));
  }
  void CentreAt(QPointF point) {
    if (picture_.empty() || !centre_on_) return;
    // Floor, not a plain cast, which would turn -0.4 into 0 and so put a point left of the map
    // onto its first column. The point is then turned from the shown picture's pixels into the
    // kept picture's, which centre_on expects.
    const PicturePoint kept = picture_.KeptPointAt(static_cast<int64_t>(std::floor(point.x())),
                                                   static_cast<int64_t>(std::floor(point.y())));
    centre_on_(kept.x, kept.y);
  }

  const NavigatorPicture& picture_;
  std::function<void(int64_t, int64_t)> centre_on_;
  PictureRect view_;
};

CNavigator::CNavigator(QWidget* main_window, StageDocument& document, Hooks hooks)
    : QWidget(main_window, Qt::Tool), document_(document), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("navigator"));
  setWindowTitle(Utf8("ナビゲーター"));
  // Taken from hooks_, since the parameter hooks has already been moved from.
  map_ = new NavigatorMap(picture_, hooks_.centre_on, this);
  map_->setObjectName(QStringLiteral("navigator_map"));
  readout_ = new QLabel(this);
  readout_->setObjectName(QStringLiteral("readout"));
  readout_->setTextFormat(Qt::PlainText);
  readout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The fullest readout has ten lines (position, eight properties, object), so the widgets below
  // do not shift when the text is emptied.
  readout_->setMinimumHeight(readout_->fontMetrics().lineSpacing() * 11);
  go_to_ = new QLineEdit(this);
  go_to_->setObjectName(QStringLiteral("go_to"));
  go_to_->setPlaceholderText(QStringLiteral("30,17 / foe 5"));
  overlay_ = new QComboBox(this);
  overlay_->setObjectName(QStringLiteral("overlay"));
  for (const char* text : kOverlayTexts) overlay_->addItem(Utf8(text));
  legend_ = new QLabel(this);
  legend_->setObjectName(QStringLiteral("legend"));
  legend_->setTextFormat(Qt::RichText);
  legend_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  legend_->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(Utf8("移動"), go_to_);
  form->addRow(Utf8("色分け"), overlay_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(map_);
  layout->addWidget(readout_);
  layout->addLayout(form);
  layout->addWidget(legend_, 1);

  connect(go_to_, &QLineEdit::returnPressed, this, [this] {
    // A missing hook counts as a text that names nothing.
    if (hooks_.go_to && hooks_.go_to(go_to_->text())) {
      go_to_->setStyleSheet(QString());
    } else {
      // A text that names nothing stays, marked, to be corrected.
      go_to_->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; }"));
    }
  });
  // activated comes only from the user's choice, not from setCurrentIndex, so ShowOverlay can set
  // the box without reporting an overlay as chosen.
  connect(overlay_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(kOverlays.size())) return;
    const Overlay overlay = kOverlays[static_cast<std::size_t>(index)];
    ShowOverlay(overlay);
    if (hooks_.overlay_chosen) hooks_.overlay_chosen(overlay);
  });
  ShowOverlay(Overlay::kNone);
  ShowReadout(std::nullopt);
  main_window->installEventFilter(this);
  // Done last, because OnStageChanged uses the widgets made above.
  document_.AddObserver(this);
}

// The document must still exist here; left registered, it would go on calling a destroyed
// observer.
CNavigator::~CNavigator() { document_.RemoveObserver(this); }

QSize CNavigator::picture_area() const { return QSize(kPictureWidth, kPictureHeight); }

void CNavigator::Follow(const StageDocument& document, const Resources& resources,
                        const DisplayOptions& options, Overlay overlay, ZoomStep view_zoom,
                        const ViewPlace& place) {
  if (&document != &document_) return;
  // Remembered even while hidden, for the next Refresh. Only the pointer is kept, so the resources
  // must stay alive after this call.
  resources_ = &resources;
  options_ = options;
  overlay_kind_ = overlay;
  if (!isVisible()) return;
  Refresh();
  if (picture_.empty()) {
    SetViewRect({});
    return;
  }
  // The view's rectangle at the navigator's step, then as shown.
  const int64_t z = view_zoom.cell_pixels();
  const int64_t s = picture_.zoom().cell_pixels();
  // The near edges round down and the far edges up, so the rectangle covers all the view shows.
  // With z 16 and s 2, a view 640 wide at 100 runs from 200 / 16 = 12 to (1480 + 15) / 16 = 93.
  const auto down = [z, s](int64_t p) { return p * s / z; };
  const auto up = [z, s](int64_t p) { return (p * s + z - 1) / z; };
  SetViewRect(picture_.ShownRect(PictureRect{down(place.hpos), down(place.vpos),
                                             up(int64_t{place.hpos} + place.width),
                                             up(int64_t{place.vpos} + place.height)}));
}

// Ends in one of four ways: the picture emptied when no stage is loaded, drawn whole, updated in
// its stale parts, or left alone when nothing changed.
void CNavigator::Refresh() {
  if (!isVisible() || resources_ == nullptr) return;
  const Stage& stage = document_.stage();
  if (!stage.loaded()) {
    if (!picture_.empty()) {
      picture_.Clear();
      RepaintPicture();
    }
    stale_.clear();
    return;
  }
  // A map of 150 by 60 cells gets 2 pixels a cell (300 by 120), as 4 would need a width of 600.
  const ZoomStep step = LargestStepShowingWholeMap(stage, kPictureWidth, kPictureHeight);
  const BufferSize whole{int64_t{stage.map_width} * step.cell_pixels(),
                         int64_t{stage.map_height} * step.cell_pixels()};
  const BufferSize markers = MarkerPictureSize(whole, step);
  // The selection is left empty here and passed to Draw and Update separately, so the kept picture
  // holds the map alone and a new selection changes only the marks.
  const ZoomedSource source{stage,
                            options_,
                            Selection{},
                            *resources_,
                            resources_->tile_means,
                            &document_.markers(markers.width, markers.height),
                            step,
                            overlay_kind_};
  // Only the options listed here cause a redraw when they change; one that alters the picture has
  // to be compared too.
  const bool same_options = drawn_options_.appearance == options_.appearance &&
                            drawn_options_.boxes == options_.boxes &&
                            drawn_options_.markers == options_.markers &&
                            drawn_options_.moving_terrain == options_.moving_terrain;
  if (picture_.empty() || picture_.zoom() != step || !same_options ||
      drawn_overlay_ != overlay_kind_) {
    picture_.Draw(source, document_.selection(), kPictureWidth, kPictureHeight);
    drawn_options_ = options_;
    drawn_overlay_ = overlay_kind_;
    RepaintPicture();
  } else if (!stale_.empty() || marks_stale_) {
    for (const PictureRect& part : picture_.Update(source, stale_, document_.selection())) {
      map_->update(QRect(static_cast<int>(part.left), static_cast<int>(part.top),
                         static_cast<int>(part.right - part.left),
                         static_cast<int>(part.bottom - part.top)));
    }
  }
  // A whole drawing covers the stale parts as well, so they are dropped in either case.
  stale_.clear();
  marks_stale_ = false;
}

void CNavigator::OnStageChanged(const ChangeSummary& summary) {
  if (summary.whole_stage) {
    // Another stage: drawn whole when the window shows it.
    picture_.Clear();
    stale_.clear();
    RepaintPicture();
    return;
  }
  // An empty picture is drawn whole by the next Refresh, so there is no need to note parts of it.
  if (picture_.empty()) return;
  // The parts are in pixels of the step the picture was drawn at. Should Refresh then choose
  // another step, it draws the whole picture and does not use them.
  const ZoomStep step = picture_.zoom();
  const uint32_t map_height = document_.stage().map_height;
  for (const CellRect& cells : summary.cells) {
    if (cells.empty()) continue;
    stale_.push_back(ZoomedReach(
        CellsReach(cells.left, cells.bottom, cells.right, cells.top, map_height), step));
  }
  for (const MarkerSpot& spot : summary.markers) {
    stale_.push_back(ZoomedReach(MarkerReach(spot.x, spot.y, map_height), step));
  }
  // A selected object that moved moves its mark.
  marks_stale_ = marks_stale_ || summary.selection || !summary.markers.empty();
  // Many changes while hidden: the picture is drawn whole when shown, which costs no more.
  if (stale_.size() > 256) {
    picture_.Clear();
    stale_.clear();
    return;
  }
  Refresh();
}

QWidget* CNavigator::map() const { return map_; }

void CNavigator::SetViewRect(const PictureRect& rect) { map_->SetViewRect(rect); }

void CNavigator::RepaintPicture() { map_->update(); }

void CNavigator::ShowReadout(const std::optional<PointerReadout>& readout) {
  QStringList lines;
  if (readout) {
    lines << (readout->on_cell ? Utf8(readout->cell[0]) : QStringLiteral("-")) +
                 QStringLiteral("  x,y ") + Utf8(readout->pixel);
    for (std::size_t i = 0; i < kPropertyLabels.size(); ++i) {
      // cell[0] is the position, already in the first line, so label i goes with cell[i + 1].
      lines << Utf8(kPropertyLabels[i]) + QStringLiteral(": ") + Utf8(readout->cell[i + 1]);
    }
    if (readout->object) {
      lines << Utf8(readout->object->label) + QStringLiteral("  ") +
                   Utf8(readout->object->position);
    } else {
      // An empty line in the object's place keeps the number of lines the same with or without an
      // object.
      lines << QString();
    }
  }
  const QString text = lines.join(QLatin1Char('\n'));
  if (readout_->text() != text) readout_->setText(text);
}

// Sets the box and the legend without calling the overlay_chosen hook, so it can show a choice
// made elsewhere.
void CNavigator::ShowOverlay(Overlay overlay) {
  for (std::size_t i = 0; i < kOverlays.size(); ++i) {
    if (kOverlays[i] == overlay) overlay_->setCurrentIndex(static_cast<int>(i));
  }
  QString html;
  for (const LegendEntry& entry : OverlayLegend(overlay)) {
    // The four hard spaces give the colour swatch its width, as plain ones would collapse. The
    // name is escaped because the label reads rich text, where a < would start a tag.
    html += QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> ")
                .arg(HexColour(entry.colour)) +
            Utf8(entry.name).toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp; ");
  }
  legend_->setText(html);
}

void CNavigator::FocusGoTo() {
  go_to_->setFocus(Qt::ShortcutFocusReason);
  go_to_->selectAll();
}

PictureRect CNavigator::view_rect() const { return map_->view_rect(); }

QString CNavigator::readout_text() const { return readout_->text(); }

QString CNavigator::legend_text() const {
  QString names;
  // The box's index is cast straight to Overlay, so the items must also keep the enumeration's
  // order and values.
  for (const LegendEntry& entry : OverlayLegend(static_cast<Overlay>(overlay_->currentIndex()))) {
    names += Utf8(entry.name) + QLatin1Char('\n');
  }
  return names;
}

// Sees the main window's events before it does. The base class's result is returned, so the main
// window still handles them.
bool CNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && isVisible() && hooks_.readout_at) {
    const auto* move = static_cast<QMouseEvent*>(event);
    ShowReadout(hooks_.readout_at(move->position().toPoint()));
  } else if (event->type() == QEvent::Leave && isVisible()) {
    ShowReadout(std::nullopt);
  }
  return QWidget::eventFilter(watched, event);
}

void CNavigator::showEvent(QShowEvent* event) {
  // The main window tells every move of the pointer while the readout is shown.
  parentWidget()->setMouseTracking(true);
  QWidget::showEvent(event);
}

void CNavigator::hideEvent(QHideEvent* event) {
  // Switched off whatever it was before, so other code cannot count on the main window's tracking
  // once the navigator has been hidden.
  parentWidget()->setMouseTracking(false);
  QWidget::hideEvent(event);
}

}  // namespace quillmere
