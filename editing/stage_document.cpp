/*
 * Checks, applies, undoes and redoes changes on the stage held here. A new change is tested
 * against the stage, described while the old state still stands, written, recorded in the history
 * and then followed by the selection and the derived facts, which read the stage just written.
 * Undo and Redo run a recorded step through the same describing, writing and following. The
 * recorder is told of a finished step before the observers are told of the change. notifying_ is
 * up while observers run, and the calls that would alter the stage or the selection test it first
 * and refuse.
 */
#include "editing/stage_document.h"

#include "objects/object_edits.h"
#include "view/map_passes.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <utility>
#include <variant>

namespace quillmere {
namespace {

// The position in this array is the index into CellsChange::words and ChangeSummary::cells, so
// another order here would write a change's words to the wrong grid.
constexpr std::array<Grid, 5> kGrids = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2,
                                        Grid::kEpMap};
// The place of Grid::kEpMap in kGrids; the two must move together.
constexpr std::size_t kBoxGrid = 4;

MarkerSpot SpotOf(const ObjectRecord& record) {
  return std::visit(
      [&](const auto& r) {
        return MarkerSpot{ObjectKindOf(record), r.x, r.y};
      },
      record);
}

// An absent array counts as empty, so a bounds test against it refuses every index. ArrayPresent
// tells an absent array from an empty one.
std::size_t CountOf(const Stage& stage, ObjectTab kind) {
  return VisitObjectKind(kind, std::size_t{0}, [&](auto k) -> std::size_t {
    const auto& records = k.ArrayOf(stage);
    return records ? records->size() : 0;
  });
}

bool ArrayPresent(const Stage& stage, ObjectTab kind) {
  return VisitObjectKind(kind, false, [&](auto k) { return k.ArrayOf(stage).has_value(); });
}

Selection ObjectFocus(ObjectTab kind, std::size_t index) {
  Selection selection;
  selection.selection_mode = kObjectSelected;
  selection.selected_object_kind = kind;
  selection.selected_object_index = static_cast<int>(index);
  return selection;
}

// Tells observers while it lives.
class NotifyingScope {
 public:
  NotifyingScope(bool& notifying, std::vector<StageObserver*>& observers)
      : notifying_(notifying), observers_(observers) {
    notifying_ = true;
  }
  // Runs even when an observer throws, so the document is not left refusing changes. The places
  // RemoveObserver emptied during the walk are dropped here, when no position is in use any more.
  ~NotifyingScope() {
    notifying_ = false;
    std::erase(observers_, nullptr);
  }
  NotifyingScope(const NotifyingScope&) = delete;
  NotifyingScope& operator=(const NotifyingScope&) = delete;

 private:
  bool& notifying_;
  std::vector<StageObserver*>& observers_;
};

}  // namespace

std::optional<ChangeSummary> StageDocument::Load(Stage stage, std::optional<MarkerIndex> markers,
                                                 Replaced* replaced) {
  if (notifying_) return std::nullopt;
  ChangeSummary summary;
  summary.cause = ChangeCause::kLoaded;
  summary.whole_stage = true;
  // Copied now, since both branches below overwrite selection_.
  summary.selection_before = selection_;
  if (replaced != nullptr) {
    replaced->stage = std::exchange(stage_, std::move(stage));
    // The exchange leaves a fresh history and selection behind, where a plain move would leave
    // whatever a moved-from object holds.
    replaced->history = std::exchange(history_, ChangeHistory{});
    replaced->selection = std::exchange(selection_, StageSelection{});
  } else {
    stage_ = std::move(stage);
    history_.Clear();
    selection_ = StageSelection{};
  }
  boxes_without_sprite_.reset();
  markers_.reset();
  lint_.reset();
  // The test is made against stage_, because the parameter was moved from above. An index made
  // from another stage is dropped, and markers() makes one when asked.
  if (markers && markers->MadeFrom(stage_)) markers_ = std::move(markers);
  summary.selection = !(selection_ == summary.selection_before);
  Notify(summary);
  return summary;
}

