// Reading whole files and saving them safely: refusals name the file and the cause, and a failed
// save leaves the old file as it was and no temporary file behind.
#include "document/file_io.h"

#include "document/stage_layout.h"
#include "support/error_of.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', 0, 0xFF};

TEST(ReadWholeFile, ReadsEveryByte) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(fixture::MakeRichStage());
  const auto read = ReadWholeFile(dir.Write("a.dat", bytes));
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(*read, bytes);
  const auto empty = ReadWholeFile(dir.Write("empty.dat", {}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Nothing that is not a regular stage file is opened for reading, so a FIFO without a writer or
// an endless device refuses at once (a blocking open would hang this test).
TEST(ReadWholeFile, RefusesWhatIsNoReadableFileNamingItAndTheCause) {
  fixture::TempDir dir;
  const std::string big = dir.File("big.dat");
  // A sparse file one byte over the limit costs no disk space.
  dir.Write("big.dat", {});
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxStageBytes) + 1), 0);
  const std::string at_limit = dir.File("at_limit.dat");
  dir.Write("at_limit.dat", {});
  ASSERT_EQ(::truncate(at_limit.c_str(), static_cast<off_t>(kMaxStageBytes)), 0);
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  auto refused = [](ErrorKind kind, FileKind file_kind) {
    return Error{.kind = kind, .file_kind = file_kind};
  };
  const struct {
    std::string path;
    Error error;  // without the action and the path
    std::string cause;
  } cases[] = {
      {dir.File("missing.dat"), Error{.kind = ErrorKind::kCannotOpen, .error_number = ENOENT},
       "No such file or directory"},
      {dir.File("missing/x.dat"), Error{.kind = ErrorKind::kCannotOpen, .error_number = ENOENT},
       "No such file or directory"},
      {dir.path(), refused(ErrorKind::kNotRegularFile, FileKind::kDirectory),
       "it is a directory, not a regular file"},
      {"/dev/null", refused(ErrorKind::kNotRegularFile, FileKind::kCharacterDevice),
       "it is a character device, not a regular file"},
      {"/dev/zero", refused(ErrorKind::kNotRegularFile, FileKind::kCharacterDevice),
       "it is a character device, not a regular file"},
      {dir.File("pipe"), refused(ErrorKind::kNotRegularFile, FileKind::kFifo),
       "it is a FIFO (named pipe), not a regular file"},
      {big,
       Error{.kind = ErrorKind::kFileTooLarge, .size = kMaxStageBytes + 1, .limit = kMaxStageBytes},
       "the file has 268435457 bytes, more than the 256 MiB a stage file may have"},
  };
  for (const auto& c : cases) {
    const auto read = ReadWholeFile(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.message(), "Cannot read " + c.path + ": " + c.cause);
    EXPECT_EQ(read.error(), OnFile(c.error, FileAction::kRead, c.path)) << c.path;
  }
  // The limit itself is read.
  const auto read = ReadWholeFile(at_limit);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(read->size(), kMaxStageBytes);
}

TEST(SaveFileSafely, CreatesAndReplacesKeepingPermissions) {
  fixture::TempDir dir;
  const std::string target = dir.File("stage.dat");
  EXPECT_EQ(fixture::ErrorOf(SaveFileSafely(target, kOld)), std::nullopt);
  EXPECT_EQ(fixture::SlurpFile(target), kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  EXPECT_EQ(fixture::ErrorOf(SaveFileSafely(target, kNew)), std::nullopt);
  EXPECT_EQ(fixture::SlurpFile(target), kNew);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"stage.dat"}));
}

TEST(SaveFileSafely, SavesThroughASymbolicLink) {
  fixture::TempDir dir;
  const std::string real = dir.Write("real.dat", kOld);
  fs::create_symlink("real.dat", dir.File("link.dat"));
  EXPECT_EQ(fixture::ErrorOf(SaveFileSafely(dir.File("link.dat"), kNew)), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir.File("link.dat")));
  EXPECT_EQ(fixture::SlurpFile(real), kNew);
}

TEST(SaveFileSafely, FailureLeavesTheOldFileAndNoTemporaryFile) {
  fixture::TempDir dir;
  const std::string old_file = dir.Write("old.dat", kOld);
  dir.Write("plain", kOld);
  fs::create_directory(dir.File("folder"));
  const struct {
    std::string path;
    std::string cause;
  } cases[] = {
      {dir.File("folder"), "it is a directory, not a regular file"},
      {dir.File("missing/stage.dat"), "No such file or directory"},
      {dir.File("plain/stage.dat"), "Not a directory"},
  };
  const std::set<std::string> before = Entries(dir.path());
  for (const auto& c : cases) {
    EXPECT_EQ(fixture::ErrorOf(SaveFileSafely(c.path, kNew)),
              "Cannot save " + c.path + ": " + c.cause);
    EXPECT_EQ(Entries(dir.path()), before) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_TRUE(fs::is_empty(dir.File("folder")));
  EXPECT_EQ(fixture::SlurpFile(old_file), kOld);
}

// A write that fails half-way (the file size limit of the process stops it, also for the
// super-user) removes the temporary file and keeps the old one.
TEST(SaveFileSafely, FailedWriteLeavesTheOldFileUntouched) {
  fixture::TempDir dir;
  const std::string target = dir.Write("stage.dat", kOld);
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 2;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto result = fixture::ErrorOf(SaveFileSafely(target, kNew));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, "Cannot save " + target + ": File too large");
  EXPECT_EQ(fixture::SlurpFile(target), kOld);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"stage.dat"}));
}

}  // namespace
}  // namespace quillmere
