// Reading the stage's JSON form as it streams past: each value is checked and stored into the
// stage when it is read, the grids' rows straight from the reader's buffer into their cells.
#include "document/error_table.h"
#include "document/stage_layout.h"
#include "document/text_format.h"
#include "exchange/hex_codec.h"
#include "exchange/json_form_checks.h"
#include "exchange/json_stream_reader.h"
#include "exchange/stage_json.h"
#include "fields/record_fields.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

namespace {

using Token = JsonStreamReader::Token;
using Path = JsonPath;
using Names = std::span<const std::string_view>;

template <typename Record>
Names FieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const RecordField<Record>& field : FieldsOf<Record>()) list.push_back(field.name);
    return list;
  }();
  return names;
}

// One row of a grid read digit by digit, for a row that is not whole in the reader's buffer or
// holds an escape or a fault: the cells go to out (nothing without), the row's length and its
// first fault are kept.
template <typename Cell>
class RowDecoder {
 public:
  static constexpr int kDigits = 2 * sizeof(Cell);

  RowDecoder(uint32_t width, Cell* out)
      : width_(width), out_(out), expected_(static_cast<uint64_t>(width) * (kDigits + 1) - 1) {}

  void Add(std::string_view text) {
    for (const char c : text) {
      if (length_ >= expected_) {
        // A row longer than its cells: only its length matters now.
        length_ += text.size() - static_cast<std::size_t>(&c - text.data());
        return;
      }
      ++length_;
      if (place_ < kDigits) {
        const uint8_t digit = kHexValues[static_cast<uint8_t>(c)];
        if (digit == 0xFF && !fault_) fault_ = Fault{cell_, false};
        value_ = value_ << 4 | (digit & 0x0F);
        if (++place_ == kDigits && out_) out_[cell_] = static_cast<Cell>(value_);
      } else {
        if (c != ' ' && !fault_) fault_ = Fault{cell_, true};
        place_ = 0;
        value_ = 0;
        ++cell_;
      }
    }
  }

  bool whole() const { return length_ == expected_; }
  // The row's first fault ("cell 3 is not 8 hexadecimal digits"), for a row of the right length.
  std::optional<std::string> fault() const {
    if (!fault_) return std::nullopt;
    return fault_->blank ? Format("cell %u is not followed by one blank", fault_->cell)
                         : Format("cell %u is not %d hexadecimal digits", fault_->cell, kDigits);
  }

 private:
  struct Fault {
    uint32_t cell;
    bool blank;  // the cell is not followed by one blank, rather than not hexadecimal digits
  };

  uint32_t width_;
  Cell* out_;
  uint64_t expected_;
  uint64_t length_ = 0;
  int place_ = 0;  // the character's place in its cell and the blank after it
  uint32_t cell_ = 0;
  uint32_t value_ = 0;
  std::optional<Fault> fault_;
};

// A grid's rows as they come, each decoded into its place among the cells (when store is given),
// and the grid's refusals in the order of their checks: the number of rows (the height), then the
// first row that is no text of the right length, then the first cell that is not hexadecimal
// digits followed by one blank.
template <typename Cell>
class GridRows {
 public:
  static constexpr int kDigits = 2 * sizeof(Cell);

  GridRows(const Path& path, uint32_t width, uint32_t height, std::vector<Cell>* store)
      : path_(path), width_(width), height_(height), store_(store) {}

  uint64_t row_length() const { return static_cast<uint64_t>(width_) * (kDigits + 1) - 1; }
  // Whether the next row is one of the height's (those after it are only counted).
  bool Wanted() const { return rows_ < height_; }

  // A row that is no text, or one after the height.
  void OtherRow() {
    if (Wanted() && !bad_row_) bad_row_ = rows_;
    ++rows_;
  }
  void RowAfterTheHeight() { ++rows_; }

