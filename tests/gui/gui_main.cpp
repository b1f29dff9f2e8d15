// The GUI tests need a QApplication. They run offscreen unless a platform is asked for, so that the
// test listing at build time and CI (which has no display) work alike.
#include "platform/translations.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program does: Qt's own texts in Japanese.
  quillmere::platform::InstallQtJapanese(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
