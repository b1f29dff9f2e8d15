#include "cli/png_encoder.h"

#ifdef QUILLMERE_HAVE_PNG
#include <png.h>
#endif

namespace quillmere::cli {

#ifdef QUILLMERE_HAVE_PNG

namespace {

void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushPngData(png_structp) {}

bool Encode(const Surface& surface, std::vector<uint8_t>& out) {
  std::vector<png_byte> row(static_cast<std::size_t>(surface.width()) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports its errors by jumping back here; nothing below owns resources of its own.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPngData, FlushPngData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()),
               static_cast<png_uint_32>(surface.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const Rgb* pixels = surface.pixels().data();
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      const Rgb c = pixels[static_cast<std::size_t>(y) * surface.width() + x];
      row[3 * static_cast<std::size_t>(x)] = RedOf(c);
      row[3 * static_cast<std::size_t>(x) + 1] = GreenOf(c);
      row[3 * static_cast<std::size_t>(x) + 2] = BlueOf(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool PngAvailable() { return true; }

std::vector<uint8_t> EncodePng(const Surface& surface) {
  std::vector<uint8_t> out;
  if (!Encode(surface, out)) out.clear();
  return out;
}

#else

bool PngAvailable() { return false; }

std::vector<uint8_t> EncodePng(const Surface&) { return {}; }

#endif

}  // namespace quillmere::cli