  // A row's whole text of row_length bytes: true when it was decoded without a fault, else the
  // row is to be read again through Decoder.
  bool WholeRow(std::string_view text) {
    Cell* out = Slot();
    const char* p = text.data();
    uint32_t c = 0;
    if constexpr (kDigits == 8) {
      // Two cells at a time, the blank between them and the one after them checked apart.
      for (; c + 1 < width_; c += 2) {
        uint32_t first = 0;
        uint32_t second = 0;
        if (!HexCellPair(p, first, second) || p[8] != ' ') return false;
        if (out) {
          out[c] = first;
          out[c + 1] = second;
        }
        p += 17;
        if (c + 2 < width_ && *p++ != ' ') return false;
      }
    }
    for (; c < width_; ++c) {
      const std::optional<uint32_t> cell = HexCell<kDigits>(p);
      if (!cell) return false;
      if (out) out[c] = static_cast<Cell>(*cell);
      p += kDigits;
      if (c + 1 < width_ && *p++ != ' ') return false;
    }
    ++rows_;
    return true;
  }

  RowDecoder<Cell> Decoder() { return RowDecoder<Cell>(width_, Slot()); }
  void EndRow(const RowDecoder<Cell>& row) {
    if (!row.whole()) {
      if (!bad_row_) bad_row_ = rows_;
    } else if (auto fault = row.fault(); fault && !bad_cell_) {
      bad_cell_ = BadCell{rows_, std::move(*fault)};
    }
    ++rows_;
  }

  void Finish() const {
    if (rows_ != height_) {
      Refuse(path_, Format("expected %u rows (the height), found %llu", height_,
                           static_cast<unsigned long long>(rows_)));
    }
    if (bad_row_) {
      Refuse(path_.Index(*bad_row_),
             Format("expected a text of %u cells of %d hexadecimal digits, one blank between cells",
                    width_, kDigits));
    }
    if (bad_cell_) Refuse(path_.Index(bad_cell_->row), bad_cell_->message);
  }

 private:
  struct BadCell {
    uint64_t row;
    std::string message;
  };

  // Where the cells of the next row go: nothing when they are only checked.
  Cell* Slot() {
    if (!store_) return nullptr;
    const std::size_t at = static_cast<std::size_t>(rows_) * width_;
    store_->resize(at + width_);
    return store_->data() + at;
  }

  const Path& path_;
  uint32_t width_;
  uint32_t height_;
  std::vector<Cell>* store_;
  uint64_t rows_ = 0;
  std::optional<uint64_t> bad_row_;
  std::optional<BadCell> bad_cell_;
};

// A grid's cells given before its width and height: held as read until those are known.
struct HeldCells {
  bool null = false;
  std::vector<std::optional<std::string>> rows;  // nothing for a row that is no text
};

// What a grid's object gives besides its cells.
struct GridRead {
  uint32_t x0 = 0, x4 = 0, width = 0, height = 0;
};

class FormReader {
 public:
  explicit FormReader(JsonStreamReader& in) : in_(in) {}

  Stage Document();

 private:
  // The text of a string whose opening quote was read, piece by piece, to take.
  template <typename Take>
  void Pieces(Take&& take) {
    for (std::string_view piece = in_.NextPiece(); !piece.empty(); piece = in_.NextPiece()) {
      take(piece);
    }
  }

  // Skips the rest of a value that began with first.
  void Skip(Token first) {
    if (first != Token::kObjectStart && first != Token::kArrayStart) return;
    for (int depth = 1; depth > 0;) {
      const Token t = in_.Next();
      if (t == Token::kObjectStart || t == Token::kArrayStart) ++depth;
      if (t == Token::kObjectEnd || t == Token::kArrayEnd) --depth;
    }
  }

  // The stage holds bytes more; refused once it would need a file past the size limit.
  void Grow(uint64_t bytes, const Path& path) {
    decoded_ += bytes;
    if (decoded_ > kMaxStageBytes) StageTooLarge(path);
  }
  [[noreturn]] void StageTooLarge(const Path& path) {
    throw JsonStageTooLarge{path.Text() +
                            ": the stage is too large: what it holds up to here needs more than "
                            "the " +
                            error_words::BytesLimitText(kMaxStageBytes) + " a stage file may have"};
  }
  uint64_t Room() const { return decoded_ < kMaxStageBytes ? kMaxStageBytes - decoded_ : 0; }

