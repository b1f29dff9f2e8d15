/*
 * Compares two stages part by part and hands each difference to a receiver as it is found.
 * DiffStages takes one Differ through the parts in a fixed order; the Differ's methods all end in
 * Add, which counts the difference and calls the receiver at once. Runs of changed grid cells draw
 * on one limit for the whole diff, and runs past it are only counted. The second DiffStages
 * gathers the differences for DiffText and DiffJson, while WriteDiffText and WriteDiffJson render
 * inside the receiver and pass the output to a sink. Both routes share AppendLine, AppendLeftOut
 * and DiffJsonWriter, which keeps their output alike.
 */
#include "exchange/stage_diff.h"

#include "catalogue/catalogues.h"
#include "document/text_format.h"
#include "exchange/json_writer.h"
#include "fields/record_fields.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

namespace quillmere {

namespace {

DiffValue Absent() { return {}; }

DiffValue Unsigned(uint32_t value) { return {DiffValue::Kind::kUnsigned, value, {}, {}}; }

DiffValue Coded(uint32_t code, std::string_view name) {
  return {DiffValue::Kind::kCoded, code, {}, std::string(name)};
}

// Keeps the bits of a negative value in the unsigned number, so -1 is held as 4294967295;
// ValueText and WriteValue cast it back to int32_t before showing it.
DiffValue Signed(int32_t value) {
  return {DiffValue::Kind::kSigned, static_cast<uint32_t>(value), {}, {}};
}

DiffValue Text(std::string text) { return {DiffValue::Kind::kText, 0, std::move(text), {}}; }

// The name's bytes as text, each byte the character of the same code.
DiffValue NameText(const std::optional<std::string>& name) {
  // A missing name is absent, while an empty one is a kName with empty text, so going from one to
  // the other is a difference.
  if (!name) return Absent();
  return {DiffValue::Kind::kName, 0, WidenToUtf8(*name), {}};
}

// A grid cell's hexadecimal word; absent where the grid has no such cell.
template <typename Cell>
DiffValue CellValue(const std::optional<Cell>& cell) {
  if (!cell) return Absent();
  return Text(sizeof(Cell) == 2 ? Format("%04x", static_cast<unsigned>(*cell))
                                : Format("%08x", static_cast<unsigned>(*cell)));
}

// Matches by name alone, so a record field added later under a name ending in _offset is left out
// of the diff too.
bool IsLayoutField(std::string_view name) {
  return name == "file_size" || name == "bgm_name_pos" || name.ends_with("_offset");
}

class Differ {
 public:
  Differ(const DiffReceiver& each, std::size_t run_limit) : each_(each), run_limit_(run_limit) {}

  const DiffCounts& counts() const { return counts_; }

  // Drops equal pairs, so callers pass both sides without comparing them first. DiffValue equality
  // covers kind, number, text and name, which keeps an absent side apart from an unsigned 0.
  void Field(const std::string& where, DiffValue old_value, DiffValue new_value) {
    if (old_value == new_value) return;
    Add({where, std::move(old_value), std::move(new_value), {}, 0, 0, std::nullopt, 0});
  }

