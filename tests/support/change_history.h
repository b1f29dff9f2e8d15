// A seeded random history of an editing session on a stage: new changes of every kind, undos and
// redos, each made on the stage as the window makes it, in the order a journal receives them.
// Header-only: it needs the objects module, which the support library does not link.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"
#include "journal/change_fold.h"
#include "objects/object_edits.h"
#include "objects/stage_change.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillmere::fixture {

struct HistoryStep {
  StageChange change;
  JournalAction action = JournalAction::kApply;
};

class ChangeHistory {
 public:
  ChangeHistory(Stage stage, uint32_t seed) : stage_(std::move(stage)), random_(seed) {}

  // One step: usually a new change, else an undo or a redo of the history.
  HistoryStep Step() {
    const uint32_t roll = Below(100);
    if (roll < 25 && !done_.empty()) {
      undone_.push_back(std::move(done_.back()));
      done_.pop_back();
      Undo(stage_, undone_.back());
      return HistoryStep{undone_.back(), JournalAction::kUndo};
    }
    if (roll < 40 && !undone_.empty()) {
      done_.push_back(std::move(undone_.back()));
      undone_.pop_back();
      Redo(stage_, done_.back());
      return HistoryStep{done_.back(), JournalAction::kRedo};
    }
    return Make(Below(6));
  }

  // A new change of the kind given by its StageChange alternative (0 cells .. 5 settings), made
  // on the stage as the history's newest; another kind when that one has nothing to change.
  HistoryStep Make(uint32_t kind) {
    StageChange change = NewChange(kind);
    undone_.clear();
    done_.push_back(change);
    return HistoryStep{std::move(change), JournalAction::kApply};
  }

  // Undoes the newest change of the history; std::nullopt when there is none.
  std::optional<HistoryStep> UndoLast() {
    if (done_.empty()) return std::nullopt;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    Undo(stage_, undone_.back());
    return HistoryStep{undone_.back(), JournalAction::kUndo};
  }

  StageChange NewChange(uint32_t kind) {
    for (;;) {
      if (std::optional<StageChange> change = TryChange(kind)) return std::move(*change);
      kind = (kind + 1) % 6;
    }
  }

  const Stage& stage() const { return stage_; }
  Stage& stage() { return stage_; }
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }
  uint32_t Word() { return static_cast<uint32_t>(random_()); }

 private:
  static constexpr std::array<Grid, 5> kGrids = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1,
                                                 Grid::kSubMap2, Grid::kEpMap};

  ObjectRecord RandomRecord(ObjectTab tab) {
    return VisitObjectKind(static_cast<int>(tab), ObjectRecord{}, [&](auto kind) {
      using R = typename decltype(kind)::Record;
      std::array<uint32_t, kRecordWords<R>> words{};
      for (uint32_t& word : words) word = Word();
      return ObjectRecord(RecordFromWords<R>(words));
    });
  }

  std::size_t CountOf(ObjectTab tab) const {
    return VisitObjectKind(static_cast<int>(tab), std::size_t{0}, [&](auto kind) {
      const auto& array = decltype(kind)::ArrayOf(stage_);
      return array ? array->size() : std::size_t{0};
    });
  }

  // A tab with at least min records, or std::nullopt.
  std::optional<ObjectTab> TabWith(std::size_t min) {
    const auto first = static_cast<int>(Below(kObjectKindCount));
    for (int i = 0; i < kObjectKindCount; ++i) {
      const auto tab = static_cast<ObjectTab>((first + i) % kObjectKindCount);
      if (CountOf(tab) >= min) return tab;
    }
    return std::nullopt;
  }

  std::optional<StageChange> TryChange(uint32_t kind) {
    switch (kind) {
      case 0: {
        if (stage_.map_width == 0 || stage_.map_height == 0) return std::nullopt;
        CellsChange change;
        const uint32_t words = 1 + Below(12);
        for (uint32_t i = 0; i < words; ++i) {
          const std::size_t g = Below(5);
          // Now and then the cell just changed again: a word changed twice is held twice.
          const bool again = !change.words[g].empty() && Below(4) == 0;
          const uint32_t column = again ? change.words[g].back().column : Below(stage_.map_width);
          const uint32_t row = again ? change.words[g].back().row : Below(stage_.map_height);
          const std::optional<uint32_t> before = ReadCell(stage_, kGrids[g], column, row);
          if (!before || !WriteCell(stage_, kGrids[g], column, row, Word())) continue;
          const uint32_t after = *ReadCell(stage_, kGrids[g], column, row);
          if (after == *before) continue;
          change.words[g].push_back(CellWord{column, row, *before, after});
          change.focus_column = column;
          change.focus_row = row;
        }
        if (change.empty()) return std::nullopt;
        return StageChange(std::move(change));
      }
      case 1: {
        const std::optional<ObjectTab> tab = TabWith(1);
        if (!tab) return std::nullopt;
        const std::size_t index = Below(static_cast<uint32_t>(CountOf(*tab)));
        ObjectRecord before = *GetObject(stage_, *tab, index);
        ObjectRecord after = RandomRecord(*tab);
        static_cast<void>(SetObject(stage_, index, after));
        return StageChange(ObjectReplaced{index, std::move(before), std::move(after)});
      }
      case 2: {
        const auto tab = static_cast<ObjectTab>(Below(kObjectKindCount));
        const std::size_t index = CountOf(tab);
        ObjectRecord record = RandomRecord(tab);
        AppendObject(stage_, record);
        return StageChange(ObjectAppended{index, std::move(record), false});
      }
      case 3: {
        const std::optional<ObjectTab> tab = TabWith(1);
        if (!tab) return std::nullopt;
        const std::size_t index = Below(static_cast<uint32_t>(CountOf(*tab)));
        ObjectRecord record = *GetObject(stage_, *tab, index);
        static_cast<void>(DeleteObject(stage_, *tab, index));
        return StageChange(ObjectRemoved{index, std::move(record)});
      }
      case 4: {
        const std::optional<ObjectTab> tab = TabWith(2);
        if (!tab) return std::nullopt;
        const std::size_t first = Below(static_cast<uint32_t>(CountOf(*tab) - 1));
        static_cast<void>(SwapObjects(stage_, *tab, first, first + 1));
        return StageChange(ObjectsSwapped{*tab, first, Below(2) == 0});
      }
      default: {
        SettingsChanged change;
        change.before = SettingsOf(stage_);
        change.after.background_id = Below(1001);
        change.after.graphic_set = Below(1001);
        std::string name;
        for (uint32_t i = Below(20); i > 0; --i)
          name.push_back(static_cast<char>(0x20 + Below(95)));
        change.after.bgm_name = name;
        if (change.after == change.before) return std::nullopt;
        stage_.background_id = change.after.background_id;
        stage_.graphic_set = change.after.graphic_set;
        stage_.bgm_name = change.after.bgm_name;
        return StageChange(std::move(change));
      }
    }
  }

  Stage stage_;
  std::mt19937 random_;
  std::vector<StageChange> done_;
  std::vector<StageChange> undone_;
};

// Makes each change on the stage in turn (Redo), as a replay's changes are applied.
inline void RedoAll(Stage& stage, const std::vector<StageChange>& changes) {
  for (const StageChange& change : changes) Redo(stage, change);
}

// Takes each change back, last first.
inline void UndoAll(Stage& stage, const std::vector<StageChange>& changes) {
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) Undo(stage, *change);
}

}  // namespace quillmere::fixture
