// The stage document's lint kept in step, on a 4096 x 1024 stage with a million objects: a
// one-cell change of the box grid and of the map, and a one-object change, each applied and its
// findings read, against a whole lint of the same stage and against drawing the view (466 x 240
// pixels) in the same run. A change applied to a document whose findings were never asked for
// shows what the rest of Apply costs. Prints the ratios at the end.
#include "bench/million_objects_stage.h"
#include "bench/ratio_reporter.h"
#include "editing/stage_document.h"
#include "query/lint.h"
#include "resources/resources.h"
#include "view/map_renderer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillmere;

constexpr uint32_t kWidth = bench::kMillionWidth;
constexpr uint32_t kHeight = bench::kMillionHeight;

const Stage& TheStage() {
  static const Stage stage = bench::MillionObjectsStage();
  return stage;
}

// A document of the stage, its findings asked for (or not), shared by the benchmarks of a kind.
StageDocument& Document(bool linted) {
  static StageDocument with(TheStage());
  static StageDocument without(TheStage());
  static const bool made = (with.findings(), true);
  static_cast<void>(made);
  return linted ? with : without;
}

// A change of one word of a grid at the middle of the map, between two values.
CellsChange OneCell(const StageDocument& document, Grid grid, uint32_t a, uint32_t b) {
  const uint32_t column = kWidth / 2, row = kHeight / 2;
  const uint32_t now = *ReadCell(document.stage(), grid, column, row);
  CellsChange change;
  change.words[static_cast<std::size_t>(grid)].push_back(
      CellWord{column, row, now, now == a ? b : a});
  change.focus_column = column;
  change.focus_row = row;
  return change;
}

void BM_Lint(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<Finding> found = LintStage(TheStage());
    benchmark::DoNotOptimize(found.data());
  }
}

void BM_DrawView(benchmark::State& state) {
  const Resources resources;
  StageDocument& document = Document(false);
  const MarkerIndex& markers = document.markers(int64_t{kWidth} * 16, int64_t{kHeight} * 16);
  Surface view(466, 240, MakeRgb(255, 255, 255));
  view.SetOrigin(int64_t{kWidth} * 8, int64_t{kHeight} * 8);
  for (auto _ : state) {
    RenderMapPart(document.stage(), DisplayOptions{}, Selection{}, resources, &markers, view);
    benchmark::DoNotOptimize(view.pixels().data());
  }
}

// Box kinds 7 (no sprite) and 0 (a sprite), or map words of a shape without a name and with one.
void Change(benchmark::State& state, bool linted, Grid grid, uint32_t a, uint32_t b) {
  StageDocument& document = Document(linted);
  std::size_t findings = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.Apply(OneCell(document, grid, a, b)));
    if (linted) findings = document.findings().size();
  }
  state.counters["findings"] = static_cast<double>(findings);
}

void BM_BoxCellUnlinted(benchmark::State& state) { Change(state, false, Grid::kEpMap, 7, 0); }
void BM_BoxCell(benchmark::State& state) { Change(state, true, Grid::kEpMap, 7, 0); }
void BM_MapCell(benchmark::State& state) {
  Change(state, true, Grid::kMap, 0xF0000000u, 0x01000000u);
}

void BM_OneObject(benchmark::State& state) {
  StageDocument& document = Document(true);
  for (auto _ : state) {
    FoeRecord foe = (*document.stage().foes)[1234];
    const ObjectRecord before = foe;
    foe.x = foe.x == 99999 ? 100 : 99999;
    benchmark::DoNotOptimize(document.Apply(ObjectReplaced{1234, before, foe}));
    benchmark::DoNotOptimize(document.findings().size());
  }
}

}  // namespace

BENCHMARK(BM_Lint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxCellUnlinted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneObject)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheStage();
  Document(true);
  quillmere::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst a whole lint:\n");
  for (const char* name : {"BM_BoxCellUnlinted", "BM_BoxCell", "BM_MapCell", "BM_OneObject"}) {
    reporter.PrintRatio(name, "BM_Lint", std::string(name) + " / BM_Lint", "%.4f");
  }
  std::printf("\nagainst drawing the view (goal for one cell: at most 1):\n");
  for (const char* name : {"BM_BoxCellUnlinted", "BM_BoxCell", "BM_MapCell", "BM_OneObject"}) {
    reporter.PrintRatio(name, "BM_DrawView");
  }
  benchmark::Shutdown();
  return 0;
}
