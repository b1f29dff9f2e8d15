// The main window with scripted services: opening stage files through its dialog, showing it, and
// the controls the tests drive most. Every GUI test that needs the main window starts from here.
#pragma once

#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "real_input.h"
#include "resources/resources.h"
#include "support/qt/scripted_services.h"
#include "support/stage_builder.h"
#include "view/map_renderer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPaintEvent>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::testing {

struct WindowHarness {
  platform::ScriptedServices services;
  std::unique_ptr<CMainDlg> window = std::make_unique<CMainDlg>(services);
  fixture::TempDir dir;

  // Writes bytes to a file of the temporary folder and opens it through the open button.
  std::string Open(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.Write(name, bytes);
    OpenPath(path);
    return path;
  }
  // Opens a stage built from its description, as "stage.dat".
  void OpenStage(const Stage& stage) { Open("stage.dat", fixture::BuildStageFile(stage)); }
  void OpenPath(const std::string& path) {
    services.open_answers.push_back(QString::fromStdString(path));
    Click(kIdOpenStage);
  }
  // Saves through the save button, answering the dialog with name.
  void SaveAs(const QString& name) {
    services.save_answers.push_back(name);
    Click(kIdSaveStage);
  }
  // Clicks a push button or check box of the window with the mouse, at its centre (the window is
  // shown first when it is not yet).
  void Click(int id) {
    QAbstractButton* button = window->control<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    quillmere::testing::Click(button);
  }
  QString Path(const std::string& name) const { return QString::fromStdString(dir.File(name)); }

  // Shows and activates the window, so the list lays out its rows and can scroll.
  void Show() {
    window->show();
    window->activateWindow();
    QApplication::processEvents();
  }

  platform::ScrollBar* h_bar() const {
    return window->control<platform::ScrollBar>(kIdHorizontalBar);
  }
  platform::ScrollBar* v_bar() const {
    return window->control<platform::ScrollBar>(kIdVerticalBar);
  }
  QTableView* object_list() const { return window->control<QTableView>(kIdObjectList); }
  QTabWidget* object_tabs() const { return window->control<QTabWidget>(kIdObjectTabs); }
};

// The whole map picture drawn afresh from the window's stage, options and selection, at the size
// the window gives it, over the ground it is made with.
inline Surface WholePicture(const CMainDlg& window) {
  const BufferSize size = window.picture_size();
  Surface picture(static_cast<int>(size.width), static_cast<int>(size.height), kBackBufferGround);
  RenderMap(window.stage(), window.display_options(), window.selection(), Resources{}, picture);
  return picture;
}

// The pixels of whole that the part covers (the part's size, at its origin).
inline std::vector<Rgb> PartOf(const Surface& whole, const Surface& part) {
  std::vector<Rgb> pixels;
  pixels.reserve(part.pixels().size());
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      pixels.push_back(whole.pixel(static_cast<int>(part.origin_x() + x),
                                   static_cast<int>(part.origin_y() + y)));
    }
  }
  return pixels;
}

// True when the view's picture is the part of a full redraw that the view shows.
inline bool ViewIsFullRedraw(const CMainDlg& window) {
  return !window.view_picture().pixels().empty() &&
         window.view_picture().pixels() == PartOf(WholePicture(window), window.view_picture());
}

// The texts of a combo box's list, in order.
inline QStringList ComboItems(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Counts the window's paints that cover part of the view.
class ViewPaints : public QObject {
 public:
  ViewPaints(QWidget* window, QRect view) : view_(view) { window->installEventFilter(this); }
  int64_t count = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint &&
        static_cast<QPaintEvent*>(event)->region().intersects(view_)) {
      ++count;
    }
    return false;
  }

 private:
  QRect view_;
};

}  // namespace quillmere::testing
