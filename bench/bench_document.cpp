// Reading and writing a large stage (1200 x 200 cells, thousands of records, about 4 MB), each
// measured against two memcpy baselines of the file's bytes in the same run: into a warm buffer and
// into memory fresh from the system. Prints the read and write times over each baseline at the end.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>

namespace {

using namespace quillmere;
using quillmere::bench::LargeStage;

const std::vector<uint8_t>& LargeFile() {
  static const std::vector<uint8_t> file = *WriteStage(LargeStage());
  return file;
}

const Stage& LoadedLargeStage() {
  static const Stage stage = *ReadStage(LargeFile()).stage;
  return stage;
}

void BM_ReadStage(benchmark::State& state) {
  const std::vector<uint8_t>& file = LargeFile();
  for (auto _ : state) {
    LoadResult result = ReadStage(file);
    benchmark::DoNotOptimize(result.stage);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

void BM_WriteStage(benchmark::State& state) {
  const Stage& stage = LoadedLargeStage();
  for (auto _ : state) {
    std::vector<uint8_t> bytes = *WriteStage(stage);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeFile().size()));
}

// The baseline: copying the file's bytes once.
void BM_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t>& file = LargeFile();
  std::vector<uint8_t> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

// The same copy into memory fresh from the system each time, as the reader's and the writer's
// arrays are: the kernel then maps in every page, which the warm copy above never pays for.
void BM_MemcpyFresh(benchmark::State& state) {
  const std::vector<uint8_t>& file = LargeFile();
  for (auto _ : state) {
    // Straight from mmap: the allocator would hand back the block freed by the last round,
    // whose pages are already mapped.
    void* copy =
        mmap(nullptr, file.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) {
      state.SkipWithError("mmap failed");
      break;
    }
    std::memcpy(copy, file.data(), file.size());
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
    munmap(copy, file.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_MemcpyFresh);
BENCHMARK(BM_ReadStage);
BENCHMARK(BM_WriteStage);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("stage file: %zu bytes\n", LargeFile().size());
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string baseline : {"BM_Memcpy", "BM_MemcpyFresh"}) {
    for (const std::string name : {"BM_ReadStage", "BM_WriteStage"}) {
      reporter.PrintRatio(name, baseline, name + " / " + baseline.substr(3));
    }
  }
  benchmark::Shutdown();
  return 0;
}
