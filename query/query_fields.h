// What a query can name: the stage's collections (its record arrays by their JSON keys, and the
// map's cells) and each one's fields, with how a field's value is read from a record or a cell.
#pragma once

#include "document/cell_position.h"
#include "document/object_kinds.h"
#include "document/stage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The collections, named as the JSON form names the record arrays; cells are the map's cells with
// what every layer holds at them.
enum class Collection { kFoes, kEps, kSupplies, kBosses, kSpcobjs, kSubSection3, kCells };
inline constexpr int kCollectionCount = 7;

// "foes", "eps", "supplies", "bosses", "spcobjs", "subsection3" or "cells".
std::string_view CollectionName(Collection collection);

// The collection a word names: its own name, or one of the short English words a user says for it
// (foe, gimmick, event, item, boss, special, cell; singular or plural). Case matters.
std::optional<Collection> CollectionNamed(std::string_view word);

// Every word CollectionNamed takes for a collection, its own name first.
std::span<const std::string_view> CollectionWords(Collection collection);

// The object tab of a record collection (kTabSubSection3 for subsection3); kTabNone for cells.
ObjectTab CollectionTab(Collection collection);
// The collection of an object tab 0..5.
std::optional<Collection> CollectionOfTab(int tab);

// The fields of a cell: its position and what the inspector shows of it. The map word's four
// fields, the three SubMap words, the EpMap's box.
enum class CellField : int {
  kColumn,
  kRow,  // counted from the bottom row, 0
  kShape,
  kTerrain,
  kMaterial,
  kSlide,       // the slide speed, a signed byte
  kDecoration,  // SubMap0
  kForeground,  // SubMap1
  kBackground,  // SubMap2
  kBox,         // the EpMap word; 0xFFFF no box
};
inline constexpr int kCellFieldCount = 10;

// One field of a collection: for records its place in the record's field table (FieldsOf), for
// cells a CellField.
struct QueryField {
  Collection collection = Collection::kFoes;
  int field = 0;

  bool operator==(const QueryField&) const = default;
};

// The field's name: the JSON form's name of a record field ("kind", "behaviour_set", "x8"), the
// cell field's ("shape", "slide", "box").
std::string_view FieldName(const QueryField& field);
// The fields of a collection, in the record's word order (cells: CellField order).
int FieldCount(Collection collection);
// The field of a collection with this name (case matters), or std::nullopt.
std::optional<QueryField> FieldNamed(Collection collection, std::string_view name);

// What a field holds: the width of its bits, whether they are read as a signed number, whether a
// catalogue names its codes, and whether it can be set (a cell's position cannot).
struct FieldTraits {
  int bits = 32;  // 8, 16 or 32
  bool is_signed = false;
  bool coded = false;
  bool settable = true;
};
FieldTraits TraitsOf(const QueryField& field);

// The value of a field of one record or cell, as a query compares it.
struct FieldValue {
  int64_t number = 0;     // the value: signed fields sign-extended, the others as unsigned
  uint32_t bits = 0;      // the field's bits as stored
  std::string_view name;  // a coded field's catalogue name ("?" for a code without one); the box
                          // 0xFFFF is "無" as the inspector shows it
};

// The number of records of a record collection (0 for an absent array), or of cells of the map.
std::size_t ItemCount(const Stage& stage, Collection collection);

// The cell of a cell index: map_width x row + column.
CellPosition CellAt(const Stage& stage, std::size_t index);

// The value of a field of item index of its collection (a record's index, or a cell index below
// ItemCount). std::nullopt when there is no such item or the cell's layer does not hold the cell
// (a layer smaller than the map).
std::optional<FieldValue> ValueOf(const Stage& stage, const QueryField& field, std::size_t index);

// The value as the list or the inspector shows it: a coded field as "%u - [%s]" (the box 0xFFFF as
// "無"), a signed field in signed decimal, a SubMap word as "0x%08X", any other in decimal.
std::string ValueText(const QueryField& field, const FieldValue& value);

// The name a coded cell field gives its bits, as the inspector shows it (the box 0xFFFF "無");
// empty for the other cell fields.
std::string_view CellCodeName(CellField field, uint32_t bits);

// Codes from 0 to kNamedCodeLimit - 1 are looked up when a name is turned into codes; every
// catalogue gives any code at or above it the name "?".
inline constexpr uint32_t kNamedCodeLimit = 1024;

// Whether name is the catalogue name of some code of a coded field, for any record (a supply's
// variant is named by the item kind: a name of any kind's list counts).
bool IsNameOf(const QueryField& field, std::string_view name);

// Whether the names of a coded field's codes follow the record's kind (a supply's variant).
bool NamesFollowKind(const QueryField& field);

// The codes below kNamedCodeLimit whose name is name for the field of item index (whose kind
// picks the catalogue where NamesFollowKind), in ascending order; for the box, 0xFFFF for "無".
std::vector<uint32_t> CodesNamed(const Stage& stage, const QueryField& field, std::size_t index,
                                 std::string_view name);

// The same for a record whose other fields are all 0 (or a cell): what a name means for a field
// whose names do not follow the kind.
std::vector<uint32_t> CodesNamed(const QueryField& field, std::string_view name);

// Where a cell field's bits lie: its layer (the position's fields: the map, with no bits), and the
// bits' place and width in that layer's word.
struct CellFieldBits {
  Grid grid = Grid::kMap;
  int shift = 0;
  uint32_t mask = 0;  // of the field's bits before the shift
};
CellFieldBits BitsOf(CellField field);
inline Grid GridOf(CellField field) { return BitsOf(field).grid; }
// A word of the field's layer with the field's bits put in place of the old ones (the position's
// fields leave it as it is).
uint32_t WordWithField(CellField field, uint32_t word, uint32_t bits);

// Stores bits into a field of item index: the record's word (a signed field's two's complement), or
// a cell field's bits of its layer's word (the map word's byte, a SubMap word, the box). False when
// there is no such item, the layer does not hold the cell, or the field cannot be set.
[[nodiscard]] bool StoreBits(Stage& stage, const QueryField& field, std::size_t index,
                             uint32_t bits);

}  // namespace quillmere