  // Reads the fields of an object whose start was read: read(k, path) is called for each with
  // the index k of its name among required and then optional, and reads its value. Refuses a
  // name that is none of these, a name given twice and, at the end, a required name left out.
  template <typename Read>
  void Fields(const Path& path, Names required, Names optional, Read&& read) {
    const std::size_t known = required.size() + optional.size();
    auto name_of = [&](std::size_t k) {
      return k < required.size() ? required[k] : optional[k - required.size()];
    };
    uint64_t seen = 0;
    std::size_t next = 0;  // fields usually come in the order of the names
    for (;;) {
      std::size_t k = known;
      if (next < known && in_.TryKey(name_of(next))) {
        k = next;
      } else if (in_.Next() == Token::kObjectEnd) {
        break;
      } else {
        const std::string_view name = in_.key();
        for (std::size_t tried = 0; tried < known; ++tried) {
          const std::size_t at = (next + tried) % known;
          if (name == name_of(at)) {
            k = at;
            break;
          }
        }
      }
      const std::string_view name = in_.key();
      if (k == known) Refuse(path.Key(name), "not a field of this form");
      if (seen >> k & 1) Refuse(path.Key(name), "given more than once");
      seen |= uint64_t{1} << k;
      next = k + 1;
      read(k, path.Key(name_of(k)));
    }
    for (std::size_t k = 0; k < required.size(); ++k) {
      if (!(seen >> k & 1)) Refuse(path.Key(required[k]), "missing");
    }
  }
  template <typename Read>
  void Fields(const Path& path, std::initializer_list<std::string_view> required,
              std::initializer_list<std::string_view> optional, Read&& read) {
    Fields(path, Names(required.begin(), required.size()), Names(optional.begin(), optional.size()),
           read);
  }

  void ExpectObject(Token t, const Path& path) {
    if (t != Token::kObjectStart) Refuse(path, "expected an object");
  }

  uint32_t Unsigned(Token t, const Path& path, uint32_t max = UINT32_MAX) {
    if (t != Token::kNumber || !in_.number().IsUint() || in_.number().GetUint() > max) {
      Refuse(path, Format("expected a whole number from 0 to %u", max));
    }
    return in_.number().GetUint();
  }
  uint32_t Unsigned(const Path& path, uint32_t max = UINT32_MAX) {
    return Unsigned(in_.Next(), path, max);
  }
  int32_t Signed(const Path& path) {
    if (in_.Next() != Token::kNumber || !in_.number().IsInt()) {
      Refuse(path, "expected a whole number from -2147483648 to 2147483647");
    }
    return in_.number().GetInt();
  }

  // A text taken as it stands, checked to be UTF-8.
  void CheckedText(const Path& path) {
    if (in_.Next() != Token::kString) Refuse(path, "expected a text");
    Utf8Check check;
    Pieces([&](std::string_view piece) { check.Add(piece); });
    if (auto fault = check.Finish()) Refuse(path, *fault);
  }

  // A coded field: its code, alone or as {"code": N, "name": "..."}; the name is what the dump
  // showed, and is only checked to be a text.
  uint32_t Code(const Path& path) {
    const Token t = in_.Next();
    if (t != Token::kObjectStart) return Unsigned(t, path);
    uint32_t code = 0;
    Fields(path, {"code"}, {"name"}, [&](std::size_t k, const Path& at) {
      if (k == 0) {
        code = Unsigned(at);
      } else {
        CheckedText(at);
      }
    });
    return code;
  }

  template <typename Record>
  Record ReadRecord(Token t, const Path& path) {
    ExpectObject(t, path);
    Record record;
    const auto fields = FieldsOf<Record>();
    Fields(path, FieldNames<Record>(), {}, [&](std::size_t k, const Path& at) {
      const RecordField<Record>& field = fields[k];
      if (field.signed_word) {
        record.*field.signed_word = Signed(at);
      } else if (field.catalogue_name) {
        record.*field.unsigned_word = Code(at);
      } else {
        record.*field.unsigned_word = Unsigned(at);
      }
    });
    return record;
  }

  template <typename Record>
  std::optional<std::vector<Record>> ReadRecords(const Path& path) {
    const Token t = in_.Next();
    if (t == Token::kNull) return std::nullopt;
    if (t != Token::kArrayStart) Refuse(path, "expected an array of records or null");
    std::vector<Record> records;
    for (Token e = in_.Next(); e != Token::kArrayEnd; e = in_.Next()) {
      const Path at = path.Index(records.size());
      records.push_back(ReadRecord<Record>(e, at));
      Grow(sizeof(Record), at);
    }
    return records;
  }

