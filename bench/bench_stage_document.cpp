// Object edits through the stage document on a 4096 x 1024 stage holding 2 000 objects and one
// holding 1 000 000, the markers' index made before and kept in step: each edit applied and
// undone. Every edit at the large size is reported against the same edit at the small size in the
// same run (the goal: within 20 %), and against making the markers' index anew at the large size
// (what each edit cost when the index was made again after every change).
// Removing the first record is shown for what it is: the record array itself moves every record
// after it, so its cost grows with the records of its kind.
#include "bench/ratio_reporter.h"
#include "editing/stage_document.h"
#include "objects/object_edits.h"
#include "support/stage_builder.h"
#include "view/marker_index.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace quillmere;

constexpr uint32_t kColumns = 4096;
constexpr uint32_t kRows = 1024;
constexpr int64_t kPictureWidth = int64_t{kColumns} * 16;
constexpr int64_t kPictureHeight = int64_t{kRows} * 16;

template <typename Record>
std::vector<Record> Spread(std::size_t count, uint32_t& seed) {
  std::vector<Record> records(count);
  for (Record& record : records) {
    seed = seed * 1664525u + 1013904223u;
    record.x = (seed >> 8) % (kColumns * 16);
    seed = seed * 1664525u + 1013904223u;
    record.y = (seed >> 8) % (kRows * 16);
  }
  return records;
}

// A stage of the large map with objects objects spread over it: four tenths foes, two tenths each
// event points and supplies, a tenth each bosses and special items.
std::unique_ptr<StageDocument> MakeDocument(std::size_t objects) {
  Stage stage = fixture::MakeBlankStage(kColumns, kRows);
  uint32_t seed = 7;
  stage.foes = Spread<FoeRecord>(objects * 4 / 10, seed);
  stage.eps = Spread<EventPointRecord>(objects * 2 / 10, seed);
  stage.supplies = Spread<SupplyRecord>(objects * 2 / 10, seed);
  stage.bosses = Spread<BossRecord>(objects / 10, seed);
  stage.spcobjs = Spread<SpcobjRecord>(objects / 10, seed);
  auto document = std::make_unique<StageDocument>(std::move(stage));
  document->markers(kPictureWidth, kPictureHeight);
  document->boxes_without_sprite();
  return document;
}

StageDocument& DocumentOf(std::size_t objects) {
  static std::map<std::size_t, std::unique_ptr<StageDocument>> documents;
  std::unique_ptr<StageDocument>& document = documents[objects];
  if (!document) document = MakeDocument(objects);
  return *document;
}

// Applies the change made from the document's stage, then undoes it, as often as measured.
template <typename Make>
void ApplyAndUndo(benchmark::State& state, Make&& make) {
  StageDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::optional<ChangeSummary> made = document.Apply(make(document.stage()));
    const std::optional<ChangeSummary> undone = document.Undo();
    if (!made || !undone) state.SkipWithError("the change was refused");
  }
  if (!document.markers(kPictureWidth, kPictureHeight).MadeFrom(document.stage())) {
    state.SkipWithError("the markers' index fell out of step");
  }
}

// A foe in the middle of its array moved by a cell, as a drag or the object editor does.
void BM_EditObject(benchmark::State& state) {
  ApplyAndUndo(state, [](const Stage& stage) -> StageChange {
    const std::size_t middle = stage.foes->size() / 2;
    ObjectRecord moved = *GetObject(stage, kTabFoe, middle);
    std::get<FoeRecord>(moved).x += 16;
    return *ReplaceChange(stage, middle, moved);
  });
}

void BM_AppendObject(benchmark::State& state) {
  ApplyAndUndo(state, [](const Stage& stage) -> StageChange {
    return AppendChange(stage, FoeRecord{.x = 1000, .y = 1000});
  });
}

void BM_RemoveLastObject(benchmark::State& state) {
  ApplyAndUndo(state, [](const Stage& stage) -> StageChange {
    return *RemoveChange(stage, kTabFoe, stage.foes->size() - 1);
  });
}

void BM_MoveObjectUp(benchmark::State& state) {
  ApplyAndUndo(state, [](const Stage& stage) -> StageChange {
    return *SwapChange(stage, kTabFoe, stage.foes->size() / 2, true);
  });
}

void BM_RemoveFirstObject(benchmark::State& state) {
  ApplyAndUndo(state,
               [](const Stage& stage) -> StageChange { return *RemoveChange(stage, kTabFoe, 0); });
}

// What an object edit cost before the index was kept in step: the index made anew.
void BM_MakeMarkerIndex(benchmark::State& state) {
  const StageDocument& document = DocumentOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const MarkerIndex index(document.stage(), kPictureWidth, kPictureHeight);
    benchmark::DoNotOptimize(index.size());
  }
}

constexpr int64_t kSmall = 2000;
constexpr int64_t kLarge = 1000000;

BENCHMARK(BM_EditObject)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendObject)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveLastObject)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveObjectUp)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveFirstObject)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MakeMarkerIndex)->Arg(kLarge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string small = "/" + std::to_string(kSmall);
  const std::string large = "/" + std::to_string(kLarge);
  for (const std::string name :
       {"BM_EditObject", "BM_AppendObject", "BM_RemoveLastObject", "BM_MoveObjectUp"}) {
    reporter.PrintRatio(name + large, name + small,
                        name + ": 1 000 000 objects / 2 000 objects (goal <= 1.2)");
  }
  reporter.PrintRatio("BM_RemoveFirstObject" + large, "BM_RemoveFirstObject" + small,
                      "BM_RemoveFirstObject: 1 000 000 objects / 2 000 objects (moves the array)");
  for (const std::string name : {"BM_EditObject", "BM_AppendObject", "BM_RemoveLastObject",
                                 "BM_MoveObjectUp", "BM_RemoveFirstObject"}) {
    reporter.PrintRatio(name + large, "BM_MakeMarkerIndex" + large,
                        name + " / making the markers' index anew, at 1 000 000 objects", "%.4f");
  }
  benchmark::Shutdown();
  return 0;
}
