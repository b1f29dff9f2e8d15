// The map view's part of a zoom step, a scroll step and a click at each zoom step, through the
// view's picture the window keeps (MapViewPicture, with the whole map's picture it keeps at 1 and 2
// pixels a cell), against a fill of the view's pixels in the same run, on a 64 x 32 stage and on a
// 4096 x 1024 stage with 1 000 000 objects (the small one with objects as dense). Qt's repaint of
// the window takes no part (bench_zoom_gui measures that). Goal: 3 at most at every step, the two
// sizes within 20 %.
// - "zoom/fill": the view drawn at the step after it showed the step next to it (the one out, at 1
//   pixel a cell the one in), at places across the map, as a Ctrl+wheel notch draws it.
// - "scroll/fill": a wheel notch down or across (WheelStepPixels), the view moved and its strips
//   drawn as the window does (drawn whole when the picture cannot be moved).
// - "click/fill": what a click picks and the view drawn again where the selection's outlines were
//   and are, at points across the view.
// Each counter fills the view in the iteration it measures; the ratios printed after the run take
// the view's fill as a benchmark of its own ("BM_Fill/view...").
// Each runs in the window's 1280 x 800 view on both maps, and again, where the small map's picture
// at the step is smaller than that view (below 32 pixels a cell), on both maps in a view of the
// small map's picture's size ("/view..."): in the window's view the small map shows mostly ground
// and cannot scroll, so only the second compares the two sizes like with like.
#include "app/map_view_picture.h"
#include "document/stage.h"
#include "editing/stage_document.h"
#include "ratio_reporter.h"
#include "resources/resources.h"
#include "varied_stage.h"
#include "view/zoom_step.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;

// The view's size in pixels.
struct ViewSize {
  int width = kViewWidth;
  int height = kViewHeight;
};

const Resources& SharedResources() {
  static const Resources resources;
  return resources;
}

// A document and the view's picture of it, as the window holds them.
struct Subject {
  explicit Subject(Stage stage) : document(std::move(stage)), view(document) {
    view.SetResources(&SharedResources());
    view.Recreate(kViewWidth, kViewHeight);
  }
  StageDocument document;
  MapViewPicture view;
  DisplayOptions options;
};

Clock::duration Fill(Surface& buffer) {
  const auto t0 = Clock::now();
  buffer.FillRect(0, 0, buffer.width(), buffer.height(), MakeRgb(255, 255, 255));
  benchmark::DoNotOptimize(buffer.pixels().data());
  return Clock::now() - t0;
}

void Report(benchmark::State& state, const char* name, Clock::duration base,
            Clock::duration measured) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["base_us"] = Seconds(base) * 1e6 / n;
  state.counters["us"] = Seconds(measured) * 1e6 / n;
  state.counters[name] = base.count() > 0 ? Seconds(measured) / Seconds(base) : 0;
}

// The place i of nine along the diagonal of the picture at the step.
ViewPlace PlaceAt(const Stage& stage, ViewSize size, ZoomStep zoom, int i) {
  const int h_max = ZoomedScrollMaximum(stage.map_width, size.width, zoom);
  const int v_max = ZoomedScrollMaximum(stage.map_height, size.height, zoom);
  return ViewPlace{size.width, size.height, static_cast<int>(int64_t{h_max} * i / 8),
                   static_cast<int>(int64_t{v_max} * i / 8)};
}

// The view shows the step at place i of nine, drawn.
void ShowStep(Subject& subject, ViewSize size, ZoomStep zoom, int i) {
  subject.view.SetZoom(zoom, size.width, size.height);
  subject.view.Draw(subject.options, PlaceAt(subject.document.stage(), size, zoom, i));
}

ZoomStep Neighbour(ZoomStep zoom) { return zoom.index() == 0 ? zoom.In() : zoom.Out(); }

