#include "exchange/json_stream_reader.h"

#include "document/text_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <rapidjson/error/en.h>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmere {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where bytes hold their first control character other than the blanks a JSON text may hold
// between values (tab, line feed, carriage return): a byte below 0x20, which a JSON text never
// holds raw, neither in a string (there it is written \u001c) nor between values.
std::optional<std::size_t> FirstControlByte(const char* bytes, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(0x1F);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; count - i >= 16; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(s, top), top);  // s <= 0x1F
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(s, tab), _mm_cmpeq_epi8(s, line_feed)),
                     _mm_cmpeq_epi8(s, carriage_return));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(blank, control)));
    if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  for (; i < count; ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
  }
  return std::nullopt;
}

// The first byte from p on that is no blank (the zero byte after the buffer's bytes ends every
// run). The buffer has room to read eight bytes from any of its bytes, the zero byte among them.
const char* SkipBlankRun(const char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    // An indent's blanks eight at a time: the first byte that is no space is the lowest that
    // differs from one (a line break or a tab is then passed alone).
    for (;;) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const uint64_t others = word ^ 0x2020202020202020u;
      if (others == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(others) / 8;
      if (!IsBlank(*p)) return p;
      ++p;
    }
  } else {
    while (IsBlank(*p)) ++p;
    return p;
  }
}

// Whether the count bytes at p are all blanks (' '); p and the count bytes after it lie in the
// buffer, which has room to read eight bytes from any of its bytes.
bool Blanks(const char* p, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight at a time, the bytes of the last word past the count left out.
    constexpr uint64_t kBlanks = 0x2020202020202020u;
    uint64_t differ = 0;
    for (std::size_t i = 0; i < count; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      const std::size_t left = count - i;
      const uint64_t mask = left >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * left)) - 1;
      differ |= (word ^ kBlanks) & mask;
    }
    return differ == 0;
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      if (p[i] != ' ') return false;
    }
    return true;
  }
}

// Whether the count bytes at p are those at expected.
bool SameBytes(const char* p, const char* expected, std::size_t count) {
  // Keys are short: a call of memcmp took longer than comparing them here.
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] != expected[i]) return false;
  }
  return true;
}

// The digits at text (up to eight; text has eight bytes to read, the first a digit) as a number
// into value; returns how many.
std::size_t LeadingDigits(const char* text, uint64_t& value) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight characters at once, the first in the lowest byte: a byte is a digit when its value
    // less '0' is below 10 (once one is none, what the carries do to those after it is no matter).
    uint64_t word;
    std::memcpy(&word, text, sizeof word);
    const uint64_t offsets = word ^ 0x3030303030303030u;
    const uint64_t none = ((offsets + 0x7676767676767676u) | offsets) & 0x8080808080808080u;
    const std::size_t count = none == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(none)) / 8;
    // The digits moved to the top, zero digits before them; then pairs, fours and eights of
    // digits joined.
    uint64_t v = (offsets << (8 * (8 - count))) & 0x0F0F0F0F0F0F0F0Fu;
    v = (v * 2561) >> 8 & 0x00FF00FF00FF00FFu;
    v = (v * 6553601) >> 16 & 0x0000FFFF0000FFFFu;
    value = (v * 42949672960001u) >> 32;
    return count;
  } else {
    std::size_t count = 0;
    value = 0;
    while (count < 8 && IsDigit(text[count])) value = value * 10 + (text[count++] - '0');
    return count;
  }
}

// A run of a string's text up to its next quote, backslash or byte below 0x20 (the zero byte
// after the buffer's bytes among them).
const char* PlainRunEnd(const char* p) {
  while (static_cast<uint8_t>(*p) >= 0x20 && *p != '"' && *p != '\\') ++p;
  return p;
}

}  // namespace

JsonStreamReader::JsonStreamReader(FileSource& source, std::size_t buffer_bytes)
    : source_(source), capacity_(std::max<std::size_t>(buffer_bytes, 16)) {
  // Room for a zero byte after the bytes read, and for reading eight bytes from any of them.
  buffer_.assign(capacity_ + 16, '\0');
  open_.reserve(kMaxJsonDepth);
}

