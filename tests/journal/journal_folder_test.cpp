// Where the journals live: $XDG_STATE_HOME/quillmere/journal (else ~/.local/state/...), made with
// mode 0700 whatever the umask, and refused when it is a symbolic link, not a folder, or another
// user's.
#include "journal/journal_folder.h"

#include "journal_test_support.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

using fixture::StateHome;

// lstat looks at the path itself, so a symbolic link reports its own mode and not its target's.
// The mask keeps the setuid, setgid and sticky bits as well, so a folder of mode 01700 does not
// pass for 0700. When lstat fails, the zeroed struct gives mode 0, which matches no expected mode
// either.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets an environment variable for a scope (or unsets it with nullptr).
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  // Holds nothing when the variable was not set, so the destructor unsets it again and does not
  // leave it set to an empty string.
  std::optional<std::string> old_;
};

TEST(JournalFolder, IsMadeWithMode0700WhateverTheUmask) {
  const StateHome home;
  // A umask of 0 takes no bits away, so a folder created with a wider mode would show it below.
  // The mask belongs to the whole process; it is put back before the first ASSERT, which could
  // leave the test early.
  const mode_t umask = ::umask(0);
  Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
  ::umask(umask);
  ASSERT_TRUE(folder) << folder.message();
  EXPECT_EQ(folder->path(), home.path() + "/quillmere/journal");
  EXPECT_EQ(ModeOf(home.path()), 0700u);
  EXPECT_EQ(ModeOf(home.path() + "/quillmere"), 0700u);
  EXPECT_EQ(ModeOf(home.path() + "/quillmere/journal"), 0700u);
}

TEST(JournalFolder, NarrowsAWiderFolderOfTheUsersTo0700) {
  const StateHome home;
  std::filesystem::create_directories(home.path() + "/quillmere/journal");
  ::chmod((home.path() + "/quillmere").c_str(), 0755);
  ::chmod((home.path() + "/quillmere/journal").c_str(), 0777);
  ASSERT_TRUE(JournalFolder::OpenDefault());
  EXPECT_EQ(ModeOf(home.path() + "/quillmere"), 0700u);
  EXPECT_EQ(ModeOf(home.path() + "/quillmere/journal"), 0700u);
}

struct RefusalCase {
  const char* name;
  // A path below home.path(), and the one the refusal must name.
  const char* replaced;  // "quillmere" or "quillmere/journal"
  const char* by;        // "link" or "file"
  JournalErrorKind kind;
};

