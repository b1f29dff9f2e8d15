// A JSON text read token by token from a FileSource through a buffer of a fixed size, so a
// document of any length is read in bounded memory: one key or number at a time is held whole,
// strings are handed out in pieces. The grammar, the faults and the offsets they are reported at
// are RapidJSON's reader's, as it reads a text whose end is marked by a zero byte that takes the
// place of a last blank (the way this program has always read documents), so its messages name
// the same byte. Besides the grammar:
// - every byte below 0x20 but tab, line feed and carriage return is refused wherever it stands
//   (named with its offset), before any other fault of the text; a zero byte too;
// - a UTF-8 byte-order mark at the start is skipped (offsets stay those of the file);
// - values nest at most kMaxJsonDepth deep.
// A read failure of the source comes before all of these.
#pragma once

#include "document/file_io.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The form nests six deep (the document, obj2, groups, a group, items, an item); a document nested
// deeper is refused.
inline constexpr int kMaxJsonDepth = 32;

// What a text's reading stopped at, as thrown by JsonStreamReader: its error is StopError().
struct JsonStop {};

class JsonStreamReader {
 public:
  enum class Token {
    kObjectStart,
    kObjectEnd,
    kArrayStart,
    kArrayEnd,
    kKey,     // key() holds it
    kString,  // its text follows: NextPiece, or TakeWhole
    kNumber,  // number() holds it
    kTrue,
    kFalse,
    kNull,
    kEnd,  // the text ended after its one value
  };

  // A number as the text gives it: a whole number that fits 32 bits is kept, every other is only
  // known to be none.
  struct Number {
    enum class Kind { kUnsigned, kNegative, kOther };
    Kind kind = Kind::kOther;
    uint32_t magnitude = 0;  // kUnsigned: the value; kNegative: minus the value (up to 2^31)

    // What RapidJSON's document calls IsUint and IsInt: "-0" is both.
    bool IsUint() const {
      return kind == Kind::kUnsigned || (kind == Kind::kNegative && magnitude == 0);
    }
    bool IsInt() const {
      return (kind == Kind::kUnsigned && magnitude <= 0x7FFFFFFFu) || kind == Kind::kNegative;
    }
    uint32_t GetUint() const { return kind == Kind::kUnsigned ? magnitude : 0; }
    int32_t GetInt() const {
      return kind == Kind::kUnsigned ? static_cast<int32_t>(magnitude)
                                     : static_cast<int32_t>(0u - magnitude);
    }
  };

  static constexpr std::size_t kDefaultBufferBytes = std::size_t{1} << 20;

  // Reads source through a buffer of buffer_bytes (at least 16).
  explicit JsonStreamReader(FileSource& source, std::size_t buffer_bytes = kDefaultBufferBytes);
  JsonStreamReader(const JsonStreamReader&) = delete;
  JsonStreamReader& operator=(const JsonStreamReader&) = delete;

  // The next token. The rest of a string not read to its end is skipped first. Throws JsonStop
  // when the text can be read no further.
  Token Next();

  // In an object, where its next key may stand: when that is expected, written as it stands,
  // takes it with its colon and returns true (key() is expected; the next token is its value);
  // else takes nothing and returns false (Next reads what stands there, whatever it is). The
  // usual case of a form whose fields come in their order, without the tokens' round trips.
  bool TryKey(std::string_view expected);

  // After kKey, the key (escapes decoded), valid until the next call.
  std::string_view key() const { return key_; }
  // After kNumber.
  const Number& number() const { return number_; }

  // After kString: the string's next piece of text (escapes decoded), valid until the next call;
  // empty once the string has ended. Throws JsonStop.
  std::string_view NextPiece();
  // After kString, before any piece: the whole text when it is exactly length bytes without an
  // escape and lies in the buffer (made to, if it fits), else nothing. The text is not taken:
  // TakeWhole takes it with its closing quote, or NextPiece reads it in pieces.
  std::optional<std::string_view> PeekWhole(std::size_t length);
  void TakeWhole(std::size_t length);

  // Reads every token to the end of the text. Throws JsonStop.
  void SkipToEnd();
  // How many bytes of the text are left after the cursor, when the source knows its length.
  std::optional<uint64_t> Remaining() const {
    const std::optional<uint64_t> length = source_.Length();
    if (!length || *length < Tell()) return std::nullopt;
    return *length - Tell();
  }

  // Why the reading stopped, once JsonStop was thrown: a failed read (the source's error), else
  // ErrorKind::kDocumentRefused for a control byte or the text's first fault ("not a JSON
  // document: Invalid value. (at byte 4)"). Reads the rest of the source first, for the first two
  // come before a fault.
  Error StopError();

 private:
  // The words of the control byte or the fault that stopped the reading.
  std::string FaultText() const;

  enum class State {
    kStart,
    kValue,  // after a key and its colon, taken by TryKey
    kObjectFirst,
    kArrayFirst,
    kColon,
    kAfterValue,
    kDone,
  };
  enum class Fault {
    kNone,
    kDocumentEmpty,
    kRootNotSingular,
    kValueInvalid,
    kMissName,
    kMissColon,
    kMissCommaOrCurly,
    kMissCommaOrSquare,
    kInvalidHex,
    kSurrogateInvalid,
    kEscapeInvalid,
    kMissQuotationMark,
    kNumberTooBig,
    kMissFraction,
    kMissExponent,
    kTooDeep,        // at the offset after the bracket
    kStringControl,  // a blank inside a string: the end, when it is the last byte
  };

  char Peek() {
    const char c = buffer_[at_];
    return c != '\0' ? c : PeekSlow();
  }
  char PeekSlow();
  char Take() {
    const char c = Peek();
    ++at_;
    return c;
  }
  bool Consume(char expected) {
    if (Peek() != expected) return false;
    ++at_;
    return true;
  }
  uint64_t Tell() const { return base_ + at_; }
  void SkipBlanks();
  [[noreturn]] void Stop(Fault fault, uint64_t offset);

  // Reads more of the source into the buffer after what it holds; false at the end.
  bool Load();
  // Makes count bytes from the cursor lie in the buffer, as far as the buffer and the text allow.
  void Ensure(std::size_t count);
  std::size_t Available() const { return filled_ - at_; }

  Token Value();
  Token KeyToken();
  Token AfterValue();
  void Enter(bool object);
  void ParseNumber();
  void ParseLiteral(const char* rest);
  std::size_t Escape(char* out);
  unsigned Hex4(uint64_t escape_at);
  void SkipString();

  FileSource& source_;
  std::vector<char> buffer_;  // the text's bytes from base_, a zero byte after them
  std::size_t capacity_;      // bytes the buffer holds at most
  std::size_t at_ = 0;        // the cursor
  std::size_t filled_ = 0;
  uint64_t base_ = 0;   // the offset of the buffer's first byte in the text
  uint64_t start_ = 0;  // where the document starts (after a byte-order mark)
  bool ended_ = false;  // the source has no more bytes
  char last_byte_ = 0;  // the text's last byte so far

  State state_ = State::kStart;
  bool in_string_ = false;
  std::vector<uint8_t> open_;  // the open values, 1 for an object
  std::string_view key_;
  std::string key_text_;
  Number number_;
  char escaped_[4] = {};

  // Why the reading stopped.
  bool read_failed_ = false;
  std::optional<uint64_t> control_at_;
  char control_byte_ = 0;
  Fault fault_ = Fault::kNone;
  uint64_t fault_at_ = 0;
};

}  // namespace quillmere