[[gnu::noinline]] void ZoomTo(benchmark::State& state, Subject& subject, ViewSize size,
                              ZoomStep zoom) {
  const ZoomStep from = Neighbour(zoom);
  subject.view.Recreate(size.width, size.height);
  // The first visit of a step that keeps the whole map draws its kept picture, once.
  ShowStep(subject, size, zoom, 0);
  ShowStep(subject, size, from, 0);
  Surface view(size.width, size.height);
  Clock::duration fill{}, part{};
  int step = 0;
  for (auto _ : state) {
    const int i = step++ % 9;
    state.PauseTiming();
    ShowStep(subject, size, from, i);
    state.ResumeTiming();
    fill += Fill(view);
    const auto t0 = Clock::now();
    ShowStep(subject, size, zoom, i);
    benchmark::DoNotOptimize(subject.view.picture().pixels().data());
    const auto t = Clock::now() - t0;
    part += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "zoom/fill", fill, part);
}

[[gnu::noinline]] void ScrollAt(benchmark::State& state, Subject& subject, ViewSize size,
                                ZoomStep zoom) {
  const Stage& stage = subject.document.stage();
  const int h_max = ZoomedScrollMaximum(stage.map_width, size.width, zoom);
  const int v_max = ZoomedScrollMaximum(stage.map_height, size.height, zoom);
  const int pixels = WheelStepPixels(zoom);
  subject.view.Recreate(size.width, size.height);
  ShowStep(subject, size, zoom, 4);
  ViewPlace place = PlaceAt(stage, size, zoom, 4);
  Surface view(size.width, size.height);
  Clock::duration fill{}, part{};
  int down = 1, across = 1;
  int n = 0;
  for (auto _ : state) {
    // Notches down and across by turns, turning back at the map's edges.
    if (n++ % 2 == 0) {
      if (place.vpos + down * pixels > v_max || place.vpos + down * pixels < 0) down = -down;
      place.vpos = std::clamp(place.vpos + down * pixels, 0, v_max);
    } else {
      if (place.hpos + across * pixels > h_max || place.hpos + across * pixels < 0) {
        across = -across;
      }
      place.hpos = std::clamp(place.hpos + across * pixels, 0, h_max);
    }
    fill += Fill(view);
    const auto t0 = Clock::now();
    if (!subject.view.Scroll(subject.options, place)) subject.view.Draw(subject.options, place);
    benchmark::DoNotOptimize(subject.view.picture().pixels().data());
    const auto t = Clock::now() - t0;
    part += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "scroll/fill", fill, part);
}

[[gnu::noinline]] void ClickAt(benchmark::State& state, Subject& subject, ViewSize size,
                               ZoomStep zoom) {
  subject.view.Recreate(size.width, size.height);
  ShowStep(subject, size, zoom, 4);
  const ViewPlace place = PlaceAt(subject.document.stage(), size, zoom, 4);
  Surface view(size.width, size.height);
  Clock::duration fill{}, part{};
  uint32_t n = 1;
  for (auto _ : state) {
    n = n * 1664525u + 1013904223u;
    const int x = static_cast<int>((n >> 8) % static_cast<uint32_t>(size.width));
    const int y = static_cast<int>((n >> 20) % static_cast<uint32_t>(size.height));
    const Selection before = subject.document.focus();
    fill += Fill(view);
    auto t0 = Clock::now();
    const Selection picked = subject.view.PickAt(int64_t{place.hpos} + x, int64_t{place.vpos} + y);
    auto t = Clock::now() - t0;
    // The document's own change of the selection is not the view's part.
    static_cast<void>(subject.document.Select(StageSelection(picked)));
    t0 = Clock::now();
    if (!subject.view.RedrawSelectionChange(subject.options, place, before)) {
      subject.view.Draw(subject.options, place);
    }
    benchmark::DoNotOptimize(subject.view.picture().pixels().data());
    t += Clock::now() - t0;
    part += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "click/fill", fill, part);
}