class RefusedFolder : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedFolder, IsRefusedAndNothingIsWrittenThrough) {
  const StateHome home;
  const RefusalCase& c = GetParam();
  const std::string elsewhere = home.dir().File("elsewhere");
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(home.path() + "/quillmere");
  const std::string replaced = home.path() + "/" + c.replaced;
  // Clears the place for the link or file. For "quillmere" this removes the empty folder just
  // made; for "quillmere/journal" there is nothing there yet, and remove just returns false.
  std::filesystem::remove(replaced);
  if (std::string(c.by) == "link") {
    // The link leads to a real, writable folder, so opening through it would succeed if links were
    // followed.
    std::filesystem::create_directory_symlink(elsewhere, replaced);
  } else {
    // Write takes a path relative to home.dir(), so this hits `replaced` only as long as
    // home.path() is the "state" folder in it.
    ASSERT_FALSE(home.dir().Write("state/" + std::string(c.replaced), {}).empty());
  }
  Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, c.kind);
  // The error names the level at fault: with "quillmere" replaced, the path ends there and not in
  // "/quillmere/journal".
  EXPECT_EQ(folder.error().path, replaced);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFolder,
    ::testing::Values(
        RefusalCase{"JournalLink", "quillmere/journal", "link", JournalErrorKind::kFolderIsLink},
        RefusalCase{"QuillmereLink", "quillmere", "link", JournalErrorKind::kFolderIsLink},
        RefusalCase{"JournalFile", "quillmere/journal", "file", JournalErrorKind::kFolderNotFolder},
        RefusalCase{"QuillmereFile", "quillmere", "file", JournalErrorKind::kFolderNotFolder}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalFolder, RefusesAFolderOfAnotherUser) {
  const StateHome home;
  std::filesystem::create_directories(home.path() + "/quillmere/journal");
  const fixture::Account nobody = fixture::NobodyAccount();
  // Giving a folder to another user takes root, so this part is left out for other users.
  if (::geteuid() == 0) {
    // Root is refused another user's folder too: it would write journals the owner can change.
    ASSERT_EQ(::chown((home.path() + "/quillmere/journal").c_str(), nobody.uid, nobody.gid), 0);
    Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, JournalErrorKind::kFolderForeign);
    EXPECT_EQ(folder.error().owner, nobody.uid);
    EXPECT_EQ(folder.error().message, "Cannot keep a recovery journal in " + home.path() +
                                          "/quillmere/journal: it belongs to another user (uid " +
                                          std::to_string(nobody.uid) + ")");
    // Given back to root, so that uid 0 is the one foreign owner the child below can meet.
    ASSERT_EQ(::chown((home.path() + "/quillmere/journal").c_str(), 0, 0), 0);
  }
  // An unprivileged user whose state folder holds root's quillmere folder.
  ASSERT_EQ(::chown(home.path().c_str(), nobody.uid, nobody.gid), 0);
  ::chmod((home.path() + "/quillmere").c_str(), 0755);
  // The lambda's result comes back as the status: 0 for the expected refusal, 1 if the folder
  // opened, 2 for another error or owner, 99 if the child still runs as root.
  const int status = fixture::RunInChild(
      [] {
        if (::geteuid() == 0) return 99;
        Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
        if (folder) return 1;
        if (folder.error().kind != JournalErrorKind::kFolderForeign || folder.error().owner != 0) {
          return 2;
        }
        return 0;
      },
      true);
  // The skip leaves the test here, so the second child is not run either.
  if (status == 99) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(status, 0);
  // Once the folders are the user's own, the user's journal folder opens.
  std::filesystem::remove_all(home.path() + "/quillmere");
  // Here 1 means the folder was refused, 2 that it is missing or not the child's own, and 3 that
  // its mode is not 0700. The child can create the folders because home.path() was given to nobody
  // above.
  const int own = fixture::RunInChild(
      [&] {
        Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
        if (!folder) return 1;
        struct stat info {};
        if (::stat(folder->path().c_str(), &info) != 0 || info.st_uid != ::geteuid()) return 2;
        return (info.st_mode & 07777) == 0700 ? 0 : 3;
      },
      true);
  EXPECT_EQ(own, 0);
}

// Each case has its own block, so its variables are restored before the next one sets them.
TEST(StateHomePath, FollowsXdgStateHomeElseHome) {
  const fixture::TempDir dir;
  {
    const EnvironmentVariable state("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(StateHomePath(), "/somewhere/state");
  }
  {
    // A relative XDG_STATE_HOME is to be ignored.
    const EnvironmentVariable state("XDG_STATE_HOME", "relative/state");
    // The slash at the end of HOME must not be doubled in the result.
    const EnvironmentVariable home("HOME", "/home/someone/");
    EXPECT_EQ(StateHomePath(), "/home/someone/.local/state");
  }
  {
    const EnvironmentVariable state("XDG_STATE_HOME", nullptr);
    // HOME is a temporary folder because OpenDefault really creates folders below it, here
    // including .local and state.
    const EnvironmentVariable home("HOME", dir.path().c_str());
    EXPECT_EQ(StateHomePath(), dir.path() + "/.local/state");
    Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
    ASSERT_TRUE(folder) << folder.message();
    EXPECT_EQ(folder->path(), dir.path() + "/.local/state/quillmere/journal");
  }
  {
    // Without HOME the user database names the home folder.
    const EnvironmentVariable state("XDG_STATE_HOME", "");
    const EnvironmentVariable home("HOME", nullptr);
    const std::optional<std::string> path = StateHomePath();
    ASSERT_TRUE(path);
    // The home folder depends on the account running the test, so just the end of the path is
    // compared.
    EXPECT_TRUE(path->ends_with("/.local/state")) << *path;
  }
}

}  // namespace
}  // namespace quillmere
