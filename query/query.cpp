/*
 * Reads queries and field settings from text, finds the items of a stage that match, and works out
 * or makes the changes a setting asks for. ParseQuery splits the text into words, joins them into
 * terms and checks each against the collections, fields and value ranges; FindMatches then runs
 * the terms over the cells or records. A setting is read for the collection of the matches, and
 * its value is turned into one bit pattern per match before anything is stored. Bad input comes
 * back as an error carrying the facts of the refusal, with a byte position where one is known.
 */
#include "query/query.h"

#include "document/object_kinds.h"
#include "document/text_format.h"
#include "fields/record_fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cinttypes>
#include <map>
#include <utility>
#include <variant>

namespace quillmere {

namespace {

// Facts that a caller does not name keep their defaults, so each refusal lists only those that
// apply to it.
Error Refused(QueryFacts facts) {
  return Error{.kind = ErrorKind::kQueryRefused, .query = std::move(facts)};
}

// --- Reading -------------------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// '!' counts even alone, so "foes.x!5" is cut at the '!' and refused as an unknown operator, not
// as an unknown field.
bool IsOpChar(char c) { return c == '=' || c == '!' || c == '<' || c == '>'; }

// A word or a term of a query, with the bytes of the query where it begins and where each word
// joined to it begins.
struct Word {
  std::string text;
  std::size_t start = 0;
  // The words joined after the first: where each begins in text, and in the query.
  std::vector<std::pair<std::size_t, std::size_t>> joined{};

