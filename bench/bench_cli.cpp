// The command-line tool's batch work, each against its baseline in the same run:
// - dump + build against roundtrip, of the 4.4 MB stage and of the 92 MB one (4096 x 1024 cells):
//   the work of the three commands, file by file, in this process (read the file, the JSON
//   written and saved, read back as it streams, the stage file written and saved; against read
//   and write again), and the commands themselves run as the user runs them, a process each (which
//   also pays for the memory every fresh process touches first);
// - the peak resident size of build, in a process of its own, against the size of the stage it
//   builds (its canonical file, which is what the decoded stage takes), and the growth of a
//   process's peak while it only reads the document (build's reading without its writing);
// - log over 200 stage files in one call with --jobs against one call per file, both as
//   processes.
// The files are written durably (saved as the tool saves them), into the system's temporary
// folder: its disk's speed is part of every time here.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "bench/run_folder.h"
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace quillmere;

const bench::RunFolder& RunFolder() {
  static const bench::RunFolder folder("quillmere_bench_cli");
  return folder;
}

// The stage file of a benchmark's size: 4 (the 4.4 MB stage) or 92 (4096 x 1024 cells, 92 MB).
const std::string& StageFile(int64_t size) {
  static std::map<int64_t, std::string> files;
  auto [it, made] = files.try_emplace(size);
  if (made) {
    it->second = RunFolder().File("stage" + std::to_string(size) + ".dat");
    const Stage stage = size == 92 ? bench::DemoSizeStage() : bench::LargeStage();
    if (!SaveFileSafely(it->second, *WriteStage(stage))) std::abort();
  }
  return it->second;
}

std::vector<uint8_t> MustRead(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) std::abort();
  return std::move(*bytes);
}

void SetSizes(benchmark::State& state, const std::string& file) {
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}

void BM_Roundtrip(benchmark::State& state) {
  const std::string in = StageFile(state.range(0));
  const std::string out = RunFolder().File("roundtrip.dat");
  for (auto _ : state) {
    const LoadResult loaded = ReadStage(MustRead(in));
    if (!SaveFileSafely(out, *WriteStage(*loaded.stage))) state.SkipWithError("save failed");
  }
  SetSizes(state, in);
}

void BM_DumpBuild(benchmark::State& state) {
  const std::string in = StageFile(state.range(0));
  const std::string json = RunFolder().File("stage.json");
  const std::string out = RunFolder().File("built.dat");
  for (auto _ : state) {
    // As the two commands do: the document streamed into its file, and read back as it streams
    // from it.
    std::optional<LoadResult> loaded = ReadStage(MustRead(in));
    const auto dump = [&](FileSink& sink) { return WriteStageJson(*loaded->stage, sink); };
    if (!SaveFileStreamed(json, dump)) state.SkipWithError("dump");
    loaded.reset();
    auto source = OpenFileSource(json);
    if (!source) std::abort();
    const Result<Stage> read = ReadStageJson(**source);
    if (!read || !SaveFileSafely(out, *WriteStage(*read))) state.SkipWithError("build");
  }
  SetSizes(state, in);
  state.counters["json_MB"] = static_cast<double>(std::filesystem::file_size(json)) / 1e6;
}

// Runs a shell command, its output thrown away; the peak resident size of what it ran, in KiB.
long Run(benchmark::State* state, const std::string& command) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", (command + " >/dev/null").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    if (state) state->SkipWithError(command.c_str());
    return -1;
  }
  return usage.ru_maxrss;
}

void BM_RoundtripCommand(benchmark::State& state) {
  const std::string command = QUILLMERE_CLI_PATH " roundtrip " + StageFile(state.range(0)) + " " +
                              RunFolder().File("roundtrip.dat");
  for (auto _ : state) Run(&state, command);
}

void BM_DumpBuildCommands(benchmark::State& state) {
  const std::string json = RunFolder().File("stage.json");
  const std::string dump = QUILLMERE_CLI_PATH " dump " + StageFile(state.range(0)) + " " + json;
  const std::string build =
      QUILLMERE_CLI_PATH " build " + json + " " + RunFolder().File("built.dat");
  for (auto _ : state) {
    Run(&state, dump);
    Run(&state, build);
  }
}

// The peak of build in its own process, and what the stage it builds takes decoded.
std::map<int64_t, std::pair<double, double>>& BuildPeaks() {
  static std::map<int64_t, std::pair<double, double>> peaks;
  return peaks;
}

// What the program takes without any work: the base of every peak.
double ProgramPeakMiB() {
  static const double peak =
      static_cast<double>(Run(nullptr, QUILLMERE_CLI_PATH " --version")) / 1024;
  return peak;
}

