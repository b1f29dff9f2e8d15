/*
 * Checks a loaded stage against the lint rules and turns the repairable findings into stage
 * changes. LintStage runs the passes in a fixed order (objects, cells, boxes, banks, layers,
 * settings) over one growing list; a pass that finds things out of the stage's order is merged
 * back into place by index. The narrower entry points run some of the same passes, or check one
 * record, and so give the same findings for their part. RepairChanges reads the stage without
 * altering it and plans clamps before deletions; RepairStage applies such plans and lints again.
 * The only state kept between calls is static tables of linted fields and named codes, built on
 * first use.
 */
#include "query/lint.h"

#include "catalogue/catalogues.h"
#include "document/map_cell.h"
#include "document/text_format.h"
#include "fields/record_fields.h"
#include "objects/object_edits.h"
#include "query/lint_parts.h"
#include "query/query_fields.h"
#include "view/atlas_layout.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

namespace quillmere {

namespace {

// The name a catalogue gives a code it doesn't know. An empty name is a different answer, which
// LintRecord handles on its own.
constexpr std::string_view kUnnamed = "?";
constexpr int64_t kNoGroup = -1;
// Bounds both the bank loop and the valid group numbers, 0 to 15.
constexpr int64_t kBanks = 16;
constexpr uint32_t kMaxSettingId = 1000;

// The findings in the making, in the stage's order.
struct Findings {
  std::vector<Finding> list;

