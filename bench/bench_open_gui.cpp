// Opening the big stages in the window, against the disk: the 92 MB stage (4096 x 1248 cells) and
// the largest the reader reads (4096 x 3639 cells, about 268 MB), built once per run into a folder
// of their own that is removed at the end.
// - open to first paint: the open button, the file read and decoded, the window's derived facts,
//   the list filled and the window painted, against reading the file into fresh memory of small
//   pages (as most programs get them) and of large pages (as the reader asks for its arrays);
//   "open to first paint / read the file" (goal 1.5 at most);
// - the window's memory once the stage shows: the process's resident size, and its growth over the
//   window holding a tiny stage, against the decoded stage (its canonical file's length); counters
//   "rss/stage" and "growth/stage" (goal 1.5 at most).
// The stage of each open is freed (by opening a tiny one) outside the times. Run with
// --benchmark_repetitions=3 or more (the machine is shared): the ratios are of the medians.
#include "bench/large_stage.h"
#include "bench/ratio_reporter.h"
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

struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "quillmere_bench_open_gui";
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string File(const std::string& name) const { return (path / name).string(); }
};

const Folder& RunFolder() {
  static const Folder folder;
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

double StatusMiB(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n);
  }
  std::fclose(f);
  return kib / 1024.0;
}

// The file read into memory fresh from the system, as bench_stage_io reads it: of small pages, as
// most programs get them, or of large pages, as the reader asks for its arrays.
void ReadFile(benchmark::State& state, bool large_pages) {
  const Sample& sample = SampleOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const int in = ::open(sample.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) std::abort();
    void* memory =
        ::mmap(nullptr, sample.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) std::abort();
    if (large_pages) ::madvise(memory, sample.bytes, MADV_HUGEPAGE);
    auto* bytes = static_cast<uint8_t*>(memory);
    std::size_t done = 0;
    while (done < sample.bytes) {
      const ssize_t n = ::read(in, bytes + done, sample.bytes - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(bytes);
    ::close(in);
    state.SetIterationTime(Seconds(Clock::now() - t0));
    ::munmap(memory, sample.bytes);
  }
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
  for (auto _ : state) {
    ::malloc_trim(0);
    const double before = StatusMiB("VmRSS:");
    const auto t0 = Clock::now();
    window.harness.OpenPath(sample.file);
    QCoreApplication::sendPostedEvents(&w, QEvent::UpdateRequest);
    state.SetIterationTime(Seconds(Clock::now() - t0));
    rss = StatusMiB("VmRSS:");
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
  for (int size : {quillmere::k92MB, quillmere::k268MB}) {
    const std::string arg = "/" + std::to_string(size) + "/iterations:5/manual_time";
    reporter.PrintRatio(
        "BM_OpenToFirstPaint" + arg, "BM_ReadFile" + arg,
        std::string("open to first paint / read the file at ") + quillmere::kSizeNames[size]);
  }
  benchmark::Shutdown();
  return 0;
}
