#include "exchange/stage_json.h"

#include "document/text_format.h"
#include "exchange/json_writer.h"
#include "fields/record_fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmere {

namespace {

using Value = rapidjson::Value;

using Writer = JsonPrettyWriter;

constexpr char kHexDigits[] = "0123456789abcdef";

// The two hexadecimal digits of each byte.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (int b = 0; b < 256; ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
  return pairs;
}();

std::string HexBytes(const uint8_t* bytes, std::size_t count) {
  std::string text(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) {
    text[2 * i] = kHexDigits[bytes[i] >> 4];
    text[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
  }
  return text;
}

// ---- Writing -------------------------------------------------------------------------------

void String(Writer& w, std::string_view text) { JsonString(w, text); }

template <typename Record>
void WriteRecord(Writer& w, const Record& record) {
  w.StartObject();
  for (const RecordField<Record>& field : FieldsOf<Record>()) {
    w.Key(field.name);
    if (field.signed_word) {
      w.Int(record.*field.signed_word);
    } else if (field.catalogue_name) {
      w.StartObject();
      w.Key("code");
      w.Uint(record.*field.unsigned_word);
      w.Key("name");
      String(w, field.catalogue_name(record));
      w.EndObject();
    } else {
      w.Uint(record.*field.unsigned_word);
    }
  }
  w.EndObject();
}

template <typename Record>
void WriteRecords(Writer& w, const std::optional<std::vector<Record>>& records) {
  if (!records) {
    w.Null();
    return;
  }
  w.StartArray();
  for (const Record& record : *records) WriteRecord(w, record);
  w.EndArray();
}

// Writes value as digits (4 or 8) lower-case hexadecimal digits at out, the highest first.
template <int digits>
void PutHexCell(uint32_t value, char* out) {
  static_assert(digits == 4 || digits == 8);
  if constexpr (std::endian::native == std::endian::little) {
    // All digits at once, one per byte of a word: the value's nibbles spread out to a byte each,
    // the highest into the lowest byte (the first character), then turned into characters.
    using Word = std::conditional_t<digits == 8, uint64_t, uint32_t>;
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
    Word v = value;
    if constexpr (digits == 8) v = (v | v << 16) & 0x0000FFFF0000FFFFu;
    v = (v | v << 8) & static_cast<Word>(0x00FF00FF00FF00FFu);
    v = (v | v << 4) & kOnes * 0x0F;
    if constexpr (digits == 8) {
      v = __builtin_bswap64(v);
    } else {
      v = __builtin_bswap32(v);
    }
    // Nibbles from 10 up carry into bit 4 when 6 is added: they become 'a' to 'f'.
    const Word letters = ((v + kOnes * 6) >> 4) & kOnes;
    v += kOnes * '0' + letters * ('a' - '0' - 10);
    std::memcpy(out, &v, sizeof v);
  } else {
    for (int byte = digits / 2 - 1; byte >= 0; --byte, out += 2) {
      std::memcpy(out, kHexPairs[(value >> (8 * byte)) & 0xFF].data(), 2);
    }
  }
}

// Rows of hexadecimal words, row 0 (the bottom row) first, cells apart by one blank.
template <typename Cell>
void WriteGridCells(Writer& w, JsonOutput& buffer, uint32_t width, uint32_t height,
                    const std::optional<std::vector<Cell>>& cells) {
  constexpr int kDigits = 2 * sizeof(Cell);
  if (!cells) {
    w.Null();
    return;
  }
  w.StartArray();
  if (width > 0 && cells->size() == static_cast<uint64_t>(width) * height) {
    // A row is hexadecimal digits and blanks only, which need no escaping. The writer places the
    // value (the separator and the indent before it) for an empty raw value, and the row's
    // characters, quotes included, are formatted straight into its buffer: large grids are
    // written at the speed of memory.
    const std::size_t length = static_cast<std::size_t>(width) * (kDigits + 1) + 1;
    const Cell* cell = cells->data();
    for (uint32_t r = 0; r < height; ++r) {
      w.RawValue("", 0, rapidjson::kStringType);
      char* out = buffer.Push(length);
      *out++ = '"';
      for (uint32_t c = 0; c < width; ++c, ++cell) {
        PutHexCell<kDigits>(*cell, out);
        out += kDigits;
        *out++ = c + 1 < width ? ' ' : '"';
      }
    }
  }
  w.EndArray();
}

template <typename Cell>
void WriteGrid(Writer& w, JsonOutput& buffer, const char* x0_key, uint32_t x0, const char* x4_key,
               uint32_t x4, uint32_t width, uint32_t height,
               const std::optional<std::vector<Cell>>& cells) {
  w.StartObject();
  if (x0_key) {
    w.Key(x0_key);
    w.Uint(x0);
    w.Key(x4_key);
    w.Uint(x4);
  }
  w.Key("width");
  w.Uint(width);
  w.Key("height");
  w.Uint(height);
  w.Key("cells");
  WriteGridCells(w, buffer, width, height, cells);
  w.EndObject();
}

void WriteBank(Writer& w, const Stage& s, int i) {
  const BankHeader& bank = s.banks[i];
  if (s.bank_offsets[i] == 0 && bank == BankHeader{} && !s.bank_data[i]) {
    w.Null();
    return;
  }
  w.StartObject();
  w.Key("offset");
  w.Uint(s.bank_offsets[i]);
  const std::pair<const char*, uint32_t> fields[] = {
      {"x", bank.x},         {"y", bank.y},
      {"width", bank.width}, {"height", bank.height},
      {"count", bank.count}, {"xC", bank.xC},
      {"x10", bank.x10},     {"data_offset", bank.data_offset}};
  for (const auto& [key, value] : fields) {
    w.Key(key);
    w.Uint(value);
  }
  w.Key("entries");
  if (!s.bank_data[i]) {
    w.Null();
  } else {
    w.StartArray();
    for (const BankEntry& entry : *s.bank_data[i]) {
      w.StartObject();
      const char* keys[] = {"column", "row", "shape", "flags"};
      for (int b = 0; b < 4; ++b) {
        w.Key(keys[b]);
        w.Uint(entry[b]);
      }
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
}

void WriteObj2Group(Writer& w, const Stage& s, int i) {
  const Obj2Group& group = s.obj2_groups[i];
  w.StartObject();
  w.Key("offset");
  w.Uint(s.obj2_offsets[i]);
  w.Key("head");
  String(w, HexBytes(group.head.data(), 3));
  w.Key("count");
  w.Uint(group.head[3]);
  w.Key("x4");
  w.Uint(group.x4);
  w.Key("item_offset");
  w.Uint(group.item_offset);
  w.Key("items");
  WriteRecords(w, s.obj2_items[i]);
  w.EndObject();
}

// ---- Reading -------------------------------------------------------------------------------

// Where in the document a value stands; turned into text only for a message.
struct Path {
  const Path* parent = nullptr;
  std::string_view key;  // empty for an array element
  std::size_t index = 0;

  Path Key(std::string_view child) const { return Path{this, child, 0}; }
  Path Index(std::size_t i) const { return Path{this, {}, i}; }

  std::string Text() const {
    if (!parent) return std::string();
    std::string text = parent->Text();
    if (key.empty()) return text + "[" + std::to_string(index) + "]";
    // A name from the document is shown with every byte outside printable ASCII as '?'.
    std::string shown(key);
    for (char& c : shown) {
      if (c < 0x20 || c > 0x7E) c = '?';
    }
    return text.empty() ? shown : text + "." + shown;
  }
};

struct Refusal {
  std::string message;
};

[[noreturn]] void Fail(const Path& path, const std::string& problem) {
  const std::string where = path.Text();
  throw Refusal{(where.empty() ? std::string("the document") : where) + ": " + problem};
}

std::string_view NameOf(const Value& name) { return {name.GetString(), name.GetStringLength()}; }

// The values of an object's fields, in the order of the names they were checked against.
using FieldValues = std::array<const Value*, 32>;

// Checks that value is an object whose fields are exactly the required ones and any of the
// optional ones (32 at most), none twice; returns their values (nullptr for an absent optional).
FieldValues ExpectFields(const Value& value, const Path& path,
                         std::span<const std::string_view> required,
                         std::span<const std::string_view> optional = {}) {
  if (!value.IsObject()) Fail(path, "expected an object");
  FieldValues values{};
  const std::size_t known = required.size() + optional.size();
  std::size_t next = 0;  // fields usually come in the order of the names
  for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
    const std::string_view name = NameOf(member->name);
    std::size_t k = known;
    for (std::size_t tried = 0; tried < known; ++tried) {
      const std::size_t at = (next + tried) % known;
      const std::string_view candidate =
          at < required.size() ? required[at] : optional[at - required.size()];
      if (name == candidate) {
        k = at;
        break;
      }
    }
    if (k == known) Fail(path.Key(name), "not a field of this form");
    if (values[k]) Fail(path.Key(name), "given more than once");
    values[k] = &member->value;
    next = k + 1;
  }
  for (std::size_t k = 0; k < required.size(); ++k) {
    if (!values[k]) Fail(path.Key(required[k]), "missing");
  }
  return values;
}

FieldValues ExpectFields(const Value& value, const Path& path,
                         std::initializer_list<std::string_view> required,
                         std::initializer_list<std::string_view> optional = {}) {
  return ExpectFields(value, path, std::span(required.begin(), required.size()),
                      std::span(optional.begin(), optional.size()));
}

const Value& Field(const Value& object, const char* key) { return object.FindMember(key)->value; }

uint32_t ReadNumber(const Value& value, const Path& path, uint32_t max) {
  if (!value.IsUint() || value.GetUint() > max) {
    Fail(path, Format("expected a whole number from 0 to %u", max));
  }
  return value.GetUint();
}

uint32_t ReadU32(const Value& object, const Path& path, const char* key) {
  return ReadNumber(Field(object, key), path.Key(key), UINT32_MAX);
}

int32_t ReadI32(const Value& value, const Path& path) {
  if (!value.IsInt()) Fail(path, "expected a whole number from -2147483648 to 2147483647");
  return value.GetInt();
}

[[noreturn]] void FailUtf8(const Path& path, std::size_t at, const std::string& why) {
  Fail(path, Format("not UTF-8 at byte %zu of the text: %s", at, why.c_str()));
}

// Refuses a text that is not UTF-8, naming the byte (of the text as read, escapes decoded) where
// it goes wrong: a byte that begins no character (a continuation byte standing alone, 0xC0, 0xC1,
// 0xF5 to 0xFF), a character cut short, an overlong form, a surrogate (U+D800 to U+DFFF, which
// also a lone \udc00 escape gives) or a code beyond U+10FFFF. Only texts whose content is taken as
// it stands are checked so; every other text of the form must equal a name or be hexadecimal
// digits, which invalid UTF-8 never is.
void ExpectUtf8(std::string_view text, const Path& path) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead < 0xC0) FailUtf8(path, i, Format("0x%02X continues no character", lead));
    if (lead < 0xC2) FailUtf8(path, i, Format("0x%02X begins only overlong forms", lead));
    if (lead > 0xF4) FailUtf8(path, i, Format("0x%02X is never part of UTF-8", lead));
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0;
      if (next < 0x80 || next > 0xBF) {
        FailUtf8(path, i, Format("the character begun by 0x%02X is cut short", lead));
      }
    }
    // Leads E0, ED, F0 and F4 allow only part of 0x80 to 0xBF as their second byte.
    const auto second = static_cast<uint8_t>(text[i + 1]);
    const char* problem = nullptr;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90)) {
      problem = "begin an overlong form";
    } else if (lead == 0xED && second > 0x9F) {
      problem = "begin a surrogate (U+D800 to U+DFFF), which is no character";
    } else if (lead == 0xF4 && second > 0x8F) {
      problem = "begin a code beyond U+10FFFF";
    }
    if (problem) FailUtf8(path, i, Format("0x%02X 0x%02X %s", lead, second, problem));
    i += length;
  }
}

