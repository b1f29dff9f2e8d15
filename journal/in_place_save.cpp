/*
 * Keeps a durable copy of the new content while a file is overwritten in place, and later decides
 * from such copies whether a save was cut short. BeforeInPlaceWrite writes a record of header,
 * path, CRC and content, and holds it open under a lock; AfterInPlaceWrite removes it or leaves it
 * behind. FindInterruptedSave compares the records left in the folder with the file as it is now,
 * and FinishInterruptedSave writes the content again through a new guard. The lock on the record
 * tells a running save from an interrupted one.
 */
#include "journal/in_place_save.h"

#include "document/byte_order.h"
#include "document/text_format.h"
#include "journal/hashes.h"
#include "journal/journal.h"
#include "journal/journal_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

namespace {

constexpr char kMagic[8] = {'Q', 'M', 'I', 'N', 'P', 'L', 'C', 'E'};
constexpr uint32_t kVersion = 1;
// Magic 8, version 4, header length 4, time 8, known flag 4, old hash and size 16, new hash and
// size 16, device and inode 16, path length 4: 80 in all. A change to the fields must change this,
// the writer and ReadCopy together.
constexpr std::size_t kFixedBytes = 80;  // up to the path
constexpr std::size_t kMaxPathBytes = 65536;
constexpr std::string_view kSuffix = ".inplace";

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  StoreBig32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// High word first, so the eight bytes are big-endian throughout, as Get64 expects.
void Put64(std::vector<uint8_t>& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value >> 32));
  Put32(out, static_cast<uint32_t>(value));
}

uint64_t Get64(const uint8_t* p) { return uint64_t{LoadBig32(p)} << 32 | LoadBig32(p + 4); }

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno is left for the caller to report.
bool WriteAll(int fd, std::span<const uint8_t> bytes, uint64_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, uint8_t* into, std::size_t count, uint64_t at) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, into + done, count - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before count bytes, which is a failure here too.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The hash of count bytes of a file from at on, read through a mapping (no copy in memory);
// std::nullopt when they cannot be read.
std::optional<uint64_t> HashOfFile(int fd, uint64_t at, uint64_t count) {
  // mmap refuses a length of zero, so an empty range is hashed without a mapping.
  if (count == 0) return ContentHash({});
  const long page = ::sysconf(_SC_PAGESIZE);
  // A mapping must begin on a page boundary. With 4096-byte pages, at 5000 and count 100 give
  // start 4096 and length 1004, and the hash begins 904 bytes into the map.
  const uint64_t start = at / static_cast<uint64_t>(page) * static_cast<uint64_t>(page);
  const uint64_t length = at - start + count;
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
  if (map == MAP_FAILED) return std::nullopt;
  const uint64_t hash =
      ContentHash(std::span<const uint8_t>(static_cast<const uint8_t*>(map) + (at - start), count));
  ::munmap(map, length);
  return hash;
}

// An inode number is unique only within its device, so the two are compared together.
struct Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
};

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Identity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// Reads the copy's header and checks its content; in_use when a running save holds it.
std::optional<SaveCopy> ReadCopy(const JournalFolder& folder, const std::string& name,
                                 bool check_content) {
  const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  SaveCopy copy;
  copy.name = name;
  struct stat info {};
  uint8_t lead[16];
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // The guard holds an exclusive lock during its save, so a shared one is refused then. A lock
  // that fails for another reason also counts as in use, which keeps the copy from being removed.
  copy.in_use = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  const auto size = static_cast<uint64_t>(info.st_size);
  bool read = size >= 16 && ReadAll(fd, lead, 16, 0) && std::memcmp(lead, kMagic, 8) == 0 &&
              LoadBig32(lead + 8) == kVersion;
  const uint32_t length = read ? LoadBig32(lead + 12) : 0;
  // The length comes from the file, so it is bounded before memory is taken for it: from 84 bytes
  // (an empty path) to 65620, and no more than the file has.
  read = read && length >= kFixedBytes + 4 && length <= kFixedBytes + kMaxPathBytes + 4 &&
         length <= size;
  std::vector<uint8_t> header(read ? length : 0);
  // The CRC is the last four bytes of the header and covers all before them. The fields below are
  // used only once it matches.
  read = read && ReadAll(fd, header.data(), length, 0) &&
         Crc32(std::span<const uint8_t>(header.data(), length - 4)) ==
             LoadBig32(header.data() + length - 4);
  if (read) {
    const uint8_t* p = header.data() + 16;
    copy.time_ns = static_cast<int64_t>(Get64(p));
    copy.old_known = LoadBig32(p + 8) == 1;
    copy.old_hash = Get64(p + 12);
    copy.old_size = Get64(p + 20);
    copy.new_hash = Get64(p + 28);
    copy.new_size = Get64(p + 36);
    copy.device = Get64(p + 44);
    copy.inode = Get64(p + 52);
    const uint32_t path_length = LoadBig32(p + 60);
    // The two lengths must agree before the path is taken, or the path could run past the header.
    read = kFixedBytes + path_length + 4 == length;
    if (read) copy.stage_path.assign(reinterpret_cast<const char*>(p + 64), path_length);
    // The content must fill the rest of the file exactly; this cheap test comes before the hash,
    // which reads it all.
    copy.complete = read && size - length == copy.new_size;
    if (copy.complete && check_content) {
      copy.complete = HashOfFile(fd, length, copy.new_size) == copy.new_hash;
    }
  }
  ::close(fd);
  // A regular file with a damaged header is still returned, with complete false, so that
  // ListSaveCopies can show it.
  return copy;
}

}  // namespace

