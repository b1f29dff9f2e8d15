// The one owner of a loaded stage: the Stage, the history of its changes, the selection, and what
// is derived from the stage (the markers' index, the boxes without a sprite, the lint's findings).
// Every change goes through Apply, Undo or Redo, which keep the history and the derived facts in
// step and tell the observers what changed; nothing else writes to the stage.
#pragma once

#include "document/stage.h"
#include "editing/change_history.h"
#include "editing/change_summary.h"
#include "editing/stage_selection.h"
#include "objects/stage_change.h"
#include "query/lint.h"
#include "query/lint_state.h"
#include "view/marker_index.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillmere {

// Told of every change of a document, after the stage, the history, the selection and the derived
// facts all show it. An observer must not change the document while it is told (such calls are
// refused); it may read it.
class StageObserver {
 public:
  virtual ~StageObserver() = default;
  virtual void OnStageChanged(const ChangeSummary& summary) = 0;
};

// What became of an undo step, as a StepRecorder is told.
enum class StepEvent : uint8_t {
  kMade,    // applied, or a gesture's step closed
  kUndone,  // taken back
  kRedone,  // made again
};

// Told of every undo step of a document as it is made, taken back or made again, before the
// observers are told, so that what it keeps (a recovery journal) holds the step before the window
// shows it as done. A change applied outside a gesture is a step of its own; a gesture's changes
// are told once, when its step closes, as the history holds them. The recorder must not change
// the document.
class StepRecorder {
 public:
  virtual ~StepRecorder() = default;
  // The step's changes in the order they were made (an undo took them back the last first).
  virtual void OnStep(std::span<const StageChange> changes, StepEvent event) = 0;
};

class StageDocument {
 public:
  // The empty stage (every array absent), as before the first load, with nothing selected.
  StageDocument() = default;
  explicit StageDocument(Stage stage) : stage_(std::move(stage)) {}
  StageDocument(const StageDocument&) = delete;
  StageDocument& operator=(const StageDocument&) = delete;

  const Stage& stage() const { return stage_; }

  // What a load replaced: the stage, its history and its selection, to be put back by Restore.
  struct Replaced {
    Stage stage;
    ChangeHistory history;
    StageSelection selection;
  };

  // A new stage in place of the old one: the history is emptied and counts as saved, nothing is
  // selected, every derived fact is found again when next asked for (the markers' index is taken
  // from markers when it was made from stage). The summary says the whole stage changed. When
  // replaced is given, what the document held is moved there instead of being dropped.
  // std::nullopt (nothing done) while observers are told.
  std::optional<ChangeSummary> Load(Stage stage, std::optional<MarkerIndex> markers = std::nullopt,
                                    Replaced* replaced = nullptr);
  // Puts back what a load replaced, its history included, as a load does otherwise.
  std::optional<ChangeSummary> Restore(Replaced replaced);

  // Makes a change, records it as the next undo step (or as part of the open gesture's step) and
  // drops the steps that could be made again; the derived facts follow. A change that changes
  // nothing (ChangesAnything) is not made: the summary is empty and no observer is told.
  // std::nullopt, with nothing changed, when the change does not fit the stage as it stands (a
  // word or record whose old value is not the stage's, an index beyond its array, an append not
  // at its array's end) or while observers are told. The selection stays, except that it follows
  // the records an insert or a removal moves (an exchange keeps the indexes it names).
  std::optional<ChangeSummary> Apply(StageChange change);
  // Makes the changes in order as one undo step (ending an open gesture first), as restoring a
  // journal does; the summary says what they changed together. An append may insert its record
  // anywhere in its array (a journal's net change puts records back where they were), not only
  // at its end. std::nullopt, with the stage as it was, when one of them does not fit the stage
  // as the ones before it left it, or while observers are told.
  std::optional<ChangeSummary> ApplyAll(std::span<const StageChange> changes);

  // Takes back the last step (ending an open gesture first), or makes the last step taken back
  // again; the selection then follows the change made last: the cell a cells change was made at,
  // the object written over, moved or brought back, nothing for an object taken away, the
  // selection as it was for the settings. std::nullopt when there is no such step, or while
  // observers are told.
  std::optional<ChangeSummary> Undo();
  std::optional<ChangeSummary> Redo();

