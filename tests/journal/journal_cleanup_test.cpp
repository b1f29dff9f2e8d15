// The cleanup at start: journals and save copies older than 30 days, of a stage file that is gone,
// or left unfinished by a process that ended are removed, and said so; what a running editor
// keeps, and what may still be on its way, stays.
#include "journal/in_place_save.h"
#include "journal/recovery.h"
#include "journal_test_support.h"
#include "support/change_history.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {
namespace {

using fixture::ChangeHistory;
using fixture::OpenedStage;
using fixture::StateHome;

// Puts one journal or save copy into a fresh folder for each case, runs CleanUpJournals on it, and
// checks that the file is removed for the expected reason or left alone. The file is made by the
// journal's own code, then cut short or renamed where the kind asks for it. Its modification time
// is set back only after that, since cutting a file renews the time. The same clock reading dates
// the file and is passed to the cleanup, so the ages are exact and nothing has to wait.
constexpr int64_t kDayNs = int64_t{24} * 3600 * 1000000000;

void SetModified(const std::string& path, int64_t time_ns) {
  // utimensat takes the access time first and the modification time second; both get the same
  // value. It wants whole seconds and a remainder below one second: 1500000001 ns becomes 1 s and
  // 500000001 ns.
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(time_ns / 1000000000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(time_ns % 1000000000);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// kLiveJournal is still open during the cleanup, kUnreadableJournal is cut to 30 bytes,
// kCompaction is a journal under a ".compact" name, and kHalfCopy is a save copy cut to 200 bytes.
enum class Kind { kJournal, kLiveJournal, kUnreadableJournal, kCompaction, kSaveCopy, kHalfCopy };

struct CleanupCase {
  const char* name;
  Kind kind;
  int64_t age_ns;   // since the file was last written
  bool stage_gone;  // the stage file removed
  // Without a value, the file must still be there after the cleanup.
  std::optional<RemovalReason> removed;
};

class Cleanup : public ::testing::TestWithParam<CleanupCase> {};

TEST_P(Cleanup, RemovesWhatIsOfNoMoreUse) {
  const CleanupCase& c = GetParam();
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 1);
  // Declared outside the switch so that a live journal stays open until the test ends, and after
  // home and folder so that it is closed before they go.
  std::unique_ptr<Journal> live;
  std::string name;
  switch (c.kind) {
    case Kind::kJournal:
    case Kind::kLiveJournal:
    case Kind::kUnreadableJournal:
    case Kind::kCompaction: {
      live = fixture::StartJournal(folder, opened);
      live->Append(history.Make(0).change, JournalAction::kApply);
      live->Flush();
      name = std::filesystem::path(live->file_path()).filename();
      // The live case leaves here with its journal open; the others close theirs first, so that
      // what is cut or renamed below belongs to nobody.
      if (c.kind == Kind::kLiveJournal) break;
      live.reset();
      if (c.kind == Kind::kUnreadableJournal) {
        // A crash while the header was being written.
        std::filesystem::resize_file(folder.File(name), 30);
      } else if (c.kind == Kind::kCompaction) {
        std::filesystem::rename(folder.File(name), folder.File(name + ".compact"));
        // The later steps find the file by name, so the name has to follow the rename.
        name += ".compact";
      }
      break;
    }
    case Kind::kSaveCopy:
    case Kind::kHalfCopy: {
      // A save written in place that a crash interrupted after its copy was made.
      std::filesystem::create_hard_link(opened.path, home.dir().File("second-name.dat"));
      // The second hard link makes SaveFileSafely write in place and so keep a copy. The kill
      // comes once the copy is made, before the stage file changes. A status of -1 tells of that
      // kill; 1 would mean that the save ran to its end.
      const int status = fixture::RunInChild([&] {
        InPlaceSaveGuard guard(folder);
        guard.after_copy = [] { ::raise(SIGKILL); };
        std::vector<uint8_t> bytes = opened.bytes;
        // One byte more, so that the content being saved differs from what the file holds.
        bytes.push_back(0);
        static_cast<void>(SaveFileSafely(opened.path, bytes, &guard));
        return 1;
      });
      ASSERT_EQ(status, -1);
      const std::vector<std::string> copies = folder.Names(".inplace");
      ASSERT_EQ(copies.size(), 1u);
      name = copies[0];
      if (c.kind == Kind::kHalfCopy) std::filesystem::resize_file(folder.File(name), 200);
      break;
    }
  }
  const int64_t now = SystemNowNs();
  SetModified(folder.File(name), now - c.age_ns);
  if (c.stage_gone) {
    std::filesystem::remove(opened.path);
    // A journal case has no second name; remove then returns false and throws nothing.
    std::filesystem::remove(home.dir().File("second-name.dat"));
  }

  const std::vector<RemovedJournal> removed = CleanUpJournals(folder, now);
  if (c.removed) {
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].name, name);
    EXPECT_EQ(removed[0].reason, *c.removed);
    EXPECT_FALSE(std::filesystem::exists(folder.File(name)));
    // These two kinds are not held to a stage path. A half copy is: its first 200 bytes must still
    // be enough to name the stage.
    if (c.kind != Kind::kUnreadableJournal && c.kind != Kind::kCompaction) {
      // The stage may be gone by now, and canonical would throw for a missing file where
      // weakly_canonical does not.
      EXPECT_EQ(removed[0].stage_path, std::filesystem::weakly_canonical(opened.path).string());
    }
  } else {
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.File(name)));
  }
}

// Ages of 29 and 31 days stand on either side of the 30-day limit, and 0 and 120 seconds on either
// side of the grace given to unfinished files. A missing stage counts at age 0 already, while an
// open journal stays although it is both old and without its stage. The int64_t factor keeps 120 *
// 1000000000 from overflowing an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cleanup,
    ::testing::Values(
        CleanupCase{"Old", Kind::kJournal, 31 * kDayNs, false, RemovalReason::kOld},
        CleanupCase{"NotYetOld", Kind::kJournal, 29 * kDayNs, false, std::nullopt},
        CleanupCase{"StageGone", Kind::kJournal, 0, true, RemovalReason::kFileGone},
        CleanupCase{"LiveOldAndGone", Kind::kLiveJournal, 40 * kDayNs, true, std::nullopt},
        CleanupCase{"UnreadableLeftOver", Kind::kUnreadableJournal, 120 * int64_t{1000000000},
                    false, RemovalReason::kLeftOver},
        CleanupCase{"UnreadableJustMade", Kind::kUnreadableJournal, 0, false, std::nullopt},
        CleanupCase{"CompactionLeftOver", Kind::kCompaction, 120 * int64_t{1000000000}, false,
                    RemovalReason::kLeftOver},
        CleanupCase{"CompactionUnderWay", Kind::kCompaction, 0, false, std::nullopt},
        CleanupCase{"SaveCopyOld", Kind::kSaveCopy, 31 * kDayNs, false, RemovalReason::kOld},
        CleanupCase{"SaveCopyOfAGoneFile", Kind::kSaveCopy, 0, true, RemovalReason::kFileGone},
        CleanupCase{"SaveCopyKept", Kind::kSaveCopy, 2 * kDayNs, false, std::nullopt},
        CleanupCase{"HalfCopyLeftOver", Kind::kHalfCopy, 120 * int64_t{1000000000}, false,
                    RemovalReason::kLeftOver},
        CleanupCase{"HalfCopyJustMade", Kind::kHalfCopy, 0, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere
