/*
 * Finds, replays and removes the recovery journals of a journal folder. FindRecovery goes through
 * a stage file's journals from the latest change back and takes the first that was kept for the
 * same bytes, is not locked and still leaves changes after replay. ReplayJournal only works the
 * changes out; MakeChanges puts them into the stage. File locks tell a journal in use from one
 * left behind, and both ways of removing a file unlink it while holding its exclusive lock.
 */
#include "journal/recovery.h"

#include "document/text_format.h"
#include "journal/change_fold.h"
#include "journal/hashes.h"
#include "journal/in_place_save.h"
#include "journal/journal.h"
#include "journal/journal_error.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

namespace {

// Unfinished files younger than this may still be on their way (made, not yet locked).
constexpr int64_t kLeftOverAgeNs = int64_t{60} * 1000000000;

// Owns a descriptor, or a negative value from a failed open. Closing it also drops the flock taken
// through it, so a lock lasts as long as the File.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// O_NOFOLLOW refuses a symbolic link as the name itself, and O_NONBLOCK keeps the open from
// waiting on a FIFO. Callers check for a negative result.
int OpenInFolder(const JournalFolder& folder, const std::string& name) {
  return ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Tries a shared lock without waiting, which fails while another open of the file holds an
// exclusive one. Any other failure counts as locked too. On success the shared lock stays until
// the descriptor is closed.
bool Locked(int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) != 0; }

int64_t ModifiedNs(const struct stat& info) {
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

// The journal's header and, reading every record, its changes and their times.
std::optional<JournalInfo> ReadInfo(const JournalFolder& folder, const std::string& name) {
  File file(OpenInFolder(folder, name));
  struct stat info {};
  // The size read here becomes the reader's limit, so records appended to a journal in use after
  // this point are not read.
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  JournalReader reader(file.get(), static_cast<uint64_t>(info.st_size));
  Result<JournalHeader> header = reader.ReadHeader();
  if (!header) return std::nullopt;
  JournalInfo journal;
  journal.name = name;
  journal.file = folder.File(name);
  journal.header = std::move(*header);
  journal.in_use = Locked(file.get());
  JournalEntry entry;
  while (reader.Next(entry)) {
    // A compacted record stands for many changes and brings its own first and last times. Followed
    // by two plain records, one of 40 changes gives a count of 42, the first time from the net
    // change and the last from the final record.
    if (const auto* net = std::get_if<NetChange>(&entry.body)) {
      journal.changes += net->changes;
      journal.first_change_ns = net->first_ns;
      journal.last_change_ns = net->last_ns;
      continue;
    }
    if (journal.changes == 0) journal.first_change_ns = entry.time_ns;
    journal.last_change_ns = entry.time_ns;
    ++journal.changes;
  }
  journal.end = reader.end();
  journal.problem = reader.problem();
  return journal;
}

}  // namespace

std::vector<JournalInfo> ListJournals(const JournalFolder& folder,
                                      const std::optional<std::string>& stage_path) {
  // Without a path the prefix is empty, which every name starts with, so all journals are listed.
  const std::string real_path = stage_path ? RealPathOf(*stage_path) : std::string();
  const std::string prefix = stage_path ? JournalNamePrefix(real_path) : std::string();
  std::vector<JournalInfo> journals;
  for (const std::string& name : folder.Names(".journal")) {
    if (!name.starts_with(prefix)) continue;
    std::optional<JournalInfo> journal = ReadInfo(folder, name);
    // The name's prefix only spares reading other files; the path in the header decides whether
    // the journal belongs to the stage file.
    if (!journal || (stage_path && journal->header.stage_path != real_path)) continue;
    journals.push_back(std::move(*journal));
  }
  // The latest change comes first, the order FindRecovery relies on; equal times fall back to the
  // name so that the order is fixed.
  std::sort(journals.begin(), journals.end(), [](const JournalInfo& a, const JournalInfo& b) {
    return a.last_change_ns != b.last_change_ns ? a.last_change_ns > b.last_change_ns
                                                : a.name < b.name;
  });
  return journals;
}

// Folds the records into one net change and turns that into changes against the stage, which is
// left as it is. A stage with other facts, or a file or header that cannot be read, refuses the
// whole journal; a bad record further on only ends the replay, keeping what came before and saying
// so in problem.
Result<Replay> ReplayJournal(const JournalFolder& folder, const JournalInfo& journal,
                             const Stage& stage) {
  const std::optional<StageFacts> facts = FactsOf(stage);
  if (!facts || !(*facts == journal.header.facts)) {
    return JournalRefused("it was kept for a stage of another size or with other record counts");
  }
  File file(OpenInFolder(folder, journal.name));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    return JournalRefused("it cannot be opened: " + SystemCauseText(errno));
  }
  JournalReader reader(file.get(), static_cast<uint64_t>(info.st_size));
  if (Result<JournalHeader> header = reader.ReadHeader(); !header)
    return JournalRefused(header.message());
  ChangeFold fold(*facts);
  Replay replay;
  JournalEntry entry;
  while (reader.Next(entry)) {
    const bool added =
        std::holds_alternative<NetChange>(entry.body)
            ? fold.Add(std::get<NetChange>(entry.body))
            : fold.Add(std::get<StageChange>(entry.body), entry.action, entry.time_ns);
    if (!added) {
      replay.problem = Format(
          "record %llu does not fit the stage; the changes after it are not "
          "restored",
          static_cast<unsigned long long>(reader.records()));
      break;
    }
  }
  // A torn last record is not reported as a problem. A record that did not fit has already set its
  // own text, which is kept.
  if (replay.problem.empty() && reader.end() == JournalEnd::kDamaged) {
    replay.problem = reader.problem() + "; the changes after it are not restored";
  }
  Result<std::vector<StageChange>> changes = ChangesFromNet(stage, fold.Net());
  if (!changes) return JournalRefused("it does not fit the stage: " + changes.message());
  replay.changes = std::move(*changes);
  replay.restored = fold.changes();
  return replay;
}

