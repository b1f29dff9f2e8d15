// The editor: one window, run until it closes.
#include "app/quillmere_app.h"

int main(int argc, char** argv) {
  // --help and --version are answered without a display.
  if (const std::optional<int> answered = quillmere::CQuillmereApp::AnswerInTerminal(argc, argv))
    return *answered;
  quillmere::CQuillmereApp app(argc, argv);
  app.InitInstance();
  return 0;
}
