// Writing the stage's JSON form: the records through the indenting writer, the grids' rows
// formatted straight into its output.
#include "document/text_format.h"
#include "exchange/hex_codec.h"
#include "exchange/json_writer.h"
#include "exchange/stage_json.h"
#include "fields/record_fields.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <rapidjson/internal/itoa.h>
#include <string>
#include <vector>

namespace quillmere {

namespace {

using Writer = JsonPrettyWriter;

void String(Writer& w, std::string_view text) { JsonString(w, text); }

// Puts characters into the output, as the writer would put them.
class Put {
 public:
  explicit Put(JsonOutput& out) : out_(out) {}

  void Text(std::string_view text) {
    std::memcpy(out_.Push(text.size()), text.data(), text.size());
  }
  void Char(char c) { out_.Put(c); }
  // A line break and the indent of depth values.
  void Indent(int depth) {
    char* at = out_.Push(1 + 2 * static_cast<std::size_t>(depth));
    *at = '\n';
    std::memset(at + 1, ' ', 2 * static_cast<std::size_t>(depth));
  }
  void Key(std::string_view name) {
    char* at = out_.Push(name.size() + 4);
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    std::memcpy(at + name.size(), "\": ", 3);
  }
  void Unsigned(uint32_t value) {
    char digits[10];
    Text({digits, static_cast<std::size_t>(rapidjson::internal::u32toa(value, digits) - digits)});
  }
  void Signed(int32_t value) {
    char digits[11];
    Text({digits, static_cast<std::size_t>(rapidjson::internal::i32toa(value, digits) - digits)});
  }
  // A text in quotes, escaped as the writer escapes it: quote, backslash and every byte below 0x20.
  void Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Char('"');
    for (const char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte >= 0x20 && c != '"' && c != '\\') {
        Char(c);
        continue;
      }
      Char('\\');
      switch (c) {
        case '"':
        case '\\':
          Char(c);
          break;
        case '\b':
          Char('b');
          break;
        case '\t':
          Char('t');
          break;
        case '\n':
          Char('n');
          break;
        case '\f':
          Char('f');
          break;
        case '\r':
          Char('r');
          break;
        default:
          Text("u00");
          Char(kHex[byte >> 4]);
          Char(kHex[byte & 0xF]);
      }
    }
    Char('"');
  }

 private:
  JsonOutput& out_;
};

// A record as the indenting writer writes it as a value depth values deep, formatted straight into
// its output (records are most of a document but for the grids, and the writer puts each
// character through a check of its own): each field on a line of its own, a coded field as
// {"code": N, "name": "..."} over four lines.
template <typename Record>
void WriteRecord(Writer& w, JsonOutput& buffer, int depth, const Record& record) {
  // The writer places the value (the separator and the indent before it) for an empty raw value.
  w.RawValue("", 0, rapidjson::kObjectType);
  Put put(buffer);
  put.Char('{');
  bool first = true;
  for (const RecordField<Record>& field : FieldsOf<Record>()) {
    if (!first) put.Char(',');
    first = false;
    put.Indent(depth + 1);
    put.Key(field.name);
    if (field.signed_word) {
      put.Signed(record.*field.signed_word);
    } else if (field.catalogue_name) {
      put.Char('{');
      put.Indent(depth + 2);
      put.Key("code");
      put.Unsigned(record.*field.unsigned_word);
      put.Char(',');
      put.Indent(depth + 2);
      put.Key("name");
      put.Quoted(field.catalogue_name(record));
      put.Indent(depth + 1);
      put.Char('}');
    } else {
      put.Unsigned(record.*field.unsigned_word);
    }
  }
  put.Indent(depth);
  put.Char('}');
}

// An array of records depth values deep (each record one deeper), or null.
template <typename Array>
void WriteRecords(Writer& w, JsonOutput& buffer, int depth, const std::optional<Array>& records) {
  if (!records) {
    w.Null();
    return;
  }
  w.StartArray();
  for (const auto& record : *records) WriteRecord(w, buffer, depth + 1, record);
  w.EndArray();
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

void WriteObj2Group(Writer& w, JsonOutput& buffer, const Stage& s, int i) {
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
  WriteRecords(w, buffer, 4, s.obj2_items[i]);
  w.EndObject();
}

// About as many characters as a record array's text takes; more rather than fewer.
template <typename Array>
uint64_t RecordsLength(const std::optional<Array>& records) {
  using Record = typename Array::value_type;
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
  // Records directly in the document are one value deep, those of its arrays two.
  w.Key("header");
  WriteRecord(w, buffer, 1, s.header);
  w.Key("bosses");
  WriteRecords(w, buffer, 1, s.bosses);
  w.Key("spcobjs");
  WriteRecords(w, buffer, 1, s.spcobjs);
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
  WriteRecords(w, buffer, 1, s.subsection3);
  w.Key("foes");
  WriteRecords(w, buffer, 1, s.foes);
  w.Key("bgm_block");
  WriteRecord(w, buffer, 1, s.bgm_block);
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
  WriteRecords(w, buffer, 1, s.eps);

  w.Key("obj2");
  w.StartObject();
  w.Key("x0");
  w.Uint(s.obj2_x0);
  w.Key("groups");
  w.StartArray();
  for (int i = 0; i < 16; ++i) WriteObj2Group(w, buffer, s, i);
  w.EndArray();
  w.EndObject();

  w.Key("supplies");
  WriteRecords(w, buffer, 1, s.supplies);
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

}  // namespace quillmere