bool JsonStreamReader::Load() {
  if (ended_) return false;
  if (at_ == filled_) {
    // Everything read has been taken: the buffer starts over.
    base_ += filled_;
    at_ = filled_ = 0;
    buffer_[0] = '\0';
  }
  if (filled_ == capacity_) return false;
  const std::optional<std::size_t> read =
      source_.Read(std::span(buffer_.data() + filled_, capacity_ - filled_));
  if (!read) {
    read_failed_ = true;
    throw JsonStop{};
  }
  if (*read == 0) {
    ended_ = true;
    return false;
  }
  const char* bytes = buffer_.data() + filled_;
  if (control_at_) {
    // Read on only to see whether a read fails.
    filled_ = at_ = 0;
    base_ += *read;
    return true;
  }
  if (const auto at = FirstControlByte(bytes, *read)) {
    control_at_ = base_ + filled_ + *at;
    control_byte_ = bytes[*at];
    throw JsonStop{};
  }
  last_byte_ = bytes[*read - 1];
  filled_ += *read;
  buffer_[filled_] = '\0';
  return true;
}

void JsonStreamReader::Ensure(std::size_t count) {
  count = std::min(count, capacity_);
  while (Available() < count && !ended_) {
    if (capacity_ - at_ < count) {
      // Moved to the front, so the bytes asked for fit behind what is left.
      std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
      base_ += at_;
      filled_ -= at_;
      at_ = 0;
      buffer_[filled_] = '\0';
    }
    if (!Load()) break;
  }
}

char JsonStreamReader::PeekSlow() {
  // The zero byte after the buffer's bytes: the text has no other (Load refuses it).
  while (at_ == filled_ && Load()) {
  }
  return buffer_[at_];
}

void JsonStreamReader::SkipBlanks() {
  for (;;) {
    const char* p = SkipBlankRun(buffer_.data() + at_);
    at_ = static_cast<std::size_t>(p - buffer_.data());
    if (*p != '\0' || !Load()) return;
  }
}

void JsonStreamReader::Stop(Fault fault, uint64_t offset) {
  fault_ = fault;
  fault_at_ = offset;
  throw JsonStop{};
}

JsonStreamReader::Token JsonStreamReader::Next() {
  if (in_string_) SkipString();
  switch (state_) {
    case State::kStart:
      Ensure(3);
      if (Available() >= 3 && std::memcmp(buffer_.data() + at_, "\xEF\xBB\xBF", 3) == 0) {
        // A UTF-8 byte-order mark, which some editors put at the start of a text, is no part of
        // the document.
        at_ += 3;
        start_ = 3;
      }
      SkipBlanks();
      if (Peek() == '\0') Stop(Fault::kDocumentEmpty, Tell());
      return Value();
    case State::kObjectFirst:
      SkipBlanks();
      if (Consume('}')) {
        open_.pop_back();
        state_ = State::kAfterValue;
        return Token::kObjectEnd;
      }
      return KeyToken();
    case State::kArrayFirst:
      SkipBlanks();
      if (Consume(']')) {
        open_.pop_back();
        state_ = State::kAfterValue;
        return Token::kArrayEnd;
      }
      return Value();
    case State::kColon:
      SkipBlanks();
      if (!Consume(':')) Stop(Fault::kMissColon, Tell());
      SkipBlanks();
      return Value();
    case State::kValue:
      return Value();
    case State::kAfterValue:
      return AfterValue();
    case State::kDone:
      break;
  }
  return Token::kEnd;
}

