// The folder the recovery journals and the copies of in-place saves live in:
// $XDG_STATE_HOME/quillmere/journal/, by default ~/.local/state/quillmere/journal/. It is made as
// needed with mode 0700 and belongs to the user; nothing is ever written beside the user's files.
#pragma once

#include "document/result.h"
#include "journal/journal_error.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The state folder the journal folder goes in: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state (HOME from the environment, else from the user database). std::nullopt when
// neither names a folder.
std::optional<std::string> StateHomePath();

// The journal folder, opened: every file in it is made and opened relative to this descriptor, so
// a folder renamed or replaced after the checks is never written through.
class JournalFolder {
 public:
  // Opens state_home/quillmere/journal, making the folders that are missing (mode 0700; an
  // existing quillmere or journal folder of the user's with a wider mode is narrowed to 0700).
  // Refuses a quillmere or journal folder that is a symbolic link, is not a folder, or belongs to
  // another user.
  static Result<JournalFolder, JournalError> Open(const std::string& state_home);
  // Open(StateHomePath()): kNoStateFolder when there is none.
  static Result<JournalFolder, JournalError> OpenDefault();

  // The folder's descriptor, valid as long as any copy of this object lives.
  int fd() const;
  // The folder's path, for messages.
  const std::string& path() const;
  // path()/name.
  std::string File(const std::string& name) const;
  // The names of the folder's entries that end with suffix, in no particular order.
  std::vector<std::string> Names(std::string_view suffix) const;

 private:
  struct Handle;
  explicit JournalFolder(std::shared_ptr<const Handle> handle) : handle_(std::move(handle)) {}
  std::shared_ptr<const Handle> handle_;
};

}  // namespace quillmere