  void Add(LintRuleId rule, FindingPlace place, std::array<int64_t, 4> facts = {}) {
    list.push_back({rule, std::move(place), facts});
  }
  // Merges the findings from mid on, which are in the order of key, into those from begin to
  // mid, in the same order; for equal keys those before mid first.
  template <typename Key>
  void MergeFrom(std::size_t begin, std::size_t mid, Key key) {
    // Both stretches must already be in key order, as std::inplace_merge requires, and the second
    // reaches to the end of the list, so the merge has to run before a later pass appends. Callers
    // keep indices rather than iterators because Add may reallocate the list.
    const auto at = [&](std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
    std::inplace_merge(at(begin), at(mid), list.end(),
                       [&](const Finding& a, const Finding& b) { return key(a) < key(b); });
  }
};

// Widened before multiplying, so a large cell count can't wrap in 32 bits.
uint64_t MapPixelsWide(const Stage& stage) { return uint64_t{stage.map_width} * kCellPixels; }
uint64_t MapPixelsHigh(const Stage& stage) { return uint64_t{stage.map_height} * kCellPixels; }

template <typename Record>
bool OutsideMap(const Stage& stage, const Record& record) {
  return record.x >= MapPixelsWide(stage) || record.y >= MapPixelsHigh(stage);
}

// An offset of zero means the bank is absent. The index isn't checked here: callers must have bank
// within 0 to 15 first.
bool BankPresent(const Stage& stage, int64_t bank) {
  return stage.bank_offsets[static_cast<std::size_t>(bank)] != 0;
}

// --- Objects -------------------------------------------------------------------------------------

uint64_t Mix(uint64_t hash, uint32_t word) {
  // The state is multiplied after each word, so the order of the words counts. The final shift
  // folds high bits into low ones, which matters because FindDuplicates takes the run from the top
  // 8 bits and the table slot from the low bits.
  hash ^= word;
  hash *= 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

// Each record equal to an earlier one, pointing at the first of them. The records' hashes are
// sorted into 256 runs by their top bits first, so that the table of each run stays in the
// processor's cache: a million records take a few sequential passes instead of a million misses.
template <typename Record>
void FindDuplicates(const RecordArray<Record>& records, ObjectTab tab, Findings& findings) {
  if (records.size() < 2) return;
  struct Keyed {
    uint64_t hash;
    std::size_t index;
  };
  constexpr int kRunBits = 8;
  constexpr std::size_t kRuns = std::size_t{1} << kRunBits;
  // Run r is counted in starts[r + 1], hence the extra element. After the summing below, run r
  // spans starts[r] to starts[r + 1]: with 3 records in run 0 and 2 in run 1, starts begins 0, 3,
  // 5.
  std::vector<std::size_t> starts(kRuns + 1, 0);
  std::vector<uint64_t> hashes(records.size());
  std::size_t i = 0;
  for (const Record& record : records) {
    uint64_t hash = 0;
    for (const uint32_t word : RecordToWords(record)) hash = Mix(hash, word);
    hashes[i++] = hash;
    ++starts[(hash >> (64 - kRunBits)) + 1];
  }
  for (std::size_t r = 0; r < kRuns; ++r) starts[r + 1] += starts[r];
  // Each run in index order, so the first of equal records is met first.
  std::vector<Keyed> sorted(records.size());
  {
    // Write cursors, one per run, copied so that starts keeps the bounds the table pass needs.
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
      sorted[next[hashes[i] >> (64 - kRunBits)]++] = {hashes[i], i};
    }
  }
  hashes = {};
  std::vector<std::pair<std::size_t, std::size_t>> repeats;  // (index, first index)
  // Marks a free slot. The table stores a record's position within its run, not its index in the
  // whole array, so 32-bit slots do.
  constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<uint32_t> table;
  for (std::size_t r = 0; r < kRuns; ++r) {
    const std::size_t begin = starts[r];
    const std::size_t count = starts[r + 1] - begin;
    if (count < 2) continue;
    // At least twice as many slots as records, so a free one is always left to end the probing,
    // and a power of two, so that slots - 1 works as a mask. For 3 records, bit_ceil(6) gives 8
    // slots and the mask 7.
    const std::size_t slots = std::bit_ceil(count * 2);
    table.assign(slots, kEmpty);
    for (std::size_t k = 0; k < count; ++k) {
      const Keyed& key = sorted[begin + k];
      // Linear probing that wraps at the end: in 8 slots, a hash with low bits 7 tries slot 7,
      // then 0, then 1.
      for (std::size_t slot = key.hash & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
        if (table[slot] == kEmpty) {
          table[slot] = static_cast<uint32_t>(k);
          break;
        }
        const Keyed& seen = sorted[begin + table[slot]];
        // The hash only filters; the comparison of the records decides, and a mere collision
        // probes on. A repeat isn't entered in the table, so with equal records 2, 5 and 9 both 5
        // and 9 point at 2.
        if (seen.hash == key.hash && records[seen.index] == records[key.index]) {
          repeats.push_back({key.index, seen.index});
          break;
        }
      }
    }
  }
  // The runs follow the hashes, so the repeats come out of index order. MergeFrom needs them
  // sorted.
  std::sort(repeats.begin(), repeats.end());
  for (const auto& [index, first] : repeats) {
    findings.Add(LintRuleId::kDuplicateObject, ObjectPlace{tab, index},
                 {static_cast<int64_t>(first)});
  }
}

template <typename Record>
bool IsFlag(const RecordField<Record>& row) {
  return row.panel.kind == PanelControlKind::kCheck;
}

// The fields of a record type that the lint looks at, found once from its field table.
template <typename Record>
struct LintedFields {
  // These point into the table FieldsOf returns and live as long as the static object in
  // LintRecord, so the table's rows must stay where they are.
  std::vector<const RecordField<Record>*> coded;  // with a catalogue
  std::vector<const RecordField<Record>*> flags;  // shown as a check box
  const RecordField<Record>* group = nullptr;     // the related moving group

