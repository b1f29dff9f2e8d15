#include "cli/png_encoder.h"

#include <vector>

#ifdef QUILLMERE_HAVE_PNG
#include <png.h>
#endif

namespace quillmere::cli {

#ifdef QUILLMERE_HAVE_PNG

namespace {

struct PngOutput {
  FileSink* sink = nullptr;
  bool failed = false;
};

void WritePngData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (!out->failed && !out->sink->Write(std::span<const uint8_t>(data, length))) out->failed = true;
}

void FlushPngData(png_structp) {}

}  // namespace

bool PngAvailable() { return true; }

PngResult WritePng(const PictureSource& source, FileSink& sink) {
  if (source.size.width <= 0 || source.size.height <= 0 || source.size.width > PNG_UINT_31_MAX ||
      source.size.height > PNG_UINT_31_MAX) {
    return PngResult::kRefused;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(source.size.width) * 3);
  PngOutput out{&sink};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return PngResult::kRefused;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return PngResult::kRefused;
  }
  // libpng reports its errors by jumping back here. They come from a bad size, which is checked
  // above, or a failed allocation of its own; the write function never raises one.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return PngResult::kRefused;
  }
  png_set_write_fn(png, &out, WritePngData, FlushPngData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(source.size.width),
               static_cast<png_uint_32>(source.size.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const bool drawn = DrawPictureBands(source, false, [&](const Surface& band) {
    const Rgb* pixels = band.pixels().data();
    for (int y = 0; y < band.height(); ++y) {
      for (int x = 0; x < band.width(); ++x) {
        const Rgb c = pixels[static_cast<std::size_t>(y) * band.width() + x];
        row[3 * static_cast<std::size_t>(x)] = RedOf(c);
        row[3 * static_cast<std::size_t>(x) + 1] = GreenOf(c);
        row[3 * static_cast<std::size_t>(x) + 2] = BlueOf(c);
      }
      png_write_row(png, row.data());
      if (out.failed) return false;
    }
    return true;
  });
  if (drawn) png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.failed ? PngResult::kSinkFailed : PngResult::kWritten;
}

#else

bool PngAvailable() { return false; }

PngResult WritePng(const PictureSource&, FileSink&) { return PngResult::kRefused; }

#endif

}  // namespace quillmere::cli
