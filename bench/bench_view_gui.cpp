// What a command costs in the window at two map sizes, each against a baseline of the same run:
//  - a click on a cell, then what it left to repaint painted, against a plain fill of the view's
//    pixels, on a 64 x 32 and a 4096 x 1024 stage with objects as dense; counter "click/fill"
//    (goal: 3 at most, the sizes within 20 %). The repaint is the window's own, through its
//    backing store, so it paints whatever the command changed (the view's, the inspector's
//    fields, the list's rows), as the user sees it, and nothing it did not;
//  - a list row chosen by the user, then its repaint, against the same fill; "select/fill";
//  - open to first paint of a stage file of about 1 MB against reading the file alone;
//    "open/read" (goal 1.5 at most);
//  - the object list showing its first rows after a refill, on a stage of 1 000 000 foes against
//    one of 10; "rows/rows10" (goal 2 at most);
//  - the peak memory of opening, drawing and exporting a stage of 4096 x 1024 cells with
//    1 000 000 objects (BM_LargestStageMemory, run alone for figures of its own).
#include "bench/process_status.h"
#include "document/file_io.h"
#include "gui/window_harness.h"
#include "objects/qt/object_list_model.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Varied cells and boxes, and objects spread over the map.
Stage MakeStage(uint32_t width, uint32_t height, std::size_t objects) {
  std::mt19937 random(width * 7 + height);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  Stage stage = fixture::MakeBlankStage(width, height);
  for (uint32_t& cell : *stage.map_cells) {
    cell = below(53) << 24 | (below(4) == 0 ? below(0x10000) : 0);
  }
  for (uint16_t& box : *stage.epmap_cells) {
    if (below(8) == 0) box = static_cast<uint16_t>(below(56));
  }
  for (std::size_t i = 0; i < objects; ++i) {
    stage.foes->push_back(FoeRecord{.group = -1, .x = below(width * 16), .y = below(height * 16)});
  }
  return stage;
}

struct Window {
  testing::WindowHarness harness;
  std::string path;
  explicit Window(const Stage& stage) {
    path = harness.dir.Write("stage.dat", fixture::BuildStageFile(stage));
    harness.OpenPath(path);
    harness.window->show();
    QApplication::processEvents();
  }
  CMainDlg& w() { return *harness.window; }
};

// A fill of the view's pixels: the baseline of every redraw.
Clock::duration FillView(Surface& buffer) {
  const auto t0 = Clock::now();
  buffer.FillRect(0, 0, buffer.width(), buffer.height(), MakeRgb(255, 255, 255));
  benchmark::DoNotOptimize(buffer.pixels().data());
  return Clock::now() - t0;
}

// A command's result brought to the screen as the event loop does it next: every part of the
// window the command left to repaint (the view's, the inspector's, the list's) painted through the
// window's backing store and flushed, and nothing else.
void ShowView(CMainDlg& window) {
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

void Press(CMainDlg& window, QPoint point) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), window.mapToGlobal(QPointF(point)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point),
                      window.mapToGlobal(QPointF(point)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&window, &release);
}

void Report(benchmark::State& state, const char* name, Clock::duration base,
            Clock::duration measured) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["base_us"] = Seconds(base) * 1e6 / n;
  state.counters["us"] = Seconds(measured) * 1e6 / n;
  state.counters[name] = base.count() > 0 ? Seconds(measured) / Seconds(base) : 0;
  state.counters["peak_MiB"] = PeakMiB();
}

// Not inlined, so a profiler can count each benchmark's loop alone (callgrind --toggle-collect).
[[gnu::noinline]] void ClickCell(benchmark::State& state, Window& window) {
  CMainDlg& w = window.w();
  const ViewRect view = w.view_rect();
  Surface buffer(view.width(), view.height());
  Clock::duration fill{}, click{};
  int step = 0;
  for (auto _ : state) {
    fill += FillView(buffer);
    // Cells in turn across the view, so every click selects another one.
    const QPoint point(view.left + 8 + 16 * (step % 20), view.top + 8 + 16 * (step / 20 % 10));
    ++step;
    const auto t0 = Clock::now();
    Press(w, point);
    ShowView(w);
    click += Clock::now() - t0;
    state.SetIterationTime(Seconds(Clock::now() - t0));
  }
  Report(state, "click/fill", fill, click);
}

