// Saving, reading and logging big stages against what the disk itself costs, each against a
// baseline of the same run, at three sizes: the 4.4 MB large stage, a 92 MB stage and the largest
// stage the reader reads (4096 x 3639 cells, about 268 MB). The stages are built once per run into
// a folder of their own.
// - save (the stage streamed into a new file that is renamed over the old one) and the roundtrip
//   command (a process: read, parse, save) against a durable copy of the same file: its bytes
//   read and written to a new file through an 8 MiB buffer, then flushed (dd bs=8M conv=fsync),
//   in this process and as a dd process;
// - the log command (a process) against cat of the file to /dev/null (a process);
// - open (the file read piece by piece and decoded) against reading the file into fresh memory,
//   of small pages and of large pages;
// - the peak resident size of the roundtrip and log commands against the stage's decoded size.
// Run with --benchmark_repetitions=5 (the machine is shared): the ratios are of the medians.
#include "bench/fresh_read.h"
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "bench/run_folder.h"
#include "document/file_io.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace quillmere;

// The sizes, by the benchmarks' argument.
enum Size { k4MB = 0, k92MB = 1, k268MB = 2 };
const char* const kSizeNames[] = {"4.4 MB", "92 MB", "268 MB"};

const bench::RunFolder& RunFolder() {
  static const bench::RunFolder folder("quillmere_bench_stage_io");
  return folder;
}

Stage MakeStage(int size) {
  switch (size) {
    case k4MB:
      return bench::LargeStage();
    case k92MB:
      return bench::SyntheticStage(4096, 1248, 1);
    default:
      return bench::SyntheticStage(4096, 3639, 0.1);
  }
}

// The stage of a size, decoded, and its file.
struct Sample {
  Stage stage;
  std::string file;
  uint64_t bytes = 0;
};

const Sample& SampleOf(int size) {
  static std::map<int, std::unique_ptr<Sample>> samples;
  auto& sample = samples[size];
  if (!sample) {
    sample = std::make_unique<Sample>();
    sample->stage = MakeStage(size);
    if (!CheckStageSize(ShapeOf(sample->stage))) std::abort();
    sample->file = RunFolder().File("stage" + std::to_string(size) + ".dat");
    if (!SaveStageFile(sample->file, sample->stage)) std::abort();
    sample->bytes = std::filesystem::file_size(sample->file);
  }
  return *sample;
}

void SetBytes(benchmark::State& state, const Sample& sample) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.bytes));
  state.counters["file_mb"] = static_cast<double>(sample.bytes) / 1e6;
}

// dd bs=8M conv=fsync of the file into a new file.
void BM_DurableCopy(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const std::string out = RunFolder().File("copy.dat");
  std::vector<uint8_t> buffer(std::size_t{8} << 20);
  for (auto _ : state) {
    ::unlink(out.c_str());
    const int in = ::open(sample.file.c_str(), O_RDONLY | O_CLOEXEC);
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || fd < 0) std::abort();
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) std::abort();
      if (n == 0) break;
      if (::write(fd, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
    }
    if (::fsync(fd) != 0) std::abort();
    ::close(fd);
    ::close(in);
  }
  SetBytes(state, sample);
}

void BM_Save(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const std::string out = RunFolder().File("saved.dat");
  for (auto _ : state) {
    if (!SaveStageFile(out, sample.stage)) state.SkipWithError("save failed");
  }
  SetBytes(state, sample);
}

// Reading the file into fresh memory (bench/fresh_read.h), the memory freed outside the timing.
void ReadFile(benchmark::State& state, bool large_pages) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto read = std::make_unique<bench::FreshRead>(sample.file, sample.bytes, large_pages);
    state.PauseTiming();
    read.reset();
    state.ResumeTiming();
  }
  SetBytes(state, sample);
}

void BM_ReadFile(benchmark::State& state) { ReadFile(state, false); }
void BM_ReadFileLargePages(benchmark::State& state) { ReadFile(state, true); }

