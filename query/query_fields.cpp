/*
 * Resolves the collections and fields a query names, and reads, writes and names their values on a
 * stage. Two constant tables hold the collection words and the bit layout of the cell fields;
 * record fields come from FieldsOf, reached through VisitRecords, which picks the record type for
 * a collection at run time. CollectionNamed and FieldNamed turn text into a QueryField, which
 * ValueOf then reads and StoreBits writes. Catalogues only map a code to a name, so the CodesNamed
 * functions go the other way by trying codes one after another. The only state changed is the
 * Stage given to StoreBits.
 */
#include "query/query_fields.h"

#include "catalogue/catalogues.h"
#include "document/map_cell.h"
#include "document/text_format.h"
#include "fields/record_fields.h"

#include <array>
#include <cinttypes>

namespace quillmere {

namespace {

// Rows are found by using the collection's value as the index, so the table below must stay in the
// order of the Collection enumerators. Six words is the size the fullest row, that of kEps, needs.
struct CollectionRow {
  Collection collection;
  std::array<std::string_view, 6> words;  // the name first; empty words unused
};

// The short English words are those the editor's users say for the kinds; a user who types the
// singular or the plural gets the same collection.
constexpr std::array<CollectionRow, kCollectionCount> kCollections = {{
    {Collection::kFoes, {"foes", "foe"}},
    {Collection::kEps, {"eps", "ep", "gimmicks", "gimmick", "events", "event"}},
    {Collection::kSupplies, {"supplies", "supply", "items", "item"}},
    {Collection::kBosses, {"bosses", "boss"}},
    {Collection::kSpcobjs, {"spcobjs", "spcobj", "specials", "special"}},
    {Collection::kSubSection3, {"subsection3"}},
    {Collection::kCells, {"cells", "cell"}},
}};

// Describes how one cell field is packed. The traits are given in the order width in bits, signed,
// coded, settable.
struct CellFieldRow {
  std::string_view name;
  FieldTraits traits;
  Grid grid;
  int shift;  // where the field's bits begin in its layer's word
};

// In CellField order, because CellRow and BitsOf index it by the enumerator. Four fields share one
// kMap word: 0x010203FE holds shape 1, terrain 2, material 3 and slide 0xFE, which is -2. Column
// and row are computed from the cell index, so their grid and shift are not used to read them.
constexpr std::array<CellFieldRow, kCellFieldCount> kCellFields = {{
    {"column", {32, false, false, false}, Grid::kMap, 0},
    {"row", {32, false, false, false}, Grid::kMap, 0},
    {"shape", {8, false, true, true}, Grid::kMap, 24},
    {"terrain", {8, false, true, true}, Grid::kMap, 16},
    {"material", {8, false, true, true}, Grid::kMap, 8},
    {"slide", {8, true, false, true}, Grid::kMap, 0},
    {"decoration", {32, false, false, true}, Grid::kSubMap0, 0},
    {"foreground", {32, false, false, true}, Grid::kSubMap1, 0},
    {"background", {32, false, false, true}, Grid::kSubMap2, 0},
    {"box", {16, false, true, true}, Grid::kEpMap, 0},
}};

// Stands for kNoBox when showing a value and when looking a name up, so that the displayed text
// can be read back as the same code.
constexpr std::string_view kNoBoxName = "無";

bool IsCells(Collection collection) { return collection == Collection::kCells; }

// Does no range check: field must belong to kCells and hold a valid CellField value.
const CellFieldRow& CellRow(const QueryField& field) {
  return kCellFields[static_cast<std::size_t>(field.field)];
}

// Calls f(kind) with the listed kind (FoeKind{} ... SubSection3Kind{}) of a record collection and
// returns its result; fallback for cells.
template <typename R, typename F>
R VisitRecords(Collection collection, R fallback, F&& f) {
  // R is deduced from fallback, so a caller's lambda must return exactly that type on each of its
  // paths.
  if (IsCells(collection)) return fallback;
  // The collection's value serves as the number of the listed kind, so the record collections and
  // the listed kinds must keep the same order.
  return VisitListedKind(static_cast<int>(collection), std::move(fallback), std::forward<F>(f));
}

// Null for a field number outside the record's table. The pointer outlives the local variable, so
// FieldsOf must refer to storage that persists.
template <typename Record>
const RecordField<Record>* FieldRow(const QueryField& field) {
  const auto fields = FieldsOf<Record>();
  if (field.field < 0 || static_cast<std::size_t>(field.field) >= fields.size()) return nullptr;
  return &fields[static_cast<std::size_t>(field.field)];
}

// Reads the word once and gives it two ways: 0xFFFFFFFF becomes the number -1 in a signed field
// and 4294967295 in an unsigned one. The name is asked of the whole record, since it may depend on
// other fields such as the kind.
template <typename Record>
FieldValue RecordValue(const Record& record, const RecordField<Record>& row) {
  FieldValue value;
  value.bits = WordOf(record, row);
  value.number = row.signed_word ? int64_t{static_cast<int32_t>(value.bits)} : int64_t{value.bits};
  if (row.catalogue_name) value.name = row.catalogue_name(record);
  return value;
}

}  // namespace

// Gives an empty name for fields without a catalogue. kNoBox is tested before the box catalogue is
// consulted.
std::string_view CellCodeName(CellField field, uint32_t bits) {
  switch (field) {
    case CellField::kShape:
      return ShapeCatalogue::Lookup(bits);
    case CellField::kTerrain:
      return TerrainCatalogue::Lookup(bits);
    case CellField::kMaterial:
      return MaterialCatalogue::Lookup(bits);
    case CellField::kBox:
      return bits == kNoBox ? kNoBoxName : BoxCatalogue::Lookup(bits);
    default:
      return {};
  }
}

namespace {

// Null for kEpMap, whose cells LayerWord reads itself before it dereferences this result.
const std::optional<std::vector<uint32_t>>* WordLayer(const Stage& stage, Grid grid) {
  switch (grid) {
    case Grid::kMap:
      return &stage.map_cells;
    case Grid::kSubMap0:
      return &stage.submaps[0].cells;
    case Grid::kSubMap1:
      return &stage.submaps[1].cells;
    case Grid::kSubMap2:
      return &stage.submaps[2].cells;
    case Grid::kEpMap:
      return nullptr;
  }
  return nullptr;
}

// The word of a layer at a cell index below the map's cell count; std::nullopt when the layer does
// not hold it.
std::optional<uint32_t> LayerWord(const Stage& stage, Grid grid, std::size_t index) {
  // A layer can be absent or shorter than the map, so the index is checked against the layer's own
  // size and not the map's.
  if (grid == Grid::kEpMap) {
    if (!stage.epmap_cells || index >= stage.epmap_cells->size()) return std::nullopt;
    return (*stage.epmap_cells)[index];
  }
  const auto& cells = *WordLayer(stage, grid);
  if (!cells || index >= cells->size()) return std::nullopt;
  return (*cells)[index];
}

// The mask is not yet shifted: 8 bits give 0xFF, 16 give 0xFFFF. Width 32 is handled apart because
// shifting a 32-bit value by 32 is undefined.
uint32_t FieldMask(const CellFieldRow& row) {
  return row.traits.bits == 32 ? 0xFFFFFFFFu : (1u << row.traits.bits) - 1;
}

// The name of code for a record field, the other fields of the record as in context.
template <typename Record>
std::string_view NameFor(Record context, const RecordField<Record>& row, uint32_t code) {
  // context is a copy taken by value, so trying a code leaves the caller's record alone.
  SetWord(context, row, code);
  return row.catalogue_name(context);
}

// The record field "kind" of a record type, if it has one.
template <typename Record>
const RecordField<Record>* KindRow() {
  for (const RecordField<Record>& row : FieldsOf<Record>()) {
    if (std::string_view(row.name) == "kind") return &row;
  }
  return nullptr;
}

// Whether the names of a field's codes depend on the record's kind, found by trial: each code
// below kNamedCodeLimit is named for a blank record and again with kinds 1 to 255, and the first
// difference settles it. A field that does not depend on the kind costs the full scan.
template <typename Record>
bool FollowsKind(const RecordField<Record>& row) {
  const RecordField<Record>* kind = KindRow<Record>();
  // The kind field itself is left out: NameFor would overwrite each kind tried with the code, so
  // no difference could show. The test compares addresses, which works because both rows come from
  // the same table.
  if (!row.catalogue_name || !kind || kind == &row) return false;
  Record base{};
  for (uint32_t code = 0; code < kNamedCodeLimit; ++code) {
    const std::string_view name = NameFor(base, row, code);
    for (uint32_t k = 1; k < 256; ++k) {
      Record other{};
      SetWord(other, *kind, k);
      if (NameFor(other, row, code) != name) return true;
    }
  }
  return false;
}

// Gives the codes in ascending order. Several codes can share a name, so a caller needing a single
// code must check the size of the result. Codes from kNamedCodeLimit up are not tried.
template <typename Record>
std::vector<uint32_t> CodesNamedFor(const Record& context, const RecordField<Record>& row,
                                    std::string_view name) {
  std::vector<uint32_t> codes;
  if (!row.catalogue_name) return codes;
  for (uint32_t code = 0; code < kNamedCodeLimit; ++code) {
    if (NameFor(context, row, code) == name) codes.push_back(code);
  }
  return codes;
}

std::vector<uint32_t> CellCodesNamed(CellField field, std::string_view name) {
  std::vector<uint32_t> codes;
  // Shape, terrain and material are 8 bits wide, so 256 covers each of their codes; the 16-bit box
  // field is searched only up to kNamedCodeLimit.
  const uint32_t limit = field == CellField::kBox ? kNamedCodeLimit : 256;
  for (uint32_t code = 0; code < limit; ++code) {
    if (CellCodeName(field, code) == name) codes.push_back(code);
  }
  // kNoBox is added by hand because the loop stops at kNamedCodeLimit. Were it below that limit,
  // it would be listed twice.
  if (field == CellField::kBox && name == kNoBoxName) codes.push_back(kNoBox);
  return codes;
}

}  // namespace

// The first word of a row is the canonical name; the others are accepted on input only.
std::string_view CollectionName(Collection collection) {
  return kCollections[static_cast<std::size_t>(collection)].words[0];
}

std::optional<Collection> CollectionNamed(std::string_view word) {
  // Unused word slots are empty, so without this test an empty word would match the spare slots of
  // the first row and give kFoes.
  if (word.empty()) return std::nullopt;
  for (const CollectionRow& row : kCollections) {
    for (const std::string_view w : row.words) {
      if (w == word) return row.collection;
    }
  }
  return std::nullopt;
}

// Stops at the first empty slot, so a row's words must be filled from the front without gaps. The
// span points into the constant table and stays valid.
std::span<const std::string_view> CollectionWords(Collection collection) {
  const auto& words = kCollections[static_cast<std::size_t>(collection)].words;
  std::size_t count = 0;
  while (count < words.size() && !words[count].empty()) ++count;
  return std::span<const std::string_view>(words.data(), count);
}

// Relies on the record collections having the same values as their tabs. Cells have no tab, so
// CollectionOfTab never gives kCells.
ObjectTab CollectionTab(Collection collection) {
  return IsCells(collection) ? kTabNone : static_cast<ObjectTab>(collection);
}

std::optional<Collection> CollectionOfTab(int tab) {
  if (tab < 0 || tab > kTabSubSection3) return std::nullopt;
  return static_cast<Collection>(tab);
}

// Empty for a record field number out of range, while a cell field number must already be valid.
std::string_view FieldName(const QueryField& field) {
  if (IsCells(field.collection)) return CellRow(field).name;
  return VisitRecords(field.collection, std::string_view(), [&](auto kind) {
    const auto* row = FieldRow<typename decltype(kind)::Record>(field);
    return row ? std::string_view(row->name) : std::string_view();
  });
}

int FieldCount(Collection collection) {
  if (IsCells(collection)) return kCellFieldCount;
  return VisitRecords(collection, 0, [](auto kind) {
    return static_cast<int>(FieldsOf<typename decltype(kind)::Record>().size());
  });
}

// Compares names exactly, case included, and returns the position in the collection's table as the
// field number.
std::optional<QueryField> FieldNamed(Collection collection, std::string_view name) {
  const int count = FieldCount(collection);
  for (int i = 0; i < count; ++i) {
    const QueryField field{collection, i};
    if (FieldName(field) == name) return field;
  }
  return std::nullopt;
}

// For a record field only the signed and coded traits are filled in; the others keep the defaults
// of FieldTraits.
FieldTraits TraitsOf(const QueryField& field) {
  if (IsCells(field.collection)) return CellRow(field).traits;
  return VisitRecords(field.collection, FieldTraits{}, [&](auto kind) {
    FieldTraits traits;
    if (const auto* row = FieldRow<typename decltype(kind)::Record>(field)) {
      traits.is_signed = row->signed_word != nullptr;
      traits.coded = row->catalogue_name != nullptr;
    }
    return traits;
  });
}

std::size_t ItemCount(const Stage& stage, Collection collection) {
  if (IsCells(collection)) {
    // Widened before multiplying: 65536 x 65536 gives 4294967296 here but would wrap to 0 in 32
    // bits. The count comes from the map's dimensions, so it includes cells that a layer does not
    // hold.
    return static_cast<std::size_t>(uint64_t{stage.map_width} * stage.map_height);
  }
  return VisitRecords(collection, std::size_t{0}, [&](auto kind) {
    const auto& records = decltype(kind)::ArrayOf(stage);
    return records ? records->size() : std::size_t{0};
  });
}

// Cells run row by row: with width 20, index 45 is column 5, row 2. A width of 0 returns early to
// avoid dividing by zero; the index is not checked against the height.
CellPosition CellAt(const Stage& stage, std::size_t index) {
  if (stage.map_width == 0) return {};
  return {static_cast<uint32_t>(index % stage.map_width),
          static_cast<uint32_t>(index / stage.map_width)};
}

// std::nullopt means there is no such item or its layer does not hold it, which is distinct from a
// value of 0.
std::optional<FieldValue> ValueOf(const Stage& stage, const QueryField& field, std::size_t index) {
  if (IsCells(field.collection)) {
    if (index >= ItemCount(stage, Collection::kCells)) return std::nullopt;
    const CellFieldRow& row = CellRow(field);
    const auto cell_field = static_cast<CellField>(field.field);
    FieldValue value;
    // Answered before any layer is read, so a position has a value even where the layers are
    // absent.
    if (cell_field == CellField::kColumn || cell_field == CellField::kRow) {
      const CellPosition cell = CellAt(stage, index);
      value.bits = cell_field == CellField::kColumn ? cell.column : cell.row;
      value.number = value.bits;
      return value;
    }
    const std::optional<uint32_t> word = LayerWord(stage, row.grid, index);
    if (!word) return std::nullopt;
    value.bits = (*word >> row.shift) & FieldMask(row);
    // The sign is taken from bit 7, which suits slide, the one signed cell field: 0xFE gives -2. A
    // signed field of another width would need a different cast.
    value.number =
        row.traits.is_signed ? int64_t{static_cast<int8_t>(value.bits)} : int64_t{value.bits};
    if (row.traits.coded) value.name = CellCodeName(cell_field, value.bits);
    return value;
  }
  return VisitRecords(field.collection, std::optional<FieldValue>(), [&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const auto& records = decltype(kind)::ArrayOf(stage);
    const auto* row = FieldRow<Record>(field);
    if (!records || !row || index >= records->size()) return std::optional<FieldValue>();
    return std::optional<FieldValue>(RecordValue((*records)[index], *row));
  });
}

std::string ValueText(const QueryField& field, const FieldValue& value) {
  const FieldTraits traits = TraitsOf(field);
  // Tested before the coded case, so that kNoBox shows as its bare name instead of a catalogue
  // label with the code.
  if (IsCells(field.collection) && static_cast<CellField>(field.field) == CellField::kBox &&
      value.bits == kNoBox) {
    return std::string(kNoBoxName);
  }
  if (traits.coded) return CatalogueLabel(value.bits, value.name);
  if (traits.is_signed) return Format("%" PRId64, value.number);
  // The SubMap words, as the inspector shows them.
  if (IsCells(field.collection) && CellRow(field).traits.bits == 32 &&
      CellRow(field).traits.settable) {
    // The settable test keeps out column and row, which are also 32 bits wide: 31 prints as
    // 0x0000001F for decoration but as 31 for column.
    return Format("0x%08" PRIX32, value.bits);
  }
  return Format("%" PRIu32, value.bits);
}

// Whether some code of the field can bear the name, without a stage at hand. A blank record is
// tried first; only if that fails and names follow the kind are kinds 1 to 255 tried too, which is
// much slower.
bool IsNameOf(const QueryField& field, std::string_view name) {
  if (IsCells(field.collection)) {
    return !CellCodesNamed(static_cast<CellField>(field.field), name).empty();
  }
  return VisitRecords(field.collection, false, [&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const auto* row = FieldRow<Record>(field);
    if (!row || !row->catalogue_name) return false;
    if (!CodesNamedFor(Record{}, *row, name).empty()) return true;
    if (!FollowsKind(*row)) return false;
    // Not null here, because FollowsKind returns true only for a record type that has a kind
    // field.
    const RecordField<Record>* kind_row = KindRow<Record>();
    for (uint32_t k = 1; k < 256; ++k) {
      Record context{};
      SetWord(context, *kind_row, k);
      if (!CodesNamedFor(context, *row, name).empty()) return true;
    }
    return false;
  });
}

bool NamesFollowKind(const QueryField& field) {
  if (IsCells(field.collection)) return false;
  return VisitRecords(field.collection, false, [&](auto kind) {
    const auto* row = FieldRow<typename decltype(kind)::Record>(field);
    return row != nullptr && FollowsKind(*row);
  });
}

// Uses the record at index as context, so a name that depends on the kind resolves for that
// record's own kind. A missing record gives no codes; for cells the index plays no part.
std::vector<uint32_t> CodesNamed(const Stage& stage, const QueryField& field, std::size_t index,
                                 std::string_view name) {
  if (IsCells(field.collection)) return CellCodesNamed(static_cast<CellField>(field.field), name);
  return VisitRecords(field.collection, std::vector<uint32_t>(), [&](auto kind) {
    const auto& records = decltype(kind)::ArrayOf(stage);
    const auto* row = FieldRow<typename decltype(kind)::Record>(field);
    if (!records || !row || index >= records->size()) return std::vector<uint32_t>();
    return CodesNamedFor((*records)[index], *row, name);
  });
}

// Resolves against a blank record, so where NamesFollowKind holds, the result is right only for a
// blank record's kind and the overload taking a stage is needed.
std::vector<uint32_t> CodesNamed(const QueryField& field, std::string_view name) {
  if (IsCells(field.collection)) return CellCodesNamed(static_cast<CellField>(field.field), name);
  return VisitRecords(field.collection, std::vector<uint32_t>(), [&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const auto* row = FieldRow<Record>(field);
    if (!row) return std::vector<uint32_t>();
    return CodesNamedFor(Record{}, *row, name);
  });
}

// The mask is unshifted and is 0 for column and row, which marks them as having no bits to store.
CellFieldBits BitsOf(CellField field) {
  const CellFieldRow& row = kCellFields[static_cast<std::size_t>(field)];
  return {row.grid, row.shift, row.traits.settable ? FieldMask(row) : 0};
}

// Replaces only the field's own bits and drops excess high ones, so neighbouring fields survive:
// material 0x1AB put into 0x01020304 gives 0x0102AB04. A field that is not settable leaves the
// word unchanged.
uint32_t WordWithField(CellField field, uint32_t word, uint32_t bits) {
  const CellFieldRow& row = kCellFields[static_cast<std::size_t>(field)];
  if (!row.traits.settable) return word;
  const uint32_t mask = FieldMask(row) << row.shift;
  return (word & ~mask) | ((bits << row.shift) & mask);
}

// False means nothing could be stored: no such item, no layer holding it, or a field that is not
// settable. For a record, true says the word was written, even if it already had that value.
bool StoreBits(Stage& stage, const QueryField& field, std::size_t index, uint32_t bits) {
  if (IsCells(field.collection)) {
    const auto cell_field = static_cast<CellField>(field.field);
    if (!TraitsOf(field).settable || index >= ItemCount(stage, Collection::kCells)) return false;
    const Grid grid = GridOf(cell_field);
    // The whole word is read first because WriteCell takes a full word, and the other fields
    // packed in it must be kept.
    const std::optional<uint32_t> word = LayerWord(stage, grid, index);
    if (!word) return false;
    const CellPosition cell = CellAt(stage, index);
    return WriteCell(stage, grid, cell.column, cell.row, WordWithField(cell_field, *word, bits));
  }
  return VisitRecords(field.collection, false, [&](auto kind) {
    auto& records = decltype(kind)::ArrayOf(stage);
    const auto* row = FieldRow<typename decltype(kind)::Record>(field);
    if (!records || !row || index >= records->size()) return false;
    SetWord((*records)[index], *row, bits);
    return true;
  });
}

}  // namespace quillmere
