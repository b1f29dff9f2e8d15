// The temporary file of a save: its name, making it beside the target, and removing those that an
// interrupted save left behind.
#pragma once

#include "document/descriptor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillmere {

// The temporary file of a save of the file named target_name (a name, not a path), with the given
// random tag: "." + the name's first bytes + "~" + 16 hex digits of a hash of the whole name + "-"
// + 8 hex digits of the tag + ".quillmere-save". At most 242 bytes long, whatever the name's
// length, so it fits wherever the target's name fits.
std::string TemporaryFileName(std::string_view target_name, uint32_t tag);

// True when name is a temporary file of a save of target_name (TemporaryFileName with any tag).
bool IsTemporaryFileOf(std::string_view name, std::string_view target_name);

// The folder of a save's target, open, and the target's name in it.
struct Folder {
  Descriptor fd;
  std::string name;
};

// Opens the folder of an entry; false with errno set when it cannot be opened.
bool OpenFolder(const std::string& entry, Folder& folder);

// Removes the temporary files that interrupted saves of the folder's target left. A save in
// progress holds a lock on its temporary file, so only abandoned ones go.
void RemoveStaleTemporaries(const Folder& folder);

// A new, locked temporary file for the folder's target, made with the mode; -1 when none can be
// made. temp_name receives its name.
int CreateTemporary(const Folder& folder, mode_t mode, std::string& temp_name);

}  // namespace quillmere
