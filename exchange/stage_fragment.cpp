/*
 * Turns a StageFragment, a rectangle of cells with its objects, into a JSON document and reads
 * such a document back strictly. FragmentToJson and the readers go by the same field tables and
 * kind names, so both directions keep one form. ReadFragmentJson first checks the raw text, then
 * parses it, then lets ReadDocument build the fragment from the top down. A reader that meets
 * something unexpected calls Fail, which throws a Refusal with the path of the value;
 * ReadFragmentJson catches it and returns it as an error.
 */
#include "exchange/stage_fragment.h"

#include "document/text_format.h"
#include "exchange/json_writer.h"
#include "fields/record_fields.h"

#include <algorithm>
#include <optional>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace quillmere {
namespace {

using Value = rapidjson::Value;

// The arrays of the editable kinds, in tab order, named as in the stage's form.
constexpr std::array<const char*, kObjectKindCount> kKindArrays = {"foes", "eps", "supplies",
                                                                   "bosses", "spcobjs"};
constexpr std::array<const char*, 3> kSubMapNames = {"decoration", "foreground", "background"};
// Hexadecimal digits of a cell: 8 for the map and the SubMaps, 4 for the box grid.
constexpr std::array<int, 5> kCellDigits = {8, 8, 8, 8, 4};
// Bounds width x height at 16777216, so a rectangle of 4096 x 4096 cells just passes.
constexpr uint64_t kMaxCells = uint64_t{1} << 24;
// The form itself goes 5 deep at most: the document, its objects, a kind's array, a record and a
// coded field.
constexpr int kMaxDepth = 8;

// ---- Writing -------------------------------------------------------------------------------

std::string GridRow(const std::vector<uint32_t>& cells, uint32_t width, uint32_t row, int digits) {
  std::string text;
  // Counts a blank for each cell, one more than needed: two cells of 8 digits take 17 of the 18
  // characters reserved. The index below is not checked, so cells must hold at least (row + 1) x
  // width values.
  text.reserve(std::size_t{width} * (digits + 1));
  for (uint32_t column = 0; column < width; ++column) {
    if (column > 0) text += ' ';
    text += Format(digits == 8 ? "%08x" : "%04x",
                   static_cast<unsigned>(cells[std::size_t{row} * width + column]));
  }
  return text;
}

void WriteRows(JsonPrettyWriter& w, const StageFragment& f, std::size_t grid) {
  w.StartArray();
  for (uint32_t row = 0; row < f.height; ++row) {
    JsonString(w, GridRow(f.cells[grid], f.width, row, kCellDigits[grid]));
  }
  w.EndArray();
}

template <typename Record>
void WriteRecord(JsonPrettyWriter& w, const Record& record) {
  w.StartObject();
  // Writes the fields in table order under the names that ReadRecord demands, so a new table entry
  // changes both directions together. The name of a coded field is there for people to read;
  // ReadCode does not use it.
  for (const RecordField<Record>& field : FieldsOf<Record>()) {
    w.Key(field.name);
    if (field.signed_word) {
      w.Int(record.*field.signed_word);
    } else if (field.catalogue_name) {
      w.StartObject();
      w.Key("code");
      w.Uint(record.*field.unsigned_word);
      w.Key("name");
      JsonString(w, field.catalogue_name(record));
      w.EndObject();
    } else {
      w.Uint(record.*field.unsigned_word);
    }
  }
  w.EndObject();
}

// ---- Reading -------------------------------------------------------------------------------

struct Refusal {
  std::string message;
};

// Throws out through however many readers are nested, so these readers may only run inside the try
// of ReadFragmentJson, which catches the Refusal.
[[noreturn]] void Fail(const std::string& path, const std::string& problem) {
  throw Refusal{(path.empty() ? std::string("the fragment") : path) + ": " + problem};
}

std::string Child(const std::string& path, std::string_view key) {
  std::string shown(key);
  // The key may come from the document and hold any byte. Where char is signed, bytes above 0x7F
  // are negative and meet the first test; where it is not, they meet the second.
  for (char& c : shown) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return path.empty() ? shown : path + "." + shown;
}
std::string Element(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// The fields of an object, which must be exactly the names given, each once, in any order.
std::vector<const Value*> ExpectFields(const Value& value, const std::string& path,
                                       std::span<const std::string_view> names) {
  if (!value.IsObject()) Fail(path, "expected an object");
  // The slots follow the order of names, not that of the document: for map, submaps, epmap the
  // caller finds epmap at index 2 even if it was written first. The pointers lead into the parsed
  // document and are valid only while it exists.
  std::vector<const Value*> values(names.size(), nullptr);
  for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
    const std::string_view name(member->name.GetString(), member->name.GetStringLength());
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) Fail(Child(path, name), "not a field of this form");
    const auto k = static_cast<std::size_t>(at - names.begin());
    // The parser keeps repeated members, so a second one is refused here instead of replacing the
    // first.
    if (values[k]) Fail(Child(path, name), "given more than once");
    values[k] = &member->value;
  }
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!values[k]) Fail(Child(path, names[k]), "missing");
  }
  return values;
}
std::vector<const Value*> ExpectFields(const Value& value, const std::string& path,
                                       std::initializer_list<std::string_view> names) {
  return ExpectFields(value, path, std::span(names.begin(), names.size()));
}