// The derived facts held now belong to the stage being replaced, so they are dropped and found
// again on demand. The recorder is not told, as in Load: neither is an undo step.
std::optional<ChangeSummary> StageDocument::Restore(Replaced replaced) {
  if (notifying_) return std::nullopt;
  ChangeSummary summary;
  summary.cause = ChangeCause::kLoaded;
  summary.whole_stage = true;
  summary.selection_before = selection_;
  stage_ = std::move(replaced.stage);
  history_ = std::move(replaced.history);
  selection_ = std::move(replaced.selection);
  boxes_without_sprite_.reset();
  markers_.reset();
  lint_.reset();
  summary.selection = !(selection_ == summary.selection_before);
  Notify(summary);
  return summary;
}

bool StageDocument::Fits(const StageChange& change, bool inserts_anywhere) const {
  return std::visit(
      [this, inserts_anywhere](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          return true;  // checked word by word as it is written
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          // GetObject gives an optional, and an empty one equals no record, so an index without a
          // record is refused by the same comparison.
          return ObjectKindOf(c.before) == ObjectKindOf(c.after) &&
                 GetObject(stage_, ObjectKindOf(c.before), c.index) == c.before;
        } else if constexpr (std::is_same_v<C, ObjectAppended>) {
          const ObjectTab kind = ObjectKindOf(c.record);
          const std::size_t count = CountOf(stage_, kind);
          // The change must agree with the stage on whether the array exists. With three records
          // present, only index 3 fits, or 0 to 3 when inserts_anywhere is set; with the array
          // absent the count is 0, so only index 0 fits, and only when array_was_absent is true.
          return ArrayPresent(stage_, kind) != c.array_was_absent &&
                 (inserts_anywhere ? c.index <= count : c.index == count);
        } else if constexpr (std::is_same_v<C, ObjectRemoved>) {
          return GetObject(stage_, ObjectKindOf(c.record), c.index) == c.record;
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          // Both records of the pair must exist: with three records, first may be 0 or 1. The test
          // of first alone also stops a value so large that first + 1 would wrap round to 0 and
          // pass.
          return IsObjectKind(c.kind) && c.first < CountOf(stage_, c.kind) &&
                 c.first + 1 < CountOf(stage_, c.kind);
        } else {
          return SettingsOf(stage_) == c.before;
        }
      },
      change);
}

// Checks and writes in one pass, so a later word may name as its old value what an earlier word of
// the same change wrote to that cell.
bool StageDocument::WriteCells(const CellsChange& change) {
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    const std::vector<CellWord>& words = change.words[g];
    for (std::size_t i = 0; i < words.size(); ++i) {
      const CellWord& word = words[i];
      const std::optional<uint32_t> now = ReadCell(stage_, kGrids[g], word.column, word.row);
      // The box grid holds 16-bit words: a larger one would not come back as written.
      const bool fits = now && *now == word.before && (g != kBoxGrid || word.after <= 0xFFFF);
      if (fits && WriteCell(stage_, kGrids[g], word.column, word.row, word.after)) continue;
      // Every word written so far goes back, the last first.
      for (std::size_t back_g = g + 1; back_g-- > 0;) {
        const std::vector<CellWord>& written = change.words[back_g];
        // Last first matters when a cell was written twice: after 5 to 6 and 6 to 7, going back
        // gives 6 and then 5, while the other order would end at 6.
        for (std::size_t j = back_g == g ? i : written.size(); j-- > 0;) {
          static_cast<void>(WriteCell(stage_, kGrids[back_g], written[j].column, written[j].row,
                                      written[j].before));
        }
      }
      return false;
    }
  }
  return true;
}

