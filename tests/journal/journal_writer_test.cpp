// Writing the journal as the window does: nothing before the first change, a kill loses nothing
// that was written (the writer thread takes each record from the ring within microseconds), every
// record reaches the file in order through a ring that wraps and fills, a close and a save wait for
// the records before them, a save leaves nothing to recover, a failure is told once and editing
// goes on, and nothing is ever written beside the user's file.
#include "journal/journal.h"
#include "journal/recovery.h"
#include "journal_test_support.h"
#include "support/change_history.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace quillmere {
namespace {

using fixture::ChangeHistory;
using fixture::FirstDifference;
using fixture::OpenedStage;
using fixture::StateHome;

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename());
  }
  return names;
}

TEST(JournalWriter, WritesNothingBeforeTheFirstChange) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  journal->Flush();
  EXPECT_EQ(journal->file_path(), "");
  EXPECT_TRUE(Entries(folder.path()).empty());
  journal.reset();
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST(JournalWriter, NamesItsFileAfterTheRealPathAndTheBytes) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  // Opened through a symbolic link and a ".." of its folder: the journal is the file's own.
  const std::string link = home.dir().File("link.dat");
  std::filesystem::create_symlink(opened.path, link);
  std::filesystem::create_directory(home.dir().File("sub"));
  Result<std::unique_ptr<Journal>, JournalError> journal =
      Journal::Start(folder, home.dir().File("sub/../link.dat"), opened.bytes, opened.base);
  ASSERT_TRUE(journal);
  ChangeHistory history(opened.base, 1);
  (*journal)->Append(history.Make(5).change, JournalAction::kApply);
  const std::string name = std::filesystem::path((*journal)->file_path()).filename();
  const std::string real = std::filesystem::canonical(opened.path);
  EXPECT_TRUE(name.starts_with(JournalNamePrefix(real))) << name;
  EXPECT_TRUE(name.ends_with(".journal"));
  const std::vector<JournalInfo> journals = ListJournals(folder, opened.path);
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(journals[0].header.stage_path, real);
  EXPECT_EQ(journals[0].header.stage_size, opened.bytes.size());
  EXPECT_TRUE(journals[0].in_use);
  // The folder holds the journal, and nothing was written beside the stage file.
  EXPECT_EQ(Entries(home.dir().path()),
            (std::set<std::string>{"stage.dat", "link.dat", "sub", "state"}));
}

// Waits until the journal's writer thread sleeps, as it does between a user's changes.
void UntilTheWriterSleeps(const Journal& journal) {
  while (!journal.writer_parked()) std::this_thread::yield();
}

TEST(JournalWriter, AKillAtAnyPointLosesNoChangeWritten) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 5);
  std::vector<fixture::HistoryStep> steps;
  std::vector<Stage> after = {opened.base};
  for (int i = 0; i < 12; ++i) {
    steps.push_back(history.Step());
    after.push_back(history.stage());
  }
  for (std::size_t killed_after = 1; killed_after <= steps.size(); killed_after += 3) {
    const int status = fixture::RunInChild([&] {
      std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
      // Changes one after the other, or each with the writer asleep before it (which it wakes).
      const bool isolated = killed_after % 2 == 0;
      for (std::size_t i = 0; i < killed_after; ++i) {
        if (isolated) UntilTheWriterSleeps(*journal);
        journal->Append(steps[i].change, steps[i].action);
      }
      // Right after the records are written: a kill before could lose the change in flight.
      journal->WaitWritten();
      ::raise(SIGKILL);  // no destructor, no fdatasync waited for
      return 0;
    });
    EXPECT_EQ(status, -1);
    const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
    if (FirstDifference(after[killed_after], opened.base).empty()) continue;
    ASSERT_TRUE(lookup.offered()) << killed_after << ": " << NoRecoveryText(lookup);
    EXPECT_FALSE(lookup.journal->in_use);
    EXPECT_EQ(lookup.replay->restored, killed_after);
    Stage stage = opened.base;
    fixture::RedoAll(stage, lookup.replay->changes);
    EXPECT_EQ(FirstDifference(stage, after[killed_after]), "") << killed_after;
    ASSERT_TRUE(RemoveJournal(folder, *lookup.journal));
  }
}