// A coded field: its code, alone or as {"code": N, "name": "..."}; the name is what the dump
// showed, and is only checked to be a text.
uint32_t ReadCode(const Value& value, const Path& path) {
  if (!value.IsObject()) return ReadNumber(value, path, UINT32_MAX);
  const FieldValues fields = ExpectFields(value, path, {"code"}, {"name"});
  if (fields[1]) {
    if (!fields[1]->IsString()) Fail(path.Key("name"), "expected a text");
    ExpectUtf8(NameOf(*fields[1]), path.Key("name"));
  }
  return ReadNumber(*fields[0], path.Key("code"), UINT32_MAX);
}

template <typename Record>
std::span<const std::string_view> FieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const RecordField<Record>& field : FieldsOf<Record>()) list.push_back(field.name);
    return list;
  }();
  return names;
}

template <typename Record>
Record ReadRecord(const Value& value, const Path& path) {
  const FieldValues values = ExpectFields(value, path, FieldNames<Record>());
  Record record;
  std::size_t k = 0;
  for (const RecordField<Record>& field : FieldsOf<Record>()) {
    const Value& v = *values[k++];
    const Path at = path.Key(field.name);
    if (field.signed_word) {
      record.*field.signed_word = ReadI32(v, at);
    } else if (field.catalogue_name) {
      record.*field.unsigned_word = ReadCode(v, at);
    } else {
      record.*field.unsigned_word = ReadNumber(v, at, UINT32_MAX);
    }
  }
  return record;
}

