// The editor: one window, run until it closes.
#include "app/quillmere_app.h"

int main(int argc, char** argv) {
  quillmere::CQuillmereApp app(argc, argv);
  app.InitInstance();
  return 0;
}