bool JsonStreamReader::TryKey(std::string_view expected) {
  if (in_string_ || open_.empty() || !open_.back()) return false;
  if (state_ != State::kAfterValue && state_ != State::kObjectFirst) return false;
  const char* const start = buffer_.data();
  const char* p = start + at_;
  {
    // The key as the program writes it, at once: the comma after the value before it, a line
    // break, two blanks for each open value, the key in quotes, a colon and a blank, and the
    // value's first character. Each part is compared where it must stand, none waiting for where
    // the one before it ended.
    const std::size_t comma = state_ == State::kAfterValue ? 1 : 0;
    const std::size_t indent = 2 * open_.size();
    const std::size_t quote = comma + 1 + indent;
    const std::size_t value = quote + expected.size() + 4;
    if (value < filled_ - at_ && (comma == 0 || p[0] == ',') && p[comma] == '\n' &&
        Blanks(p + comma + 1, indent) && p[quote] == '"' &&
        SameBytes(p + quote + 1, expected.data(), expected.size()) &&
        std::memcmp(p + quote + 1 + expected.size(), "\": ", 3) == 0 && !IsBlank(p[value])) {
      at_ += value;
      key_ = expected;
      state_ = State::kValue;
      return true;
    }
  }
  // Written otherwise: each step stops at the zero byte after the buffer's bytes, which none of
  // them takes.
  auto blanks = [&] { p = SkipBlankRun(p); };
  blanks();
  if (state_ == State::kAfterValue) {
    if (*p != ',') return false;
    ++p;
    blanks();
  }
  if (*p != '"') return false;
  ++p;
  if (filled_ - static_cast<std::size_t>(p - start) <= expected.size() ||
      !SameBytes(p, expected.data(), expected.size()) || p[expected.size()] != '"') {
    return false;
  }
  p += expected.size() + 1;
  blanks();
  if (*p != ':') return false;
  ++p;
  blanks();
  if (*p == '\0') return false;
  at_ = static_cast<std::size_t>(p - start);
  key_ = expected;
  state_ = State::kValue;
  return true;
}

JsonStreamReader::Token JsonStreamReader::AfterValue() {
  SkipBlanks();
  if (open_.empty()) {
    if (Peek() != '\0') Stop(Fault::kRootNotSingular, Tell());
    state_ = State::kDone;
    return Token::kEnd;
  }
  if (open_.back()) {
    if (Consume(',')) {
      SkipBlanks();
      return KeyToken();
    }
    if (Consume('}')) {
      open_.pop_back();
      return Token::kObjectEnd;
    }
    Stop(Fault::kMissCommaOrCurly, Tell());
  }
  if (Consume(',')) {
    SkipBlanks();
    return Value();
  }
  if (Consume(']')) {
    open_.pop_back();
    return Token::kArrayEnd;
  }
  Stop(Fault::kMissCommaOrSquare, Tell());
}

void JsonStreamReader::Enter(bool object) {
  if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) Stop(Fault::kTooDeep, Tell());
  open_.push_back(object);
}

JsonStreamReader::Token JsonStreamReader::Value() {
  switch (Peek()) {
    case 'n':
      ParseLiteral("ull");
      state_ = State::kAfterValue;
      return Token::kNull;
    case 't':
      ParseLiteral("rue");
      state_ = State::kAfterValue;
      return Token::kTrue;
    case 'f':
      ParseLiteral("alse");
      state_ = State::kAfterValue;
      return Token::kFalse;
    case '"':
      ++at_;
      in_string_ = true;
      state_ = State::kAfterValue;
      return Token::kString;
    case '{':
      ++at_;
      Enter(true);
      state_ = State::kObjectFirst;
      return Token::kObjectStart;
    case '[':
      ++at_;
      Enter(false);
      state_ = State::kArrayFirst;
      return Token::kArrayStart;
    default:
      ParseNumber();
      state_ = State::kAfterValue;
      return Token::kNumber;
  }
}

JsonStreamReader::Token JsonStreamReader::KeyToken() {
  if (Peek() != '"') Stop(Fault::kMissName, Tell());
  ++at_;
  state_ = State::kColon;
  const char* start = buffer_.data() + at_;
  const char* end = PlainRunEnd(start);
  if (*end == '"') {
    // The usual key: no escape, in the buffer as it stands.
    key_ = std::string_view(start, static_cast<std::size_t>(end - start));
    at_ = static_cast<std::size_t>(end + 1 - buffer_.data());
    return Token::kKey;
  }
  in_string_ = true;
  key_text_.clear();
  for (std::string_view piece = NextPiece(); !piece.empty(); piece = NextPiece()) {
    key_text_.append(piece);
  }
  key_ = key_text_;
  return Token::kKey;
}

void JsonStreamReader::ParseLiteral(const char* rest) {
  ++at_;
  for (; *rest != '\0'; ++rest) {
    if (!Consume(*rest)) Stop(Fault::kValueInvalid, Tell());
  }
}

