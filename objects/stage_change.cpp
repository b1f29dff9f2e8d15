/*
 * Describes edits of a stage as small values and applies them in either direction. The builders
 * ending in Change only read the stage; Redo then makes the edit and Undo takes it back, each
 * choosing its step by the type held in the variant. Records are found by index and cell words are
 * written as absolute values, so changes must be undone in the reverse of the order they were
 * made. Cell edits first pass through CellValuesOf, which finds what the texts store, and then
 * CellValuesChange, which lists the words that differ.
 */
#include "objects/stage_change.h"

#include "document/object_kinds.h"
#include "objects/stage_settings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace quillmere {
namespace {

// The position in this array also indexes CellsChange::words and CellValues, so all three must
// keep the same order.
constexpr std::array<Grid, 5> kGrids = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2,
                                        Grid::kEpMap};

// A change is undone and redone on the stage it was recorded from, brought back to the state it
// was in: every record and cell a step names exists then, so the steps below cannot fail.

void WriteRecord(Stage& stage, std::size_t index, const ObjectRecord& record) {
  static_cast<void>(SetObject(stage, index, record));
}

// The record's own type selects the array.
void InsertRecord(Stage& stage, std::size_t index, const ObjectRecord& record) {
  std::visit(
      [&](const auto& r) {
        auto& records = KindOfRecord<std::decay_t<decltype(r)>>::ArrayOf(stage);
        // Redoing an append whose undo made the array absent has to create it again.
        if (!records) records.emplace();
        // An index past the end is brought back to the end, since inserting beyond it would be
        // undefined.
        const std::size_t at = std::min(index, records->size());
        records->insert(records->begin() + static_cast<std::ptrdiff_t>(at), r);
      },
      record);
}

void RemoveRecord(Stage& stage, std::size_t index, const ObjectRecord& record) {
  static_cast<void>(DeleteObject(stage, ObjectKindOf(record), index));
}

// An absent array is distinct from an empty one, so the optional itself is reset rather than the
// vector cleared.
void MakeAbsent(Stage& stage, ObjectTab kind) {
  VisitObjectKind(kind, 0, [&stage](auto object_kind) {
    decltype(object_kind)::ArrayOf(stage).reset();
    return 0;
  });
}

void WriteSettings(Stage& stage, const StageSettingsValues& values) {
  stage.background_id = values.background_id;
  stage.graphic_set = values.graphic_set;
  stage.bgm_name = values.bgm_name;
}

}  // namespace

bool CellsChange::empty() const { return word_count() == 0; }

std::size_t CellsChange::word_count() const {
  std::size_t count = 0;
  for (const std::vector<CellWord>& grid : words) count += grid.size();
  return count;
}

bool ChangesAnything(const StageChange& change) {
  if (const auto* cells = std::get_if<CellsChange>(&change)) return !cells->empty();
  if (const auto* replaced = std::get_if<ObjectReplaced>(&change)) {
    return replaced->before != replaced->after;
  }
  if (const auto* settings = std::get_if<SettingsChanged>(&change)) {
    return settings->before != settings->after;
  }
  // Appending, removing and swapping always count, even a swap of two equal records.
  return true;
}

void Undo(Stage& stage, const StageChange& change) {
  std::visit(
      [&stage](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          for (std::size_t g = 0; g < kGrids.size(); ++g) {
            const std::vector<CellWord>& words = c.words[g];
            // Backwards, because a cell may be held twice. If it went 1 to 2 and then 2 to 3, this
            // writes 2 and then 1; forwards it would end at 2. The grids are independent, so their
            // order does not matter.
            for (auto word = words.rbegin(); word != words.rend(); ++word) {
              static_cast<void>(WriteCell(stage, kGrids[g], word->column, word->row, word->before));
            }
          }
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          WriteRecord(stage, c.index, c.before);
        } else if constexpr (std::is_same_v<C, ObjectAppended>) {
          RemoveRecord(stage, c.index, c.record);
          // Comes after the removal, which leaves an empty array behind where there was none.
          if (c.array_was_absent) MakeAbsent(stage, ObjectKindOf(c.record));
        } else if constexpr (std::is_same_v<C, ObjectRemoved>) {
          InsertRecord(stage, c.index, c.record);
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          // A swap is its own inverse, so Redo makes the same call; moved_up plays no part in it.
          static_cast<void>(SwapObjects(stage, c.kind, c.first, c.first + 1));
        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
          WriteSettings(stage, c.before);
        }
      },
      change);
}

