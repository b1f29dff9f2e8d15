// The copy that covers a save written in place. Such a save (a file with hard links, of another
// owner, with an access list, in a folder where no temporary file can be made or renamed)
// overwrites the file itself, and a crash in the middle would leave a file of old and new bytes.
// Before the first byte is overwritten, the whole new content, the old content's hash and the
// file's identity are written to the journal folder and made durable; after the write and its
// fsync the copy is removed. A crash in between leaves the copy: the next open of the file (whose
// bytes then match neither hash) or `quillmere-cli recover` finds it and finishes the write.
#pragma once

#include "document/file_io.h"
#include "document/result.h"
#include "journal/hashes.h"
#include "journal/journal_error.h"
#include "journal/journal_folder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// The guard SaveFileSafely and SaveFileStreamed take: it keeps the copy while the file is
// written in place. When the copy cannot be kept (the folder cannot be opened, the disk is full)
// the save goes on without it and error() says why.
class InPlaceSaveGuard : public InPlaceWriteGuard {
 public:
  // folder: where the copy goes; without one, the default journal folder is opened when a save
  // first needs it.
  explicit InPlaceSaveGuard(std::optional<JournalFolder> folder = std::nullopt);
  ~InPlaceSaveGuard() override;
  InPlaceSaveGuard(const InPlaceSaveGuard&) = delete;
  InPlaceSaveGuard& operator=(const InPlaceSaveGuard&) = delete;

  void BeforeInPlaceWrite(const std::string& path, int fd, std::span<const uint8_t> bytes) override;
  void AfterInPlaceWrite(bool written) override;

  // Why the last save in place went on without a copy; std::nullopt when it had one, or no save
  // was written in place.
  const std::optional<JournalError>& error() const { return error_; }
  // The copy's name in the folder while a save is under way; tests use it.
  const std::string& record_name() const { return name_; }

  // Called after the copy is durable and before the file is touched; tests stop the process there.
  std::function<void()> after_copy;

 private:
  std::optional<JournalFolder> folder_;
  std::optional<JournalError> error_;
  std::string name_;
  std::string path_;
  int fd_ = -1;
  uint64_t old_hash_ = 0;
  bool old_known_ = false;
};

// A copy of a save written in place, as read from the folder.
struct SaveCopy {
  std::string name;        // in the folder
  std::string stage_path;  // the file's real path when it was saved
  int64_t time_ns = 0;     // when the save began
  bool old_known = false;  // the old content could be read (else its hash is not known)
  uint64_t old_hash = 0;
  uint64_t old_size = 0;
  uint64_t new_hash = 0;
  uint64_t new_size = 0;
  uint64_t device = 0;  // the file's identity
  uint64_t inode = 0;
  bool complete = false;  // the copy holds the whole new content (checked by its hash)
  bool in_use = false;    // the save is under way in a running process
};

// Every copy in the folder (complete or not).
std::vector<SaveCopy> ListSaveCopies(const JournalFolder& folder);

// For a stage file as it is opened from path with bytes: the copy of a save of that file (by real
// path or by device and inode) that was interrupted, the file holding neither the old nor the
// new bytes. Copies of the file that are done with are removed on the way: the file holds the
// old bytes (the write never began) or the new ones (only the copy's removal was lost), or the
// copy itself is incomplete (the crash came before the file was touched).
std::optional<SaveCopy> FindInterruptedSave(const JournalFolder& folder, const std::string& path,
                                            std::span<const uint8_t> bytes);
// The same with the bytes named by what id_of gives, asked for only when a copy of the file is
// found and at most once; std::nullopt from id_of (the bytes could not be read) finds nothing.
std::optional<SaveCopy> FindInterruptedSave(const JournalFolder& folder, const std::string& path,
                                            const std::function<std::optional<ContentId>()>& id_of);
// The same with the bytes named by their hash and count.
std::optional<SaveCopy> FindInterruptedSave(const JournalFolder& folder, const std::string& path,
                                            ContentId bytes);

// The new content a copy holds, checked against its hash.
Result<std::vector<uint8_t>> ReadSaveCopy(const JournalFolder& folder, const SaveCopy& copy);

// Finishes an interrupted save: writes the copy's content to the file (a save of its own, covered
// in turn) and removes the copy. Refused when the path now names another file than the one saved.
Status FinishInterruptedSave(const JournalFolder& folder, const SaveCopy& copy);

// Removes a copy (not while a save is under way).
void RemoveSaveCopy(const JournalFolder& folder, const SaveCopy& copy);

}  // namespace quillmere
