#include "app/quillmere_app.h"

#include "app/main_dlg.h"
#include "platform/dialog_units.h"
#include "platform/services.h"
#include "platform/translations.h"

#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace quillmere {

namespace {

// The editor's command line: [file], --help, --help-all, --version. A word after a single dash is
// one option's name ("-v"), never a run of one-letter options, so that Qt's own options
// ("-reverse", "-platformpluginpath PATH") are not taken for -v or -h before Qt has removed them.
// addHelpOption declares --help-all beside --help.
void DeclareOptions(QCommandLineParser& parser) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Stage editor\n"
      "\n"
      "Keys of the window besides those of its buttons (man quillmere describes them all):\n"
      "  Ctrl+O, Ctrl+S, Ctrl+Shift+S    open, save, save as\n"
      "  Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y  undo, redo\n"
      "  Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D  copy, cut, paste, duplicate the selection\n"
      "  Delete                          delete the selected objects\n"
      "  Arrows, Shift+arrows            move, extend the cell selection on the map\n"
      "  Ctrl+arrows, Alt+arrows         move the selected objects by a cell, a pixel\n"
      "  Enter                           on the map: edit the one selected object\n"
      "  Ctrl+1 ... Ctrl+6               choose the object tab\n"
      "  Ctrl+F                          find and lint\n"
      "  Ctrl+wheel, Ctrl++, Ctrl+-      zoom the map (1 to 64 pixels a cell)\n"
      "  Ctrl+0, Ctrl+9                  16 pixels a cell, the whole map in the view\n"
      "  F2                              show or hide the navigator\n"
      "  Ctrl+G                          go to a cell or an object (the navigator's field)\n"
      "  F1                              about\n"
      "\n"
      "Every change is kept in a recovery journal under $XDG_STATE_HOME/quillmere/journal\n"
      "(~/.local/state/quillmere/journal) until it is saved. Opening the file again after a\n"
      "crash or a close without saving offers the changes with a restore button beside the\n"
      "log; quillmere-cli recover FILE restores them without the window."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The stage file to open."),
                               QStringLiteral("[file]"));
}

void SetIdentity() {
  QCoreApplication::setApplicationName(QString::fromUtf8(platform::kApplicationName));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
}

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

bool Print(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::fwrite(bytes.constData(), 1, bytes.size(), stdout) ==
             static_cast<std::size_t>(bytes.size()) &&
         std::fflush(stdout) == 0;
}

}  // namespace

CQuillmereApp::CQuillmereApp(int& argc, char** argv) : QApplication(argc, argv) {
  SetIdentity();
  setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
  // Message boxes and file dialogs draw with the same CJK font as the windows.
  setFont(platform::TemplateWidgetFont("MS UI GOTHIC", 9));
}

std::optional<int> CQuillmereApp::AnswerInTerminal(int& argc, char** argv) {
  QCommandLineParser parser;
  DeclareOptions(parser);
  // Qt's own options ("-platform NAME") are still among the arguments here, so an unknown option
  // is no error yet: the editor's start reads the arguments again once Qt has taken its own.
  static_cast<void>(parser.parse(ArgumentsOf(argc, argv)));
  const bool help = parser.isSet(QStringLiteral("help"));
  const bool help_all = !help && parser.isSet(QStringLiteral("help-all"));
  // As Qt answers them: the version before the help.
  if (parser.isSet(QStringLiteral("version"))) {
    SetIdentity();
    return Print(QCoreApplication::applicationName() + QLatin1Char(' ') +
                 QCoreApplication::applicationVersion() + QLatin1Char('\n'))
               ? 0
               : 1;
  }
  if (help) {
    // The help's usage line names the program as it was called, which needs an application, but
    // not one of the window system.
    const QCoreApplication application(argc, argv);
    return Print(parser.helpText()) ? 0 : 1;
  }
  if (help_all) {
    // Qt's options are those of a GUI application; the "minimal" platform needs no display and
    // opens no window. Qt prints the help and ends the program with exit code 0.
    // Its start-up warnings (no XDG_RUNTIME_DIR) would only stand before the help.
    qputenv("QT_QPA_PLATFORM", "minimal");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QApplication application(argc, argv);
    SetIdentity();
    QCommandLineParser full;
    DeclareOptions(full);
    full.process(application);
  }
  return std::nullopt;
}

QString CQuillmereApp::StartupFile() const {
  QCommandLineParser parser;
  DeclareOptions(parser);
  // An unknown option ends the program here with Qt's message, in English as every text on the
  // terminal is (the Japanese translations are installed after this).
  parser.process(arguments());
  const QStringList files = parser.positionalArguments();
  return files.isEmpty() ? QString() : files.first();
}

bool CQuillmereApp::InitInstance() {
  const QString file = StartupFile();
  // Qt's own dialogs and buttons speak Japanese like the windows.
  platform::InstallQtJapanese(*this);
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