// Only adds to summary, so the changes of one step gather in it call after call. Nothing is
// written to the stage here.
void StageDocument::Describe(const StageChange& change, bool undone, ChangeSummary& summary) const {
  using Edit = ObjectRows::Edit;
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          for (std::size_t g = 0; g < kGrids.size(); ++g) {
            CellRect& rect = summary.cells[g];
            for (const CellWord& word : c.words[g]) rect.Include(word.column, word.row);
          }
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          summary.rows.push_back({ObjectKindOf(c.after), Edit::kChanged, c.index, 1, false});
          // Both spots are needed, since a record that moved leaves one place to be redrawn and
          // appears at another; the pair is the same for an undo.
          summary.markers.push_back(SpotOf(c.before));
          summary.markers.push_back(SpotOf(c.after));
        } else if constexpr (std::is_same_v<C, ObjectAppended> ||
                             std::is_same_v<C, ObjectRemoved>) {
          // An append made and a removal undone both insert: true != false and false != true. An
          // append undone and a removal made both take away: true != true and false != false.
          const bool inserted = std::is_same_v<C, ObjectAppended> != undone;
          bool presence = false;
          // Only an append can bring its array into being, and undoing that append takes the array
          // away again, so the flag is passed on in both directions.
          if constexpr (std::is_same_v<C, ObjectAppended>) presence = c.array_was_absent;
          summary.rows.push_back({ObjectKindOf(c.record),
                                  inserted ? Edit::kInserted : Edit::kRemoved, c.index, 1,
                                  presence});
          summary.markers.push_back(SpotOf(c.record));
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          summary.rows.push_back({c.kind, Edit::kChanged, c.first, 2, false});
          // The two records lie where they lay, each drawn in the other's turn.
          for (const std::size_t i : {c.first, c.first + 1}) {
            // Undo and Redo describe a whole step before moving any of it, so a record may not be
            // there yet. Redoing an append at 3 followed by an exchange of 2 and 3 finds nothing
            // at 3 here; that spot comes from the append's own entry.
            if (std::optional<ObjectRecord> record = GetObject(stage_, c.kind, i)) {
              summary.markers.push_back(SpotOf(*record));
            }
          }
        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
          summary.settings = true;
        }
      },
      change);
}

template <typename Update>
void StageDocument::KeepMarkers(Update&& update) {
  // There is nothing to keep in step: markers() will make the index from the stage as it stands
  // when asked.
  if (!markers_) return;
  try {
    update(*markers_);
  } catch (const std::bad_alloc&) {
    // Made again when next asked for: a change that was made is never refused for its index.
    markers_.reset();
  }
}

// Must be called once for each change, straight after the stage was written and before the next
// change is, because the updates below are handed stage_ and expect this change to be the latest
// in it.
void StageDocument::Follow(const StageChange& change, bool undone) {
  if (lint_) {
    try {
      lint_->Follow(stage_, change, undone);
    } catch (const std::bad_alloc&) {
      // Linted again when next asked for, as the markers' index is made again.
      lint_.reset();
    }
  }
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          // Only the box grid's words change the count; a word is counted as what it was and
          // what it became.
          if (!boxes_without_sprite_) return;
          // A box without a sprite replaced by one with a sprite gives -1 + 0; one spriteless kind
          // replaced by another gives -1 + 1 and leaves the count alone. A cell named twice also
          // comes out right, since the value in between is added once and taken off once.
          for (const CellWord& word : c.words[kBoxGrid]) {
            const uint32_t was = undone ? word.after : word.before;
            const uint32_t now = undone ? word.before : word.after;
            *boxes_without_sprite_ -= IsBoxWithoutSprite(was) ? 1 : 0;
            *boxes_without_sprite_ += IsBoxWithoutSprite(now) ? 1 : 0;
          }
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          // The stage already holds the new record, so the place the marker is leaving can only
          // come from the change: its after when undone, its before otherwise.
          const MarkerSpot was = SpotOf(undone ? c.after : c.before);
          KeepMarkers(
              [&](MarkerIndex& m) { m.Rewritten(stage_, was.kind, c.index, was.x, was.y); });
        } else if constexpr (std::is_same_v<C, ObjectAppended> ||
                             std::is_same_v<C, ObjectRemoved>) {
          const bool inserted = std::is_same_v<C, ObjectAppended> != undone;
          const MarkerSpot spot = SpotOf(c.record);
          if (inserted) {
            KeepMarkers([&](MarkerIndex& m) { m.Inserted(stage_, spot.kind, c.index); });
            selection_.FollowInsertion(spot.kind, c.index);
          } else {
            // The removed record is no longer in the stage, so its old position is handed over
            // with the index.
            KeepMarkers(
                [&](MarkerIndex& m) { m.Removed(stage_, spot.kind, c.index, spot.x, spot.y); });
            selection_.FollowRemoval(spot.kind, c.index);
          }
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          // An exchange is its own inverse, so undone makes no difference here.
          KeepMarkers([&](MarkerIndex& m) { m.Swapped(stage_, c.kind, c.first); });
        }
      },
      change);
}