  // An array of exactly count values, each read by read(first token, path, index).
  template <typename Read>
  void FixedArray(const Path& path, std::size_t count, Read&& read) {
    auto refuse = [&] { Refuse(path, Format("expected an array of %zu entries", count)); };
    if (in_.Next() != Token::kArrayStart) refuse();
    std::size_t i = 0;
    for (Token t = in_.Next(); t != Token::kArrayEnd; t = in_.Next(), ++i) {
      if (i == count) refuse();
      read(t, path.Index(i), i);
    }
    if (i != count) refuse();
  }

  // Whether the text of a string just begun is expected.
  bool TextIs(std::string_view expected) {
    std::size_t at = 0;
    bool same = true;
    Pieces([&](std::string_view piece) {
      same = same && expected.substr(at).starts_with(piece);
      at += piece.size();
    });
    return same && at == expected.size();
  }

  template <typename Cell>
  GridRead ReadGrid(Token t, const Path& path, bool with_words,
                    std::optional<std::vector<Cell>>& cells);
  template <typename Cell>
  void ReadCells(const Path& path, uint32_t width, uint32_t height,
                 std::optional<std::vector<Cell>>& cells);
  HeldCells HoldCells(const Path& path);
  template <typename Cell>
  void ReadHeldCells(HeldCells& held, const Path& path, uint32_t width, uint32_t height,
                     std::optional<std::vector<Cell>>& cells);
  // Where a grid of count cells is stored: its cells reserved when the document can hold them
  // and the stage has room for them; nothing when they are only checked.
  template <typename Cell>
  std::vector<Cell>* GridStore(std::vector<Cell>& cells, uint64_t count);
  template <typename Cell>
  void GridDone(const GridRows<Cell>& rows, const std::vector<Cell>* store, uint64_t count,
                const Path& path);

  void ReadBank(Token t, const Path& path, int i);
  void ReadObj2Group(Token t, const Path& path, int i);
  std::optional<std::string> ReadBgmName(const Path& path);

  JsonStreamReader& in_;
  Stage s_;
  uint64_t decoded_ = 0;  // the bytes of the stage's arrays so far
};

template <typename Cell>
GridRead FormReader::ReadGrid(Token t, const Path& path, bool with_words,
                              std::optional<std::vector<Cell>>& cells) {
  ExpectObject(t, path);
  static constexpr std::string_view kNames[] = {"x0", "x4", "width", "height", "cells"};
  const Names names = with_words ? Names(kNames) : Names(kNames).subspan(2);
  GridRead grid;
  bool width_known = false;
  bool height_known = false;
  std::optional<HeldCells> held;
  Fields(path, names, {}, [&](std::size_t k, const Path& at) {
    const std::string_view name = names[k];
    if (name == "x0") {
      grid.x0 = Unsigned(at);
    } else if (name == "x4") {
      grid.x4 = Unsigned(at);
    } else if (name == "width") {
      grid.width = Unsigned(at);
      width_known = true;
    } else if (name == "height") {
      grid.height = Unsigned(at);
      height_known = true;
    } else if (width_known && height_known) {
      ReadCells(at, grid.width, grid.height, cells);
    } else {
      held = HoldCells(at);
    }
  });
  if (held) ReadHeldCells(*held, path.Key("cells"), grid.width, grid.height, cells);
  return grid;
}

template <typename Cell>
std::vector<Cell>* FormReader::GridStore(std::vector<Cell>& cells, uint64_t count) {
  constexpr int kDigits = 2 * sizeof(Cell);
  if (count > Room() / sizeof(Cell)) return nullptr;
  // Each cell takes its digits and a blank or quote of the document: a document shorter than
  // that has too few rows, and the cells need not be kept.
  if (const std::optional<uint64_t> left = in_.Remaining()) {
    if (count > *left / (kDigits + 1)) return nullptr;
    cells.reserve(static_cast<std::size_t>(count));
  }
  return &cells;
}

