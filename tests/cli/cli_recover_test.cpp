// recover, run as the user runs it: a journal written with the core as the window writes one is
// restored to the bytes the changes give; what cannot be restored is said, with exit code 1; an
// interrupted save written in place is finished; and SIGKILL at any moment of such a save leaves,
// after recover, the old stage or the new one.
#include "cli_run.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "journal/in_place_save.h"
#include "journal/journal.h"
#include "journal/journal_folder.h"
#include "journal/recovery.h"
#include "support/change_history.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using fixture::ChangeHistory;
using fixture::CliRun;
using fixture::RunCli;

// The folder the program under test keeps its journals in (RunCli's XDG_STATE_HOME).
JournalFolder FolderOf(const fixture::TempDir& dir) {
  Result<JournalFolder, JournalError> folder = JournalFolder::Open(dir.File("state"));
  if (!folder) {
    ADD_FAILURE() << folder.message();
    std::abort();
  }
  return *folder;
}

// A stage file and a session of changes to it journalled as the window journals them, then
// closed without a save; expected holds the bytes a save would have written.
struct Session {
  explicit Session(const fixture::TempDir& dir, uint32_t seed = 21, int steps = 80)
      : base(fixture::Canonicalised(fixture::MakeRichStage())),
        bytes(fixture::BuildStageFile(base)),
        path(dir.Write("stage.dat", bytes)) {
    const JournalFolder folder = FolderOf(dir);
    ChangeHistory history(base, seed);
    Result<std::unique_ptr<Journal>, JournalError> journal =
        Journal::Start(folder, path, bytes, base);
    EXPECT_TRUE(journal);
    for (int i = 0; i < steps; ++i) {
      const fixture::HistoryStep step = history.Step();
      (*journal)->Append(step.change, step.action);
    }
    expected = *WriteStage(history.stage());
  }

  Stage base;
  std::vector<uint8_t> bytes;
  std::string path;
  std::vector<uint8_t> expected;
};

TEST(CliRecover, RestoresTheJournalToTheBytesTheChangesGive) {
  fixture::TempDir dir;
  const Session session(dir);
  ASSERT_NE(session.expected, session.bytes);

  // Into another file first: the stage file and its journal stay.
  const CliRun into = RunCli(dir, {"recover", session.path, "-o", dir.File("out.dat")});
  EXPECT_EQ(into.exit_code, 0) << into.err;
  EXPECT_EQ(into.err, "");
  EXPECT_TRUE(into.out.starts_with(session.path + ": restored 80 changes made from ")) << into.out;
  EXPECT_TRUE(into.out.ends_with(" into " + dir.File("out.dat") + "\n")) << into.out;
  EXPECT_EQ(*fixture::SlurpFile(dir.File("out.dat")), session.expected);
  EXPECT_EQ(*fixture::SlurpFile(session.path), session.bytes);

  const CliRun piped = RunCli(dir, {"recover", session.path, "-o", "-"});
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(std::vector<uint8_t>(piped.out.begin(), piped.out.end()), session.expected);

  // Over the stage file: the journal has done its work and goes.
  const CliRun over = RunCli(dir, {"recover", session.path});
  EXPECT_EQ(over.exit_code, 0) << over.err;
  EXPECT_TRUE(over.out.starts_with(session.path + ": restored 80 changes made from "));
  EXPECT_EQ(*fixture::SlurpFile(session.path), session.expected);
  EXPECT_TRUE(ListJournals(FolderOf(dir)).empty());

  const CliRun again = RunCli(dir, {"recover", session.path});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, session.path + ": nothing to recover: there is no journal of this file\n");
}