[[gnu::noinline]] void FillOnly(benchmark::State& state, ViewSize size) {
  Surface view(size.width, size.height);
  for (auto _ : state) {
    const auto t = Fill(view);
    state.SetIterationTime(Seconds(t));
  }
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  using quillmere::Subject;
  using quillmere::ZoomStep;
  struct Made {
    uint32_t width, height;
    std::size_t objects;
    std::unique_ptr<Subject> subject;
  };
  // Objects as dense on both: one in about four cells.
  std::map<std::string, Made> subjects;
  subjects["64x32"] = {64, 32, 488, nullptr};
  subjects["4096x1024"] = {4096, 1024, 1000000, nullptr};
  auto subject = [&subjects](const std::string& name) -> Subject& {
    Made& made = subjects.at(name);
    if (!made.subject) {
      made.subject = std::make_unique<Subject>(
          quillmere::bench::VariedStage(made.width, made.height, made.objects));
    }
    return *made.subject;
  };
  // A fixed count: the fills and the untimed steps around each measured one cost more than it.
  constexpr int kIterations = 300;
  // The names the runs report under.
  const std::string kSuffix = "/iterations:" + std::to_string(kIterations) + "/manual_time";
  using quillmere::ViewSize;
  auto view_name = [](ViewSize size) {
    return "view" + std::to_string(size.width) + "x" + std::to_string(size.height);
  };
  std::vector<std::string> fills;
  auto fill_for = [&](ViewSize size) {
    const std::string name = "BM_Fill/" + view_name(size);
    if (std::find(fills.begin(), fills.end(), name) == fills.end()) {
      fills.push_back(name);
      benchmark::RegisterBenchmark(
          name.c_str(), [size](benchmark::State& state) { quillmere::FillOnly(state, size); })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(kIterations);
    }
    return name;
  };
  using Measure = void (*)(benchmark::State&, Subject&, ViewSize, ZoomStep);
  const std::pair<const char*, Measure> measures[] = {
      {"Zoom", quillmere::ZoomTo}, {"Scroll", quillmere::ScrollAt}, {"Click", quillmere::ClickAt}};
  std::vector<std::pair<std::string, std::string>> names;  // each run and its fill
  // The three measures at one step on one map in a view of this size, named with suffix.
  auto add = [&](const std::string& map, ViewSize size, ZoomStep zoom, const std::string& suffix) {
    const std::string fill = fill_for(size);
    for (const auto& [what, measure] : measures) {
      const std::string bench_name = std::string("BM_") + what + "/" +
                                     std::to_string(zoom.cell_pixels()) + "px/" + map + suffix;
      names.emplace_back(bench_name, fill);
      benchmark::RegisterBenchmark(bench_name.c_str(),
                                   [subject, map, size, zoom, measure](benchmark::State& state) {
                                     measure(state, subject(map), size, zoom);
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(kIterations);
    }
  };
  // The window's view on both maps: at the small steps the small map's picture is smaller than the
  // view, so most of that view is ground and nothing scrolls in it.
  for (const char* map : {"64x32", "4096x1024"}) {
    for (int i = 0; i < ZoomStep::kCount; ++i) add(map, ViewSize{}, ZoomStep::FromIndex(i), "");
  }
  // Like with like: both maps in a view no larger than the small map's picture at the step, so
  // that the view shows map alone on both and only the map's size differs (from 32 pixels a cell
  // on that is the window's view above). The small map's view cannot scroll there either.
  for (int i = 0; i < ZoomStep::kCount; ++i) {
    const ZoomStep zoom = ZoomStep::FromIndex(i);
    const ViewSize size{std::min(quillmere::kViewWidth, 64 * zoom.cell_pixels()),
                        std::min(quillmere::kViewHeight, 32 * zoom.cell_pixels())};
    if (size.width == quillmere::kViewWidth && size.height == quillmere::kViewHeight) continue;
    for (const char* map : {"64x32", "4096x1024"}) add(map, size, zoom, "/" + view_name(size));
  }
  quillmere::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [name, fill] : names)
    reporter.PrintRatio(name + kSuffix, fill + kSuffix, name + " / fill");
  benchmark::Shutdown();
  return 0;
}
