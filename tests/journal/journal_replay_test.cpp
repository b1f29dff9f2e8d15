// Changes go into the journal as the window makes them and come back out: every kind of change,
// applied, undone and made again, and seeded random sessions, replayed onto the stage as it was
// opened give the stage the changes made, and taking the replay back gives the opened stage.
#include "journal/journal.h"
#include "journal/journal_format.h"
#include "journal/recovery.h"
#include "journal_test_support.h"
#include "support/change_history.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

using fixture::ChangeHistory;
using fixture::FirstDifference;
using fixture::HistoryStep;
using fixture::OpenedStage;
using fixture::StateHome;

// Every field of a change, as text: what went into the journal and what came out must read alike.
std::string Describe(const ObjectRecord& record) {
  std::ostringstream text;
  text << "kind " << record.index() << ":";
  std::visit(
      [&](const auto& r) {
        for (uint32_t word : RecordToWords(r)) text << " " << word;
      },
      record);
  return text.str();
}

std::string Describe(const StageSettingsValues& values) {
  std::ostringstream text;
  text << values.background_id << "/" << values.graphic_set << "/"
       << (values.bgm_name ? "\"" + *values.bgm_name + "\"" : "none");
  return text.str();
}

std::string Describe(const StageChange& change) {
  std::ostringstream text;
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          text << "cells focus " << c.focus_column << "," << c.focus_row;
          for (std::size_t g = 0; g < c.words.size(); ++g) {
            for (const CellWord& w : c.words[g]) {
              text << " [" << g << " " << w.column << "," << w.row << " " << w.before << "->"
                   << w.after << "]";
            }
          }
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          text << "replaced " << c.index << " " << Describe(c.before) << " -> "
               << Describe(c.after);
        } else if constexpr (std::is_same_v<C, ObjectAppended>) {
          text << "appended " << c.index << " " << Describe(c.record) << " absent "
               << c.array_was_absent;
        } else if constexpr (std::is_same_v<C, ObjectRemoved>) {
          text << "removed " << c.index << " " << Describe(c.record);
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          text << "swapped " << c.kind << " " << c.first << " up " << c.moved_up;
        } else {
          text << "settings " << Describe(c.before) << " -> " << Describe(c.after);
        }
      },
      change);
  return text.str();
}

// The stage a replay gives: the opened stage with the replay's changes made.
Stage Replayed(const Stage& base, const Replay& replay) {
  Stage stage = base;
  fixture::RedoAll(stage, replay.changes);
  return stage;
}

// Records read back from a journal file, in order.
std::vector<JournalEntry> ReadEntries(const std::string& file) {
  std::vector<JournalEntry> entries;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << file;
  if (fd < 0) return entries;
  JournalReader reader(fd, static_cast<uint64_t>(::lseek(fd, 0, SEEK_END)));
  EXPECT_TRUE(reader.ReadHeader());
  JournalEntry entry;
  while (reader.Next(entry)) entries.push_back(entry);
  EXPECT_EQ(reader.end(), JournalEnd::kComplete) << reader.problem();
  ::close(fd);
  return entries;
}

// A session of steps journalled; checks that the journal hands back each step as it was given and
// that its replay gives the stage the steps made.
void ExpectSessionReplays(ChangeHistory& history, const std::vector<HistoryStep>& steps,
                          const OpenedStage& opened, const StateHome& home) {
  const JournalFolder folder = home.Folder();
  std::string file;
  {
    std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
    for (const HistoryStep& step : steps) journal->Append(step.change, step.action);
    file = journal->file_path();
    EXPECT_EQ(journal->TakeError(), std::nullopt);
  }  // closed as the window closes on Esc: the journal stays
  const std::vector<JournalEntry> entries = ReadEntries(file);
  ASSERT_EQ(entries.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ASSERT_TRUE(std::holds_alternative<StageChange>(entries[i].body));
    EXPECT_EQ(Describe(std::get<StageChange>(entries[i].body)), Describe(steps[i].change)) << i;
    EXPECT_EQ(entries[i].action, steps[i].action) << i;
    EXPECT_EQ(entries[i].number, i);
  }

  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  if (FirstDifference(history.stage(), opened.base).empty()) {
    EXPECT_EQ(lookup.reason, NoRecovery::kNothingLeft);
    return;
  }
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, steps.size());
  EXPECT_EQ(lookup.replay->problem, "");
  EXPECT_EQ(lookup.journal->changes, steps.size());
  Stage stage = Replayed(opened.base, *lookup.replay);
  EXPECT_EQ(FirstDifference(stage, history.stage()), "");
  // The replay is one step of the history: taken back, it gives the stage as opened.
  fixture::UndoAll(stage, lookup.replay->changes);
  EXPECT_EQ(FirstDifference(stage, opened.base), "");
}

struct KindCase {
  const char* name;
  uint32_t kind;  // the StageChange alternative
  int steps;      // 1 applied, 2 applied and undone, 3 and made again
};

class EveryKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(EveryKind, GoesThroughTheJournalAndBack) {
  const StateHome home;
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 7);
  std::vector<HistoryStep> steps = {history.Make(GetParam().kind)};
  if (GetParam().steps >= 2) steps.push_back(*history.UndoLast());
  if (GetParam().steps >= 3) {
    Redo(history.stage(), steps[0].change);
    steps.push_back(HistoryStep{steps[0].change, JournalAction::kRedo});
  }
  ExpectSessionReplays(history, steps, opened, home);
}

