// The checks the stage's JSON form makes of the texts it reads, each fed its text piece by piece:
// where a value stands (for the messages), UTF-8, hexadecimal bytes and the BGM name's characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// Where in the document a value stands; turned into text only for a message.
struct JsonPath {
  const JsonPath* parent = nullptr;
  std::string_view key;  // empty for an array element
  std::size_t index = 0;

  JsonPath Key(std::string_view child) const { return JsonPath{this, child, 0}; }
  JsonPath Index(std::size_t i) const { return JsonPath{this, {}, i}; }

  // "foes[2].x"; a name from the document is shown with every byte outside printable ASCII as '?'.
  std::string Text() const;
};

// A value the form does not take, thrown with its message ("foes[2].x: expected ...").
struct JsonRefusal {
  std::string message;
};

// A stage past the size of a stage file, which nothing more of the document can mend; the reading
// stops at once.
struct JsonStageTooLarge {
  std::string message;
};

// Throws the refusal "PATH: problem" ("the document: problem" at the top).
[[noreturn]] void Refuse(const JsonPath& path, const std::string& problem);

// Checks a text that is taken as it stands for UTF-8, byte by byte as it comes: a byte that begins
// no character (a continuation byte standing alone, 0xC0, 0xC1, 0xF5 to 0xFF), a character cut
// short, an overlong form, a surrogate (U+D800 to U+DFFF, which also a lone \udc00 escape gives)
// or a code beyond U+10FFFF. Every other text of the form must equal a name or be hexadecimal
// digits, which invalid UTF-8 never is.
class Utf8Check {
 public:
  void Add(std::string_view bytes);
  // At the text's end: why it is not UTF-8 ("not UTF-8 at byte 1 of the text: ..."), naming the
  // byte (of the text as read, escapes decoded) where it first goes wrong; nothing when it is.
  std::optional<std::string> Finish();

 private:
  void Fault(uint64_t at, const std::string& why);

  uint64_t at_ = 0;  // bytes seen
  uint64_t lead_at_ = 0;
  uint8_t lead_ = 0;
  uint8_t second_ = 0;
  int missing_ = 0;  // continuation bytes the character begun by lead_ still needs
  int taken_ = 0;    // continuation bytes it has
  std::optional<std::string> fault_;
};

// A BGM name's text as bytes, each character (UTF-8 up to U+00FF) one byte.
class NameNarrowing {
 public:
  // Appends the bytes of the characters in text (the text checked by Utf8Check besides) to out.
  void Add(std::string_view text, std::string* out);
  // Where the first character beyond U+00FF begins, if any.
  const std::optional<uint64_t>& beyond() const { return beyond_; }

 private:
  uint64_t at_ = 0;
  int lead_ = -1;  // 0xC2 or 0xC3 waiting for its second byte
  std::optional<uint64_t> beyond_;
};

// Hexadecimal digits, two a byte, decoded as they come.
class HexPairs {
 public:
  // Decodes text; calls take(byte) for each byte completed (whose digits may be no digits: the
  // first such byte is kept).
  template <typename Take>
  void Add(std::string_view text, Take&& take) {
    for (const char c : text) {
      const int digit = DigitValue(c);
      if (digit < 0 && !bad_byte_) bad_byte_ = digits_ / 2;
      if (digits_++ % 2 == 0) {
        high_ = digit;
      } else {
        take(static_cast<char>(((high_ < 0 ? 0 : high_) << 4) | (digit < 0 ? 0 : digit)));
      }
    }
  }
  uint64_t digits() const { return digits_; }
  // The first byte that is not two hexadecimal digits.
  const std::optional<uint64_t>& bad_byte() const { return bad_byte_; }

 private:
  static int DigitValue(char c);

  uint64_t digits_ = 0;
  int high_ = 0;
  std::optional<uint64_t> bad_byte_;
};

}  // namespace quillmere
