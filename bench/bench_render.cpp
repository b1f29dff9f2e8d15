// The full redraw of a large stage against a plain fill of the same back buffer. The counter
// "render/fill" is the ratio of the two, both measured in the same run.
#include "document/file_io.h"
#include "document/stage.h"
#include "resources/resources.h"
#include "view/bmp_writer.h"
#include "view/map_renderer.h"
#include "view/picture_export.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quillmere {
namespace {

constexpr uint32_t kWidth = 1200;
constexpr uint32_t kHeight = 200;

// A 1200 x 200 stage with every kind of content: varied cells with flag bits, coloured layers,
// boxes every few cells (some of kinds without a sprite), sixteen banks and some thousand objects.
Stage MakeBigStage() {
  // The seed is fixed and mt19937's sequence is set by the standard, so each run draws the same
  // stage and results can be compared. The order of the draws is part of the data: one draw added
  // or moved changes everything drawn after it.
  std::mt19937 random(12345);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  constexpr uint32_t kTerrains[] = {0x00, 0x20, 0x02, 0x08, 0x04, 0x0C,
                                    0x10, 0x18, 0x22, 0x40, 0x06};
  constexpr uint32_t kBoxes[] = {0,  2,  4,  5,  18, 19, 20, 21, 22, 24, 25, 27,
                                 28, 30, 31, 32, 33, 34, 36, 41, 47, 53, 1,  7};
  Stage stage;
  stage.map_width = kWidth;
  stage.map_height = kHeight;
  const std::size_t cells = std::size_t{kWidth} * kHeight;
  stage.map_cells.emplace(cells);
  for (uint32_t& cell : *stage.map_cells) {
    const uint32_t terrain = kTerrains[below(std::size(kTerrains))];
    // Three cells in four get no flags; the rest draw a value below 0x10000, which stays clear of
    // the terrain byte above it.
    const uint32_t flags = below(4) == 0 ? below(0x10000) : 0;
    // The top byte is 0 to 52, the next one the terrain, the low half the flags: 52, 0x22 and
    // 0x1234 pack to 0x34221234.
    cell = below(53) << 24 | terrain << 16 | flags;
  }
  for (SubMap& submap : stage.submaps) {
    submap.width = kWidth;
    submap.height = kHeight;
    submap.cells.emplace(cells);
    // About a third of the cells are empty; the others take a full 32-bit draw.
    for (uint32_t& v : *submap.cells) v = below(3) == 0 ? kEmptyAppearance : random();
  }
  stage.epmap_width = kWidth;
  stage.epmap_height = kHeight;
  // The layer starts without boxes and about one cell in eight is then overwritten, some 30 000 of
  // the 240 000.
  stage.epmap_cells.emplace(cells, kNoBox);
  for (uint16_t& k : *stage.epmap_cells) {
    if (below(8) == 0) k = static_cast<uint16_t>(kBoxes[below(std::size(kBoxes))]);
  }
  // The position is drawn short of the edge by the bank's size, so the 20 x 10 area stays on the
  // map: x is at most 1179, and 1179 + 20 = 1199. The fifth value, 60, matches the number of
  // entries pushed below; change both together.
  for (std::size_t b = 0; b < 16; ++b) {
    stage.banks[b] = BankHeader{static_cast<uint16_t>(below(kWidth - 20)),
                                static_cast<uint16_t>(below(kHeight - 10)),
                                20,
                                10,
                                60,
                                0,
                                0,
                                0};
    stage.bank_data[b].emplace();
    for (int e = 0; e < 60; ++e) {
      // The first two bytes stay below the bank's width and height. Nothing keeps two entries from
      // drawing the same pair.
      stage.bank_data[b]->push_back(
          {static_cast<uint8_t>(below(20)), static_cast<uint8_t>(below(10)),
           static_cast<uint8_t>(below(60)), static_cast<uint8_t>(below(256))});
    }
  }
  // Object positions are in pixels, 16 to a cell, so x stays below 19200 and y below 3200.
  auto x = [&] { return below(kWidth * 16); };
  auto y = [&] { return below(kHeight * 16); };
  stage.foes.emplace();
  for (int i = 0; i < 800; ++i) stage.foes->push_back(FoeRecord{.x = x(), .y = y()});
  stage.eps.emplace();
  for (int i = 0; i < 400; ++i) stage.eps->push_back(EventPointRecord{.x = x(), .y = y()});
  stage.supplies.emplace();
  for (int i = 0; i < 800; ++i) stage.supplies->push_back(SupplyRecord{.x = x(), .y = y()});
  stage.bosses.emplace();
  for (int i = 0; i < 10; ++i) stage.bosses->push_back(BossRecord{.x = x(), .y = y()});
  stage.spcobjs.emplace();
  for (int i = 0; i < 60; ++i) stage.spcobjs->push_back(SpcobjRecord{.x = x(), .y = y()});
  return stage;
}

// Times a fill and a redraw of one buffer in turn within each iteration, so a change in the
// machine's load tends to touch both sides of the ratio. The stage, resources and buffer are made
// before the loop and are not timed.
void RenderAgainstFill(benchmark::State& state, bool appearance) {
  const Stage stage = MakeBigStage();
  const Resources resources;
  const BufferSize size = BackBufferSize(stage, 466, 240);
  Surface buffer(static_cast<int>(size.width), static_cast<int>(size.height));
  DisplayOptions options;
  options.appearance = appearance;
  Selection selection;
  selection.selection_mode = kObjectSelected;
  selection.selected_object_kind = kTabFoe;
  using Clock = std::chrono::steady_clock;
  // The braces matter: a duration declared without them starts with an indeterminate value.
  Clock::duration fill_time{}, render_time{};
  for (auto _ : state) {
    // The baseline: one plain fill of the whole back buffer.
    const auto t0 = Clock::now();
    buffer.FillRect(0, 0, buffer.width(), buffer.height(), MakeRgb(255, 255, 255));
    benchmark::DoNotOptimize(buffer.pixels().data());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(RenderMap(stage, options, selection, resources, buffer));
    // Makes the compiler treat the pixels as read, so the drawing's writes can't be dropped or put
    // off past the clock reading below.
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    fill_time += t1 - t0;
    render_time += t2 - t1;
    // Only the redraw counts as the benchmark's time; the fill shows up in the counters alone.
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double fill = std::chrono::duration<double>(fill_time).count();
  const double render = std::chrono::duration<double>(render_time).count();
  state.counters["fill_ms"] = fill * 1000 / static_cast<double>(state.iterations());
  state.counters["render_ms"] = render * 1000 / static_cast<double>(state.iterations());
  // The ratio is of the totals, as the iteration count cancels out: 0.5 s of fills and 2 s of
  // redraws over 100 iterations give 5 ms, 20 ms and 4.
  state.counters["render/fill"] = fill > 0 ? render / fill : 0;
}

void BM_RenderCollision(benchmark::State& state) { RenderAgainstFill(state, false); }
void BM_RenderAppearance(benchmark::State& state) { RenderAgainstFill(state, true); }

// The whole picture drawn band by band and written to a file, against writing the same number of
// bytes to a file in the same way (a temporary file renamed into place); "render/write" is the
// ratio, "peak_MiB" the process's largest resident size so far.
void RenderToFile(benchmark::State& state, const Stage& stage) {
  const Resources resources;
  const PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  // The depth of 24 must match the one given to SaveBitmapPicture below, or the baseline would
  // write a different number of bytes.
  const std::optional<BitmapLayout> layout =
      LayoutBitmap(source.size.width, source.size.height, 24);
  const std::string path = "/tmp/quillmere_bench_render.bmp";
  const std::vector<uint8_t> chunk(std::size_t{1} << 20, 0x5A);
  using Clock = std::chrono::steady_clock;
  Clock::duration write_time{}, render_time{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const Status written = SaveFileStreamed(path, [&](FileSink& sink) {
      // Writes whole 1 MiB chunks and then the rest: 2.5 MiB goes out as 1, 1 and 0.5. As n never
      // exceeds left, the unsigned count can't wrap below zero.
      for (uint64_t left = layout->file_size; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, chunk.size()));
        if (!sink.Write(std::span<const uint8_t>(chunk.data(), n))) return false;
        left -= n;
      }
      return true;
    });
    const auto t1 = Clock::now();
    const Status rendered = SaveBitmapPicture(source, 24, path);
    const auto t2 = Clock::now();
    if (!written || !rendered) state.SkipWithError("the file could not be written");
    write_time += t1 - t0;
    render_time += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  // Removed after the loop, so the deletion is in neither time.
  std::remove(path.c_str());
  const double write = std::chrono::duration<double>(write_time).count();
  const double render = std::chrono::duration<double>(render_time).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_MiB"] = static_cast<double>(layout->file_size) / (1 << 20);
  state.counters["write_ms"] = write * 1000 / static_cast<double>(state.iterations());
  state.counters["render_ms"] = render * 1000 / static_cast<double>(state.iterations());
  state.counters["render/write"] = write > 0 ? render / write : 0;
  // Linux gives ru_maxrss in KiB, so 524288 becomes 512 MiB.
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_RenderToFile(benchmark::State& state) { RenderToFile(state, MakeBigStage()); }

// 4096 x 512 cells: a picture of 65536 x 8192 pixels, a 1.5 GiB file, with 100 000 objects.
void BM_RenderLargeToFile(benchmark::State& state) {
  Stage stage;
  stage.map_width = 4096;
  stage.map_height = 512;
  const std::size_t cells = std::size_t{4096} * 512;
  stage.map_cells.emplace(cells, 0x01000000u);
  // Every seventh cell differs. As 4096 is one more than a multiple of 7, the pattern shifts by a
  // column from row to row and forms diagonals.
  for (std::size_t i = 0; i < cells; i += 7) (*stage.map_cells)[i] = 0x05001234u;
  stage.epmap_cells.emplace(cells, kNoBox);
  stage.foes.emplace();
  std::mt19937 random(5);
  for (int i = 0; i < 100000; ++i) {
    // The limits are the map's size times 16 and must follow it if it changes.
    stage.foes->push_back(FoeRecord{.x = static_cast<uint32_t>(random() % 65536),
                                    .y = static_cast<uint32_t>(random() % 8192)});
  }
  RenderToFile(state, stage);
}

// Runs ahead of the large stage because the peak resident size never falls: in the other order
// this one would report the large stage's peak.
BENCHMARK(BM_RenderToFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed count in place of a minimum time, since each iteration writes two files of 1.5 GiB,
// about 6 GiB for the two.
BENCHMARK(BM_RenderLargeToFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RenderCollision)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderAppearance)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace quillmere

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
