// The recovery journal's cost at 1 000 000 objects (a 1200 x 200 stage with a million foes), each
// append measured against the change's own apply in the same run: a change applied and undone
// (Redo then Undo on the stage) against the same change appended to the journal as applied and as
// undone, three ways:
// - a burst: 64 such pairs one after the other (a paste, a drag's steps), timed, then the writer
//   thread left to write them untimed; the caller's cost while the writer keeps up;
// - an isolated change, the writer thread asleep: one change applied (Redo) against one record
//   appended, which wakes the writer;
// - sustained: pairs appended for as long as the benchmark runs (a bounded number, below the
//   compaction), where the caller waits for the writer's room in the ring: the file's speed.
// The window also rebuilds its markers' index after an object change; that apply is measured too,
// and so is the window's whole path: a change applied and undone through the stage document with
// and without the journal's recorder, in bursts; the compaction's fold of many removals from the
// middle against as many from the end. Then the memory the journal holds.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "editing/stage_document.h"
#include "journal/change_fold.h"
#include "journal/journal.h"
#include "journal/journal_recorder.h"
#include "objects/stage_change.h"
#include "view/marker_index.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillmere;

constexpr std::size_t kFoes = 1000000;

Stage& BigStage() {
  static Stage stage = [] {
    Stage s = bench::SyntheticStage(1200, 200, 1);
    s.foes = bench::Records<FoeRecord>(kFoes);
    return s;
  }();
  return stage;
}

std::size_t ObjectCount(const Stage& s) {
  return s.foe_count() + s.ep_count() + s.supply_count() + s.boss_count() + s.spcobj_count();
}

// A journal folder of the benchmark's own, removed at the end.
const std::string& StateFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere_bench_XXXXXX");
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

std::unique_ptr<Journal> StartJournal() {
  const Result<JournalFolder, JournalError> folder = JournalFolder::Open(StateFolder());
  if (!folder) std::abort();
  // The bytes only name the journal; hashing a whole file is the open's cost, not the append's.
  const std::vector<uint8_t> bytes = {'X', 'B', 'I', 'N'};
  Result<std::unique_ptr<Journal>, JournalError> journal =
      Journal::Start(*folder, StateFolder() + "/stage.dat", bytes, BigStage());
  if (!journal) std::abort();
  return std::move(*journal);
}

// The changes measured, each made on the big stage as the window makes it.
StageChange Replaced() {
  const Stage& s = BigStage();
  FoeRecord after = (*s.foes)[kFoes / 2];
  after.x += 16;
  return ObjectReplaced{kFoes / 2, (*s.foes)[kFoes / 2], after};
}
StageChange Appended() { return ObjectAppended{kFoes, FoeRecord{7, 0, 0, 0, 0, 0, -1, 0, 8, 8}}; }
StageChange Removed() { return ObjectRemoved{kFoes / 2, (*BigStage().foes)[kFoes / 2]}; }
StageChange Swapped() { return ObjectsSwapped{kTabFoe, kFoes / 2, true}; }
StageChange OneCell() {
  CellsChange change;
  const uint32_t before = *ReadCell(BigStage(), Grid::kMap, 100, 50);
  change.words[0].push_back(CellWord{100, 50, before, before ^ 0x07000000});
  return change;
}
StageChange Rectangle() {
  CellsChange change;
  for (uint32_t row = 10; row < 74; ++row) {
    for (uint32_t column = 100; column < 164; ++column) {
      const uint32_t before = *ReadCell(BigStage(), Grid::kMap, column, row);
      change.words[0].push_back(CellWord{column, row, before, 0x07000000});
    }
  }
  return change;
}
StageChange Settings() {
  SettingsChanged change;
  change.before = SettingsOf(BigStage());
  change.after = change.before;
  change.after.background_id += 1;
  return change;
}

