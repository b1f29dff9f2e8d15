// The copy that covers a save written in place (here: a file with a second hard link, which a
// rename would split from its other name): there from before the first byte is written until the
// file is synced; a crash before the write leaves the old file and the copy goes at the next open;
// a crash in the middle leaves a file of neither, which the copy finishes.
#include "journal/in_place_save.h"

#include "document/file_io.h"
#include "journal/hashes.h"
#include "journal_test_support.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using fixture::StateHome;

std::vector<uint8_t> Pattern(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

class InPlaceSave : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = home_.dir().Write("stage.dat", old_);
    std::filesystem::create_hard_link(path_, other_name_);
  }

  std::vector<uint8_t> FileBytes() const { return *fixture::SlurpFile(path_); }

  StateHome home_;
  JournalFolder folder_ = home_.Folder();
  std::vector<uint8_t> old_ = Pattern(300000, 1);
  std::vector<uint8_t> new_ = Pattern(350000, 2);
  std::string path_;
  std::string other_name_ = home_.dir().File("other-name.dat");
};

TEST_F(InPlaceSave, KeepsACopyFromBeforeTheFirstByteUntilTheFileIsWritten) {
  InPlaceSaveGuard guard(folder_);
  std::vector<SaveCopy> during;
  std::vector<uint8_t> file_during;
  guard.after_copy = [&] {
    during = ListSaveCopies(folder_);
    file_during = FileBytes();
  };
  ASSERT_TRUE(SaveFileSafely(path_, new_, &guard));
  EXPECT_EQ(guard.error(), std::nullopt);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(during[0].complete);
  EXPECT_TRUE(during[0].in_use);
  EXPECT_TRUE(during[0].old_known);
  EXPECT_EQ(during[0].old_hash, ContentHash(old_));
  EXPECT_EQ(during[0].new_hash, ContentHash(new_));
  EXPECT_EQ(during[0].stage_path, std::filesystem::canonical(path_).string());
  EXPECT_EQ(file_during, old_);
  // Written in place: both names still lead to the one file, which holds the new bytes.
  EXPECT_EQ(FileBytes(), new_);
  EXPECT_EQ(*fixture::SlurpFile(other_name_), new_);
  EXPECT_TRUE(ListSaveCopies(folder_).empty());
}

TEST_F(InPlaceSave, AFileWithOneNameIsRenamedOverAndNeedsNoCopy) {
  std::filesystem::remove(other_name_);
  InPlaceSaveGuard guard(folder_);
  bool copied = false;
  guard.after_copy = [&] { copied = true; };
  ASSERT_TRUE(SaveFileSafely(path_, new_, &guard));
  EXPECT_FALSE(copied);
  EXPECT_EQ(FileBytes(), new_);
}

TEST_F(InPlaceSave, AKillBeforeTheWriteLeavesTheOldFileAndTheCopyGoesAtTheNextOpen) {
  const int status = fixture::RunInChild([&] {
    InPlaceSaveGuard guard(folder_);
    guard.after_copy = [] { ::raise(SIGKILL); };
    static_cast<void>(SaveFileSafely(path_, new_, &guard));
    return 1;
  });
  ASSERT_EQ(status, -1);
  EXPECT_EQ(FileBytes(), old_);
  ASSERT_EQ(ListSaveCopies(folder_).size(), 1u);
  EXPECT_EQ(FindInterruptedSave(folder_, path_, old_), std::nullopt);
  EXPECT_TRUE(ListSaveCopies(folder_).empty());
}

TEST_F(InPlaceSave, AFileHalfWrittenIsFoundUnderEitherNameAndFinished) {
  for (const std::string* opened : {&path_, &other_name_}) {
    const int status = fixture::RunInChild([&] {
      InPlaceSaveGuard guard(folder_);
      // The crash comes when half the new bytes are in the file.
      guard.after_copy = [&] {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (::pwrite(fd, new_.data(), new_.size() / 2, 0) < 0) _exit(2);
        ::raise(SIGKILL);
      };
      static_cast<void>(SaveFileSafely(path_, new_, &guard));
      return 1;
    });
    ASSERT_EQ(status, -1);
    const std::vector<uint8_t> torn = FileBytes();
    ASSERT_NE(torn, old_);
    ASSERT_NE(torn, new_);
    const std::optional<SaveCopy> copy = FindInterruptedSave(folder_, *opened, torn);
    ASSERT_TRUE(copy) << *opened;
    EXPECT_EQ(copy->new_size, new_.size());
    EXPECT_FALSE(copy->in_use);
    Result<std::vector<uint8_t>> content = ReadSaveCopy(folder_, *copy);
    ASSERT_TRUE(content);
    EXPECT_EQ(*content, new_);
    ASSERT_TRUE(FinishInterruptedSave(folder_, *copy));
    EXPECT_EQ(FileBytes(), new_);
    EXPECT_EQ(*fixture::SlurpFile(other_name_), new_);
    EXPECT_TRUE(ListSaveCopies(folder_).empty());
    ASSERT_TRUE(SaveFileSafely(path_, old_));
  }
}