// The core of opening a stage: the file read and decoded (the stage freed outside the timing).
void BM_Open(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto bytes = OpenStageBytes(sample.file);
    if (!bytes) std::abort();
    LoadResult result = ReadStage(**bytes);
    if (!result.stage) state.SkipWithError("open failed");
    state.PauseTiming();
    result = LoadResult{Error{}, {}};
    state.ResumeTiming();
  }
  SetBytes(state, sample);
}

// Runs a command line as a process, its output to /dev/null; false when it failed.
bool RunCommand(const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident size of a command, in KiB; -1 when it cannot be measured. Measured by
// /usr/bin/time, whose own child starts from a small process: a child of this process would start
// from a copy of it, stages and all, and count that as its peak.
long PeakOf(const std::vector<std::string>& arguments) {
  static const char* const kTime = "/usr/bin/time";
  if (::access(kTime, X_OK) != 0) return -1;
  const std::string report = RunFolder().File("peak.txt");
  std::vector<std::string> timed = {kTime, "-f", "%M", "-o", report};
  timed.insert(timed.end(), arguments.begin(), arguments.end());
  if (!RunCommand(timed)) return -1;
  long peak = -1;
  if (std::FILE* in = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &peak) != 1) peak = -1;
    std::fclose(in);
  }
  return peak;
}

void Command(benchmark::State& state, const std::vector<std::string>& arguments,
             const Sample& sample) {
  for (auto _ : state) {
    if (!RunCommand(arguments)) state.SkipWithError(arguments[0].c_str());
  }
  SetBytes(state, sample);
  const long peak = PeakOf(arguments);
  if (peak < 0) return;
  state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
  // The decoded stage takes what its canonical file takes, less the few fixed parts.
  state.counters["peak_per_stage"] = static_cast<double>(peak) * 1024.0 / sample.bytes;
}

void BM_DdCommand(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  const std::string out = RunFolder().File("dd.dat");
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(out.c_str());
    state.ResumeTiming();
    if (!RunCommand({"dd", "if=" + sample.file, "of=" + out, "bs=8M", "conv=fsync", "status=none"}))
      state.SkipWithError("dd");
  }
  SetBytes(state, sample);
}

void BM_RoundtripCommand(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  Command(state, {QUILLMERE_CLI_PATH, "roundtrip", sample.file, RunFolder().File("round.dat")},
          sample);
}

void BM_CatCommand(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  Command(state, {"cat", sample.file}, sample);
}

void BM_LogCommand(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  Command(state, {QUILLMERE_CLI_PATH, "log", sample.file}, sample);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(k4MB)->Arg(k92MB)->Arg(k268MB)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DurableCopy)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_ReadFile)->Apply(Sizes);
BENCHMARK(BM_ReadFileLargePages)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_DdCommand)->Apply(Sizes);
BENCHMARK(BM_RoundtripCommand)->Apply(Sizes);
BENCHMARK(BM_CatCommand)->Apply(Sizes);
BENCHMARK(BM_LogCommand)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  // Every large block from fresh pages, as in a process that opens or saves once: without a fixed
  // threshold, the allocator keeps freed blocks and hands out warm memory after the first run.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  for (int size : {k4MB, k92MB, k268MB}) {
    const std::string arg = "/" + std::to_string(size) + "/real_time";
    const std::string at = std::string(" at ") + kSizeNames[size];
    reporter.PrintRatio("BM_Save" + arg, "BM_DurableCopy" + arg, "save / durable copy" + at);
    reporter.PrintRatio("BM_RoundtripCommand" + arg, "BM_DdCommand" + arg,
                        "roundtrip / dd conv=fsync" + at);
    reporter.PrintRatio("BM_LogCommand" + arg, "BM_CatCommand" + arg, "log / cat" + at);
    reporter.PrintRatio("BM_Open" + arg, "BM_ReadFile" + arg, "open / read the file" + at);
    reporter.PrintRatio("BM_Open" + arg, "BM_ReadFileLargePages" + arg,
                        "open / read the file into large pages" + at);
  }
  benchmark::Shutdown();
  return 0;
}
