// The recovery journal of one open stage: every change applied to it, undone or made again is
// appended to a file in the journal folder before the caller goes on, and made durable
// (fdatasync) by a thread of the journal's own, so no caller waits for the disk. A kill loses
// nothing that was appended; a power cut at most the changes whose fdatasync had not returned.
#pragma once

#include "document/result.h"
#include "document/stage.h"
#include "journal/change_fold.h"
#include "journal/hashes.h"
#include "journal/journal_error.h"
#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "objects/stage_change.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quillmere {

struct JournalOptions {
  // The time of each record and of the header, in nanoseconds since 1970 (UTC); the system clock
  // when empty.
  std::function<int64_t()> now_ns;
  // A journal is compacted when it passes twice its stage's decoded size, but never below this
  // size (a small stage would be compacted every few changes).
  uint64_t compact_floor_bytes = uint64_t{64} << 10;
};

// The system clock in nanoseconds since 1970.
int64_t SystemNowNs();

// The name of a journal file in the folder: 16 hexadecimal digits of the hash of the stage's real
// path, "-", 16 of the hash of its bytes, "-", 8 random ones, ".journal".
std::string JournalFileName(const std::string& real_path, uint64_t stage_hash, uint32_t tag);
// The first 16 digits and the "-": every journal of a stage file begins with them.
std::string JournalNamePrefix(const std::string& real_path);

// The real path of a file (symbolic links and "." and ".." resolved); the path made absolute when
// the file cannot be found.
std::string RealPathOf(const std::string& path);

class Journal {
 public:
  // Keeps a journal for the stage opened from path: bytes as they were read, stage as they were
  // decoded. Nothing is written until the first change. An error (kNoStage) for a stage with an
  // absent array, which no file gives.
  static Result<std::unique_ptr<Journal>, JournalError> Start(const JournalFolder& folder,
                                                              const std::string& path,
                                                              std::span<const uint8_t> bytes,
                                                              const Stage& stage,
                                                              JournalOptions options = {});
  // The same with the bytes named by their hash and count (a file read piece by piece).
  static Result<std::unique_ptr<Journal>, JournalError> Start(const JournalFolder& folder,
                                                              const std::string& path,
                                                              ContentId bytes, const Stage& stage,
                                                              JournalOptions options = {});
  // Makes every record durable and closes the file; a journal that holds changes stays in the
  // folder for recovery.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Appends a change as it was just applied, undone or made again: the change as the history
  // holds it, never the stage. Returns once the record is in the file (written, not yet durable).
  // After a failure (reported once through TakeError) changes are dropped until the next
  // MarkSaved, which starts a new journal.
  void Append(const StageChange& change, JournalAction action);

  // The stage was saved as bytes to path: they are the new base and the journal is clean (its file
  // is removed; the next change starts a new one). Also ends a failure's dropping of changes.
  void MarkSaved(const std::string& path, std::span<const uint8_t> bytes, const Stage& stage);
  void MarkSaved(const std::string& path, ContentId bytes, const Stage& stage);
  // Removes the journal's file: its changes are no longer wanted (the stage is back at its saved
  // state). The next change starts a new file.
  void Discard();

  // The first failure not taken yet: a journal that cannot be created or written, a failed
  // fdatasync, a failed compaction. Each is given once.
  std::optional<JournalError> TakeError();
  // Called on one of the journal's threads after a failure was stored, so that a window can wake
  // itself up to take it (set before the first change). It runs while the journal holds its lock:
  // it must post an event and return, never call the journal.
  void SetErrorNotifier(std::function<void()> notify);

  // Waits until every record is durable and a compaction under way has ended. Tests use it; a
  // caller never needs it.
  void Flush();

  // The journal file's path; empty while there is none.
  std::string file_path() const;
  // Bytes in the journal file.
  uint64_t size() const;
  // Changes since the journal began or was last saved.
  uint64_t changes() const;
  // How often the journal was compacted.
  uint64_t compactions() const;
  // The memory the journal holds between changes (its buffers).
  std::size_t memory_bytes() const;

 private:
  Journal(const JournalFolder& folder, JournalHeader header, JournalOptions options);

  JournalHeader HeaderFor(const std::string& path, ContentId bytes, const StageFacts& facts) const;
  bool CreateFileLocked(std::span<const uint8_t> first_record);
  void FailLocked(JournalError error, bool stop_appending);
  void CloseFileLocked(bool remove);
  uint64_t ThresholdFor(uint64_t compacted_bytes) const;
  void SyncLoop();
  void CompactLoop();
  void Compact();

  JournalFolder folder_;
  JournalOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable sync_wake_;
  std::condition_variable compact_wake_;
  std::condition_variable idle_;
  // Guarded by mutex_:
  JournalHeader header_;
  int fd_ = -1;
  std::string name_;
  uint64_t file_id_ = 0;  // changes whenever fd_ is another file
  uint64_t written_ = 0;
  uint64_t synced_ = 0;
  bool syncing_ = false;
  bool folder_sync_ = false;
  int shadow_fd_ = -1;  // while a compaction takes over: the compacted file, written too
  uint64_t shadow_written_ = 0;
  bool shadow_failed_ = false;
  uint64_t changes_ = 0;
  uint64_t compact_at_ = 0;
  bool compact_requested_ = false;
  bool compacting_ = false;
  uint64_t compactions_ = 0;
  bool dropping_ = false;
  bool stop_ = false;
  std::deque<JournalError> errors_;
  std::function<void()> notify_;

  std::vector<uint8_t> buffer_;  // the caller's record, encoded
  std::thread sync_thread_;
  std::thread compact_thread_;
};

}  // namespace quillmere
