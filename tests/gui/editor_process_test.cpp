// The editor started as a program: "quillmere FILE" reads FILE at start.
#include "support/stage_builder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace quillmere::testing {
namespace {

#ifdef QUILLMERE_EDITOR_PATH

// The editor, started offscreen with the arguments; killed when the test ends.
class Editor {
 public:
  explicit Editor(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral(QUILLMERE_EDITOR_PATH), arguments);
  }
  ~Editor() {
    process_.kill();
    process_.waitForFinished();
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

// Watches a file for reads; true once some process has read from it, false after the timeout.
bool WaitForRead(int inotify, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{inotify, POLLIN, 0};
    if (::poll(&ready, 1, 200) <= 0) continue;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const ssize_t length = ::read(inotify, buffer.data(), buffer.size());
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      if (event->mask & IN_ACCESS) return true;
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
  const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(inotify, 0);
  ASSERT_GE(::inotify_add_watch(inotify, path.c_str(), IN_ACCESS), 0);
  const int other_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(::inotify_add_watch(other_inotify, other.c_str(), IN_ACCESS), 0);

  Editor editor({QString::fromStdString(path)});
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
  EXPECT_EQ(QString::fromUtf8(editor.process().readAllStandardOutput()).trimmed(),
            QStringLiteral("Quillmere 1.9.0"));
}

#endif

}  // namespace
}  // namespace quillmere::testing
