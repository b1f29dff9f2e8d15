// Whole-file reading and the save decision: a temporary file renamed over the target where that is
// the same as writing the target, else the target written in place from its complete content.
#include "document/file_io.h"

#include "document/descriptor.h"
#include "document/stage_layout.h"
#include "document/temporary_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillmere {

namespace {

using Producer = std::function<bool(FileSink&)>;

// What a save writes: the producer, and the whole bytes when the caller has them (for a file
// written in place; else they are collected from the producer for that case); the guard told of a
// write in place over an existing file, or nullptr.
struct Content {
  const Producer& produce;
  const std::span<const uint8_t>* whole;
  InPlaceWriteGuard* guard = nullptr;
};

// The cause of a producer that did not write everything: its failed allocation, or giving up.
Error ProducerError(int error_number) {
  if (error_number != 0) return SystemError(error_number);
  return Error{.kind = ErrorKind::kCancelled};
}

// Writes what a producer makes to a descriptor from its start; the first failed write ends it and
// keeps its cause.
class DescriptorSink : public FileSink {
 public:
  // Written bytes are sent on to the disk in runs of this many while the producer goes on, so
  // the sync at the end of the save waits for the last run only.
  static constexpr off_t kWritebackRun = off_t{8} << 20;

  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool Write(std::span<const uint8_t> bytes) override {
    if (error_ != 0) return false;
    if (!WriteAllAt(fd_, bytes, at_)) {
      error_ = errno != 0 ? errno : EIO;
      return false;
    }
    at_ += static_cast<off_t>(bytes.size());
#if defined(__linux__)
    if (at_ - sent_ >= kWritebackRun) {
      // Only starts the writing (the save's fsync still makes it durable); a file system that
      // cannot is simply synced at the end.
      ::sync_file_range(fd_, sent_, at_ - sent_, SYNC_FILE_RANGE_WRITE);
      sent_ = at_;
    }
#endif
    return true;
  }
  int error() const { return error_; }

 private:
  int fd_;
  off_t at_ = 0;
  off_t sent_ = 0;  // the bytes before this were sent on to the disk
  int error_ = 0;
};

// Collects what a producer makes, for a file that must be written in place from a complete
// buffer.
class BufferSink : public FileSink {
 public:
  explicit BufferSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }

 private:
  std::vector<uint8_t>& bytes_;
};

// Runs the producer; a failed allocation inside it counts as a failed write.
bool Produce(const Producer& produce, FileSink& sink, int& error_number) {
  try {
    return produce(sink);
  } catch (const std::bad_alloc&) {
    error_number = ENOMEM;
    return false;
  }
}

enum class Outcome { kSaved, kFailed, kWriteInPlace };

// The file a save replaces: its descriptor and what fstat said of it.
struct OldFile {
  int fd;
  const struct stat& info;
};