std::vector<KindCase> KindCases() {
  const char* names[] = {"Cells", "Replaced", "Appended", "Removed", "Swapped", "Settings"};
  std::vector<KindCase> cases;
  for (uint32_t kind = 0; kind < 6; ++kind) {
    for (int steps = 1; steps <= 3; ++steps) cases.push_back(KindCase{names[kind], kind, steps});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(KindCases()), [](const auto& info) {
  return std::string(info.param.name) + "_" + std::to_string(info.param.steps);
});

class RandomSession : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomSession, ReplaysToTheStageTheChangesMade) {
  const StateHome home;
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, GetParam());
  std::vector<HistoryStep> steps;
  for (int i = 0; i < 150; ++i) steps.push_back(history.Step());
  ExpectSessionReplays(history, steps, opened, home);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSession, ::testing::Range(1u, 13u));

TEST(JournalCompaction, KeepsTheReplayAndTheJournalBounded) {
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  ChangeHistory history(opened.base, 99);
  JournalOptions options;
  options.compact_floor_bytes = 0;  // twice the stage's decoded size, a few hundred bytes
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened, options);
  const uint64_t decoded = DecodedBytes(opened.base);
  uint64_t uncompacted = 0;
  for (int i = 0; i < 600; ++i) {
    const HistoryStep step = history.Step();
    std::vector<uint8_t> record;
    AppendRecord(record, step.action, 0, 0, step.change);
    uncompacted += record.size();
    journal->Append(step.change, step.action);
    // Now and then the compaction is let finish; otherwise changes keep arriving while it runs.
    if (i % 97 == 0) journal->Flush();
  }
  journal->Flush();
  EXPECT_EQ(journal->TakeError(), std::nullopt);
  EXPECT_GE(journal->compactions(), 2u);
  EXPECT_EQ(journal->changes(), 600u);
  EXPECT_LT(journal->size(), 8 * decoded + 4096)
      << "without compaction: " << uncompacted << ", compactions: " << journal->compactions();
  EXPECT_GT(uncompacted, 30 * decoded);

  const std::string file = journal->file_path();
  journal.reset();
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.journal->file, file);
  EXPECT_EQ(lookup.replay->restored, 600u);
  Stage stage = Replayed(opened.base, *lookup.replay);
  EXPECT_EQ(FirstDifference(stage, history.stage()), "");
  fixture::UndoAll(stage, lookup.replay->changes);
  EXPECT_EQ(FirstDifference(stage, opened.base), "");
  // Only the journal is left in the folder: no compaction's file of its own.
  EXPECT_EQ(folder.Names(".compact").size(), 0u);
  EXPECT_EQ(folder.Names(".journal").size(), 1u);
}

TEST(JournalCompaction, KeepsUpWithABurstOfLargeChanges) {
  // Changes of 20 000 words each, faster than a compaction reads them: what comes while it runs
  // is copied after the net change.
  const StateHome home;
  const JournalFolder folder = home.Folder();
  const OpenedStage opened(home.dir(), fixture::MakeBlankStage(300, 300));
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  Stage expected = opened.base;
  for (uint32_t i = 0; i < 80; ++i) {
    CellsChange change;
    const uint32_t bottom = (i * 37) % 200;
    for (uint32_t row = bottom; row < bottom + 100; ++row) {
      for (uint32_t column = 0; column < 200; ++column) {
        const uint32_t before = *ReadCell(expected, Grid::kMap, column, row);
        change.words[0].push_back(CellWord{column, row, before, before + i + 1});
      }
    }
    Redo(expected, change);
    journal->Append(change, i % 5 == 4 ? JournalAction::kRedo : JournalAction::kApply);
  }
  journal->Flush();
  EXPECT_EQ(journal->TakeError(), std::nullopt);
  EXPECT_GE(journal->compactions(), 1u);
  journal.reset();
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, 80u);
  EXPECT_EQ(FirstDifference(Replayed(opened.base, *lookup.replay), expected), "");
}

TEST(JournalReplay, AReplayHoldsOnlyTheNetChange) {
  const StateHome home;
  const OpenedStage opened(home.dir(), fixture::MakeRichStage());
  const JournalFolder folder = home.Folder();
  ChangeHistory history(opened.base, 3);
  std::unique_ptr<Journal> journal = fixture::StartJournal(folder, opened);
  // One cell changed back and forth a hundred times, and one foe moved down and up again: the net
  // change is the cell's last word.
  CellsChange cell;
  uint32_t word = *ReadCell(opened.base, Grid::kMap, 2, 1);
  for (uint32_t i = 1; i <= 100; ++i) {
    CellsChange change;
    change.words[0].push_back(CellWord{2, 1, word, word + 1});
    word += 1;
    journal->Append(change, JournalAction::kApply);
  }
  journal->Append(ObjectsSwapped{kTabFoe, 0, false}, JournalAction::kApply);
  journal->Append(ObjectsSwapped{kTabFoe, 0, true}, JournalAction::kApply);
  journal.reset();
  const RecoveryLookup lookup = FindRecovery(folder, opened.path, opened.bytes, opened.base);
  ASSERT_TRUE(lookup.offered()) << NoRecoveryText(lookup);
  EXPECT_EQ(lookup.replay->restored, 102u);
  ASSERT_EQ(lookup.replay->changes.size(), 1u);
  const auto* cells = std::get_if<CellsChange>(&lookup.replay->changes[0]);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->word_count(), 1u);
  EXPECT_EQ(cells->words[0][0].after, word);
}

}  // namespace
}  // namespace quillmere
