// The editor started as a program: "quillmere FILE" reads FILE at start.
#include "support/stage_builder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace quillmere::testing {
namespace {

#ifdef QUILLMERE_EDITOR_PATH

// The editor, started offscreen with the arguments; killed when the test ends.
class Editor {
 public:
  // Only launches the program and returns at once, so a caller has to wait on process() before it
  // looks at state, exit code or output. The inherited environment is kept apart from the one
  // variable replaced here.
  explicit Editor(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(QUILLMERE_EDITOR_PATH), arguments);
  }
  ~Editor() {
    // kill() only sends the signal. The wait lets the child end before process_ is destroyed, and
    // it returns at once when the program has already exited.
    process_.kill();
    process_.waitForFinished();
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

// Watches a file for reads; true once some process has read from it, false after the timeout.
bool WaitForRead(int inotify, std::chrono::seconds timeout) {
  // The steady clock keeps the deadline unaffected by changes to the system time.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{inotify, POLLIN, 0};
    // Waiting in slices of 200 ms brings the loop back to its deadline check. A slice without
    // events (0) and a failed poll (-1) are both simply tried again.
    if (::poll(&ready, 1, 200) <= 0) continue;
    // One read can return several events packed together. The alignment is needed because the
    // bytes are then read in place as inotify_event.
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const ssize_t length = ::read(inotify, buffer.data(), buffer.size());
    // Both numbers are signed, so a failed read (-1) skips this loop and polling goes on.
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      if (event->mask & IN_ACCESS) return true;
      // Events vary in size: a 16-byte header, then len bytes of name. For a watch on a file
      // itself len is 0, so the next event starts 16 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

TEST(EditorProgram, OpensTheFileNamedOnItsCommandLine) {
  fixture::TempDir dir;
  const std::string path =
      dir.Write("named.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  const std::string other =
      dir.Write("other.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  // IN_CLOEXEC keeps the descriptor out of the editor started below, and IN_NONBLOCK keeps read()
  // from hanging when no event is queued.
  const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(inotify, 0);
  // Added after the file is written and before the editor starts: inotify reports only what
  // happens once the watch exists, so a later watch could miss the read.
  ASSERT_GE(::inotify_add_watch(inotify, path.c_str(), IN_ACCESS), 0);
  const int other_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(::inotify_add_watch(other_inotify, other.c_str(), IN_ACCESS), 0);

  Editor editor({QString::fromStdString(path)});
  // A started process has not necessarily opened its file yet, hence the separate, longer wait for
  // the read.
  ASSERT_TRUE(editor.process().waitForStarted());
  EXPECT_TRUE(WaitForRead(inotify, std::chrono::seconds(60)));
  // Still running: the window stays open with the stage.
  EXPECT_EQ(editor.process().state(), QProcess::Running);
  EXPECT_FALSE(WaitForRead(other_inotify, std::chrono::seconds(0)));
  ::close(inotify);
  ::close(other_inotify);
}

TEST(EditorProgram, TellsItsVersion) {
  Editor editor({QStringLiteral("--version")});
  ASSERT_TRUE(editor.process().waitForFinished(60000));
  EXPECT_EQ(editor.process().exitCode(), 0);
  // Trimming drops the line end; otherwise the output has to be exactly this text.
  EXPECT_EQ(QString::fromUtf8(editor.process().readAllStandardOutput()).trimmed(),
            QStringLiteral("Quillmere 1.9.0"));
}

TEST(EditorProgram, RefusesAnUnknownOptionInEnglish) {
  Editor editor({QStringLiteral("--bogus")});
  ASSERT_TRUE(editor.process().waitForFinished(60000));
  EXPECT_EQ(editor.process().exitCode(), 1);
  // Qt's own warnings (no XDG_RUNTIME_DIR) may come first.
  const std::string err = editor.process().readAllStandardError().toStdString();
  EXPECT_NE(err.find("Quillmere: Unknown option 'bogus'.\n"), std::string::npos) << err;
}

// The editor asked on a terminal without any display for what it answers there.
struct TerminalCase {
  std::vector<std::string> args;
  std::vector<std::string> expected;  // texts its standard output holds
};

// Shows a failing case as its command line, for example "stage.dat --help ".
void PrintTo(const TerminalCase& c, std::ostream* out) {
  for (const std::string& arg : c.args) *out << arg << ' ';
}

class EditorWithoutDisplay : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(EditorWithoutDisplay, AnswersInEnglishAndExitsWithZero) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Editor is not used here because it would set QT_QPA_PLATFORM again. Removing a variable that
  // is not set does nothing.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_ALL"})
    environment.remove(QString::fromLatin1(name));
  QProcess process;
  process.setProcessEnvironment(environment);
  QStringList arguments;
  for (const std::string& arg : GetParam().args) arguments << QString::fromStdString(arg);
  process.start(QStringLiteral(QUILLMERE_EDITOR_PATH), arguments);
  ASSERT_TRUE(process.waitForFinished(60000));
  const std::string out = process.readAllStandardOutput().toStdString();
  const std::string err = process.readAllStandardError().toStdString();
  // Checked before the exit code, which means something only after a normal exit.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err;
  EXPECT_EQ(process.exitCode(), 0) << err;
  // Stricter than the unknown-option test: even a warning from Qt on standard error fails the
  // case.
  EXPECT_EQ(err, "");
  for (const std::string& text : GetParam().expected) {
    EXPECT_NE(out.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << out;
  }
  // The window speaks Japanese, the terminal English: not one byte beyond ASCII.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) {
    // char may be signed: the byte 0xE3 would then be -29 and pass as less than 0x80. As unsigned
    // char it is 227 and fails.
    return static_cast<unsigned char>(c) < 0x80;
  })) << out;
}

// Each piece is searched for on its own, so neither their order nor the text between them is
// checked. The usage line is split in two, which leaves whatever stands between "Usage: " and "
// [options]" open.
const std::vector<std::string> kHelp = {
    "Usage: ",
    " [options] [file]\n",
    "Stage editor\n",
    "  Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D  copy, cut, paste",
    "  Ctrl+1 ... Ctrl+6 ",
    "  Ctrl+F                          find and lint",
    "  F2                              show or hide the navigator",
    "quillmere-cli recover FILE restores them",
    "Options:\n",
    "  -h, --help ",
    "  --help-all ",
    "  -v, --version ",
    "Displays version information.",
    "Arguments:\n",
    "  file ",
    "The stage file to open."};

// Without a name generator the cases are numbered from 0 in this order, so inserting one renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Terminal, EditorWithoutDisplay,
    ::testing::Values(TerminalCase{{"--version"}, {"Quillmere 1.9.0\n"}},
                      TerminalCase{{"-v"}, {"Quillmere 1.9.0\n"}}, TerminalCase{{"--help"}, kHelp},
                      TerminalCase{{"-h"}, kHelp}, TerminalCase{{"stage.dat", "--help"}, kHelp},
                      // Qt's options stay Qt's: -platform is no run of -p, -l ... and a
                      // -reverse no -v.
                      TerminalCase{{"-platform", "xcb", "--version"}, {"Quillmere 1.9.0\n"}},
                      TerminalCase{{"-reverse", "--help"}, kHelp},
                      // With Qt's own options, those of a GUI application among them.
                      TerminalCase{{"--help-all"},
                                   {"Usage: ", "  --help-all ", "The stage file to open.",
                                    "--platform <platformName[:options]>", "--reverse"}}));

#endif

}  // namespace
}  // namespace quillmere::testing