// Writes what the producer makes to a temporary file and renames it over the folder's entry. old
// is the file being replaced, or nullptr for a new file. kWriteInPlace when the new file could not
// be made the same as the old one (its owner, group, mode and extended attributes) or could not
// take its place; then nothing is left behind. A producer that gives up fails the save with
// kCancelled.
Outcome ReplaceByRename(const Folder& folder, const OldFile* old, const Producer& produce,
                        std::optional<Error>& error) {
  RemoveStaleTemporaries(folder);
  std::string temp_name;
  // A new file's permissions follow the umask, as for any file the program creates.
  const int fd = CreateTemporary(folder, old ? 0600 : 0666, temp_name);
  if (fd < 0) return Outcome::kWriteInPlace;
  Descriptor temp(fd);
  auto discard = [&] {
    temp.Close();
    ::unlinkat(folder.fd.get(), temp_name.c_str(), 0);
  };
  if (old) {
    struct stat info {};
    const bool same_owner = ::fstat(fd, &info) == 0 && info.st_uid == old->info.st_uid &&
                            info.st_gid == old->info.st_gid;
    // The owner first: changing it clears the set-user-id and set-group-id bits and a file's
    // capabilities. The mode last, as an access list the new file was made with and loses would
    // change it. Attributes that cannot be given make the file be written in place, which keeps
    // them all.
    if ((!same_owner && ::fchown(fd, old->info.st_uid, old->info.st_gid) != 0) ||
        !CopyAttributes(old->fd, fd) || ::fchmod(fd, old->info.st_mode & 07777) != 0) {
      discard();
      return Outcome::kWriteInPlace;
    }
  }
  DescriptorSink sink(fd);
  int produce_error = 0;
  const bool produced = Produce(produce, sink, produce_error);
  if (sink.error() != 0 || produce_error != 0 || !produced) {
    discard();
    const int cause = sink.error() != 0 ? sink.error() : produce_error;
    error = ProducerError(cause);
    return Outcome::kFailed;
  }
  if (::fsync(fd) != 0) {
    const int error_number = errno;
    discard();
    error = SystemError(error_number);
    return Outcome::kFailed;
  }
  if (!temp.Close()) {
    const int error_number = errno;
    ::unlinkat(folder.fd.get(), temp_name.c_str(), 0);
    error = SystemError(error_number);
    return Outcome::kFailed;
  }
  if (::renameat(folder.fd.get(), temp_name.c_str(), folder.fd.get(), folder.name.c_str()) != 0) {
    // For example a sticky folder where the user may write the file but not replace it, or a
    // target that is a mount point of its own.
    ::unlinkat(folder.fd.get(), temp_name.c_str(), 0);
    return Outcome::kWriteInPlace;
  }
  // Makes the rename itself durable; the file is saved either way.
  ::fsync(folder.fd.get());
  return Outcome::kSaved;
}

// Overwrites the open file with the bytes. The new size is reserved before the first byte is
// written, so running out of room is reported while the old content is still whole.
std::optional<Error> WriteInPlace(int fd, std::span<const uint8_t> bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return SystemError();
  const auto old_size = static_cast<uint64_t>(info.st_size);
  if (bytes.size() > old_size) {
    const int result = ::posix_fallocate(fd, static_cast<off_t>(old_size),
                                         static_cast<off_t>(bytes.size() - old_size));
    // Only a lack of room is a reason to stop: a file system that cannot reserve simply writes.
    if (result == ENOSPC || result == EFBIG || result == EDQUOT) {
      if (::ftruncate(fd, static_cast<off_t>(old_size)) != 0) {
        // The old bytes are still all there; only the reserved tail could not be given back.
      }
      return SystemError(result);
    }
  }
  if (!WriteAllAt(fd, bytes, 0) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
      ::fsync(fd) != 0)
    return SystemError();
  return std::nullopt;
}

