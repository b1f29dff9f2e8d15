// The stage document's lint kept in step, on a 4096 x 1024 stage with a million objects: a
// one-cell change of the box grid and of the map, and a one-object change, each applied and its
// findings read, against a whole lint of the same stage and against drawing the view (466 x 240
// pixels) in the same run. A change applied to a document whose findings were never asked for
// shows what the rest of Apply costs. Prints the ratios at the end.
#include "bench/ratio_reporter.h"
#include "editing/stage_document.h"
#include "query/lint.h"
#include "resources/resources.h"
#include "support/stage_builder.h"
#include "view/map_renderer.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace quillmere;

constexpr uint32_t kWidth = 4096;
constexpr uint32_t kHeight = 1024;
constexpr std::size_t kObjects = 1000000;

// Cells of every shape, some with codes that have no name, one in eight with a box of any kind
// (some without a sprite), and a million enemies and items spread over the map, a few repeated.
Stage MakeStage() {
  std::mt19937 random(4096);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  Stage stage = fixture::MakeBlankStage(kWidth, kHeight);
  for (uint32_t& cell : *stage.map_cells) {
    cell = below(53) << 24 | (below(4) == 0 ? below(0x10000) : 0);
  }
  for (uint16_t& box : *stage.epmap_cells) {
    if (below(8) == 0) box = static_cast<uint16_t>(below(56));
  }
  stage.foes->reserve(kObjects / 2 + 1000);
  for (std::size_t i = 0; i < kObjects / 2; ++i) {
    stage.foes->push_back(FoeRecord{
        .kind = below(96), .group = -1, .x = below(kWidth * 16), .y = below(kHeight * 16)});
  }
  stage.supplies->reserve(kObjects / 2);
  for (std::size_t i = 0; i < kObjects / 2; ++i) {
    stage.supplies->push_back(SupplyRecord{
        .kind = below(11), .group = -1, .x = below(kWidth * 16), .y = below(kHeight * 16)});
  }
  for (std::size_t i = 0; i < 1000; ++i) stage.foes->push_back((*stage.foes)[i * 7]);
  return stage;
}

const Stage& TheStage() {
  static const Stage stage = MakeStage();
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