template <typename Record>
std::optional<std::vector<Record>> ReadRecords(const Value& value, const Path& path) {
  if (value.IsNull()) return std::nullopt;
  if (!value.IsArray()) Fail(path, "expected an array of records or null");
  std::vector<Record> records;
  records.reserve(value.Size());
  for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
    records.push_back(ReadRecord<Record>(value[i], path.Index(i)));
  }
  return records;
}

// The value of each hexadecimal digit (either case); 0xFF for every other byte.
constexpr std::array<uint8_t, 256> kHexValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(0xFF);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<uint8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<uint8_t>(10 + d);
    values['A' + d] = static_cast<uint8_t>(10 + d);
  }
  return values;
}();

int HexValue(char c) {
  const uint8_t value = kHexValues[static_cast<uint8_t>(c)];
  return value == 0xFF ? -1 : value;
}

// The word that digits hexadecimal digits (4 or 8) give, the first the highest; nothing when any
// of the characters is no hexadecimal digit.
template <int digits>
std::optional<uint32_t> HexCell(const char* text) {
  static_assert(digits == 4 || digits == 8);
  if constexpr (std::endian::native == std::endian::little) {
    // All the characters at once, one per byte of a word, the first in the lowest byte (the
    // grids are most of a document, and this reads them several times faster than one by one).
    using Word = std::conditional_t<digits == 8, uint64_t, uint32_t>;
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
    constexpr Word kHigh = kOnes * 0x80;
    Word v;
    std::memcpy(&v, text, sizeof v);
    if (v & kHigh) return std::nullopt;
    // Below 0x80 each byte plus (0x80 - bound) sets its high bit exactly when it is >= bound, and
    // no byte carries into the next.
    const Word digit = (v + kOnes * (0x80 - '0')) & ~(v + kOnes * (0x80 - '9' - 1)) & kHigh;
    const Word folded = v | kOnes * 0x20;  // 'A'..'F' to 'a'..'f'
    const Word letter =
        (folded + kOnes * (0x80 - 'a')) & ~(folded + kOnes * (0x80 - 'f' - 1)) & kHigh;
    if ((digit | letter) != kHigh) return std::nullopt;
    // The digit's value is its low four bits, plus 9 for a letter; then neighbours join, the
    // lower byte the higher digit: pairs of digits into bytes, pairs of bytes into halves.
    const Word nibbles = (v & kOnes * 0x0F) + (letter >> 7) * 9;
    const Word bytes = (nibbles << 4 | nibbles >> 8) & static_cast<Word>(0x00FF00FF00FF00FFu);
    if constexpr (digits == 4) {
      return static_cast<uint32_t>((bytes << 8 | bytes >> 16) & 0xFFFF);
    } else {
      const uint64_t halves = (bytes << 8 | bytes >> 16) & 0x0000FFFF0000FFFFu;
      return static_cast<uint32_t>(halves << 16 | halves >> 32);
    }
  } else {
    uint32_t cell = 0;
    for (int d = 0; d < digits; ++d) {
      const uint8_t digit = kHexValues[static_cast<uint8_t>(text[d])];
      if (digit == 0xFF) return std::nullopt;
      cell = cell << 4 | digit;
    }
    return cell;
  }
}