TEST(CliRecover, SaysWhyNothingIsRecoveredForAFileThatChanged) {
  fixture::TempDir dir;
  const Session session(dir);
  const CliRun set = RunCli(dir, {"set", session.path, "--background", "999"});
  ASSERT_EQ(set.exit_code, 0) << set.err;
  const CliRun recover = RunCli(dir, {"recover", session.path});
  EXPECT_EQ(recover.exit_code, 1);
  EXPECT_TRUE(recover.err.starts_with(
      session.path + ": nothing to recover: its journal (80 changes, the last at "))
      << recover.err;
  EXPECT_TRUE(recover.err.ends_with(") was kept for other bytes: the file changed since\n"));
}

TEST(CliRecover, ListsTheJournalsWithTheirFilesTimesAndCounts) {
  fixture::TempDir dir;
  const CliRun none = RunCli(dir, {"recover", "--list"});
  EXPECT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out, "no journals in " + dir.File("state") + "/quillmere/journal\n");

  const Session session(dir);
  const std::vector<JournalInfo> journals = ListJournals(FolderOf(dir));
  ASSERT_EQ(journals.size(), 1u);
  const CliRun list = RunCli(dir, {"recover", "--list"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(list.out, std::filesystem::canonical(session.path).string() + ": 80 changes from " +
                          LocalTimeText(journals[0].first_change_ns) + " to " +
                          LocalTimeText(journals[0].last_change_ns) + ", opened " +
                          LocalTimeText(journals[0].header.opened_ns) + " (" + journals[0].file +
                          ")\n");
}

TEST(CliRecover, RefusesWrongUse) {
  fixture::TempDir dir;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"recover"},
                                             {"recover", "a.dat", "--list"},
                                             {"recover", "--list", "-o", "x"},
                                             {"recover", "-"}}) {
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 2) << args.size();
    EXPECT_TRUE(
        run.err.starts_with("usage: quillmere-cli recover STAGE [-o OUT] | recover --list\n"))
        << run.err;
  }
}

// A stage file with a second hard link, whose save is written in place, and the new stage saved
// over it: every cell differs, so a file written part of the way is neither.
struct LinkedStage {
  LinkedStage(const fixture::TempDir& dir, uint32_t width, uint32_t height)
      : base(fixture::MakeBlankStage(width, height)),
        old_bytes(fixture::BuildStageFile(base)),
        path(dir.Write("stage.dat", old_bytes)) {
    std::filesystem::create_hard_link(path, dir.File("second-name.dat"));
    Stage changed = base;
    for (uint32_t& cell : *changed.map_cells) cell = 0x01000800;
    for (SubMap& submap : changed.submaps) {
      for (uint32_t& cell : *submap.cells) cell = 0x12345678;
    }
    for (uint16_t& cell : *changed.epmap_cells) cell = 3;
    changed.background_id = 999;
    new_bytes = *WriteStage(changed);
    new_path = dir.Write("new.dat", new_bytes);
  }

  Stage base;
  std::vector<uint8_t> old_bytes;
  std::string path;
  std::vector<uint8_t> new_bytes;
  std::string new_path;  // the new stage as a file of its own, for roundtrip to copy
};

TEST(CliRecover, FinishesASaveWrittenInPlaceThatWasInterrupted) {
  fixture::TempDir dir;
  const LinkedStage stage(dir, 40, 30);
  const JournalFolder folder = FolderOf(dir);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InPlaceSaveGuard guard(folder);
    guard.after_copy = [&] {
      const int fd = ::open(stage.path.c_str(), O_WRONLY | O_CLOEXEC);
      // Into the map's cells, the first part that differs.
      if (::pwrite(fd, stage.new_bytes.data(), 200, 0) < 0) _exit(2);
      ::raise(SIGKILL);
    };
    static_cast<void>(SaveFileSafely(stage.path, stage.new_bytes, &guard));
    _exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<uint8_t> torn = *fixture::SlurpFile(stage.path);
  ASSERT_NE(torn, stage.old_bytes);
  const CliRun listed = RunCli(dir, {"recover", "--list"});
  EXPECT_TRUE(listed.out.starts_with(std::filesystem::canonical(stage.path).string() +
                                     ": a save of " + std::to_string(stage.new_bytes.size()) +
                                     " bytes written in place from "))
      << listed.out;

  const CliRun into = RunCli(dir, {"recover", stage.path, "-o", dir.File("out.dat")});
  EXPECT_EQ(into.exit_code, 0) << into.err;
  EXPECT_EQ(*fixture::SlurpFile(dir.File("out.dat")), stage.new_bytes);
  EXPECT_EQ(*fixture::SlurpFile(stage.path), torn);

  const CliRun over = RunCli(dir, {"recover", stage.path});
  EXPECT_EQ(over.exit_code, 0) << over.err;
  EXPECT_TRUE(over.out.starts_with(stage.path + ": finished the save of ")) << over.out;
  EXPECT_EQ(*fixture::SlurpFile(stage.path), stage.new_bytes);
  EXPECT_EQ(*fixture::SlurpFile(dir.File("second-name.dat")), stage.new_bytes);
  EXPECT_TRUE(ListSaveCopies(folder).empty());
}

