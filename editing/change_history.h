// The history of a stage document: the steps that can be undone and those that can be made again,
// a gesture gathered into one step, and the state last saved.
#pragma once

#include "objects/stage_change.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere {

// One undo step: the changes made, in order. Undoing it takes them back, the last one first.
struct HistoryStep {
  std::vector<StageChange> changes;
  uint64_t id = 0;  // never given to another step of the same history
};

class ChangeHistory {
 public:
  // Makes room for recording change, so that Record cannot fail: what can run out of memory does
  // here, before the stage is touched.
  void Prepare(const StageChange& change);
  // Records a change just made, after Prepare with it. Outside a gesture it is a step of its own
  // and the steps that could be made again are dropped. Inside one it joins the gesture's step:
  // cell words join a change of cells made just before, a record written over again or the
  // settings changed again keep their first old value. Returns the change as the history holds
  // it, or nullptr when it was joined to another (then change is left as it was).
  const StageChange* Record(StageChange& change);

  // The changes recorded from now on, until EndGesture, are one step (a paint stroke, a drag, a
  // burst of key presses). A gesture already open stays open.
  void BeginGesture();
  // Closes the open gesture: its step, with every word or record that came back to its old value
  // left out, becomes the last undo step, and the steps that could be made again are dropped. A
  // gesture that changed nothing in the end makes no step and keeps them. False when it made no
  // step (or none was open).
  bool EndGesture();
  // Drops the open gesture and what it recorded, making no step; the caller has put the stage
  // back as it was before the gesture.
  void AbandonGesture() { open_.reset(); }
  bool in_gesture() const { return open_.has_value(); }
  // Whether the open gesture has recorded a change.
  bool gesture_has_changes() const { return open_ && !open_->changes.empty(); }

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
  std::size_t undo_count() const { return undo_.size(); }
  std::size_t redo_count() const { return redo_.size(); }
  // The step an Undo takes back, or the one a Redo makes again; nullptr when there is none. No
  // gesture may be open.
  const HistoryStep* NextUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
  const HistoryStep* NextRedo() const { return redo_.empty() ? nullptr : &redo_.back(); }
  // Makes room for the step's move, so that the next two cannot fail.
  void PrepareMove();
  // Moves the next undo step over to the redo steps (it was just undone), or back.
  const HistoryStep& MoveToRedo();
  const HistoryStep& MoveToUndo();

  // Every step dropped, the gesture too; the state now counts as saved.
  void Clear();
  // The state now counts as saved.
  void MarkSaved();
  // Whether the stage is as last saved (or loaded): undone or made again back to that state, and
  // no gesture open with changes.
  bool saved() const;

 private:
  uint64_t TopId() const { return undo_.empty() ? 0 : undo_.back().id; }
  // Whether change can join last (both of one kind that joins, naming the same record).
  static bool Joins(const StageChange& last, const StageChange& change);
  void Join(StageChange& last, const StageChange& change);
  // Reserves room for count more elements, growing geometrically.
  template <typename T>
  static void MakeRoom(std::vector<T>& v, std::size_t count) {
    if (v.capacity() - v.size() >= count) return;
    v.reserve(std::max(v.size() + count, v.capacity() * 2));
  }

  std::vector<HistoryStep> undo_;
  std::vector<HistoryStep> redo_;
  std::optional<HistoryStep> open_;
  // The change list of the next step of its own, made by Prepare.
  std::vector<StageChange> spare_;
  // The new settings of a change that joins the gesture's last, copied by Prepare.
  std::optional<StageSettingsValues> joined_settings_;
  uint64_t next_id_ = 1;
  uint64_t saved_id_ = 0;  // the id of the top undo step when saved; 0 for none
};

}  // namespace quillmere