[[gnu::noinline]] void SelectRow(benchmark::State& state, Window& window) {
  CMainDlg& w = window.w();
  const ViewRect view = w.view_rect();
  auto* list = w.control<QTableView>(kIdObjectList);
  Surface buffer(view.width(), view.height());
  Clock::duration fill{}, select{};
  int row = 0;
  for (auto _ : state) {
    fill += FillView(buffer);
    row = (row + 1) % 8;
    const auto t0 = Clock::now();
    // The user's choice of a row: the selection model's change, as a click makes it.
    list->selectionModel()->setCurrentIndex(
        list->model()->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShowView(w);
    select += Clock::now() - t0;
    state.SetIterationTime(Seconds(Clock::now() - t0));
  }
  Report(state, "select/fill", fill, select);
}

[[gnu::noinline]] void OpenToFirstPaint(benchmark::State& state, Window& window) {
  CMainDlg& w = window.w();
  Clock::duration read{}, open{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(ReadWholeFile(window.path).has_value());
    const auto t1 = Clock::now();
    window.harness.OpenPath(window.path);
    ShowView(w);
    const auto t2 = Clock::now();
    read += t1 - t0;
    open += t2 - t1;
    state.SetIterationTime(Seconds(t2 - t1));
  }
  Report(state, "open/read", read, open);
}

// The list refilled (as the tab switch does) and its first rows painted.
Clock::duration ShowFirstRows(CMainDlg& window) {
  auto* list = window.control<QTableView>(kIdObjectList);
  const auto t0 = Clock::now();
  window.FillObjectList();
  list->repaint();
  return Clock::now() - t0;
}

[[gnu::noinline]] void ListFirstRows(benchmark::State& state, Window& few, Window& many) {
  Clock::duration small{}, large{};
  for (auto _ : state) {
    small += ShowFirstRows(few.w());
    const Clock::duration t = ShowFirstRows(many.w());
    large += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "rows/rows10", small, large);
}

// The resident memory of the process at its highest during one step, in MiB: the high-water mark
// is reset before the step (Linux's clear_refs), then read.
void ResetPeak() {
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The largest stage tried, 4096 x 1024 cells with 1 000 000 objects, opened, drawn at places
// across the map and exported as the screenshot: the peak memory of each step, and what the
// process held before it.
void LargestStageMemory(benchmark::State& state) {
  for (auto _ : state) {
    testing::WindowHarness harness;
    harness.Show();
    std::string path;
    double file_mib = 0;
    {
      const std::vector<uint8_t> file = fixture::BuildStageFile(MakeStage(4096, 1024, 1000000));
      file_mib = static_cast<double>(file.size()) / (1 << 20);
      path = harness.dir.Write("largest.dat", file);
    }
    CMainDlg& w = *harness.window;
    state.counters["file_MiB"] = file_mib;
    state.counters["before_MiB"] = bench::StatusMiB("VmRSS:");
    ResetPeak();
    harness.OpenPath(path);
    ShowView(w);
    state.counters["open_peak_MiB"] = bench::StatusMiB("VmHWM:");
    ResetPeak();
    auto* h_bar = w.control<platform::ScrollBar>(kIdHorizontalBar);
    auto* v_bar = w.control<platform::ScrollBar>(kIdVerticalBar);
    for (int i = 0; i <= 8; ++i) {
      h_bar->SetPosition(h_bar->Maximum() * i / 8);
      v_bar->SetPosition(v_bar->Maximum() * (8 - i) / 8);
      w.RedrawMap();
      ShowView(w);
    }
    state.counters["draw_peak_MiB"] = bench::StatusMiB("VmHWM:");
    ResetPeak();
    harness.services.save_answers.push_back(harness.Path("largest.bmp"));
    harness.Click(kIdScreenshot);
    state.counters["export_peak_MiB"] = bench::StatusMiB("VmHWM:");
    state.counters["bmp_MiB"] =
        static_cast<double>(std::filesystem::file_size(harness.dir.File("largest.bmp"))) /
        (1 << 20);
  }
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  using quillmere::MakeStage;
  using quillmere::Window;

  // Each window is made when a benchmark first needs it, so a run of some benchmarks holds only
  // their stages (and the largest stage's memory is measured alone).
  struct Made {
    uint32_t width, height;
    std::size_t objects;
    std::unique_ptr<Window> window;
  };
  std::map<std::string, Made> windows;
  // The two sizes hold objects as densely (one in about ten cells), so the view shows as many
  // markers on either and only the size of the map differs.
  windows["64x32"] = {64, 32, 200, nullptr};
  windows["4096x1024"] = {4096, 1024, 409600, nullptr};
  // About 1 MB as a file.
  windows["open"] = {256, 128, 2000, nullptr};
  windows["foes10"] = {64, 32, 10, nullptr};
  windows["foes1M"] = {256, 128, 1000000, nullptr};
  auto window = [&windows](const std::string& name) -> Window& {
    Made& made = windows.at(name);
    if (!made.window) {
      made.window = std::make_unique<Window>(MakeStage(made.width, made.height, made.objects));
    }
    return *made.window;
  };

  for (const char* size : {"64x32", "4096x1024"}) {
    const std::string name = size;
    benchmark::RegisterBenchmark(
        ("BM_ClickCell/" + name).c_str(),
        [window, name](benchmark::State& state) { quillmere::ClickCell(state, window(name)); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(
        ("BM_SelectRow/" + name).c_str(),
        [window, name](benchmark::State& state) { quillmere::SelectRow(state, window(name)); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0);
  }
  benchmark::RegisterBenchmark(
      "BM_OpenToFirstPaint/1MB",
      [window](benchmark::State& state) { quillmere::OpenToFirstPaint(state, window("open")); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("BM_ListFirstRows/1000000",
                               [window](benchmark::State& state) {
                                 quillmere::ListFirstRows(state, window("foes10"),
                                                          window("foes1M"));
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(1.0);
  benchmark::RegisterBenchmark("BM_LargestStageMemory/4096x1024/1000000",
                               quillmere::LargestStageMemory)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