  LintedFields() {
    for (const RecordField<Record>& row : FieldsOf<Record>()) {
      // A field lands in one group at most, and a catalogue wins over a check box: a field with
      // both is checked by name, not for being 0 or 1.
      if (row.catalogue_name) {
        coded.push_back(&row);
      } else if (IsFlag(row)) {
        flags.push_back(&row);
      } else if (std::string_view(row.name) == "group" && row.signed_word) {
        group = &row;
      }
    }
  }
};

// The findings of one record but a duplicate's, in the order of the rules.
template <typename Record>
void LintRecord(const Stage& stage, ObjectTab tab, std::size_t i, const Record& record,
                Findings& findings) {
  // One table per record type, built when the first record of that type is linted.
  static const LintedFields<Record> fields;
  const uint64_t width = MapPixelsWide(stage);
  const uint64_t height = MapPixelsHigh(stage);
  // Position and map size are in pixels, and the size itself is already outside: on a map 320
  // pixels wide, x = 319 passes and x = 320 is a finding. On a map without cells every position is
  // outside.
  if (record.x >= width || record.y >= height) {
    findings.Add(LintRuleId::kObjectOutsideMap, ObjectPlace{tab, i},
                 {record.x, record.y, static_cast<int64_t>(width), static_cast<int64_t>(height)});
  }
  for (const RecordField<Record>* row : fields.coded) {
    // The name is asked of the whole record rather than of the word alone, since a code's meaning
    // can hang on another field, as a variant's does on the kind.
    const std::string_view name = row->catalogue_name(record);
    const uint32_t bits = WordOf(record, *row);
    if (name == kUnnamed) {
      findings.Add(LintRuleId::kObjectCodeUnnamed, ObjectPlace{tab, i, row->name}, {bits});
    } else if (name.empty() && bits != 0) {
      // Only a variant of an item kind without a list has the empty name.
      findings.Add(LintRuleId::kVariantWithoutList, ObjectPlace{tab, i, row->name},
                   {bits, record.kind});
    }
  }
  for (const RecordField<Record>* row : fields.flags) {
    const uint32_t bits = WordOf(record, *row);
    if (bits > 1) findings.Add(LintRuleId::kFlagNotBoolean, ObjectPlace{tab, i, row->name}, {bits});
  }
  if (fields.group) {
    // Read as signed, so the word 0xFFFFFFFF becomes -1, no group, while 0x80000000 becomes a
    // large negative number and is out of range.
    const int64_t group = static_cast<int32_t>(WordOf(record, *fields.group));
    // Leaves the whole function, so a check added later belongs above the group's.
    if (group == kNoGroup) return;
    const ObjectPlace place{tab, i, fields.group->name};
    if (group < 0 || group >= kBanks) {
      // The range is tested first because BankPresent indexes with the group unchecked: 16 is
      // reported here and never reaches it.
      findings.Add(LintRuleId::kGroupOutOfRange, place, {group});
    } else if (!BankPresent(stage, group)) {
      findings.Add(LintRuleId::kGroupBankAbsent, place, {group});
    }
  }
}

// The order of an object's findings: by record, then by rule.
std::pair<std::size_t, int> ObjectOrder(const Finding& f) {
  // The rules' numeric values set the order within a record, so reordering LintRuleId reorders the
  // findings. std::get throws for a finding that isn't about an object; the merged stretch must
  // hold object findings only.
  return std::pair(std::get<ObjectPlace>(f.place).index, static_cast<int>(f.rule));
}

template <typename Kind>
void LintObjects(const Stage& stage, Kind, Findings& findings) {
  const auto& records = Kind::ArrayOf(stage);
  // A stage without this kind's array has no findings for it.
  if (!records) return;
  const std::size_t begin = findings.list.size();
  for (std::size_t i = 0; i < records->size(); ++i) {
    LintRecord(stage, Kind::tab, i, (*records)[i], findings);
  }
  // The duplicates, found apart, go to their records' places; a record's own findings come in the
  // order of the rules, and a duplicate's rule follows only that of a position.
  const std::size_t mid = findings.list.size();
  FindDuplicates(*records, Kind::tab, findings);
  findings.MergeFrom(begin, mid, ObjectOrder);
}

// --- Cells ---------------------------------------------------------------------------------------

// Whether each code 0..255 of a cell catalogue has a name.
template <typename Catalogue>
std::array<bool, 256> NamedCodes() {
  std::array<bool, 256> named{};
  for (uint32_t code = 0; code < 256; ++code) named[code] = Catalogue::Lookup(code) != kUnnamed;
  return named;
}

void LintMapCells(const Stage& stage, Findings& findings) {
  if (!stage.map_cells) return;
  const std::size_t end = MapCellCount(stage);
  const std::span<const CellCodeField> layers = CellCodeFields();
  struct Seen {
    std::size_t count = 0;
    std::size_t first = 0;
  };
  // A tally for each field and code, so a code used in thousands of cells still makes one finding
  // with a count.
  std::array<std::array<Seen, 256>, kCellCodeFieldCount> seen{};
  // Whether a word is named in all three fields, for the word last seen: cells come in runs.
  const uint32_t* words = stage.map_cells->data();
  uint32_t last_word = 0;
  // Worked out for word 0, the starting last_word, so that a map beginning with zero cells takes
  // the shortcut below only if code 0 is named in all three fields.
  bool last_named = layers[0].named[0] && layers[1].named[0] && layers[2].named[0];
  for (std::size_t i = 0; i < end; ++i) {
    const uint32_t word = words[i];
    // Only a fully named word may be skipped. A repeat of an unnamed one must go through the loop
    // again, or its cells would be missing from the count.
    if (word == last_word && last_named) continue;
    bool named = true;
    for (std::size_t l = 0; l < layers.size(); ++l) {
      // The cast keeps one byte: for the word 0x01020300 the shape is 1, the terrain 2 and the
      // material 3. The lowest byte isn't checked.
      const uint8_t code = static_cast<uint8_t>(word >> layers[l].shift);
      if (layers[l].named[code]) continue;
      named = false;
      Seen& s = seen[l][code];
      // Cells are visited in rising index, so the one stored at count zero is the first.
      if (s.count++ == 0) s.first = i;
    }
    last_word = word;
    last_named = named;
  }
  CellCodeFindings(
      stage,
      [&](std::size_t field, uint32_t code) {
        const Seen& s = seen[field][code];
        return std::pair(s.count, s.first);
      },
      findings.list);
}

void LintBoxes(const Stage& stage, uint32_t bottom, uint32_t top, Findings& findings) {
  if (!stage.epmap_cells) return;
  const std::vector<uint16_t>& boxes = *stage.epmap_cells;
  const uint32_t width = stage.map_width;
  const uint32_t height = stage.map_height;
  // The sprites of the kinds up to 255 looked up once; every kind with a sprite is below that.
  std::array<std::optional<BoxSprite>, 256> sprites;
  for (uint32_t kind = 0; kind < sprites.size(); ++kind) sprites[kind] = LookupBoxSprite(kind);
  // The rows run from bottom up to but not including top, and a top beyond the map is cut to its
  // height.
  top = std::min(top, height);
  std::size_t index = static_cast<std::size_t>(uint64_t{bottom} * width);
  for (uint32_t row = bottom; row < top; ++row) {
    // The box array can be shorter than width times height; the cells it lacks are not checked.
    if (index >= boxes.size()) break;
    for (uint32_t column = 0; column < width; ++column, ++index) {
      if (index >= boxes.size()) break;
      const uint32_t kind = boxes[index];
      if (kind == kNoBox) continue;
      std::optional<BoxSprite> far;
      // Kinds from 256 up don't fit the prepared table and are looked up singly.
      if (kind >= sprites.size()) far = LookupBoxSprite(kind);
      const std::optional<BoxSprite>& sprite = kind < sprites.size() ? sprites[kind] : far;
      if (!sprite) {
        findings.Add(LintRuleId::kBoxWithoutSprite, CellPlace{column, row}, {kind});
        // Without a sprite there is no size to test, and the code below dereferences it.
        continue;
      }
      // The box's cell is the sprite's bottom-left cell, or drop cells above its bottom row.
      const bool outside = uint64_t{column} + static_cast<uint64_t>(sprite->width) > width ||
                           row < static_cast<uint32_t>(sprite->drop) ||
                           uint64_t{row} - static_cast<uint64_t>(sprite->drop) +
                                   static_cast<uint64_t>(sprite->height) >
                               height;
      // Edges may touch: on a map 10 cells wide, a sprite 3 wide fits at column 7 (10) and is
      // outside at column 8 (11). The test of row against drop comes before the subtraction, which
      // is unsigned and would otherwise wrap for a row below drop.
      if (outside) {
        findings.Add(LintRuleId::kBoxSpriteOutsideMap, CellPlace{column, row},
                     {kind, sprite->width, sprite->height});
      }
    }
  }
}

// --- Banks, layers, settings ---------------------------------------------------------------------

void LintBanks(const Stage& stage, Findings& findings) {
  for (int b = 0; b < kBanks; ++b) {
    if (!BankPresent(stage, b)) continue;
    const BankHeader& bank = stage.banks[static_cast<std::size_t>(b)];
    // A present bank may have no entry data; its block is still checked below.
    if (const auto& entries = stage.bank_data[static_cast<std::size_t>(b)]) {
      for (std::size_t e = 0; e < entries->size(); ++e) {
        const BankEntry& entry = (*entries)[e];
        // An entry's first two values are offsets from the bank's corner, its third a shape code.
        // An entry can be both outside the map and of an unnamed shape, which gives two findings.
        const uint32_t column = uint32_t{bank.x} + entry[0];
        const uint32_t row = uint32_t{bank.y} + entry[1];
        const BankPlace place{b, static_cast<uint32_t>(e), column, row};
        if (column >= stage.map_width || row >= stage.map_height) {
          findings.Add(LintRuleId::kBankEntryOutsideMap, place,
                       {column, row, stage.map_width, stage.map_height});
        }
        if (ShapeCatalogue::Lookup(entry[2]) == kUnnamed) {
          findings.Add(LintRuleId::kBankShapeUnnamed, place, {entry[2]});
        }
      }
    }
    // The block may end exactly at the map's edge: x 90 with width 10 passes on a map 100 wide, x
    // 91 does not. The empty entry in the place marks the block itself.
    if (uint32_t{bank.x} + bank.width > stage.map_width ||
        uint32_t{bank.y} + bank.height > stage.map_height) {
      findings.Add(LintRuleId::kBankBlockOutsideMap, BankPlace{b, std::nullopt, bank.x, bank.y},
                   {bank.x, bank.y, bank.width, bank.height});
    }
  }
}

void LintLayers(const Stage& stage, Findings& findings) {
  if (!stage.loaded()) return;
  auto check = [&](Grid grid, uint32_t width, uint32_t height) {
    // The sizes must match exactly; a layer larger than the map is reported just as a smaller one
    // is.
    if (width != stage.map_width || height != stage.map_height) {
      findings.Add(LintRuleId::kLayerSizeDiffers, LayerPlace{grid},
                   {width, height, stage.map_width, stage.map_height});
    }
  };
  check(Grid::kSubMap0, stage.submaps[0].width, stage.submaps[0].height);
  check(Grid::kSubMap1, stage.submaps[1].width, stage.submaps[1].height);
  check(Grid::kSubMap2, stage.submaps[2].width, stage.submaps[2].height);
  check(Grid::kEpMap, stage.epmap_width, stage.epmap_height);
}

void LintSettings(const Stage& stage, Findings& findings) {
  // 1000 itself passes; 1001 is the first value reported.
  if (stage.background_id > kMaxSettingId) {
    findings.Add(LintRuleId::kSettingAbove1000, SettingPlace{StageSetting::kBackgroundId},
                 {stage.background_id});
  }
  if (stage.graphic_set > kMaxSettingId) {
    findings.Add(LintRuleId::kSettingAbove1000, SettingPlace{StageSetting::kGraphicSet},
                 {stage.graphic_set});
  }
  if (!stage.bgm_name) return;
  const std::string& name = *stage.bgm_name;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Made unsigned so that the finding gives a byte above 0x7F as 128 to 255, not as a negative
    // number.
    const auto byte = static_cast<uint8_t>(name[i]);
    if (byte < 0x20 || byte > 0x7E) {
      findings.Add(LintRuleId::kBgmNameNotAscii, SettingPlace{StageSetting::kBgmName},
                   {byte, static_cast<int64_t>(i)});
      // One finding per name, at its first byte outside printable ASCII.
      return;
    }
  }
}

// --- Repairs -------------------------------------------------------------------------------------

std::optional<ObjectRecord> ObjectAt(const Stage& stage, const ObjectPlace& place) {
  return GetObject(stage, place.kind, place.index);
}

// The record with its position clamped into the map; std::nullopt when it lies inside already.
std::optional<ObjectRecord> Clamped(const Stage& stage, ObjectRecord record) {
  bool moved = false;
  std::visit(
      [&](auto& r) {
        // The map must have cells: a width or height of 0 would make the subtraction wrap to a
        // huge limit. IsRepairable holds such findings back before RepairChanges gets here.
        const auto right = static_cast<uint32_t>(MapPixelsWide(stage) - 1);
        const auto top = static_cast<uint32_t>(MapPixelsHigh(stage) - 1);
        if (r.x > right) {
          r.x = right;
          moved = true;
        }
        if (r.y > top) {
          r.y = top;
          moved = true;
        }
      },
      record);
  if (!moved) return std::nullopt;
  return record;
}

bool MapHasCells(const Stage& stage) { return stage.map_width > 0 && stage.map_height > 0; }

// The order of the cells' findings: row by row from the bottom, then by rule.
std::tuple<uint32_t, uint32_t, int> CellOrder(const Finding& f) {
  const auto& place = std::get<CellPlace>(f.place);
  return std::tuple(place.row, place.column, static_cast<int>(f.rule));
}

}  // namespace

std::span<const CellCodeField> CellCodeFields() {
  // The position in this array is the field number used by the tallies and by CellCodeFindings,
  // and it orders findings that share a cell.
  static const std::array<CellCodeField, kCellCodeFieldCount> fields = {{
      {"shape", 24, NamedCodes<ShapeCatalogue>()},
      {"terrain", 16, NamedCodes<TerrainCatalogue>()},
      {"material", 8, NamedCodes<MaterialCatalogue>()},
  }};
  return fields;
}

std::size_t MapCellCount(const Stage& stage) {
  if (!stage.map_cells) return 0;
  // The smaller of the map's area and the stored cells, so a loop up to it reads neither past the
  // data nor cells beyond the map.
  return static_cast<std::size_t>(
      std::min<uint64_t>(uint64_t{stage.map_width} * stage.map_height, stage.map_cells->size()));
}

void CellCodeFindings(
    const Stage& stage,
    const std::function<std::pair<std::size_t, std::size_t>(std::size_t, uint32_t)>& seen,
    std::vector<Finding>& findings) {
  // The counts come through a callback as (count, first cell), so the findings don't depend on how
  // the cells were tallied.
  const std::span<const CellCodeField> fields = CellCodeFields();
  std::vector<Finding> unnamed;
  std::vector<std::size_t> firsts;
  for (std::size_t l = 0; l < fields.size(); ++l) {
    for (uint32_t code = 0; code < 256; ++code) {
      const auto [count, first] = seen(l, code);
      if (count == 0) continue;
      const CellPosition cell = CellAt(stage, first);
      unnamed.push_back({LintRuleId::kCellCodeUnnamed,
                         CellPlace{cell.column, cell.row, fields[l].name},
                         {code, static_cast<int64_t>(count)}});
      // One number that sorts by cell, then field: with three fields, cell 4 gives 12 for shape
      // and 13 for terrain, and cell 5 starts at 15. A cell has one code per field, so no two keys
      // are equal.
      firsts.push_back(first * fields.size() + l);
    }
  }
  // In the stage's order: by the first cell, then by field.
  std::vector<std::size_t> order(unnamed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return firsts[a] < firsts[b]; });
  for (const std::size_t i : order) findings.push_back(unnamed[i]);
}

