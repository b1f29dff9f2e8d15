// The recovery journal of one open stage: every change applied to it, undone or made again is
// encoded by the caller into a ring in memory (no lock, no system call), which a writer thread of
// the journal's own writes to a file in the journal folder; a sync thread makes it durable
// (fdatasync). No caller waits for the disk. A kill loses at most the records not yet taken from
// the ring (microseconds' worth: the change in flight); a power cut at most those whose fdatasync
// had not returned.
#pragma once

#include "document/result.h"
#include "document/stage.h"
#include "journal/change_fold.h"
#include "journal/hashes.h"
#include "journal/journal_error.h"
#include "journal/journal_folder.h"
#include "journal/journal_format.h"
#include "journal/journal_ring.h"
#include "objects/stage_change.h"

#include <atomic>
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
  // The time of each record and of the header, in nanoseconds since 1970 (UTC); the system's
  // coarse clock (CoarseNowNs) when empty.
  std::function<int64_t()> now_ns;
  // A journal is compacted when it passes twice its stage's decoded size, but never below this
  // size (a small stage would be compacted every few changes).
  uint64_t compact_floor_bytes = uint64_t{64} << 10;
  // The bytes of the ring between the caller and the writer thread (a power of two); a record
  // larger than the ring is written by the caller itself.
  std::size_t ring_bytes = std::size_t{1} << 20;
  // Called on the writer thread before it writes what it took from the ring: tests hold the
  // writer back with it.
  std::function<void()> before_write;
};

// The system clock in nanoseconds since 1970.
int64_t SystemNowNs();
// The same to the last clock tick (a few milliseconds): what a record's time needs, read in a few
// nanoseconds.
int64_t CoarseNowNs();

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
  // Writes every record appended, makes it durable and closes the file; a journal that holds
  // changes stays in the folder for recovery.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Appends a change as it was just applied, undone or made again: the change as the history
  // holds it, never the stage. Returns once the record is in the journal's ring, which the writer
  // thread writes to the file within microseconds; a ring that is full is waited for, and a record
  // larger than the ring is written before the call returns. After a failure (reported once
  // through TakeError) changes are dropped until the next MarkSaved, which starts a new journal.
  void Append(const StageChange& change, JournalAction action);
  // Waits until every record appended before the call is written to the file (or dropped after a
  // failure): a kill from then on loses none of them. Closing the journal, a save and the
  // accessors below wait for it themselves.
  void WaitWritten() const;

  // The stage was saved as bytes to path: they are the new base and the journal is clean (its file
  // is removed once every earlier record is written; the next change starts a new one). Also ends
  // a failure's dropping of changes.
  void MarkSaved(const std::string& path, std::span<const uint8_t> bytes, const Stage& stage);
  void MarkSaved(const std::string& path, ContentId bytes, const Stage& stage);
  // Removes the journal's file: its changes are no longer wanted (the stage is back at its saved
  // state). The next change starts a new file.
  void Discard();

  // The first failure not taken yet: a journal that cannot be created or written, a failed
  // fdatasync, a failed compaction. Each is given once. A write fails on the writer thread: its
  // failure is there once WaitWritten has returned.
  std::optional<JournalError> TakeError();
  // Called on one of the journal's threads after a failure was stored, so that a window can wake
  // itself up to take it (set before the first change). It runs while the journal holds its lock:
  // it must post an event and return, never call the journal.
  void SetErrorNotifier(std::function<void()> notify);

  // Waits until every record is durable and a compaction under way has ended. Tests use it; a
  // caller never needs it.
  void Flush();

  // As of every change appended before the call (each waits for WaitWritten):
  // the journal file's path; empty while there is none.
  std::string file_path() const;
  // Bytes in the journal file.
  uint64_t size() const;
  // Changes since the journal began or was last saved.
  uint64_t changes() const;
  // Whether the writer thread sleeps, waiting for a record (the next append wakes it).
  bool writer_parked() const;
  // How often the journal was compacted.
  uint64_t compactions() const;
  // The memory the journal holds between changes (its buffers).
  std::size_t memory_bytes() const;

 private:
  Journal(const JournalFolder& folder, JournalHeader header, JournalOptions options);

  JournalHeader HeaderFor(const std::string& path, ContentId bytes, const StageFacts& facts) const;
  // Writes whole sealed records, given as one piece or two (the second following the first):
  // to the file (made with its header when there is none) and to a compaction's file. Returns
  // whether a compaction is due.
  bool WriteRecordsLocked(std::span<const uint8_t> first, std::span<const uint8_t> second);
  bool CreateFileLocked(std::span<const uint8_t> first, std::span<const uint8_t> second);
  void WriteLoop();
  // Writes the records pending in the ring and gives their bytes back.
  void WritePending();
  void WakeWriter();
  void WakeCaller() const;
  // Spins a little, then sleeps until the writer thread has taken bytes up to position end.
  void WaitTaken(uint64_t end) const;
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

  // The caller's side: its record, encoded, and the records put since the journal began or was
  // saved.
  std::vector<uint8_t> record_;
  uint64_t appended_ = 0;
  JournalRing ring_;
  // 1 while the thread sleeps in wait(1); whoever finds it 1 sets it 0 and wakes the thread.
  std::atomic<uint32_t> writer_parked_{0};
  mutable std::atomic<uint32_t> caller_parked_{0};
  std::atomic<bool> writer_stop_{false};

  std::thread write_thread_;
  std::thread sync_thread_;
  std::thread compact_thread_;
};

}  // namespace quillmere
