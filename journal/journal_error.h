// What can go wrong with the recovery journal, as data: the kind, the file or folder, the system's
// error number. One function puts it into English words (the command-line tool) and one into
// Japanese (the window); none parses the other's sentence.
#pragma once

#include "document/error.h"

#include <cstdint>
#include <string>

namespace quillmere {

enum class JournalErrorKind {
  kNoStateFolder,    // neither XDG_STATE_HOME nor HOME names a folder
  kFolderNotMade,    // the folder could not be made or opened (error_number)
  kFolderIsLink,     // the folder is a symbolic link
  kFolderNotFolder,  // the folder's name is taken by something that is not a folder
  kFolderForeign,    // the folder belongs to another user (owner)
  kCannotWrite,      // a journal could not be created, written or made durable (error_number)
  kCannotCompact,    // a journal could not be compacted (error_number); it goes on growing
  kCannotRead,       // a journal or a save record could not be read (error_number)
  kSaveNotCovered,   // the copy of a save written in place could not be kept (error_number)
  kNoStage,          // the stage was not read from a file (an array is absent)
};

struct JournalError {
  JournalErrorKind kind = JournalErrorKind::kCannotWrite;
  std::string path;  // the folder or the file the error is about
  int error_number = 0;
  uint32_t owner = 0;   // kFolderForeign: the folder's owner
  std::string message;  // the English words, as ErrorText gives them
};

// An error with its English message filled in.
JournalError MakeJournalError(JournalErrorKind kind, std::string path, int error_number = 0,
                              uint32_t owner = 0);

// The error in English, one line without "\n" (a Result<T, JournalError>'s message()).
std::string ErrorText(const JournalError& error);
// The error in Japanese, as the window shows it.
std::string ErrorTextJapanese(const JournalError& error);

// What is wrong with a journal's or a copy's content, as an error of the core
// (ErrorKind::kJournalRefused); detail says what.
Error JournalRefused(std::string detail);

}  // namespace quillmere
