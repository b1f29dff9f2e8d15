// Reading whole files and saving them safely.
#pragma once

#include "document/result.h"
#include "document/stage_bytes.h"
#include "document/temporary_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// Reads a whole stage file. A path that is not a regular file (a FIFO, a device such as /dev/zero,
// a directory) is refused without being opened, so nothing can block; so is a file longer than
// kMaxStageBytes (stage_layout.h). The error is one of reading path (FileAction::kRead):
// ErrorKind::kCannotOpen with the system's cause when the path names nothing or nothing this user
// may open, kNotRegularFile with the file's kind, kFileTooLarge with its length and the limit,
// kSystem when a read fails.
Result<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// Opens a stage file for the reader (ReadStage), which reads it piece by piece where it needs,
// so the file is never held whole: the same checks and errors as ReadWholeFile, and a read that
// fails later (the file shrank, the system failed) is an error of reading path (kSystem).
Result<std::unique_ptr<StageBytes>> OpenStageBytes(const std::string& path);

// Where a file read piece by piece comes from: each Read gives the next bytes.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // Reads the next bytes into buffer (at most its size) and returns how many: 0 at the end, nothing
  // when the read failed (ReadError() then says why).
  [[nodiscard]] virtual std::optional<std::size_t> Read(std::span<char> buffer) = 0;
  // Why the last failed Read failed, as an error of reading the file.
  virtual Error ReadError() const = 0;
  // How many bytes the whole file has, when that is known before it is read (a regular file's
  // length when it was opened).
  virtual std::optional<uint64_t> Length() const { return std::nullopt; }
};

// A file opened to be read piece by piece: refused as ReadWholeFile refuses a path, but for its
// length, which has no limit here.
Result<std::unique_ptr<FileSource>> OpenFileSource(const std::string& path);

// Standard input (descriptor 0, left open) read piece by piece; its errors are of reading the
// standard input (FileAction::kReadStandardInput).
std::unique_ptr<FileSource> StandardInputSource();

// Bytes in memory, handed out at most piece bytes at a time (0: as many as are asked for), as a
// pipe may hand them out.
class MemorySource : public FileSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t piece = 0)
      : bytes_(bytes), piece_(piece) {}
  std::optional<std::size_t> Read(std::span<char> buffer) override;
  Error ReadError() const override { return Error{}; }
  std::optional<uint64_t> Length() const override { return length_; }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  uint64_t length_ = bytes_.size();
};

// Told of a save that overwrites the file itself instead of renaming a new file over it, which a
// crash can leave half-written (journal/in_place_save.h keeps a copy of the new content meanwhile).
class InPlaceWriteGuard {
 public:
  virtual ~InPlaceWriteGuard() = default;
  // Before the first byte of the file at path (open for writing as fd) is overwritten with bytes.
  virtual void BeforeInPlaceWrite(const std::string& path, int fd,
                                  std::span<const uint8_t> bytes) = 0;
  // After the write: written is true when the file holds the bytes and they were synced.
  virtual void AfterInPlaceWrite(bool written) = 0;
};

// Saves bytes as the file at path; on failure the error is one of saving path (FileAction::kSave)
// with its cause, and the file at path is as it was.
//
// - A symbolic link is followed to the file it names; a link to nothing (kDanglingLink) or a loop
//   of links (kLinkLoop) is refused.
// - An existing target that is not a regular file (a directory, a device, a FIFO, a socket) is
//   refused and never replaced (kNotRegularFile, or kLinkToNotRegularFile behind a link).
// - An existing file that may not be opened for writing (its mode, an immutable or append-only
//   flag, a read-only mount) is refused with the cause that opening it gives.
// - Otherwise the bytes go to a temporary file in the target's folder, which takes the old file's
//   mode, owner, group and extended attributes, is flushed, and is renamed over the target. Where
//   that would not be the same as writing the file itself (a file with more than one hard link, an
//   owner or group the user may not give, an access list, an extended attribute this user may not
//   read or give, a folder where no temporary file can be made or renamed), the file is written
//   in place instead: its new size is reserved on disk first, so a full disk
//   or a size limit is reported before any old byte is overwritten.
// - Temporary files are named by TemporaryFileName (temporary_file.h); those that an earlier,
// interrupted save of the
//   same target left behind are removed.
Status SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes);
// The same, telling guard (when not nullptr) of a write in place over an existing file.
Status SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                      InPlaceWriteGuard* guard);

// Where a file made piece by piece goes: each Write appends bytes.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // False when the bytes could not be written; the save then fails with the cause.
  [[nodiscard]] virtual bool Write(std::span<const uint8_t> bytes) = 0;
};

// SaveFileSafely for a file made piece by piece, so it need not be held whole: produce writes the
// file's bytes in order to the sink it is given and returns true when it has written them all, or
// false to give up (after a failed write, or to cancel). The same targets are refused, and where
// SaveFileSafely renames a temporary file over the target the bytes are streamed into that file;
// where it writes the file in place, the bytes are first collected whole (so such a save holds
// the file in memory). On a failure or a cancel the old file is untouched and no temporary file is
// left; the result names the file and the cause (kCancelled when produce gave up without a
// failed write).
Status SaveFileStreamed(const std::string& path, const std::function<bool(FileSink&)>& produce);
Status SaveFileStreamed(const std::string& path, const std::function<bool(FileSink&)>& produce,
                        InPlaceWriteGuard* guard);

}  // namespace quillmere
