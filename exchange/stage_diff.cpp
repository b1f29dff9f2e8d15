#include "exchange/stage_diff.h"

#include "catalogue/catalogues.h"
#include "document/text_format.h"
#include "exchange/json_writer.h"
#include "exchange/record_fields.h"

#include <algorithm>
#include <string_view>

namespace quillmere {

namespace {

DiffValue Absent() { return {}; }

DiffValue Unsigned(uint32_t value, std::string_view name = {}) {
  return {DiffValue::Kind::kUnsigned, value, {}, std::string(name)};
}

DiffValue Signed(int32_t value) {
  return {DiffValue::Kind::kSigned, static_cast<uint32_t>(value), {}, {}};
}

DiffValue Text(std::string text) { return {DiffValue::Kind::kText, 0, std::move(text), {}}; }

// The name's bytes as text, each byte the character of the same code.
DiffValue NameText(const std::optional<std::string>& name) {
  if (!name) return Absent();
  return {DiffValue::Kind::kName, 0, WidenToUtf8(*name), {}};
}

template <typename Cell>
std::string CellText(Cell cell) {
  return sizeof(Cell) == 2 ? Format("%04x", static_cast<unsigned>(cell))
                           : Format("%08x", static_cast<unsigned>(cell));
}

bool IsLayoutField(std::string_view name) {
  return name == "file_size" || name == "bgm_name_pos" || name.ends_with("_offset");
}

class Differ {
 public:
  Differ(StageDiff& diff, std::size_t run_limit) : diff_(diff), run_limit_(run_limit) {}

  void Field(const std::string& where, DiffValue old_value, DiffValue new_value) {
    if (old_value == new_value) return;
    diff_.differences.push_back({where, std::move(old_value), std::move(new_value), {}, 0, 0});
  }

  template <typename Record>
  void RecordFields(const std::string& prefix, const Record& a, const Record& b) {
    for (const RecordField<Record>& field : FieldsOf<Record>()) {
      if (IsLayoutField(field.name)) continue;
      const uint32_t old_word = WordOf(a, field);
      const uint32_t new_word = WordOf(b, field);
      if (old_word == new_word) continue;
      const std::string where = prefix + "." + field.name;
      if (field.signed_word) {
        Field(where, Signed(a.*field.signed_word), Signed(b.*field.signed_word));
      } else if (field.catalogue_name) {
        Field(where, Unsigned(old_word, field.catalogue_name(a)),
              Unsigned(new_word, field.catalogue_name(b)));
      } else {
        Field(where, Unsigned(old_word), Unsigned(new_word));
      }
    }
  }

  template <typename Record>
  void Records(const std::string& key, const std::optional<std::vector<Record>>& a,
               const std::optional<std::vector<Record>>& b) {
    if (!a || !b) {
      auto count = [](const std::optional<std::vector<Record>>& records) {
        if (!records) return Absent();
        return Text(Format(records->size() == 1 ? "%zu record" : "%zu records", records->size()));
      };
      Field(key, count(a), count(b));
      return;
    }
    const std::size_t common = std::min(a->size(), b->size());
    for (std::size_t i = 0; i < common; ++i) {
      RecordFields(key + "[" + std::to_string(i) + "]", (*a)[i], (*b)[i]);
    }
    for (std::size_t i = common; i < std::max(a->size(), b->size()); ++i) {
      const bool added = i >= a->size();
      Field(key + "[" + std::to_string(i) + "]", added ? Absent() : Text("present"),
            added ? Text("present") : Absent());
    }
  }

  template <typename Cell>
  void Grid(const std::string& key, uint32_t old_width, uint32_t old_height,
            const std::optional<std::vector<Cell>>& a, uint32_t new_width, uint32_t new_height,
            const std::optional<std::vector<Cell>>& b) {
    Field(key + ".width", Unsigned(old_width), Unsigned(new_width));
    Field(key + ".height", Unsigned(old_height), Unsigned(new_height));
    if (!a || !b) {
      Field(key + ".cells", a ? Text("present") : Absent(), b ? Text("present") : Absent());
      return;
    }
    // The cells both grids have, by coordinates; a grid whose cells do not fill its size (never
    // so in a loaded stage) is compared as far as both reach.
    const uint32_t width = std::min(old_width, new_width);
    const uint32_t height = std::min(old_height, new_height);
    for (uint32_t r = 0; r < height; ++r) {
      uint32_t c = 0;
      while (c < width) {
        const uint64_t i = static_cast<uint64_t>(old_width) * r + c;
        const uint64_t j = static_cast<uint64_t>(new_width) * r + c;
        if (i >= a->size() || j >= b->size()) break;
        const Cell old_cell = (*a)[i];
        const Cell new_cell = (*b)[j];
        if (old_cell == new_cell) {
          ++c;
          continue;
        }
        // A run: the following cells of the row that changed from the same value to the same
        // value.
        uint32_t last = c;
        while (last + 1 < width && i + (last + 1 - c) < a->size() &&
               j + (last + 1 - c) < b->size() && (*a)[i + (last + 1 - c)] == old_cell &&
               (*b)[j + (last + 1 - c)] == new_cell) {
          ++last;
        }
        if (runs_ < run_limit_) {
          StageDifference run{key, Text(CellText(old_cell)), Text(CellText(new_cell)), r, c, last};
          diff_.differences.push_back(std::move(run));
          ++runs_;
        } else {
          diff_.cells_left_out += last - c + 1;
        }
        c = last + 1;
      }
    }
  }