// The changes build on one another in order, and the stage must be in the state the replay was
// worked out against.
void MakeChanges(Stage& stage, const std::vector<StageChange>& changes) {
  for (const StageChange& change : changes) Redo(stage, change);
}

RecoveryLookup FindRecovery(const JournalFolder& folder, const std::string& path,
                            std::span<const uint8_t> bytes, const Stage& stage) {
  return FindRecovery(folder, path, ContentIdOf(bytes), stage);
}

// When no journal can be used, the reason that got furthest is reported: kNothingLeft over
// kUnusable, then kInUse, kFileChanged and kNoJournal. A journal in use followed by an older one
// that cannot be replayed therefore ends as kUnusable.
RecoveryLookup FindRecovery(const JournalFolder& folder, const std::string& path, ContentId bytes,
                            const Stage& stage) {
  const uint64_t hash = bytes.hash;
  std::vector<JournalInfo> journals = ListJournals(folder, path);
  RecoveryLookup lookup;
  lookup.reason = NoRecovery::kNoJournal;
  for (JournalInfo& journal : journals) {
    // The recorded changes start from exactly these bytes, so both hash and size have to match
    // before a replay is tried.
    const bool same_bytes =
        journal.header.stage_hash == hash && journal.header.stage_size == bytes.size;
    if (!same_bytes) {
      if (lookup.reason == NoRecovery::kNoJournal) {
        lookup.reason = NoRecovery::kFileChanged;
        lookup.journal = journal;
      }
      continue;
    }
    if (journal.in_use) {
      if (lookup.reason == NoRecovery::kNoJournal || lookup.reason == NoRecovery::kFileChanged) {
        lookup.reason = NoRecovery::kInUse;
        lookup.journal = journal;
      }
      continue;
    }
    Result<Replay> replay = ReplayJournal(folder, journal, stage);
    if (!replay) {
      // Unlike the two cases above, a later unusable journal replaces an earlier one, so the
      // oldest of several is reported.
      if (lookup.reason != NoRecovery::kNothingLeft) {
        lookup.reason = NoRecovery::kUnusable;
        lookup.problem = replay.message();
        lookup.journal = journal;
      }
      continue;
    }
    // A change applied and then undone leaves nothing to restore, yet older journals are still
    // tried.
    if (replay->changes.empty()) {
      lookup.reason = NoRecovery::kNothingLeft;
      lookup.journal = journal;
      continue;
    }
    lookup.reason = NoRecovery::kNone;
    // An unusable journal seen earlier in the loop may have left its text here.
    lookup.problem.clear();
    lookup.journal = std::move(journal);
    lookup.replay = std::move(*replay);
    return lookup;
  }
  return lookup;
}

std::string NoRecoveryText(const RecoveryLookup& lookup) {
  const auto changes = [&] {
    // The journal is absent for kNoJournal, so the count and the time need a fallback.
    const uint64_t count = lookup.journal ? lookup.journal->changes : 0;
    return Format("%llu change%s", static_cast<unsigned long long>(count), count == 1 ? "" : "s");
  };
  const std::string when = lookup.journal ? LocalTimeText(lookup.journal->last_change_ns) : "";
  switch (lookup.reason) {
    case NoRecovery::kNone:
      return "";
    case NoRecovery::kNoJournal:
      return "there is no journal of this file";
    case NoRecovery::kFileChanged:
      return "its journal (" + changes() + ", the last at " + when +
             ") was kept for other bytes: the file changed since";
    case NoRecovery::kInUse:
      return "its journal is being kept by a running editor";
    case NoRecovery::kNothingLeft:
      return "the " + changes() + " of its journal undo each other";
    case NoRecovery::kUnusable:
      return "its journal cannot be used: " + lookup.problem;
  }
  return "";
}

