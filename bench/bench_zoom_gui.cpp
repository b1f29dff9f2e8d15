// What the map view's part of a zoom step, a scroll step and a click costs in the window at each
// zoom step, against a fill of the view's pixels in the same run, on a 64 x 32 stage and on a
// 4096 x 1024 stage with 1 000 000 objects (the small one with objects as dense): counters
// "zoom/fill", "scroll/fill" and "click/fill" (goal: 3 at most at every step, the two sizes within
// 20 %). Each command goes to the window as input does (a Ctrl+wheel notch, a wheel notch, a press
// and release), and what it left to repaint is painted through the window's backing store.
// "zoom" is a notch out and one back in at the step (in and back out at 1 pixel a cell), counted
// per step changed; at 1 and 2 pixels a cell the first visit of the step draws the whole map's
// kept picture, which the warm-up takes.
#include "document/file_io.h"
#include "gui/window_harness.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Varied cells and boxes, and foes spread over the map.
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
  explicit Window(const Stage& stage) {
    harness.OpenPath(harness.dir.Write("stage.dat", fixture::BuildStageFile(stage)));
    harness.window->show();
    QApplication::processEvents();
  }
  CMainDlg& w() { return *harness.window; }
};

Clock::duration FillView(Surface& buffer) {
  const auto t0 = Clock::now();
  buffer.FillRect(0, 0, buffer.width(), buffer.height(), MakeRgb(255, 255, 255));
  benchmark::DoNotOptimize(buffer.pixels().data());
  return Clock::now() - t0;
}

void ShowView(CMainDlg& window) {
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

void Wheel(CMainDlg& window, QPoint point, QPoint delta, Qt::KeyboardModifiers modifiers) {
  QWheelEvent wheel(QPointF(point), window.mapToGlobal(QPointF(point)), QPoint(), delta,
                    Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window.windowHandle(), &wheel);
}

void Press(CMainDlg& window, QPoint point) {
  const QPointF global = window.mapToGlobal(QPointF(point));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.windowHandle(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window.windowHandle(), &release);
}

QPoint ViewCentre(const CMainDlg& window) {
  const ViewRect view = window.view_rect();
  return QPoint(view.left + view.width() / 2, view.top + view.height() / 2);
}

// The window at a step, its view in the middle of the map.
void GoToStep(CMainDlg& window, int index) {
  QTest::keyClick(window.windowHandle(), Qt::Key_0, Qt::ControlModifier);
  for (int i = ZoomStep::kStartIndex; i < index; ++i) {
    QTest::keyClick(window.windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
  }
  for (int i = ZoomStep::kStartIndex; i > index; --i) {
    QTest::keyClick(window.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
  }
  auto* h_bar = window.control<platform::ScrollBar>(kIdHorizontalBar);
  auto* v_bar = window.control<platform::ScrollBar>(kIdVerticalBar);
  h_bar->SetPosition(h_bar->Maximum() / 2);
  v_bar->SetPosition(v_bar->Maximum() / 2);
  window.RedrawMap();
  ShowView(window);
}

void Report(benchmark::State& state, const char* name, Clock::duration base,
            Clock::duration measured, double per_iteration = 1) {
  const auto n = static_cast<double>(state.iterations()) * per_iteration;
  state.counters["base_us"] = Seconds(base) * 1e6 / static_cast<double>(state.iterations());
  state.counters["us"] = Seconds(measured) * 1e6 / n;
  state.counters[name] = base.count() > 0 ? Seconds(measured) / per_iteration / Seconds(base) : 0;
}

enum class Command { kZoom, kScroll, kClick };

[[gnu::noinline]] void Run(benchmark::State& state, Window& window, int index, Command command) {
  CMainDlg& w = window.w();
  GoToStep(w, index);
  const ViewRect view = w.view_rect();
  Surface buffer(view.width(), view.height());
  const QPoint centre = ViewCentre(w);
  // The first way at 1 pixel a cell is in, elsewhere out; the second way back.
  const int first = index == 0 ? 120 : -120;
  // The neighbouring step's kept picture drawn before the measuring.
  if (command == Command::kZoom) {
    Wheel(w, centre, QPoint(0, first), Qt::ControlModifier);
    Wheel(w, centre, QPoint(0, -first), Qt::ControlModifier);
    ShowView(w);
  }
  Clock::duration fill{}, measured{};
  int step = 0;
  for (auto _ : state) {
    fill += FillView(buffer);
    const auto t0 = Clock::now();
    switch (command) {
      case Command::kZoom:
        Wheel(w, centre, QPoint(0, first), Qt::ControlModifier);
        ShowView(w);
        Wheel(w, centre, QPoint(0, -first), Qt::ControlModifier);
        ShowView(w);
        break;
      case Command::kScroll:
        // A notch down, the next one back up.
        Wheel(w, centre, QPoint(0, step % 2 == 0 ? -120 : 120), Qt::NoModifier);
        ShowView(w);
        break;
      case Command::kClick:
        Press(w, QPoint(view.left + 5 + 23 * (step % 20), view.top + 5 + 23 * (step / 20 % 10)));
        ShowView(w);
        break;
    }
    ++step;
    const auto t = Clock::now() - t0;
    measured += t;
    state.SetIterationTime(Seconds(t));
  }
  switch (command) {
    case Command::kZoom:
      Report(state, "zoom/fill", fill, measured, 2);
      break;
    case Command::kScroll:
      Report(state, "scroll/fill", fill, measured);
      break;
    case Command::kClick:
      Report(state, "click/fill", fill, measured);
      break;
  }
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  using quillmere::Command;
  using quillmere::MakeStage;
  using quillmere::Window;

  struct Made {
    uint32_t width, height;
    std::size_t objects;
    std::unique_ptr<Window> window;
  };
  // Objects as densely on both (about one in four cells), so only the size of the map differs.
  std::map<std::string, Made> windows;
  windows["64x32"] = {64, 32, 500, nullptr};
  windows["4096x1024"] = {4096, 1024, 1000000, nullptr};
  auto window = [&windows](const std::string& name) -> Window& {
    Made& made = windows.at(name);
    if (!made.window) {
      made.window = std::make_unique<Window>(MakeStage(made.width, made.height, made.objects));
    }
    return *made.window;
  };

  const std::pair<const char*, Command> commands[] = {
      {"Zoom", Command::kZoom}, {"Scroll", Command::kScroll}, {"Click", Command::kClick}};
  for (const auto& [command_name, command] : commands) {
    for (int index = 0; index < quillmere::ZoomStep::kCount; ++index) {
      for (const char* size : {"64x32", "4096x1024"}) {
        const std::string name = size;
        const std::string step =
            std::to_string(quillmere::ZoomStep::kCellPixelsOfStep[static_cast<std::size_t>(index)]);
        const Command c = command;
        benchmark::RegisterBenchmark(
            ("BM_" + std::string(command_name) + "/" + step + "px/" + name).c_str(),
            [window, name, index, c](benchmark::State& state) {
              quillmere::Run(state, window(name), index, c);
            })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.3);
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
