#include "app/quillmere_app.h"

#include "app/main_dlg.h"
#include "platform/dialog_units.h"
#include "platform/services.h"

namespace quillmere {

CQuillmereApp::CQuillmereApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(platform::kApplicationName));
  setDesktopFileName(QStringLiteral("quillmere"));
  // Message boxes and file dialogs draw with the same CJK font as the windows.
  setFont(platform::TemplateWidgetFont("MS UI GOTHIC", 9));
}

bool CQuillmereApp::InitInstance() {
  platform::QtServices services;
  CMainDlg main_window(services);
  setWindowIcon(main_window.windowIcon());
  main_window.exec();
  return false;
}

}  // namespace quillmere