  // Walks the field table of Record and reports the words that differ, each under prefix.name. The
  // words are compared before they are dressed as signed, coded or plain values, so fields with
  // equal codes are passed over even if catalogue_name, which is given the whole record, would
  // name them differently.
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
        Field(where, Coded(old_word, field.catalogue_name(a)),
              Coded(new_word, field.catalogue_name(b)));
      } else {
        Field(where, Unsigned(old_word), Unsigned(new_word));
      }
    }
  }

  template <typename Array>
  void Records(const std::string& key, const std::optional<Array>& a,
               const std::optional<Array>& b) {
    // An array that only one side has is a single difference, such as absent -> 3 records. A
    // present but empty array reads 0 records and so differs from a missing one; two missing
    // arrays are equal and Field drops them.
    if (!a || !b) {
      auto count = [](const std::optional<Array>& records) {
        if (!records) return Absent();
        return Text(Format(records->size() == 1 ? "%zu record" : "%zu records", records->size()));
      };
      Field(key, count(a), count(b));
      return;
    }
    // Records pair up by index, not by content, so one inserted at the front can make all later
    // ones differ. With 3 old and 5 new records, 0 to 2 are compared by field, and 3 and 4 are
    // reported as absent -> present.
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

  // One stage's side of a grid: its elements, and the map's size, with which every grid is
  // addressed.
  template <typename Cell>
  struct GridSide {
    // Refers to the stage's own optional, so a GridSide may not outlive the stage. Element
    // dereferences it unchecked; Grid therefore returns before the first At or Element when either
    // side has no cells.
    const std::optional<std::vector<Cell>>& cells;
    uint32_t map_width;
    uint32_t map_height;

    // The value of cell (column, row): element map_width x row + column; nothing beyond a shorter
    // grid, which has no such cell.
    std::optional<Cell> At(uint32_t column, uint32_t row) const {
      // The product is taken in 64 bits, since two 32-bit factors could wrap and land on a wrong
      // element. With map_width 4, cell (2,1) is element 4 x 1 + 2 = 6, and a grid of 6 elements
      // has no such cell.
      return Element(static_cast<uint64_t>(map_width) * row + column);
    }
    std::optional<Cell> Element(uint64_t index) const {
      if (index >= cells->size()) return std::nullopt;
      return (*cells)[index];
    }
    // How many elements a cell addresses (those from there on no cell does).
    uint64_t Addressed() const { return static_cast<uint64_t>(map_width) * map_height; }
  };

  // A grid's cells by coordinates, as the renderer and the inspector address them: cell (c, r)
  // of every grid is its element map_width x r + c, whatever the grid's own width and height. The
  // cells both maps have are compared (where the maps' sizes differ, the size lines say so);
  // a cell one grid has and the other lacks is absent on that side. Runs of cells along a row
  // that changed alike are one difference. The elements that no cell addresses, past
  // map_width x map_height in both stages, are compared by their index apart.
  template <typename Cell>
  void Grid(const std::string& key, const GridSide<Cell>& a, const GridSide<Cell>& b) {
    if (!a.cells || !b.cells) {
      Field(key + ".cells", a.cells ? Text("present") : Absent(),
            b.cells ? Text("present") : Absent());
      return;
    }
    // At multiplies by each side's own map_width, so with map widths 4 and 5 cell (0,1) is element
    // 4 on one side and element 5 on the other.
    const uint32_t width = std::min(a.map_width, b.map_width);
    const uint32_t height = std::min(a.map_height, b.map_height);
    for (uint32_t r = 0; r < height; ++r) {
      uint32_t c = 0;
      while (c < width) {
        const std::optional<Cell> old_cell = a.At(c, r);
        const std::optional<Cell> new_cell = b.At(c, r);
        if (old_cell == new_cell) {
          ++c;
          continue;
        }
        uint32_t last = c;
        // A run grows only while both sides repeat its first pair of values: old cells 1 1 1 2
        // against new 0 0 0 0 give two runs, columns 0 to 2 and column 3. The bound on width ends
        // a run with its row, so a changed block 10 rows high gives at least 10 runs.
        while (last + 1 < width && a.At(last + 1, r) == old_cell && b.At(last + 1, r) == new_cell) {
          ++last;
        }
        // runs_ belongs to the Differ, not to this call, so the map, the SubMaps and the EpMap use
        // up one limit in the order they are compared. Past it a run is not listed but its cells
        // are counted: columns 3 to 7 add 5. Differences reported through Field do not use up the
        // limit.
        if (runs_ < run_limit_) {
          Add({key, CellValue(old_cell), CellValue(new_cell), r, c, last, std::nullopt, 0});
          ++runs_;
        } else {
          counts_.cells_left_out += last - c + 1;
        }
        c = last + 1;
      }
    }
    const uint64_t end = std::max<uint64_t>(a.cells->size(), b.cells->size());
    // Starts past the larger of the two maps: with maps of 4 x 3 and 5 x 3 cells, at element 15.
    // When neither grid is longer than that, the loop does not run.
    uint64_t i = std::max(a.Addressed(), b.Addressed());
    while (i < end) {
      const std::optional<Cell> old_element = a.Element(i);
      const std::optional<Cell> new_element = b.Element(i);
      if (old_element == new_element) {
        ++i;
        continue;
      }
      uint64_t last = i;
      while (last + 1 < end && a.Element(last + 1) == old_element &&
             b.Element(last + 1) == new_element) {
        ++last;
      }
      if (runs_ < run_limit_) {
        Add({key, CellValue(old_element), CellValue(new_element), std::nullopt, 0, 0, i, last});
        ++runs_;
      } else {
        counts_.elements_left_out += last - i + 1;
      }
      i = last + 1;
    }
  }

  void Banks(const Stage& a, const Stage& b) {
    Field("section3.x0", Unsigned(a.section3_x0), Unsigned(b.section3_x0));
    for (int i = 0; i < 16; ++i) {
      const std::string key = Format("section3.banks[%d]", i);
      // A nonzero offset means that the bank is there. Only that is compared, so a bank that
      // merely moved in the file gives no difference here.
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
      // Stands in for missing bank_data, so that entries on one side only come out as present
      // against absent. It has to outlive the two references below, which may be bound to it.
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
      // Shows the first three head bytes as one word, 1, 2 and 255 as 0102ff; the fourth byte is
      // compared on its own as the count.
      auto head = [](const Obj2Group& group) {
        return Text(Format("%02x%02x%02x", group.head[0], group.head[1], group.head[2]));
      };
      Field(key + ".head", head(x), head(y));
      Field(key + ".count", Unsigned(x.head[3]), Unsigned(y.head[3]));
      Field(key + ".x4", Unsigned(x.x4), Unsigned(y.x4));
      // A group without items has no item array; that is no difference of its own.
      const std::optional<std::vector<Obj2Item>> none = std::vector<Obj2Item>();
      // With none in place of a missing array both sides hold a value, so Records passes over its
      // count line and goes by index: no items against two gives two lines of absent -> present.
      Records(key + ".items", a.obj2_items[i] ? a.obj2_items[i] : none,
              b.obj2_items[i] ? b.obj2_items[i] : none);
    }
  }

 private:
  // Every difference passes through here, so counts_.differences is the number of calls to the
  // receiver. The argument is a temporary of the caller; a receiver that needs it later must copy
  // it, as the gathering DiffStages does.
  void Add(const StageDifference& difference) {
    ++counts_.differences;
    each_(difference);
  }

  const DiffReceiver& each_;
  std::size_t run_limit_;
  std::size_t runs_ = 0;
  DiffCounts counts_;
};

