// Folding a run of changes into their net change from the stage they started on: the cells whose
// words differ at the end (with their first and last words), each kind's records as runs of the
// first stage's records and records of their own, and the settings. The fold needs only the facts
// of the first stage, never the stage itself, so a journal can be compacted from its own records;
// ChangesFromNet turns a net change back into changes of the stage, checked against it.
#pragma once

#include "document/object_kinds.h"
#include "document/record_array.h"
#include "document/stage.h"
#include "objects/stage_change.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// How a change came into the journal.
enum class JournalAction : uint8_t { kApply = 1, kUndo = 2, kRedo = 3 };

// What a journal knows of the stage it was kept for: checked before anything is replayed onto a
// stage, and all that folding needs.
struct StageFacts {
  uint32_t map_width = 0;
  uint32_t map_height = 0;
  std::array<uint32_t, 5> grid_cells{};  // entries of each grid, in Grid order
  std::array<uint32_t, 5> records{};     // records of each editable kind, in ObjectTab order
  uint64_t decoded_bytes = 0;            // DecodedBytes of the stage

  bool operator==(const StageFacts&) const = default;
};

// The bytes the stage's grids and records take in memory as the file holds them (cells, records,
// bank data, Obj2 items, the BGM name): the measure against which a journal is compacted.
uint64_t DecodedBytes(const Stage& stage);

// The facts of a stage; std::nullopt for one with an absent grid or record array (a stage read
// from a file has none), or more than 2^32 - 1 entries in one.
std::optional<StageFacts> FactsOf(const Stage& stage);

// A cell of a grid whose word differs at the end, by its index in the grid (map_width x row +
// column).
struct NetCell {
  uint32_t index = 0;
  uint32_t before = 0;
  uint32_t after = 0;

  bool operator==(const NetCell&) const = default;
};

// A part of a kind's records at the end: base_count records of the first stage from base_begin on,
// or one record of its own.
struct NetPiece {
  uint32_t base_begin = 0;
  uint32_t base_count = 0;
  std::optional<ObjectRecord> literal;

  bool operator==(const NetPiece&) const = default;
};

struct NetChange {
  uint64_t changes = 0;  // changes folded into it
  int64_t first_ns = 0;  // the time of the first and the last of them
  int64_t last_ns = 0;
  std::array<std::vector<NetCell>, 5> cells;  // by grid in Grid order, in increasing index order
  // By kind in ObjectTab order: the kind's records at the end, piece by piece; std::nullopt where
  // they are the first stage's records.
  std::array<std::optional<std::vector<NetPiece>>, 5> records;
  std::optional<SettingsChanged> settings;  // where the settings differ at the end

  // True when the changes folded undo each other.
  bool empty() const;
  bool operator==(const NetChange&) const = default;
};

class ChangeFold {
 public:
  explicit ChangeFold(const StageFacts& facts);

  // Adds a change as the journal holds it (an undo adds the change's inverse). False, and nothing
  // is added, when the change does not fit the stage as the fold holds it: a cell outside the map
  // or its grid, a record index past its kind's records, records of two kinds in one change, an
  // array that was absent.
  [[nodiscard]] bool Add(const StageChange& change, JournalAction action, int64_t time_ns);
  // Adds a net change (a compacted journal's record) before any other; false when it does not fit
  // the facts or something was added before.
  [[nodiscard]] bool Add(const NetChange& net);

  uint64_t changes() const { return changes_; }
  // The net change of everything added.
  NetChange Net() const;

 private:
  struct CellEntry {
    uint32_t index;
    uint32_t before;
    uint32_t after;
  };
  // A kind's records as they stand: each an index of the first stage's records (>= 0) or
  // -1 - the index of a record of the fold's own. Kept in blocks as the stage's records are, so
  // that a removal or an insertion in the middle costs what one block does.
  struct KindState {
    RecordArray<int64_t> refs;
    std::vector<ObjectRecord> own;
  };

  std::optional<uint32_t> CellIndex(std::size_t grid, uint32_t column, uint32_t row) const;
  KindState& Touch(ObjectTab tab);
  std::size_t CountOf(ObjectTab tab) const;
  void Note(int64_t time_ns);

  StageFacts facts_;
  std::array<std::vector<CellEntry>, 5> cells_;
  std::array<std::optional<KindState>, 5> kinds_;
  std::optional<StageSettingsValues> settings_before_;
  StageSettingsValues settings_after_;
  uint64_t changes_ = 0;
  int64_t first_ns_ = 0;
  int64_t last_ns_ = 0;
};

// The changes that make the net change on stage, in order (Redo each in turn; Undo them in reverse
// to take them back): one CellsChange, each kind's records replaced, removed and inserted where
// they differ, the settings. An error naming what does not fit when stage is not the stage the net
// change was folded from (its facts, a cell's first word, a record run past the records, the
// settings).
Result<std::vector<StageChange>> ChangesFromNet(const Stage& stage, const NetChange& net);

}  // namespace quillmere