// The end of every save that writes the file itself: the complete content first, so a producer
// that fails or gives up changes nothing, then the file written in place. file is the open
// target, or not open for a new file, which is then created in create_in. The guard is told of
// the write over an existing file (a new file has no old content a crash could mix in).
std::optional<Error> SaveInPlace(const std::string& path, const Content& content, Descriptor& file,
                                 const Folder* create_in) {
  std::vector<uint8_t> collected;
  std::span<const uint8_t> bytes;
  if (content.whole) {
    bytes = *content.whole;
  } else {
    BufferSink sink(collected);
    int error_number = 0;
    if (!Produce(content.produce, sink, error_number)) return ProducerError(error_number);
    bytes = collected;
  }
  InPlaceWriteGuard* guard = file.get() >= 0 ? content.guard : nullptr;
  if (file.get() < 0) {
    const int fd = ::openat(create_in->fd.get(), create_in->name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return SystemError();
    file.Reset(fd);
  }
  if (guard) guard->BeforeInPlaceWrite(path, file.get(), bytes);
  std::optional<Error> failed = WriteInPlace(file.get(), bytes);
  if (guard) guard->AfterInPlaceWrite(!failed);
  if (failed) return failed;
  if (!file.Close()) return SystemError();
  return std::nullopt;
}

std::optional<Error> SaveNewFile(const std::string& path, const Content& content) {
  Folder folder;
  if (!OpenFolder(path, folder)) return SystemError();
  std::optional<Error> error;
  switch (ReplaceByRename(folder, nullptr, content.produce, error)) {
    case Outcome::kSaved:
      return std::nullopt;
    case Outcome::kFailed:
      return error;
    case Outcome::kWriteInPlace:
      break;
  }
  // No temporary file could be made: create the file itself, which gives the cause when that
  // fails too.
  Descriptor file;
  return SaveInPlace(path, content, file, &folder);
}

// The save decision of SaveFileSafely and SaveFileStreamed.
std::optional<Error> SaveTo(const std::string& path, const Content& content) {
  struct stat entry_info {};
  if (::lstat(path.c_str(), &entry_info) != 0) {
    if (errno != ENOENT) return SystemError();
    return SaveNewFile(path, content);
  }
  const bool link = S_ISLNK(entry_info.st_mode);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (link && errno == ENOENT) return Error{.kind = ErrorKind::kDanglingLink};
    if (link && errno == ELOOP) return Error{.kind = ErrorKind::kLinkLoop};
    return SystemError();
  }
  if (!S_ISREG(info.st_mode)) {
    if (link)
      return Error{.kind = ErrorKind::kLinkToNotRegularFile, .file_kind = KindOf(info.st_mode)};
    return NotRegular(info.st_mode);
  }

  // Opening for writing (without truncating) asks the system whether this user may write the
  // file, with every reason it may have to say no. O_NONBLOCK: should the name now be a FIFO, the
  // open must not wait for a reader.
  const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemError();
  Descriptor file(fd);
  if (::fstat(fd, &info) != 0) return SystemError();
  if (!S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  // The entry to rename over: the file a chain of links ends at. A link into /proc may name no
  // entry at all (a deleted file, a descriptor); such a file is written in place.
  std::string entry = path;
  if (link) {
    entry.clear();
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      struct stat real_info {};
      if (::lstat(real, &real_info) == 0 && S_ISREG(real_info.st_mode) &&
          real_info.st_dev == info.st_dev && real_info.st_ino == info.st_ino)
        entry = real;
      std::free(real);
    }
  }
  // A file with more than one name, or with an access list, is only the same file when written
  // in place.
  Folder folder;
  if (info.st_nlink == 1 && !entry.empty() && !HasAccessList(fd) && OpenFolder(entry, folder)) {
    std::optional<Error> error;
    const OldFile old{fd, info};
    switch (ReplaceByRename(folder, &old, content.produce, error)) {
      case Outcome::kSaved:
        return std::nullopt;
      case Outcome::kFailed:
        return error;
      case Outcome::kWriteInPlace:
        break;
    }
  }
  return SaveInPlace(path, content, file, nullptr);
}

// A save's outcome from SaveTo's cause: the error names the file.
Status SaveStatus(const std::string& path, std::optional<Error> cause) {
  if (cause) return OnFile(std::move(*cause), FileAction::kSave, path);
  return {};
}

}  // namespace

namespace {

// Opens a file for reading after the checks of ReadWholeFile, or all but that of its length;
// file receives it and size its length. The error is one of reading path.
std::optional<Error> OpenForReading(const std::string& path, Descriptor& file, uint64_t& size,
                                    bool limit_length = true) {
  auto fail = [&](Error error) { return OnFile(std::move(error), FileAction::kRead, path); };
  auto cannot_open = [&] {
    return fail(Error{.kind = ErrorKind::kCannotOpen, .error_number = errno});
  };
  // What the path is, before it is opened: opening a FIFO waits for a writer, and opening a
  // device can do anything.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return cannot_open();
  if (!S_ISREG(info.st_mode)) return fail(NotRegular(info.st_mode));
  // O_NONBLOCK: should the path have become a FIFO since, the open still returns at once.
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannot_open();
  file.Reset(fd);
  if (::fstat(fd, &info) != 0) return fail(SystemError());
  if (!S_ISREG(info.st_mode)) return fail(NotRegular(info.st_mode));
  if (limit_length && static_cast<uint64_t>(info.st_size) > kMaxStageBytes)
    return fail(Error{.kind = ErrorKind::kFileTooLarge,
                      .size = static_cast<uint64_t>(info.st_size),
                      .limit = kMaxStageBytes});
  size = static_cast<uint64_t>(info.st_size);
  return std::nullopt;
}

// An open stage file, read where the reader asks.
class FileStageBytes final : public StageBytes {
 public:
  explicit FileStageBytes(std::string path) : path_(std::move(path)) {}
  Descriptor& file() { return file_; }
  uint64_t& length() { return size_; }