std::string ValueText(const DiffValue& value) {
  switch (value.kind) {
    case DiffValue::Kind::kAbsent:
      return "absent";
    case DiffValue::Kind::kUnsigned:
      return Format("%u", value.number);
    case DiffValue::Kind::kCoded:
      return CatalogueLabel(value.number, value.name);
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
  // The element form is tested first, then the row form; a difference with neither is shown by its
  // path alone. The column comes before the row: columns 3 to 7 of row 0 read (3,0)-(7,0), and
  // column 3 alone reads (3,0).
  if (d.first_element) {
    if (*d.first_element == d.last_element) {
      return Format("%s element [%llu]", d.where.c_str(),
                    static_cast<unsigned long long>(d.last_element));
    }
    return Format("%s elements [%llu..%llu]", d.where.c_str(),
                  static_cast<unsigned long long>(*d.first_element),
                  static_cast<unsigned long long>(d.last_element));
  }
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
      // Among these kinds only an absent side is written as null, so it cannot be mistaken for 0
      // or an empty text.
      w.Null();
      return;
    case DiffValue::Kind::kUnsigned:
      w.Uint(value.number);
      return;
    case DiffValue::Kind::kCoded:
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

DiffCounts DiffStages(const Stage& a, const Stage& b, const DiffReceiver& each,
                      std::size_t cell_run_limit) {
  Differ d(each, cell_run_limit);
  // The order of these calls is the order in which differences reach the receiver and appear in
  // both output forms. It also decides which grids use up the run limit first.
  d.RecordFields("header", a.header, b.header);
  d.Field("submap_group.background_id", Unsigned(a.background_id), Unsigned(b.background_id));
  d.Field("submap_group.graphic_set", Unsigned(a.graphic_set), Unsigned(b.graphic_set));
  d.Field("bgm_name", NameText(a.bgm_name), NameText(b.bgm_name));
  d.Records("bosses", a.bosses, b.bosses);
  d.Records("spcobjs", a.spcobjs, b.spcobjs);
  d.Field("map.x0", Unsigned(a.map_x0), Unsigned(b.map_x0));
  d.Field("map.width", Unsigned(a.map_width), Unsigned(b.map_width));
  d.Field("map.height", Unsigned(a.map_height), Unsigned(b.map_height));
  d.Grid<uint32_t>("map", {a.map_cells, a.map_width, a.map_height},
                   {b.map_cells, b.map_width, b.map_height});
  d.Banks(a, b);
  const char* layers[] = {"submaps[0]", "submaps[1]", "submaps[2]"};
  for (int k = 0; k < 3; ++k) {
    const SubMap& x = a.submaps[k];
    const SubMap& y = b.submaps[k];
    d.Field(std::string(layers[k]) + ".width", Unsigned(x.width), Unsigned(y.width));
    d.Field(std::string(layers[k]) + ".height", Unsigned(x.height), Unsigned(y.height));
    // The layer's own width and height are compared as plain values above but do not address its
    // cells; the map's size does.
    d.Grid<uint32_t>(layers[k], {x.cells, a.map_width, a.map_height},
                     {y.cells, b.map_width, b.map_height});
  }
  d.Records("subsection3", a.subsection3, b.subsection3);
  d.Records("foes", a.foes, b.foes);
  d.RecordFields("bgm_block", a.bgm_block, b.bgm_block);
  d.Field("epmap.width", Unsigned(a.epmap_width), Unsigned(b.epmap_width));
  d.Field("epmap.height", Unsigned(a.epmap_height), Unsigned(b.epmap_height));
  d.Grid<uint16_t>("epmap", {a.epmap_cells, a.map_width, a.map_height},
                   {b.epmap_cells, b.map_width, b.map_height});
  d.Records("eps", a.eps, b.eps);
  d.Obj2(a, b);
  d.Records("supplies", a.supplies, b.supplies);
  return d.counts();
}

StageDiff DiffStages(const Stage& a, const Stage& b, std::size_t cell_run_limit) {
  StageDiff diff;
  const DiffCounts counts = DiffStages(
      a, b, [&](const StageDifference& d) { diff.differences.push_back(d); }, cell_run_limit);
  diff.cells_left_out = counts.cells_left_out;
  diff.elements_left_out = counts.elements_left_out;
  return diff;
}

namespace {

// The text's line of a difference.
void AppendLine(std::string& text, const StageDifference& d) {
  text += WhereText(d) + ": " + ValueText(d.old_value) + " -> " + ValueText(d.new_value) + "\n";
}

// The text's last lines, of the cells and elements left out.
void AppendLeftOut(std::string& text, std::size_t cells_left_out, std::size_t elements_left_out) {
  if (cells_left_out > 0) text += Format("... and %zu more cells differ\n", cells_left_out);
  if (elements_left_out > 0)
    text += Format("... and %zu more elements differ\n", elements_left_out);
}

// The JSON document of a diff, a difference at a time: its head, which says whether the stages
// are equal, is written with the first difference, or at the end when there is none.
class DiffJsonWriter {
 public:
  DiffJsonWriter(JsonOutput& out, const std::string& old_name, const std::string& new_name)
      : out_(out), w_(out), old_name_(old_name), new_name_(new_name) {
    w_.SetIndent(' ', 2);
  }

  void Add(const StageDifference& d) {
    // One difference in hand already settles that the stages are not equal, so the head can go out
    // before the rest is known.
    Head(false);
    w_.StartObject();
    w_.Key("where");
    WriteString(w_, d.where);
    if (d.row) {
      w_.Key("row");
      w_.Uint(*d.row);
      w_.Key("columns");
      w_.StartArray();
      w_.Uint(d.first_column);
      w_.Uint(d.last_column);
      w_.EndArray();
    }
    if (d.first_element) {
      w_.Key("elements");
      w_.StartArray();
      w_.Uint64(*d.first_element);
      w_.Uint64(d.last_element);
      w_.EndArray();
    }
    w_.Key("old");
    WriteValue(w_, d.old_value);
    w_.Key("new");
    WriteValue(w_, d.new_value);
    w_.EndObject();
  }

  // Ends the document; false when a write to the sink failed.
  bool Finish(bool equal, std::size_t cells_left_out, std::size_t elements_left_out) {
    // Writes the head only if no difference has done so. The caller's value still matters then:
    // with a run limit of 0, changed cells are counted but not listed, so equal can be false
    // without any difference. Call it once, after the last Add, since it closes the array and the
    // document.
    Head(equal);
    w_.EndArray();
    w_.Key("cells_left_out");
    w_.Uint64(cells_left_out);
    w_.Key("elements_left_out");
    w_.Uint64(elements_left_out);
    w_.EndObject();
    out_.Put('\n');
    return out_.Finish();
  }

 private:
  void Head(bool equal) {
    // exchange returns the former value, so only the first call goes on, and the equal passed by
    // later calls is ignored.
    if (std::exchange(started_, true)) return;
    w_.StartObject();
    w_.Key("old");
    WriteString(w_, old_name_);
    w_.Key("new");
    WriteString(w_, new_name_);
    w_.Key("equal");
    w_.Bool(equal);
    w_.Key("differences");
    w_.StartArray();
  }

  JsonOutput& out_;
  Writer w_;
  const std::string& old_name_;
  const std::string& new_name_;
  bool started_ = false;
};

}  // namespace

std::string DiffText(const StageDiff& diff) {
  std::string text;
  for (const StageDifference& d : diff.differences) AppendLine(text, d);
  AppendLeftOut(text, diff.cells_left_out, diff.elements_left_out);
  return text;
}

std::string DiffJson(const StageDiff& diff, const std::string& old_name,
                     const std::string& new_name) {
  std::string text;
  JsonOutput buffer(text);
  DiffJsonWriter writer(buffer, old_name, new_name);
  for (const StageDifference& d : diff.differences) writer.Add(d);
  (void)writer.Finish(diff.equal(), diff.cells_left_out,
                      diff.elements_left_out);  // without a sink nothing can fail
  return text;
}

std::optional<DiffCounts> WriteDiffText(const Stage& a, const Stage& b, FileSink& sink) {
  // The lines go out a chunk at a time; after a failed write the rest is dropped.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  std::string text;
  bool ok = true;
  auto flush = [&] {
    // Once a write has failed, ok stays false and the sink is not called again.
    ok = ok && sink.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    text.clear();
  };
  const DiffCounts counts = DiffStages(a, b, [&](const StageDifference& d) {
    // The receiver cannot stop DiffStages, so after a failed write the comparison runs on to its
    // end and the lines are skipped here.
    if (!ok) return;
    AppendLine(text, d);
    if (text.size() >= kChunk) flush();
  });
  AppendLeftOut(text, counts.cells_left_out, counts.elements_left_out);
  // Two equal stages give no lines, so nothing is written and the result is a DiffCounts of zeros,
  // not nullopt.
  if (!text.empty()) flush();
  if (!ok) return std::nullopt;
  return counts;
}

std::optional<DiffCounts> WriteDiffJson(const Stage& a, const Stage& b, const std::string& old_name,
                                        const std::string& new_name, FileSink& sink) {
  std::string chunk;
  JsonOutput buffer(chunk, 0, &sink);
  DiffJsonWriter writer(buffer, old_name, new_name);
  // No limit is passed, so the default of 1000 runs applies, as in WriteDiffText. A failed write
  // does not show here; Finish reports it below.
  const DiffCounts counts = DiffStages(a, b, [&](const StageDifference& d) { writer.Add(d); });
  if (!writer.Finish(counts.equal(), counts.cells_left_out, counts.elements_left_out)) {
    return std::nullopt;
  }
  return counts;
}

}  // namespace quillmere
