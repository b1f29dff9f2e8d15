// The GUI tests need a QApplication. They run offscreen unless a platform is asked for, so that the
// test listing at build time and CI (which has no display) work alike. The windows keep their
// recovery journals in a state folder of the test program's own, never in the user's.
#include "platform/translations.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string state =
      (std::filesystem::temp_directory_path() / "quillmere-gui-state-XXXXXX").string();
  if (::mkdtemp(state.data()) == nullptr) return 1;
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    // As the program does: Qt's own texts in Japanese.
    quillmere::platform::InstallQtJapanese(app);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(state, ignored);
  return result;
}