std::optional<StageSelection> StageDocument::SelectionAfter(const StageChange& change,
                                                            bool undone) const {
  return std::visit(
      [&](const auto& c) -> std::optional<StageSelection> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          Selection cell;
          cell.selection_mode = kCellSelected;
          cell.selected_cell_x = c.focus_column;
          cell.selected_cell_y = c.focus_row;
          return StageSelection(cell);
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          return StageSelection(ObjectFocus(ObjectKindOf(c.after), c.index));
        } else if constexpr (std::is_same_v<C, ObjectAppended> ||
                             std::is_same_v<C, ObjectRemoved>) {
          // The opposite question to an insert's: a removal undone and an append made both leave
          // the record in place, at the index the change names.
          const bool present = std::is_same_v<C, ObjectRemoved> == undone;
          if (present) return StageSelection(ObjectFocus(ObjectKindOf(c.record), c.index));
          // The object is gone, as after the delete command: nothing stays selected.
          Selection none = selection_.focus();
          // The other focus fields keep their values, but a StageSelection made from this mode
          // holds no cells and no objects, so a wider selection is dropped too.
          none.selection_mode = kNothingSelected;
          return StageSelection(none);
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          return StageSelection(ObjectFocus(c.kind, undone ? c.moved_from() : c.moved_to()));
        } else {
          return std::nullopt;  // nothing of the settings is selected
        }
      },
      change);
}

std::optional<ChangeSummary> StageDocument::Apply(StageChange change) {
  if (notifying_) return std::nullopt;
  // An empty summary means there was nothing to do, while std::nullopt means the change was
  // refused; callers can tell the two apart.
  if (!ChangesAnything(change)) return ChangeSummary{};
  const auto* cells = std::get_if<CellsChange>(&change);
  // A cells change is left out here because WriteCells checks it while writing.
  if (cells == nullptr && !Fits(change)) return std::nullopt;
  // What can run out of memory does so before the stage is touched.
  ChangeSummary summary;
  summary.cause = ChangeCause::kApplied;
  summary.selection_before = selection_;
  // Has to come before the write, since an exchange's markers are read from the stage.
  Describe(change, false, summary);
  history_.Prepare(change);
  if (cells != nullptr) {
    // A refusal here leaves the stage as it was, since WriteCells puts its own words back, and
    // nothing has been recorded or followed yet.
    if (!WriteCells(*cells)) return std::nullopt;
  } else {
    quillmere::Redo(stage_, change);
  }
  const StageChange* held = history_.Record(change);
  const StageChange& made = held != nullptr ? *held : change;
  Follow(made, false);
  summary.selection = !(selection_ == summary.selection_before);
  summary.changes = std::span<const StageChange>(&made, 1);
  // Outside a gesture the change is a step of its own; a gesture's is told when it closes.
  if (!history_.in_gesture()) Record(summary.changes, StepEvent::kMade);
  Notify(summary);
  // The span may point at change, which dies with this call, so the summary handed back carries no
  // changes. Observers can read them only while they are told.
  summary.changes = {};
  return summary;
}