std::vector<Finding> LintObjectKind(const Stage& stage, ObjectTab kind) {
  Findings findings;
  // Any other tab gives an empty list.
  if (IsObjectKind(kind)) {
    VisitObjectKind(kind, 0, [&](auto k) {
      LintObjects(stage, k, findings);
      return 0;
    });
  }
  // A member of a local isn't moved implicitly on return; without std::move the list would be
  // copied.
  return std::move(findings.list);
}

std::vector<Finding> LintObjectRecord(const Stage& stage, ObjectTab kind, std::size_t index,
                                      std::optional<std::size_t> first_equal) {
  Findings findings;
  VisitObjectKind(kind, 0, [&](auto k) {
    const auto& records = k.ArrayOf(stage);
    if (records && index < records->size()) {
      LintRecord(stage, k.tab, index, (*records)[index], findings);
    }
    return 0;
  });
  // The caller supplies the first equal record, since finding it takes the whole array. The first
  // of a set is no duplicate, hence the strict comparison.
  if (first_equal && *first_equal < index) {
    // After a position's finding, before the others, as LintObjects merges it.
    Finding duplicate{LintRuleId::kDuplicateObject,
                      ObjectPlace{kind, index},
                      {static_cast<int64_t>(*first_equal)}};
    const auto at = std::find_if(findings.list.begin(), findings.list.end(), [](const Finding& f) {
      return f.rule != LintRuleId::kObjectOutsideMap;
    });
    findings.list.insert(at, std::move(duplicate));
  }
  return std::move(findings.list);
}

