// Temporary files of a save on a POSIX file system.
#include "document/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillmere {

namespace {

// The longest part of the target's name that a temporary name repeats; the rest of the temporary
// name takes 42 bytes, so it stays well inside the 255 bytes a name may have.
constexpr std::size_t kNamePrefixBytes = 200;
constexpr std::string_view kTemporarySuffix = ".quillmere-save";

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

bool OpenFolder(const std::string& entry, Folder& folder) {
  const std::filesystem::path path(entry);
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  folder.name = path.filename().string();
  const int fd = OpenRetrying(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  folder.fd.Reset(fd);
  return true;
}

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
    // Any descriptor holds the lock; a temporary file takes the mode of the file it replaces,
    // which may let this user write it but not read it.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folder.fd.get(), name.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder.fd.get(), name.c_str(), O_WRONLY | kFlags);
    if (fd < 0) continue;
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(folder.fd.get(), name.c_str(), 0);
  }
}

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

}  // namespace quillmere