bool StageDocument::EndGesture() {
  if (!history_.EndGesture()) return false;
  // A gesture that closed with a step has just put it on top of the undo steps, so NextUndo gives
  // that very step.
  Record(history_.NextUndo()->changes, StepEvent::kMade);
  return true;
}

std::optional<ChangeSummary> StageDocument::ApplyAll(std::span<const StageChange> changes) {
  if (notifying_) return std::nullopt;
  // Closes an open gesture as a step of its own, so that its changes do not mix with this list.
  EndGesture();
  ChangeSummary summary;
  summary.cause = ChangeCause::kApplied;
  summary.selection_before = selection_;
  // The changes gather into one gesture; one that does not fit takes back those made before it
  // (from this list, not the gesture's, whose changes may have joined) and drops the gesture.
  history_.BeginGesture();
  std::size_t made = 0;
  bool fits = true;
  for (; made < changes.size(); ++made) {
    const StageChange& change = changes[made];
    if (!ChangesAnything(change)) continue;
    const auto* cells = std::get_if<CellsChange>(&change);
    if (cells == nullptr && !Fits(change, true)) {
      fits = false;
      break;
    }
    Describe(change, false, summary);
    // The history gets a copy; the caller's list stays whole, as taking changes back below reads
    // it again.
    StageChange held = change;
    history_.Prepare(held);
    if (cells != nullptr) {
      if (!WriteCells(*cells)) {
        fits = false;
        break;
      }
    } else {
      quillmere::Redo(stage_, change);
    }
    history_.Record(held);
    Follow(change, false);
  }
  if (!fits) {
    // made is the index of the change that failed, so the walk starts one before it: a failure at
    // 3 takes back 2, 1 and 0. A cells change that failed has already restored its own words.
    // Changes skipped on the way in are skipped here too.
    for (std::size_t i = made; i-- > 0;) {
      if (!ChangesAnything(changes[i])) continue;
      quillmere::Undo(stage_, changes[i]);
      Follow(changes[i], true);
    }
    history_.AbandonGesture();
    return std::nullopt;
  }
  // False when the list left no step, as an empty list does. Otherwise EndGesture has told the
  // recorder, so only the observers remain to be told.
  if (!EndGesture()) return ChangeSummary{};
  summary.selection = !(selection_ == summary.selection_before);
  summary.changes = history_.NextUndo()->changes;
  Notify(summary);
  summary.changes = {};
  return summary;
}

std::optional<ChangeSummary> StageDocument::Undo() {
  if (notifying_) return std::nullopt;
  EndGesture();
  if (!history_.can_undo()) return std::nullopt;
  // Comes before the first write, so an exception thrown here finds the stage untouched.
  history_.PrepareMove();
  const HistoryStep* step = history_.NextUndo();
  ChangeSummary summary;
  summary.cause = ChangeCause::kUndone;
  summary.selection_before = selection_;
  for (auto c = step->changes.rbegin(); c != step->changes.rend(); ++c) Describe(*c, true, summary);
  // The first change of the step is the last one taken back, so the selection goes by it. It is
  // worked out now, from the focus as it stands before Follow shifts any indexes.
  std::optional<StageSelection> after = SelectionAfter(step->changes.front(), true);
  // Each change is followed as soon as it is taken back: the derived facts read the stage as that
  // change left it.
  for (auto c = step->changes.rbegin(); c != step->changes.rend(); ++c) {
    quillmere::Undo(stage_, *c);
    Follow(*c, true);
  }
  // Moving the step keeps its changes where they are.
  const HistoryStep& moved = history_.MoveToRedo();
  // Replaces what Follow made of the selection. Where SelectionAfter gave nothing, the followed
  // selection stays.
  if (after) selection_ = std::move(*after);
  summary.selection = !(selection_ == summary.selection_before);
  summary.changes = moved.changes;
  Record(moved.changes, StepEvent::kUndone);
  Notify(summary);
  summary.changes = {};
  return summary;
}

