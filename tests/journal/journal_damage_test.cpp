// A journal as a crash or a bad disk leaves it: a last record cut short at any byte (or followed by
// zeros the file system added) is dropped and the others restored; a damaged record before the
// last ends the replay there and says so; and what is not for exactly these bytes of the file is
// never offered.
#include "journal/journal_format.h"
#include "journal/recovery.h"
#include "journal_test_support.h"
#include "support/change_history.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using fixture::ChangeHistory;
using fixture::FirstDifference;
using fixture::OpenedStage;
using fixture::StateHome;

constexpr int kChanges = 6;

// A journal of six changes, one of each kind, closed; with the stage after each change and where
// each record begins and ends in the file.
class DamagedJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    ChangeHistory history(opened_.base, 11);
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder_, opened_);
    after_.push_back(opened_.base);
    for (uint32_t kind = 0; kind < kChanges; ++kind) {
      const fixture::HistoryStep step = history.Make(kind);
      journal->Append(step.change, step.action);
      after_.push_back(history.stage());
    }
    file_ = journal->file_path();
    journal.reset();
    bytes_ = *fixture::SlurpFile(file_);
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    JournalReader reader(fd, bytes_.size());
    ASSERT_TRUE(reader.ReadHeader());
    bounds_.push_back(reader.offset());
    JournalEntry entry;
    while (reader.Next(entry)) bounds_.push_back(reader.offset());
    ::close(fd);
    ASSERT_EQ(bounds_.size(), kChanges + 1u);
  }

  void Replace(const std::vector<uint8_t>& bytes) const {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }

  // What is offered now, checked to give the stage after the first `restored` changes.
  void ExpectRestores(int restored, const std::string& problem, const std::string& what) const {
    const RecoveryLookup lookup = FindRecovery(folder_, opened_.path, opened_.bytes, opened_.base);
    ASSERT_TRUE(lookup.offered()) << what << ": " << NoRecoveryText(lookup);
    EXPECT_EQ(lookup.replay->restored, static_cast<uint64_t>(restored)) << what;
    EXPECT_EQ(lookup.replay->problem, problem) << what;
    Stage stage = opened_.base;
    fixture::RedoAll(stage, lookup.replay->changes);
    EXPECT_EQ(FirstDifference(stage, after_[restored]), "") << what;
  }

  StateHome home_;
  JournalFolder folder_ = home_.Folder();
  OpenedStage opened_{home_.dir(), fixture::MakeRichStage()};
  std::vector<Stage> after_;  // after_[n]: the stage after the first n changes
  std::string file_;
  std::vector<uint8_t> bytes_;
  std::vector<uint64_t> bounds_;  // bounds_[n]: where record n + 1 begins
};

TEST_F(DamagedJournal, ALastRecordCutAtAnyByteIsDroppedAndTheOthersRestored) {
  for (uint64_t cut = bounds_[kChanges - 1]; cut < bounds_[kChanges]; ++cut) {
    Replace(fixture::Truncated(bytes_, cut));
    ExpectRestores(kChanges - 1, "", "cut at " + std::to_string(cut));
  }
}

TEST_F(DamagedJournal, ALastRecordFollowedByTheZerosOfACrashIsDropped) {
  // A file system may keep the file's new length but not its last bytes: they read as zeros.
  for (uint64_t cut : {bounds_[kChanges - 1], bounds_[kChanges - 1] + 3, bounds_[kChanges - 1] + 9,
                       bounds_[kChanges] - 1}) {
    std::vector<uint8_t> bytes = fixture::Truncated(bytes_, cut);
    bytes.resize(bytes_.size() + 4096, 0);
    Replace(bytes);
    ExpectRestores(kChanges - 1, "", "zeros from " + std::to_string(cut));
  }
}

TEST_F(DamagedJournal, AFlippedByteOfAMiddleRecordEndsTheReplayThere) {
  constexpr int kRecord = 3;  // counted from 1
  for (uint64_t at = bounds_[kRecord - 1]; at < bounds_[kRecord]; ++at) {
    std::vector<uint8_t> bytes = bytes_;
    bytes[at] ^= 0x10;
    Replace(bytes);
    const std::string what = "byte " + std::to_string(at);
    const RecoveryLookup lookup = FindRecovery(folder_, opened_.path, opened_.bytes, opened_.base);
    ASSERT_TRUE(lookup.offered()) << what;
    EXPECT_EQ(lookup.replay->restored, kRecord - 1u) << what;
    EXPECT_TRUE(lookup.replay->problem.starts_with("record 3 is damaged"))
        << what << ": " << lookup.replay->problem;
    EXPECT_TRUE(lookup.replay->problem.ends_with("the changes after it are not restored"));
    EXPECT_EQ(lookup.journal->end, JournalEnd::kDamaged) << what;
    Stage stage = opened_.base;
    fixture::RedoAll(stage, lookup.replay->changes);
    EXPECT_EQ(FirstDifference(stage, after_[kRecord - 1]), "") << what;
  }
}

TEST_F(DamagedJournal, ADamagedHeaderOffersNothing) {
  std::vector<uint8_t> bytes = bytes_;
  bytes[20] ^= 1;  // in the stage's hash
  Replace(bytes);
  const RecoveryLookup lookup = FindRecovery(folder_, opened_.path, opened_.bytes, opened_.base);
  EXPECT_FALSE(lookup.offered());
  EXPECT_EQ(lookup.reason, NoRecovery::kNoJournal);
}

TEST_F(DamagedJournal, AFileThatChangedSinceOffersNothingAndSaysWhy) {
  Stage other = opened_.base;
  other.background_id += 1;
  const OpenedStage changed(home_.dir(), other);  // the same path, other bytes
  ASSERT_EQ(changed.path, opened_.path);
  const RecoveryLookup lookup = FindRecovery(folder_, changed.path, changed.bytes, changed.base);
  EXPECT_FALSE(lookup.offered());
  EXPECT_EQ(lookup.reason, NoRecovery::kFileChanged);
  ASSERT_TRUE(lookup.journal);
  EXPECT_EQ(lookup.journal->changes, static_cast<uint64_t>(kChanges));
  const std::string why = NoRecoveryText(lookup);
  EXPECT_TRUE(why.starts_with("its journal (6 changes, the last at ")) << why;
  EXPECT_TRUE(why.ends_with(") was kept for other bytes: the file changed since")) << why;
  // The journal is still there for the bytes it was kept for.
  ExpectRestores(kChanges, "", "the old bytes");
}

TEST_F(DamagedJournal, AJournalForAStageOfOtherCountsOffersNothing) {
  // Bytes that hash alike but decode otherwise cannot happen; a journal still refuses a stage
  // whose counts are not those it began from.
  Stage other = opened_.base;
  other.foes->pop_back();
  const RecoveryLookup lookup = FindRecovery(folder_, opened_.path, opened_.bytes, other);
  EXPECT_FALSE(lookup.offered());
  EXPECT_EQ(lookup.reason, NoRecovery::kUnusable);
  EXPECT_EQ(NoRecoveryText(lookup),
            "its journal cannot be used: it was kept for a stage of another size or with other "
            "record counts");
}

}  // namespace
}  // namespace quillmere
