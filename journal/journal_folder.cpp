/*
 * Finds, makes and opens the private folder for journals and keeps it open behind a shared
 * descriptor. Open makes the state folder by path, then takes the two inner folders one at a time
 * through OpenChecked, each relative to its parent's descriptor. The descriptor that comes out
 * goes into a Handle that copies of the JournalFolder share, and Names lists the folder through
 * it.
 */
#include "journal/journal_folder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

// Owns the descriptor and closes it once, when the last JournalFolder sharing it goes; -1 means
// there is nothing to close.
struct JournalFolder::Handle {
  int fd = -1;
  std::string path;
  ~Handle() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

// Makes every missing folder of an absolute path, each with mode 0700.
int MakeFolders(const std::string& path) {
  // Stops at each '/' after the first character and at the end: "/a/b" makes "/a", then "/a/b".
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    // EEXIST also hides a plain file of that name; that surfaces when the next level is made or
    // when Open opens the result with O_DIRECTORY.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// Opens (and first makes, when missing) the folder name inside parent, after the checks.
Result<int, JournalError> OpenChecked(int parent, const std::string& name,
                                      const std::string& path) {
  // Making the folder without looking first leaves no gap between a look and the making; EEXIST is
  // the normal outcome once the folder is there.
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return MakeJournalError(JournalErrorKind::kFolderNotMade, path, errno);
  }
  struct stat entry {};
  if (::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return MakeJournalError(JournalErrorKind::kFolderNotMade, path, errno);
  }
  if (S_ISLNK(entry.st_mode)) return MakeJournalError(JournalErrorKind::kFolderIsLink, path);
  if (!S_ISDIR(entry.st_mode)) return MakeJournalError(JournalErrorKind::kFolderNotFolder, path);
  // O_NOFOLLOW and O_DIRECTORY repeat the two checks at the moment of opening, so an entry swapped
  // since then fails here.
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error_number = errno;
    if (error_number == ELOOP) return MakeJournalError(JournalErrorKind::kFolderIsLink, path);
    if (error_number == ENOTDIR) {
      return MakeJournalError(JournalErrorKind::kFolderNotFolder, path);
    }
    return MakeJournalError(JournalErrorKind::kFolderNotMade, path, error_number);
  }
  // What was opened is what counts: the entry may have changed since the fstatat.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may overwrite errno.
    const int error_number = errno;
    ::close(fd);
    return MakeJournalError(JournalErrorKind::kFolderNotMade, path, error_number);
  }
  if (info.st_uid != ::geteuid()) {
    ::close(fd);
    return MakeJournalError(JournalErrorKind::kFolderForeign, path, 0,
                            static_cast<uint32_t>(info.st_uid));
  }
  // The mask takes in the setuid, setgid and sticky bits, so 02700 is reset to 0700 just as 0755
  // is.
  if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    const int error_number = errno;
    ::close(fd);
    return MakeJournalError(JournalErrorKind::kFolderNotMade, path, error_number);
  }
  return fd;
}

}  // namespace

std::optional<std::string> StateHomePath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state);
  std::string home;
  // An empty or relative HOME counts as unset and leads on to the user database.
  if (const char* env_home = std::getenv("HOME"); env_home != nullptr && env_home[0] == '/') {
    home = env_home;
  } else if (const passwd* entry = ::getpwuid(::geteuid());
             entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    home = entry->pw_dir;
  } else {
    return std::nullopt;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // A home of "/" becomes empty here, giving "/.local/state" instead of "//.local/state".
  return (home == "/" ? std::string() : home) + "/.local/state";
}

Result<JournalFolder, JournalError> JournalFolder::Open(const std::string& state_home_path) {
  std::string state_home = state_home_path;
  while (state_home.size() > 1 && state_home.back() == '/') state_home.pop_back();
  const std::string quillmere_path = (state_home == "/" ? "" : state_home) + "/quillmere";
  const std::string journal_path = quillmere_path + "/journal";
  if (state_home.empty() || state_home[0] != '/') {
    return MakeJournalError(JournalErrorKind::kNoStateFolder, state_home);
  }
  if (const int error_number = MakeFolders(state_home); error_number != 0) {
    return MakeJournalError(JournalErrorKind::kFolderNotMade, state_home, error_number);
  }
  // The state folder may itself be a symbolic link; the rules on links, owner and mode begin with
  // the quillmere folder inside it.
  const int home_fd = ::open(state_home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home_fd < 0) return MakeJournalError(JournalErrorKind::kFolderNotMade, state_home, errno);
  Result<int, JournalError> quillmere = OpenChecked(home_fd, "quillmere", quillmere_path);
  ::close(home_fd);
  if (!quillmere) return quillmere.error();
  Result<int, JournalError> journal = OpenChecked(*quillmere, "journal", journal_path);
  ::close(*quillmere);
  if (!journal) return journal.error();
  auto handle = std::make_shared<Handle>();
  handle->fd = *journal;
  handle->path = journal_path;
  return JournalFolder(std::move(handle));
}

Result<JournalFolder, JournalError> JournalFolder::OpenDefault() {
  const std::optional<std::string> state_home = StateHomePath();
  if (!state_home) return MakeJournalError(JournalErrorKind::kNoStateFolder, "");
  return Open(*state_home);
}

int JournalFolder::fd() const { return handle_->fd; }
const std::string& JournalFolder::path() const { return handle_->path; }
std::string JournalFolder::File(const std::string& name) const { return path() + "/" + name; }

std::vector<std::string> JournalFolder::Names(std::string_view suffix) const {
  std::vector<std::string> names;
  // Opening "." again gives the listing its own read position and a descriptor that closedir may
  // close while fd() stays open. A failure here yields an empty list, which looks the same as a
  // folder without matches.
  const int listing_fd = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return names;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    // The name must be longer than the suffix: for ".x", "a.x" is listed and ".x" itself is not.
    if (name.size() > suffix.size() && name.ends_with(suffix)) names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

}  // namespace quillmere