std::vector<Finding> LintBoxRows(const Stage& stage, uint32_t bottom, uint32_t top) {
  Findings findings;
  LintBoxes(stage, bottom, top, findings);
  return std::move(findings.list);
}

std::vector<Finding> LintBanksAndLayers(const Stage& stage) {
  Findings findings;
  LintBanks(stage, findings);
  LintLayers(stage, findings);
  return std::move(findings.list);
}

std::vector<Finding> LintStageSettings(const Stage& stage) {
  Findings findings;
  LintSettings(stage, findings);
  return std::move(findings.list);
}

std::vector<Finding> LintStage(const Stage& stage) {
  Findings findings;
  ForEachObjectKind([&](auto kind) { LintObjects(stage, kind, findings); });
  const std::size_t cells = findings.list.size();
  LintMapCells(stage, findings);
  const std::size_t boxes = findings.list.size();
  LintBoxes(stage, 0, stage.map_height, findings);
  // Must come before LintBanks: the merge runs to the end of the list, and CellOrder reads a
  // CellPlace from every finding in it.
  findings.MergeFrom(cells, boxes, CellOrder);
  LintBanks(stage, findings);
  LintLayers(stage, findings);
  LintSettings(stage, findings);
  return std::move(findings.list);
}

std::string PlaceText(const FindingPlace& place) {
  return std::visit(
      [](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, ObjectPlace>) {
          // A tab without a collection prints as "?", so the text still shows the index.
          const auto collection = CollectionOfTab(p.kind);
          std::string text =
              Format("%s[%zu]", collection ? std::string(CollectionName(*collection)).c_str() : "?",
                     p.index);
          if (p.field) text += std::string(".") + p.field;
          return text;
        } else if constexpr (std::is_same_v<P, CellPlace>) {
          std::string text = Format("cells(%" PRIu32 ",%" PRIu32 ")", p.column, p.row);
          if (p.field) text += std::string(".") + p.field;
          return text;
        } else if constexpr (std::is_same_v<P, BankPlace>) {
          std::string text = Format("section3.banks[%d]", p.bank);
          if (p.entry) text += Format(".entries[%" PRIu32 "]", *p.entry);
          return text;
        } else if constexpr (std::is_same_v<P, LayerPlace>) {
          switch (p.grid) {
            case Grid::kMap:
              return "map";
            case Grid::kSubMap0:
              return "submaps[0]";
            case Grid::kSubMap1:
              return "submaps[1]";
            case Grid::kSubMap2:
              return "submaps[2]";
            case Grid::kEpMap:
              return "epmap";
          }
          return "map";
        } else {
          // Whatever place isn't matched above ends up here, so a new alternative of FindingPlace
          // needs its own branch.
          switch (p.setting) {
            case StageSetting::kBackgroundId:
              return "submap_group.background_id";
            case StageSetting::kGraphicSet:
              return "submap_group.graphic_set";
            case StageSetting::kBgmName:
              return "bgm_name";
          }
          return "bgm_name";
        }
      },
      place);
}