InPlaceSaveGuard::InPlaceSaveGuard(std::optional<JournalFolder> folder)
    : folder_(std::move(folder)) {}

InPlaceSaveGuard::~InPlaceSaveGuard() {
  // Closes the record without unlinking it: a save that never reached AfterInPlaceWrite leaves its
  // copy to be found.
  if (fd_ >= 0) ::close(fd_);
}

void InPlaceSaveGuard::BeforeInPlaceWrite(const std::string& path, int fd,
                                          std::span<const uint8_t> bytes) {
  // A guard may serve several saves, so the state of the last one is cleared first. Until fd_ is
  // set again at the end, each early return means this save has no copy.
  error_.reset();
  name_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!folder_) {
    Result<JournalFolder, JournalError> opened = JournalFolder::OpenDefault();
    if (!opened) {
      error_ = opened.error();
      return;
    }
    folder_ = *opened;
  }
  path_ = RealPathOf(path);
  struct stat target {};
  if (::fstat(fd, &target) != 0) target = {};
  // The old content's hash, through a descriptor of its own (the save's is for writing only).
  old_known_ = false;
  // O_NONBLOCK keeps the open from waiting should the path lead to a pipe. The device and inode
  // are then compared with those of fd, so that another file put under the path meanwhile is not
  // hashed as the old content.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (reader >= 0) {
    struct stat info {};
    if (::fstat(reader, &info) == 0 && info.st_dev == target.st_dev &&
        info.st_ino == target.st_ino) {
      if (const std::optional<uint64_t> hash =
              HashOfFile(reader, 0, static_cast<uint64_t>(info.st_size))) {
        old_hash_ = *hash;
        old_known_ = true;
      }
    }
    ::close(reader);
  }
  std::vector<uint8_t> header;
  header.insert(header.end(), kMagic, kMagic + 8);
  Put32(header, kVersion);
  // The length counts the path and the closing CRC, so the content starts at exactly this offset.
  Put32(header, static_cast<uint32_t>(kFixedBytes + path_.size() + 4));
  Put64(header, static_cast<uint64_t>(SystemNowNs()));
  // The flag tells an unknown old hash from one that happens to be 0.
  Put32(header, old_known_ ? 1 : 0);
  Put64(header, old_known_ ? old_hash_ : 0);
  Put64(header, static_cast<uint64_t>(target.st_size));
  const uint64_t new_hash = ContentHash(bytes);
  Put64(header, new_hash);
  Put64(header, bytes.size());
  Put64(header, static_cast<uint64_t>(target.st_dev));
  Put64(header, static_cast<uint64_t>(target.st_ino));
  Put32(header, static_cast<uint32_t>(path_.size()));
  header.insert(header.end(), path_.begin(), path_.end());
  Put32(header, Crc32(header));

  std::random_device random;
  int record = -1;
  std::string name;
  // O_EXCL refuses a name already taken, and a new random part is then tried, up to 16 times;
  // other errors would not go away with another name.
  for (int attempt = 0; attempt < 16 && record < 0; ++attempt) {
    name = JournalNamePrefix(path_) +
           Format("%016llx-%08x", static_cast<unsigned long long>(new_hash),
                  static_cast<unsigned>(random())) +
           std::string(kSuffix);
    record = ::openat(folder_->fd(), name.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (record < 0 && errno != EEXIST) break;
  }
  if (record < 0) {
    error_ = MakeJournalError(JournalErrorKind::kSaveNotCovered, path, errno);
    return;
  }
  ::flock(record, LOCK_EX | LOCK_NB);
  // errno is kept here because the unlink and close below may change it. Both syncs are needed
  // before the file is touched: fdatasync for the record's bytes, fsync on the folder for its
  // name.
  int error_number = 0;
  if (!WriteAll(record, header, 0) || !WriteAll(record, bytes, header.size())) {
    error_number = errno;
  } else if (::fdatasync(record) != 0 || ::fsync(folder_->fd()) != 0) {
    error_number = errno;
  }
  if (error_number != 0) {
    ::unlinkat(folder_->fd(), name.c_str(), 0);
    ::close(record);
    error_ = MakeJournalError(JournalErrorKind::kSaveNotCovered, path, error_number);
    return;
  }
  // The descriptor stays open because closing it would drop the lock. A value of 0 or more also
  // tells AfterInPlaceWrite that there is a copy to settle.
  fd_ = record;
  name_ = name;
  if (after_copy) after_copy();
}

