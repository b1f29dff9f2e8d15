// Queries on a stage: "foes.kind=2 foes.x>=320", "cells.material=3 cells.slide>0", "bosses". A
// query is evaluated against a stage it never changes and gives the matching records or cells; a
// setting ("foes.kind=5") turns into the changes that store it into every match, as the window
// applies them, or is stored directly for the command line. docs/query.md describes the language.
#pragma once

#include "document/result.h"
#include "document/stage.h"
#include "objects/stage_change.h"
#include "query/query_fields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

enum class CompareOp { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };

// "=", "!=", "<", "<=", ">", ">=".
std::string_view OpText(CompareOp op);

// One term: FIELD OP VALUE. The value is a number (the field's value, sign and all), or for a
// coded field a catalogue name, compared with = and != only.
struct QueryTerm {
  QueryField field;
  CompareOp op = CompareOp::kEqual;
  int64_t number = 0;
  std::optional<std::string> name;
};

struct Query {
  Collection collection = Collection::kFoes;
  std::vector<QueryTerm> terms;  // all must hold; none: every record, or every cell of the map

  // The fields the terms name, each once, in the order first named.
  std::vector<QueryField> NamedFields() const;
};

// Reads a query. Refused with a message naming the part at fault: an empty query, an unknown
// collection or field, a term without an operator or a value, a value that is not a number of the
// field's range nor a name of its catalogue, a name compared with an order, terms of two
// collections.
[[nodiscard]] Result<Query> ParseQuery(std::string_view text);

// Whether item index (a record index, or a cell index map_width x row + column) of the query's
// collection matches. A term on a layer that does not hold the cell does not hold.
bool Matches(const Stage& stage, const Query& query, std::size_t index);

// The items of the query's collection that match, in ascending order.
struct QueryMatches {
  Collection collection = Collection::kFoes;
  std::vector<std::size_t> indexes;
};
QueryMatches FindMatches(const Stage& stage, const Query& query);

// A setting: FIELD=VALUE, a number of the field's range or a name of its catalogue that names one
// code.
struct FieldSetting {
  QueryField field;
  uint32_t bits = 0;                // the bits to store, when name is empty
  std::optional<std::string> name;  // a name whose code follows the record's kind (a variant)
};

// Reads a setting of a field of collection (given with or without the collection: "foes.x=3" or
// "x=3"). Refused with a message naming the part at fault, as ParseQuery, and also for a field
// that cannot be set (a cell's position), a field of another collection, a name that names no code
// or several ("?").
[[nodiscard]] Result<FieldSetting> ParseSetting(std::string_view text, Collection collection);

// The changes that store the setting into every match, to be applied in order as one step: one
// ObjectReplaced for each record whose field changes, one CellsChange for every cell word that
// changes (focused on the first match); none where nothing changes. Refused, with nothing to
// apply, for SubSection 3 records (which the window does not edit) and for a name the catalogue of
// some match's kind does not name, or names twice; the message names the record.
[[nodiscard]] Result<std::vector<StageChange>> SettingChanges(const Stage& stage,
                                                              const QueryMatches& matches,
                                                              const FieldSetting& setting);

// Stores the setting into every match of stage, SubSection 3 records too; the number of records or
// cells whose field changed. Refused as SettingChanges, with the stage as it was.
[[nodiscard]] Result<std::size_t> ApplySetting(Stage& stage, const QueryMatches& matches,
                                               const FieldSetting& setting);

}  // namespace quillmere
