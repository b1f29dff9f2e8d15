// The picture of the main window that the README and the AppStream metadata show
// (docs/window.png): the demo stage opened through the window's open command, drawn offscreen.
// One test checks that the committed picture is the window as the program draws it now; the other
// writes the picture on request: QUILLMERE_WINDOW_PICTURE names the file to write,
// QUILLMERE_WINDOW_STAGE another stage to open.
#include "window_harness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillmere::testing {
namespace {

const std::string kSourceDir = QUILLMERE_SOURCE_DIR;
const std::string kDemoStage = kSourceDir + "/samples/demo.dat";
const std::string kWindowPicture = kSourceDir + "/docs/window.png";

// The window with the stage opened as the user opens it, as it is drawn.
QImage DrawWindow(const std::string& stage) {
  WindowHarness harness;
  harness.OpenPath(stage);
  EXPECT_TRUE(harness.services.messages.empty()) << stage;
  harness.window->show();
  QApplication::processEvents();
  return harness.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(WindowPicture, TheCommittedPictureIsTheWindowAsDrawn) {
  // Window systems draw the window a little differently (the active window's focus frame); the
  // picture is made, and compared, offscreen.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
    GTEST_SKIP() << "the picture is drawn with QT_QPA_PLATFORM=offscreen";
  }
  const QImage committed =
      QImage(QString::fromStdString(kWindowPicture)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(committed.isNull()) << kWindowPicture;
  const QImage drawn = DrawWindow(kDemoStage);
  const std::string remake = "; make it again with QUILLMERE_WINDOW_PICTURE=" + kWindowPicture +
                             " QT_QPA_PLATFORM=offscreen quillmere_gui_tests "
                             "--gtest_filter=WindowPicture.WritesTheWindowWithAStageOpened";
  ASSERT_EQ(drawn.size(), committed.size())
      << "the window is " << drawn.width() << " x " << drawn.height() << " pixels, the picture "
      << committed.width() << " x " << committed.height() << remake;
  int differing = 0;
  QRect where;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (drawn.pixel(x, y) != committed.pixel(x, y)) {
        ++differing;
        where |= QRect(x, y, 1, 1);
      }
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differ from (" << where.left() << "," << where.top()
                          << ") to (" << where.right() << "," << where.bottom() << ")" << remake;
}

TEST(WindowPicture, WritesTheWindowWithAStageOpened) {
  const char* target = std::getenv("QUILLMERE_WINDOW_PICTURE");
  if (target == nullptr) GTEST_SKIP() << "QUILLMERE_WINDOW_PICTURE is not set";
  const char* stage = std::getenv("QUILLMERE_WINDOW_STAGE");
  const QImage picture = DrawWindow(stage != nullptr ? std::string(stage) : kDemoStage);
  ASSERT_TRUE(picture.save(QString::fromLocal8Bit(target), "PNG"));
}

}  // namespace
}  // namespace quillmere::testing
