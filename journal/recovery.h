// Reading the journals back: which journals the folder holds, whether one can be restored for a
// stage file as it is opened, replaying it onto the stage as one change, and removing the
// journals that are no longer of use.
#pragma once

#include "document/result.h"
#include "document/stage.h"
#include "journal/hashes.h"
#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "objects/stage_change.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// A journal of the folder, as read.
struct JournalInfo {
  std::string name;  // in the folder
  std::string file;  // its path
  JournalHeader header;
  uint64_t changes = 0;  // the changes it holds (a compacted record counts those folded into it)
  int64_t first_change_ns = 0;
  int64_t last_change_ns = 0;
  bool in_use = false;  // a running editor keeps it
  JournalEnd end = JournalEnd::kComplete;
  std::string problem;  // for a torn or damaged journal, what was found
};

// Every journal of the folder whose header can be read, the newest change first. With
// stage_path, only those of that file (its real path).
std::vector<JournalInfo> ListJournals(const JournalFolder& folder,
                                      const std::optional<std::string>& stage_path = std::nullopt);

// A journal replayed: the changes that bring the stage to where the journal's changes left it.
struct Replay {
  // Redo each in order on the stage; together they are one step of the history (undo them in
  // reverse order to take them back).
  std::vector<StageChange> changes;
  uint64_t restored = 0;  // the journal's changes they hold
  // Empty, or what ended the replay early, in English: a damaged record (the changes after it are
  // not restored) or one that does not fit the stage. A torn last record (the one a crash
  // interrupted) is dropped without a note: it was never done.
  std::string problem;
};

// Replays a journal onto a stage: the stage as its file's bytes were opened (the caller has checked
// the hash, as FindRecovery does). An error when the journal cannot be read or does not fit the
// stage from its first change on.
Result<Replay> ReplayJournal(const JournalFolder& folder, const JournalInfo& journal,
                             const Stage& stage);

// Makes the changes on the stage in order, as a document applies a replay as one step (for a
// caller without one: the command-line tool).
void MakeChanges(Stage& stage, const std::vector<StageChange>& changes);

// Why nothing is offered for a file.
enum class NoRecovery {
  kNone,         // something is offered
  kNoJournal,    // there is no journal of the file
  kFileChanged,  // there are journals of the file, but of other bytes: it changed since
  kInUse,        // the file's journal is being kept by a running editor
  kNothingLeft,  // the journal's changes undo each other
  kUnusable,     // the journal cannot be read or does not fit the stage
};

struct RecoveryLookup {
  std::optional<JournalInfo> journal;  // the journal offered, or the one the reason is about
  std::optional<Replay> replay;        // when something is offered
  NoRecovery reason = NoRecovery::kNoJournal;
  std::string problem;  // kUnusable: what is wrong

  bool offered() const { return replay.has_value(); }
};

// What the folder has to restore for a stage file opened from path: bytes as read, stage as
// decoded. The newest journal kept for exactly those bytes is replayed; a journal a running editor
// keeps is not offered.
RecoveryLookup FindRecovery(const JournalFolder& folder, const std::string& path,
                            std::span<const uint8_t> bytes, const Stage& stage);
// The same with the bytes named by their hash and count.
RecoveryLookup FindRecovery(const JournalFolder& folder, const std::string& path, ContentId bytes,
                            const Stage& stage);

// The reason in English, for the command-line tool: "there is no journal of this file", ...
std::string NoRecoveryText(const RecoveryLookup& lookup);

// Removes a journal whose changes were restored or are not wanted; a journal in use stays.
Status RemoveJournal(const JournalFolder& folder, const JournalInfo& journal);

// Journals and save copies older than this are removed by CleanUpJournals.
inline constexpr int64_t kJournalMaxAgeNs = int64_t{30} * 24 * 3600 * 1000000000;

enum class RemovalReason {
  kOld,       // no change for more than 30 days
  kFileGone,  // its stage file no longer exists
  kLeftOver,  // an unfinished file (a compaction's, a copy's, a journal's header) of a process
              // that ended
};

struct RemovedJournal {
  std::string name;
  std::string stage_path;  // empty when unknown
  RemovalReason reason = RemovalReason::kOld;
};

// Removes the journals and save copies of the folder that are of no more use: older than 30 days
// (by their last change), of a stage file that is gone, or left unfinished by a process that
// ended more than a minute ago. What a running process keeps is never removed. Returns what was
// removed, for one line of the log.
std::vector<RemovedJournal> CleanUpJournals(const JournalFolder& folder, int64_t now_ns);

// A time as the local "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText(int64_t time_ns);

}  // namespace quillmere