uint32_t ReadNumber(const Value& value, const std::string& path, uint32_t max = UINT32_MAX) {
  // IsUint is false for negative, fractional and too large numbers, and also for 3.0, so GetUint
  // is only called where it applies.
  if (!value.IsUint() || value.GetUint() > max) {
    Fail(path, Format("expected a whole number from 0 to %u", max));
  }
  return value.GetUint();
}

int32_t ReadSigned(const Value& value, const std::string& path) {
  if (!value.IsInt()) Fail(path, "expected a whole number from -2147483648 to 2147483647");
  return value.GetInt();
}

uint32_t ReadCode(const Value& value, const std::string& path) {
  // Takes 3, {"code": 3} or {"code": 3, "name": "..."}. The name must be a text but is otherwise
  // ignored, so one that does not fit the code changes nothing. An empty object goes on to the
  // two-field form and is refused for its missing code.
  if (!value.IsObject()) return ReadNumber(value, path);
  if (value.MemberCount() == 1) {
    return ReadNumber(*ExpectFields(value, path, {"code"})[0], Child(path, "code"));
  }
  const std::vector<const Value*> fields = ExpectFields(value, path, {"code", "name"});
  if (!fields[1]->IsString()) Fail(Child(path, "name"), "expected a text");
  return ReadNumber(*fields[0], Child(path, "code"));
}