std::string ReadHexBytes(const Value& value, const Path& path, std::optional<std::size_t> count) {
  if (!value.IsString()) Fail(path, "expected a text of hexadecimal digits");
  const std::string_view text(value.GetString(), value.GetStringLength());
  if (text.size() % 2 != 0 || (count && text.size() != 2 * *count)) {
    Fail(path, count ? Format("expected %zu bytes as %zu hexadecimal digits", *count, 2 * *count)
                     : std::string("expected two hexadecimal digits per byte"));
  }
  std::string bytes(text.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) Fail(path, Format("byte %zu is not two hexadecimal digits", i));
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

template <typename Cell>
std::optional<std::vector<Cell>> ReadGridCells(const Value& value, const Path& path, uint32_t width,
                                               uint32_t height) {
  constexpr int kDigits = 2 * sizeof(Cell);
  const uint64_t count = static_cast<uint64_t>(width) * height;
  if (value.IsNull()) {
    if (count != 0) Fail(path, "null stands only for a grid without cells");
    return std::nullopt;
  }
  if (!value.IsArray()) Fail(path, "expected an array of rows or null");
  if (count == 0) {
    if (!value.Empty()) Fail(path, "a grid without cells has no rows");
    return std::vector<Cell>();
  }
  if (value.Size() != height) {
    Fail(path, Format("expected %u rows (the height), found %u", height, value.Size()));
  }
  // Every row is checked for its length before the cells are reserved, so the grid's size is
  // bounded by the document's.
  const uint64_t row_length = static_cast<uint64_t>(width) * (kDigits + 1) - 1;
  for (uint32_t r = 0; r < height; ++r) {
    const Value& row = value[r];
    if (!row.IsString() || row.GetStringLength() != row_length) {
      Fail(path.Index(r), Format("expected a text of %u cells of %d hexadecimal digits, one blank "
                                 "between cells",
                                 width, kDigits));
    }
  }
  std::vector<Cell> cells(count);
  Cell* out = cells.data();
  for (uint32_t r = 0; r < height; ++r) {
    const char* text = value[r].GetString();
    for (uint32_t c = 0; c < width; ++c) {
      const std::optional<uint32_t> cell = HexCell<kDigits>(text);
      if (!cell) Fail(path.Index(r), Format("cell %u is not %d hexadecimal digits", c, kDigits));
      text += kDigits;
      if (c + 1 < width && *text++ != ' ') {
        Fail(path.Index(r), Format("cell %u is not followed by one blank", c));
      }
      *out++ = static_cast<Cell>(*cell);
    }
  }
  return cells;
}

struct GridRead {
  uint32_t x0 = 0, x4 = 0, width = 0, height = 0;
};

template <typename Cell>
GridRead ReadGrid(const Value& value, const Path& path, bool with_words,
                  std::optional<std::vector<Cell>>& cells) {
  if (with_words) {
    ExpectFields(value, path, {"x0", "x4", "width", "height", "cells"});
  } else {
    ExpectFields(value, path, {"width", "height", "cells"});
  }
  GridRead grid;
  if (with_words) {
    grid.x0 = ReadU32(value, path, "x0");
    grid.x4 = ReadU32(value, path, "x4");
  }
  grid.width = ReadU32(value, path, "width");
  grid.height = ReadU32(value, path, "height");
  cells = ReadGridCells<Cell>(Field(value, "cells"), path.Key("cells"), grid.width, grid.height);
  return grid;
}

const Value& FixedArray(const Value& value, const Path& path, rapidjson::SizeType size) {
  if (!value.IsArray() || value.Size() != size) {
    Fail(path, Format("expected an array of %u entries", size));
  }
  return value;
}

void ReadBank(const Value& value, const Path& path, Stage& s, int i) {
  if (value.IsNull()) return;  // absent: offset 0, no header, no data
  ExpectFields(
      value, path,
      {"offset", "x", "y", "width", "height", "count", "xC", "x10", "data_offset", "entries"});
  s.bank_offsets[i] = ReadU32(value, path, "offset");
  if (s.bank_offsets[i] == 0) {
    Fail(path.Key("offset"), "0 marks an absent bank: write null for the bank instead");
  }
  BankHeader& bank = s.banks[i];
  bank.x = static_cast<uint16_t>(ReadNumber(Field(value, "x"), path.Key("x"), 0xFFFF));
  bank.y = static_cast<uint16_t>(ReadNumber(Field(value, "y"), path.Key("y"), 0xFFFF));
  bank.width = static_cast<uint16_t>(ReadNumber(Field(value, "width"), path.Key("width"), 0xFFFF));
  bank.height =
      static_cast<uint16_t>(ReadNumber(Field(value, "height"), path.Key("height"), 0xFFFF));
  bank.count = ReadU32(value, path, "count");
  bank.xC = ReadU32(value, path, "xC");
  bank.x10 = ReadU32(value, path, "x10");
  bank.data_offset = ReadU32(value, path, "data_offset");
  const Value& entries = Field(value, "entries");
  const Path at = path.Key("entries");
  std::size_t length = 0;
  if (!entries.IsNull()) {
    if (!entries.IsArray()) Fail(at, "expected an array of entries or null");
    std::vector<BankEntry> data;
    data.reserve(entries.Size());
    for (rapidjson::SizeType e = 0; e < entries.Size(); ++e) {
      const Path entry_path = at.Index(e);
      ExpectFields(entries[e], entry_path, {"column", "row", "shape", "flags"});
      BankEntry entry;
      const char* keys[] = {"column", "row", "shape", "flags"};
      for (int b = 0; b < 4; ++b) {
        entry[b] = static_cast<uint8_t>(
            ReadNumber(Field(entries[e], keys[b]), entry_path.Key(keys[b]), 0xFF));
      }
      data.push_back(entry);
    }
    length = data.size();
    s.bank_data[i] = std::move(data);
  }
  if (bank.count != length) {
    Fail(path.Key("count"),
         Format("%u does not match the %zu entries the bank holds", bank.count, length));
  }
}

void ReadObj2Group(const Value& value, const Path& path, Stage& s, int i) {
  ExpectFields(value, path, {"offset", "head", "count", "x4", "item_offset", "items"});
  s.obj2_offsets[i] = ReadU32(value, path, "offset");
  Obj2Group& group = s.obj2_groups[i];
  const std::string head = ReadHexBytes(Field(value, "head"), path.Key("head"), 3);
  std::copy(head.begin(), head.end(), group.head.begin());
  group.head[3] = static_cast<uint8_t>(ReadNumber(Field(value, "count"), path.Key("count"), 255));
  group.x4 = ReadU32(value, path, "x4");
  group.item_offset = ReadU32(value, path, "item_offset");
  s.obj2_items[i] = ReadRecords<Obj2Item>(Field(value, "items"), path.Key("items"));
  const std::size_t length = s.obj2_items[i] ? s.obj2_items[i]->size() : 0;
  if (group.head[3] != length) {
    Fail(path.Key("count"),
         Format("%u does not match the %zu items the group holds", group.head[3], length));
  }
}

// The text, UTF-8, as bytes, each character one byte; characters beyond U+00FF cannot be a byte.
std::string NarrowedName(std::string_view text, const Path& path) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      bytes.push_back(text[i++]);
    } else if (lead == 0xC2 || lead == 0xC3) {
      bytes.push_back(static_cast<char>(((lead & 0x03) << 6) | (text[i + 1] & 0x3F)));
      i += 2;
    } else {
      Fail(path, Format("holds a character beyond U+00FF at byte %zu, which is no byte; give the "
                        "name as bytes",
                        i));
    }
  }
  return bytes;
}