  // The changes applied from now on until EndGesture are one undo step (see ChangeHistory). Each
  // is made, and told, as it is applied.
  void BeginGesture() { history_.BeginGesture(); }
  // False when the gesture made no step (it changed nothing in the end, or none was open). The
  // step made is told to the recorder.
  bool EndGesture();
  bool in_gesture() const { return history_.in_gesture(); }

  bool can_undo() const { return history_.can_undo() || history_.gesture_has_changes(); }
  bool can_redo() const { return history_.can_redo(); }
  std::size_t undo_count() const { return history_.undo_count(); }
  std::size_t redo_count() const { return history_.redo_count(); }
  const ChangeHistory& history() const { return history_; }
  // The stage as it stands counts as saved.
  void MarkSaved() { history_.MarkSaved(); }
  // Whether the stage differs from the one last saved or loaded, as far as the history knows.
  bool modified() const { return !history_.saved(); }

  const StageSelection& selection() const { return selection_; }
  // The selection in the form the window's drawing and picking take.
  const Selection& focus() const { return selection_.focus(); }
  // Changes the selection; observers are told when it differs. std::nullopt while observers are
  // told.
  std::optional<ChangeSummary> Select(StageSelection selection);

  // The map cells of the box grid that hold a box kind without a sprite; counted when first asked
  // for after a load, then kept in step with each change.
  std::size_t boxes_without_sprite() const;
  // The markers' index for a picture of at least this size, made when first asked for (or for a
  // larger picture), then kept in step with each change, so MadeFrom(stage()) holds.
  const MarkerIndex& markers(int64_t picture_width, int64_t picture_height) const;

  // The lint's findings of the stage as it stands, in LintStage's order: the whole stage is linted
  // when they are first asked for after a load, then only what each change can have altered (the
  // rows of boxes and the map codes it rewrote, the kind of the records it changed, the settings).
  // They are read by place (findings()[i], findings().size()) or copied out (All()).
  const LintState& findings() const;

  // Observers are told in the order they were added; one added while observers are told is told
  // from the next change on, one removed then is not told again.
  void AddObserver(StageObserver* observer);
  void RemoveObserver(StageObserver* observer);
  // The one recorder told of each step (nullptr for none); it must outlive the document or be
  // taken away first.
  void SetRecorder(StepRecorder* recorder) { recorder_ = recorder; }

 private:
  // Whether a change that is not a cells change fits the stage as it stands; with
  // inserts_anywhere, an append may lie before its array's end.
  bool Fits(const StageChange& change, bool inserts_anywhere = false) const;
  // Writes a cells change's new words, each over the old value it names; false (with every word
  // written put back) when one does not find its old value there.
  bool WriteCells(const CellsChange& change);
  // What a change made (undone when undone) changes, added to summary; read before it is made.
  void Describe(const StageChange& change, bool undone, ChangeSummary& summary) const;
  // After a change was made (undone when undone): the derived facts and the selection follow.
  void Follow(const StageChange& change, bool undone);
  // Runs update on the markers' index when it is made; one that runs out of memory drops it.
  template <typename Update>
  void KeepMarkers(Update&& update);
  // The selection after an undo or a redo whose change made last was change; std::nullopt where
  // the selection stays as it is.
  std::optional<StageSelection> SelectionAfter(const StageChange& change, bool undone) const;
  void Notify(const ChangeSummary& summary);
  void Record(std::span<const StageChange> changes, StepEvent event);

  Stage stage_;
  ChangeHistory history_;
  StageSelection selection_;
  // Derived from stage_, std::nullopt until asked for.
  mutable std::optional<std::size_t> boxes_without_sprite_;
  mutable std::optional<MarkerIndex> markers_;
  mutable std::optional<LintState> lint_;
  std::vector<StageObserver*> observers_;
  StepRecorder* recorder_ = nullptr;
  bool notifying_ = false;
};

}  // namespace quillmere
