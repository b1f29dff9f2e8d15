// Changes of a stage that can be undone and made again: each holds only what it changed (the cell
// words with their old and new values, the one record, the three settings), never a copy of the
// stage. Undo restores the stage exactly as it was before the change; Redo makes the change again.
#pragma once

#include "catalogue/cell_properties.h"
#include "document/object_kinds.h"
#include "document/stage.h"
#include "objects/object_edits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere {

// One word of one grid that a change rewrote.
struct CellWord {
  uint32_t column = 0;
  uint32_t row = 0;  // row 0 is the bottom row
  uint32_t before = 0;
  uint32_t after = 0;
};

// Cell words rewritten by the inspector's texts: one cell (the apply button, Enter, a click that
// stores the pending edits) or many (painting, a rectangle fill). Only words whose value changed
// are held.
struct CellsChange {
  // By grid, in Grid order (map, SubMap0..2, EpMap).
  std::array<std::vector<CellWord>, 5> words;
  // The cell that was selected when the change was made; selected again by an undo or redo.
  uint32_t focus_column = 0;
  uint32_t focus_row = 0;

  bool empty() const;
  std::size_t word_count() const;
};

// A record of kind written over (the object editor's OK, a move on the map).
struct ObjectReplaced {
  std::size_t index = 0;
  ObjectRecord before;
  ObjectRecord after;
};

// A record appended at index, the end of its kind's array (the add command).
struct ObjectAppended {
  std::size_t index = 0;
  ObjectRecord record;
  bool array_was_absent = false;  // before the first load the array did not exist
};

// A record of kind removed from index (the delete command).
struct ObjectRemoved {
  std::size_t index = 0;
  ObjectRecord record;
};

// Records first and first + 1 of a kind exchanged (moving an object up or down).
struct ObjectsSwapped {
  ObjectTab kind = kTabFoe;
  std::size_t first = 0;
  bool moved_up = true;  // the record at first + 1 was moved to first (else the other way)

  // Where the moved record lies after the change, and after its undo.
  std::size_t moved_to() const { return moved_up ? first : first + 1; }
  std::size_t moved_from() const { return moved_up ? first + 1 : first; }
};

// The stage settings: background id, graphic set and BGM name.
struct StageSettingsValues {
  uint32_t background_id = 0;
  uint32_t graphic_set = 0;
  std::optional<std::string> bgm_name;

  bool operator==(const StageSettingsValues&) const = default;
};
struct SettingsChanged {
  StageSettingsValues before;
  StageSettingsValues after;
};

using StageChange = std::variant<CellsChange, ObjectReplaced, ObjectAppended, ObjectRemoved,
                                 ObjectsSwapped, SettingsChanged>;

// Whether a change changes anything: a cells change with no word, a record written over with
// itself and settings set to what they were change nothing; every other change does.
bool ChangesAnything(const StageChange& change);

// Puts the stage back as it was before the change. The change must be the last one made (or made
// again) on this stage.
void Undo(Stage& stage, const StageChange& change);
// Makes the change again on the stage as Undo left it.
void Redo(Stage& stage, const StageChange& change);

// Changes built from a stage as it stands, which they leave untouched: applying one is what makes
// it. Each holds only what would change.

// What the inspector's texts store into a cell of each grid, in Grid order: a word, or std::nullopt
// where the texts keep the cell's own word (a SubMap text whose "0x" pattern matches nothing).
using CellValues = std::array<std::optional<uint32_t>, 5>;
CellValues CellValuesOf(const CellTexts& texts);

// Storing values into every cell of the rectangle between two cells (both included, in any
// order), clipped to the map: the words that would change, each once, by grid, row and column;
// cells a grid does not hold are left out. The focus is the first cell.
CellsChange CellValuesChange(const Stage& stage, uint32_t column_a, uint32_t row_a,
                             uint32_t column_b, uint32_t row_b, const CellValues& values);

// Storing the inspector's texts into cell (column, row) as ApplyCellTexts would; the focus is that
// cell. Empty when the cell already holds what the texts say, or lies outside the map.
CellsChange CellTextsChange(const Stage& stage, uint32_t column, uint32_t row,
                            const CellTexts& texts);

// Storing the texts into every cell of the rectangle between two cells, as CellValuesChange.
CellsChange FillTextsChange(const Stage& stage, uint32_t column_a, uint32_t row_a,
                            uint32_t column_b, uint32_t row_b, const CellTexts& texts);

// Writing record over record index of its kind; std::nullopt when there is no such record.
std::optional<ObjectReplaced> ReplaceChange(const Stage& stage, std::size_t index,
                                            const ObjectRecord& record);
// Appending record at the end of its kind's array (which may be absent).
ObjectAppended AppendChange(const Stage& stage, const ObjectRecord& record);
// Removing record index of a kind; std::nullopt when there is no such record.
std::optional<ObjectRemoved> RemoveChange(const Stage& stage, ObjectTab kind, std::size_t index);
// Exchanging records first and first + 1 of a kind, moved_up when the record at first + 1 is the
// one the user moves; std::nullopt when either record does not exist.
std::optional<ObjectsSwapped> SwapChange(const Stage& stage, ObjectTab kind, std::size_t first,
                                         bool moved_up);
// Giving the stage these settings.
SettingsChanged SettingsChange(const Stage& stage, const StageSettingsValues& after);
// The settings the stage settings dialog stores (ApplyStageSettings): the name with each
// character's low 8 bits.
StageSettingsValues DialogSettings(int32_t background_id, int32_t graphic_set,
                                   std::u16string_view bgm_name);

// The two below change the stage while they build the change, for handlers that make a change
// themselves before recording it.
// Stores the inspector's texts into cell (column, row) as ApplyCellTexts does, adding every word
// that changed to change. A cell that already holds what the texts say adds nothing; a word
// changed twice is held twice, and Undo takes the words back in reverse order.
void StoreCellTexts(Stage& stage, uint32_t column, uint32_t row, const CellTexts& texts,
                    CellsChange& change);

// Stores the texts into every cell of the rectangle between two cells (both included), clipped to
// the map.
void FillCellTexts(Stage& stage, uint32_t column_a, uint32_t row_a, uint32_t column_b,
                   uint32_t row_b, const CellTexts& texts, CellsChange& change);

// The settings as the stage holds them.
StageSettingsValues SettingsOf(const Stage& stage);

}  // namespace quillmere