void InPlaceSaveGuard::AfterInPlaceWrite(bool written) {
  // No copy was kept for this save, so there is nothing to settle.
  if (fd_ < 0) return;
  bool remove = written;
  if (!written) {
    // A save that failed before it touched the file (no room for the new size) leaves it whole;
    // any other failure may have left it half-written, and then the copy stays to finish it.
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (reader >= 0) {
      struct stat info {};
      // After a failed write the copy goes only if the file still hashes to the known old content.
      // If the old hash is unknown or the file cannot be read, the copy stays.
      remove = old_known_ && ::fstat(reader, &info) == 0 &&
               HashOfFile(reader, 0, static_cast<uint64_t>(info.st_size)) == old_hash_;
      ::close(reader);
    }
  }
  // Once the file holds the new bytes, a copy whose removal a power cut undoes is recognised as
  // done with at the next open, so the folder is not synced here.
  if (remove) ::unlinkat(folder_->fd(), name_.c_str(), 0);
  ::close(fd_);
  fd_ = -1;
  name_.clear();
}

std::vector<SaveCopy> ListSaveCopies(const JournalFolder& folder) {
  std::vector<SaveCopy> copies;
  // Includes copies in use; callers tell them apart by in_use.
  for (const std::string& name : folder.Names(kSuffix)) {
    if (std::optional<SaveCopy> copy = ReadCopy(folder, name, true)) {
      copies.push_back(std::move(*copy));
    }
  }
  return copies;
}

std::optional<SaveCopy> FindInterruptedSave(const JournalFolder& folder, const std::string& path,
                                            std::span<const uint8_t> bytes) {
  return FindInterruptedSave(folder, path, ContentIdOf(bytes));
}

std::optional<SaveCopy> FindInterruptedSave(const JournalFolder& folder, const std::string& path,
                                            ContentId bytes) {
  return FindInterruptedSave(folder, path, [bytes] { return std::optional<ContentId>(bytes); });
}

