// The navigator: a tool window beside the main window (F2 shows and hides it) with the whole map
// drawn small, the selection marked on it and the view's rectangle (a click or a drag there moves
// the view), a readout
// of the point under the pointer in the map view, a go-to field (Ctrl+G in the main window) and
// the choice of the overlay the view colours the cells by, with its legend.
#pragma once

#include "app/map_view_picture.h"
#include "editing/change_summary.h"
#include "editing/stage_document.h"
#include "resources/resources.h"
#include "view/map_renderer.h"
#include "view/navigator_picture.h"
#include "view/overlay.h"
#include "view/overview.h"
#include "view/readout.h"
#include "view/surface.h"
#include "view/zoom_step.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillmere {

class NavigatorMap;

class CNavigator : public QWidget, public StageObserver {
  Q_OBJECT

 public:
  // What the navigator asks of the main window.
  struct Hooks {
    // Centre the view on a pixel of the navigator's picture (its step is picture_zoom()).
    std::function<void(int64_t x, int64_t y)> centre_on;
    // Select and show what a go-to text names; false when it names nothing.
    std::function<bool(const QString& text)> go_to;
    // The overlay chosen.
    std::function<void(Overlay overlay)> overlay_chosen;
    // The readout of a client point of the main window, std::nullopt outside the map view.
    std::function<std::optional<PointerReadout>(QPoint point)> readout_at;
  };

  // A tool window of the main window, hidden until shown, observing the document (which must
  // outlive it) and changing nothing of it.
  CNavigator(QWidget* main_window, StageDocument& document, Hooks hooks);
  ~CNavigator() override;

  // The kept picture of the whole map (without the selection) at the largest step that fits
  // picture_area().
  const OverviewPicture& overview() const { return picture_.overview(); }
  // What the navigator shows of the map: the kept picture, shrunk where it does not fit, with the
  // selection's marks.
  const NavigatorPicture& picture() const { return picture_; }
  // While shown: the picture follows the document's stage and selection (drawn whole when the
  // stage, the step, the options or the overlay is new, else again where changes made it stale),
  // and the view's rectangle the view's place at its step.
  void Follow(const StageDocument& document, const Resources& resources,
              const DisplayOptions& options, Overlay overlay, ZoomStep view_zoom,
              const ViewPlace& place);
  // Every change of the stage and of the selection, whichever way it came (the map, the list's
  // rows moved, the find window, undo), is drawn again where it changed, at once while shown.
  void OnStageChanged(const ChangeSummary& summary) override;
  // The size the picture is drawn for: the largest step at which the map fits it is chosen.
  QSize picture_area() const;
  // The view's rectangle in the picture's pixels; nothing shown when empty.
  void SetViewRect(const PictureRect& rect);
  // Shows the picture again after it changed.
  void RepaintPicture();
  // The readout shown (empty texts for no point).
  void ShowReadout(const std::optional<PointerReadout>& readout);
  // The overlay choice and its legend show this overlay.
  void ShowOverlay(Overlay overlay);
  // The go-to field, focused with its text selected.
  void FocusGoTo();

  // For tests: the parts of the window.
  QWidget* map() const;
  QLineEdit* go_to_field() const { return go_to_; }
  QComboBox* overlay_choice() const { return overlay_; }
  QString readout_text() const;
  // The view's rectangle as shown on the map (its black line lies inside it, its white one around).
  PictureRect view_rect() const;
  QString legend_text() const;

 protected:
  // The pointer moving over the main window's map view updates the readout.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The picture brought up to date with the document, with the options and the overlay Follow was
  // last given.
  void Refresh();

  StageDocument& document_;
  Hooks hooks_;
  NavigatorPicture picture_;
  // What the picture is drawn with (the last Follow's), what it was drawn with, the parts of it
  // that changes of the stage made stale, and whether the marks may have moved since.
  const Resources* resources_ = nullptr;
  DisplayOptions options_;
  Overlay overlay_kind_ = Overlay::kNone;
  DisplayOptions drawn_options_;
  Overlay drawn_overlay_ = Overlay::kNone;
  std::vector<PictureRect> stale_;
  bool marks_stale_ = false;
  NavigatorMap* map_ = nullptr;
  QLabel* readout_ = nullptr;
  QLineEdit* go_to_ = nullptr;
  QComboBox* overlay_ = nullptr;
  QLabel* legend_ = nullptr;
};

}  // namespace quillmere
