// The command-line tool's batch work, each against its baseline in the same run:
// - dump + build of the 4.4 MB stage (read the file, JSON written and saved, read back, the stage
//   file written and saved) against roundtrip of it (read the file, the stage file written and
//   saved): the work of the three commands, file by file, in this process, and the commands
//   themselves run as the user runs them, a process each (which also pays for the memory every
//   fresh process touches first);
// - log over 200 stage files in one call with --jobs against one call per file, both as
//   processes.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace quillmere;

// A folder of the run's files, removed at the end.
struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "quillmere_bench_cli";
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string File(const std::string& name) const { return (path / name).string(); }
};

const Folder& RunFolder() {
  static const Folder folder;
  return folder;
}

const std::string& LargeStageFile() {
  static const std::string path = [] {
    const std::string file = RunFolder().File("large.dat");
    if (!SaveFileSafely(file, WriteStage(bench::LargeStage()))) std::abort();
    return file;
  }();
  return path;
}

std::vector<uint8_t> MustRead(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) std::abort();
  return std::move(*bytes);
}

void BM_Roundtrip(benchmark::State& state) {
  const std::string in = LargeStageFile();
  const std::string out = RunFolder().File("roundtrip.dat");
  for (auto _ : state) {
    const LoadResult loaded = ReadStage(MustRead(in));
    if (!SaveFileSafely(out, WriteStage(*loaded.stage))) state.SkipWithError("save failed");
  }
}

void BM_DumpBuild(benchmark::State& state) {
  const std::string in = LargeStageFile();
  const std::string json = RunFolder().File("large.json");
  const std::string out = RunFolder().File("built.dat");
  for (auto _ : state) {
    // As the two commands do: the document streamed into its file, and parsed in the memory it
    // was read into.
    const LoadResult loaded = ReadStage(MustRead(in));
    const auto dump = [&](FileSink& sink) { return WriteStageJson(*loaded.stage, sink); };
    if (!SaveFileStreamed(json, dump)) state.SkipWithError("dump");
    auto source = OpenFileSource(json);
    if (!source) std::abort();
    const StageFromJson read = ReadStageJson(**source);
    if (!read.stage || !SaveFileSafely(out, WriteStage(*read.stage))) state.SkipWithError("build");
  }
  state.counters["json_bytes"] = static_cast<double>(std::filesystem::file_size(json));
}

void Run(benchmark::State& state, const std::string& command);

void BM_RoundtripCommand(benchmark::State& state) {
  const std::string command =
      QUILLMERE_CLI_PATH " roundtrip " + LargeStageFile() + " " + RunFolder().File("roundtrip.dat");
  for (auto _ : state) Run(state, command);
}

void BM_DumpBuildCommands(benchmark::State& state) {
  const std::string json = RunFolder().File("large.json");
  const std::string dump = QUILLMERE_CLI_PATH " dump " + LargeStageFile() + " " + json;
  const std::string build =
      QUILLMERE_CLI_PATH " build " + json + " " + RunFolder().File("built.dat");
  for (auto _ : state) {
    Run(state, dump);
    Run(state, build);
  }
}

constexpr int kBatchFiles = 200;

const std::vector<std::string>& BatchFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> names;
    const std::vector<uint8_t> bytes = WriteStage(bench::SyntheticStage(200, 60, 0.05));
    for (int i = 0; i < kBatchFiles; ++i) {
      names.push_back(RunFolder().File("batch" + std::to_string(i) + ".dat"));
      if (!SaveFileSafely(names.back(), bytes)) std::abort();
    }
    return names;
  }();
  return files;
}

void Run(benchmark::State& state, const std::string& command) {
  if (std::system((command + " >/dev/null").c_str()) != 0) state.SkipWithError(command.c_str());
}

void BM_LogOneProcessPerFile(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& file : BatchFiles()) Run(state, QUILLMERE_CLI_PATH " log " + file);
  }
}

void BM_LogOneCallWithJobs(benchmark::State& state) {
  std::string command = QUILLMERE_CLI_PATH " log --jobs " + std::to_string(state.range(0));
  for (const std::string& file : BatchFiles()) command += " " + file;
  for (auto _ : state) Run(state, command);
}

BENCHMARK(BM_Roundtrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundtripCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpBuildCommands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogOneProcessPerFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogOneCallWithJobs)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_DumpBuild", "BM_Roundtrip");
  reporter.PrintRatio("BM_DumpBuildCommands", "BM_RoundtripCommand");
  reporter.PrintRatio("BM_LogOneCallWithJobs/1", "BM_LogOneProcessPerFile");
  reporter.PrintRatio("BM_LogOneCallWithJobs/4", "BM_LogOneProcessPerFile");
  benchmark::Shutdown();
  return 0;
}