void Apply(benchmark::State& state, StageChange (*make)(), bool markers) {
  Stage& stage = BigStage();
  const StageChange change = make();
  for (auto _ : state) {
    Redo(stage, change);
    if (markers) benchmark::DoNotOptimize(MarkerIndex(stage, 19200, 3200).size());
    Undo(stage, change);
    if (markers) benchmark::DoNotOptimize(MarkerIndex(stage, 19200, 3200).size());
  }
}

void Finish(benchmark::State& state, Journal& journal) {
  journal.Flush();
  state.counters["journal_MB"] = static_cast<double>(journal.size()) / 1e6;
  state.counters["compactions"] = static_cast<double>(journal.compactions());
  if (journal.TakeError()) state.SkipWithError("the journal failed");
  journal.Discard();
}

void Append(benchmark::State& state, StageChange (*make)()) {
  const StageChange change = make();
  std::unique_ptr<Journal> journal = StartJournal();
  for (auto _ : state) {
    journal->Append(change, JournalAction::kApply);
    journal->Append(change, JournalAction::kUndo);
  }
  Finish(state, *journal);
}

// The caller's encoding of a pair alone, as Append makes it in the ring's room: the unsealed
// records, their times left out; and the writer thread's part besides: the time (one coarse clock
// read a record here, one a batch there) and the two CRC-32 checks.
void Encode(benchmark::State& state, StageChange (*make)(), bool sealed) {
  const StageChange change = make();
  std::vector<uint8_t> room(RecordBound(change));
  uint64_t number = 0;
  for (auto _ : state) {
    for (const JournalAction action : {JournalAction::kApply, JournalAction::kUndo}) {
      const std::size_t size = EncodeUnsealedRecord(room.data(), action, 0, number++, change);
      if (sealed) SealRecord(std::span<uint8_t>(room.data(), size), {}, CoarseNowNs());
      benchmark::DoNotOptimize(room.data());
    }
  }
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// Pairs in a burst; each iteration reports the time of one pair of the burst.
constexpr int kBurst = 64;

void AppendBurst(benchmark::State& state, StageChange (*make)()) {
  const StageChange change = make();
  std::unique_ptr<Journal> journal = StartJournal();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBurst; ++i) {
      journal->Append(change, JournalAction::kApply);
      journal->Append(change, JournalAction::kUndo);
    }
    state.SetIterationTime(Seconds(Clock::now() - start) / kBurst);
    journal->WaitWritten();
  }
  Finish(state, *journal);
}

// The isolated change: the stage's apply of it, and its record appended with the writer asleep,
// each timed alone by the same clock.
void ApplyIsolated(benchmark::State& state, StageChange (*make)()) {
  Stage& stage = BigStage();
  const StageChange change = make();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Redo(stage, change);
    state.SetIterationTime(Seconds(Clock::now() - start));
    Undo(stage, change);
  }
}