template <typename Cell>
void FormReader::GridDone(const GridRows<Cell>& rows, const std::vector<Cell>* store,
                          uint64_t count, const Path& path) {
  rows.Finish();
  if (!store) StageTooLarge(path);
  Grow(count * sizeof(Cell), path);
}

// Rows of hexadecimal words, row 0 (the bottom row) first, cells apart by one blank; null for a
// grid without cells.
template <typename Cell>
void FormReader::ReadCells(const Path& path, uint32_t width, uint32_t height,
                           std::optional<std::vector<Cell>>& cells) {
  const uint64_t count = static_cast<uint64_t>(width) * height;
  const Token t = in_.Next();
  if (t == Token::kNull) {
    if (count != 0) Refuse(path, "null stands only for a grid without cells");
    cells.reset();
    return;
  }
  if (t != Token::kArrayStart) Refuse(path, "expected an array of rows or null");
  std::vector<Cell>& grid = cells.emplace();
  if (count == 0) {
    if (in_.Next() != Token::kArrayEnd) Refuse(path, "a grid without cells has no rows");
    return;
  }
  std::vector<Cell>* store = GridStore(grid, count);
  GridRows<Cell> rows(path, width, height, store);
  const uint64_t row_length = rows.row_length();
  for (Token row = in_.Next(); row != Token::kArrayEnd; row = in_.Next()) {
    if (row != Token::kString) {
      Skip(row);
      rows.OtherRow();
      continue;
    }
    if (!rows.Wanted()) {
      rows.RowAfterTheHeight();
      continue;
    }
    if (const auto whole = in_.PeekWhole(row_length); whole && rows.WholeRow(*whole)) {
      in_.TakeWhole(row_length);
      continue;
    }
    RowDecoder<Cell> decoder = rows.Decoder();
    Pieces([&](std::string_view piece) { decoder.Add(piece); });
    rows.EndRow(decoder);
  }
  GridDone(rows, store, count, path);
}

HeldCells FormReader::HoldCells(const Path& path) {
  HeldCells held;
  const Token t = in_.Next();
  if (t == Token::kNull) {
    held.null = true;
    return held;
  }
  if (t != Token::kArrayStart) Refuse(path, "expected an array of rows or null");
  // The text is held until the grid's size is known: at most a few times what a stage can hold.
  uint64_t bytes = 0;
  for (Token row = in_.Next(); row != Token::kArrayEnd; row = in_.Next()) {
    if (row != Token::kString) {
      Skip(row);
      held.rows.emplace_back();
      continue;
    }
    std::string& text = held.rows.emplace_back().emplace();
    Pieces([&](std::string_view piece) {
      bytes += piece.size();
      if (bytes > 3 * kMaxStageBytes) StageTooLarge(path.Index(held.rows.size() - 1));
      text.append(piece);
    });
  }
  return held;
}

template <typename Cell>
void FormReader::ReadHeldCells(HeldCells& held, const Path& path, uint32_t width, uint32_t height,
                               std::optional<std::vector<Cell>>& cells) {
  const uint64_t count = static_cast<uint64_t>(width) * height;
  if (held.null) {
    if (count != 0) Refuse(path, "null stands only for a grid without cells");
    cells.reset();
    return;
  }
  std::vector<Cell>& grid = cells.emplace();
  if (count == 0) {
    if (!held.rows.empty()) Refuse(path, "a grid without cells has no rows");
    return;
  }
  std::vector<Cell>* store = count > Room() / sizeof(Cell) ? nullptr : &grid;
  GridRows<Cell> rows(path, width, height, store);
  for (std::optional<std::string>& row : held.rows) {
    if (!row) {
      rows.OtherRow();
    } else if (!rows.Wanted()) {
      rows.RowAfterTheHeight();
    } else if (row->size() != rows.row_length() || !rows.WholeRow(*row)) {
      RowDecoder<Cell> decoder = rows.Decoder();
      decoder.Add(*row);
      rows.EndRow(decoder);
    }
    row.reset();
  }
  GridDone(rows, store, count, path);
}

