// Saving onto every kind of target a user can name: one table of the kind of target and what must
// happen. Each save runs in a child process; the cases of a normal user drop the super-user's
// rights there (to "nobody"), so they bind also where the tests run as root.
#include "document/file_io.h"
#include "support/error_of.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quillmere {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOld = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
// Holds a zero byte and 0xFF, so code that treats the bytes as text would be caught. It is shorter
// than the old bytes, five against nine, so an in-place write that forgets to cut the file leaves
// a visible tail.
const std::vector<uint8_t> kNew = {'n', 'e', 'w', 0, 0xFF};
// Shorter than the new bytes, so a size limit between the two lets only the new bytes fail.
const std::vector<uint8_t> kShort = {'o', 'l'};

struct Account {
  uid_t uid;
  gid_t gid;
};

bool IsRoot() { return ::geteuid() == 0; }

// The unprivileged account the user cases run as: "nobody" under root, else the user running the
// tests (who is unprivileged already).
std::optional<Account> NormalUser() {
  // Someone who is not root can change no owners and needs no change of rights, so the tests' own
  // account serves.
  if (!IsRoot()) return Account{::geteuid(), ::getegid()};
  const passwd* entry = ::getpwnam("nobody");
  // Without such an account the tests that need it are skipped.
  if (entry == nullptr) return std::nullopt;
  return Account{entry->pw_uid, entry->pw_gid};
}

// How the child process saves.
struct SaveRun {
  // Has an effect under root alone; any other user running the tests is unprivileged from the
  // start.
  bool as_normal_user = false;
  // A limit on the size of the files the process writes (RLIMIT_FSIZE), binding also for root.
  std::optional<rlim_t> file_size_limit;
  // Run in a mount namespace of its own where the target's folder is mounted read-only.
  bool read_only_mount = false;
};

// What the save answered: "saved", or its message.
std::string SaveInChild(const std::string& path, std::span<const uint8_t> bytes,
                        const SaveRun& how) {
  // The save gets a process of its own because dropped rights cannot be taken back, and the size
  // limit, the ignored signal and the mount namespace would otherwise stay with the tests that
  // follow. The answer comes back as text through this pipe.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Does not return, so the failure branches below can call it and need no exit of their own.
    // _exit skips the destructors and exit handlers copied from the parent by fork, which would
    // otherwise clean up or print things the parent still owns.
    auto report = [&](const std::string& text) {
      if (::write(pipe_fds[1], text.data(), text.size()) < 0) _exit(3);
      _exit(0);
    };
    // Comes before the rights are dropped, since mounting needs those of the super-user.
    if (how.read_only_mount) {
      const std::string folder_path = fs::path(path).parent_path().string();
      const char* folder = folder_path.c_str();
      // The order matters. The new namespace is first made private throughout, so that no mount
      // spreads back to the system. Binding the folder onto itself turns it into a mount point,
      // and the remount then makes that mount read-only, because a first bind does not take the
      // read-only flag.
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(folder, folder, nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        report(std::string("no read-only mount: ") + std::strerror(errno));
    }
    if (how.as_normal_user && IsRoot()) {
      const std::optional<Account> user = NormalUser();
      // The groups go before the user: once the user ID is given up, the process may no longer
      // change its groups. Setting the real, effective and saved IDs together leaves no way back
      // to root.
      if (!user || ::setgroups(0, nullptr) != 0 ||
          ::setresgid(user->gid, user->gid, user->gid) != 0 ||
          ::setresuid(user->uid, user->uid, user->uid) != 0)
        report("cannot become an unprivileged user");
    }
    if (how.file_size_limit) {
      // By default this signal kills a process that writes past its limit. Ignored, the write
      // fails with "File too large" instead, and the save can report it.
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // Changes the soft limit and passes the hard one back as it was read. The limit applies to
      // files and not to pipes, so the answer can still be longer.
      limit.rlim_cur = *how.file_size_limit;
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::optional<std::string> error = fixture::ErrorOf(SaveFileSafely(path, bytes));
    report(error ? *error : "saved");
  }
  ::close(pipe_fds[1]);
  // The parent has closed its copy of the write end, otherwise the read below would wait forever
  // after the child is gone.
  std::string answer;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  ::close(pipe_fds[0]);
  // Waits after the pipe is drained: a child blocked on a full pipe would not end while the parent
  // waited for it.
  int status = 0;
  ::waitpid(child, &status, 0);
  // A crash or a lost answer gets a prefix of its own, so it matches neither "saved" nor an
  // expected refusal.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + answer;
  return answer;
}

// Looks at the path itself and follows no link. A path that cannot be examined gets mode 0, which
// is no file type, so the comparisons fail plainly.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) info.st_mode = 0;
  return info;
}