TEST(JournalWriter, ASaveLeavesNothingToRecoverAndTheNextChangeStartsFromTheSavedBytes) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 9);
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  for (int i = 0; i < 5; ++i) journal->Append(history.Make(i).change, JournalAction::kApply);
  const std::string first = journal->file_path();
  // Saved: the file now holds the changed stage.
  const OpenedStage saved(home.dir(), history.stage());
  journal->MarkSaved(saved.path, saved.bytes, saved.base);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(journal->changes(), 0u);
  EXPECT_EQ(FindRecovery(folder, saved.path, saved.bytes, saved.base).reason,
            NoRecovery::kNoJournal);

  // One more change, and the window closes (Esc): it is offered against the saved bytes.
  const fixture::HistoryStep step = history.Make(5);
  journal->Append(step.change, step.action);
  EXPECT_NE(journal->file_path(), first);
  journal.reset();
  RecoveryLookup lookup = FindRecovery(folder, saved.path, saved.bytes, saved.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, 1u);
  Stage stage = saved.base;
  fixture::RedoAll(stage, lookup.replay->changes);
  Stage expected = saved.base;  // as read back from the saved file, with the change made
  Redo(expected, step.change);
  EXPECT_EQ(FirstDifference(stage, expected), "");

  // Saved again, then closed: nothing is left.
  journal = fixture::StartJournal(folder, saved);
  journal->Append(history.Make(0).change, JournalAction::kApply);
  const OpenedStage saved_again(home.dir(), history.stage());
  journal->MarkSaved(saved_again.path, saved_again.bytes, saved_again.base);
  journal.reset();
  ASSERT_TRUE(RemoveJournal(folder, *lookup.journal));
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST(JournalWriter, DiscardLeavesNothing) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 2);
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  journal->Append(history.Make(1).change, JournalAction::kApply);
  journal->Append(history.UndoLast()->change, JournalAction::kUndo);
  journal->Discard();
  journal.reset();
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST(JournalWriter, AJournalARunningEditorKeepsIsNotOffered) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 4);
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  journal->Append(history.Make(0).change, JournalAction::kApply);
  journal->WaitWritten();
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  EXPECT_FALSE(lookup.offered());
  EXPECT_EQ(lookup.reason, NoRecovery::kInUse);
  EXPECT_FALSE(RemoveJournal(folder, *lookup.journal));
}

TEST(JournalWriter, ChangesThatUndoEachOtherOfferNothing) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 4);
  {
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
    for (uint32_t kind = 0; kind < 6; ++kind) {
      journal->Append(history.Make(kind).change, JournalAction::kApply);
    }
    for (int i = 0; i < 6; ++i) journal->Append(history.UndoLast()->change, JournalAction::kUndo);
  }
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  EXPECT_FALSE(lookup.offered());
  EXPECT_EQ(lookup.reason, NoRecovery::kNothingLeft);
  EXPECT_EQ(NoRecoveryText(lookup), "the 12 changes of its journal undo each other");
}

// Run in a child: RLIMIT_FSIZE makes every write past the limit fail (EFBIG), for root too, as a
// full disk does. The limit lets the header and a few records in.
TEST(JournalWriter, AFailedWriteIsToldOnceAndChangesAreDroppedUntilTheNextSave) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 8);
  std::vector<fixture::HistoryStep> steps;
  std::vector<Stage> after = {opened.base};
  for (uint32_t i = 0; i < 10; ++i) {
    steps.push_back(history.Make(i % 6));
    after.push_back(history.stage());
  }
  const int kept = fixture::RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 900;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
    int errors = 0;
    uint64_t kept_changes = 0;
    for (const fixture::HistoryStep& step : steps) {
      journal->Append(step.change, step.action);
      journal->WaitWritten();  // the write, and its failure, come on the writer thread
      while (std::optional<JournalError> error = journal->TakeError()) {
        ++errors;
        if (error->kind != JournalErrorKind::kCannotWrite || error->error_number != EFBIG) {
          return 100;
        }
        if (!error->message.ends_with("changes are not kept until the next save")) return 101;
      }
      if (errors == 0) kept_changes = journal->changes();
    }
    journal->Flush();
    if (errors != 1 || journal->TakeError()) return 102;
    return static_cast<int>(kept_changes);
  });
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, 10);
  // The records written before the failure are whole, and restore those changes.
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, static_cast<uint64_t>(kept));
  EXPECT_EQ(lookup.replay->problem, "");
  Stage stage = opened.base;
  fixture::RedoAll(stage, lookup.replay->changes);
  EXPECT_EQ(FirstDifference(stage, after[kept]), "");
  ASSERT_TRUE(RemoveJournal(folder, *lookup.journal));

  // After a save the journal is written again.
  const int resumed = fixture::RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 900;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
    for (const fixture::HistoryStep& step : steps) journal->Append(step.change, step.action);
    journal->WaitWritten();
    if (!journal->TakeError()) return 1;
    journal->MarkSaved(opened.path, opened.bytes, opened.base);
    journal->Append(steps[0].change, steps[0].action);
    journal->Flush();
    if (journal->TakeError() || journal->changes() != 1) return 2;
    journal->Discard();
    return 0;
  });
  EXPECT_EQ(resumed, 0);
}

// The same with the records taken from the ring together (the writer held back until all are
// in): the write of the batch fails within it, and the whole records before the failing one stay.
TEST(JournalWriter, AFailedWriteWithinABatchKeepsTheWholeRecordsBeforeIt) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 8);
  std::vector<fixture::HistoryStep> steps;
  std::vector<Stage> after = {opened.base};
  for (uint32_t i = 0; i < 10; ++i) {
    steps.push_back(history.Make(i % 6));
    after.push_back(history.stage());
  }
  const int kept = fixture::RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 900;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::atomic<bool> all_in{false};
    JournalOptions options;
    options.before_write = [&] {
      while (!all_in) std::this_thread::yield();
    };
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened, options);
    for (const fixture::HistoryStep& step : steps) journal->Append(step.change, step.action);
    all_in = true;
    journal->WaitWritten();
    const std::optional<JournalError> error = journal->TakeError();
    if (!error || error->error_number != EFBIG || journal->TakeError()) return 100;
    return static_cast<int>(journal->changes());
  });
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, 10);
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, static_cast<uint64_t>(kept));
  EXPECT_EQ(lookup.replay->problem, "");
  Stage stage = opened.base;
  fixture::RedoAll(stage, lookup.replay->changes);
  EXPECT_EQ(FirstDifference(stage, after[kept]), "");
  ASSERT_TRUE(RemoveJournal(folder, *lookup.journal));
}

