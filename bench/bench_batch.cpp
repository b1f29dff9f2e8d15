// What batch work takes of the machine, each against its baseline in the same run:
// - the pictures of 50 stages drawn by the batch with the default jobs (one per core), their band
//   drawers taking their threads from the batch's one budget, against the same batch whose every
//   picture starts up to three drawers of its own (as before the budget);
// - the peak resident size of diff, of two stages of 40 MB whose every record and cell differs
//   and of two of 227 MB, as text and as JSON, against the two decoded stages;
// - the peak of dump and render writing to standard output against the same writing into a file;
// - log of 15 stages of 92 MB with the default jobs in an address space of 1 GiB (where they do
//   not fit at once), against that limit.
// Every command runs as the user runs it, a process of its own.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
#include "cli/batch.h"
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "resources/resources.h"
#include "view/picture_export.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace quillmere;

struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "quillmere_bench_batch";
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string File(const std::string& name) const { return (path / name).string(); }
};

const Folder& RunFolder() {
  static const Folder folder;
  return folder;
}

// Runs a shell command, its standard output into out; the peak resident size of what it ran in
// KiB, or -1 when it failed. The shell runs under GNU time (the Debian package time), which
// reports the peak of the shell and the programs it ran alone: a child of this program would start
// from this program's own peak, which a process keeps through exec.
long Run(const std::string& command, const std::string& out = "/dev/null") {
  const std::string peak_file = RunFolder().File("peak.txt");
  std::filesystem::remove(peak_file);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/usr/bin/time", "time", "-f", "%M", "-o", peak_file.c_str(), "/bin/sh", "-c",
            (command + " >" + out).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    return -1;
  }
  // diff exits with 1 for stages that differ; the others' 1 is a failure.
  if (WEXITSTATUS(status) == 1 && command.find(" diff ") == std::string::npos) return -1;
  // The peak is the last line (after a line on an exit code other than 0).
  std::ifstream report(peak_file);
  std::string line;
  long peak = -1;
  while (std::getline(report, line)) {
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
      peak = std::stol(line);
    }
  }
  return peak;
}

std::string Save(const std::string& name, const Stage& stage) {
  const std::string path = RunFolder().File(name);
  if (!SaveFileSafely(path, *WriteStage(stage))) std::abort();
  return path;
}

