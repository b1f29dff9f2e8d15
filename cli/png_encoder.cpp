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

// libpng reports an error (a failed allocation, a compressor that fails) by jumping back to the
// setjmp of the call that raised it. The caller's message names the failure; libpng's own words
// on stderr would only repeat it.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Every libpng call that can raise an error is made in one of these frames, which hold no C++
// object: the jump skips no destructor (the band pipeline's, above all, whose drawing threads still
// use the picture) and lands where the error is turned into a result. Each returns false when
// libpng gave up; the write struct may then only be destroyed.
[[gnu::noinline]] bool PngWriteHeader(png_structp png, png_infop info, png_uint_32 width,
                                      png_uint_32 height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

[[gnu::noinline]] bool PngWriteRow(png_structp png, png_const_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

[[gnu::noinline]] bool PngWriteEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool PngAvailable() { return true; }

PngResult WritePng(const PictureSource& source, FileSink& sink) {
  if (source.size.width <= 0 || source.size.height <= 0 || source.size.width > PNG_UINT_31_MAX ||
      source.size.height > PNG_UINT_31_MAX) {
    return PngResult::kRefused;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(source.size.width) * 3);
  PngOutput out{&sink};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return PngResult::kRefused;
  png_infop info = png_create_info_struct(png);
  // Destroys the write struct however this returns (a drawing may throw); no jump of libpng ever
  // lands in this frame.
  struct Destroy {
    png_structp& png;
    png_infop& info;
    ~Destroy() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  } destroy{png, info};
  if (!info) return PngResult::kRefused;
  png_set_write_fn(png, &out, WritePngData, FlushPngData);
  bool encoded = PngWriteHeader(png, info, static_cast<png_uint_32>(source.size.width),
                                static_cast<png_uint_32>(source.size.height));
  const bool drawn = encoded && DrawPictureBands(source, false, [&](const Surface& band) {
                       const Rgb* pixels = band.pixels().data();
                       for (int y = 0; y < band.height(); ++y) {
                         for (int x = 0; x < band.width(); ++x) {
                           const Rgb c = pixels[static_cast<std::size_t>(y) * band.width() + x];
                           row[3 * static_cast<std::size_t>(x)] = RedOf(c);
                           row[3 * static_cast<std::size_t>(x) + 1] = GreenOf(c);
                           row[3 * static_cast<std::size_t>(x) + 2] = BlueOf(c);
                         }
                         // A failed row ends the drawing: the pipeline stops and waits for its
                         // threads before the write struct goes.
                         if (!PngWriteRow(png, row.data())) encoded = false;
                         if (!encoded || out.failed) return false;
                       }
                       return true;
                     });
  if (drawn && !PngWriteEnd(png)) encoded = false;
  if (out.failed) return PngResult::kSinkFailed;
  return encoded && drawn ? PngResult::kWritten : PngResult::kRefused;
}

#else

bool PngAvailable() { return false; }

PngResult WritePng(const PictureSource&, FileSink&) { return PngResult::kRefused; }

#endif

}  // namespace quillmere::cli