void AppendIsolated(benchmark::State& state, StageChange (*make)()) {
  const StageChange change = make();
  std::unique_ptr<Journal> journal = StartJournal();
  for (auto _ : state) {
    journal->WaitWritten();
    while (!journal->writer_parked()) std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    journal->Append(change, JournalAction::kApply);
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
  Finish(state, *journal);
}

// Each sustained append benchmark makes a bounded number of appends: the journal stays below its
// compaction (at twice the stage's decoded size), and the folder holds at most a few hundred
// megabytes. An isolated append waits for the writer to fall asleep, some 50 microseconds: a few
// thousand of them.
constexpr int kSustained = 200000;
constexpr int kIsolated = 5000;
#define QUILLMERE_JOURNAL_PAIR(Name, make, sustained, bursts)                            \
  void BM_Apply##Name(benchmark::State& state) { Apply(state, make, false); }            \
  void BM_Encode##Name(benchmark::State& state) { Encode(state, make, false); }          \
  void BM_EncodeSealed##Name(benchmark::State& state) { Encode(state, make, true); }     \
  void BM_Append##Name(benchmark::State& state) { Append(state, make); }                 \
  void BM_AppendBurst##Name(benchmark::State& state) { AppendBurst(state, make); }       \
  void BM_ApplyIsolated##Name(benchmark::State& state) { ApplyIsolated(state, make); }   \
  void BM_AppendIsolated##Name(benchmark::State& state) { AppendIsolated(state, make); } \
  BENCHMARK(BM_Apply##Name);                                                             \
  BENCHMARK(BM_Encode##Name);                                                            \
  BENCHMARK(BM_EncodeSealed##Name);                                                      \
  BENCHMARK(BM_AppendBurst##Name)->UseManualTime()->Iterations(bursts);                  \
  BENCHMARK(BM_ApplyIsolated##Name)->UseManualTime()->Iterations(kIsolated);             \
  BENCHMARK(BM_AppendIsolated##Name)->UseManualTime()->Iterations(kIsolated);            \
  BENCHMARK(BM_Append##Name)->Iterations(sustained)

QUILLMERE_JOURNAL_PAIR(Replaced, Replaced, kSustained, 2000);
QUILLMERE_JOURNAL_PAIR(Appended, Appended, kSustained, 2000);
QUILLMERE_JOURNAL_PAIR(Removed, Removed, kSustained, 2000);
QUILLMERE_JOURNAL_PAIR(Swapped, Swapped, kSustained, 2000);
QUILLMERE_JOURNAL_PAIR(OneCell, OneCell, kSustained, 2000);
// 4096 words a step: a bounded number of steps, or the journal would write gigabytes.
QUILLMERE_JOURNAL_PAIR(Rectangle, Rectangle, 3000, 40);
QUILLMERE_JOURNAL_PAIR(Settings, Settings, kSustained, 2000);

// The window's apply of an object change: the stage, then the markers' index made again.
void BM_ApplyReplacedWithMarkers(benchmark::State& state) { Apply(state, Replaced, true); }
// Every benchmark keeps the default unit: the ratios divide their times as reported.
BENCHMARK(BM_ApplyReplacedWithMarkers);

// The window's path: a change applied and undone through the stage document (its history and
// selection kept), without a recorder and with the journal's recorder, which appends each step
// before the document's observers are told.
// In bursts of kBurst pairs, as AppendBurst: the time of one pair.
void DocumentApply(benchmark::State& state, bool journaled) {
  StageDocument document{Stage(BigStage())};
  std::unique_ptr<Journal> journal;
  std::unique_ptr<JournalRecorder> recorder;
  if (journaled) {
    journal = StartJournal();
    recorder = std::make_unique<JournalRecorder>(*journal);
    document.SetRecorder(recorder.get());
  }
  const StageChange change = Replaced();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBurst; ++i) {
      if (!document.Apply(change) || !document.Undo())
        state.SkipWithError("the change was refused");
    }
    state.SetIterationTime(Seconds(Clock::now() - start) / kBurst);
    if (journal) journal->WaitWritten();
  }
  document.SetRecorder(nullptr);
  if (journal) {
    journal->Flush();
    if (journal->TakeError()) state.SkipWithError("the journal failed");
    journal->Discard();
  }
}
void BM_DocumentApplyReplaced(benchmark::State& state) { DocumentApply(state, false); }
void BM_DocumentApplyReplacedJournaled(benchmark::State& state) { DocumentApply(state, true); }
BENCHMARK(BM_DocumentApplyReplaced)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_DocumentApplyReplacedJournaled)->UseManualTime()->Iterations(2000);

// The compaction's fold of many removals from the middle of the million foes, against as many
// removals from their end: a removal in the middle should cost the fold what one at the end does.
constexpr std::size_t kFoldRemovals = 2000;

void Fold(benchmark::State& state, bool middle) {
  const std::optional<StageFacts> facts = FactsOf(BigStage());
  if (!facts) std::abort();
  const FoeRecord record = (*BigStage().foes)[0];
  for (auto _ : state) {
    ChangeFold fold(*facts);
    std::size_t count = kFoes;
    for (std::size_t i = 0; i < kFoldRemovals; ++i, --count) {
      const ObjectRemoved removal{middle ? count / 2 : count - 1, record};
      if (!fold.Add(removal, JournalAction::kApply, 0)) std::abort();
    }
    NetChange net = fold.Net();
    benchmark::DoNotOptimize(net);
  }
}
void BM_FoldMiddleRemovals(benchmark::State& state) { Fold(state, true); }
void BM_FoldEndRemovals(benchmark::State& state) { Fold(state, false); }
BENCHMARK(BM_FoldMiddleRemovals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldEndRemovals)->Unit(benchmark::kMillisecond);

// The heap the journal holds after many changes: its buffers, never the changes themselves.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

void JournalMemory() {
  const std::size_t before = HeapInUse();
  std::unique_ptr<Journal> journal = StartJournal();
  const StageChange changes[] = {Replaced(), OneCell(), Settings(), Swapped()};
  for (int i = 0; i < 20000; ++i) journal->Append(changes[i % 4], JournalAction::kApply);
  const StageChange rectangle = Rectangle();
  for (int i = 0; i < 100; ++i) journal->Append(rectangle, JournalAction::kApply);
  journal->Flush();
  const std::size_t held = HeapInUse() - before;
  std::printf(
      "journal memory after 20100 changes (%.1f MB of journal): %zu bytes held (%zu in "
      "its buffers)\n",
      static_cast<double>(journal->size()) / 1e6, held, journal->memory_bytes());
  journal->Discard();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("stage: %zu objects, %llu bytes decoded\n", ObjectCount(BigStage()),
              static_cast<unsigned long long>(DecodedBytes(BigStage())));
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string manual = "/manual_time";
  const std::string isolated = "/iterations:" + std::to_string(kIsolated) + manual;
  for (const std::string name :
       {"Replaced", "Appended", "Removed", "Swapped", "OneCell", "Rectangle", "Settings"}) {
    const std::string bursts = name == "Rectangle" ? "/iterations:40" : "/iterations:2000";
    const std::string sustained =
        "/iterations:" + std::to_string(name == "Rectangle" ? 3000 : kSustained);
    reporter.PrintRatio("BM_Encode" + name, "BM_Apply" + name,
                        "encoding (unsealed) / apply, " + name, "%.3f");
    reporter.PrintRatio("BM_EncodeSealed" + name, "BM_Apply" + name,
                        "encoding (sealed) / apply, " + name, "%.3f");
    reporter.PrintRatio("BM_AppendBurst" + name + bursts + manual, "BM_Apply" + name,
                        "append / apply in a burst, " + name, "%.3f");
    reporter.PrintRatio("BM_AppendIsolated" + name + isolated, "BM_ApplyIsolated" + name + isolated,
                        "append / apply of an isolated change (the writer asleep), " + name,
                        "%.3f");
    reporter.PrintRatio("BM_Append" + name + sustained, "BM_Apply" + name,
                        "append / apply sustained, " + name, "%.3f");
  }
  reporter.PrintRatio("BM_AppendIsolatedReplaced" + isolated, "BM_ApplyReplacedWithMarkers",
                      "isolated append / apply with the markers' index, Replaced", "%.5f");
  reporter.PrintRatio("BM_DocumentApplyReplacedJournaled/iterations:2000" + manual,
                      "BM_DocumentApplyReplaced/iterations:2000" + manual,
                      "document apply and undo in a burst with the journal / without, Replaced",
                      "%.3f");
  reporter.PrintRatio("BM_FoldMiddleRemovals", "BM_FoldEndRemovals",
                      "fold of 2000 removals at 1000000 foes, middle / end", "%.3f");
  JournalMemory();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(StateFolder(), ignored);
  return 0;
}
