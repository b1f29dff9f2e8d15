// Whole-file reading and safe saving on a POSIX file system.
#include "document/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

namespace {

constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

std::string Cause(int error_number) { return std::strerror(error_number); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Closes now and reports the result (a failing close can mean lost data).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A name in the target's folder that no file has yet, created exclusively; -1 with errno on
// failure.
int CreateTemporary(const std::string& target, std::string& temp_path) {
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    std::string name(1, '.');
    name += path.filename().string();
    name += suffix;
    name += ".tmp";
    temp_path = (folder / name).string();
    // The permissions of a new file follow the umask, as for any file the program creates.
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& error) {
  const std::string prefix = "Cannot read " + path + ": ";
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = prefix + Cause(errno);
    return std::nullopt;
  }
  Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = prefix + Cause(errno);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    error = prefix + Cause(EISDIR);
    return std::nullopt;
  }
  // Pipes and devices could block or never end; a stage file is a regular file.
  if (!S_ISREG(info.st_mode)) {
    error = prefix + "not a regular file";
    return std::nullopt;
  }
  if (static_cast<uint64_t>(info.st_size) > kMaxFileSize) {
    error = prefix + "the file is larger than 1 GiB";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = prefix + Cause(errno);
      return std::nullopt;
    }
    if (n == 0) break;  // the file shrank while being read
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string prefix = "Cannot save " + path + ": ";
  // Saving through a symbolic link replaces the file it names, not the link.
  std::string target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved.string();
  }
  struct stat old_info {};
  const bool exists = ::stat(target.c_str(), &old_info) == 0;
  if (exists && S_ISDIR(old_info.st_mode)) return prefix + Cause(EISDIR);

  std::string temp_path;
  const int fd = CreateTemporary(target, temp_path);
  if (fd < 0) return prefix + Cause(errno);
  Descriptor temp(fd);
  auto fail = [&](int error_number) {
    temp.Close();
    ::unlink(temp_path.c_str());
    return prefix + Cause(error_number);
  };
  if (exists && ::fchmod(fd, old_info.st_mode & 07777) != 0) return fail(errno);
  if (!WriteAll(fd, bytes)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (!temp.Close()) {
    const int error_number = errno;
    ::unlink(temp_path.c_str());
    return prefix + Cause(error_number);
  }
  if (::rename(temp_path.c_str(), target.c_str()) != 0) {
    const int error_number = errno;
    ::unlink(temp_path.c_str());
    return prefix + Cause(error_number);
  }
  // Make the rename itself durable; the file is saved either way.
  const std::filesystem::path folder = std::filesystem::path(target).has_parent_path()
                                           ? std::filesystem::path(target).parent_path()
                                           : ".";
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return std::nullopt;
}

}  // namespace quillmere