std::optional<std::string> ReadBgmName(const Value& value, const Path& path) {
  if (value.IsNull()) return std::nullopt;
  ExpectFields(value, path, {}, {"text", "bytes"});
  const auto text = value.FindMember("text");
  const auto bytes = value.FindMember("bytes");
  if (text == value.MemberEnd() && bytes == value.MemberEnd()) {
    Fail(path, "give the name as text, as bytes or both");
  }
  if (text != value.MemberEnd()) {
    if (!text->value.IsString()) Fail(path.Key("text"), "expected a text");
    ExpectUtf8(NameOf(text->value), path.Key("text"));
  }
  if (bytes == value.MemberEnd()) {
    return NarrowedName(NameOf(text->value), path.Key("text"));
  }
  std::string name = ReadHexBytes(bytes->value, path.Key("bytes"), std::nullopt);
  if (text != value.MemberEnd() && NameOf(text->value) != WidenToUtf8(name)) {
    Fail(path.Key("text"), "differs from the bytes; change one of them only, or drop the other");
  }
  return name;
}

template <typename Record>
void ReadFixed(const Value& object, const Path& path, const char* key, Record& record) {
  record = ReadRecord<Record>(Field(object, key), path.Key(key));
}

Stage ReadDocument(const Value& doc) {
  const Path root;
  ExpectFields(doc, root,
               {"format", "version", "header", "bosses", "spcobjs", "map", "section3",
                "submap_group", "submaps", "subsection3", "foes", "bgm_block", "bgm_name",
                "ep_group", "epmap", "eps", "obj2", "supplies"});
  const Value& format = Field(doc, "format");
  if (!format.IsString() || NameOf(format) != kStageJsonFormat) {
    Fail(root.Key("format"), std::string("expected \"") + kStageJsonFormat + "\"");
  }
  if (ReadU32(doc, root, "version") != kStageJsonVersion) {
    Fail(root.Key("version"), Format("this program reads version %u", kStageJsonVersion));
  }

  Stage s;
  ReadFixed(doc, root, "header", s.header);
  if (s.header.magic != kStageMagic) {
    Fail(root.Key("header").Key("magic"),
         Format("expected %u (\"XBIN\"), the mark of every stage file", kStageMagic));
  }
  s.bosses = ReadRecords<BossRecord>(Field(doc, "bosses"), root.Key("bosses"));
  s.spcobjs = ReadRecords<SpcobjRecord>(Field(doc, "spcobjs"), root.Key("spcobjs"));

  const GridRead map = ReadGrid(Field(doc, "map"), root.Key("map"), true, s.map_cells);
  s.map_x0 = map.x0;
  s.map_x4 = map.x4;
  s.map_width = map.width;
  s.map_height = map.height;

  const Path section3 = root.Key("section3");
  const Value& section3_value = Field(doc, "section3");
  ExpectFields(section3_value, section3, {"x0", "banks"});
  s.section3_x0 = ReadU32(section3_value, section3, "x0");
  const Value& banks = FixedArray(Field(section3_value, "banks"), section3.Key("banks"), 16);
  for (int i = 0; i < 16; ++i) ReadBank(banks[i], section3.Key("banks").Index(i), s, i);

  const Path group = root.Key("submap_group");
  const Value& group_value = Field(doc, "submap_group");
  ExpectFields(group_value, group,
               {"background_id", "graphic_set", "submap_offsets", "subsection3_offset"});
  s.background_id = ReadU32(group_value, group, "background_id");
  s.graphic_set = ReadU32(group_value, group, "graphic_set");
  const Value& offsets =
      FixedArray(Field(group_value, "submap_offsets"), group.Key("submap_offsets"), 3);
  for (int k = 0; k < 3; ++k) {
    s.submap_offsets[k] = ReadNumber(offsets[k], group.Key("submap_offsets").Index(k), UINT32_MAX);
  }
  s.subsection3_offset = ReadU32(group_value, group, "subsection3_offset");

  const Value& submaps = FixedArray(Field(doc, "submaps"), root.Key("submaps"), 3);
  for (int k = 0; k < 3; ++k) {
    const GridRead grid =
        ReadGrid(submaps[k], root.Key("submaps").Index(k), false, s.submaps[k].cells);
    s.submaps[k].width = grid.width;
    s.submaps[k].height = grid.height;
  }

  s.subsection3 =
      ReadRecords<SubSection3Record>(Field(doc, "subsection3"), root.Key("subsection3"));
  s.foes = ReadRecords<FoeRecord>(Field(doc, "foes"), root.Key("foes"));
  ReadFixed(doc, root, "bgm_block", s.bgm_block);
  s.bgm_name = ReadBgmName(Field(doc, "bgm_name"), root.Key("bgm_name"));

  const Path ep_group = root.Key("ep_group");
  const Value& ep_group_value = Field(doc, "ep_group");
  ExpectFields(ep_group_value, ep_group, {"epmap_offset", "ep_offset", "obj2_offset"});
  s.epmap_offset = ReadU32(ep_group_value, ep_group, "epmap_offset");
  s.ep_offset = ReadU32(ep_group_value, ep_group, "ep_offset");
  s.obj2_offset = ReadU32(ep_group_value, ep_group, "obj2_offset");

  const GridRead epmap = ReadGrid(Field(doc, "epmap"), root.Key("epmap"), false, s.epmap_cells);
  s.epmap_width = epmap.width;
  s.epmap_height = epmap.height;
  s.eps = ReadRecords<EventPointRecord>(Field(doc, "eps"), root.Key("eps"));

  const Path obj2 = root.Key("obj2");
  const Value& obj2_value = Field(doc, "obj2");
  ExpectFields(obj2_value, obj2, {"x0", "groups"});
  s.obj2_x0 = ReadU32(obj2_value, obj2, "x0");
  const Value& groups = FixedArray(Field(obj2_value, "groups"), obj2.Key("groups"), 16);
  for (int i = 0; i < 16; ++i) ReadObj2Group(groups[i], obj2.Key("groups").Index(i), s, i);

  s.supplies = ReadRecords<SupplyRecord>(Field(doc, "supplies"), root.Key("supplies"));
  return s;
}