void FormReader::ReadBank(Token t, const Path& path, int i) {
  if (t == Token::kNull) return;  // absent: offset 0, no header, no data
  ExpectObject(t, path);
  BankHeader& bank = s_.banks[i];
  std::size_t length = 0;
  Fields(path,
         {"offset", "x", "y", "width", "height", "count", "xC", "x10", "data_offset", "entries"},
         {}, [&](std::size_t k, const Path& at) {
           switch (k) {
             case 0:
               s_.bank_offsets[i] = Unsigned(at);
               if (s_.bank_offsets[i] == 0) {
                 Refuse(at, "0 marks an absent bank: write null for the bank instead");
               }
               break;
             case 1:
               bank.x = static_cast<uint16_t>(Unsigned(at, 0xFFFF));
               break;
             case 2:
               bank.y = static_cast<uint16_t>(Unsigned(at, 0xFFFF));
               break;
             case 3:
               bank.width = static_cast<uint16_t>(Unsigned(at, 0xFFFF));
               break;
             case 4:
               bank.height = static_cast<uint16_t>(Unsigned(at, 0xFFFF));
               break;
             case 5:
               bank.count = Unsigned(at);
               break;
             case 6:
               bank.xC = Unsigned(at);
               break;
             case 7:
               bank.x10 = Unsigned(at);
               break;
             case 8:
               bank.data_offset = Unsigned(at);
               break;
             default: {
               const Token entries = in_.Next();
               if (entries == Token::kNull) break;
               if (entries != Token::kArrayStart)
                 Refuse(at, "expected an array of entries or null");
               std::vector<BankEntry>& data = s_.bank_data[i].emplace();
               for (Token e = in_.Next(); e != Token::kArrayEnd; e = in_.Next()) {
                 const Path entry_path = at.Index(data.size());
                 ExpectObject(e, entry_path);
                 BankEntry entry{};
                 Fields(entry_path, {"column", "row", "shape", "flags"}, {},
                        [&](std::size_t b, const Path& byte_path) {
                          entry[b] = static_cast<uint8_t>(Unsigned(byte_path, 0xFF));
                        });
                 data.push_back(entry);
                 Grow(sizeof(BankEntry), entry_path);
               }
               length = data.size();
             }
           }
         });
  if (bank.count != length) {
    Refuse(path.Key("count"),
           Format("%u does not match the %zu entries the bank holds", bank.count, length));
  }
}

void FormReader::ReadObj2Group(Token t, const Path& path, int i) {
  ExpectObject(t, path);
  Obj2Group& group = s_.obj2_groups[i];
  Fields(path, {"offset", "head", "count", "x4", "item_offset", "items"}, {},
         [&](std::size_t k, const Path& at) {
           switch (k) {
             case 0:
               s_.obj2_offsets[i] = Unsigned(at);
               break;
             case 1: {
               if (in_.Next() != Token::kString)
                 Refuse(at, "expected a text of hexadecimal digits");
               HexPairs pairs;
               std::size_t b = 0;
               Pieces([&](std::string_view piece) {
                 pairs.Add(piece, [&](char byte) {
                   if (b < 3) group.head[b] = static_cast<uint8_t>(byte);
                   ++b;
                 });
               });
               if (pairs.digits() != 6) Refuse(at, "expected 3 bytes as 6 hexadecimal digits");
               if (pairs.bad_byte()) {
                 Refuse(at, Format("byte %llu is not two hexadecimal digits",
                                   static_cast<unsigned long long>(*pairs.bad_byte())));
               }
               break;
             }
             case 2:
               group.head[3] = static_cast<uint8_t>(Unsigned(at, 255));
               break;
             case 3:
               group.x4 = Unsigned(at);
               break;
             case 4:
               group.item_offset = Unsigned(at);
               break;
             default:
               s_.obj2_items[i] = ReadRecords<Obj2Item>(at);
           }
         });
  const std::size_t length = s_.obj2_items[i] ? s_.obj2_items[i]->size() : 0;
  if (group.head[3] != length) {
    Refuse(path.Key("count"),
           Format("%u does not match the %zu items the group holds", group.head[3], length));
  }
}