TEST_F(InPlaceSave, ACopyOfAFileReplacedSinceIsNotUsed) {
  const int status = fixture::RunInChild([&] {
    InPlaceSaveGuard guard(folder_);
    guard.after_copy = [&] {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (::pwrite(fd, new_.data(), 100, 0) < 0) _exit(2);
      ::raise(SIGKILL);
    };
    static_cast<void>(SaveFileSafely(path_, new_, &guard));
    return 1;
  });
  ASSERT_EQ(status, -1);
  // Another program put a file of its own under the name since.
  const std::vector<uint8_t> theirs = Pattern(1000, 9);
  home_.dir().Write("theirs.dat", theirs);
  std::filesystem::rename(home_.dir().File("theirs.dat"), path_);
  EXPECT_EQ(FindInterruptedSave(folder_, path_, theirs), std::nullopt);
  EXPECT_EQ(FileBytes(), theirs);
  EXPECT_TRUE(ListSaveCopies(folder_).empty());
}

TEST_F(InPlaceSave, ASaveThatCannotKeepACopyGoesOnWithoutOne) {
  // The state folder's name is taken by a file: no journal folder can be made.
  home_.dir().Write("not-a-folder", {});
  ::setenv("XDG_STATE_HOME", home_.dir().File("not-a-folder").c_str(), 1);
  InPlaceSaveGuard guard;
  ASSERT_TRUE(SaveFileSafely(path_, new_, &guard));
  ASSERT_TRUE(guard.error());
  EXPECT_EQ(guard.error()->kind, JournalErrorKind::kFolderNotMade);
  EXPECT_EQ(FileBytes(), new_);
}

// The file opened is hashed only when the folder holds a copy of a save of it, once however many
// copies there are; no hash to be had finds nothing and keeps the copy.
TEST_F(InPlaceSave, HashesTheFileOnlyForACopyOfIt) {
  int hashed = 0;
  const auto id_of = [&](std::optional<ContentId> id) {
    return [&hashed, id] {
      ++hashed;
      return id;
    };
  };
  EXPECT_EQ(FindInterruptedSave(folder_, path_, id_of(ContentIdOf(old_))), std::nullopt);
  EXPECT_EQ(hashed, 0);

  const int status = fixture::RunInChild([&] {
    InPlaceSaveGuard guard(folder_);
    guard.after_copy = [&] {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (::pwrite(fd, new_.data(), 100, 0) < 0) _exit(2);
      ::raise(SIGKILL);
    };
    static_cast<void>(SaveFileSafely(path_, new_, &guard));
    return 1;
  });
  ASSERT_EQ(status, -1);
  const std::vector<uint8_t> torn = FileBytes();
  // Another file, never saved in place, needs no hash.
  const std::string unrelated = home_.dir().Write("unrelated.dat", old_);
  EXPECT_EQ(FindInterruptedSave(folder_, unrelated, id_of(ContentIdOf(old_))), std::nullopt);
  EXPECT_EQ(hashed, 0);

  EXPECT_EQ(FindInterruptedSave(folder_, path_, id_of(std::nullopt)), std::nullopt);
  EXPECT_EQ(hashed, 1);
  ASSERT_EQ(ListSaveCopies(folder_).size(), 1u);

  const std::optional<SaveCopy> copy =
      FindInterruptedSave(folder_, path_, id_of(ContentIdOf(torn)));
  EXPECT_EQ(hashed, 2);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->new_hash, ContentHash(new_));
  const std::optional<SaveCopy> by_id = FindInterruptedSave(folder_, path_, ContentIdOf(torn));
  ASSERT_TRUE(by_id);
  EXPECT_EQ(by_id->name, copy->name);
}

}  // namespace
}  // namespace quillmere
