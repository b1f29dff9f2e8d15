// Undo steps of a stage document on a 4096 x 1024 stage, each against a copy of the whole stage
// (what an undo step holding the stage would cost) measured in the same run:
// - a 64 x 64 rectangle filled and undone; the bytes its step holds;
// - the whole map filled and undone; the bytes its step holds.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "editing/stage_document.h"
#include "objects/stage_change.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace quillmere;

Stage& BigStage() {
  static Stage stage = bench::SyntheticStage(4096, 1024, 500);  // a million foes and more
  return stage;
}

// Shape 7 with every other field 0, the SubMaps kept as they are (a "0x" text that matches
// nothing), no box.
CellTexts PaintTexts() { return CellTexts{"", "7", "0", "0", "0", "0xZZ", "0xZZ", "0xZZ", "無"}; }

std::size_t StepBytes(const CellsChange& change) { return change.word_count() * sizeof(CellWord); }

std::size_t StageBytes(const Stage& stage) {
  std::size_t bytes = stage.map_cells->size() * 4 + stage.epmap_cells->size() * 2;
  for (const SubMap& submap : stage.submaps) bytes += submap.cells->size() * 4;
  bytes += stage.foes->size() * sizeof(FoeRecord) + stage.eps->size() * sizeof(EventPointRecord) +
           stage.supplies->size() * sizeof(SupplyRecord);
  return bytes;
}

void BM_CopyStage(benchmark::State& state) {
  const Stage& stage = BigStage();
  for (auto _ : state) {
    Stage copy = stage;
    benchmark::DoNotOptimize(copy.map_cells->data());
  }
  state.counters["bytes"] = static_cast<double>(StageBytes(stage));
}

// The fill applied to a document of the stage and undone, as the window does it.
void Fill(benchmark::State& state, uint32_t width, uint32_t height) {
  static StageDocument document(BigStage());
  std::size_t bytes = 0;
  for (auto _ : state) {
    CellsChange change =
        FillTextsChange(document.stage(), 100, 10, 100 + width - 1, 10 + height - 1, PaintTexts());
    bytes = StepBytes(change);
    benchmark::DoNotOptimize(document.Apply(std::move(change)));
    benchmark::DoNotOptimize(document.Undo());
  }
  state.counters["step_bytes"] = static_cast<double>(bytes);
}

void BM_FillRectangle(benchmark::State& state) { Fill(state, 64, 64); }
void BM_FillWholeMap(benchmark::State& state) { Fill(state, 4096, 1024); }

BENCHMARK(BM_CopyStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillWholeMap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("stage: %zu bytes of cells and records\n", StageBytes(BigStage()));
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string name : {"BM_FillRectangle", "BM_FillWholeMap"}) {
    reporter.PrintRatio(name, "BM_CopyStage", name + " / CopyStage", "%.3f");
  }
  benchmark::Shutdown();
  return 0;
}
