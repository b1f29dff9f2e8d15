// A reader of uncompressed bitmap files written for the tests alone, so that a test compares the
// file the program wrote with the picture it expects without sharing the program's encoder.
#pragma once

#include "view/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillmere::fixture {

struct DecodedBitmap {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<Rgb> palette;
  std::vector<Rgb> pixels;  // top row first
};

namespace bmp_detail {

inline uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}
inline uint32_t U16(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8;
}

inline int64_t Distance(Rgb a, Rgb b) {
  const int64_t dr = int{RedOf(a)} - RedOf(b);
  const int64_t dg = int{GreenOf(a)} - GreenOf(b);
  const int64_t db = int{BlueOf(a)} - BlueOf(b);
  return dr * dr + dg * dg + db * db;
}

}  // namespace bmp_detail

// The picture of a file with the 14-byte file header and the 40-byte info header, uncompressed, 1,
// 4, 8 or 24 bits a pixel with a colour table of 2^bits entries for 8 bits and fewer, its rows from
// the bottom up, each padded with zero bytes to a multiple of 4. std::nullopt for any other file: a
// size field that does not match the file's length, a row's padding that is not zero.
inline std::optional<DecodedBitmap> DecodeBitmap(const std::vector<uint8_t>& file) {
  using bmp_detail::U16;
  using bmp_detail::U32;
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  if (U32(file, 2) != file.size() || U32(file, 14) != 40 || U16(file, 26) != 1 ||
      U32(file, 30) != 0) {
    return std::nullopt;
  }
  DecodedBitmap d;
  d.width = static_cast<int>(U32(file, 18));
  d.height = static_cast<int>(U32(file, 22));
  d.bits = static_cast<int>(U16(file, 28));
  if (d.width < 0 || d.height < 0 || (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24)) {
    return std::nullopt;
  }
  const std::size_t colours = d.bits <= 8 ? std::size_t{1} << d.bits : 0;
  if (file.size() < 54 + 4 * colours) return std::nullopt;
  for (std::size_t i = 0; i < colours; ++i) {
    const std::size_t at = 54 + 4 * i;
    d.palette.push_back(MakeRgb(file[at + 2], file[at + 1], file[at]));
  }
  const std::size_t offset = U32(file, 10);
  if (offset != 54 + 4 * colours) return std::nullopt;
  const auto width = static_cast<std::size_t>(d.width);
  const auto height = static_cast<std::size_t>(d.height);
  const std::size_t used_bytes = (static_cast<std::size_t>(d.bits) * width + 7) / 8;
  const std::size_t row_bytes = (static_cast<std::size_t>(d.bits) * width + 31) / 32 * 4;
  if (file.size() != offset + row_bytes * height) return std::nullopt;
  d.pixels.resize(width * height);
  for (std::size_t row = 0; row < height; ++row) {
    const uint8_t* line = file.data() + offset + row_bytes * (height - 1 - row);
    if (std::any_of(line + used_bytes, line + row_bytes, [](uint8_t b) { return b != 0; })) {
      return std::nullopt;
    }
    for (std::size_t x = 0; x < width; ++x) {
      Rgb colour;
      if (d.bits == 24) {
        colour = MakeRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
      } else {
        const std::size_t bit = x * static_cast<std::size_t>(d.bits);
        const int index =
            (line[bit / 8] >> (8 - d.bits - static_cast<int>(bit % 8))) & ((1 << d.bits) - 1);
        colour = d.palette[static_cast<std::size_t>(index)];
      }
      d.pixels[row * width + x] = colour;
    }
  }
  return d;
}

// How a bitmap file differs from the picture it should hold at bits per pixel: empty when it
// decodes (DecodeBitmap) to the picture's size at those bits and every pixel is the picture's
// (24 bits) or a colour of the file's table nearest to the picture's (fewer bits); otherwise the
// first difference in words.
inline std::string BitmapMismatch(const std::optional<std::vector<uint8_t>>& file,
                                  const Surface& expected, int bits) {
  if (!file) return "no file";
  const std::optional<DecodedBitmap> d = DecodeBitmap(*file);
  if (!d) return "not a bitmap file of the expected layout";
  if (d->width != expected.width() || d->height != expected.height() || d->bits != bits) {
    return "a bitmap of " + std::to_string(d->width) + " x " + std::to_string(d->height) + " at " +
           std::to_string(d->bits) + " bits, not " + std::to_string(expected.width()) + " x " +
           std::to_string(expected.height()) + " at " + std::to_string(bits);
  }
  const std::vector<Rgb>& want = expected.pixels();
  // The nearest distance to the table of each colour met, for pictures of many pixels.
  std::unordered_map<Rgb, int64_t> nearest;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Rgb got = d->pixels[i];
    bool fits = got == want[i];
    if (!fits && !d->palette.empty()) {
      auto [at, is_new] = nearest.try_emplace(want[i], 0);
      if (is_new) {
        at->second = bmp_detail::Distance(want[i], d->palette[0]);
        for (const Rgb entry : d->palette) {
          at->second = std::min(at->second, bmp_detail::Distance(want[i], entry));
        }
      }
      fits = bmp_detail::Distance(want[i], got) == at->second;
    }
    if (!fits) {
      const auto w = static_cast<std::size_t>(expected.width());
      return "pixel " + std::to_string(i % w) + "," + std::to_string(i / w) + " differs";
    }
  }
  return {};
}

}  // namespace quillmere::fixture