// About as many characters as a record array's text takes; more rather than fewer.
template <typename Record>
uint64_t RecordsLength(const std::optional<std::vector<Record>>& records) {
  if (!records) return 8;
  uint64_t per_record = 16;
  for (const RecordField<Record>& field : FieldsOf<Record>()) {
    per_record += field.catalogue_name ? 100 : 40;
  }
  return 16 + records->size() * per_record;
}

// About as many characters as the whole text takes: the grids exactly (their rows are most of
// it), the rest by a generous measure, so that the text is sized once.
uint64_t JsonLength(const Stage& s) {
  auto grid = [](const auto& cells, uint64_t digits, uint64_t rows) {
    return cells ? cells->size() * (digits + 1) + rows * 16 : 0;
  };
  uint64_t length = 65536 + grid(s.map_cells, 8, s.map_height);
  for (const SubMap& submap : s.submaps) length += grid(submap.cells, 8, submap.height);
  length += grid(s.epmap_cells, 4, s.epmap_height);
  ForEachRecordArray(s,
                     [&](const char*, const auto& records) { length += RecordsLength(records); });
  for (int i = 0; i < 16; ++i) {
    length += RecordsLength(s.obj2_items[i]);
    length += s.bank_data[i] ? s.bank_data[i]->size() * 128 : 0;
  }
  return length;
}