// The BGM name as its text (UTF-8, each character a byte), its bytes (two hexadecimal digits
// each) or both, which must then agree; the name is held once, whichever comes first.
std::optional<std::string> FormReader::ReadBgmName(const Path& path) {
  const Token t = in_.Next();
  if (t == Token::kNull) return std::nullopt;
  ExpectObject(t, path);
  std::string name;
  bool text_given = false;
  bool bytes_given = false;
  std::optional<uint64_t> beyond;  // where the text holds a character that is no byte
  bool differs = false;
  auto grow = [&](const Path& at) {
    if (name.size() > Room()) StageTooLarge(at);
  };
  Fields(path, {}, {"text", "bytes"}, [&](std::size_t k, const Path& at) {
    if (k == 0) {
      if (in_.Next() != Token::kString) Refuse(at, "expected a text");
      Utf8Check check;
      NameNarrowing narrowing;
      std::size_t compared = 0;
      std::string part;
      Pieces([&](std::string_view piece) {
        check.Add(piece);
        if (!bytes_given) {
          narrowing.Add(piece, &name);
          grow(at);
          return;
        }
        part.clear();
        narrowing.Add(piece, &part);
        differs = differs || compared + part.size() > name.size() ||
                  name.compare(compared, part.size(), part) != 0;
        compared += part.size();
      });
      if (auto fault = check.Finish()) Refuse(at, *fault);
      beyond = narrowing.beyond();
      if (bytes_given) differs = differs || beyond || compared != name.size();
      text_given = true;
    } else {
      if (in_.Next() != Token::kString) Refuse(at, "expected a text of hexadecimal digits");
      HexPairs pairs;
      std::size_t compared = 0;
      Pieces([&](std::string_view piece) {
        pairs.Add(piece, [&](char byte) {
          if (!text_given) {
            name.push_back(byte);
          } else {
            differs = differs || compared >= name.size() || name[compared] != byte;
            ++compared;
          }
        });
        if (!text_given) grow(at);
      });
      if (pairs.digits() % 2 != 0) Refuse(at, "expected two hexadecimal digits per byte");
      if (pairs.bad_byte()) {
        Refuse(at, Format("byte %llu is not two hexadecimal digits",
                          static_cast<unsigned long long>(*pairs.bad_byte())));
      }
      if (text_given) differs = differs || beyond || compared != name.size();
      bytes_given = true;
    }
  });
  if (!text_given && !bytes_given) Refuse(path, "give the name as text, as bytes or both");
  if (text_given && bytes_given && differs) {
    Refuse(path.Key("text"), "differs from the bytes; change one of them only, or drop the other");
  }
  if (!bytes_given && beyond) {
    Refuse(path.Key("text"),
           Format("holds a character beyond U+00FF at byte %llu, which is no byte; give the name "
                  "as bytes",
                  static_cast<unsigned long long>(*beyond)));
  }
  Grow(name.size(), path);
  return name;
}