double MiB(uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// The peaks measured, and what each is measured against, by name.
std::map<std::string, std::pair<double, double>>& Peaks() {
  static std::map<std::string, std::pair<double, double>> peaks;
  return peaks;
}

void Peak(benchmark::State& state, const std::string& name, const std::string& command,
          double baseline_mib, const std::string& out = "/dev/null") {
  long peak = -1;
  for (auto _ : state) peak = Run(command, out);
  if (peak < 0) {
    state.SkipWithError(command.c_str());
    return;
  }
  Peaks()[name] = {static_cast<double>(peak) / 1024, baseline_mib};
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["baseline_MiB"] = baseline_mib;
}

// ---- The thread budget ---------------------------------------------------------------------

constexpr int kBatchStages = 50;

// 256 x 128 cells: pictures of 4096 x 2048 pixels, 16 bands each.
const std::vector<uint8_t>& BatchStageFile() {
  static const std::vector<uint8_t> file = *WriteStage(bench::SyntheticStage(256, 128, 0.2));
  return file;
}

class NullSink : public FileSink {
 public:
  bool Write(std::span<const uint8_t>) override { return true; }
};

// The batch as render -o DIR runs it with the default jobs, each picture written as a BMP into a
// sink that keeps nothing; its drawers from the batch's budget (shared) or of its own.
void RenderBatch(benchmark::State& state, bool shared) {
  const std::vector<std::string> names(kBatchStages, "stage");
  const Resources resources;
  for (auto _ : state) {
    ThreadBudget threads(ThreadBudget::Cores());
    const cli::BatchShares shares{.threads = &threads, .memory = {}};
    const int worst = cli::RunBatch(names, 0, shares, [&](const std::string&) {
      const LoadResult loaded = ReadStage(BatchStageFile());
      const PictureSource source{*loaded.stage,
                                 {},
                                 {},
                                 resources,
                                 BackBufferSize(*loaded.stage, 466, 240),
                                 {},
                                 Overlay::kNone,
                                 shared ? &threads : nullptr};
      NullSink sink;
      if (!WriteBitmapPicture(source, 24, sink)) std::abort();
      return cli::FileReport{};
    });
    if (worst != 0) state.SkipWithError("the batch failed");
  }
  state.counters["cores"] = ThreadBudget::Cores();
}

void BM_BatchRenderOwnDrawers(benchmark::State& state) { RenderBatch(state, false); }
void BM_BatchRenderSharedBudget(benchmark::State& state) { RenderBatch(state, true); }

// ---- Memory --------------------------------------------------------------------------------

// Two stages whose every record and cell differs, and what both take decoded.
struct StagePair {
  std::string a, b;
  double decoded_mib = 0;
};

const StagePair& DiffPair(int64_t size) {
  static std::map<int64_t, StagePair> pairs;
  auto [it, made] = pairs.try_emplace(size);
  if (made) {
    Stage stage =
        size == 40 ? bench::SyntheticStage(1200, 200, 120) : bench::SyntheticStage(4096, 1024, 500);
    it->second.a = Save("a" + std::to_string(size) + ".dat", stage);
    for (FoeRecord& foe : *stage.foes) ++foe.x;
    for (EventPointRecord& ep : *stage.eps) ++ep.x;
    for (SupplyRecord& supply : *stage.supplies) ++supply.x;
    for (uint32_t& cell : *stage.map_cells) cell ^= 1;
    it->second.b = Save("b" + std::to_string(size) + ".dat", stage);
    it->second.decoded_mib = 2 * MiB(std::filesystem::file_size(it->second.a));
  }
  return it->second;
}

void BM_DiffPeak(benchmark::State& state) {
  const StagePair& pair = DiffPair(state.range(0));
  const bool json = state.range(1) != 0;
  const std::string name =
      "diff of two " + std::to_string(state.range(0)) + " MB stages" + (json ? ", JSON" : "");
  Peak(state, name,
       std::string(QUILLMERE_CLI_PATH " diff ") + (json ? "--json " : "") + pair.a + " " + pair.b,
       pair.decoded_mib);
}

const std::string& DemoSizeFile() {
  static const std::string file = Save("demo_size.dat", bench::DemoSizeStage());
  return file;
}

// dump of the 92 MB stage and render (a picture of 1024 x 512 cells at 8 bits, 128 MiB) to
// standard output and into a file.
void BM_OutputPeak(benchmark::State& state) {
  const bool render = state.range(0) != 0;
  const bool to_stdout = state.range(1) != 0;
  static const std::string wide = Save("wide.dat", bench::SyntheticStage(1024, 512, 0.1));
  const std::string what = render ? "render --bpp 8 " + wide : "dump " + DemoSizeFile();
  const std::string out = RunFolder().File(render ? "out.bmp" : "out.json");
  const std::string name = render ? "render" : "dump";
  // Into a file, and to standard output redirected into the same file.
  Peak(state, name + (to_stdout ? " to standard output" : " into a file"),
       std::string(QUILLMERE_CLI_PATH " ") + what + (to_stdout ? " -" : " " + out), 0,
       to_stdout ? out : "/dev/null");
}

// Fifteen stages of 92 MB (hard links of one), info with the default jobs in 1 GiB of address
// space: each holds its decoded stage (about 190 MB of work), all fifteen at once near 2.8 GB, so
// the jobs must wait for room (log streams a stage and would never come near the limit).
void BM_BatchInLimitedMemory(benchmark::State& state) {
  std::string command = "ulimit -v 1048576; " QUILLMERE_CLI_PATH " info";
  for (int i = 0; i < 15; ++i) {
    const std::string link = RunFolder().File("link" + std::to_string(i) + ".dat");
    std::filesystem::remove(link);
    std::filesystem::create_hard_link(DemoSizeFile(), link);
    command += " " + link;
  }
  Peak(state, "info of 15 stages of 92 MB in 1 GiB of address space", command, 1024);
}

BENCHMARK(BM_BatchRenderOwnDrawers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchRenderSharedBudget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffPeak)
    ->Args({40, 0})
    ->Args({40, 1})
    ->Args({227, 0})
    ->Args({227, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputPeak)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchInLimitedMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("BM_BatchRenderSharedBudget/real_time", "BM_BatchRenderOwnDrawers/real_time",
                      "batch render of 50 stages, one thread budget / drawers of their own");
  const auto& peaks = Peaks();
  for (const auto& [name, peak] : peaks) {
    if (peak.second > 0)
      std::printf("peak of %s / baseline: %.2f\n", name.c_str(), peak.first / peak.second);
  }
  for (const char* name : {"dump", "render"}) {
    const auto file = peaks.find(std::string(name) + " into a file");
    const auto out = peaks.find(std::string(name) + " to standard output");
    if (file != peaks.end() && out != peaks.end()) {
      std::printf("peak of %s to standard output / into a file: %.2f\n", name,
                  out->second.first / file->second.first);
    }
  }
  benchmark::Shutdown();
  return 0;
}
