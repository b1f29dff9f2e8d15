// What the journal tests share: a state folder of the test's own (XDG_STATE_HOME points into a
// fresh temporary folder for the test's life, so no test reads or writes the user's journals), a
// stage file opened as the window opens one, and running code as an unprivileged user.
#pragma once

#include "document/stage.h"
#include "journal/journal.h"
#include "journal/journal_folder.h"
#include "journal/recovery.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillmere::fixture {

class StateHome {
 public:
  StateHome() {
    // Reachable by the unprivileged user of the permission cases.
    ::chmod(dir_.path().c_str(), 0755);
    if (const char* old = std::getenv("XDG_STATE_HOME")) old_ = old;
    ::setenv("XDG_STATE_HOME", dir_.File("state").c_str(), 1);
  }
  ~StateHome() {
    if (old_) {
      ::setenv("XDG_STATE_HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;

  const TempDir& dir() const { return dir_; }
  std::string path() const { return dir_.File("state"); }
  // The journal folder, opened as the window opens it.
  JournalFolder Folder() const {
    Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
    if (!folder) {
      ADD_FAILURE() << folder.message();
      std::abort();
    }
    return *folder;
  }

 private:
  TempDir dir_;
  std::optional<std::string> old_;
};

// A stage file on disk and the stage its bytes decode to, as the window holds them after opening.
struct OpenedStage {
  explicit OpenedStage(const TempDir& dir, const Stage& stage,
                       const std::string& name = "stage.dat")
      : base(Canonicalised(stage)), bytes(BuildStageFile(base)), path(dir.Write(name, bytes)) {}

  Stage base;
  std::vector<uint8_t> bytes;
  std::string path;
};

inline std::unique_ptr<Journal> StartJournal(const JournalFolder& folder, const OpenedStage& opened,
                                             JournalOptions options = {}) {
  Result<std::unique_ptr<Journal>, JournalError> journal =
      Journal::Start(folder, opened.path, opened.bytes, opened.base, std::move(options));
  if (!journal) {
    ADD_FAILURE() << journal.message();
    std::abort();
  }
  return std::move(*journal);
}

// The unprivileged account of the permission cases: "nobody" (65534 where it is missing).
struct Account {
  uid_t uid = 65534;
  gid_t gid = 65534;
};

inline Account NobodyAccount() {
  if (const passwd* entry = ::getpwnam("nobody")) return Account{entry->pw_uid, entry->pw_gid};
  return Account{};
}

// Runs body in a child process, as the unprivileged account when as_nobody and the tests run as
// root; the child's exit code (body's result), or -1 when it did not exit by itself.
inline int RunInChild(const std::function<int()>& body, bool as_nobody = false) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (as_nobody && ::geteuid() == 0) {
      const Account nobody = NobodyAccount();
      if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody.gid, nobody.gid, nobody.gid) != 0 ||
          ::setresuid(nobody.uid, nobody.uid, nobody.uid) != 0)
        _exit(99);
    }
    _exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillmere::fixture