TEST(JournalWriter, AFolderTheUserMayNotWriteIsToldOnce) {
  const StateHome home;
  const JournalFolder folder = home.Folder();  // root's, mode 0700
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 8);
  const int status = fixture::RunInChild(
      [&] {
        if (::geteuid() == 0) return 99;
        std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
        journal->Append(history.Make(0).change, JournalAction::kApply);
        journal->Append(history.Make(1).change, JournalAction::kApply);
        journal->WaitWritten();
        const std::optional<JournalError> error = journal->TakeError();
        if (!error || error->kind != JournalErrorKind::kCannotWrite ||
            error->error_number != EACCES) {
          return 1;
        }
        return journal->TakeError() ? 2 : 0;
      },
      true);
  if (status == 99) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Entries(folder.path()).empty());
}

// A change of many cells of the map (a pasted block): its record is larger than a small ring.
fixture::HistoryStep ManyCells(Stage& stage, uint32_t salt, std::size_t count) {
  CellsChange change;
  for (std::size_t i = 0; i < count; ++i) {
    const auto column = static_cast<uint32_t>((i * 7 + salt) % stage.map_width);
    const auto row = static_cast<uint32_t>((i / stage.map_width + salt) % stage.map_height);
    const uint32_t before = *ReadCell(stage, Grid::kMap, column, row);
    const uint32_t after = before ^ (0x01000000u * (1 + salt % 7));
    change.words[0].push_back(CellWord{column, row, before, after});
    static_cast<void>(WriteCell(stage, Grid::kMap, column, row, after));
  }
  return fixture::HistoryStep{StageChange(std::move(change)), JournalAction::kApply};
}

class SmallRing : public ::testing::TestWithParam<std::size_t> {};

// Records that wrap around the ring's end, a ring that is full, and records larger than the ring
// written by the caller itself, between the others: all are in the file, in order, once the
// journal is closed (right after the last change, as Esc closes it).
TEST_P(SmallRing, EveryRecordIsWrittenInOrderByTheClose) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 17);
  JournalOptions options;
  options.ring_bytes = GetParam();
  std::size_t large = 0;
  {
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened, options);
    for (uint32_t i = 0; i < 300; ++i) {
      fixture::HistoryStep step =
          i % 25 == 24 ? ManyCells(history.stage(), i, 40 + i % 60) : history.Step();
      std::vector<uint8_t> record;
      AppendRecord(record, step.action, 0, 0, step.change);
      large += record.size() > GetParam();
      journal->Append(step.change, step.action);
    }
  }
  if (GetParam() <= 1024) {
    EXPECT_GT(large, 0u);
  }
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, 300u);
  EXPECT_EQ(lookup.replay->problem, "");
  Stage stage = opened.base;
  fixture::RedoAll(stage, lookup.replay->changes);
  EXPECT_EQ(FirstDifference(stage, history.stage()), "");
}

INSTANTIATE_TEST_SUITE_P(Bytes, SmallRing, ::testing::Values(64u, 256u, 1024u, 1u << 20));

// A save right after a burst of changes, the writer slow to take them: the records before it are
// written to the old journal, which the save then removes; none of them lands in the saved bytes'
// journal.
TEST(JournalWriter, ASaveWaitsForTheRecordsBeforeIt) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 6);
  JournalOptions options;
  options.ring_bytes = 4096;
  options.before_write = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
  std::vector<fixture::HistoryStep> steps;
  for (int i = 0; i < 400; ++i) steps.push_back(history.Step());
  const OpenedStage saved(home.dir(), history.stage());
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened, options);
  for (const fixture::HistoryStep& step : steps) journal->Append(step.change, step.action);
  journal->MarkSaved(saved.path, saved.bytes, saved.base);
  EXPECT_EQ(journal->file_path(), "");
  EXPECT_EQ(journal->changes(), 0u);
  journal.reset();
  EXPECT_TRUE(Entries(folder.path()).empty());
}

// A change made while the writer sleeps wakes it: its record is written without another change
// coming after it.
TEST(JournalWriter, AnIsolatedChangeWakesTheSleepingWriter) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 3);
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  for (uint64_t i = 1; i <= 3; ++i) {
    UntilTheWriterSleeps(*journal);
    journal->Append(history.Make(static_cast<uint32_t>(i)).change, JournalAction::kApply);
    journal->WaitWritten();
    EXPECT_EQ(journal->changes(), i);
  }
}

}  // namespace
}  // namespace quillmere