Status RemoveJournal(const JournalFolder& folder, const JournalInfo& journal) {
  File file(OpenInFolder(folder, journal.name));
  if (file.get() < 0)
    return JournalRefused("Cannot remove " + journal.file + ": " + SystemCauseText(errno));
  // The exclusive lock also fails while another process holds just a shared one, as a listing does
  // while it reads the journal.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    return JournalRefused("Cannot remove " + journal.file + ": a running editor keeps it");
  }
  if (::unlinkat(folder.fd(), journal.name.c_str(), 0) != 0) {
    return JournalRefused("Cannot remove " + journal.file + ": " + SystemCauseText(errno));
  }
  ::fsync(folder.fd());
  return {};
}

// Goes over journals, unfinished compactions and save copies in turn. Each pass hands consider a
// judge that gives a reason to remove the file or nothing to keep it; a file that cannot be
// opened, locked or unlinked is passed over and not reported.
std::vector<RemovedJournal> CleanUpJournals(const JournalFolder& folder, int64_t now_ns) {
  std::vector<RemovedJournal> removed;
  const auto gone = [](const std::string& path) {
    struct stat info {};
    // Only a missing file counts as gone. Another failure, such as a denied permission, keeps the
    // journal.
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
  };
  const auto consider = [&](const std::string& name, const auto& judge) {
    File file(OpenInFolder(folder, name));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    // What a running process keeps is locked; the lock taken here keeps it from taking it while
    // the file goes.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
    // A modification time in the future gives a negative age, which stays below every limit.
    const int64_t age = now_ns - ModifiedNs(info);
    // Filled in by the judge where it knows the path; it stays empty for compactions and
    // unreadable headers.
    std::string stage_path;
    const std::optional<RemovalReason> reason = judge(file.get(), info, age, stage_path);
    if (!reason) return;
    if (::unlinkat(folder.fd(), name.c_str(), 0) == 0) {
      removed.push_back(RemovedJournal{name, stage_path, *reason});
    }
  };
  for (const std::string& name : folder.Names(".journal")) {
    consider(name,
             [&](int fd, const struct stat& info, int64_t age,
                 std::string& stage_path) -> std::optional<RemovalReason> {
               JournalReader reader(fd, static_cast<uint64_t>(info.st_size));
               Result<JournalHeader> header = reader.ReadHeader();
               if (!header) {
                 // Only a crash while the header was written leaves one unreadable.
                 if (age > kLeftOverAgeNs) return RemovalReason::kLeftOver;
                 return std::nullopt;
               }
               stage_path = header->stage_path;
               // Age is tested first, so an old journal whose stage file is also missing is
               // reported as kOld.
               if (age > kJournalMaxAgeNs) return RemovalReason::kOld;
               if (gone(stage_path)) return RemovalReason::kFileGone;
               return std::nullopt;
             });
  }
  for (const std::string& name : folder.Names(".compact")) {
    consider(
        name,
        [&](int, const struct stat&, int64_t age, std::string&) -> std::optional<RemovalReason> {
          // Age alone decides here, since consider has already passed over a file that is locked.
          if (age > kLeftOverAgeNs) return RemovalReason::kLeftOver;
          return std::nullopt;
        });
  }
  for (const SaveCopy& copy : ListSaveCopies(folder)) {
    if (copy.in_use) continue;
    consider(copy.name,
             [&](int, const struct stat&, int64_t age,
                 std::string& stage_path) -> std::optional<RemovalReason> {
               stage_path = copy.stage_path;
               if (!copy.complete) {
                 // The crash came before the file was touched.
                 if (age > kLeftOverAgeNs) return RemovalReason::kLeftOver;
                 return std::nullopt;
               }
               // A complete copy is held to the same limits as a readable journal, not to the
               // short one for left-over files.
               if (age > kJournalMaxAgeNs) return RemovalReason::kOld;
               if (gone(stage_path)) return RemovalReason::kFileGone;
               return std::nullopt;
             });
  }
  // One sync of the folder covers all the unlinks and is skipped when nothing was removed.
  if (!removed.empty()) ::fsync(folder.fd());
  return removed;
}

std::string LocalTimeText(int64_t time_ns) {
  // The division drops the fraction: 1500000000 ns becomes second 1.
  const std::time_t seconds = static_cast<std::time_t>(time_ns / 1000000000);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return "?";
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return "?";
  return text;
}

}  // namespace quillmere
