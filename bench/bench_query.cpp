// The lint and queries of a 4096 x 1024 stage with a million objects, each against reading the
// same stage's file in the same run: the lint of every rule, a query on the objects' fields, a
// query on the cells' fields and one by a catalogue name. Prints each over the read at the end.
#include "bench/million_objects_stage.h"
#include "bench/ratio_reporter.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "query/lint.h"
#include "query/query.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillmere;

const std::vector<uint8_t>& File() {
  static const std::vector<uint8_t> file = *WriteStage(bench::MillionObjectsStage());
  return file;
}

const Stage& Loaded() {
  static const Stage stage = *ReadStage(File()).stage;
  return stage;
}

void BM_ReadStage(benchmark::State& state) {
  const std::vector<uint8_t>& file = File();
  for (auto _ : state) {
    LoadResult result = ReadStage(file);
    benchmark::DoNotOptimize(result.stage);
  }
}

void BM_Lint(benchmark::State& state) {
  const Stage& stage = Loaded();
  std::size_t findings = 0;
  for (auto _ : state) {
    const std::vector<Finding> found = LintStage(stage);
    findings = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["findings"] = static_cast<double>(findings);
}

void Find(benchmark::State& state, const char* text) {
  const Stage& stage = Loaded();
  std::size_t matches = 0;
  for (auto _ : state) {
    const Result<Query> query = ParseQuery(text);
    if (!query) {
      state.SkipWithError(query.message().c_str());
      break;
    }
    const QueryMatches found = FindMatches(stage, *query);
    matches = found.indexes.size();
    benchmark::DoNotOptimize(found.indexes.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
}

void BM_FindObjects(benchmark::State& state) { Find(state, "foes.x>=32768 foes.kind<48"); }
void BM_FindObjectsByName(benchmark::State& state) { Find(state, "items.kind=金貨"); }
void BM_FindCells(benchmark::State& state) { Find(state, "cells.material=8 cells.slide>0"); }
void BM_FindCellsByName(benchmark::State& state) { Find(state, "cells.box=? cells.row<512"); }

}  // namespace

BENCHMARK(BM_ReadStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindObjectsByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCellsByName)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  File();
  Loaded();
  quillmere::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nagainst reading the stage (goal: at most 1.5):\n");
  for (const char* name : {"BM_Lint", "BM_FindObjects", "BM_FindObjectsByName", "BM_FindCells",
                           "BM_FindCellsByName"}) {
    reporter.PrintRatio(name, "BM_ReadStage");
  }
  benchmark::Shutdown();
  return 0;
}
