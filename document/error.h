// What went wrong, as data: a kind and its facts. Words are made from them in one place per
// language: ErrorText in English (the command-line tool, the load log), ErrorTextJapanese in
// Japanese (the window). A cause that the system gave is worded by its error number, never by the
// C library, so no text depends on the process's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {

enum class ErrorKind : uint8_t {
  // The system refused an operation on a file: error_number.
  kSystem,
  // The path names nothing, or nothing this user may open: error_number.
  kCannotOpen,
  // The path is not a regular file: file_kind.
  kNotRegularFile,
  // A symbolic link leads to what is not a regular file: file_kind.
  kLinkToNotRegularFile,
  // A symbolic link leads to nothing.
  kDanglingLink,
  // Symbolic links lead to each other.
  kLinkLoop,
  // What was to write a file gave up.
  kCancelled,
  // A stage file of size bytes, longer than limit.
  kFileTooLarge,
  // An input stream longer than limit.
  kInputTooLarge,
  // A file that does not begin with "XBIN".
  kBadMagic,
  // A block of count bytes of section at offset runs past the end of a file of size bytes.
  kBlockPastEnd,
  // count records (noun) of item_bytes each, from the section at offset, run past the end of a
  // file of size bytes.
  kRecordsPastEnd,
  // A grid of width x height cells of item_bytes each, of the section at offset, runs past the end
  // of a file of size bytes.
  kGridPastEnd,
  // A BGM name of count bytes at offset runs past the end of a file of size bytes.
  kNamePastEnd,
  // The offset of section (an Obj2 group) is 0, the file header.
  kGroupAtHeader,
  // The stage's canonical file would have size bytes (0: more than 1 TiB), more than limit.
  kStageTooLarge,
  // A map of width x height cells, whose picture would be more than limit pixels a side.
  kMapTooLargeToScroll,
  // A picture of width x height pixels at bits per pixel, which no BMP file can hold.
  kPictureTooLarge,
  // The object tab `tab` holds no objects that can be edited.
  kNoObjectKind,
  // The object tab `tab` has no object `index`.
  kNoSuchObject,
  // The JSON form refused a document; detail says why, naming the field ("foes[2].x: ...").
  kDocumentRefused,
  // A query or a setting (find, replace) was refused, or a setting could not be stored: refusal
  // says why, query the facts it names.
  kQueryRefused,
  // A recovery journal or a save's copy could not be read, replayed or removed; detail says why
  // ("record 3 is damaged", "it was kept for other bytes"), naming the file where it is about one.
  kJournalRefused,
};
inline constexpr int kErrorKinds = static_cast<int>(ErrorKind::kJournalRefused) + 1;

// What a file is when it is not a regular file.
enum class FileKind : uint8_t {
  kDirectory,
  kCharacterDevice,
  kBlockDevice,
  kFifo,
  kSocket,
  kOther
};

// The records a refusal counts.
enum class RecordNoun : uint8_t { kRecord, kEntry, kItem };

// What was being done to which file: the words of an error begin with it ("Cannot save PATH: ").
enum class FileAction : uint8_t { kNone, kRead, kReadStandardInput, kSave };

// Why a query or a setting was refused. The facts each one names are in QueryFacts.
enum class QueryRefusal : uint8_t {
  kEmptyQuery,           // names: the collections
  kUnclosedQuote,        // -
  kUnknownCollection,    // text: the word; names: the collections
  kCollectionCase,       // text: the word; meant: the collection that differs only in case
  kNoCollection,         // text: a field without its collection
  kFieldOfOther,         // text: the field as typed; collection: its own; meant: the one asked for
  kUnknownField,         // field: COLLECTION.FIELD; collection; names: its fields
  kFieldCase,            // field; meant: the field (COLLECTION.FIELD) that differs only in case
  kNoOperator,           // text: the term
  kUnknownOperator,      // text: the term
  kNoValue,              // text: the term
  kValueOutOfRange,      // text: the value; field; low, high, mask; coded
  kQuoteInValue,         // text: the value; field
  kNameWithOrder,        // text: the term
  kTwoCollections,       // collection: the first; meant: the second
  kSettingNoEquals,      // text: the setting
  kSettingNoValue,       // text: the setting
  kNotSettable,          // field
  kNoCodeNamed,          // field; name
  kSeveralCodes,         // field; name; names: the codes
  kNoCodeNamedForKind,   // item: the record or cell; field; name; kind
  kSeveralCodesForKind,  // item; field; name; names: the codes
  kNotFieldOfMatches,    // field; collection: the matches'
  kNotEdited,            // collection
};
inline constexpr int kQueryRefusals = static_cast<int>(QueryRefusal::kNotEdited) + 1;

// The facts of a refused query or setting, each as the user typed it or as the query names it.
struct QueryFacts {
  QueryRefusal refusal = QueryRefusal::kEmptyQuery;
  // The byte of the query (or of the setting) where the part at fault begins.
  std::size_t position = 0;
  std::string text{};        // the part at fault as typed: a word, a term, a value, a setting
  std::string field{};       // COLLECTION.FIELD
  std::string collection{};  // a collection's name
  std::string meant{};       // the name meant, or a second collection
  std::string name{};        // a catalogue's name given as a value
  std::string item{};        // a record or cell: "foes[2]", "cells(3,4)"
  std::vector<std::string> names{};  // the names (or codes) to choose from
  int64_t low = 0;                   // the range of a field's numbers
  int64_t high = 0;
  uint32_t mask = 0;   // the bits its hexadecimal form spells
  bool coded = false;  // whether the field also takes the names of its catalogue
  uint32_t kind = 0;   // a record's kind

  bool operator==(const QueryFacts&) const = default;
};

struct Error {
  ErrorKind kind = ErrorKind::kSystem;
  FileAction action = FileAction::kNone;
  std::string path{};  // the file of action (in the file system's encoding)
  int error_number = 0;
  FileKind file_kind = FileKind::kOther;
  std::string
      section{};  // the part of the stage file: "Section Map", "bank[3] data", "Obj2 group 4"
  uint64_t offset = 0;
  uint64_t count = 0;
  RecordNoun noun = RecordNoun::kRecord;
  uint64_t item_bytes = 0;
  uint64_t width = 0;
  uint64_t height = 0;
  int bits = 0;
  uint64_t size = 0;
  uint64_t limit = 0;
  int tab = 0;
  uint64_t index = 0;
  std::string detail{};
  QueryFacts query{};  // of kQueryRefused

  bool operator==(const Error&) const = default;
};

// The error as an error of the given action on path: a save's refusal names the file it was for.
Error OnFile(Error error, FileAction action, std::string path);

// The error in English: "Cannot save PATH: " (after its action) and the cause, in UTF-8 without a
// line break. A cause of the system has the words the C library has for it in English.
std::string ErrorText(const Error& error);

// The error in Japanese, as the window shows it: "PATH を保存できません: " and the cause. A cause
// of the system that has no Japanese words here keeps its English ones.
std::string ErrorTextJapanese(const Error& error);

// The words for a system error number alone, in English and in Japanese.
std::string SystemCauseText(int error_number);
std::string SystemCauseTextJapanese(int error_number);

}  // namespace quillmere