void Redo(Stage& stage, const StageChange& change) {
  std::visit(
      [&stage](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          for (std::size_t g = 0; g < kGrids.size(); ++g) {
            // Forwards, so that the last word held for a cell is the one that stays.
            for (const CellWord& word : c.words[g]) {
              static_cast<void>(WriteCell(stage, kGrids[g], word.column, word.row, word.after));
            }
          }
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          WriteRecord(stage, c.index, c.after);
        } else if constexpr (std::is_same_v<C, ObjectAppended>) {
          InsertRecord(stage, c.index, c.record);
        } else if constexpr (std::is_same_v<C, ObjectRemoved>) {
          RemoveRecord(stage, c.index, c.record);
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          static_cast<void>(SwapObjects(stage, c.kind, c.first, c.first + 1));
        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
          WriteSettings(stage, c.after);
        }
      },
      change);
}

// A text that stores 5 gives 5 over both old words and is reported as 5. A text that keeps the
// cell's word gives 0 and then 0xFFFFFFFF, which differ, and is reported as std::nullopt.
CellValues CellValuesOf(const CellTexts& texts) {
  // Found by applying the texts to a one-cell stage twice, over two different old words: a grid
  // whose word comes out the same both times takes that word whatever the cell held.
  const auto applied_over = [&texts](uint32_t old_word) {
    // Every grid gets its single cell, so the ReadCell below has a value to dereference for each.
    Stage cell;
    cell.map_width = 1;
    cell.map_height = 1;
    cell.map_cells = std::vector<uint32_t>{old_word};
    for (SubMap& submap : cell.submaps) {
      submap.width = 1;
      submap.height = 1;
      submap.cells = std::vector<uint32_t>{old_word};
    }
    cell.epmap_width = 1;
    cell.epmap_height = 1;
    // The cast leaves 0xFFFF of the all-ones word, which still differs from 0.
    cell.epmap_cells = std::vector<uint16_t>{static_cast<uint16_t>(old_word)};
    ApplyCellTexts(cell, 0, 0, texts);
    std::array<uint32_t, 5> words{};
    for (std::size_t g = 0; g < kGrids.size(); ++g) words[g] = *ReadCell(cell, kGrids[g], 0, 0);
    return words;
  };
  const std::array<uint32_t, 5> over_zero = applied_over(0);
  const std::array<uint32_t, 5> over_ones = applied_over(0xFFFFFFFF);
  CellValues values;
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    if (over_zero[g] == over_ones[g]) values[g] = over_zero[g];
  }
  return values;
}

CellsChange CellValuesChange(const Stage& stage, uint32_t column_a, uint32_t row_a,
                             uint32_t column_b, uint32_t row_b, const CellValues& values) {
  CellsChange change;
  change.focus_column = column_a;
  change.focus_row = row_a;
  // Without this, the subtraction of 1 below would wrap to the largest uint32_t and clip nothing.
  if (stage.map_width == 0 || stage.map_height == 0) return change;
  const uint32_t left = std::min(column_a, column_b);
  // Only the upper ends need clipping. On a map 10 wide, columns 12 and 7 give 7..9, while 12 and
  // 14 give left 12 and right 9, so the loop does not run.
  const uint32_t right = std::min(std::max(column_a, column_b), stage.map_width - 1);
  const uint32_t bottom = std::min(row_a, row_b);
  const uint32_t top = std::min(std::max(row_a, row_b), stage.map_height - 1);
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    if (!values[g]) continue;
    for (uint32_t row = bottom; row <= top; ++row) {
      for (uint32_t column = left; column <= right; ++column) {
        // A cell that reads is one that can be written.
        const std::optional<uint32_t> before = ReadCell(stage, kGrids[g], column, row);
        // Leaving out equal words makes a store that alters nothing an empty change, which
        // ChangesAnything reports as such.
        if (!before || *before == *values[g]) continue;
        change.words[g].push_back(CellWord{column, row, *before, *values[g]});
      }
    }
  }
  return change;
}

