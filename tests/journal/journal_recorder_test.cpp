// A stage document's steps kept in a journal as the window keeps them: a seeded session of new
// changes, gestures, undos and redos, made through the document, is offered for the opened file
// and restores, as one undo step, the stage the session left.
#include "journal/journal_recorder.h"

#include "editing/stage_document.h"
#include "journal/recovery.h"
#include "journal_test_support.h"
#include "support/change_history.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace quillmere {
namespace {

using fixture::FirstDifference;
using fixture::OpenedStage;
using fixture::StateHome;

class DocumentSession : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DocumentSession, IsOfferedAndRestoredAsOneStep) {
  const StateHome home;
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  const JournalFolder folder = home.Folder();
  Stage left;
  {
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
    JournalRecorder recorder(*journal);
    StageDocument document{Stage(opened.base)};
    document.SetRecorder(&recorder);
    // New changes are made for the document's stage as it stands; its undo and redo take back and
    // make again its own steps, some of which are gestures of a few changes.
    std::mt19937 random(GetParam());
    for (int i = 0; i < 80; ++i) {
      const uint32_t roll = random() % 100;
      if (roll < 15 && document.can_undo()) {
        ASSERT_TRUE(document.Undo());
      } else if (roll < 25 && document.can_redo()) {
        ASSERT_TRUE(document.Redo());
      } else {
        const bool gesture = roll >= 85;
        if (gesture) document.BeginGesture();
        for (int piece = 0; piece < (gesture ? 3 : 1); ++piece) {
          // A change of the session's made on the document's stage as it stands.
          fixture::ChangeHistory fresh(document.stage(), GetParam() * 1000 + i * 10 + piece);
          const fixture::HistoryStep step = fresh.Make(random() % 6);
          ASSERT_TRUE(document.Apply(step.change)) << i;
        }
        if (gesture) document.EndGesture();
      }
    }
    document.SetRecorder(nullptr);
    left = document.stage();
  }
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  if (FirstDifference(left, opened.base).empty()) {
    EXPECT_FALSE(lookup.offered());
    return;
  }
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  StageDocument restored{Stage(opened.base)};
  ASSERT_TRUE(restored.ApplyAll(lookup.replay->changes));
  EXPECT_EQ(FirstDifference(restored.stage(), left), "");
  EXPECT_EQ(restored.undo_count(), 1u);
  ASSERT_TRUE(restored.Undo());
  EXPECT_EQ(FirstDifference(restored.stage(), opened.base), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, DocumentSession, ::testing::Range(1u, 9u));

}  // namespace
}  // namespace quillmere
