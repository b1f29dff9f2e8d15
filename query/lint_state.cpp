#include "query/lint_state.h"

#include "query/lint_parts.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace quillmere {

namespace {

// The first box finding at or above row.
std::vector<Finding>::iterator BoxRowBegin(std::vector<Finding>& boxes, uint32_t row) {
  return std::lower_bound(boxes.begin(), boxes.end(), row, [](const Finding& f, uint32_t r) {
    return std::get<CellPlace>(f.place).row < r;
  });
}

}  // namespace

LintState::LintState(const Stage& stage) {
  for (int kind = 0; kind < kObjectKindCount; ++kind) {
    objects_[static_cast<std::size_t>(kind)] = LintObjectKind(stage, static_cast<ObjectTab>(kind));
  }
  CountCodes(stage);
  MakeCodeFindings(stage);
  boxes_ = LintBoxRows(stage, 0, stage.map_height);
  banks_and_layers_ = LintBanksAndLayers(stage);
  settings_ = LintStageSettings(stage);
}

void LintState::CountCodes(const Stage& stage) {
  const std::size_t end = MapCellCount(stage);
  const std::span<const CellCodeField> fields = CellCodeFields();
  for (std::size_t i = 0; i < end; ++i) {
    const uint32_t word = (*stage.map_cells)[i];
    for (std::size_t l = 0; l < fields.size(); ++l) {
      const auto code = static_cast<uint8_t>(word >> fields[l].shift);
      if (fields[l].named[code]) continue;
      CodeCount& c = codes_[l][code];
      if (c.count++ == 0) c.first = i;
    }
  }
}

void LintState::FollowMapWords(const Stage& stage, const std::vector<CellWord>& words,
                               bool undone) {
  if (words.empty()) return;
  const std::size_t end = MapCellCount(stage);
  const std::span<const CellCodeField> fields = CellCodeFields();
  const uint64_t width = stage.map_width;
  // For each code whose count changed: its count before, and the least cell that came to hold it.
  struct Touched {
    bool touched = false;
    std::size_t count_before = 0;
    std::optional<std::size_t> least;
  };
  std::array<std::array<Touched, 256>, kCellCodeFieldCount> touched{};
  const auto touch = [&](std::size_t l, uint8_t code) -> Touched& {
    Touched& t = touched[l][code];
    if (!t.touched) {
      t.touched = true;
      t.count_before = codes_[l][code].count;
    }
    return t;
  };
  for (const CellWord& word : words) {
    const uint64_t index = uint64_t{word.row} * width + word.column;
    if (word.column >= width || index >= end) continue;
    const uint32_t was = undone ? word.after : word.before;
    const uint32_t now = undone ? word.before : word.after;
    for (std::size_t l = 0; l < fields.size(); ++l) {
      const auto old_code = static_cast<uint8_t>(was >> fields[l].shift);
      const auto new_code = static_cast<uint8_t>(now >> fields[l].shift);
      if (old_code == new_code) continue;
      if (!fields[l].named[old_code]) {
        touch(l, old_code);
        --codes_[l][old_code].count;
      }
      if (!fields[l].named[new_code]) {
        Touched& t = touch(l, new_code);
        ++codes_[l][new_code].count;
        if (!t.least || index < *t.least) t.least = static_cast<std::size_t>(index);
      }
    }
  }
  const std::vector<uint32_t>& cells = *stage.map_cells;
  for (std::size_t l = 0; l < fields.size(); ++l) {
    for (uint32_t code = 0; code < 256; ++code) {
      const Touched& t = touched[l][code];
      CodeCount& c = codes_[l][code];
      if (!t.touched || c.count == 0) continue;
      // Every cell that came to hold the code is known; any other holder lies at the old first
      // cell or after it, so the search from there ends at the first holder or at the least new
      // one.
      std::size_t first = t.least.value_or(end);
      if (t.count_before > 0) {
        std::size_t i = c.first;
        while (i < first && static_cast<uint8_t>(cells[i] >> fields[l].shift) != code) ++i;
        first = std::min(first, i);
      }
      c.first = first;
    }
  }
  MakeCodeFindings(stage);
}

void LintState::MakeCodeFindings(const Stage& stage) {
  code_findings_.clear();
  CellCodeFindings(
      stage,
      [this](std::size_t l, uint32_t code) {
        const CodeCount& c = codes_[l][code];
        return std::pair(c.count, c.first);
      },
      code_findings_);
}

void LintState::FollowBoxRows(const Stage& stage, const std::vector<CellWord>& words) {
  if (words.empty()) return;
  uint32_t bottom = words.front().row, top = words.front().row;
  for (const CellWord& word : words) {
    bottom = std::min(bottom, word.row);
    top = std::max(top, word.row);
  }
  const auto from = BoxRowBegin(boxes_, bottom);
  // A row lies below the map's height, so the row above the last one is a row number too.
  const auto to = BoxRowBegin(boxes_, top + 1);
  const std::vector<Finding> rows = LintBoxRows(stage, bottom, top + 1);
  const auto at = boxes_.erase(from, to);
  boxes_.insert(at, rows.begin(), rows.end());
}

void LintState::Follow(const Stage& stage, const StageChange& change, bool undone) {
  all_.reset();
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          // Only the map's words and the box grid's are linted cell by cell.
          FollowMapWords(stage, c.words[0], undone);
          FollowBoxRows(stage, c.words[4]);
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          const ObjectTab kind = ObjectKindOf(c.after);
          objects_[static_cast<std::size_t>(kind)] = LintObjectKind(stage, kind);
        } else if constexpr (std::is_same_v<C, ObjectAppended> ||
                             std::is_same_v<C, ObjectRemoved>) {
          const ObjectTab kind = ObjectKindOf(c.record);
          objects_[static_cast<std::size_t>(kind)] = LintObjectKind(stage, kind);
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          if (IsObjectKind(c.kind)) {
            objects_[static_cast<std::size_t>(c.kind)] = LintObjectKind(stage, c.kind);
          }
        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
          settings_ = LintStageSettings(stage);
        }
      },
      change);
}

const std::vector<Finding>& LintState::findings() const {
  if (all_) return *all_;
  std::vector<Finding> all;
  for (const std::vector<Finding>& kind : objects_) all.insert(all.end(), kind.begin(), kind.end());
  const std::vector<Finding> cells = MergeCellFindings(code_findings_, boxes_);
  all.insert(all.end(), cells.begin(), cells.end());
  all.insert(all.end(), banks_and_layers_.begin(), banks_and_layers_.end());
  all.insert(all.end(), settings_.begin(), settings_.end());
  all_ = std::move(all);
  return *all_;
}

}  // namespace quillmere