// Walks the copies, passes over those of other files, removes those that are done with and returns
// the newest of the rest. The other two overloads end here.
std::optional<SaveCopy> FindInterruptedSave(
    const JournalFolder& folder, const std::string& path,
    const std::function<std::optional<ContentId>()>& id_of) {
  const std::string real_path = RealPathOf(path);
  const std::optional<Identity> identity = IdentityOf(path);
  // The file's hash, found when the first copy of it needs it: most opens find no copy.
  std::optional<std::optional<ContentId>> id;
  // In id, the outer optional says whether id_of was asked, the inner one whether it could answer.
  std::optional<SaveCopy> found;
  for (const std::string& name : folder.Names(kSuffix)) {
    std::optional<SaveCopy> copy = ReadCopy(folder, name, true);
    // The file of a running save may be half-written at this moment, so neither it nor its copy
    // can be judged.
    if (!copy || copy->in_use) continue;
    // A write in place keeps the file's inode: the copy is of this file when the file is the one
    // saved, opened under the name it was saved under or another (a hard link) that still leads to
    // it; an inode number of a file that is gone can be taken again.
    const auto is_saved_file = [&copy](const std::optional<Identity>& file) {
      return file && file->device == copy->device && file->inode == copy->inode;
    };
    const bool same_name = copy->stage_path == real_path;
    // Under another name, both the opened path and the saved path must lead to the recorded inode.
    // If the saved path is gone or replaced, the copy is passed over, not removed.
    if (!same_name && !(is_saved_file(identity) && is_saved_file(IdentityOf(copy->stage_path)))) {
      continue;
    }
    if (!id) id = id_of();
    // id_of is asked at the first matching copy, so this return comes before a copy has been
    // removed.
    if (!*id) return std::nullopt;
    const uint64_t hash = (*id)->hash;
    // Under the saved name another file now: the save's file was replaced since.
    const bool done_with = !copy->complete || !is_saved_file(identity) || hash == copy->new_hash ||
                           (copy->old_known && hash == copy->old_hash);
    // If the old hash is A and the new one B, a file hashing to A or B needs nothing more; one
    // hashing to C was left part-way, and its copy is kept if complete.
    if (done_with) {
      // ReadCopy has closed its descriptor by now, so its shared lock does not stand in the way of
      // the exclusive one taken here.
      RemoveSaveCopy(folder, *copy);
    } else if (!found || copy->time_ns > found->time_ns) {
      found = std::move(copy);
    }
  }
  return found;
}

Result<std::vector<uint8_t>> ReadSaveCopy(const JournalFolder& folder, const SaveCopy& copy) {
  const int fd = ::openat(folder.fd(), copy.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return JournalRefused("Cannot read " + folder.File(copy.name) + ": " + SystemCauseText(errno));
  struct stat info {};
  std::vector<uint8_t> bytes;
  // Checked before the subtraction below, which would wrap round for a file shorter than its
  // content.
  bool read = ::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) >= copy.new_size;
  if (read) {
    // The content is the end of the record, so its start follows from the sizes without reading
    // the header: 1104 bytes with a new_size of 1000 put it at 104.
    const uint64_t at = static_cast<uint64_t>(info.st_size) - copy.new_size;
    bytes.resize(copy.new_size);
    read = ReadAll(fd, bytes.data(), bytes.size(), at);
  }
  ::close(fd);
  // The copy may have changed since it was listed, so the content is hashed again before it is
  // handed out.
  if (!read || ContentHash(bytes) != copy.new_hash) {
    return JournalRefused("Cannot read " + folder.File(copy.name) + ": the copy is incomplete");
  }
  return bytes;
}

Status FinishInterruptedSave(const JournalFolder& folder, const SaveCopy& copy) {
  // Time may have passed since the copy was found, so the path is checked again before its file is
  // overwritten.
  const std::optional<Identity> identity = IdentityOf(copy.stage_path);
  if (!identity || identity->device != copy.device || identity->inode != copy.inode) {
    return JournalRefused("Cannot finish the save of " + copy.stage_path +
                          ": the path names another file than the one saved");
  }
  // The whole content is read and checked before the stage file is touched.
  Result<std::vector<uint8_t>> bytes = ReadSaveCopy(folder, copy);
  if (!bytes) return JournalRefused(bytes.message());
  // A new guard makes a second copy if this write is in place too. The first is removed only after
  // the save succeeds, so a failure here leaves it for another try.
  InPlaceSaveGuard guard(folder);
  if (const Status saved = SaveFileSafely(copy.stage_path, *bytes, &guard); !saved) return saved;
  RemoveSaveCopy(folder, copy);
  return {};
}

void RemoveSaveCopy(const JournalFolder& folder, const SaveCopy& copy) {
  const int fd = ::openat(folder.fd(), copy.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // flock locks belong to the open file description, so this one is refused while a guard holds
  // the record, even in the same process. The copy then stays, and the caller is not told.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder.fd(), copy.name.c_str(), 0);
  ::close(fd);
}

}  // namespace quillmere