  uint64_t size() const override { return size_; }
  bool Read(uint64_t at, std::span<uint8_t> into) override {
    if (ReadAllAt(file_.get(), into, at)) return true;
    // A file that ends early shrank since it was measured.
    error_number_ = errno != 0 ? errno : EIO;
    return false;
  }
  Error ReadError() const override {
    return OnFile(SystemError(error_number_), FileAction::kRead, path_);
  }

 private:
  std::string path_;
  Descriptor file_;
  uint64_t size_ = 0;
  std::atomic<int> error_number_ = 0;
};

// Reads a descriptor piece by piece.
class DescriptorFileSource final : public FileSource {
 public:
  // A file of path, opened into file() (which the source owns) of length() bytes.
  explicit DescriptorFileSource(std::string path) : path_(std::move(path)) {}
  // Standard input, left open.
  DescriptorFileSource() : action_(FileAction::kReadStandardInput) {}
  Descriptor& file() { return file_; }
  uint64_t& length() { return length_.emplace(0); }

  std::optional<std::size_t> Read(std::span<char> buffer) override {
    const int fd = action_ == FileAction::kReadStandardInput ? 0 : file_.get();
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      error_number_ = errno;
      return std::nullopt;
    }
  }
  Error ReadError() const override { return OnFile(SystemError(error_number_), action_, path_); }
  std::optional<uint64_t> Length() const override { return length_; }

 private:
  std::string path_;
  Descriptor file_;
  FileAction action_ = FileAction::kRead;
  std::optional<uint64_t> length_;
  int error_number_ = 0;
};

}  // namespace

std::optional<std::size_t> MemorySource::Read(std::span<char> buffer) {
  std::size_t n = std::min(buffer.size(), bytes_.size());
  if (piece_ > 0) n = std::min(n, piece_);
  std::memcpy(buffer.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

Result<std::unique_ptr<FileSource>> OpenFileSource(const std::string& path) {
  auto source = std::make_unique<DescriptorFileSource>(path);
  if (auto failed = OpenForReading(path, source->file(), source->length(), false)) return *failed;
  // Read from start to end, waiting for the disk where it must.
  const int fd = source->file().get();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<FileSource>(std::move(source));
}

std::unique_ptr<FileSource> StandardInputSource() {
  return std::make_unique<DescriptorFileSource>();
}

Result<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  Descriptor file;
  uint64_t length = 0;
  if (auto failed = OpenForReading(path, file, length)) return *failed;
  // Read through a small buffer that stays in the cache and appended, so the file's memory is
  // written once (no zero-fill before the read overwrites it).
  const auto size = static_cast<std::size_t>(length);
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  std::vector<uint8_t> chunk(std::min<std::size_t>(size, std::size_t{1} << 18));
  while (bytes.size() < size) {
    const ssize_t n = ::read(file.get(), chunk.data(), std::min(chunk.size(), size - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return OnFile(SystemError(), FileAction::kRead, path);
    }
    if (n == 0) break;  // the file shrank while being read
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
  return bytes;
}

Result<std::unique_ptr<StageBytes>> OpenStageBytes(const std::string& path) {
  auto bytes = std::make_unique<FileStageBytes>(path);
  if (auto failed = OpenForReading(path, bytes->file(), bytes->length())) return *failed;
  return std::unique_ptr<StageBytes>(std::move(bytes));
}

Status SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  return SaveFileSafely(path, bytes, nullptr);
}

Status SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                      InPlaceWriteGuard* guard) {
  const Producer produce = [bytes](FileSink& sink) { return sink.Write(bytes); };
  return SaveStatus(path, SaveTo(path, Content{produce, &bytes, guard}));
}

Status SaveFileStreamed(const std::string& path, const Producer& produce) {
  return SaveFileStreamed(path, produce, nullptr);
}

Status SaveFileStreamed(const std::string& path, const Producer& produce,
                        InPlaceWriteGuard* guard) {
  return SaveStatus(path, SaveTo(path, Content{produce, nullptr, guard}));
}

}  // namespace quillmere
