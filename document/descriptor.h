// Open files as descriptors: closing them, reading and writing them whole, what kind of file they
// are, and their extended attributes. The pieces the file reader and the safe save are made of.
#pragma once

#include "document/error.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/stat.h>
#include <sys/types.h>

namespace quillmere {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void Reset(int fd);
  // Closes now and reports the result (a failing close can mean lost data).
  bool Close();

 private:
  int fd_;
};

// A cause of the system; errno when no number is given.
Error SystemError(int error_number);
Error SystemError();

// open(2), again when a signal interrupted it.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Writes all the bytes at position at; false with errno set when a write fails.
bool WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t at);

// Reads exactly into.size() bytes from position at; false with errno set when a read fails, and
// with errno 0 when the file ends first (it shrank since it was measured).
bool ReadAllAt(int fd, std::span<uint8_t> into, uint64_t at);

// What a file that is not a regular file is, for the refusal.
FileKind KindOf(mode_t mode);
Error NotRegular(mode_t mode);

// Gives the new file the extended attributes of the old one (a user's notes, a security label),
// and only those. False when one cannot be read or given (a user.* attribute of a file this user
// may not read, a label only an administrator may set), or one that the new file was made with
// cannot be taken away.
bool CopyAttributes(int old_fd, int new_fd);

// True when the file has an access list, which a new file in its place would not have.
bool HasAccessList(int fd);

}  // namespace quillmere
