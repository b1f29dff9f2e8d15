// The PNG export against the BMP export of the same picture, both saved to a file in the same run:
// "png/bmp" is the ratio of their times. The stage is the demo stage repeated over a large map, so
// the picture looks like a real one. With ImageMagick's convert on the path (only a measurement:
// apt-get install imagemagick), a picture of up to 300 megapixels is also converted from the BMP,
// and "png/convert" compares the sizes of the two PNG files ("convert_KiB" is convert's).
#include "bench/tiled_stage.h"
#include "cli/png_encoder.h"
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "resources/resources.h"
#include "view/picture_export.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace quillmere {
namespace {

Stage TiledDemo(uint32_t width, uint32_t height) {
  const auto bytes = ReadWholeFile(QUILLMERE_DEMO_STAGE);
  if (!bytes) {
    std::fprintf(stderr, "cannot read %s\n", QUILLMERE_DEMO_STAGE);
    std::exit(1);
  }
  LoadResult loaded = ReadStage(*bytes);
  if (!loaded.stage) {
    std::fprintf(stderr, "cannot load %s\n", QUILLMERE_DEMO_STAGE);
    std::exit(1);
  }
  return bench::TiledStage(*loaded.stage, width, height);
}

double FileMiB(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0.0 : static_cast<double>(size) / (1 << 20);
}

void PngAgainstBmp(benchmark::State& state, uint32_t width, uint32_t height, bool appearance) {
  const Stage stage = TiledDemo(width, height);
  const Resources resources;
  DisplayOptions options;
  options.appearance = appearance;
  const PictureSource source{stage, options, {}, resources, BackBufferSize(stage, 466, 240)};
  const std::string bmp = "/tmp/quillmere_bench_png.bmp";
  const std::string png = "/tmp/quillmere_bench_png.png";
  using Clock = std::chrono::steady_clock;
  Clock::duration bmp_time{}, png_time{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const Status bmp_saved = SaveBitmapPicture(source, 24, bmp);
    const auto t1 = Clock::now();
    const Status png_saved = SaveFileStreamed(png, [&](FileSink& sink) {
      return cli::WritePng(source, sink) == cli::PngResult::kWritten;
    });
    const auto t2 = Clock::now();
    if (!bmp_saved || !png_saved) state.SkipWithError("a picture could not be written");
    bmp_time += t1 - t0;
    png_time += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(state.iterations());
  const double bmp_s = std::chrono::duration<double>(bmp_time).count();
  const double png_s = std::chrono::duration<double>(png_time).count();
  state.counters["bmp_ms"] = bmp_s * 1000 / n;
  state.counters["png_ms"] = png_s * 1000 / n;
  state.counters["png/bmp"] = bmp_s > 0 ? png_s / bmp_s : 0;
  state.counters["bmp_MiB"] = FileMiB(bmp);
  state.counters["png_KiB"] = FileMiB(png) * 1024;
  // convert's own limits (16000 pixels a side, 256 MiB of memory) are raised for it by a policy
  // of this run's, up to a picture it can hold in memory.
  const int64_t pixels = source.size.width * source.size.height;
  if (pixels <= 300'000'000 && std::system("command -v convert >/dev/null 2>&1") == 0) {
    const std::string policy_dir = "/tmp/quillmere_bench_png_policy";
    std::filesystem::create_directories(policy_dir);
    std::ofstream(policy_dir + "/policy.xml")
        << "<policymap>\n"
           "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"width\" value=\"1MP\"/>\n"
           "  <policy domain=\"resource\" name=\"height\" value=\"1MP\"/>\n"
           "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
           "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
           "</policymap>\n";
    const std::string converted = "/tmp/quillmere_bench_png_convert.png";
    if (std::system(("MAGICK_CONFIGURE_PATH=" + policy_dir + " convert " + bmp + " " + converted)
                        .c_str()) == 0) {
      state.counters["convert_KiB"] = FileMiB(converted) * 1024;
      state.counters["png/convert"] = FileMiB(png) / FileMiB(converted);
    }
    std::remove(converted.c_str());
    std::filesystem::remove_all(policy_dir);
  }
  std::remove(bmp.c_str());
  std::remove(png.c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["cores"] = std::thread::hardware_concurrency();
}

// The map of the PNG export's slowness: 4096 x 1024 cells, a picture of 65536 x 16384 pixels (a
// 3 GiB BMP file).
void BM_PngLarge(benchmark::State& state) { PngAgainstBmp(state, 4096, 1024, state.range(0)); }
// 1024 x 256 cells, 16384 x 4096 pixels, and 2048 x 512 cells, 32768 x 8192 pixels: pictures
// convert can also make.
void BM_PngMedium(benchmark::State& state) { PngAgainstBmp(state, 1024, 256, state.range(0)); }
void BM_PngBig(benchmark::State& state) { PngAgainstBmp(state, 2048, 512, state.range(0)); }

// Argument 0: the collision view; 1: the appearance view.
BENCHMARK(BM_PngMedium)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PngBig)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PngLarge)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace quillmere

BENCHMARK_MAIN();