std::string FindingMessage(const Finding& finding, LintLanguage language) {
  const LintRule& rule = RuleOf(finding.rule);
  return FillFormat(language == LintLanguage::kJapanese ? rule.japanese : rule.english,
                    finding.facts);
}

bool IsRepairable(const Stage& stage, const Finding& finding) {
  switch (RuleOf(finding.rule).repair) {
    case LintRepair::kNone:
      return false;
    case LintRepair::kClampPosition:
      // Besides the rule's repair, this makes sure the place is an object's, which RepairChanges
      // relies on when it calls std::get.
      return MapHasCells(stage) && std::holds_alternative<ObjectPlace>(finding.place);
    case LintRepair::kDeleteDuplicate:
      return std::holds_alternative<ObjectPlace>(finding.place);
  }
  return false;
}

std::vector<StageChange> RepairChanges(const Stage& stage, std::span<const Finding> findings) {
  // The records as the clamps leave them, by kind and index.
  std::map<std::pair<int, std::size_t>, ObjectRecord> clamped;
  std::map<std::pair<int, std::size_t>, std::size_t> duplicates;  // of the first record
  for (const Finding& finding : findings) {
    if (!IsRepairable(stage, finding)) continue;
    const auto& place = std::get<ObjectPlace>(finding.place);
    const std::pair<int, std::size_t> key{place.kind, place.index};
    if (RuleOf(finding.rule).repair == LintRepair::kClampPosition) {
      if (clamped.contains(key)) continue;
      if (const auto record = ObjectAt(stage, place)) {
        // The record is read afresh from the stage, so a finding whose record is gone or already
        // inside the map adds no change.
        if (auto moved = Clamped(stage, *record)) clamped.emplace(key, std::move(*moved));
      }
    } else if (finding.facts[0] >= 0 && static_cast<std::size_t>(finding.facts[0]) < place.index) {
      // The fact is the index of the first equal record. It is checked to be non-negative before
      // the cast and must lie before the record that repeats it.
      duplicates.emplace(key, static_cast<std::size_t>(finding.facts[0]));
    }
  }
  // A record as it will stand once the clamps are applied, which is the state the deletions meet.
  auto after_clamps = [&](int kind, std::size_t index) -> std::optional<ObjectRecord> {
    const auto it = clamped.find({kind, index});
    if (it != clamped.end()) return it->second;
    return GetObject(stage, static_cast<ObjectTab>(kind), index);
  };
  std::vector<StageChange> changes;
  for (const auto& [key, record] : clamped) {
    // The dereference holds because a key enters clamped only after the same stage yielded its
    // record.
    changes.emplace_back(ObjectReplaced{
        key.second, *GetObject(stage, static_cast<ObjectTab>(key.first), key.second), record});
  }
  // The first of a run of duplicates stays; a later one goes only while the record it repeats
  // stays and is still the same.
  for (auto it = duplicates.rbegin(); it != duplicates.rend(); ++it) {
    // Walked backwards, so within a kind the highest index goes first: removing 3 before 7 would
    // shift the old record 8 into place 7.
    const auto& [key, first] = *it;
    // If 5 repeats 2 and 9 is said to repeat 5, then 9 stays in this pass, because the record it
    // was compared with is itself going.
    if (duplicates.contains({key.first, first})) continue;
    const auto record = after_clamps(key.first, key.second);
    const auto original = after_clamps(key.first, first);
    // Two equal records outside the map are clamped alike and still match, so the later one is
    // replaced and then removed. The removal carries the clamped record, as that is what the stage
    // holds by then.
    if (!record || !original || !(*record == *original)) continue;
    changes.emplace_back(ObjectRemoved{key.second, *record});
  }
  return changes;
}

std::size_t RepairStage(Stage& stage, std::vector<Finding>* repaired) {
  std::size_t repairs = 0;
  // A clamp can make records the same, whose duplicates the next round deletes; a round that
  // deletes leaves nothing to clamp.
  for (int round = 0; round < 4; ++round) {
    std::vector<Finding> findings = LintStage(stage);
    // Findings without a repair are dropped first, so that they don't end up in repaired.
    std::erase_if(findings, [&](const Finding& f) { return !IsRepairable(stage, f); });
    const std::vector<StageChange> changes = RepairChanges(stage, findings);
    if (changes.empty()) break;
    // The order matters: the replacements come first, and the removals count on the indices left
    // by those before them.
    for (const StageChange& change : changes) Redo(stage, change);
    // Counts changes, not findings: a record clamped and then deleted counts twice.
    repairs += changes.size();
    // Appended, so findings from earlier rounds, and whatever the caller already had in the list,
    // are kept.
    if (repaired) repaired->insert(repaired->end(), findings.begin(), findings.end());
  }
  return repairs;
}

}  // namespace quillmere
