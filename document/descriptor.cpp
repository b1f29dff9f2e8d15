// Descriptor helpers on a POSIX file system.
#include "document/descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quillmere {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool Descriptor::Close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

Error SystemError(int error_number) {
  return Error{.kind = ErrorKind::kSystem, .error_number = error_number};
}
Error SystemError() { return SystemError(errno); }

int OpenRetrying(const char* path, int flags, mode_t mode) {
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

bool ReadAllAt(int fd, std::span<uint8_t> into, uint64_t at) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n =
        ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = 0;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

FileKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

Error NotRegular(mode_t mode) {
  return Error{.kind = ErrorKind::kNotRegularFile, .file_kind = KindOf(mode)};
}

namespace {

// Reads a list or a value of extended attributes whose length can change between the call that
// measures it and the call that reads it; nullopt with errno set when it cannot be read.
std::optional<std::vector<char>> ReadAttributeBytes(
    const std::function<ssize_t(char*, size_t)>& get) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : get(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return bytes;
    }
    if (errno != ERANGE) return std::nullopt;
  }
  errno = ERANGE;
  return std::nullopt;
}

// The names of an open file's extended attributes that this process may see; none on a file
// system without them, nullopt when they cannot be listed.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  const auto list = ReadAttributeBytes(
      [fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); });
  if (!list) {
    if (errno == ENOTSUP) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list->size();) {
    const std::size_t end = std::find(list->begin() + at, list->end(), '\0') - list->begin();
    if (end > at) names.emplace_back(list->data() + at, end - at);
    at = end + 1;
  }
  return names;
}

std::optional<std::vector<char>> AttributeValue(int fd, const std::string& name) {
  return ReadAttributeBytes([fd, &name](char* buffer, size_t size) {
    return ::fgetxattr(fd, name.c_str(), buffer, size);
  });
}

}  // namespace

bool CopyAttributes(int old_fd, int new_fd) {
  const auto names = AttributeNames(old_fd);
  if (!names) return false;
  for (const std::string& name : *names) {
    const auto value = AttributeValue(old_fd, name);
    if (!value) return false;
    // A label the new file was given already (by the folder's defaults or the security policy)
    // need not be set again, which might need a right that this user does not have.
    if (AttributeValue(new_fd, name) == value) continue;
    if (::fsetxattr(new_fd, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  const auto given = AttributeNames(new_fd);
  if (!given) return false;
  for (const std::string& name : *given) {
    if (std::find(names->begin(), names->end(), name) != names->end()) continue;
    if (::fremovexattr(new_fd, name.c_str()) != 0) return false;
  }
  return true;
}

bool HasAccessList(int fd) { return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0; }

}  // namespace quillmere