  void Banks(const Stage& a, const Stage& b) {
    Field("section3.x0", Unsigned(a.section3_x0), Unsigned(b.section3_x0));
    for (int i = 0; i < 16; ++i) {
      const std::string key = Format("section3.banks[%d]", i);
      const bool old_present = a.bank_offsets[i] != 0;
      const bool new_present = b.bank_offsets[i] != 0;
      if (old_present != new_present) {
        Field(key, old_present ? Text("present") : Absent(),
              new_present ? Text("present") : Absent());
        continue;
      }
      if (!old_present) continue;
      const BankHeader& x = a.banks[i];
      const BankHeader& y = b.banks[i];
      Field(key + ".x", Unsigned(x.x), Unsigned(y.x));
      Field(key + ".y", Unsigned(x.y), Unsigned(y.y));
      Field(key + ".width", Unsigned(x.width), Unsigned(y.width));
      Field(key + ".height", Unsigned(x.height), Unsigned(y.height));
      Field(key + ".count", Unsigned(x.count), Unsigned(y.count));
      Field(key + ".xC", Unsigned(x.xC), Unsigned(y.xC));
      Field(key + ".x10", Unsigned(x.x10), Unsigned(y.x10));
      const std::vector<BankEntry> none;
      const std::vector<BankEntry>& old_entries = a.bank_data[i] ? *a.bank_data[i] : none;
      const std::vector<BankEntry>& new_entries = b.bank_data[i] ? *b.bank_data[i] : none;
      const char* names[] = {"column", "row", "shape", "flags"};
      for (std::size_t e = 0; e < std::max(old_entries.size(), new_entries.size()); ++e) {
        const std::string entry = key + Format(".entries[%zu]", e);
        if (e >= old_entries.size() || e >= new_entries.size()) {
          Field(entry, e < old_entries.size() ? Text("present") : Absent(),
                e < new_entries.size() ? Text("present") : Absent());
          continue;
        }
        for (int k = 0; k < 4; ++k) {
          Field(entry + "." + names[k], Unsigned(old_entries[e][k]), Unsigned(new_entries[e][k]));
        }
      }
    }
  }

  void Obj2(const Stage& a, const Stage& b) {
    Field("obj2.x0", Unsigned(a.obj2_x0), Unsigned(b.obj2_x0));
    for (int i = 0; i < 16; ++i) {
      const std::string key = Format("obj2.groups[%d]", i);
      const Obj2Group& x = a.obj2_groups[i];
      const Obj2Group& y = b.obj2_groups[i];
      auto head = [](const Obj2Group& group) {
        return Text(Format("%02x%02x%02x", group.head[0], group.head[1], group.head[2]));
      };
      Field(key + ".head", head(x), head(y));
      Field(key + ".count", Unsigned(x.head[3]), Unsigned(y.head[3]));
      Field(key + ".x4", Unsigned(x.x4), Unsigned(y.x4));
      // A group without items has no item array; that is no difference of its own.
      const std::optional<std::vector<Obj2Item>> none = std::vector<Obj2Item>();
      Records(key + ".items", a.obj2_items[i] ? a.obj2_items[i] : none,
              b.obj2_items[i] ? b.obj2_items[i] : none);
    }
  }

