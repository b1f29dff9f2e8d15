// The memory a stage takes while it is read and written, against the budget of a decoded stage
// (kMaxStageBytes): small files whose sections share their bytes, one just inside the budget and
// one just past it, and a file of 256 MiB that is mostly its BGM name. Each case runs in a child
// process of its own and is measured as the growth of that child's peak resident size. The
// baseline, in the same run, is a child that only fills a buffer the size of the canonical file of
// the stage inside the budget: the memory the decoded stage may take. Prints each case's peak over
// the baseline at the end.
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "support/stage_builder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quillmere;

// Sixteen banks read one run of this many entries: a 16 MiB file, a stage just inside the budget.
constexpr uint32_t kWithinEntries = (1u << 22) - 64;
// One more than the budget allows in 16 banks of 4-byte entries.
constexpr uint32_t kPastEntries = (1u << 22) + 1;

const std::vector<uint8_t>& WithinFile() {
  static const std::vector<uint8_t> file = fixture::BanksSharingOneRun(kWithinEntries);
  return file;
}
const std::vector<uint8_t>& PastFile() {
  static const std::vector<uint8_t> file = fixture::BanksSharingOneRun(kPastEntries);
  return file;
}

// What a child process measured: the growth of its peak resident size and the value its work
// returned (0 when the work failed).
struct ChildRun {
  double peak_growth_mib = -1;
  uint64_t value = 0;
};

// Runs work in a child process of its own.
ChildRun InChild(const std::function<uint64_t()>& work) {
  // Memory that this process freed but still holds would be reused by the child without growing its
  // resident size: give it back first.
  ::malloc_trim(0);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(pipe_fds[0]);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const uint64_t value = work();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const long answer[2] = {after.ru_maxrss - before.ru_maxrss, static_cast<long>(value)};
    if (::write(pipe_fds[1], answer, sizeof answer) != sizeof answer) _exit(1);
    _exit(0);
  }
  ::close(pipe_fds[1]);
  long answer[2] = {-1, 0};
  const bool complete = ::read(pipe_fds[0], answer, sizeof answer) == sizeof answer;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer[1] == 0) return {};
  return {static_cast<double>(answer[0]) / 1024.0, static_cast<uint64_t>(answer[1])};
}

// A stage whose BGM name takes it to just inside the budget: a file as large as its stage.
const std::vector<uint8_t>& LongNameFile() {
  static const std::vector<uint8_t> file = [] {
    Stage stage = fixture::MakeBlankStage(2, 2);
    stage.bgm_name = std::string(static_cast<std::size_t>(kMaxStageBytes) - 4096, 'n');
    return fixture::BuildStageFile(stage);
  }();
  return file;
}

// The canonical file of the stage inside the budget: what its decoded arrays may take.
uint64_t WithinCanonicalBytes() {
  static const uint64_t bytes =
      InChild([] {
        const LoadResult result = ReadStage(WithinFile());
        return result.stage ? PlanCanonicalLayout(ShapeOf(*result.stage)).end : uint64_t{0};
      }).value;
  return bytes;
}

std::map<std::string, double>& Peaks() {
  static std::map<std::string, double> peaks;
  return peaks;
}

void Measure(benchmark::State& state, const char* name, const std::function<uint64_t()>& work) {
  // Build the inputs in this process, so the child's growth is the work's alone.
  WithinFile();
  PastFile();
  LongNameFile();
  WithinCanonicalBytes();
  double peak = 0;
  for (auto _ : state) {
    peak = InChild(work).peak_growth_mib;
    if (peak < 0) state.SkipWithError("the measured child failed");
  }
  Peaks()[name] = peak;
  state.counters["peak_MiB"] = peak;
  state.counters["budget_MiB"] = static_cast<double>(kMaxStageBytes) / (1 << 20);
}

// The baseline: the memory the decoded stage inside the budget may take, filled once.
void BM_FillCanonicalSize(benchmark::State& state) {
  Measure(state, "fill", [] {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(WithinCanonicalBytes()), 1);
    benchmark::DoNotOptimize(bytes.data());
    return bytes.size();
  });
}

// A 16 MiB file that decodes to a stage just inside the budget.
void BM_ReadWithinBudget(benchmark::State& state) {
  Measure(state, "read_within", [] {
    LoadResult result = ReadStage(WithinFile());
    benchmark::DoNotOptimize(result.stage);
    return uint64_t{result.status() == LoadStatus::kLoaded};
  });
}

// The same stage read and written again, both held at once (as a save holds them).
void BM_ReadAndWriteWithinBudget(benchmark::State& state) {
  Measure(state, "read_write_within", [] {
    LoadResult result = ReadStage(WithinFile());
    if (!result.stage) return uint64_t{0};
    std::vector<uint8_t> written = *WriteStage(*result.stage);
    benchmark::DoNotOptimize(written.data());
    return uint64_t{written.size() == WithinCanonicalBytes()};
  });
}

// A 16 MiB file one entry past the budget: refused before any array is reserved.
void BM_ReadPastBudget(benchmark::State& state) {
  Measure(state, "read_past", [] {
    LoadResult result = ReadStage(PastFile());
    benchmark::DoNotOptimize(result.log);
    return uint64_t{result.status() == LoadStatus::kBroken};
  });
}

// A file of 256 MiB, most of it the BGM name: the log shows the name's beginning, so the read
// holds the name once, in the stage.
void BM_ReadLongName(benchmark::State& state) {
  Measure(state, "read_long_name", [] {
    LoadResult result = ReadStage(LongNameFile());
    benchmark::DoNotOptimize(result.stage);
    return uint64_t{result.status() == LoadStatus::kLoaded};
  });
}

BENCHMARK(BM_FillCanonicalSize)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWithinBudget)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteWithinBudget)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPastBudget)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongName)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("files: %zu and %zu bytes; canonical file inside the budget: %llu bytes\n",
              WithinFile().size(), PastFile().size(),
              static_cast<unsigned long long>(WithinCanonicalBytes()));
  benchmark::RunSpecifiedBenchmarks();
  const auto& peaks = Peaks();
  const auto baseline = peaks.find("fill");
  if (baseline != peaks.end() && baseline->second > 0) {
    for (const char* name : {"read_within", "read_write_within", "read_past", "read_long_name"}) {
      const auto it = peaks.find(name);
      if (it != peaks.end() && it->second >= 0)
        std::printf("peak of %s / fill: %.2f\n", name, it->second / baseline->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
