// Writing the stage's JSON form: the records through the indenting writer, the grids' rows
// formatted straight into its output.
#include "document/text_format.h"
#include "exchange/decimal_format.h"
#include "exchange/hex_codec.h"
#include "exchange/json_writer.h"
#include "exchange/stage_json.h"
#include "fields/record_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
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

  // A text in quotes, escaped as the writer escapes it: quote, backslash and every byte below 0x20.
  void Quoted(std::string_view text) {
    // A name is usually plain: copied as it is, quotes around it.
    if (std::all_of(text.begin(), text.end(), [](char c) {
          return static_cast<uint8_t>(c) >= 0x20 && c != '"' && c != '\\';
        })) {
      char* at = out_.Push(text.size() + 2);
      *at = '"';
      std::memcpy(at + 1, text.data(), text.size());
      at[text.size() + 1] = '"';
      return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out_.Put('"');
    for (const char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte >= 0x20 && c != '"' && c != '\\') {
        out_.Put(c);
        continue;
      }
      out_.Put('\\');
      switch (c) {
        case '"':
        case '\\':
          out_.Put(c);
          break;
        case '\b':
          out_.Put('b');
          break;
        case '\t':
          out_.Put('t');
          break;
        case '\n':
          out_.Put('n');
          break;
        case '\f':
          out_.Put('f');
          break;
        case '\r':
          out_.Put('r');
          break;
        default:
          char* at = out_.Push(5);
          std::memcpy(at, "u00", 3);
          at[3] = kHex[byte >> 4];
          at[4] = kHex[byte & 0xF];
      }
    }
    out_.Put('"');
  }

 private:
  JsonOutput& out_;
};

// The characters of a record's text that are the same for every record of its kind written
// depth values deep: the separator, line break, indent and key before each field's number (for a
// coded field also the code's object around it), made once for each array of records. Each text
// is kept in blocks of 16 characters, which are copied whole: the output has room beyond them and
// what lies past the text is overwritten by what follows.
template <typename Record>
class RecordLayout {
 public:
  explicit RecordLayout(int depth) {
    const auto indent = [](int d) {
      return "\n" + std::string(2 * static_cast<std::size_t>(d), ' ');
    };
    bool first = true;
    for (const RecordField<Record>& field : FieldsOf<Record>()) {
      std::string before = (first ? "{" : ",") + indent(depth + 1) + '"' + field.name + "\": ";
      first = false;
      Field f;
      f.is_signed = field.signed_word != nullptr;
      f.coded = field.catalogue_name != nullptr;
      if (f.coded) {
        before += "{" + indent(depth + 2) + "\"code\": ";
        f.between = Text("," + indent(depth + 2) + "\"name\": ");
        f.after = Text(indent(depth + 1) + "}");
      }
      f.before = Text(before);
      // The blocks before the number, the number, and the blocks after it.
      f.room = f.before.blocks + kMaxDigits + f.between.blocks;
      fields_.push_back(std::move(f));
    }
    end_ = Text((first ? "{" : "") + indent(depth) + "}");
  }

  void Write(JsonOutput& out, const Record& record) const {
    const std::span<const RecordField<Record>> fields = FieldsOf<Record>();
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      const Field& f = fields_[k];
      char* const at = out.Room(f.room);
      char* end = Copy(f.before, at);
      end = f.is_signed ? PutSigned(record.*fields[k].signed_word, end)
                        : PutUnsigned(record.*fields[k].unsigned_word, end);
      if (f.coded) end = Copy(f.between, end);
      out.Advance(static_cast<std::size_t>(end - at));
      if (!f.coded) continue;
      Put(out).Quoted(fields[k].catalogue_name(record));
      char* const close = out.Room(f.after.blocks);
      out.Advance(static_cast<std::size_t>(Copy(f.after, close) - close));
    }
    char* const at = out.Room(end_.blocks);
    out.Advance(static_cast<std::size_t>(Copy(end_, at) - at));
  }

 private:
  struct Text {
    Text() = default;
    explicit Text(const std::string& text)
        : bytes(text), length(text.size()), blocks((text.size() + 15) / 16 * 16) {
      bytes.resize(blocks);
    }
    std::string bytes;
    std::size_t length = 0;
    std::size_t blocks = 0;  // the length rounded up to whole blocks
  };
  struct Field {
    Text before, between, after;
    std::size_t room = 0;  // what writing the field up to its name takes at most
    bool is_signed = false;
    bool coded = false;
  };

  // Copies the text's blocks to at (room for them there); returns the end of the text.
  static char* Copy(const Text& text, char* at) {
    for (std::size_t i = 0; i < text.blocks; i += 16)
      std::memcpy(at + i, text.bytes.data() + i, 16);
    return at + text.length;
  }

  std::vector<Field> fields_;
  Text end_;
};

// A record as the indenting writer writes it as a value depth values deep, formatted straight into
// its output (records are most of a document but for the grids, and the writer puts each
// character through a check of its own): each field on a line of its own, a coded field as
// {"code": N, "name": "..."} over four lines.
template <typename Record>
void WriteRecord(Writer& w, JsonOutput& buffer, const RecordLayout<Record>& layout,
                 const Record& record) {
  // The writer places the value (the separator and the indent before it) for an empty raw value.
  w.RawValue("", 0, rapidjson::kObjectType);
  layout.Write(buffer, record);
}

template <typename Record>
void WriteRecord(Writer& w, JsonOutput& buffer, int depth, const Record& record) {
  WriteRecord(w, buffer, RecordLayout<Record>(depth), record);
}

// An array of records depth values deep (each record one deeper), or null.
template <typename Array>
void WriteRecords(Writer& w, JsonOutput& buffer, int depth, const std::optional<Array>& records) {
  if (!records) {
    w.Null();
    return;
  }
  w.StartArray();
  using Record = typename Array::value_type;
  const RecordLayout<Record> layout(depth + 1);
  for (const Record& record : *records) WriteRecord(w, buffer, layout, record);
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