// Hidden names are listed too, which matters because the temporary files of a save begin with a
// dot.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The folder of one case: reachable by the normal user, who owns it unless the case says not.
class Place {
 public:
  Place() {
    ::chmod(dir_.path().c_str(), 0755);
    // The cases work in a subfolder so that they can change its mode and owner freely, while the
    // folder above, opened to 0755, stays passable for the unprivileged account.
    folder_ = dir_.File("work");
    fs::create_directory(folder_);
    GiveToUser(folder_);
  }
  const std::string& folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  std::string Write(const std::string& name, std::span<const uint8_t> bytes) const {
    const std::string path = File(name);
    // The file is made by the process running the tests, possibly root, and handed to the user
    // afterwards.
    const std::string written = dir_.Write("work/" + name, bytes);
    GiveToUser(path);
    return written;
  }
  // The normal user owns path (nothing to do when the tests run as that user).
  static void GiveToUser(const std::string& path) {
    const std::optional<Account> user = NormalUser();
    if (IsRoot() && user) {
      // Changes the owner of a link itself, not of the file it leads to. A failure ends the run,
      // because a case with the wrong owner would test something else.
      if (::lchown(path.c_str(), user->uid, user->gid) != 0) std::abort();
    }
  }

 private:
  fixture::TempDir dir_;
  std::string folder_;
};

// One row: how the target is made, who saves, and what must come of it.
struct TargetCase {
  // Also becomes the name of the test, so it must be unique and made of letters and digits.
  const char* name;
  // Makes the target in the place and returns the path to save to, or sets skip to say why this
  // row cannot run here.
  std::function<std::string(const Place&, std::string& skip)> make;
  SaveRun run;
  // nullopt: the save succeeds; else the text after "Cannot save PATH: ".
  std::optional<std::string> refusal;
  // Further checks after the save (the bytes of the target, mode, owner, links).
  std::function<void(const Place&, const std::string& path)> check;
  // The folder's entries must stay exactly as they were (a refusal changes nothing).
  bool entries_unchanged = false;
};

std::string Old(const Place& place, std::string&) { return place.Write("stage.dat", kOld); }

// Has the signature of a row's check, with the place unused, so rows can name it directly;
// HoldsOld does the same.
void HoldsNew(const Place&, const std::string& path) { EXPECT_EQ(fixture::SlurpFile(path), kNew); }

void HoldsOld(const Place&, const std::string& path) { EXPECT_EQ(fixture::SlurpFile(path), kOld); }

std::string MakeNode(const Place& place, std::string& skip) {
  const std::string path = place.File("full");
  if (!IsRoot()) {
    skip = "a device node can be made only by the super-user";
    return path;
  }
  // The device of /dev/full: every write fails, so replacing it would be the only visible effect.
  if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
    skip = std::string("mknod refused: ") + std::strerror(errno);
  return path;
}

// Opening a FIFO for writing normally waits for a reader. A save that did so would hang here, and
// the parent with it, waiting for the answer.
std::string MakeFifo(const Place& place, std::string&) {
  const std::string path = place.File("pipe");
  if (::mkfifo(path.c_str(), 0666) != 0) std::abort();
  return path;
}

