// The application: runs the main window modally; the program ends when it closes.
#pragma once

#include <QApplication>

#include <optional>

namespace quillmere {

class CQuillmereApp : public QApplication {
  Q_OBJECT

 public:
  CQuillmereApp(int& argc, char** argv);

  // Answers --help, --help-all and --version on the terminal, in English, before any window
  // system is needed (so they work without a display) and returns the exit code; std::nullopt
  // when the command line asks for none of them and the editor is to start.
  static std::optional<int> AnswerInTerminal(int& argc, char** argv);

  // Runs the main window until it closes, then returns false: the program ends without a message
  // loop of its own.
  bool InitInstance();

 private:
  // The file named on the command line ("quillmere FILE"), or an empty text. An unknown option
  // ends the program here with an English message and exit code 1.
  QString StartupFile() const;
};

}  // namespace quillmere
