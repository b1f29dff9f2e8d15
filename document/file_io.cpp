// Whole-file reading and safe saving on a POSIX file system.
#include "document/file_io.h"

#include "document/stage_layout.h"
#include "document/text_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace quillmere {

namespace {

// The longest part of the target's name that a temporary name repeats; the rest of the temporary
// name takes 42 bytes, so it stays well inside the 255 bytes a name may have.
constexpr std::size_t kNamePrefixBytes = 200;
constexpr std::string_view kTemporarySuffix = ".quillmere-save";

std::string Cause(int error_number) { return std::strerror(error_number); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Gives up the descriptor without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes now and reports the result (a failing close can mean lost data).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// What a file that is not a regular file is, for the refusal.
using Producer = std::function<bool(FileSink&)>;

// Writes what a producer makes to a descriptor from its start; the first failed write ends it and
// keeps its cause.
class DescriptorSink : public FileSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool Write(std::span<const uint8_t> bytes) override {
    if (error_ != 0) return false;
    if (!WriteAllAt(fd_, bytes, at_)) {
      error_ = errno != 0 ? errno : EIO;
      return false;
    }
    at_ += static_cast<off_t>(bytes.size());
    return true;
  }
  int error() const { return error_; }

 private:
  int fd_;
  off_t at_ = 0;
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

// The bytes of a file to write in place: whole when the caller has them, else collected from the
// producer. A message when the producer failed or gave up (then nothing has been written).
std::optional<std::string> WholeContent(const Producer& produce,
                                        const std::span<const uint8_t>* whole,
                                        std::vector<uint8_t>& collected,
                                        std::span<const uint8_t>& bytes,
                                        const std::string& prefix) {
  if (whole) {
    bytes = *whole;
    return std::nullopt;
  }
  BufferSink sink(collected);
  int error_number = 0;
  if (!Produce(produce, sink, error_number)) {
    return prefix + (error_number != 0 ? Cause(error_number) : std::string("cancelled"));
  }
  bytes = collected;
  return std::nullopt;
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  return "a file of an unknown kind";
}

std::string NotRegular(mode_t mode) { return "it is " + KindOf(mode) + ", not a regular file"; }

uint64_t NameHash(std::string_view name) {
  uint64_t hash = 0xcbf29ce484222325ull;  // 64-bit FNV-1a
  for (char c : name) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The temporary name up to and including the "-" before the tag.
std::string TemporaryStem(std::string_view target_name) {
  std::size_t cut = std::min(target_name.size(), kNamePrefixBytes);
  // Never split a UTF-8 character, so the name stays readable in a file manager.
  while (cut > 0 && cut < target_name.size() &&
         (static_cast<uint8_t>(target_name[cut]) & 0xC0) == 0x80)
    --cut;
  char hash[24];
  std::snprintf(hash, sizeof hash, "~%016llx-",
                static_cast<unsigned long long>(NameHash(target_name)));
  std::string stem = ".";
  stem += target_name.substr(0, cut);
  stem += hash;
  return stem;
}

enum class Outcome { kSaved, kFailed, kWriteInPlace };

struct Folder {
  Descriptor fd;
  std::string name;  // the target's name in it
};

// The folder of an entry, opened, and the entry's name in it.
bool OpenFolder(const std::string& entry, Folder& folder) {
  const std::filesystem::path path(entry);
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  folder.name = path.filename().string();
  const int fd = OpenRetrying(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  folder.fd.Reset(fd);
  return true;
}

// Removes the temporary files that interrupted saves of this target left. A save in progress holds
// a lock on its temporary file, so only abandoned ones go.
void RemoveStaleTemporaries(const Folder& folder) {
  const int listing_fd = ::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    if (IsTemporaryFileOf(entry->d_name, folder.name)) stale.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : stale) {
    const int fd = ::openat(folder.fd.get(), name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(folder.fd.get(), name.c_str(), 0);
  }
}

// A new, locked temporary file in the folder; -1 when none can be made.
int CreateTemporary(const Folder& folder, mode_t mode, std::string& temp_name) {
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    temp_name = TemporaryFileName(folder.name, static_cast<uint32_t>(random()));
    const int fd = ::openat(folder.fd.get(), temp_name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST && errno != EINTR) return -1;
  }
  return -1;
}

// Makes the rename itself durable; the file is saved either way.
void SyncFolder(const Folder& folder) { ::fsync(folder.fd.get()); }

// Writes what the producer makes to a temporary file and renames it over the folder's entry. old
// is the file being replaced, or nullptr for a new file. kWriteInPlace when the new file could not
// be made the same as the old one or could not take its place; then nothing is left behind. A
// producer that gives up fails the save with "cancelled".
Outcome ReplaceByRename(const Folder& folder, const struct stat* old, const Producer& produce,
                        const std::string& prefix, std::string& error) {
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
    const bool same_owner =
        ::fstat(fd, &info) == 0 && info.st_uid == old->st_uid && info.st_gid == old->st_gid;
    // The owner first: changing it clears the set-user-id and set-group-id bits.
    if ((!same_owner && ::fchown(fd, old->st_uid, old->st_gid) != 0) ||
        ::fchmod(fd, old->st_mode & 07777) != 0) {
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
    error = prefix + (cause != 0 ? Cause(cause) : std::string("cancelled"));
    return Outcome::kFailed;
  }
  if (::fsync(fd) != 0) {
    const int error_number = errno;
    discard();
    error = prefix + Cause(error_number);
    return Outcome::kFailed;
  }
  if (!temp.Close()) {
    const int error_number = errno;
    ::unlinkat(folder.fd.get(), temp_name.c_str(), 0);
    error = prefix + Cause(error_number);
    return Outcome::kFailed;
  }
  if (::renameat(folder.fd.get(), temp_name.c_str(), folder.fd.get(), folder.name.c_str()) != 0) {
    // For example a sticky folder where the user may write the file but not replace it, or a
    // target that is a mount point of its own.
    ::unlinkat(folder.fd.get(), temp_name.c_str(), 0);
    return Outcome::kWriteInPlace;
  }
  SyncFolder(folder);
  return Outcome::kSaved;
}

// Overwrites the open file with the bytes. The new size is reserved before the first byte is
// written, so running out of room is reported while the old content is still whole.
std::optional<std::string> WriteInPlace(int fd, std::span<const uint8_t> bytes,
                                        const std::string& prefix) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return prefix + Cause(errno);
  const auto old_size = static_cast<uint64_t>(info.st_size);
  if (bytes.size() > old_size) {
    const int result = ::posix_fallocate(fd, static_cast<off_t>(old_size),
                                         static_cast<off_t>(bytes.size() - old_size));
    // Only a lack of room is a reason to stop: a file system that cannot reserve simply writes.
    if (result == ENOSPC || result == EFBIG || result == EDQUOT) {
      if (::ftruncate(fd, static_cast<off_t>(old_size)) != 0) {
        // The old bytes are still all there; only the reserved tail could not be given back.
      }
      return prefix + Cause(result);
    }
  }
  if (!WriteAllAt(fd, bytes, 0) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
      ::fsync(fd) != 0)
    return prefix + Cause(errno);
  return std::nullopt;
}

// A file that gets a new file of its own, not the same file in place, loses its access list.
bool HasAccessList(int fd) { return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0; }

std::optional<std::string> SaveNewFile(const std::string& path, const Producer& produce,
                                       const std::span<const uint8_t>* whole,
                                       const std::string& prefix) {
  Folder folder;
  if (!OpenFolder(path, folder)) return prefix + Cause(errno);
  std::string error;
  switch (ReplaceByRename(folder, nullptr, produce, prefix, error)) {
    case Outcome::kSaved:
      return std::nullopt;
    case Outcome::kFailed:
      return error;
    case Outcome::kWriteInPlace:
      break;
  }
  // No temporary file could be made: create the file itself, which gives the cause when that
  // fails too.
  std::vector<uint8_t> collected;
  std::span<const uint8_t> bytes;
  if (auto failed = WholeContent(produce, whole, collected, bytes, prefix)) return failed;
  const int fd = ::openat(folder.fd.get(), folder.name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return prefix + Cause(errno);
  Descriptor file(fd);
  if (auto failed = WriteInPlace(fd, bytes, prefix)) return failed;
  if (!file.Close()) return prefix + Cause(errno);
  return std::nullopt;
}

}  // namespace

std::string TemporaryFileName(std::string_view target_name, uint32_t tag) {
  char tag_text[16];
  std::snprintf(tag_text, sizeof tag_text, "%08x", static_cast<unsigned>(tag));
  std::string name = TemporaryStem(target_name);
  name += tag_text;
  name += kTemporarySuffix;
  return name;
}

bool IsTemporaryFileOf(std::string_view name, std::string_view target_name) {
  const std::string stem = TemporaryStem(target_name);
  if (name.size() != stem.size() + 8 + kTemporarySuffix.size()) return false;
  if (!name.starts_with(stem) || !name.ends_with(kTemporarySuffix)) return false;
  for (char c : name.substr(stem.size(), 8)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

namespace {

// Opens the regular file at path for reading into file and its status into info; the error's
// message starts with prefix.
std::optional<ReadError> OpenRegularFile(const std::string& path, const std::string& prefix,
                                         Descriptor& file, struct stat& info) {
  auto fail = [&](ReadFailure kind, const std::string& cause) {
    return ReadError{prefix + cause, kind};
  };
  // What the path is, before it is opened: opening a FIFO waits for a writer, and opening a
  // device can do anything.
  if (::stat(path.c_str(), &info) != 0) return fail(ReadFailure::kCannotOpen, Cause(errno));
  if (!S_ISREG(info.st_mode)) return fail(ReadFailure::kRefused, NotRegular(info.st_mode));
  // O_NONBLOCK: should the path have become a FIFO since, the open still returns at once.
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(ReadFailure::kCannotOpen, Cause(errno));
  file.Reset(fd);
  if (::fstat(fd, &info) != 0) return fail(ReadFailure::kRefused, Cause(errno));
  if (!S_ISREG(info.st_mode)) return fail(ReadFailure::kRefused, NotRegular(info.st_mode));
  return std::nullopt;
}

// Reads a descriptor piece by piece.
class DescriptorFileSource : public FileSource {
 public:
  DescriptorFileSource(int fd, bool owned, std::string name,
                       std::optional<uint64_t> length = std::nullopt)
      : fd_(fd), owned_(owned), name_(std::move(name)), length_(length) {}
  ~DescriptorFileSource() override {
    if (owned_) ::close(fd_);
  }
  DescriptorFileSource(const DescriptorFileSource&) = delete;
  DescriptorFileSource& operator=(const DescriptorFileSource&) = delete;

  std::optional<std::size_t> Read(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      error_ = "Cannot read " + name_ + ": " + Cause(errno);
      return std::nullopt;
    }
  }
  std::string error() const override { return error_; }
  std::optional<uint64_t> Length() const override { return length_; }

 private:
  int fd_;
  bool owned_;
  std::string name_;
  std::optional<uint64_t> length_;
  std::string error_;
};

}  // namespace

std::optional<std::size_t> MemorySource::Read(std::span<char> buffer) {
  std::size_t n = std::min(buffer.size(), bytes_.size());
  if (piece_ > 0) n = std::min(n, piece_);
  std::memcpy(buffer.data(), bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

Result<std::unique_ptr<FileSource>, ReadError> OpenFileSource(const std::string& path) {
  Descriptor file;
  struct stat info {};
  if (auto refused = OpenRegularFile(path, "Cannot read " + path + ": ", file, info)) {
    return std::move(*refused);
  }
  ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  const int fd = file.get();
  file.Release();
  return std::unique_ptr<FileSource>(
      std::make_unique<DescriptorFileSource>(fd, true, path, static_cast<uint64_t>(info.st_size)));
}

std::unique_ptr<FileSource> DescriptorSource(int fd, std::string name) {
  return std::make_unique<DescriptorFileSource>(fd, false, std::move(name));
}

Result<std::vector<uint8_t>, ReadError> ReadWholeFile(const std::string& path) {
  const std::string prefix = "Cannot read " + path + ": ";
  auto fail = [&](ReadFailure kind, const std::string& cause) {
    return ReadError{prefix + cause, kind};
  };
  Descriptor file;
  struct stat info {};
  if (auto refused = OpenRegularFile(path, prefix, file, info)) return std::move(*refused);
  const int fd = file.get();
  if (static_cast<uint64_t>(info.st_size) > kMaxStageBytes)
    return fail(ReadFailure::kRefused, Format("the file has %llu bytes, more than the ",
                                              static_cast<unsigned long long>(info.st_size)) +
                                           kMaxStageBytesText + " a stage file may have");
  // Read through a small buffer that stays in the cache and appended, so the file's memory is
  // written once (no zero-fill before the read overwrites it).
  const auto size = static_cast<std::size_t>(info.st_size);
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  std::vector<uint8_t> chunk(std::min<std::size_t>(size, std::size_t{1} << 18));
  while (bytes.size() < size) {
    const ssize_t n = ::read(fd, chunk.data(), std::min(chunk.size(), size - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ReadFailure::kRefused, Cause(errno));
    }
    if (n == 0) break;  // the file shrank while being read
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
  return bytes;
}

namespace {

// SaveFileSafely and SaveFileStreamed: the file's bytes come from produce; whole holds them all
// when the caller has them (for a file written in place), else they are collected for that case.
std::optional<std::string> SaveTo(const std::string& path, const Producer& produce,
                                  const std::span<const uint8_t>* whole) {
  const std::string prefix = "Cannot save " + path + ": ";
  struct stat entry_info {};
  if (::lstat(path.c_str(), &entry_info) != 0) {
    if (errno != ENOENT) return prefix + Cause(errno);
    return SaveNewFile(path, produce, whole, prefix);
  }
  const bool link = S_ISLNK(entry_info.st_mode);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (link && errno == ENOENT)
      return prefix + "the symbolic link leads to a file that does not exist";
    if (link && errno == ELOOP) return prefix + "the symbolic links form a loop";
    return prefix + Cause(errno);
  }
  if (!S_ISREG(info.st_mode))
    return prefix +
           (link ? "the symbolic link leads to " + KindOf(info.st_mode) + ", not a regular file"
                 : NotRegular(info.st_mode));

  // Opening for writing (without truncating) asks the system whether this user may write the
  // file, with every reason it may have to say no. O_NONBLOCK: should the name now be a FIFO, the
  // open must not wait for a reader.
  const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return prefix + Cause(errno);
  Descriptor file(fd);
  if (::fstat(fd, &info) != 0) return prefix + Cause(errno);
  if (!S_ISREG(info.st_mode)) return prefix + NotRegular(info.st_mode);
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
  Folder folder;
  if (info.st_nlink == 1 && !entry.empty() && !HasAccessList(fd) && OpenFolder(entry, folder)) {
    std::string error;
    switch (ReplaceByRename(folder, &info, produce, prefix, error)) {
      case Outcome::kSaved:
        return std::nullopt;
      case Outcome::kFailed:
        return error;
      case Outcome::kWriteInPlace:
        break;
    }
  }
  // In place only from complete content, so a producer that fails or gives up changes nothing.
  std::vector<uint8_t> collected;
  std::span<const uint8_t> bytes;
  if (auto failed = WholeContent(produce, whole, collected, bytes, prefix)) return failed;
  if (auto failed = WriteInPlace(fd, bytes, prefix)) return failed;
  if (!file.Close()) return prefix + Cause(errno);
  return std::nullopt;
}

// A save's outcome from SaveTo's message.
Status SaveStatus(std::optional<std::string> cause) {
  if (cause) return Error{std::move(*cause)};
  return {};
}

}  // namespace

Status SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  return SaveStatus(SaveTo(
      path, [bytes](FileSink& sink) { return sink.Write(bytes); }, &bytes));
}

Status SaveFileStreamed(const std::string& path, const Producer& produce) {
  return SaveStatus(SaveTo(path, produce, nullptr));
}

}  // namespace quillmere