Stage FormReader::Document() {
  const Path root;
  ExpectObject(in_.Next(), root);
  static constexpr std::string_view kFields[] = {
      "format",   "version",      "header",  "bosses",      "spcobjs", "map",
      "section3", "submap_group", "submaps", "subsection3", "foes",    "bgm_block",
      "bgm_name", "ep_group",     "epmap",   "eps",         "obj2",    "supplies"};
  Stage& s = s_;
  Fields(root, Names(kFields), {}, [&](std::size_t k, const Path& at) {
    switch (k) {
      case 0:
        if (in_.Next() != Token::kString || !TextIs(kStageJsonFormat)) {
          Refuse(at, std::string("expected \"") + kStageJsonFormat + "\"");
        }
        break;
      case 1:
        if (Unsigned(at) != kStageJsonVersion) {
          Refuse(at, Format("this program reads version %u", kStageJsonVersion));
        }
        break;
      case 2:
        s.header = ReadRecord<StageHeader>(in_.Next(), at);
        if (s.header.magic != kStageMagic) {
          Refuse(at.Key("magic"),
                 Format("expected %u (\"XBIN\"), the mark of every stage file", kStageMagic));
        }
        break;
      case 3:
        s.bosses = ReadRecords<BossRecord>(at);
        break;
      case 4:
        s.spcobjs = ReadRecords<SpcobjRecord>(at);
        break;
      case 5: {
        const GridRead map = ReadGrid(in_.Next(), at, true, s.map_cells);
        s.map_x0 = map.x0;
        s.map_x4 = map.x4;
        s.map_width = map.width;
        s.map_height = map.height;
        break;
      }
      case 6:
        ExpectObject(in_.Next(), at);
        Fields(at, {"x0", "banks"}, {}, [&](std::size_t f, const Path& field) {
          if (f == 0) {
            s.section3_x0 = Unsigned(field);
          } else {
            FixedArray(field, 16, [&](Token t, const Path& bank, std::size_t i) {
              ReadBank(t, bank, static_cast<int>(i));
            });
          }
        });
        break;
      case 7:
        ExpectObject(in_.Next(), at);
        Fields(at, {"background_id", "graphic_set", "submap_offsets", "subsection3_offset"}, {},
               [&](std::size_t f, const Path& field) {
                 switch (f) {
                   case 0:
                     s.background_id = Unsigned(field);
                     break;
                   case 1:
                     s.graphic_set = Unsigned(field);
                     break;
                   case 2:
                     FixedArray(field, 3, [&](Token t, const Path& offset, std::size_t i) {
                       s.submap_offsets[i] = Unsigned(t, offset);
                     });
                     break;
                   default:
                     s.subsection3_offset = Unsigned(field);
                 }
               });
        break;
      case 8:
        FixedArray(at, 3, [&](Token t, const Path& submap, std::size_t i) {
          const GridRead grid = ReadGrid(t, submap, false, s.submaps[i].cells);
          s.submaps[i].width = grid.width;
          s.submaps[i].height = grid.height;
        });
        break;
      case 9:
        s.subsection3 = ReadRecords<SubSection3Record>(at);
        break;
      case 10:
        s.foes = ReadRecords<FoeRecord>(at);
        break;
      case 11:
        s.bgm_block = ReadRecord<BgmBlock>(in_.Next(), at);
        break;
      case 12:
        s.bgm_name = ReadBgmName(at);
        break;
      case 13:
        ExpectObject(in_.Next(), at);
        Fields(at, {"epmap_offset", "ep_offset", "obj2_offset"}, {},
               [&](std::size_t f, const Path& field) {
                 const uint32_t value = Unsigned(field);
                 (f == 0 ? s.epmap_offset : f == 1 ? s.ep_offset : s.obj2_offset) = value;
               });
        break;
      case 14: {
        const GridRead epmap = ReadGrid(in_.Next(), at, false, s.epmap_cells);
        s.epmap_width = epmap.width;
        s.epmap_height = epmap.height;
        break;
      }
      case 15:
        s.eps = ReadRecords<EventPointRecord>(at);
        break;
      case 16:
        ExpectObject(in_.Next(), at);
        Fields(at, {"x0", "groups"}, {}, [&](std::size_t f, const Path& field) {
          if (f == 0) {
            s.obj2_x0 = Unsigned(field);
          } else {
            FixedArray(field, 16, [&](Token t, const Path& group, std::size_t i) {
              ReadObj2Group(t, group, static_cast<int>(i));
            });
          }
        });
        break;
      default:
        s.supplies = ReadRecords<SupplyRecord>(at);
    }
  });
  return std::move(s_);
}

}  // namespace

Result<Stage> ReadStageJson(FileSource& source, std::size_t buffer_bytes) {
  auto refused = [](std::string detail) {
    return Error{.kind = ErrorKind::kDocumentRefused, .detail = std::move(detail)};
  };
  JsonStreamReader in(source, buffer_bytes);
  try {
    FormReader form(in);
    Stage stage = form.Document();
    in.SkipToEnd();
    return stage;
  } catch (const JsonRefusal& refusal) {
    // A fault of the text anywhere comes before a refusal of its content: the rest is read.
    try {
      in.SkipToEnd();
      return refused(refusal.message);
    } catch (const JsonStop&) {
      return in.StopError();
    }
  } catch (const JsonStageTooLarge& refusal) {
    return refused(refusal.message);
  } catch (const JsonStop&) {
    return in.StopError();
  }
}

Result<Stage> ReadStageJson(std::string_view text) {
  MemorySource source(text);
  return ReadStageJson(source, std::min(JsonStreamReader::kDefaultBufferBytes,
                                        std::max<std::size_t>(text.size(), 16)));
}

}  // namespace quillmere