CellsChange CellTextsChange(const Stage& stage, uint32_t column, uint32_t row,
                            const CellTexts& texts) {
  // A rectangle whose two corners are the same cell.
  return CellValuesChange(stage, column, row, column, row, CellValuesOf(texts));
}

CellsChange FillTextsChange(const Stage& stage, uint32_t column_a, uint32_t row_a,
                            uint32_t column_b, uint32_t row_b, const CellTexts& texts) {
  return CellValuesChange(stage, column_a, row_a, column_b, row_b, CellValuesOf(texts));
}

std::optional<ObjectReplaced> ReplaceChange(const Stage& stage, std::size_t index,
                                            const ObjectRecord& record) {
  // Copies the old record while the stage still holds it, so this must run before the record is
  // written over.
  std::optional<ObjectRecord> before = GetObject(stage, ObjectKindOf(record), index);
  if (!before) return std::nullopt;
  return ObjectReplaced{index, std::move(*before), record};
}

ObjectAppended AppendChange(const Stage& stage, const ObjectRecord& record) {
  return VisitObjectKind(ObjectKindOf(record), ObjectAppended{}, [&](auto kind) {
    const auto& records = kind.ArrayOf(stage);
    // The size before the append is the index the new record will get: 3 records give index 3. An
    // absent array gives 0, and the flag tells Undo to make it absent again.
    return ObjectAppended{records ? records->size() : 0, record, !records.has_value()};
  });
}

std::optional<ObjectRemoved> RemoveChange(const Stage& stage, ObjectTab kind, std::size_t index) {
  std::optional<ObjectRecord> record = GetObject(stage, kind, index);
  if (!record) return std::nullopt;
  return ObjectRemoved{index, std::move(*record)};
}

std::optional<ObjectsSwapped> SwapChange(const Stage& stage, ObjectTab kind, std::size_t first,
                                         bool moved_up) {
  // first + 1 would wrap to 0 for SIZE_MAX and name the first record, so that value is refused
  // before the sum is used.
  if (first == SIZE_MAX || !GetObject(stage, kind, first) || !GetObject(stage, kind, first + 1)) {
    return std::nullopt;
  }
  return ObjectsSwapped{kind, first, moved_up};
}

SettingsChanged SettingsChange(const Stage& stage, const StageSettingsValues& after) {
  // The old settings are taken from the stage here, so build this before applying the new ones.
  return SettingsChanged{SettingsOf(stage), after};
}

StageSettingsValues DialogSettings(int32_t background_id, int32_t graphic_set,
                                   std::u16string_view bgm_name) {
  // A scratch stage goes through ApplyStageSettings, so the values are converted just as they are
  // when the dialog stores them.
  Stage settings;
  ApplyStageSettings(settings, background_id, graphic_set, bgm_name);
  return SettingsOf(settings);
}

void StoreCellTexts(Stage& stage, uint32_t column, uint32_t row, const CellTexts& texts,
                    CellsChange& change) {
  FillCellTexts(stage, column, row, column, row, texts, change);
}

void FillCellTexts(Stage& stage, uint32_t column_a, uint32_t row_a, uint32_t column_b,
                   uint32_t row_b, const CellTexts& texts, CellsChange& change) {
  // Must be built before the stage changes, as it compares the new values with the words still
  // there.
  const CellsChange made = FillTextsChange(stage, column_a, row_a, column_b, row_b, texts);
  Redo(stage, made);
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    // Added at the end to keep the words in the order they were written, which the backward pass
    // in Undo relies on. The focus cell of change is left to the caller.
    change.words[g].insert(change.words[g].end(), made.words[g].begin(), made.words[g].end());
  }
}

StageSettingsValues SettingsOf(const Stage& stage) {
  return StageSettingsValues{stage.background_id, stage.graphic_set, stage.bgm_name};
}

}  // namespace quillmere