template <typename Record>
Record ReadRecord(const Value& value, const std::string& path) {
  std::vector<std::string_view> names;
  for (const RecordField<Record>& field : FieldsOf<Record>()) names.push_back(field.name);
  const std::vector<const Value*> values = ExpectFields(value, path, names);
  Record record;
  // k steps through values in the order in which names was filled, which holds because both loops
  // run over the same table.
  std::size_t k = 0;
  for (const RecordField<Record>& field : FieldsOf<Record>()) {
    const Value& v = *values[k++];
    const std::string at = Child(path, field.name);
    if (field.signed_word) {
      record.*field.signed_word = ReadSigned(v, at);
    } else if (field.catalogue_name) {
      record.*field.unsigned_word = ReadCode(v, at);
    } else {
      record.*field.unsigned_word = ReadNumber(v, at);
    }
  }
  return record;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint32_t> ReadRows(const Value& value, const std::string& path, uint32_t width,
                               uint32_t height, int digits) {
  if (!value.IsArray()) Fail(path, "expected an array of rows");
  if (value.Size() != height) Fail(path, Format("expected %u rows", static_cast<unsigned>(height)));
  std::vector<uint32_t> cells;
  cells.reserve(std::size_t{width} * height);
  for (rapidjson::SizeType row = 0; row < height; ++row) {
    const std::string at = Element(path, row);
    const Value& text = value[row];
    if (!text.IsString()) Fail(at, "expected a text of hexadecimal cells");
    const std::string_view line(text.GetString(), text.GetStringLength());
    // Three cells of 8 digits take 3 x 9 - 1 = 26 characters. A width of 0 needs its own case, as
    // 0 - 1 would wrap to a huge size. The exact length is checked before any cell is read, which
    // keeps the indexing of line below in bounds.
    const std::size_t expected = width == 0 ? 0 : std::size_t{width} * (digits + 1) - 1;
    if (line.size() != expected) {
      Fail(at, Format("expected %u cells of %d hexadecimal digits, one blank apart",
                      static_cast<unsigned>(width), digits));
    }
    for (uint32_t column = 0; column < width; ++column) {
      const std::size_t start = std::size_t{column} * (digits + 1);
      if (column > 0 && line[start - 1] != ' ') {
        Fail(at, Format("expected a blank before cell %u", static_cast<unsigned>(column)));
      }
      uint32_t word = 0;
      for (int d = 0; d < digits; ++d) {
        const int digit = HexDigit(line[start + d]);
        if (digit < 0) {
          Fail(at, Format("cell %u: expected hexadecimal digits", static_cast<unsigned>(column)));
        }
        word = word << 4 | static_cast<uint32_t>(digit);
      }
      cells.push_back(word);
    }
  }
  return cells;
}

// How deeply the text nests its arrays and objects (outside texts); reading stops past limit.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool in_text = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_text) {
      // Skips the escaped character, so that an escaped quote does not end the text and let
      // brackets inside it be counted.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_text = false;
      }
    } else if (c == '"') {
      in_text = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // One level past the limit is all the caller needs to know. Brackets are not matched here;
      // that is left to the parser.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

StageFragment ReadDocument(const Value& doc) {
  const std::vector<const Value*> top =
      ExpectFields(doc, "", {"format", "version", "width", "height", "cells", "objects"});
  if (!top[0]->IsString() || std::string_view(top[0]->GetString()) != kFragmentJsonFormat) {
    Fail("format", Format("expected \"%s\"", kFragmentJsonFormat));
  }
  if (!top[1]->IsUint() || top[1]->GetUint() != kFragmentJsonVersion) {
    Fail("version", Format("expected %u", kFragmentJsonVersion));
  }
  StageFragment f;
  f.width = ReadNumber(*top[2], "width");
  f.height = ReadNumber(*top[3], "height");
  // Taken in 64 bits, as the product of two 32-bit sizes could wrap to below the limit. It has to
  // come before ReadRows, which reserves width x height cells.
  if (uint64_t{f.width} * f.height > kMaxCells) {
    Fail("width", Format("a rectangle of at most %llu cells expected",
                         static_cast<unsigned long long>(kMaxCells)));
  }
  const Value& cells = *top[4];
  // A null stands for a fragment without cells, as FragmentToJson writes it when has_cells is
  // false; a document that leaves the field out was refused above.
  if (!cells.IsNull()) {
    f.has_cells = true;
    const std::vector<const Value*> grids =
        ExpectFields(cells, "cells", {"map", "submaps", "epmap"});
    f.cells[0] = ReadRows(*grids[0], "cells.map", f.width, f.height, 8);
    std::vector<std::string_view> names(kSubMapNames.begin(), kSubMapNames.end());
    const std::vector<const Value*> submaps = ExpectFields(*grids[1], "cells.submaps", names);
    for (std::size_t i = 0; i < 3; ++i) {
      f.cells[1 + i] =
          ReadRows(*submaps[i], Child("cells.submaps", kSubMapNames[i]), f.width, f.height, 8);
    }
    f.cells[4] = ReadRows(*grids[2], "cells.epmap", f.width, f.height, 4);
  }
  std::vector<std::string_view> kinds(kKindArrays.begin(), kKindArrays.end());
  const std::vector<const Value*> arrays = ExpectFields(*top[5], "objects", kinds);
  ForEachObjectKind([&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const Value& records = *arrays[kind.tab];
    const std::string path = Child("objects", kKindArrays[kind.tab]);
    if (!records.IsArray()) Fail(path, "expected an array of records");
    for (rapidjson::SizeType i = 0; i < records.Size(); ++i) {
      const std::string at = Element(path, i);
      Record record = ReadRecord<Record>(records[i], at);
      // A cell spans 16 units of position, so a fragment 3 cells wide takes x from 0 to 47, and
      // one of width 0 takes no objects. The 64 bits keep 16 x width from wrapping.
      if (uint64_t{record.x} >= uint64_t{16} * f.width) {
        Fail(Child(at, "x"), Format("expected a position inside the fragment, below %llu",
                                    static_cast<unsigned long long>(uint64_t{16} * f.width)));
      }
      if (uint64_t{record.y} >= uint64_t{16} * f.height) {
        Fail(Child(at, "y"), Format("expected a position inside the fragment, below %llu",
                                    static_cast<unsigned long long>(uint64_t{16} * f.height)));
      }
      // Objects are appended kind by kind, so the form keeps their order within a kind but not how
      // the kinds were mixed.
      f.objects.emplace_back(std::move(record));
    }
  });
  return f;
}

Error Refused(std::string detail) {
  return Error{.kind = ErrorKind::kDocumentRefused, .detail = std::move(detail)};
}

}  // namespace

