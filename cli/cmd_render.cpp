// The render subcommand: draws the map as the editor's window does and writes the back buffer as a
// BMP picture, or as PNG when the output name ends in ".png".
#include "cli/commands.h"
#include "document/stage_reader.h"
#include "objects/object_table.h"
#include "resources/resources.h"
#include "view/bmp_writer.h"
#include "view/map_renderer.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef QUILLMERE_HAVE_PNG
#include <png.h>
#endif

namespace quillmere::cli {

namespace {

constexpr const char* kRenderUsage =
    "usage: quillmere-cli render FILE OUT [--appearance] [--no-boxes] [--no-sprites]\n"
    "       [--no-moving-terrain] [--select-cell C,R] [--select-object KIND,INDEX] [--view WxH]\n"
    "       [--bpp 24|8|4|1]\n";

// The window's view is 466 x 240 pixels; the back buffer is never smaller.
constexpr int kDefaultViewWidth = 466;
constexpr int kDefaultViewHeight = 240;
constexpr int kMaxViewSide = 32767;

int Usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "quillmere-cli render: %s\n", problem.c_str());
  std::fputs(kRenderUsage, stderr);
  return kExitUsage;
}

std::optional<uint32_t> ParseNumber(std::string_view text) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Two numbers separated by the given character, as "3,4" or "466x240".
std::optional<std::pair<uint32_t, uint32_t>> ParsePair(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const auto first = ParseNumber(text.substr(0, at));
  const auto second = ParseNumber(text.substr(at + 1));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

bool EndsWithPng(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".png";
}

struct RenderRequest {
  std::string in;
  std::string out;
  DisplayOptions options;
  std::optional<std::pair<uint32_t, uint32_t>> cell;
  std::optional<std::pair<uint32_t, uint32_t>> object;
  int view_width = kDefaultViewWidth;
  int view_height = kDefaultViewHeight;
  std::optional<int> bits;
};

// Reads the arguments; on a usage error returns nothing and sets problem.
std::optional<RenderRequest> ParseArguments(std::span<const std::string_view> args,
                                            std::string& problem) {
  RenderRequest request;
  std::vector<std::string_view> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--appearance") {
      request.options.appearance = true;
    } else if (arg == "--no-boxes") {
      request.options.boxes = false;
    } else if (arg == "--no-sprites") {
      request.options.markers = false;
    } else if (arg == "--no-moving-terrain") {
      request.options.moving_terrain = false;
    } else if (arg == "--select-cell" || arg == "--select-object" || arg == "--view" ||
               arg == "--bpp") {
      const std::optional<std::string_view> text = value();
      if (!text) {
        problem = std::string(arg) + " needs a value";
        return std::nullopt;
      }
      if (arg == "--select-cell") {
        request.cell = ParsePair(*text, ',');
        if (!request.cell) {
          problem = "--select-cell takes C,R (column and row from the bottom)";
          return std::nullopt;
        }
      } else if (arg == "--select-object") {
        request.object = ParsePair(*text, ',');
        if (!request.object || request.object->first > 4) {
          problem = "--select-object takes KIND,INDEX with KIND 0 (foe) to 4 (special item)";
          return std::nullopt;
        }
      } else if (arg == "--view") {
        const auto size = ParsePair(*text, 'x');
        if (!size || size->first < 1 || size->second < 1 || size->first > kMaxViewSide ||
            size->second > kMaxViewSide) {
          problem = "--view takes WxH, each from 1 to 32767 pixels";
          return std::nullopt;
        }
        request.view_width = static_cast<int>(size->first);
        request.view_height = static_cast<int>(size->second);
      } else {
        const auto bits = ParseNumber(*text);
        if (!bits || (*bits != 24 && *bits != 8 && *bits != 4 && *bits != 1)) {
          problem = "--bpp takes 24, 8, 4 or 1";
          return std::nullopt;
        }
        request.bits = static_cast<int>(*bits);
      }
    } else if (arg.starts_with("--")) {
      problem = "unknown option " + std::string(arg);
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    problem = "expects FILE and OUT";
    return std::nullopt;
  }
  request.in = positional[0];
  request.out = positional[1];
  if (request.cell && request.object) {
    problem = "select a cell or an object, not both";
    return std::nullopt;
  }
  if (EndsWithPng(request.out) && request.bits) {
    problem = "--bpp applies to BMP pictures only";
    return std::nullopt;
  }
  return request;
}

#ifdef QUILLMERE_HAVE_PNG
void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushPngData(png_structp) {}

// An 8-bit RGB PNG of the surface; false when libpng refuses.
bool EncodePng(const Surface& surface, std::vector<uint8_t>& out) {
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
#endif

}  // namespace

int RunRender(std::span<const std::string_view> args) {
  std::string problem;
  const std::optional<RenderRequest> request = ParseArguments(args, problem);
  if (!request) return Usage(problem);
  const bool png = EndsWithPng(request->out);
#ifndef QUILLMERE_HAVE_PNG
  if (png) return Usage("PNG pictures are not available in this build");
#endif

  const std::optional<LoadResult> loaded = LoadStageFile(request->in, false);
  if (!loaded) return kExitRefused;
  const Stage& stage = *loaded->stage;

  Selection selection;
  if (request->cell) {
    const auto [column, row] = *request->cell;
    if (column >= stage.map_width || row >= stage.map_height) {
      return Usage("cell " + std::to_string(column) + "," + std::to_string(row) +
                   " is not in the map of " + std::to_string(stage.map_width) + " x " +
                   std::to_string(stage.map_height) + " cells");
    }
    selection.selection_mode = 1;
    selection.selected_cell_x = column;
    selection.selected_cell_y = row;
  }
  if (request->object) {
    const auto [kind, index] = *request->object;
    const std::size_t count = ObjectCount(stage, static_cast<int>(kind));
    if (index >= count) {
      return Usage("object " + std::to_string(kind) + "," + std::to_string(index) +
                   " is not in the stage, which has " + std::to_string(count) + " of that kind");
    }
    selection.selection_mode = 2;
    selection.selected_object_kind = static_cast<int>(kind);
    selection.selected_object_index = static_cast<int>(index);
  }

  if (const auto too_big = CheckBackBufferSize(stage, request->view_width, request->view_height)) {
    std::fprintf(stderr, "%s\n", too_big->c_str());
    return kExitRefused;
  }
  const BufferSize size = BackBufferSize(stage, request->view_width, request->view_height);
  Surface back_buffer(static_cast<int>(size.width), static_cast<int>(size.height),
                      kBackBufferGround);
  const Resources resources;
  if (RenderMap(stage, request->options, selection, resources, back_buffer)) {
    std::fprintf(stderr,
                 "quillmere-cli render: boxes of kinds without a sprite are drawn as their "
                 "number\n");
  }

  std::vector<uint8_t> picture;
#ifdef QUILLMERE_HAVE_PNG
  if (png && !EncodePng(back_buffer, picture)) {
    std::fprintf(stderr, "quillmere-cli render: the PNG picture could not be encoded\n");
    return kExitRefused;
  }
#endif
  if (!png) {
    picture = EncodeBitmap(back_buffer, request->bits.value_or(24));
    if (picture.empty()) {
      std::fprintf(stderr, "quillmere-cli render: the picture is too large for a BMP file\n");
      return kExitRefused;
    }
  }
  return WriteOutputFile(request->out, picture) ? kExitOk : kExitRefused;
}

}  // namespace quillmere::cli