// The whole document, ending in a line break.
void WriteDocument(const Stage& s, JsonOutput& buffer) {
  Writer w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("format");
  w.String(kStageJsonFormat);
  w.Key("version");
  w.Uint(kStageJsonVersion);
  w.Key("header");
  WriteRecord(w, s.header);
  w.Key("bosses");
  WriteRecords(w, s.bosses);
  w.Key("spcobjs");
  WriteRecords(w, s.spcobjs);
  w.Key("map");
  WriteGrid(w, buffer, "x0", s.map_x0, "x4", s.map_x4, s.map_width, s.map_height, s.map_cells);

  w.Key("section3");
  w.StartObject();
  w.Key("x0");
  w.Uint(s.section3_x0);
  w.Key("banks");
  w.StartArray();
  for (int i = 0; i < 16; ++i) WriteBank(w, s, i);
  w.EndArray();
  w.EndObject();

  w.Key("submap_group");
  w.StartObject();
  w.Key("background_id");
  w.Uint(s.background_id);
  w.Key("graphic_set");
  w.Uint(s.graphic_set);
  w.Key("submap_offsets");
  w.StartArray();
  for (const uint32_t offset : s.submap_offsets) w.Uint(offset);
  w.EndArray();
  w.Key("subsection3_offset");
  w.Uint(s.subsection3_offset);
  w.EndObject();

  w.Key("submaps");
  w.StartArray();
  for (const SubMap& submap : s.submaps) {
    WriteGrid(w, buffer, nullptr, 0, nullptr, 0, submap.width, submap.height, submap.cells);
  }
  w.EndArray();

  w.Key("subsection3");
  WriteRecords(w, s.subsection3);
  w.Key("foes");
  WriteRecords(w, s.foes);
  w.Key("bgm_block");
  WriteRecord(w, s.bgm_block);
  w.Key("bgm_name");
  if (!s.bgm_name) {
    w.Null();
  } else {
    w.StartObject();
    w.Key("text");
    String(w, WidenToUtf8(*s.bgm_name));
    w.Key("bytes");
    String(w, HexBytes(reinterpret_cast<const uint8_t*>(s.bgm_name->data()), s.bgm_name->size()));
    w.EndObject();
  }

  w.Key("ep_group");
  w.StartObject();
  w.Key("epmap_offset");
  w.Uint(s.epmap_offset);
  w.Key("ep_offset");
  w.Uint(s.ep_offset);
  w.Key("obj2_offset");
  w.Uint(s.obj2_offset);
  w.EndObject();

  w.Key("epmap");
  WriteGrid(w, buffer, nullptr, 0, nullptr, 0, s.epmap_width, s.epmap_height, s.epmap_cells);
  w.Key("eps");
  WriteRecords(w, s.eps);

  w.Key("obj2");
  w.StartObject();
  w.Key("x0");
  w.Uint(s.obj2_x0);
  w.Key("groups");
  w.StartArray();
  for (int i = 0; i < 16; ++i) WriteObj2Group(w, s, i);
  w.EndArray();
  w.EndObject();

  w.Key("supplies");
  WriteRecords(w, s.supplies);
  w.EndObject();
  buffer.Put('\n');
}

}  // namespace

std::string StageToJson(const Stage& s) {
  std::string text;
  JsonOutput buffer(text, static_cast<std::size_t>(JsonLength(s)));
  WriteDocument(s, buffer);
  (void)buffer.Finish();  // without a sink nothing can fail
  return text;
}

bool WriteStageJson(const Stage& s, FileSink& sink) {
  std::string chunk;
  JsonOutput buffer(chunk, 0, &sink);
  WriteDocument(s, buffer);
  return buffer.Finish();
}

namespace {

// Where text holds its first control character other than the blanks a JSON text may hold
// between values (tab, line feed, carriage return): a byte below 0x20, which a JSON text never
// holds raw, neither in a string (there it is written \u001c) nor between values. Such a text is
// refused before the parser sees it, alike in every build: a zero byte would end the parse early,
// and the parser's sixteen-byte scan of strings (with RAPIDJSON_SSE2) takes only bytes up to 0x19
// for control characters, so it would let 0x1A to 0x1F through where the byte-by-byte scan of the
// other builds refuses them.
std::optional<std::size_t> FirstControlByte(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(0x1F);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; text.size() - i >= 16; i += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(s, top), top);  // s <= 0x1F
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(s, tab), _mm_cmpeq_epi8(s, line_feed)),
                     _mm_cmpeq_epi8(s, carriage_return));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(blank, control)));
    if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  for (; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
  }
  return std::nullopt;
}

// The form nests six deep (the document, obj2, groups, a group, items, an item); a document
// nested deeper is refused before the parser, which descends one call per level, could exhaust
// the stack.
constexpr int kMaxDepth = 32;

// Hands the parser's events on to the document that collects them, and stops the parse at a
// value nested deeper than kMaxDepth.
class DepthLimit {
 public:
  using Ch = char;
  explicit DepthLimit(rapidjson::Document& doc) : doc_(doc) {}
  bool too_deep() const { return too_deep_; }

