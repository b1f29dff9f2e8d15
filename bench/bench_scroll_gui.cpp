// Scrolling the main window offscreen on a 1200 x 200 stage, each against a baseline measured in
// the same run:
//  - a scroll step (one line down through the window's handler, then the paint of the view) against
//    a plain painter copy of a view-sized picture; counter "step/copy". The second variant paints
//    whatever the event loop would, which adds the scroll bar's own paint;
//  - a redraw (RedrawMap and its paint) against a plain fill of the view's pixels; counter
//    "redraw/fill".
#include "gui/window_harness.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <utility>

namespace quillmere {
namespace {

using testing::ViewPaints;

constexpr uint32_t kWidth = 1200;
constexpr uint32_t kHeight = 200;

// Varied cells with flag bits, coloured layers, boxes every few cells, banks and some thousand
// objects.
Stage MakeBigStage() {
  std::mt19937 random(777);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  constexpr uint32_t kTerrains[] = {0x00, 0x20, 0x02, 0x08, 0x04, 0x0C, 0x10, 0x18, 0x22, 0x40};
  Stage stage = fixture::MakeBlankStage(kWidth, kHeight);
  for (uint32_t& cell : *stage.map_cells) {
    const uint32_t flags = below(4) == 0 ? below(0x10000) : 0;
    cell = below(53) << 24 | kTerrains[below(std::size(kTerrains))] << 16 | flags;
  }
  for (SubMap& submap : stage.submaps) {
    for (uint32_t& v : *submap.cells) v = below(3) == 0 ? kEmptyAppearance : random();
  }
  for (uint16_t& box : *stage.epmap_cells) {
    if (below(8) == 0) box = static_cast<uint16_t>(below(56));
  }
  for (int b = 0; b < 16; ++b) {
    std::vector<BankEntry> entries;
    for (int e = 0; e < 60; ++e) {
      entries.push_back({static_cast<uint8_t>(below(20)), static_cast<uint8_t>(below(10)),
                         static_cast<uint8_t>(below(60)), static_cast<uint8_t>(below(256))});
    }
    fixture::SetBank(stage, b,
                     BankHeader{.x = static_cast<uint16_t>(below(kWidth - 20)),
                                .y = static_cast<uint16_t>(below(kHeight - 10)),
                                .width = 20,
                                .height = 10},
                     std::move(entries));
  }
  auto x = [&] { return below(kWidth * 16); };
  auto y = [&] { return below(kHeight * 16); };
  for (int i = 0; i < 800; ++i) stage.foes->push_back(FoeRecord{.x = x(), .y = y()});
  for (int i = 0; i < 400; ++i) stage.eps->push_back(EventPointRecord{.x = x(), .y = y()});
  for (int i = 0; i < 800; ++i) stage.supplies->push_back(SupplyRecord{.x = x(), .y = y()});
  for (int i = 0; i < 10; ++i) stage.bosses->push_back(BossRecord{.x = x(), .y = y()});
  for (int i = 0; i < 60; ++i) stage.spcobjs->push_back(SpcobjRecord{.x = x(), .y = y()});
  return stage;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What a step paints after the handler: only the view (grabbed, which runs the window's paint for
// the view's rectangle), or everything pending, as the event loop does (the view and the bar).
enum class StepPaint { kView, kViewAndBar };

void ScrollStep(benchmark::State& state, CMainDlg& window, StepPaint paint) {
  if (!window.stage().loaded()) {
    state.SkipWithError("the stage did not load");
    return;
  }
  auto* bar = window.control<platform::ScrollBar>(kIdVerticalBar);
  const ViewRect view = window.view_rect();
  const QRect view_rect(view.left, view.top, view.width(), view.height());
  ViewPaints paints(&window, view_rect);
  const Surface source(view.width(), view.height() + 64, MakeRgb(1, 2, 3));
  QImage target(view.width(), view.height(), QImage::Format_RGB32);
  int source_y = 0;

  Clock::duration copy_time{}, step_time{}, handler_time{};
  for (auto _ : state) {
    if (bar->Position() >= bar->Limit()) {
      state.PauseTiming();
      bar->SetPosition(0);
      state.ResumeTiming();
    }
    // The baseline: a view-sized region of a picture painted into an image.
    const auto t0 = Clock::now();
    {
      source_y = (source_y + 1) % (source.height() - view.height());
      const QImage region(
          reinterpret_cast<const uchar*>(source.pixels().data() +
                                         std::size_t(source_y) * std::size_t(source.width())),
          view.width(), view.height(), qsizetype{source.width()} * 4, QImage::Format_RGB32);
      QPainter painter(&target);
      painter.drawImage(0, 0, region);
    }
    benchmark::DoNotOptimize(target.constBits());
    const auto t1 = Clock::now();
    window.OnMapScroll(kLineDown, 0, bar);
    const auto t_handled = Clock::now();
    if (paint == StepPaint::kView) {
      benchmark::DoNotOptimize(window.grab(view_rect));
    } else {
      QApplication::processEvents();
    }
    const auto t2 = Clock::now();
    copy_time += t1 - t0;
    step_time += t2 - t1;
    handler_time += t_handled - t1;
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["copy_us"] = Seconds(copy_time) * 1e6 / n;
  state.counters["step_us"] = Seconds(step_time) * 1e6 / n;
  // Of the step: the handler itself; the rest is the paint of the view and the bar.
  state.counters["handler_us"] = Seconds(handler_time) * 1e6 / n;
  state.counters["step/copy"] = copy_time.count() > 0 ? Seconds(step_time) / Seconds(copy_time) : 0;
  state.counters["view_paints_per_step"] = static_cast<double>(paints.count) / n;
}

void FullRedraw(benchmark::State& state, CMainDlg& window) {
  if (!window.stage().loaded()) {
    state.SkipWithError("the stage did not load");
    return;
  }
  const ViewRect view = window.view_rect();
  Surface buffer(view.width(), view.height());
  Clock::duration fill_time{}, redraw_time{};
  for (auto _ : state) {
    // The baseline: one plain fill of a surface of the view's size.
    const auto t0 = Clock::now();
    buffer.FillRect(0, 0, buffer.width(), buffer.height(), MakeRgb(255, 255, 255));
    benchmark::DoNotOptimize(buffer.pixels().data());
    const auto t1 = Clock::now();
    window.RedrawMap();
    QApplication::processEvents();
    const auto t2 = Clock::now();
    fill_time += t1 - t0;
    redraw_time += t2 - t1;
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["fill_ms"] = Seconds(fill_time) * 1e3 / n;
  state.counters["redraw_ms"] = Seconds(redraw_time) * 1e3 / n;
  state.counters["redraw/fill"] =
      fill_time.count() > 0 ? Seconds(redraw_time) / Seconds(fill_time) : 0;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  // The window is shown offscreen unless another platform is asked for.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // One window with the big stage opened and shown serves every benchmark.
  quillmere::testing::WindowHarness harness;
  harness.Open("big.dat", quillmere::fixture::BuildStageFile(quillmere::MakeBigStage()));
  harness.window->show();
  QApplication::processEvents();
  quillmere::CMainDlg& window = *harness.window;
  for (const auto& [name, paint] :
       {std::pair{"BM_ScrollStep", quillmere::StepPaint::kView},
        std::pair{"BM_ScrollStepWithBar", quillmere::StepPaint::kViewAndBar}}) {
    benchmark::RegisterBenchmark(name,
                                 [&window, paint = paint](benchmark::State& state) {
                                   quillmere::ScrollStep(state, window, paint);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(2.0);
  }
  benchmark::RegisterBenchmark(
      "BM_FullRedraw", [&window](benchmark::State& state) { quillmere::FullRedraw(state, window); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