std::string_view JsonStreamReader::NextPiece() {
  while (in_string_) {
    const char* start = buffer_.data() + at_;
    const char* end = PlainRunEnd(start);
    if (end != start) {
      at_ = static_cast<std::size_t>(end - buffer_.data());
      return std::string_view(start, static_cast<std::size_t>(end - start));
    }
    switch (*end) {
      case '"':
        ++at_;
        in_string_ = false;
        return {};
      case '\\':
        return std::string_view(escaped_, Escape(escaped_));
      case '\0':
        if (at_ == filled_ && Load()) continue;
        Stop(Fault::kMissQuotationMark, Tell());
      default:
        Stop(Fault::kStringControl, Tell());
    }
  }
  return {};
}

std::optional<std::string_view> JsonStreamReader::PeekWhole(std::size_t length) {
  if (!in_string_ || length >= capacity_) return std::nullopt;
  Ensure(length + 1);
  if (Available() < length + 1 || buffer_[at_ + length] != '"') return std::nullopt;
  return std::string_view(buffer_.data() + at_, length);
}

void JsonStreamReader::TakeWhole(std::size_t length) {
  at_ += length + 1;
  in_string_ = false;
}

void JsonStreamReader::SkipString() {
  while (!NextPiece().empty()) {
  }
}

void JsonStreamReader::SkipToEnd() {
  while (Next() != Token::kEnd) {
  }
}

unsigned JsonStreamReader::Hex4(uint64_t escape_at) {
  unsigned code = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = Peek();
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      Stop(Fault::kInvalidHex, escape_at);
    }
    code = code << 4 | digit;
    ++at_;
  }
  return code;
}