 private:
  StageDiff& diff_;
  std::size_t run_limit_;
  std::size_t runs_ = 0;
};

std::string ValueText(const DiffValue& value) {
  switch (value.kind) {
    case DiffValue::Kind::kAbsent:
      return "absent";
    case DiffValue::Kind::kUnsigned:
      return value.name.empty() && value.text.empty() ? Format("%u", value.number)
                                                      : CatalogueLabel(value.number, value.name);
    case DiffValue::Kind::kSigned:
      return Format("%d", static_cast<int32_t>(value.number));
    case DiffValue::Kind::kText:
      return value.text;
    case DiffValue::Kind::kName:
      return "\"" + value.text + "\"";
  }
  return {};
}

std::string WhereText(const StageDifference& d) {
  if (!d.row) return d.where;
  if (d.first_column == d.last_column)
    return Format("%s (%u,%u)", d.where.c_str(), d.first_column, *d.row);
  return Format("%s (%u,%u)-(%u,%u)", d.where.c_str(), d.first_column, *d.row, d.last_column,
                *d.row);
}

using Writer = JsonPrettyWriter;

void WriteString(Writer& w, std::string_view text) { JsonString(w, text); }

void WriteValue(Writer& w, const DiffValue& value) {
  switch (value.kind) {
    case DiffValue::Kind::kAbsent:
      w.Null();
      return;
    case DiffValue::Kind::kUnsigned:
      if (value.name.empty()) {
        w.Uint(value.number);
        return;
      }
      w.StartObject();
      w.Key("code");
      w.Uint(value.number);
      w.Key("name");
      WriteString(w, value.name);
      w.EndObject();
      return;
    case DiffValue::Kind::kSigned:
      w.Int(static_cast<int32_t>(value.number));
      return;
    case DiffValue::Kind::kText:
    case DiffValue::Kind::kName:
      WriteString(w, value.text);
      return;
  }
}

}  // namespace

StageDiff DiffStages(const Stage& a, const Stage& b, std::size_t cell_run_limit) {
  StageDiff diff;
  Differ d(diff, cell_run_limit);
  d.RecordFields("header", a.header, b.header);
  d.Field("submap_group.background_id", Unsigned(a.background_id), Unsigned(b.background_id));
  d.Field("submap_group.graphic_set", Unsigned(a.graphic_set), Unsigned(b.graphic_set));
  d.Field("bgm_name", NameText(a.bgm_name), NameText(b.bgm_name));
  d.Records("bosses", a.bosses, b.bosses);
  d.Records("spcobjs", a.spcobjs, b.spcobjs);
  d.Field("map.x0", Unsigned(a.map_x0), Unsigned(b.map_x0));
  d.Grid("map", a.map_width, a.map_height, a.map_cells, b.map_width, b.map_height, b.map_cells);
  d.Banks(a, b);
  const char* layers[] = {"submaps[0]", "submaps[1]", "submaps[2]"};
  for (int k = 0; k < 3; ++k) {
    d.Grid(layers[k], a.submaps[k].width, a.submaps[k].height, a.submaps[k].cells,
           b.submaps[k].width, b.submaps[k].height, b.submaps[k].cells);
  }
  d.Records("subsection3", a.subsection3, b.subsection3);
  d.Records("foes", a.foes, b.foes);
  d.RecordFields("bgm_block", a.bgm_block, b.bgm_block);
  d.Grid("epmap", a.epmap_width, a.epmap_height, a.epmap_cells, b.epmap_width, b.epmap_height,
         b.epmap_cells);
  d.Records("eps", a.eps, b.eps);
  d.Obj2(a, b);
  d.Records("supplies", a.supplies, b.supplies);
  return diff;
}

std::string DiffText(const StageDiff& diff) {
  std::string text;
  for (const StageDifference& d : diff.differences) {
    text += WhereText(d) + ": " + ValueText(d.old_value) + " -> " + ValueText(d.new_value) + "\n";
  }
  if (diff.cells_left_out > 0) {
    text += Format("... and %zu more cells differ\n", diff.cells_left_out);
  }
  return text;
}

std::string DiffJson(const StageDiff& diff, const std::string& old_name,
                     const std::string& new_name) {
  std::string text;
  JsonOutput buffer(text);
  Writer w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("old");
  WriteString(w, old_name);
  w.Key("new");
  WriteString(w, new_name);
  w.Key("equal");
  w.Bool(diff.differences.empty() && diff.cells_left_out == 0);
  w.Key("differences");
  w.StartArray();
  for (const StageDifference& d : diff.differences) {
    w.StartObject();
    w.Key("where");
    WriteString(w, d.where);
    if (d.row) {
      w.Key("row");
      w.Uint(*d.row);
      w.Key("columns");
      w.StartArray();
      w.Uint(d.first_column);
      w.Uint(d.last_column);
      w.EndArray();
    }
    w.Key("old");
    WriteValue(w, d.old_value);
    w.Key("new");
    WriteValue(w, d.new_value);
    w.EndObject();
  }
  w.EndArray();
  w.Key("cells_left_out");
  w.Uint64(diff.cells_left_out);
  w.EndObject();
  buffer.Put('\n');
  (void)buffer.Finish();  // without a sink nothing can fail
  return text;
}

}  // namespace quillmere
