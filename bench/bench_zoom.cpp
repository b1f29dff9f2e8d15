// What the map view's part costs at each zoom step, against a fill of the view's pixels in the same
// run, on a 64 x 32 stage and on a 4096 x 1024 stage with 1 000 000 objects (the small one with
// objects as dense): counter "part/fill" for a 1280 x 800 view drawn at places across the map
// (goal: 3 at most at every step, the two sizes within 20 %). At the steps where the view keeps
// the map's picture (OverviewPicture::CanKeep and below 16 pixels a cell) the part is copied from
// it ("kept"), and also drawn afresh for comparison ("drawn"). Then the kept overview picture of
// the large stage at 1 pixel a cell: its update after a one-cell change against a fill of its own
// picture, "update/fill" (goal: 1 at most), and drawing it whole, "whole/fill". Last the
// navigator's picture of it (the kept picture shrunk to 320 x 80, box-filtered, with the
// selection's marks), against the same fill: its update after a one-cell change, and after the
// selection went from one cell to another, "update/fill" (goal: 1 at most).
#include "document/stage.h"
#include "resources/resources.h"
#include "varied_stage.h"
#include "view/marker_index.h"
#include "view/navigator_picture.h"
#include "view/overview.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace quillmere {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;

struct Subject {
  Stage stage;
  std::map<int, std::unique_ptr<MarkerIndex>> markers;  // by step index
  std::map<int, std::unique_ptr<OverviewPicture>> kept;
};

const Resources& SharedResources() {
  static const Resources resources;
  return resources;
}

ZoomedSource SourceOf(const Subject& subject, ZoomStep zoom) {
  return ZoomedSource{subject.stage,
                      {},
                      Selection{},
                      SharedResources(),
                      SharedResources().tile_means,
                      subject.markers.at(zoom.index()).get(),
                      zoom,
                      Overlay::kNone};
}

// Everything a step needs made once, as the window keeps it: the markers' index for the picture at
// the step, and the kept picture where the step keeps one.
void Prepare(Subject& subject, ZoomStep zoom) {
  if (subject.markers.count(zoom.index())) return;
  const BufferSize size =
      MarkerPictureSize(ZoomedPictureSize(subject.stage, kViewWidth, kViewHeight, zoom), zoom);
  subject.markers[zoom.index()] =
      std::make_unique<MarkerIndex>(subject.stage, size.width, size.height);
  if (zoom.Small() && OverviewPicture::CanKeep(subject.stage, zoom)) {
    auto kept = std::make_unique<OverviewPicture>();
    kept->Draw(SourceOf(subject, zoom));
    subject.kept[zoom.index()] = std::move(kept);
  }
}

