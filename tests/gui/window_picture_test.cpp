// Writes a picture of the main window for the documentation; skipped unless
// QUILLMERE_WINDOW_PICTURE names the file to write. QUILLMERE_WINDOW_STAGE names the stage to open
// (default: a small stage built here).
#include "window_harness.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quillmere::testing {
namespace {

TEST(WindowPicture, WritesTheWindowWithAStageOpened) {
  const char* target = std::getenv("QUILLMERE_WINDOW_PICTURE");
  if (target == nullptr) GTEST_SKIP() << "QUILLMERE_WINDOW_PICTURE is not set";
  WindowHarness harness;
  if (const char* stage = std::getenv("QUILLMERE_WINDOW_STAGE")) {
    harness.OpenPath(stage);
  } else {
    harness.Open("rich.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  }
  ASSERT_TRUE(harness.services.messages.empty());
  harness.window->show();
  QApplication::processEvents();
  ASSERT_TRUE(harness.window->grab().save(QString::fromLocal8Bit(target)));
}

}  // namespace
}  // namespace quillmere::testing