std::string FragmentToJson(const StageFragment& f) {
  std::string text;
  JsonOutput buffer(text, 256 + std::size_t{f.width} * f.height * 40);
  JsonPrettyWriter w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("format");
  w.String(kFragmentJsonFormat);
  w.Key("version");
  w.Uint(kFragmentJsonVersion);
  w.Key("width");
  w.Uint(f.width);
  w.Key("height");
  w.Uint(f.height);
  w.Key("cells");
  if (f.has_cells) {
    w.StartObject();
    w.Key("map");
    WriteRows(w, f, 0);
    w.Key("submaps");
    w.StartObject();
    for (std::size_t i = 0; i < 3; ++i) {
      w.Key(kSubMapNames[i]);
      WriteRows(w, f, 1 + i);
    }
    w.EndObject();
    w.Key("epmap");
    WriteRows(w, f, 4);
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("objects");
  w.StartObject();
  ForEachObjectKind([&](auto kind) {
    using Record = typename decltype(kind)::Record;
    w.Key(kKindArrays[kind.tab]);
    w.StartArray();
    // Goes over all objects once for each kind, so that each gets its array, empty if need be;
    // ReadDocument refuses a document that lacks one.
    for (const ObjectRecord& object : f.objects) {
      if (const auto* record = std::get_if<Record>(&object)) WriteRecord(w, *record);
    }
    w.EndArray();
  });
  w.EndObject();
  w.EndObject();
  buffer.Put('\n');
  (void)buffer.Finish();  // without a sink nothing can fail
  return text;
}

Result<StageFragment> ReadFragmentJson(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      return Refused(Format("not a JSON document: a control character 0x%02X (at byte %zu)", c, i));
    }
  }
  // Comes before Parse, which by default recurses with each level, so that deep nesting is refused
  // before it can use up the stack.
  if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
    return Refused(Format("the fragment: nested more than %d deep", kMaxDepth));
  }
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  if (doc.HasParseError()) {
    return Refused(Format("not a JSON document: %s (at byte %zu)",
                          rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset()));
  }
  try {
    return ReadDocument(doc);
  } catch (const Refusal& refusal) {
    return Refused(refusal.message);
  }
}

}  // namespace quillmere