Clock::duration Fill(Surface& buffer) {
  const auto t0 = Clock::now();
  buffer.FillRect(buffer.origin_x(), buffer.origin_y(), buffer.origin_x() + buffer.width(),
                  buffer.origin_y() + buffer.height(), MakeRgb(255, 255, 255));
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

// The view's part at places across the picture, kept or drawn afresh.
[[gnu::noinline]] void ViewPart(benchmark::State& state, Subject& subject, ZoomStep zoom,
                                bool use_kept) {
  Prepare(subject, zoom);
  const ZoomedSource source = SourceOf(subject, zoom);
  const OverviewPicture* kept =
      use_kept && subject.kept.count(zoom.index()) ? subject.kept.at(zoom.index()).get() : nullptr;
  const BufferSize size = ZoomedPictureSize(subject.stage, kViewWidth, kViewHeight, zoom);
  const int h_max = ZoomedScrollMaximum(subject.stage.map_width, kViewWidth, zoom);
  const int v_max = ZoomedScrollMaximum(subject.stage.map_height, kViewHeight, zoom);
  static_cast<void>(size);
  Surface view(kViewWidth, kViewHeight);
  Clock::duration fill{}, part{};
  int step = 0;
  for (auto _ : state) {
    // Nine places along the diagonal, from the top-left to the bottom-right.
    const int i = step++ % 9;
    view.SetOrigin(int64_t{h_max} * i / 8, int64_t{v_max} * i / 8);
    fill += Fill(view);
    const auto t0 = Clock::now();
    if (kept) {
      kept->DrawPart(source, view);
    } else {
      DrawZoomedPart(source, view);
    }
    benchmark::DoNotOptimize(view.pixels().data());
    const auto t = Clock::now() - t0;
    part += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "part/fill", fill, part);
}

// The kept picture at 1 pixel a cell after a cell changed, cell after cell across the map.
[[gnu::noinline]] void OverviewUpdate(benchmark::State& state, Subject& subject) {
  const ZoomStep zoom = ZoomStep::FromIndex(0);
  Prepare(subject, zoom);
  OverviewPicture& kept = *subject.kept.at(zoom.index());
  const ZoomedSource source = SourceOf(subject, zoom);
  Surface own(kept.picture().width(), kept.picture().height());
  Clock::duration fill{}, update{};
  uint32_t n = 0;
  for (auto _ : state) {
    fill += Fill(own);
    n = n * 1664525u + 1013904223u;
    const uint32_t column = n % subject.stage.map_width;
    const uint32_t row = (n >> 12) % subject.stage.map_height;
    const uint32_t word = *ReadCell(subject.stage, Grid::kMap, column, row);
    const auto t0 = Clock::now();
    static_cast<void>(WriteCell(subject.stage, Grid::kMap, column, row, word ^ 0x01000000u));
    kept.Redraw(
        source,
        ZoomedReach(CellsReach(column, row, column + 1, row + 1, subject.stage.map_height), zoom));
    const auto t = Clock::now() - t0;
    update += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "update/fill", fill, update);
}

[[gnu::noinline]] void OverviewWhole(benchmark::State& state, Subject& subject) {
  const ZoomStep zoom = ZoomStep::FromIndex(0);
  Prepare(subject, zoom);
  const ZoomedSource source = SourceOf(subject, zoom);
  OverviewPicture kept;
  Surface own(static_cast<int>(subject.stage.map_width),
              static_cast<int>(subject.stage.map_height));
  Clock::duration fill{}, whole{};
  for (auto _ : state) {
    fill += Fill(own);
    const auto t0 = Clock::now();
    kept.Draw(source);
    const auto t = Clock::now() - t0;
    whole += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "whole/fill", fill, whole);
}

// The navigator's picture of the large stage after a one-cell change (selection false) or after
// the selection went to another cell (selection true), cell after cell across the map.
[[gnu::noinline]] void NavigatorUpdate(benchmark::State& state, Subject& subject, bool selection) {
  const ZoomStep zoom = ZoomStep::FromIndex(0);
  Prepare(subject, zoom);
  const ZoomedSource source = SourceOf(subject, zoom);
  NavigatorPicture navigator;
  navigator.Draw(source, StageSelection::OfCells(CellRect::Cell(0, 0), 0, 0), 320, 160);
  Surface own(navigator.overview().picture().width(), navigator.overview().picture().height());
  Clock::duration fill{}, update{};
  uint32_t n = 0;
  for (auto _ : state) {
    fill += Fill(own);
    n = n * 1664525u + 1013904223u;
    const uint32_t column = n % subject.stage.map_width;
    const uint32_t row = (n >> 12) % subject.stage.map_height;
    const auto t0 = Clock::now();
    if (selection) {
      benchmark::DoNotOptimize(navigator.Update(
          source, {}, StageSelection::OfCells(CellRect::Cell(column, row), column, row)));
    } else {
      const uint32_t word = *ReadCell(subject.stage, Grid::kMap, column, row);
      static_cast<void>(WriteCell(subject.stage, Grid::kMap, column, row, word ^ 0x01000000u));
      const PictureRect stale =
          ZoomedReach(CellsReach(column, row, column + 1, row + 1, subject.stage.map_height), zoom);
      benchmark::DoNotOptimize(navigator.Update(source, {&stale, 1}, StageSelection{}));
    }
    const auto t = Clock::now() - t0;
    update += t;
    state.SetIterationTime(Seconds(t));
  }
  Report(state, "update/fill", fill, update);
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
      made.subject = std::make_unique<Subject>();
      made.subject->stage = quillmere::bench::VariedStage(made.width, made.height, made.objects);
    }
    return *made.subject;
  };
  for (const char* size : {"64x32", "4096x1024"}) {
    const std::string name = size;
    for (int i = 0; i < ZoomStep::kCount; ++i) {
      const ZoomStep zoom = ZoomStep::FromIndex(i);
      const std::string step = std::to_string(zoom.cell_pixels()) + "px";
      benchmark::RegisterBenchmark(("BM_ViewPart/" + step + "/" + name).c_str(),
                                   [subject, name, zoom](benchmark::State& state) {
                                     quillmere::ViewPart(state, subject(name), zoom, true);
                                   })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.5);
      if (zoom.Small()) {
        benchmark::RegisterBenchmark(("BM_ViewPartDrawn/" + step + "/" + name).c_str(),
                                     [subject, name, zoom](benchmark::State& state) {
                                       quillmere::ViewPart(state, subject(name), zoom, false);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.5);
      }
    }
  }
  benchmark::RegisterBenchmark("BM_OverviewUpdate/1px/4096x1024",
                               [subject](benchmark::State& state) {
                                 quillmere::OverviewUpdate(state, subject("4096x1024"));
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.5);
  benchmark::RegisterBenchmark(
      "BM_OverviewWhole/1px/4096x1024",
      [subject](benchmark::State& state) { quillmere::OverviewWhole(state, subject("4096x1024")); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5);
  for (const bool selection : {false, true}) {
    benchmark::RegisterBenchmark(
        selection ? "BM_NavigatorSelection/4096x1024" : "BM_NavigatorUpdate/4096x1024",
        [subject, selection](benchmark::State& state) {
          quillmere::NavigatorUpdate(state, subject("4096x1024"), selection);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        // A fill of the kept picture costs some hundred times the update: a count of iterations
        // rather than a time, or the fills would take minutes.
        ->Iterations(3000);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