std::optional<ChangeSummary> StageDocument::Redo() {
  if (notifying_) return std::nullopt;
  EndGesture();
  if (!history_.can_redo()) return std::nullopt;
  history_.PrepareMove();
  const HistoryStep* step = history_.NextRedo();
  ChangeSummary summary;
  summary.cause = ChangeCause::kRedone;
  summary.selection_before = selection_;
  for (const StageChange& c : step->changes) Describe(c, false, summary);
  // Steps are made again first to last, so here the last change decides the selection, where Undo
  // takes the first.
  std::optional<StageSelection> after = SelectionAfter(step->changes.back(), false);
  for (const StageChange& c : step->changes) {
    quillmere::Redo(stage_, c);
    Follow(c, false);
  }
  const HistoryStep& moved = history_.MoveToUndo();
  if (after) selection_ = std::move(*after);
  summary.selection = !(selection_ == summary.selection_before);
  summary.changes = moved.changes;
  Record(moved.changes, StepEvent::kRedone);
  Notify(summary);
  summary.changes = {};
  return summary;
}

std::optional<ChangeSummary> StageDocument::Select(StageSelection selection) {
  if (notifying_) return std::nullopt;
  ChangeSummary summary;
  summary.cause = ChangeCause::kSelected;
  // Reselecting the same thing returns a summary without the selection flag, and no observer is
  // told.
  if (selection == selection_) return summary;
  // The old selection is moved out, not copied, so selection_ must be given its new value before
  // anything reads it. The history and the recorder have no part in this: a selection is not an
  // undo step.
  summary.selection_before = std::move(selection_);
  selection_ = std::move(selection);
  summary.selection = true;
  Notify(summary);
  return summary;
}

std::size_t StageDocument::boxes_without_sprite() const {
  if (!boxes_without_sprite_) boxes_without_sprite_ = CountBoxesWithoutSprite(stage_);
  return *boxes_without_sprite_;
}

// Settle runs on each call, with the stage as it is then. The reference lasts no longer than the
// state itself, which a load drops, as does a change whose following runs out of memory.
const LintState& StageDocument::findings() const {
  if (!lint_) lint_.emplace(stage_);
  lint_->Settle(stage_);
  return *lint_;
}

const MarkerIndex& StageDocument::markers(int64_t picture_width, int64_t picture_height) const {
  if (!markers_ || !markers_->Covers(picture_width, picture_height)) {
    // Made for the larger of the pictures asked for, so that views of other shapes take turns
    // without making it again.
    int64_t width = picture_width, height = picture_height;
    // An index made for 1600 by 900 and then asked for 1200 by 1000 is made again for 1600 by
    // 1000, which is large enough for both. References to the old index end here.
    if (markers_) {
      width = std::max(width, markers_->picture_width());
      height = std::max(height, markers_->picture_height());
    }
    markers_.reset();
    markers_.emplace(stage_, width, height);
  }
  return *markers_;
}

// A pointer already listed is not added twice, so an observer is called once for each change. The
// document does not own it; it must be removed before it is destroyed.
void StageDocument::AddObserver(StageObserver* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
}

void StageDocument::RemoveObserver(StageObserver* observer) {
  const auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return;
  // While observers are told, the list is walked by position: the place is emptied now and
  // dropped afterwards.
  if (notifying_) {
    *it = nullptr;
  } else {
    observers_.erase(it);
  }
}

void StageDocument::Record(std::span<const StageChange> changes, StepEvent event) {
  if (recorder_ != nullptr && !changes.empty()) recorder_->OnStep(changes, event);
}

void StageDocument::Notify(const ChangeSummary& summary) {
  const NotifyingScope scope(notifying_, observers_);
  // The count is fixed before the first call, which leaves out observers added during the walk.
  // Going by position also survives the list moving in memory when one is added.
  const std::size_t count = observers_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Tested at its turn, as an earlier observer may have removed this one a moment ago.
    if (observers_[i] != nullptr) observers_[i]->OnStageChanged(summary);
  }
}

}  // namespace quillmere
