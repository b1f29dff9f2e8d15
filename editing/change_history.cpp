#include "editing/change_history.h"

#include <new>
#include <unordered_map>
#include <utility>
#include <variant>

namespace quillmere {
namespace {

// The words of one grid with each cell once: its first old value and its last new one; cells
// that came back to their old value left out.
std::vector<CellWord> Compacted(const std::vector<CellWord>& words) {
  std::vector<CellWord> out;
  out.reserve(words.size());
  std::unordered_map<uint64_t, std::size_t> at;
  at.reserve(words.size());
  for (const CellWord& word : words) {
    const uint64_t key = (uint64_t{word.column} << 32) | word.row;
    const auto [it, fresh] = at.try_emplace(key, out.size());
    if (fresh) {
      out.push_back(word);
    } else {
      out[it->second].after = word.after;
    }
  }
  std::erase_if(out, [](const CellWord& word) { return word.before == word.after; });
  return out;
}

// The step without what came back to its old value. Builds the new lists before it replaces any,
// so running out of memory leaves the step as it was.
void Compact(HistoryStep& step) {
  std::vector<StageChange> kept;
  kept.reserve(step.changes.size());
  for (const StageChange& change : step.changes) {
    if (const auto* cells = std::get_if<CellsChange>(&change)) {
      CellsChange compact;
      compact.focus_column = cells->focus_column;
      compact.focus_row = cells->focus_row;
      for (std::size_t g = 0; g < cells->words.size(); ++g) {
        compact.words[g] = Compacted(cells->words[g]);
      }
      if (!compact.empty()) kept.push_back(std::move(compact));
    } else if (ChangesAnything(change)) {
      kept.push_back(change);
    }
  }
  step.changes = std::move(kept);
}

}  // namespace

bool ChangeHistory::Joins(const StageChange& last, const StageChange& change) {
  if (last.index() != change.index()) return false;
  if (const auto* a = std::get_if<ObjectReplaced>(&last)) {
    const auto& b = std::get<ObjectReplaced>(change);
    return a->index == b.index && ObjectKindOf(a->after) == ObjectKindOf(b.before);
  }
  return std::holds_alternative<CellsChange>(last) || std::holds_alternative<SettingsChanged>(last);
}

void ChangeHistory::Join(StageChange& last, const StageChange& change) {
  if (auto* cells = std::get_if<CellsChange>(&last)) {
    const auto& more = std::get<CellsChange>(change);
    for (std::size_t g = 0; g < cells->words.size(); ++g) {
      cells->words[g].insert(cells->words[g].end(), more.words[g].begin(), more.words[g].end());
    }
  } else if (auto* replaced = std::get_if<ObjectReplaced>(&last)) {
    replaced->after = std::get<ObjectReplaced>(change).after;
  } else if (auto* settings = std::get_if<SettingsChanged>(&last)) {
    settings->after = std::move(*joined_settings_);
    joined_settings_.reset();
  }
}

void ChangeHistory::Prepare(const StageChange& change) {
  if (open_) {
    if (!open_->changes.empty() && Joins(open_->changes.back(), change)) {
      if (auto* cells = std::get_if<CellsChange>(&open_->changes.back())) {
        const auto& more = std::get<CellsChange>(change);
        for (std::size_t g = 0; g < cells->words.size(); ++g) {
          MakeRoom(cells->words[g], more.words[g].size());
        }
      } else if (const auto* settings = std::get_if<SettingsChanged>(&change)) {
        // Copied here, where running out of memory changes nothing yet.
        joined_settings_ = settings->after;
      }
    } else {
      MakeRoom(open_->changes, 1);
    }
    return;
  }
  MakeRoom(undo_, 1);
  if (spare_.capacity() == 0) spare_.reserve(1);
}

const StageChange* ChangeHistory::Record(StageChange& change) {
  if (open_) {
    if (!open_->changes.empty() && Joins(open_->changes.back(), change)) {
      Join(open_->changes.back(), change);
      return nullptr;
    }
    open_->changes.push_back(std::move(change));
    return &open_->changes.back();
  }
  redo_.clear();
  HistoryStep step{std::move(spare_), next_id_++};
  spare_ = {};
  step.changes.push_back(std::move(change));
  undo_.push_back(std::move(step));
  return &undo_.back().changes.back();
}

void ChangeHistory::BeginGesture() {
  if (open_) return;
  // The step the gesture makes goes onto the undo steps without asking for memory at its end.
  MakeRoom(undo_, 1);
  open_.emplace();
}

bool ChangeHistory::EndGesture() {
  if (!open_) return false;
  try {
    Compact(*open_);
  } catch (const std::bad_alloc&) {
    // Kept as recorded: every word and record is still undone to its first value.
  }
  if (open_->changes.empty()) {
    open_.reset();
    return false;
  }
  redo_.clear();
  open_->id = next_id_++;
  undo_.push_back(std::move(*open_));
  open_.reset();
  return true;
}

void ChangeHistory::PrepareMove() {
  MakeRoom(undo_, 1);
  MakeRoom(redo_, 1);
}

const HistoryStep& ChangeHistory::MoveToRedo() {
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return redo_.back();
}

const HistoryStep& ChangeHistory::MoveToUndo() {
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return undo_.back();
}

void ChangeHistory::Clear() {
  undo_.clear();
  redo_.clear();
  open_.reset();
  saved_id_ = 0;
}

void ChangeHistory::MarkSaved() { saved_id_ = TopId(); }

bool ChangeHistory::saved() const {
  if (open_ && !open_->changes.empty()) return false;
  return TopId() == saved_id_;
}

}  // namespace quillmere