  bool Null() { return doc_.Null(); }
  bool Bool(bool b) { return doc_.Bool(b); }
  bool Int(int i) { return doc_.Int(i); }
  bool Uint(unsigned u) { return doc_.Uint(u); }
  bool Int64(int64_t i) { return doc_.Int64(i); }
  bool Uint64(uint64_t u) { return doc_.Uint64(u); }
  bool Double(double d) { return doc_.Double(d); }
  bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
    return doc_.RawNumber(text, length, copy);
  }
  bool String(const Ch* text, rapidjson::SizeType length, bool copy) {
    return doc_.String(text, length, copy);
  }
  bool Key(const Ch* text, rapidjson::SizeType length, bool copy) {
    return doc_.Key(text, length, copy);
  }
  bool StartObject() { return Enter() && doc_.StartObject(); }
  bool EndObject(rapidjson::SizeType members) {
    --depth_;
    return doc_.EndObject(members);
  }
  bool StartArray() { return Enter() && doc_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --depth_;
    return doc_.EndArray(elements);
  }

 private:
  bool Enter() {
    too_deep_ = ++depth_ > kMaxDepth;
    return !too_deep_;
  }

  rapidjson::Document& doc_;
  int depth_ = 0;
  bool too_deep_ = false;
};

// The refusal of a document, in the reader's words.
Error Refused(std::string detail) {
  return Error{.kind = ErrorKind::kDocumentRefused, .detail = std::move(detail)};
}

// Parses text, which ends at its first zero byte, in place: the document's strings stay where
// they are. The zero byte at end stands for the text's length (for a text whose last blank it
// replaced). The text stands at byte base of the file, whose offsets the messages give.
Result<Stage> ParseInPlace(char* text, std::size_t end, std::size_t length, std::size_t base) {
  rapidjson::Document doc;
  // The encoding is not checked here, where it would cost as much as the rest of the parse for
  // the grids: every text this program reads is checked as it is read (hexadecimal digits, the
  // BGM name's characters, the form's own names), and names quoted in a message are shown as
  // ASCII.
  rapidjson::ParseResult parsed;
  bool too_deep = false;
  auto parse = [&](rapidjson::Document& handler) {
    DepthLimit limit(handler);
    rapidjson::InsituStringStream stream(text);
    rapidjson::Reader reader;
    parsed = reader.Parse<rapidjson::kParseInsituFlag>(stream, limit);
    too_deep = limit.too_deep();
    return !parsed.IsError();
  };
  doc.Populate(parse);
  if (parsed.IsError()) {
    const std::size_t at = base + (parsed.Offset() >= end ? length : parsed.Offset());
    return Refused(
        // The parser stands after the bracket that went too deep.
        too_deep ? Format("the document: nested more than %d deep (at byte %zu)", kMaxDepth, at - 1)
                 : Format("not a JSON document: %s (at byte %zu)",
                          rapidjson::GetParseError_En(parsed.Code()), at));
  }
  try {
    return ReadDocument(doc);
  } catch (const Refusal& refusal) {
    return Refused(refusal.message);
  }
}

// A UTF-8 byte-order mark, which some editors put at the start of a text, is no part of the
// document: the length of the one text starts with, if any.
std::size_t ByteOrderMarkLength(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// A document ends in a line break, or some other blank, whose place the mark of its end can take.
bool EndsInBlank(std::string_view text) {
  return !text.empty() &&
         (text.back() == '\n' || text.back() == ' ' || text.back() == '\r' || text.back() == '\t');
}

Result<Stage> ControlByteRefusal(std::string_view text, std::size_t at) {
  const auto c = static_cast<uint8_t>(text[at]);
  return Refused(
      c == 0 ? Format("not a JSON document: a zero byte (at byte %zu)", at)
             : Format("not a JSON document: an unescaped control character 0x%02X (at byte %zu)", c,
                      at));
}

}  // namespace

Result<Stage> ReadStageJson(std::string_view text) {
  if (const auto at = FirstControlByte(text)) return ControlByteRefusal(text, *at);
  const std::size_t start = ByteOrderMarkLength(text);
  const std::string_view document = text.substr(start);
  // In a copy of its own, whose zero bytes after the text also fill the aligned block the text
  // ends in, which a scan sixteen bytes at a time reads whole. The end mark takes the place of a
  // last blank here too, so that a document reads alike in place and from a copy, refused with
  // the same message (a blank where none may stand, in a word or a text cut short there, would
  // otherwise be named itself here and as the end there).
  const std::size_t end = EndsInBlank(document) ? document.size() - 1 : document.size();
  std::string buffer;
  buffer.reserve(document.size() + 16);
  buffer.append(document.substr(0, end));
  buffer.append(16, '\0');
  return ParseInPlace(buffer.data(), end, document.size(), start);
}

Result<Stage> ReadStageJsonInPlace(std::span<char> text) {
  const std::string_view view(text.data(), text.size());
  if (const auto at = FirstControlByte(view)) return ControlByteRefusal(view, *at);
  const std::size_t start = ByteOrderMarkLength(view);
  // A text without a blank at its end for the end mark to take is read from a copy.
  if (!EndsInBlank(view.substr(start))) return ReadStageJson(view);
  text.back() = '\0';
  const std::size_t length = text.size() - start;
  return ParseInPlace(text.data() + start, length - 1, length, start);
}

}  // namespace quillmere
