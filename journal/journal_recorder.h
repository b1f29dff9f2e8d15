// A stage document's steps kept in its recovery journal.
#pragma once

#include "editing/stage_document.h"
#include "journal/journal.h"
#include "objects/stage_change.h"

#include <span>

namespace quillmere {

// The recorder a document is given (StageDocument::SetRecorder): the changes of a step made or
// made again are appended in order as applied or made again, those of a step taken back as undone,
// the last first, as the undo took them back. The journal must outlive the recorder.
class JournalRecorder final : public StepRecorder {
 public:
  explicit JournalRecorder(Journal& journal) : journal_(journal) {}
  void OnStep(std::span<const StageChange> changes, StepEvent event) override;

 private:
  Journal& journal_;
};

}  // namespace quillmere