std::size_t JsonStreamReader::Escape(char* out) {
  // A bad escape is reported at its backslash.
  const uint64_t escape_at = Tell();
  ++at_;
  const char e = Peek();
  char plain = 0;
  switch (e) {
    case '"':
    case '\\':
    case '/':
      plain = e;
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u':
      break;
    default:
      Stop(Fault::kEscapeInvalid, escape_at);
  }
  ++at_;
  if (e != 'u') {
    out[0] = plain;
    return 1;
  }
  unsigned code = Hex4(escape_at);
  if (code >= 0xD800 && code <= 0xDBFF) {
    // The first of a surrogate pair; a second alone (U+DC00 to U+DFFF) is taken as it is.
    if (!Consume('\\') || !Consume('u')) Stop(Fault::kSurrogateInvalid, escape_at);
    const unsigned low = Hex4(escape_at);
    if (low < 0xDC00 || low > 0xDFFF) Stop(Fault::kSurrogateInvalid, escape_at);
    code = (((code - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
  }
  auto byte = [](unsigned value) { return static_cast<char>(static_cast<uint8_t>(value)); };
  if (code <= 0x7F) {
    out[0] = byte(code);
    return 1;
  }
  if (code <= 0x7FF) {
    out[0] = byte(0xC0 | (code >> 6));
    out[1] = byte(0x80 | (code & 0x3F));
    return 2;
  }
  if (code <= 0xFFFF) {
    out[0] = byte(0xE0 | (code >> 12));
    out[1] = byte(0x80 | ((code >> 6) & 0x3F));
    out[2] = byte(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (code >> 18));
  out[1] = byte(0x80 | ((code >> 12) & 0x3F));
  out[2] = byte(0x80 | ((code >> 6) & 0x3F));
  out[3] = byte(0x80 | (code & 0x3F));
  return 4;
}

// The grammar of a number and the points where it is refused are RapidJSON's; the value is kept
// only for whole numbers that fit 32 bits.
void JsonStreamReader::ParseNumber() {
  // The usual number, taken at once: a whole number of 32 bits with maybe a minus (up to ten
  // digits, neither fraction nor exponent) whose end lies in the buffer (what follows is no digit,
  // point, 'e', nor the zero byte after the buffer's bytes). "0" is alone: a digit after it is no
  // part of it.
  {
    const char* p = buffer_.data() + at_;
    const bool minus = *p == '-';
    const char* digits = p + minus;
    const char* end = digits;
    uint64_t value = 0;
    if (*end == '0') {
      ++end;
    } else if (IsDigit(*end)) {
      end += LeadingDigits(end, value);
      if (end - digits == 8 && IsDigit(*end)) {
        // The ninth and tenth digits, and whether an eleventh follows, at once.
        uint64_t rest = 0;
        const std::size_t more = LeadingDigits(end, rest);
        const std::size_t taken = std::min<std::size_t>(more, 2);
        value = value * (taken == 1 ? 10 : 100) + (more <= 2 ? rest : 0);
        if (more > 2) {
          // More than ten digits: never a number of 32 bits.
          value = UINT64_MAX;
        }
        end += taken;
      }
    }
    const char next = *end;
    const bool whole = *digits == '0' || !IsDigit(next);  // else more than ten digits
    const uint64_t largest = minus ? uint64_t{1} << 31 : 0xFFFFFFFFu;
    if (end != digits && whole && value <= largest && next != '.' && next != 'e' && next != 'E' &&
        next != '\0') {
      number_ = Number{minus ? Number::Kind::kNegative : Number::Kind::kUnsigned,
                       static_cast<uint32_t>(value)};
      at_ = static_cast<std::size_t>(end - buffer_.data());
      return;
    }
  }
  const uint64_t start = Tell();
  const bool minus = Consume('-');
  unsigned i = 0;
  uint64_t i64 = 0;
  bool use64bit = false;
  int significant_digits = 0;
  if (Peek() == '0') {
    ++at_;
  } else if (Peek() >= '1' && Peek() <= '9') {
    i = static_cast<unsigned>(Take() - '0');
    // Past 2^31 (negative) or 2^32 - 1 the number takes 64 bits.
    const unsigned limit = minus ? 214748364u : 429496729u;
    const char last = minus ? '8' : '5';
    while (IsDigit(Peek())) {
      if (i >= limit && (i != limit || Peek() > last)) {
        i64 = i;
        use64bit = true;
        break;
      }
      i = i * 10 + static_cast<unsigned>(Take() - '0');
      ++significant_digits;
    }
  } else {
    Stop(Fault::kValueInvalid, Tell());
  }

  bool use_double = false;
  double d = 0.0;
  if (use64bit) {
    const uint64_t limit = minus ? 0x0CCCCCCCCCCCCCCCu : 0x1999999999999999u;
    const char last = minus ? '8' : '5';
    while (IsDigit(Peek())) {
      if (i64 >= limit && (i64 != limit || Peek() > last)) {
        d = static_cast<double>(i64);
        use_double = true;
        break;
      }
      i64 = i64 * 10 + static_cast<unsigned>(Take() - '0');
      ++significant_digits;
    }
  }
  if (use_double) {
    while (IsDigit(Peek())) {
      if (d >= 1.7976931348623157e307) Stop(Fault::kNumberTooBig, start);
      d = d * 10 + (Take() - '0');
    }
  }

  int64_t exp_frac = 0;
  if (Consume('.')) {
    if (!IsDigit(Peek())) Stop(Fault::kMissFraction, Tell());
    if (!use_double) {
      if (!use64bit) i64 = i;
      while (IsDigit(Peek())) {
        if (i64 > 0x1FFFFFFFFFFFFFu) break;
        i64 = i64 * 10 + static_cast<unsigned>(Take() - '0');
        --exp_frac;
        if (i64 != 0) ++significant_digits;
      }
      d = static_cast<double>(i64);
      use_double = true;
    }
    while (IsDigit(Peek())) {
      if (significant_digits < 17) {
        d = d * 10.0 + (Take() - '0');
        --exp_frac;
        if (d > 0.0) ++significant_digits;
      } else {
        ++at_;
      }
    }
  }

  if (Consume('e') || Consume('E')) {
    use_double = true;
    bool exp_minus = false;
    if (!Consume('+')) exp_minus = Consume('-');
    if (!IsDigit(Peek())) Stop(Fault::kMissExponent, Tell());
    int64_t exp = Take() - '0';
    if (exp_minus) {
      while (IsDigit(Peek())) {
        exp = exp * 10 + (Take() - '0');
        if (exp >= 214748364) {
          while (IsDigit(Peek())) ++at_;
        }
      }
    } else {
      const int64_t max_exp = 308 - exp_frac;
      while (IsDigit(Peek())) {
        exp = exp * 10 + (Take() - '0');
        if (exp > max_exp) Stop(Fault::kNumberTooBig, start);
      }
    }
  }

  if (use_double || use64bit) {
    number_ = Number{Number::Kind::kOther, 0};
  } else {
    number_ = Number{minus ? Number::Kind::kNegative : Number::Kind::kUnsigned, i};
  }
}

Error JsonStreamReader::StopError() {
  // A failed read anywhere comes before a control byte anywhere, which comes before a fault of
  // the text: the rest is read.
  while (!read_failed_ && !ended_) {
    try {
      at_ = filled_;
      Load();
    } catch (const JsonStop&) {
    }
  }
  if (read_failed_) return source_.ReadError();
  return Error{.kind = ErrorKind::kDocumentRefused, .detail = FaultText()};
}

std::string JsonStreamReader::FaultText() const {
  if (control_at_) {
    const auto c = static_cast<uint8_t>(control_byte_);
    const auto at = static_cast<unsigned long long>(*control_at_);
    return c == 0 ? Format("not a JSON document: a zero byte (at byte %llu)", at)
                  : Format(
                        "not a JSON document: an unescaped control character 0x%02X (at byte "
                        "%llu)",
                        c, at);
  }
  // The end of the text is marked where its last blank stands, if it ends in one: a fault there
  // or beyond is reported at the text's length.
  const uint64_t length = base_ + filled_;
  const uint64_t end = length > start_ && IsBlank(last_byte_) ? length - 1 : length;
  auto shown = [&](uint64_t offset) {
    return static_cast<unsigned long long>(offset >= end ? length : offset);
  };
  if (fault_ == Fault::kTooDeep) {
    // Counted from the byte after the bracket, as the parser stood there.
    return Format("the document: nested more than %d deep (at byte %llu)", kMaxJsonDepth,
                  shown(fault_at_) - 1);
  }
  rapidjson::ParseErrorCode code = rapidjson::kParseErrorUnspecificSyntaxError;
  switch (fault_) {
    case Fault::kDocumentEmpty:
      code = rapidjson::kParseErrorDocumentEmpty;
      break;
    case Fault::kRootNotSingular:
      code = rapidjson::kParseErrorDocumentRootNotSingular;
      break;
    case Fault::kValueInvalid:
      code = rapidjson::kParseErrorValueInvalid;
      break;
    case Fault::kMissName:
      code = rapidjson::kParseErrorObjectMissName;
      break;
    case Fault::kMissColon:
      code = rapidjson::kParseErrorObjectMissColon;
      break;
    case Fault::kMissCommaOrCurly:
      code = rapidjson::kParseErrorObjectMissCommaOrCurlyBracket;
      break;
    case Fault::kMissCommaOrSquare:
      code = rapidjson::kParseErrorArrayMissCommaOrSquareBracket;
      break;
    case Fault::kInvalidHex:
      code = rapidjson::kParseErrorStringUnicodeEscapeInvalidHex;
      break;
    case Fault::kSurrogateInvalid:
      code = rapidjson::kParseErrorStringUnicodeSurrogateInvalid;
      break;
    case Fault::kEscapeInvalid:
      code = rapidjson::kParseErrorStringEscapeInvalid;
      break;
    case Fault::kMissQuotationMark:
      code = rapidjson::kParseErrorStringMissQuotationMark;
      break;
    case Fault::kNumberTooBig:
      code = rapidjson::kParseErrorNumberTooBig;
      break;
    case Fault::kMissFraction:
      code = rapidjson::kParseErrorNumberMissFraction;
      break;
    case Fault::kMissExponent:
      code = rapidjson::kParseErrorNumberMissExponent;
      break;
    case Fault::kStringControl:
      // A blank in a string is refused as such, but as its last byte it is the end of the text.
      code = fault_at_ + 1 == length ? rapidjson::kParseErrorStringMissQuotationMark
                                     : rapidjson::kParseErrorStringEscapeInvalid;
      break;
    case Fault::kNone:
    case Fault::kTooDeep:
      break;
  }
  return Format("not a JSON document: %s (at byte %llu)", rapidjson::GetParseError_En(code),
                shown(fault_at_));
}

}  // namespace quillmere