  // The byte of the query that byte at of text was.
  std::size_t PositionOf(std::size_t at) const {
    // Finds the last joined word beginning at or before the byte and counts on from there. "foes.x
    // >= 320" becomes "foes.x>=320" with joins (6, 7) and (8, 10), so byte 8 of the text, the '3',
    // is byte 10 of the query.
    std::size_t from = 0;
    std::size_t position = start;
    for (const auto& [in_text, in_query] : joined) {
      if (in_text > at) break;
      from = in_text;
      position = in_query;
    }
    return position + (at - from);
  }
};

// The words of a query: runs of characters between blanks, a double-quoted part kept whole with
// its quotes.
Result<std::vector<Word>> SplitWords(std::string_view text) {
  std::vector<Word> words;
  Word word;
  bool quoted = false;
  std::size_t quote = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A quote may open in the middle of a word, so a name with blanks stays joined to its field
    // and operator.
    if (c == '"') {
      quoted = !quoted;
      // Kept for the refusal, which points at the opening quote and not at the end of the text.
      if (quoted) quote = i;
    }
    if (!quoted && IsBlank(c)) {
      // A run of several blanks adds no empty words, and JoinTerms relies on that when it looks at
      // a word's first character.
      if (in_word) words.push_back(std::move(word));
      word = Word{};
      in_word = false;
      continue;
    }
    if (!in_word) word.start = i;
    word.text += c;
    in_word = true;
  }
  // Checked before the last word is added, as an open quote has swallowed the rest of the query.
  if (quoted) return Refused({.refusal = QueryRefusal::kUnclosedQuote, .position = quote});
  if (in_word) words.push_back(std::move(word));
  return words;
}

// Where a term's operator begins, outside quotes; npos for none.
std::size_t OpPosition(std::string_view term) {
  // Operator characters inside quotes belong to a name, so they are passed over.
  bool quoted = false;
  for (std::size_t i = 0; i < term.size(); ++i) {
    if (term[i] == '"') quoted = !quoted;
    if (!quoted && IsOpChar(term[i])) return i;
  }
  return std::string_view::npos;
}

// The terms of a query's words: an operator may stand apart from its field and its value
// ("foes.x >= 320"), so a word without one takes the next word when that begins with one, and a
// word that ends with its operator takes the next word as its value.
std::vector<Word> JoinTerms(const std::vector<Word>& words) {
  // Makes at most two joins per term: an operator to a field, then a value to an operator. A word
  // that already holds its value, such as "foes.x>=320", is taken as it is.
  std::vector<Word> terms;
  for (std::size_t i = 0; i < words.size();) {
    Word term = words[i++];
    const auto join = [&] {
      // Noted before the text grows, so the pair holds the byte where the new word will begin.
      term.joined.emplace_back(term.text.size(), words[i].start);
      term.text += words[i++].text;
    };
    if (OpPosition(term.text) == std::string::npos && i < words.size() &&
        IsOpChar(words[i].text[0])) {
      join();
    }
    const std::size_t op = OpPosition(term.text);
    // When the query ends in an operator there is no word left to take; ReadQueryTerm then refuses
    // the term for want of a value.
    if (op != std::string::npos && i < words.size()) {
      std::size_t end = op;
      while (end < term.text.size() && IsOpChar(term.text[end])) ++end;
      // The next word is taken only when nothing follows the operator: "foes.x>=" takes "320",
      // while "foes.x>=3" does not.
      if (end == term.text.size()) join();
    }
    terms.push_back(std::move(term));
  }
  return terms;
}

// Given with a refusal, so that the message can name the choices.
std::vector<std::string> CollectionList() {
  std::vector<std::string> names;
  for (int c = 0; c < kCollectionCount; ++c) {
    names.emplace_back(CollectionName(Collection(c)));
  }
  return names;
}

std::vector<std::string> FieldList(Collection collection) {
  std::vector<std::string> names;
  for (int f = 0; f < FieldCount(collection); ++f) {
    names.emplace_back(FieldName({collection, f}));
  }
  return names;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed because std::tolower is undefined for negative char values.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A collection's word, which begins at the byte start of the query.
Result<Collection> ReadCollection(std::string_view word, std::size_t start) {
  // Only the exact spelling is accepted. The search without regard to case serves to tell a mere
  // slip of case, for which the right name can be offered, from an unknown word.
  if (const auto collection = CollectionNamed(word)) return *collection;
  for (int c = 0; c < kCollectionCount; ++c) {
    for (const std::string_view w : CollectionWords(Collection(c))) {
      if (EqualIgnoringCase(w, word)) {
        return Refused({.refusal = QueryRefusal::kCollectionCase,
                        .position = start,
                        .text = std::string(word),
                        .meant = std::string(CollectionName(Collection(c)))});
      }
    }
  }
  return Refused({.refusal = QueryRefusal::kUnknownCollection,
                  .position = start,
                  .text = std::string(word),
                  .names = CollectionList()});
}

// COLLECTION.FIELD, which begins at the byte start of the query; with a collection given, a FIELD
// alone or of that collection is taken too.
Result<QueryField> ReadField(std::string_view field_text, std::size_t start,
                             std::optional<Collection> given = {}) {
  // The first dot divides the text, so any later dot counts as part of the field's name.
  const std::size_t dot = field_text.find('.');
  Collection collection;
  std::string_view name;
  if (dot == std::string_view::npos) {
    if (!given) {
      return Refused({.refusal = QueryRefusal::kNoCollection,
                      .position = start,
                      .text = std::string(field_text)});
    }
    collection = *given;
    name = field_text;
  } else {
    const Result<Collection> named = ReadCollection(field_text.substr(0, dot), start);
    if (!named) return named.error();
    collection = *named;
    name = field_text.substr(dot + 1);
    // A field of another collection is refused even when it exists there, since the caller works
    // on the given one.
    if (given && collection != *given) {
      return Refused({.refusal = QueryRefusal::kFieldOfOther,
                      .position = start,
                      .text = std::string(field_text),
                      .collection = std::string(CollectionName(collection)),
                      .meant = std::string(CollectionName(*given))});
    }
  }
  // As with collections, the exact name is tried first, and a name that differs only in case is
  // refused with the right one in meant.
  if (const auto field = FieldNamed(collection, name)) return *field;
  const std::string full = std::string(CollectionName(collection)) + "." + std::string(name);
  for (int f = 0; f < FieldCount(collection); ++f) {
    if (EqualIgnoringCase(FieldName({collection, f}), name)) {
      return Refused({.refusal = QueryRefusal::kFieldCase,
                      .position = start,
                      .text = std::string(field_text),
                      .field = full,
                      .meant = std::string(CollectionName(collection)) + "." +
                               std::string(FieldName({collection, f}))});
    }
  }
  return Refused({.refusal = QueryRefusal::kUnknownField,
                  .position = start,
                  .text = std::string(field_text),
                  .field = full,
                  .collection = std::string(CollectionName(collection)),
                  .names = FieldList(collection)});
}

std::string FullName(const QueryField& field) {
  return std::string(CollectionName(field.collection)) + "." + std::string(FieldName(field));
}

// The range of a field's values, and of the bits its hexadecimal form spells.
struct Range {
  // Held in 64 bits so that the whole range of both signed and unsigned 32-bit fields fits.
  int64_t low;
  int64_t high;
  uint32_t mask;
};
Range RangeOf(const FieldTraits& traits) {
  // A shift by 32 would be undefined for a 32-bit type, so the full width has its own case.
  const uint32_t mask = traits.bits == 32 ? 0xFFFFFFFFu : (1u << traits.bits) - 1;
  if (traits.is_signed) {
    // A signed field of 8 bits gives -128 to 127 with the mask 0xFF, where an unsigned one gives 0
    // to 255.
    const int64_t half = int64_t{1} << (traits.bits - 1);
    return {-half, half - 1, mask};
  }
  return {0, int64_t{mask}, mask};
}

// A whole number as written: an optional sign and decimal digits, or 0x and hexadecimal digits.
// std::nullopt when the text is not one; a number too long for 64 bits reads as the largest.
struct Written {
  int64_t value;
  bool hex;
};
std::optional<Written> ReadWritten(std::string_view text) {
  bool negative = false;
  bool hex = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // A minus sign rules out the hexadecimal form, so "-0x10" is no number, while "+0x10" is. The
  // length test leaves a bare "0x" to the decimal reading, which stops at the 'x'.
  if (!negative && text.size() - i > 2 && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Reached by an empty text or a lone sign.
  if (i == text.size()) return std::nullopt;
  constexpr int64_t kTooLarge = int64_t{1} << 40;  // beyond every field's range
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Held at the cap after every digit, so the product cannot overflow however long the text is.
    // The cap lies above the largest 32-bit value, so the range check still refuses such a number.
    value = std::min(kTooLarge, value * (hex ? 16 : 10) + digit);
  }
  return Written{negative ? -value : value, hex};
}

// A value as a number of the field's range, or as a name of its catalogue.
struct ReadValue {
  // number is what a query compares and bits what a setting stores. With a name, both stay 0 and
  // the name decides.
  int64_t number = 0;
  uint32_t bits = 0;
  std::optional<std::string> name;
};
// A value, which begins at the byte start of the query.
Result<ReadValue> ReadFieldValue(const QueryField& field, std::string_view text,
                                 std::size_t start) {
  const FieldTraits traits = TraitsOf(field);
  const auto bad = [&] {
    const Range range = RangeOf(traits);
    return Refused({.refusal = QueryRefusal::kValueOutOfRange,
                    .position = start,
                    .text = std::string(text),
                    .field = FullName(field),
                    .low = range.low,
                    .high = range.high,
                    .mask = range.mask,
                    .coded = traits.coded});
  };
  // Quotes make a value a name even when it looks like a number: "5" in quotes is looked up in the
  // catalogue, while a bare 5 is read as a number.
  const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
  if (!quoted) {
    if (const auto written = ReadWritten(text)) {
      const Range range = RangeOf(traits);
      ReadValue value;
      if (written->hex) {
        // Hexadecimal spells the field's bits, so it is held to the mask and not to the signed
        // range.
        if (written->value > int64_t{range.mask}) {
          return bad();
        }
        value.bits = static_cast<uint32_t>(written->value);
        value.number = value.bits;
        // Turns the bits into the signed value: for 8 bits, 0xFF is 255, above 127, and becomes
        // 255 - 256 = -1.
        if (traits.is_signed && value.number > range.high) value.number -= int64_t{range.mask} + 1;
      } else {
        if (written->value < range.low || written->value > range.high) {
          return bad();
        }
        value.number = written->value;
        // The other way round: -1 in an 8-bit field is stored as 0xFF, so both spellings give the
        // same number and bits.
        value.bits = static_cast<uint32_t>(written->value) & range.mask;
      }
      return value;
    }
  }
  const std::string_view name = quoted ? text.substr(1, text.size() - 2) : text;
  // Once an outer pair is taken off, any quote still left has no meaning in a name.
  if (name.find('"') != std::string_view::npos) {
    return Refused({.refusal = QueryRefusal::kQuoteInValue,
                    .position = start,
                    .text = std::string(text),
                    .field = FullName(field)});
  }
  // A word given to a field without a catalogue is refused in the same way as a number out of
  // range; the coded fact tells the two sorts of field apart.
  if (!traits.coded || !IsNameOf(field, name)) return bad();
  ReadValue value;
  value.name = std::string(name);
  return value;
}

struct OpRow {
  std::string_view text;
  CompareOp op;
};
// Longer operators first; "==" is taken for "=".
constexpr std::array<OpRow, 7> kOps = {{
    {"==", CompareOp::kEqual},
    {"!=", CompareOp::kNotEqual},
    {"<=", CompareOp::kLessEqual},
    {">=", CompareOp::kGreaterEqual},
    {"=", CompareOp::kEqual},
    {"<", CompareOp::kLess},
    {">", CompareOp::kGreater},
}};

struct ReadTerm {
  // A bare collection sets no condition but still says which collection the query is about.
  std::optional<QueryTerm> term;  // std::nullopt: a bare collection
  Collection collection;
};

Result<ReadTerm> ReadQueryTerm(const Word& term_word) {
  const std::string_view text = term_word.text;
  const std::size_t start = term_word.start;
  const auto refused = [&](QueryRefusal refusal) {
    return Refused({.refusal = refusal, .position = start, .text = std::string(text)});
  };
  const std::size_t at = OpPosition(text);
  if (at == std::string_view::npos) {
    if (text.find('.') != std::string_view::npos) {
      // The field is read first so that a wrong name is reported before the missing operator.
      const Result<QueryField> field = ReadField(text, start);
      if (!field) return field.error();
      return refused(QueryRefusal::kNoOperator);
    }
    const Result<Collection> collection = ReadCollection(text, start);
    if (!collection) return collection.error();
    return ReadTerm{std::nullopt, *collection};
  }
  const Result<QueryField> field = ReadField(text.substr(0, at), start);
  if (!field) return field.error();
  const std::string_view rest = text.substr(at);
  const OpRow* op = nullptr;
  for (const OpRow& row : kOps) {
    // The order of the table matters: were "<" tried before "<=", "<=5" would leave "=5" as its
    // value.
    if (rest.starts_with(row.text)) {
      op = &row;
      break;
    }
  }
  // Refuses an operator run that is longer than a known operator: "=<5" begins with "=" but goes
  // on with '<'. A lone '!' matches no row and leaves op null.
  if (!op || (rest.size() > op->text.size() && IsOpChar(rest[op->text.size()]))) {
    return refused(QueryRefusal::kUnknownOperator);
  }
  const std::string_view value_text = rest.substr(op->text.size());
  if (value_text.empty()) return refused(QueryRefusal::kNoValue);
  // PositionOf leads back to the query, so the refusal points at the value even when it stood
  // apart from its operator.
  Result<ReadValue> value =
      ReadFieldValue(*field, value_text, term_word.PositionOf(at + op->text.size()));
  if (!value) return value.error();
  // Names have no order, so they go only with equal and not equal. The name branches of the
  // matching code rely on this and treat every operator other than kEqual as not equal.
  if (value->name && op->op != CompareOp::kEqual && op->op != CompareOp::kNotEqual) {
    return refused(QueryRefusal::kNameWithOrder);
  }
  QueryTerm term{*field, op->op, value->number, std::move(value->name)};
  return ReadTerm{std::move(term), field->collection};
}

// --- Evaluating ----------------------------------------------------------------------------------

bool Compare(int64_t a, CompareOp op, int64_t b) {
  // Both sides are 64-bit, so signed and unsigned 32-bit fields compare by value and not by bit
  // pattern.
  switch (op) {
    case CompareOp::kEqual:
      return a == b;
    case CompareOp::kNotEqual:
      return a != b;
    case CompareOp::kLess:
      return a < b;
    case CompareOp::kLessEqual:
      return a <= b;
    case CompareOp::kGreater:
      return a > b;
    case CompareOp::kGreaterEqual:
      return a >= b;
  }
  return false;
}

bool TermHolds(const QueryTerm& term, const FieldValue& value) {
  // The outer comparison turns the result round for not equal: a differing name gives false ==
  // false, which holds.
  if (term.name) return (value.name == *term.name) == (term.op == CompareOp::kEqual);
  return Compare(value.number, term.op, term.number);
}

template <typename Record>
struct RecordTerm {
  const RecordField<Record>* row;
  // Points into the query, which must outlive the terms made from it.
  const QueryTerm* term;
};

template <typename Record>
std::vector<RecordTerm<Record>> RecordTerms(const Query& query) {
  std::vector<RecordTerm<Record>> terms;
  const auto rows = FieldsOf<Record>();
  for (const QueryTerm& term : query.terms) {
    // A field's number is its row in the record type's table, so the query must be on this type's
    // collection. ParseQuery sees to that by letting one collection into a query.
    terms.push_back({&rows[static_cast<std::size_t>(term.field.field)], &term});
  }
  return terms;
}

template <typename Record>
bool RecordMatches(const Record& record, const std::vector<RecordTerm<Record>>& terms) {
  // All terms must hold, so without terms every record matches.
  for (const RecordTerm<Record>& t : terms) {
    const uint32_t bits = WordOf(record, *t.row);
    if (t.term->name) {
      // The name is asked of the record and not of the code alone, since the catalogue used may
      // depend on the record.
      if ((t.row->catalogue_name(record) == *t.term->name) != (t.term->op == CompareOp::kEqual)) {
        return false;
      }
      continue;
    }
    // The same word reads differently by field: 0xFFFFFFFF is -1 when signed and 4294967295 when
    // not.
    const int64_t number = t.row->signed_word ? int64_t{static_cast<int32_t>(bits)} : int64_t{bits};
    if (!Compare(number, t.term->op, t.term->number)) return false;
  }
  return true;
}

// A cell term with its layer and bits found once: the test of one cell is then a load, a shift and
// a compare (or a look-up of whether a code's name is the term's).
struct CellTerm {
  CellField field;
  CompareOp op;
  int64_t number;
  const uint32_t* words = nullptr;  // the map's or a SubMap's words
  const uint16_t* boxes = nullptr;  // the EpMap's
  std::size_t size = 0;             // how many cells the layer holds
  int shift = 0;
  uint32_t mask = 0;
  bool is_signed = false;
  std::vector<bool> name_holds;  // by code, for a name
};

std::vector<CellTerm> CellTerms(const Stage& stage, const Query& query) {
  std::vector<CellTerm> terms;
  for (const QueryTerm& term : query.terms) {
    CellTerm t;
    t.field = static_cast<CellField>(term.field.field);
    t.op = term.op;
    t.number = term.number;
    // Layer, mask and shift are fixed for the whole search, so they are looked up here and not
    // once per cell.
    const CellFieldBits place = BitsOf(t.field);
    t.mask = place.mask;
    t.is_signed = TraitsOf(term.field).is_signed;
    t.shift = place.shift;
    const Grid grid = place.grid;
    if (grid == Grid::kEpMap) {
      // A layer the stage lacks leaves size at 0, and CellMatches then lets no cell pass a term on
      // it.
      if (stage.epmap_cells) {
        t.boxes = stage.epmap_cells->data();
        t.size = stage.epmap_cells->size();
      }
    } else {
      // The map comes first among the grids and the SubMaps follow it, hence the subtraction of 1
      // for their index.
      const std::optional<std::vector<uint32_t>>& cells =
          grid == Grid::kMap ? stage.map_cells
                             : stage.submaps[static_cast<std::size_t>(grid) - 1].cells;
      if (cells) {
        t.words = cells->data();
        t.size = cells->size();
      }
    }
    if (term.name) {
      // Every code of the field's width, so that "?" holds for each code beyond the catalogue.
      t.name_holds.resize(std::size_t{t.mask} + 1);
      for (uint32_t code = 0; code <= t.mask; ++code) {
        t.name_holds[code] =
            (CellCodeName(t.field, code) == *term.name) == (term.op == CompareOp::kEqual);
      }
    }
    terms.push_back(std::move(t));
  }
  return terms;
}

bool CellMatches(const std::vector<CellTerm>& terms, std::size_t index, uint32_t column,
                 uint32_t row) {
  for (const CellTerm& t : terms) {
    int64_t number;
    uint32_t bits;
    // Column and row come from the position and not from a layer, so these terms work even on
    // cells no layer holds.
    if (t.field == CellField::kColumn || t.field == CellField::kRow) {
      bits = t.field == CellField::kColumn ? column : row;
      number = bits;
    } else {
      // A cell the layer does not reach fails every term on it, "not equal" included.
      if (index >= t.size) return false;
      const uint32_t word = t.boxes ? t.boxes[index] : t.words[index];
      bits = (word >> t.shift) & t.mask;
      // Widens through int8_t, so the bits 0xFF of a signed field give -1.
      number = t.is_signed ? int64_t{static_cast<int8_t>(bits)} : int64_t{bits};
    }
    // A filled table marks a name term. Its size is mask + 1, so the masked bits always lie within
    // it.
    if (!t.name_holds.empty()) {
      if (!t.name_holds[bits]) return false;
    } else if (!Compare(number, t.op, t.number)) {
      return false;
    }
  }
  return true;
}

// --- Setting -------------------------------------------------------------------------------------

std::string ItemText(const Stage& stage, Collection collection, std::size_t index) {
  if (collection == Collection::kCells) {
    const CellPosition cell = CellAt(stage, index);
    return Format("cells(%" PRIu32 ",%" PRIu32 ")", cell.column, cell.row);
  }
  // The name is copied to a string because %s needs a closing zero byte, which a string_view does
  // not promise.
  return Format("%s[%zu]", std::string(CollectionName(collection)).c_str(), index);
}

std::vector<std::string> CodeList(const std::vector<uint32_t>& codes) {
  std::vector<std::string> names;
  for (const uint32_t code : codes) names.push_back(Format("%" PRIu32, code));
  return names;
}

// The bits the setting stores into each match, in the order of the matches.
Result<std::vector<uint32_t>> BitsForMatches(const Stage& stage, const QueryMatches& matches,
                                             const FieldSetting& setting) {
  // Starts with the setting's own bits for every match, which is already the answer when the value
  // was a number or was settled to one code by ParseSetting.
  std::vector<uint32_t> bits(matches.indexes.size(), setting.bits);
  if (!setting.name) return bits;
  // The codes a name gives follow the record's kind: found once per kind.
  const std::optional<QueryField> kind_field = FieldNamed(setting.field.collection, "kind");
  std::map<uint32_t, std::vector<uint32_t>> codes_by_kind;
  for (std::size_t m = 0; m < matches.indexes.size(); ++m) {
    const std::size_t index = matches.indexes[m];
    const std::optional<FieldValue> kind =
        kind_field ? ValueOf(stage, *kind_field, index) : std::nullopt;
    // Collections without a kind field share the key 0, so their codes are looked up once for all
    // matches.
    const uint32_t key = kind ? kind->bits : 0;
    auto found = codes_by_kind.find(key);
    if (found == codes_by_kind.end()) {
      found =
          codes_by_kind.emplace(key, CodesNamed(stage, setting.field, index, *setting.name)).first;
    }
    const std::vector<uint32_t>& codes = found->second;
    const std::string where = ItemText(stage, setting.field.collection, index);
    // One match that cannot take the name refuses the whole setting, and both callers ask for the
    // bits before they change anything.
    if (codes.empty()) {
      return Refused({.refusal = QueryRefusal::kNoCodeNamedForKind,
                      .field = FullName(setting.field),
                      .name = *setting.name,
                      .item = where,
                      .kind = key});
    }
    // A name shared by several codes does not say which to store, so the codes are listed for the
    // user to choose from.
    if (codes.size() > 1) {
      return Refused({.refusal = QueryRefusal::kSeveralCodesForKind,
                      .field = FullName(setting.field),
                      .name = *setting.name,
                      .item = where,
                      .names = CodeList(codes)});
    }
    bits[m] = codes[0];
  }
  return bits;
}

}  // namespace

std::string_view OpText(CompareOp op) {
  switch (op) {
    case CompareOp::kEqual:
      return "=";
    case CompareOp::kNotEqual:
      return "!=";
    case CompareOp::kLess:
      return "<";
    case CompareOp::kLessEqual:
      return "<=";
    case CompareOp::kGreater:
      return ">";
    case CompareOp::kGreaterEqual:
      return ">=";
  }
  return "=";
}

// Each field appears once, in the order of first mention: terms on x, y and x again give x and y.
std::vector<QueryField> Query::NamedFields() const {
  std::vector<QueryField> fields;
  for (const QueryTerm& term : terms) {
    if (std::find(fields.begin(), fields.end(), term.field) == fields.end()) {
      fields.push_back(term.field);
    }
  }
  return fields;
}

Result<Query> ParseQuery(std::string_view text) {
  Result<std::vector<Word>> words = SplitWords(text);
  if (!words) return words.error();
  // Also true of a text of blanks alone.
  if (words->empty()) {
    return Refused({.refusal = QueryRefusal::kEmptyQuery, .names = CollectionList()});
  }
  Query query;
  std::optional<Collection> collection;
  for (const Word& term_text : JoinTerms(*words)) {
    Result<ReadTerm> term = ReadQueryTerm(term_text);
    if (!term) return term.error();
    // All terms must be on the same collection, as the matches are indexes into a single one. A
    // bare collection takes part in this check too.
    if (collection && *collection != term->collection) {
      return Refused({.refusal = QueryRefusal::kTwoCollections,
                      .position = term_text.start,
                      .text = term_text.text,
                      .collection = std::string(CollectionName(*collection)),
                      .meant = std::string(CollectionName(term->collection))});
    }
    collection = term->collection;
    // A bare collection adds no term, so a query of that alone matches every item.
    if (term->term) query.terms.push_back(std::move(*term->term));
  }
  // Set by now: there is at least one word, so at least one term was read.
  query.collection = *collection;
  return query;
}

// Tests a single item by reading each value anew, where FindMatches prepares its terms once for a
// whole search. A value that cannot be read counts as no match.
bool Matches(const Stage& stage, const Query& query, std::size_t index) {
  if (index >= ItemCount(stage, query.collection)) return false;
  for (const QueryTerm& term : query.terms) {
    const std::optional<FieldValue> value = ValueOf(stage, term.field, index);
    if (!value || !TermHolds(term, *value)) return false;
  }
  return true;
}

QueryMatches FindMatches(const Stage& stage, const Query& query) {
  QueryMatches matches;
  matches.collection = query.collection;
  if (query.collection == Collection::kCells) {
    const std::vector<CellTerm> terms = CellTerms(stage, query);
    std::size_t index = 0;
    // The index runs with the cells row by row, so the matches come out in rising order, which
    // MatchMarks needs for its binary search.
    for (uint32_t row = 0; row < stage.map_height; ++row) {
      for (uint32_t column = 0; column < stage.map_width; ++column, ++index) {
        if (CellMatches(terms, index, column, row)) matches.indexes.push_back(index);
      }
    }
    return matches;
  }
  VisitListedKind(CollectionTab(query.collection), 0, [&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const auto& records = decltype(kind)::ArrayOf(stage);
    // A stage without this array has no matches, which is not an error.
    if (!records) return 0;
    const std::vector<RecordTerm<Record>> terms = RecordTerms<Record>(query);
    for (std::size_t i = 0; i < records->size(); ++i) {
      if (RecordMatches((*records)[i], terms)) matches.indexes.push_back(i);
    }
    return 0;
  });
  return matches;
}

Result<FieldSetting> ParseSetting(std::string_view text, Collection collection) {
  // The first '=' divides the text, so a later one belongs to the value, as in a quoted name that
  // holds one.
  const std::size_t at = text.find('=');
  if (at == std::string_view::npos) {
    return Refused({.refusal = QueryRefusal::kSettingNoEquals, .text = std::string(text)});
  }
  std::string_view field_text = text.substr(0, at);
  while (!field_text.empty() && IsBlank(field_text.back())) field_text.remove_suffix(1);
  // Blanks after the '=' are skipped by moving the start, so that refusals still give the value's
  // true byte.
  std::size_t value_start = at + 1;
  while (value_start < text.size() && IsBlank(text[value_start])) ++value_start;
  const std::string_view value_text = text.substr(value_start);
  const Result<QueryField> field = ReadField(field_text, 0, collection);
  if (!field) return field.error();
  if (!TraitsOf(*field).settable) {
    return Refused({.refusal = QueryRefusal::kNotSettable, .field = FullName(*field)});
  }
  if (value_text.empty()) {
    return Refused({.refusal = QueryRefusal::kSettingNoValue,
                    .position = value_start,
                    .text = std::string(text)});
  }
  Result<ReadValue> value = ReadFieldValue(*field, value_text, value_start);
  if (!value) return value.error();
  FieldSetting setting{*field, value->bits, std::nullopt};
  if (!value->name) return setting;
  // What the name stands for depends on each record's kind, so it is kept and BitsForMatches finds
  // the codes once the matches are known.
  if (NamesFollowKind(*field)) {
    setting.name = std::move(value->name);
    return setting;
  }
  // Elsewhere the name is settled now and must give exactly one code; the setting then carries
  // only bits.
  const std::vector<uint32_t> codes = CodesNamed(*field, *value->name);
  if (codes.empty()) {
    return Refused({.refusal = QueryRefusal::kNoCodeNamed,
                    .position = value_start,
                    .field = FullName(*field),
                    .name = *value->name});
  }
  if (codes.size() > 1) {
    return Refused({.refusal = QueryRefusal::kSeveralCodes,
                    .position = value_start,
                    .field = FullName(*field),
                    .name = *value->name,
                    .names = CodeList(codes)});
  }
  setting.bits = codes[0];
  return setting;
}

// Leaves the stage untouched and returns the changes for the caller to make. All cells go into one
// change, while each record gets its own.
Result<std::vector<StageChange>> SettingChanges(const Stage& stage, const QueryMatches& matches,
                                                const FieldSetting& setting) {
  // The field's number would mean another field in a different collection, so a mismatch must stop
  // here.
  if (matches.collection != setting.field.collection) {
    return Refused({.refusal = QueryRefusal::kNotFieldOfMatches,
                    .field = FullName(setting.field),
                    .collection = std::string(CollectionName(matches.collection))});
  }
  if (matches.collection == Collection::kSubSection3) {
    return Refused({.refusal = QueryRefusal::kNotEdited,
                    .collection = std::string(CollectionName(matches.collection))});
  }
  Result<std::vector<uint32_t>> bits = BitsForMatches(stage, matches, setting);
  if (!bits) return bits.error();
  std::vector<StageChange> changes;
  if (matches.collection == Collection::kCells) {
    const auto cell_field = static_cast<CellField>(setting.field.field);
    const Grid grid = GridOf(cell_field);
    CellsChange change;
    for (std::size_t m = 0; m < matches.indexes.size(); ++m) {
      const CellPosition cell = CellAt(stage, matches.indexes[m]);
      // A cell the layer does not hold is passed over without an error.
      const std::optional<uint32_t> word = ReadCell(stage, grid, cell.column, cell.row);
      if (!word) continue;
      // Only the field's own bits are replaced, so the other fields packed into the same word keep
      // their values.
      const uint32_t after = WordWithField(cell_field, *word, (*bits)[m]);
      // Cells that already hold the value are left out, so setting a value twice gives no change
      // the second time.
      if (after != *word) {
        change.words[static_cast<std::size_t>(grid)].push_back(
            {cell.column, cell.row, *word, after});
      }
    }
    if (!matches.indexes.empty()) {
      // The focus is the first match, even when that cell itself already held the value.
      const CellPosition focus = CellAt(stage, matches.indexes.front());
      change.focus_column = focus.column;
      change.focus_row = focus.row;
    }
    if (!change.empty()) changes.emplace_back(std::move(change));
    return changes;
  }
  VisitObjectKind(CollectionTab(matches.collection), 0, [&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const auto& records = decltype(kind)::ArrayOf(stage);
    if (!records) return 0;
    const RecordField<Record>& row =
        FieldsOf<Record>()[static_cast<std::size_t>(setting.field.field)];
    for (std::size_t m = 0; m < matches.indexes.size(); ++m) {
      const std::size_t index = matches.indexes[m];
      // Guards against matches found before records were removed.
      if (index >= records->size()) continue;
      const Record& before = (*records)[index];
      // Works on a copy, so the change can carry both the old and the new record whole.
      Record after = before;
      SetWord(after, row, (*bits)[m]);
      if (!(after == before)) {
        changes.emplace_back(ObjectReplaced{index, ObjectRecord(before), ObjectRecord(after)});
      }
    }
    return 0;
  });
  return changes;
}

// Writes straight into the stage and returns how many items it altered, where SettingChanges only
// describes the work.
Result<std::size_t> ApplySetting(Stage& stage, const QueryMatches& matches,
                                 const FieldSetting& setting) {
  if (matches.collection != setting.field.collection) {
    return Refused({.refusal = QueryRefusal::kNotFieldOfMatches,
                    .field = FullName(setting.field),
                    .collection = std::string(CollectionName(matches.collection))});
  }
  // All bits are found before the first store, so a refusal here leaves the stage as it was.
  Result<std::vector<uint32_t>> bits = BitsForMatches(stage, matches, setting);
  if (!bits) return bits.error();
  std::size_t changed = 0;
  for (std::size_t m = 0; m < matches.indexes.size(); ++m) {
    const std::size_t index = matches.indexes[m];
    const std::optional<FieldValue> before = ValueOf(stage, setting.field, index);
    // Items already holding the bits are not counted: of five matches, two of them already right,
    // at most three are reported.
    if (!before || before->bits == (*bits)[m]) continue;
    if (StoreBits(stage, setting.field, index, (*bits)[m])) ++changed;
  }
  return changed;
}

}  // namespace quillmere
