// Opening the big stages in the window, against the disk: the 92 MB stage (4096 x 1248 cells) and
// the largest the reader reads (4096 x 3639 cells, about 268 MB), built once per run into a folder
// of their own that is removed at the end.
// - open to first paint: the open button, the file read and decoded, the window's derived facts,
//   the list filled and the window painted, against reading the file: read(2) of the whole file
//   into fresh memory of its size from malloc, as a plain program reads it (glibc maps such a
//   block fresh from the system; with transparent huge pages on "madvise", as printed at the end,
//   its pages are small), and against the same read into memory that asks for large pages
//   (madvise(MADV_HUGEPAGE)); "open to first paint / read the file" (goal 1.5 at most) and "... /
//   read the file into large pages". Each open's iteration also reads the file the plain way just
//   before, outside its time: the counter "open/read" is the ratio of the two in the same
//   iterations, which a change of the machine's load between benchmarks does not move;
// - the window's memory once the stage shows: the process's resident size, and its growth over the
//   window holding a tiny stage, against the decoded stage (its canonical file's length); counters
//   "rss/stage" and "growth/stage" (goal 1.5 at most).
// The stage of each open is freed (by opening a tiny one) outside the times. Run with
// --benchmark_repetitions=3 or more (the machine is shared): the ratios are of the medians.
#include "bench/fresh_read.h"
#include "bench/large_stage.h"
#include "bench/process_status.h"
#include "bench/ratio_reporter.h"
#include "bench/run_folder.h"
#include "document/stage_writer.h"
#include "gui/window_harness.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

enum Size { k92MB = 0, k268MB = 1 };
const char* const kSizeNames[] = {"92 MB", "268 MB"};

const bench::RunFolder& RunFolder() {
  static const bench::RunFolder folder("quillmere_bench_open_gui");
  return folder;
}

// The stage file of a size and its length.
struct Sample {
  std::string file;
  uint64_t bytes = 0;
};

const Sample& SampleOf(int size) {
  static std::map<int, Sample> samples;
  Sample& sample = samples[size];
  if (sample.file.empty()) {
    const Stage stage = size == k92MB ? bench::SyntheticStage(4096, 1248, 1)
                                      : bench::SyntheticStage(4096, 3639, 0.1);
    sample.file = RunFolder().File("stage" + std::to_string(size) + ".dat");
    if (!SaveStageFile(sample.file, stage)) std::abort();
    sample.bytes = std::filesystem::file_size(sample.file);
  }
  return sample;
}

const std::string& TinyFile() {
  static const std::string file = [] {
    const std::string path = RunFolder().File("tiny.dat");
    if (!SaveStageFile(path, fixture::MakeBlankStage(8, 8))) std::abort();
    return path;
  }();
  return file;
}

// Reads the file into fresh memory (bench/fresh_read.h); the time, the memory freed after.
double ReadOnce(const Sample& sample, bool large_pages) {
  const auto t0 = Clock::now();
  const bench::FreshRead read(sample.file, sample.bytes, large_pages);
  return Seconds(Clock::now() - t0);
}

void ReadFile(benchmark::State& state, bool large_pages) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(ReadOnce(sample, large_pages));
  state.counters["file_MB"] = static_cast<double>(sample.bytes) / 1e6;
}

void BM_ReadFile(benchmark::State& state) { ReadFile(state, false); }
void BM_ReadFileLargePages(benchmark::State& state) { ReadFile(state, true); }

struct Window {
  testing::WindowHarness harness;
  Window() {
    harness.Show();
    harness.OpenPath(TinyFile());
    QCoreApplication::sendPostedEvents(harness.window.get(), QEvent::UpdateRequest);
  }
};

// The window, made at its first use and closed before the application ends.
std::unique_ptr<Window>& WindowSlot() {
  static std::unique_ptr<Window> window;
  return window;
}
Window& TheWindow() {
  if (!WindowSlot()) WindowSlot() = std::make_unique<Window>();
  return *WindowSlot();
}

void BM_OpenToFirstPaint(benchmark::State& state) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  Window& window = TheWindow();
  CMainDlg& w = *window.harness.window;
  double rss = 0;
  double growth = 0;
  double opens = 0;
  double reads = 0;
  for (auto _ : state) {
    reads += ReadOnce(sample, false);
    ::malloc_trim(0);
    const double before = bench::StatusMiB("VmRSS:");
    const auto t0 = Clock::now();
    window.harness.OpenPath(sample.file);
    QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
    const double open = Seconds(Clock::now() - t0);
    state.SetIterationTime(open);
    opens += open;
    rss = bench::StatusMiB("VmRSS:");
    growth = rss - before;
    if (w.stage().map_width != 4096) state.SkipWithError("the stage was not opened");
    window.harness.OpenPath(TinyFile());
    QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
  }
  const double stage = static_cast<double>(sample.bytes) / (1 << 20);
  state.counters["stage_MiB"] = stage;
  state.counters["rss_MiB"] = rss;
  state.counters["rss/stage"] = rss / stage;
  state.counters["growth/stage"] = growth / stage;
  state.counters["open/read"] = reads > 0 ? opens / reads : 0;
}

// The system's setting of transparent huge pages, as "always [madvise] never".
std::string HugePagesSetting() {
  std::string setting = "unknown";
  if (std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
    char line[128];
    if (std::fgets(line, sizeof line, f)) setting.assign(line, std::strcspn(line, "\n"));
    std::fclose(f);
  }
  return setting;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(k92MB)->Arg(k268MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
}

BENCHMARK(BM_ReadFile)->Apply(Sizes);
BENCHMARK(BM_ReadFileLargePages)->Apply(Sizes);
BENCHMARK(BM_OpenToFirstPaint)->Apply(Sizes);

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Every large block from fresh pages, as in a process that opens once.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillmere::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  quillmere::WindowSlot().reset();
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  std::printf("transparent huge pages: %s\n", quillmere::HugePagesSetting().c_str());
  for (int size : {quillmere::k92MB, quillmere::k268MB}) {
    const std::string arg = "/" + std::to_string(size) + "/iterations:5/manual_time";
    reporter.PrintRatio(
        "BM_OpenToFirstPaint" + arg, "BM_ReadFile" + arg,
        std::string("open to first paint / read the file at ") + quillmere::kSizeNames[size]);
    reporter.PrintRatio("BM_OpenToFirstPaint" + arg, "BM_ReadFileLargePages" + arg,
                        std::string("open to first paint / read the file into large pages at ") +
                            quillmere::kSizeNames[size]);
  }
  benchmark::Shutdown();
  return 0;
}