void BM_BuildPeak(benchmark::State& state) {
  const std::string in = StageFile(state.range(0));
  const std::string json = RunFolder().File("peak.json");
  if (Run(&state, QUILLMERE_CLI_PATH " dump " + in + " " + json) < 0) return;
  const std::string build = QUILLMERE_CLI_PATH " build " + json + " " + RunFolder().File("p.dat");
  long peak = 0;
  for (auto _ : state) peak = Run(&state, build);
  const double decoded = static_cast<double>(std::filesystem::file_size(in)) / (1 << 20);
  BuildPeaks()[state.range(0)] = {static_cast<double>(peak) / 1024, decoded};
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["program_MiB"] = ProgramPeakMiB();
  state.counters["stage_MiB"] = decoded;
}

// The growth of the peak resident size of a child process of this one while it reads the stage's
// document (the reader's own part of build, without the writing of the stage file), in MiB.
std::map<int64_t, double>& ReadPeaks() {
  static std::map<int64_t, double> peaks;
  return peaks;
}

void BM_ReadJsonPeak(benchmark::State& state) {
  const std::string in = StageFile(state.range(0));
  const std::string json = RunFolder().File("read.json");
  if (Run(&state, QUILLMERE_CLI_PATH " dump " + in + " " + json) < 0) return;
  long growth = -1;
  for (auto _ : state) {
    ::malloc_trim(0);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) break;
    const pid_t child = ::fork();
    if (child == 0) {
      rusage before{};
      ::getrusage(RUSAGE_SELF, &before);
      auto source = OpenFileSource(json);
      const Result<Stage> read = ReadStageJson(**source);
      rusage after{};
      ::getrusage(RUSAGE_SELF, &after);
      const long answer = read ? after.ru_maxrss - before.ru_maxrss : -1;
      if (::write(pipe_fds[1], &answer, sizeof answer) != sizeof answer) ::_exit(1);
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    if (::read(pipe_fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    ::close(pipe_fds[0]);
    ::waitpid(child, nullptr, 0);
  }
  if (growth < 0) state.SkipWithError("the read failed");
  ReadPeaks()[state.range(0)] = static_cast<double>(growth) / 1024;
  state.counters["growth_MiB"] = static_cast<double>(growth) / 1024;
}

constexpr int kBatchFiles = 200;

const std::vector<std::string>& BatchFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> names;
    const std::vector<uint8_t> bytes = *WriteStage(bench::SyntheticStage(200, 60, 0.05));
    for (int i = 0; i < kBatchFiles; ++i) {
      names.push_back(RunFolder().File("batch" + std::to_string(i) + ".dat"));
      if (!SaveFileSafely(names.back(), bytes)) std::abort();
    }
    return names;
  }();
  return files;
}

void BM_LogOneProcessPerFile(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& file : BatchFiles()) Run(&state, QUILLMERE_CLI_PATH " log " + file);
  }
}

void BM_LogOneCallWithJobs(benchmark::State& state) {
  std::string command = QUILLMERE_CLI_PATH " log --jobs " + std::to_string(state.range(0));
  for (const std::string& file : BatchFiles()) command += " " + file;
  for (auto _ : state) Run(&state, command);
}

BENCHMARK(BM_Roundtrip)->Arg(4)->Arg(92)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpBuild)->Arg(4)->Arg(92)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundtripCommand)->Arg(4)->Arg(92)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpBuildCommands)->Arg(4)->Arg(92)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPeak)->Arg(4)->Arg(92)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJsonPeak)->Arg(4)->Arg(92)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogOneProcessPerFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogOneCallWithJobs)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  // The machine may be shared: its load beside the numbers, before and after the run.
  const auto print_load = [](const char* when) {
    double load[3] = {};
    if (::getloadavg(load, 3) == 3) {
      std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
    }
  };
  print_load("before the run");
  // The stage files are made before any benchmark is timed.
  for (const int64_t size : {4, 92}) StageFile(size);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* size : {"4", "92"}) {
    const std::string at = std::string("/") + size;
    reporter.PrintRatio("BM_DumpBuild" + at, "BM_Roundtrip" + at,
                        std::string("dump + build / roundtrip, in process, ") + size + " MB");
    reporter.PrintRatio("BM_DumpBuildCommands" + at, "BM_RoundtripCommand" + at,
                        std::string("dump + build / roundtrip, commands, ") + size + " MB");
  }
  for (const auto& [size, peak] : BuildPeaks()) {
    std::printf(
        "build peak / decoded stage, %lld MB: %.2f (without the program's own %.1f MiB: "
        "%.2f)\n",
        static_cast<long long>(size), peak.first / peak.second, ProgramPeakMiB(),
        (peak.first - ProgramPeakMiB()) / peak.second);
  }
  for (const auto& [size, growth] : ReadPeaks()) {
    const double decoded =
        static_cast<double>(std::filesystem::file_size(StageFile(size))) / (1 << 20);
    std::printf("reading the document (its part of build) / decoded stage, %lld MB: %.2f\n",
                static_cast<long long>(size), growth / decoded);
  }
  print_load("after the run");
  reporter.PrintRatio("BM_LogOneCallWithJobs/1", "BM_LogOneProcessPerFile");
  reporter.PrintRatio("BM_LogOneCallWithJobs/4", "BM_LogOneProcessPerFile");
  benchmark::Shutdown();
  return 0;
}