std::string MakeSocket(const Place& place, std::string& skip) {
  const std::string path = place.File("sock");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address needs room for the closing zero as well, so a path as long as the array is already
  // too long.
  if (path.size() >= sizeof address.sun_path) {
    skip = "the temporary folder's path is too long for a socket";
    return path;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    skip = std::string("no socket: ") + std::strerror(errno);
  // Binding made the socket's entry in the folder, and it stays there after the descriptor is
  // closed.
  if (fd >= 0) ::close(fd);
  return path;
}

void IsStill(const std::string& path, mode_t type) {
  EXPECT_EQ(StatOf(path).st_mode & S_IFMT, type) << path;
}

// Sets or clears the immutable flag; false where the file system has none.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The second call replaces the whole set of flags, so the present ones are read first and a
    // single bit is changed.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// The user.* attributes of a file by name, as a user's tools show them.
std::map<std::string, std::string> UserAttributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  // Linux allows neither a list of names nor a value beyond 65536 bytes, so one call with this
  // size is enough for each.
  std::vector<char> names(65536);
  const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
  if (length < 0) return attributes;
  // The names lie one after another, each closed by a zero byte. For "user.a" and "user.bc" the
  // position goes from 0 to 7 to 15, the end.
  for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    // The system may add attributes of other classes, such as security labels, which say nothing
    // about the save.
    if (!name.starts_with("user.")) continue;
    std::vector<char> value(65536);
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    // Kept as an entry rather than left out, so that a comparison shows which attribute could not
    // be read.
    attributes[name] = size < 0 ? "(unreadable)" : std::string(value.data(), size);
  }
  return attributes;
}

// A few user.* attributes as setfattr sets them: a note, an empty one, one of binary bytes.
const std::map<std::string, std::string> kNotes = {
    {"user.note", "checked by the level team"},
    {"user.empty", ""},
    {"user.binary", std::string("\0\x01\xFFz", 4)},
};

// Gives the file kNotes; sets skip where the file system keeps no user attributes.
void AddNotes(const std::string& path, std::string& skip) {
  for (const auto& [name, value] : kNotes) {
    if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
      skip = std::string("the temporary folder's file system keeps no user attributes: ") +
             std::strerror(errno);
      return;
    }
  }
}

const std::string kLongName = std::string(251, 'n') + ".dat";  // 255 bytes, the longest name

// A descriptor of this process that a row's target names as /proc/self/fd/N (as /dev/stdout
// does); the row's check closes it.
int proc_fd = -1;

// The path is meant for the child: fork copies the descriptor under the same number, so /proc/self
// leads to the same open file there although it names another process.
std::string ProcLink(int fd) {
  proc_fd = fd;
  return "/proc/self/fd/" + std::to_string(fd);
}

void CloseProcFd() {
  // Resetting the number makes a second call harmless and keeps it from closing a descriptor that
  // has since been reused.
  if (proc_fd >= 0) ::close(proc_fd);
  proc_fd = -1;
}

