/*
 * Turns the place of a refused value into message text, and checks or narrows text that arrives in
 * pieces. Both checkers keep their state between calls of Add, so a character may be split across
 * two pieces. Utf8Check holds on to its first fault, and only Finish notices a character still
 * open at the end.
 */
#include "exchange/json_form_checks.h"

#include "document/text_format.h"
#include "exchange/hex_codec.h"

namespace quillmere {

std::string JsonPath::Text() const {
  if (!parent) return std::string();
  // The parents' text comes first and the root's is empty: "foes", then "foes[2]", then
  // "foes[2].x".
  std::string text = parent->Text();
  if (key.empty()) return text + "[" + std::to_string(index) + "]";
  std::string shown(key);
  for (char& c : shown) {
    // Where char is signed, bytes from 0x80 up are negative and meet the first comparison; where
    // it is unsigned, the second.
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return text.empty() ? shown : text + "." + shown;
}

void Refuse(const JsonPath& path, const std::string& problem) {
  const std::string where = path.Text();
  throw JsonRefusal{(where.empty() ? std::string("the document") : where) + ": " + problem};
}

void Utf8Check::Fault(uint64_t at, const std::string& why) {
  if (!fault_) {
    fault_ = Format("not UTF-8 at byte %llu of the text: %s", static_cast<unsigned long long>(at),
                    why.c_str());
  }
}

void Utf8Check::Add(std::string_view bytes) {
  if (fault_) return;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    const uint64_t at = at_++;
    if (missing_ > 0) {
      if (byte < 0x80 || byte > 0xBF) {
        Fault(lead_at_, Format("the character begun by 0x%02X is cut short", lead_));
        return;
      }
      if (taken_++ == 0) second_ = byte;
      // The second byte is judged only once the character is complete, so E0 80 41 is reported as
      // cut short, not as overlong.
      if (--missing_ > 0) continue;
      // Leads E0, ED, F0 and F4 allow only part of 0x80 to 0xBF as their second byte.
      const char* problem = nullptr;
      if ((lead_ == 0xE0 && second_ < 0xA0) || (lead_ == 0xF0 && second_ < 0x90)) {
        problem = "begin an overlong form";
      } else if (lead_ == 0xED && second_ > 0x9F) {
        problem = "begin a surrogate (U+D800 to U+DFFF), which is no character";
      } else if (lead_ == 0xF4 && second_ > 0x8F) {
        problem = "begin a code beyond U+10FFFF";
      }
      if (problem) {
        Fault(lead_at_, Format("0x%02X 0x%02X %s", lead_, second_, problem));
        return;
      }
      continue;
    }
    if (byte < 0x80) continue;
    if (byte < 0xC0) return Fault(at, Format("0x%02X continues no character", byte));
    if (byte < 0xC2) return Fault(at, Format("0x%02X begins only overlong forms", byte));
    if (byte > 0xF4) return Fault(at, Format("0x%02X is never part of UTF-8", byte));
    lead_ = byte;
    lead_at_ = at;
    missing_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    taken_ = 0;
  }
}

std::optional<std::string> Utf8Check::Finish() {
  // After an earlier fault missing_ may still be above 0; Fault then keeps the first message.
  if (missing_ > 0) Fault(lead_at_, Format("the character begun by 0x%02X is cut short", lead_));
  return fault_;
}

// With out null the text is only searched for a character beyond U+00FF; once one is found,
// nothing more is appended.
void NameNarrowing::Add(std::string_view text, std::string* out) {
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    const uint64_t at = at_++;
    if (beyond_) continue;
    if (lead_ >= 0) {
      // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
      if (out) out->push_back(static_cast<char>(((lead_ & 0x03) << 6) | (byte & 0x3F)));
      lead_ = -1;
    } else if (byte < 0x80) {
      if (out) out->push_back(c);
    } else if (byte == 0xC2 || byte == 0xC3) {
      lead_ = byte;
    } else if (byte >= 0xC0) {
      // A character's first byte (the text is UTF-8): one beyond U+00FF.
      beyond_ = at;
    }
  }
}

int HexPairs::DigitValue(char c) { return HexValue(c); }

}  // namespace quillmere
