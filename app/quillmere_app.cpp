#include "app/quillmere_app.h"

#include "app/main_dlg.h"
#include "platform/dialog_units.h"
#include "platform/services.h"
#include "platform/translations.h"

#include <QCommandLineParser>
#include <QTimer>

namespace quillmere {

CQuillmereApp::CQuillmereApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(platform::kApplicationName));
  setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
  setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
  // Message boxes and file dialogs draw with the same CJK font as the windows.
  setFont(platform::TemplateWidgetFont("MS UI GOTHIC", 9));
  // Qt's own dialogs and buttons speak Japanese like the windows.
  platform::InstallQtJapanese(*this);
}

QString CQuillmereApp::StartupFile() const {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Stage editor"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The stage file to open."),
                               QStringLiteral("[file]"));
  // --help and --version print and end the program here; an unknown option ends it with a
  // message.
  parser.process(arguments());
  const QStringList files = parser.positionalArguments();
  return files.isEmpty() ? QString() : files.first();
}

bool CQuillmereApp::InitInstance() {
  const QString file = StartupFile();
  platform::QtServices services;
  CMainDlg main_window(services);
  setWindowIcon(main_window.windowIcon());
  if (!file.isEmpty()) {
    // Opened once the window shows, so a refusal's message box has the window as its owner.
    QTimer::singleShot(0, &main_window, main_window.Command([&main_window, file] {
      main_window.OpenStageFile(file);
    }));
  }
  main_window.exec();
  return false;
}

}  // namespace quillmere
