/*
 * Turns a document's step events into journal records: each change of a step becomes one Append,
 * tagged with how it was made.
 */
#include "journal/journal_recorder.h"

namespace quillmere {

void JournalRecorder::OnStep(std::span<const StageChange> changes, StepEvent event) {
  switch (event) {
    case StepEvent::kMade:
      for (const StageChange& change : changes) journal_.Append(change, JournalAction::kApply);
      return;
    case StepEvent::kRedone:
      for (const StageChange& change : changes) journal_.Append(change, JournalAction::kRedo);
      return;
    case StepEvent::kUndone:
      // A step of changes A, B, C taken back is recorded as C, B, A.
      for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        journal_.Append(*change, JournalAction::kUndo);
      }
      return;
  }
}

}  // namespace quillmere