// Starts quillmere-cli roundtrip from the new stage over the stage file in a process of its own;
// its pid.
pid_t StartSave(const fixture::TempDir& dir, const LinkedStage& stage) {
  const std::string state = dir.File("state");
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(QUILLMERE_CLI_PATH, QUILLMERE_CLI_PATH, "roundtrip", stage.new_path.c_str(),
            stage.path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int64_t ModifiedNs(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

TEST(CliRecover, AfterASigkillAtAnyMomentOfASaveInPlaceGivesTheOldOrTheNewStage) {
  fixture::TempDir dir;
  // Large enough (about 6 MB) that its write in place takes a while.
  const LinkedStage stage(dir, 600, 600);
  // How long a whole save takes here, so that half the kills fall anywhere in it.
  const auto start = std::chrono::steady_clock::now();
  const pid_t whole = StartSave(dir, stage);
  int status = 0;
  ::waitpid(whole, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(*fixture::SlurpFile(stage.path), stage.new_bytes);

  std::mt19937 random(7);
  int old_seen = 0, new_seen = 0, torn_seen = 0;
  for (int round = 0; round < 24; ++round) {
    ASSERT_TRUE(SaveFileSafely(stage.path, stage.old_bytes));
    const int64_t unwritten = ModifiedNs(stage.path);
    const pid_t child = StartSave(dir, stage);
    int64_t delay = 0;
    if (round % 2 == 0) {
      delay = std::uniform_int_distribution<int64_t>(0, duration.count())(random);
    } else {
      // The other half aimed at the write itself: once the file's time says it has begun.
      while (ModifiedNs(stage.path) == unwritten && ::waitpid(child, &status, WNOHANG) == 0) {
      }
      delay = std::uniform_int_distribution<int64_t>(0, 400)(random);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    const std::vector<uint8_t> left = *fixture::SlurpFile(stage.path);
    if (left == stage.old_bytes) {
      ++old_seen;
    } else if (left == stage.new_bytes) {
      ++new_seen;
    } else {
      ++torn_seen;
    }
    const CliRun recover = RunCli(dir, {"recover", stage.path});
    const std::vector<uint8_t> after = *fixture::SlurpFile(stage.path);
    EXPECT_TRUE(after == stage.old_bytes || after == stage.new_bytes)
        << "round " << round << " after " << delay << " us: " << recover.err;
    EXPECT_EQ(*fixture::SlurpFile(dir.File("second-name.dat")), after);
    if (left != stage.old_bytes && left != stage.new_bytes) {
      EXPECT_EQ(recover.exit_code, 0) << recover.err;
      EXPECT_EQ(after, stage.new_bytes);
    }
  }
  std::printf("killed with the file old %d, new %d, half-written %d times\n", old_seen, new_seen,
              torn_seen);
  EXPECT_TRUE(ListSaveCopies(FolderOf(dir)).empty());
}

}  // namespace
}  // namespace quillmere