std::vector<TargetCase> TargetCases() {
  SaveRun user;
  user.as_normal_user = true;
  // Changes nothing about the process, so the save runs as whoever runs the tests. Rows that truly
  // need the super-user set skip themselves.
  SaveRun root;
  SaveRun read_only_mount;
  read_only_mount.read_only_mount = true;
  SaveRun user_limited = user;
  // Between the two bytes of kShort and the five of kNew: the old content could be written under
  // this limit, the new one cannot.
  user_limited.file_size_limit = 4;
  return {
      {"NewFile", [](const Place& place, std::string&) { return place.File("new.dat"); }, user,
       std::nullopt,
       [](const Place& place, const std::string& path) {
         HoldsNew(place, path);
         // The umask can be read just by setting it, so the next line puts it back. The child
         // inherited the same one; with 022 the new file must have mode 0644.
         const mode_t umask_now = ::umask(0);
         ::umask(umask_now);
         EXPECT_EQ(StatOf(path).st_mode & 07777, 0666u & ~umask_now);
       }},
      {"ExistingFileKeepsItsMode",
       [](const Place& place, std::string& skip) {
         const std::string path = Old(place, skip);
         ::chmod(path.c_str(), 0640);
         return path;
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         HoldsNew(place, path);
         EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
       }},
      {"ReadOnlyFileIsRefused",
       [](const Place& place, std::string& skip) {
         // The folder itself is writable, so renaming a new file over this one would succeed. The
         // missing write permission on the file has to be respected all the same.
         const std::string path = Old(place, skip);
         ::chmod(path.c_str(), 0444);
         return path;
       },
       user, "Permission denied",
       [](const Place& place, const std::string& path) {
         HoldsOld(place, path);
         EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
       },
       true},
      {"WritableFileInAFolderTheUserCannotWriteIsWrittenInPlace",
       [](const Place& place, std::string& skip) {
         // Mode 0555 on the folder rules out a temporary file beside the target, while the target
         // itself can still be opened for writing.
         const std::string path = Old(place, skip);
         ::chmod(place.folder().c_str(), 0555);
         return path;
       },
       user, std::nullopt, HoldsNew, true},
      {"NewFileInAFolderTheUserCannotWriteIsRefused",
       [](const Place& place, std::string&) {
         ::chmod(place.folder().c_str(), 0555);
         return place.File("new.dat");
       },
       user, "Permission denied", nullptr, true},
      {"HardLinkedFileIsWrittenInPlaceForEveryName",
       [](const Place& place, std::string& skip) {
         // A new file renamed over one name would leave the other name with the old bytes, so both
         // must show the new ones and the link count must stay 2.
         const std::string path = Old(place, skip);
         ::link(path.c_str(), place.File("other-name.dat").c_str());
         return path;
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         HoldsNew(place, path);
         EXPECT_EQ(fixture::SlurpFile(place.File("other-name.dat")), kNew);
         EXPECT_EQ(StatOf(path).st_nlink, 2u);
       }},
      {"InPlaceWriteBeyondTheSizeLimitLeavesTheOldBytes",
       [](const Place& place, std::string& skip) {
         // The second name calls for writing in place, as in the row above. The limit then makes
         // the new bytes fail, and the two old bytes must still be there.
         const std::string path = place.Write("stage.dat", kShort);
         ::link(path.c_str(), place.File("other-name.dat").c_str());
         (void)skip;
         return path;
       },
       user_limited, "File too large",
       [](const Place&, const std::string& path) { EXPECT_EQ(fixture::SlurpFile(path), kShort); },
       true},
      {"TemporaryFileBeyondTheSizeLimitLeavesTheOldFile",
       [](const Place& place, std::string&) { return place.Write("stage.dat", kShort); },
       user_limited, "File too large",
       [](const Place&, const std::string& path) { EXPECT_EQ(fixture::SlurpFile(path), kShort); },
       true},
      {"AnotherUsersFileKeepsItsOwnerAndGroup",
       [](const Place& place, std::string& skip) {
         // The file is still made after skip is set; the test looks at skip once this function has
         // returned.
         if (!IsRoot()) skip = "only the super-user can save a file it does not own";
         const std::string path = Old(place, skip);
         ::chmod(path.c_str(), 0604);
         return path;
       },
       root, std::nullopt,
       [](const Place& place, const std::string& path) {
         HoldsNew(place, path);
         const std::optional<Account> user = NormalUser();
         ASSERT_TRUE(user);
         // Root did the saving, so a replacement file left as created would belong to root. Owner,
         // group and mode have to be carried over from the old file.
         EXPECT_EQ(StatOf(path).st_uid, user->uid);
         EXPECT_EQ(StatOf(path).st_gid, user->gid);
         EXPECT_EQ(StatOf(path).st_mode & 07777, 0604u);
       }},
      {"ImmutableFileIsRefused",
       [](const Place& place, std::string& skip) {
         const std::string path = Old(place, skip);
         if (!IsRoot())
           skip = "only the super-user can set the immutable flag";
         else if (!SetImmutable(path, true))
           skip = "the temporary folder's file system has no immutable flag";
         return path;
       },
       root, "Operation not permitted",
       [](const Place& place, const std::string& path) {
         // The flag has to go first, since an immutable file cannot be deleted with the temporary
         // folder.
         SetImmutable(path, false);
         HoldsOld(place, path);
       },
       true},
      {"FileOnAReadOnlyMountIsRefused",
       [](const Place& place, std::string& skip) {
         // The read-only mount exists in the child's namespace alone, so the checks here see the
         // folder as an ordinary one.
         if (!IsRoot()) skip = "only the super-user can mount a folder read-only";
         return Old(place, skip);
       },
       read_only_mount, "Read-only file system", HoldsOld, true},
      {"SymbolicLinkIsFollowed",
       [](const Place& place, std::string& skip) {
         Old(place, skip);
         fs::create_symlink("stage.dat", place.File("link.dat"));
         Place::GiveToUser(place.File("link.dat"));
         return place.File("link.dat");
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         // The link must remain a link, with the new bytes in the file it leads to, and not be
         // replaced by a regular file.
         EXPECT_TRUE(fs::is_symlink(path));
         HoldsNew(place, place.File("stage.dat"));
       }},
      {"DanglingSymbolicLinkIsRefused",
       [](const Place& place, std::string&) {
         // Creating nowhere.dat through the link would show as a new entry, which this row does
         // not allow.
         fs::create_symlink("nowhere.dat", place.File("link.dat"));
         return place.File("link.dat");
       },
       user, "the symbolic link leads to a file that does not exist",
       [](const Place&, const std::string& path) { EXPECT_TRUE(fs::is_symlink(path)); }, true},
      {"SymbolicLinkLoopIsRefused",
       [](const Place& place, std::string&) {
         fs::create_symlink("b.dat", place.File("a.dat"));
         fs::create_symlink("a.dat", place.File("b.dat"));
         return place.File("a.dat");
       },
       user, "the symbolic links form a loop", nullptr, true},
      {"DirectoryIsRefused",
       [](const Place& place, std::string&) {
         fs::create_directory(place.File("folder"));
         return place.File("folder");
       },
       root, "it is a directory, not a regular file",
       [](const Place&, const std::string& path) { EXPECT_TRUE(fs::is_empty(path)); }, true},
      {"DeviceNodeIsRefused", MakeNode, root, "it is a character device, not a regular file",
       [](const Place&, const std::string& path) { IsStill(path, S_IFCHR); }, true},
      {"FifoIsRefusedWithoutWaitingForAReader", MakeFifo, root,
       "it is a FIFO (named pipe), not a regular file",
       [](const Place&, const std::string& path) { IsStill(path, S_IFIFO); }, true},
      {"SocketIsRefused", MakeSocket, root, "it is a socket, not a regular file",
       [](const Place&, const std::string& path) { IsStill(path, S_IFSOCK); }, true},
      {"SymbolicLinkToAFifoIsRefused",
       [](const Place& place, std::string& skip) {
         MakeFifo(place, skip);
         fs::create_symlink("pipe", place.File("link"));
         return place.File("link");
       },
       root, "the symbolic link leads to a FIFO (named pipe), not a regular file",
       [](const Place& place, const std::string&) { IsStill(place.File("pipe"), S_IFIFO); }, true},
      {"ProcLinkToAPipeIsRefused",
       [](const Place&, std::string&) {
         // The link in /proc reads like "pipe:[number]", which is no path in any folder, so the
         // kind of target shows when the link is followed and not from its text.
         int ends[2];
         if (::pipe(ends) != 0) std::abort();
         ::close(ends[0]);
         return ProcLink(ends[1]);
       },
       root, "the symbolic link leads to a FIFO (named pipe), not a regular file",
       [](const Place&, const std::string&) {
         struct stat info {};
         EXPECT_EQ(::fstat(proc_fd, &info), 0);
         EXPECT_TRUE(S_ISFIFO(info.st_mode));
         CloseProcFd();
       },
       true},
      {"ProcLinkToAFileIsFollowedToIt",
       [](const Place& place, std::string& skip) {
         const std::string path = Old(place, skip);
         // The descriptor can only read, so the new bytes have to arrive through the file's path.
         // The check therefore reads stage.dat by name, not the descriptor.
         return ProcLink(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
       },
       root, std::nullopt,
       [](const Place& place, const std::string&) {
         HoldsNew(place, place.File("stage.dat"));
         CloseProcFd();
       }},
      {"ProcLinkToADeletedFileIsWrittenInPlace",
       [](const Place& place, std::string& skip) {
         // After the unlink the file lives on through the descriptor alone and has no name to
         // rename onto. The /proc link then reads as the old path with " (deleted)" added; a save
         // that took this text for a path would leave a new entry behind.
         const std::string path = Old(place, skip);
         const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
         ::unlink(path.c_str());
         return ProcLink(fd);
       },
       root, std::nullopt,
       [](const Place&, const std::string&) {
         // Larger than either content, so old bytes left behind the five new ones would be read
         // too and fail the comparison.
         std::vector<uint8_t> bytes(64);
         const ssize_t n = ::pread(proc_fd, bytes.data(), bytes.size(), 0);
         bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
         EXPECT_EQ(bytes, kNew);
         CloseProcFd();
       },
       true},
      {"LongestNameIsSavedNew",
       [](const Place& place, std::string&) { return place.File(kLongName); }, user, std::nullopt,
       HoldsNew},
      {"LongestNameIsReplaced",
       [](const Place& place, std::string&) { return place.Write(kLongName, kOld); }, user,
       std::nullopt, HoldsNew},
      {"ExtendedAttributesAreKept",
       [](const Place& place, std::string& skip) {
         const std::string path = Old(place, skip);
         AddNotes(path, skip);
         return path;
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         HoldsNew(place, path);
         // Compares names and values together, so a lost empty attribute or a binary value cut at
         // its zero byte is noticed as well.
         EXPECT_EQ(UserAttributes(path), kNotes);
       }},
      {"ExtendedAttributesTheUserMayNotReadAreKeptByWritingInPlace",
       [](const Place& place, std::string& skip) {
         // A user may write a file of mode 0200 but not read its user.* attributes, so they
         // cannot be copied to a new file.
         const std::string path = Old(place, skip);
         AddNotes(path, skip);
         ::chmod(path.c_str(), 0200);
         return path;
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         // Checked before the next line changes it; that change is needed because an owner without
         // root's rights could not read the file back at mode 0200.
         EXPECT_EQ(StatOf(path).st_mode & 07777, 0200u);
         ::chmod(path.c_str(), 0600);
         HoldsNew(place, path);
         EXPECT_EQ(UserAttributes(path), kNotes);
       }},
      {"StaleTemporaryFileTheUserMayOnlyWriteIsRemoved",
       [](const Place& place, std::string& skip) {
         // What an interrupted save of a file of mode 0200 leaves.
         const std::string stale = place.Write(TemporaryFileName("stage.dat", 0x0badf00d), kOld);
         ::chmod(stale.c_str(), 0200);
         // The target gets the mode of the leftover, so neither file can be read by the user,
         // though both can be written and removed.
         const std::string path = Old(place, skip);
         ::chmod(path.c_str(), 0200);
         return path;
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         ::chmod(path.c_str(), 0600);
         HoldsNew(place, path);
         // The exact set of names shows both that the leftover is gone and that the save added
         // none of its own.
         EXPECT_EQ(Entries(place.folder()), (std::set<std::string>{"stage.dat"}));
       }},
      {"StaleTemporaryFilesOfTheTargetAreRemoved",
       [](const Place& place, std::string& skip) {
         place.Write(TemporaryFileName("stage.dat", 0x1234abcd), kOld);
         place.Write(TemporaryFileName("stage.dat", 7), kOld);
         // Belongs to another target, perhaps one being saved at that moment, so it must survive
         // although its number equals that of a leftover to be removed.
         place.Write(TemporaryFileName("other.dat", 0x1234abcd), kOld);
         return Old(place, skip);
       },
       user, std::nullopt,
       [](const Place& place, const std::string& path) {
         HoldsNew(place, path);
         EXPECT_EQ(
             Entries(place.folder()),
             (std::set<std::string>{"stage.dat", TemporaryFileName("other.dat", 0x1234abcd)}));
       }},
  };
}

// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// row.
void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class SaveTarget : public ::testing::TestWithParam<TargetCase> {};

// Makes the target, notes the folder's entries, saves in a child, then compares the answer, the
// row's own check and the entries. The save reads the target as the row left it, modes and flags
// included.
TEST_P(SaveTarget, BehavesAsTheKindOfTargetDemands) {
  const TargetCase& c = GetParam();
  if (c.run.as_normal_user && !NormalUser()) GTEST_SKIP() << "no unprivileged account";
  Place place;
  std::string skip;
  const std::string path = c.make(place, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  // Taken after the row has made its files, so those count as present from the start.
  const std::set<std::string> before = Entries(place.folder());

  const std::string answer = SaveInChild(path, kNew, c.run);
  // Some systems, such as containers, refuse mounts even to root. That says nothing about the
  // save, so the row is skipped.
  if (answer.starts_with("no read-only mount")) {
    ::chmod(place.folder().c_str(), 0755);
    GTEST_SKIP() << answer;
  }
  if (c.refusal)
    EXPECT_EQ(answer, "Cannot save " + path + ": " + *c.refusal);
  else
    EXPECT_EQ(answer, "saved");
  if (c.check) c.check(place, path);
  // Nothing but the target itself is ever added: no temporary file is left behind.
  const std::set<std::string> after = Entries(place.folder());
  // Rows without the strict rule may add the target and lose old leftovers, but gain nothing else.
  if (c.entries_unchanged) {
    EXPECT_EQ(after, before);
  } else {
    const std::string target = fs::path(path).filename();
    for (const std::string& name : after) {
      EXPECT_TRUE(name == target || before.contains(name)) << name;
      // Stricter than the line above: a leftover of this target that was there before the save
      // passes that one and fails here.
      EXPECT_FALSE(IsTemporaryFileOf(name, target)) << name;
    }
  }
  ::chmod(place.folder().c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveTarget, ::testing::ValuesIn(TargetCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The unprivileged cases really run without the super-user's rights.
TEST(SaveTargetRun, NormalUserCannotWriteWhatOnlyRootMay) {
  // Guards the rows above: if the child kept root's rights, their refusals would prove little.
  if (!NormalUser()) GTEST_SKIP() << "no unprivileged account";
  fixture::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string path = dir.Write("root-only.dat", kOld);
  // Under root the file belongs to root, and 0644 gives others no write access. Otherwise the
  // tests' user owns it, so the write permission has to be taken from the owner too.
  if (IsRoot()) {
    ::chmod(path.c_str(), 0644);
  } else {
    ::chmod(path.c_str(), 0444);
  }
  SaveRun run;
  run.as_normal_user = true;
  EXPECT_EQ(SaveInChild(path, kNew, run), "Cannot save " + path + ": Permission denied");
  EXPECT_EQ(fixture::SlurpFile(path), kOld);
}

TEST(TemporaryFileName, FitsEveryNameAndIsRecognisedOnlyForItsTarget) {
  for (const std::string& name :
       {std::string("a"), std::string("stage.dat"), kLongName, std::string(255, 'x'),
        std::string(120, 'a') + std::string(45, '\xE3') + "\xE3\x81\x82" + std::string(80, 'b')}) {
    // The names run from one byte to the full 255, so both short names and those that leave no
    // room for an ending are covered.
    const std::string temp = TemporaryFileName(name, 0xdeadbeef);
    EXPECT_LE(temp.size(), 242u) << name;
    EXPECT_TRUE(temp.starts_with(".")) << temp;
    EXPECT_TRUE(temp.ends_with("-deadbeef.quillmere-save")) << temp;
    // Recognition must go by the target's name and not by the number, so the same target is tried
    // with two numbers and a longer name must not match.
    EXPECT_TRUE(IsTemporaryFileOf(temp, name));
    EXPECT_TRUE(IsTemporaryFileOf(TemporaryFileName(name, 0), name));
    EXPECT_FALSE(IsTemporaryFileOf(temp, name + "x"));
    EXPECT_FALSE(IsTemporaryFileOf(name, name));
  }
  // Two long names that share their first 200 bytes still have temporary files of their own.
  const std::string a = std::string(230, 'q') + "a";
  // The two names differ in their last byte, the 231st, so a temporary name built from a shortened
  // front alone would be the same for both.
  const std::string b = std::string(230, 'q') + "b";
  EXPECT_FALSE(IsTemporaryFileOf(TemporaryFileName(a, 1), b));
  // Eleven characters: the dot, the nine of stage.dat and the tilde. A short name stays readable
  // in its temporary file.
  EXPECT_EQ(TemporaryFileName("stage.dat", 0x1a2b3c4d).substr(0, 11), ".stage.dat~");
  // The right shape except for the final z, which is no hexadecimal digit: a file that merely
  // looks similar must not be taken for a leftover.
  EXPECT_FALSE(
      IsTemporaryFileOf(".stage.dat~0123456789abcdef-1234567z.quillmere-save", "stage.dat"));
}

}  // namespace
}  // namespace quillmere
