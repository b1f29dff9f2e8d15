// The journal file: a header naming the stage file and the bytes it was kept for, then one record
// per change, each with its length and CRC-32 checks, in the order the changes were made. Every
// number is big-endian. docs/journal.md describes the layout byte by byte.
#pragma once

#include "document/result.h"
#include "journal/change_fold.h"
#include "objects/stage_change.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quillmere {

inline constexpr uint32_t kJournalVersion = 1;

struct JournalHeader {
  std::string stage_path;   // the stage file's real path
  uint64_t stage_hash = 0;  // ContentHash of its bytes as opened (or last saved)
  uint64_t stage_size = 0;  // their count
  int64_t opened_ns = 0;    // when they were opened or saved: nanoseconds since 1970 (UTC)
  StageFacts facts;

  bool operator==(const JournalHeader&) const = default;
};

// A record as read back: a change with how it was made, or the net change of a compacted journal.
struct JournalEntry {
  int64_t time_ns = 0;
  uint64_t number = 0;  // how many changes came before it in the journal
  JournalAction action = JournalAction::kApply;
  std::variant<StageChange, NetChange> body;
};

// Appends the header's bytes to out.
void AppendHeader(std::vector<uint8_t>& out, const JournalHeader& header);
// Appends one record of a change (the change as it was applied, undone or made again).
void AppendRecord(std::vector<uint8_t>& out, JournalAction action, int64_t time_ns, uint64_t number,
                  const StageChange& change);
// The same record with its two CRC-32 checks left zero (its length is there): what the interface
// thread puts in the journal's ring, for the journal's writer thread to seal before writing it.
void AppendUnsealedRecord(std::vector<uint8_t>& out, JournalAction action, int64_t time_ns,
                          uint64_t number, const StageChange& change);
// At least the bytes of the change's record, counted without encoding it.
std::size_t RecordBound(const StageChange& change);
// Encodes the change's unsealed record at out, which has RecordBound bytes of room; its bytes.
std::size_t EncodeUnsealedRecord(uint8_t* out, JournalAction action, int64_t time_ns,
                                 uint64_t number, const StageChange& change);
// Fills in the two checks of an unsealed record (and first its time, when given): whole in one
// span, or split in two (a record that wraps around the ring's end), the second following the
// first.
void SealRecord(std::span<uint8_t> record);
void SealRecord(std::span<uint8_t> first, std::span<uint8_t> second,
                std::optional<int64_t> time_ns = std::nullopt);
// A record's payload length from its first four bytes.
uint32_t RecordLength(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
// Appends the one record of a compacted journal.
void AppendCompacted(std::vector<uint8_t>& out, int64_t time_ns, const NetChange& net);

// How reading a journal ended.
enum class JournalEnd {
  kComplete,  // every byte was a whole record
  kTorn,      // the last record was cut short or garbled (the write a crash interrupted): dropped
  kDamaged,   // a record before the last is damaged: reading stopped there
};

// Reads a journal from a descriptor (not owned) by pread, record after record, holding one record
// at a time. Every length is checked against the bytes that are there before it is read.
class JournalReader {
 public:
  // Reads up to limit bytes of the file (its size when it was opened, for a file being written).
  JournalReader(int fd, uint64_t limit);

  // The header; an error saying what is wrong with it (not a journal, another version, damaged,
  // cut short).
  Result<JournalHeader> ReadHeader();
  // The next record into entry; false at the end, which end() then tells.
  bool Next(JournalEntry& entry);

  JournalEnd end() const { return end_; }
  // For kTorn and kDamaged: what was found, as "record N ..." (N counted from 1).
  const std::string& problem() const { return problem_; }
  // The records read so far.
  uint64_t records() const { return records_; }
  // Where the next record would begin: after the last whole record.
  uint64_t offset() const { return offset_; }
  // A failed read of the file itself: its error number, or 0.
  int read_error() const { return read_error_; }

 private:
  bool ReadAt(uint64_t at, std::size_t count, std::vector<uint8_t>& into);
  bool RestIsZero(uint64_t from);
  bool Stop(JournalEnd end, std::string problem);

  int fd_;
  uint64_t limit_;
  uint64_t offset_ = 0;
  uint64_t records_ = 0;
  JournalEnd end_ = JournalEnd::kComplete;
  std::string problem_;
  int read_error_ = 0;
  bool done_ = false;
  std::vector<uint8_t> buffer_;
};

// The bytes around a record's payload.
inline constexpr std::size_t kRecordPrefixBytes = 8;  // length, CRC-32 of the length
inline constexpr std::size_t kRecordSuffixBytes = 4;  // CRC-32 of the payload

}  // namespace quillmere
