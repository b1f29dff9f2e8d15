// The application: runs the main window modally; the program ends when it closes.
#pragma once

#include <QApplication>

namespace quillmere {

class CQuillmereApp : public QApplication {
  Q_OBJECT

 public:
  CQuillmereApp(int& argc, char** argv);

  // Runs the main window until it closes, then returns false: the program ends without a message
  // loop of its own.
  bool InitInstance();

 private:
  // The file named on the command line ("quillmere FILE"), or an empty text.
  QString StartupFile() const;
};

}  // namespace quillmere
