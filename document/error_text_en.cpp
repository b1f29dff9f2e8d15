// Errors in English, for the command-line tool and the load log.
#include "document/error.h"
#include "document/error_table.h"
#include "document/stage_reader.h"
#include "document/text_format.h"

#include <cstring>

namespace quillmere {

namespace {

using error_words::BytesLimitText;
using error_words::Entry;

using ull = unsigned long long;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a FileKind is added. kOther leaves the switch for the last return, as would a number outside the
// enumeration.
std::string KindText(FileKind kind) {
  switch (kind) {
    case FileKind::kDirectory:
      return "a directory";
    case FileKind::kCharacterDevice:
      return "a character device";
    case FileKind::kBlockDevice:
      return "a block device";
    case FileKind::kFifo:
      return "a FIFO (named pipe)";
    case FileKind::kSocket:
      return "a socket";
    case FileKind::kOther:
      break;
  }
  return "a file of an unknown kind";
}

// The leading space lets callers append this straight after their sentence. The size is in
// hexadecimal with at least eight digits, like the offsets before it, so the two can be compared:
// 8000 bytes give " (0x00001F40 bytes)".
std::string FileLength(const Error& e) { return Format(" (0x%08llX bytes)", ull{e.size}); }

// Only a count of exactly 1 is singular, so 0 reads "0 records". The verb in the kRecordsPastEnd
// entry tests the same condition and has to agree with this.
const char* Noun(const Error& e) {
  const bool one = e.count == 1;
  switch (e.noun) {
    case RecordNoun::kEntry:
      return one ? "entry" : "entries";
    case RecordNoun::kItem:
      return one ? "item" : "items";
    case RecordNoun::kRecord:
      break;
  }
  return one ? "record" : "records";
}

// A size of 0 marks a stage of more than 1 TiB, so it is tested before anything is formatted;
// otherwise the text would say "0 bytes (0.0 MiB)". The exact count stands beside the rounded one
// because a file one byte over 256 MiB, 268435457 bytes, also rounds to "256.0".
std::string StageSize(const Error& e) {
  if (e.size == 0) return "more than 1 TiB";
  return Format("%llu bytes (%s MiB)", ull{e.size}, error_words::MebibytesText(e.size).c_str());
}

// The decimal bounds are signed and the hexadecimal one is a bit mask, so they can differ: low
// -128, high 127 and mask 0xFF give "a number from -128 to 127 (or 0x0 to 0xFF)".
std::string RangeText(const QueryFacts& q) {
  return Format("a number from %lld to %lld (or 0x0 to 0x%llX)", static_cast<long long>(q.low),
                static_cast<long long>(q.high), ull{q.mask});
}

// Adds the quotes and escapes nothing, so a quote inside the text shows as it was typed.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Each case reads only the facts that QueryRefusal lists for it, so whoever fills QueryFacts must
// set those; one left empty leaves a gap in the sentence. The position is not put into words.
std::string QueryRefusalText(const QueryFacts& q) {
  using error_words::CodeList;
  using error_words::NameList;
  switch (q.refusal) {
    case QueryRefusal::kEmptyQuery:
      return "the query is empty: give a collection (" + NameList(q.names) +
             ") or terms such as foes.kind=2";
    case QueryRefusal::kUnclosedQuote:
      return "the query has a \" without its closing \"";
    case QueryRefusal::kUnknownCollection:
      return "unknown collection " + Quoted(q.text) + "; the collections are " + NameList(q.names);
    case QueryRefusal::kCollectionCase:
      return "unknown collection " + Quoted(q.text) + "; did you mean " + q.meant + "?";
    case QueryRefusal::kNoCollection:
      return Quoted(q.text) + " names no field: write COLLECTION.FIELD, such as foes.kind";
    // Here collection is the one that owns the field and meant the one asked for: foes.kind with
    // collection foes and meant cells reads "is a field of foes, not of cells". Swapping them
    // would reverse the statement.
    case QueryRefusal::kFieldOfOther:
      return Quoted(q.text) + " is a field of " + q.collection + ", not of " + q.meant;
    case QueryRefusal::kUnknownField:
      return "unknown field " + Quoted(q.field) + "; the fields of " + q.collection + " are " +
             NameList(q.names);
    case QueryRefusal::kFieldCase:
      return "unknown field " + Quoted(q.field) + "; did you mean " + q.meant + "?";
    case QueryRefusal::kNoOperator:
      return "the term " + Quoted(q.text) +
             " has no operator: write FIELD OP VALUE with OP one of = != < <= > >=";
    case QueryRefusal::kUnknownOperator:
      return "the term " + Quoted(q.text) + " has an unknown operator: OP is one of = != < <= > >=";
    case QueryRefusal::kNoValue:
      return "the term " + Quoted(q.text) + " has no value";
    case QueryRefusal::kValueOutOfRange:
      // The parentheses are needed: + binds tighter than ?:, so without them the whole text on the
      // left would become the condition. A coded field also takes catalogue names, hence the
      // "neither ... nor" form.
      return "bad value " + Quoted(q.text) + " for " + q.field + ": " +
             (q.coded ? "neither " + RangeText(q) + " nor a name of its catalogue"
                      : "expected " + RangeText(q));
    case QueryRefusal::kQuoteInValue:
      return "bad value " + Quoted(q.text) + " for " + q.field + ": a \" inside a value";
    case QueryRefusal::kNameWithOrder:
      return "the term " + Quoted(q.text) +
             " compares a name with an order: a name is compared with = or != only";
    case QueryRefusal::kTwoCollections:
      return "the query names two collections, " + q.collection + " and " + q.meant +
             "; a query is about one";
    case QueryRefusal::kSettingNoEquals:
      return "the setting " + Quoted(q.text) + " has no =: write FIELD=VALUE";
    case QueryRefusal::kSettingNoValue:
      return "the setting " + Quoted(q.text) + " has no value";
    case QueryRefusal::kNotSettable:
      // The reason given is fixed, so this refusal suits only fields that tell a cell's position.
      return q.field + " cannot be set: it is where the cell lies";
    case QueryRefusal::kNoCodeNamed:
      return "no code of " + q.field + " is named " + Quoted(q.name);
    case QueryRefusal::kSeveralCodes:
      // For this refusal names holds codes, not names. CodeList cuts them after eight, which keeps
      // the line short when a name is shared by many codes.
      return Quoted(q.name) + " names several codes of " + q.field + " (" + CodeList(q.names) +
             "); give the number";
    case QueryRefusal::kNoCodeNamedForKind:
      return q.item + ": no code of " + q.field + " is named " + Quoted(q.name) +
             Format(" for its kind %u", q.kind);
    case QueryRefusal::kSeveralCodesForKind:
      return q.item + ": " + Quoted(q.name) + " names several codes of " + q.field + " (" +
             CodeList(q.names) + "); give the number";
    case QueryRefusal::kNotFieldOfMatches:
      return q.field + " is not a field of " + q.collection;
    case QueryRefusal::kNotEdited:
      return "records of " + q.collection + " are listed only and not edited";
  }
  // Reached only by a number outside the enumeration or by an enumerator that was given no case.
  return {};
}

// The position of an entry is the number of its kind, which lets ErrorText index the table without
// a search. The lambdas capture nothing, so they convert to the plain function pointers of Entry
// and the table can be constexpr. If an entry is left out, the array ends with a zeroed one whose
// kind reads as kSystem, and the check below the table rejects it.
constexpr std::array<Entry, kErrorKinds> kEnglish = {{
    {ErrorKind::kSystem, [](const Error& e) { return SystemCauseText(e.error_number); }},
    {ErrorKind::kCannotOpen, [](const Error& e) { return SystemCauseText(e.error_number); }},
    {ErrorKind::kNotRegularFile,
     [](const Error& e) { return "it is " + KindText(e.file_kind) + ", not a regular file"; }},
    {ErrorKind::kLinkToNotRegularFile,
     [](const Error& e) {
       return "the symbolic link leads to " + KindText(e.file_kind) + ", not a regular file";
     }},
    {ErrorKind::kDanglingLink,
     [](const Error&) {
       // The literal is wrapped because the lambda's return type is deduced: returning a bare
       // literal would make it const char*, and the lambda would no longer convert to Words.
       return std::string("the symbolic link leads to a file that does not exist");
     }},
    {ErrorKind::kLinkLoop,
     [](const Error&) { return std::string("the symbolic links form a loop"); }},
    {ErrorKind::kCancelled, [](const Error&) { return std::string("cancelled"); }},
    {ErrorKind::kFileTooLarge,
     [](const Error& e) {
       return Format("the file has %llu bytes, more than the %s a stage file may have", ull{e.size},
                     BytesLimitText(e.limit).c_str());
     }},
    {ErrorKind::kInputTooLarge,
     [](const Error& e) {
       // Gives the limit alone, since a stream is refused for passing it and has no size to
       // report.
       return Format("it has more than the %s a stage file may have",
                     BytesLimitText(e.limit).c_str());
     }},
    {ErrorKind::kBadMagic, [](const Error&) { return std::string(kBadMagicMessage); }},
    {ErrorKind::kBlockPastEnd,
     [](const Error& e) {
       // Here count is a length in bytes. With offset 0x1F00, count 512 and size 8000, the block
       // would end at 8448, and the text is "... at 0x00001F00: 512 bytes run past the end of the
       // file (0x00001F40 bytes)".
       return Format("%s at 0x%08llX: %llu bytes run past the end of the file", e.section.c_str(),
                     ull{e.offset}, ull{e.count}) +
              FileLength(e);
     }},
    {ErrorKind::kRecordsPastEnd,
     [](const Error& e) {
       // Noun and verb both follow count: "1 record of 12 bytes runs", "3 records of 12 bytes
       // run".
       return Format("%s at 0x%08llX: %llu %s of %llu bytes %s past the end of the file",
                     e.section.c_str(), ull{e.offset}, ull{e.count}, Noun(e), ull{e.item_bytes},
                     e.count == 1 ? "runs" : "run") +
              FileLength(e);
     }},
    {ErrorKind::kGridPastEnd,
     [](const Error& e) {
       // Width, height and cell size are printed as separate factors, so no product is formed here
       // that could overflow.
       return Format("%s at 0x%08llX: %llu x %llu cells of %llu bytes run past the end of the file",
                     e.section.c_str(), ull{e.offset}, ull{e.width}, ull{e.height},
                     ull{e.item_bytes}) +
              FileLength(e);
     }},
    {ErrorKind::kNamePastEnd,
     [](const Error& e) {
       return Format("BGM name at 0x%08llX: a name of %llu bytes runs past the end of the file",
                     ull{e.offset}, ull{e.count}) +
              FileLength(e);
     }},
    {ErrorKind::kGroupAtHeader,
     [](const Error& e) {
       // No file length follows, because the fault lies in the offset itself and not in where the
       // data ends.
       return Format("%s at 0x%08llX: the offset points at the file header, not at a group",
                     e.section.c_str(), ull{e.offset});
     }},
    {ErrorKind::kStageTooLarge,
     [](const Error& e) {
       // A sentence of its own in the load log; the cause of a save after "Cannot save PATH: ".
       return std::string(e.action == FileAction::kNone ? "The" : "the") +
              " stage is too large: it needs a file of " + StageSize(e) + ", more than the " +
              BytesLimitText(e.limit) + " a stage file may have";
     }},
    {ErrorKind::kMapTooLargeToScroll,
     [](const Error& e) {
       // Begins with a capital, as a sentence of its own; after an action's "Cannot ...: " it
       // would read wrongly.
       return Format(
           "The map of %llu x %llu cells is larger than the view can scroll: its "
           "picture may be at most %llu pixels a side",
           ull{e.width}, ull{e.height}, ull{e.limit});
     }},
    {ErrorKind::kPictureTooLarge,
     [](const Error& e) {
       return Format(
           "a picture of %llu x %llu pixels at %d bits per pixel is larger than a BMP "
           "file can describe (sides below 2^31 pixels, a file below 4 GiB)",
           ull{e.width}, ull{e.height}, e.bits);
     }},
    {ErrorKind::kNoObjectKind,
     [](const Error& e) { return Format("Tab %d holds no editable objects", e.tab); }},
    {ErrorKind::kNoSuchObject,
     [](const Error& e) { return Format("Tab %d has no object %llu", e.tab, ull{e.index}); }},
    {ErrorKind::kDocumentRefused, [](const Error& e) { return e.detail; }},
    {ErrorKind::kQueryRefused, [](const Error& e) { return QueryRefusalText(e.query); }},
    {ErrorKind::kJournalRefused, [](const Error& e) { return e.detail; }},
}};
// Only the kinds are compared with their positions. Words written beside the wrong kind still
// compile, so check the text itself when entries are added or moved.
static_assert(error_words::InKindOrder(kEnglish));

// Every prefix ends in ": " so that the cause can follow directly. With kNone the prefix is empty
// and the cause stands alone. For the standard input the path is not used.
std::string ActionText(const Error& e) {
  switch (e.action) {
    case FileAction::kRead:
      return "Cannot read " + e.path + ": ";
    case FileAction::kReadStandardInput:
      return "Cannot read the standard input: ";
    case FileAction::kSave:
      return "Cannot save " + e.path + ": ";
    case FileAction::kNone:
      break;
  }
  return {};
}

}  // namespace

// strerrordesc_np returns null for a number it doesn't know, and a std::string must not be built
// from null, so the pointer is tested first. Number 0 is known to it and gives "Success".
std::string SystemCauseText(int error_number) {
  // The C library's English words, whatever the locale (strerror would translate them).
  if (const char* words = ::strerrordesc_np(error_number)) return words;
  // For example, 9999 gives "Unknown error 9999", so even an unknown cause has words.
  return Format("Unknown error %d", error_number);
}

// The index is not checked, so error.kind must be one of the enumerators. kErrorKinds is counted
// from the last of them, kJournalRefused; a kind added after it must take its place in that
// definition, or it would index past the table. For kSave on "a" with ENOSPC the result is "Cannot
// save a: No space left on device".
std::string ErrorText(const Error& error) {
  return ActionText(error) + kEnglish[static_cast<std::size_t>(error.kind)].words(error);
}

}  // namespace quillmere
