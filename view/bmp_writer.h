// The screenshot file: an uncompressed Windows bitmap with a 40-byte info header.
#pragma once

#include "document/result.h"
#include "view/surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quillmere {

// The bits per pixel for a display depth: 1 when depth <= 1, 4 when <= 4, 8 when <= 8, else 24.
int BitmapBitsForDepth(int display_depth);

// The sizes of a bitmap file of width x height pixels at bits per pixel: rows padded to 4 bytes, a
// colour table of 2^bits entries for 8 bits and fewer.
struct BitmapLayout {
  int64_t width = 0;
  int64_t height = 0;
  int bits = 24;
  uint64_t row_size = 0;     // bytes of one row, padding included
  uint64_t header_size = 0;  // file header, info header and colour table: where the rows start
  uint64_t file_size = 0;
};
// The layout, or std::nullopt for bits other than 1, 4, 8 and 24, and for a picture the format's
// 32-bit fields cannot describe (a side of 2^31 pixels or more, a file of 4 GiB or more).
std::optional<BitmapLayout> LayoutBitmap(int64_t width, int64_t height, int bits_per_pixel);
// Why LayoutBitmap refuses a picture: ErrorKind::kPictureTooLarge with its size.
Error BitmapRefusal(int64_t width, int64_t height, int bits_per_pixel);

// The file's first layout.header_size bytes: the two headers and the colour table.
std::vector<uint8_t> BitmapHeader(const BitmapLayout& layout);

// Turns rows of pixels into the file's rows: b bits a pixel, padded with zero bytes to the row
// size; for 8 bits and fewer each pixel becomes its nearest entry of the colour table.
class BitmapRowEncoder {
 public:
  explicit BitmapRowEncoder(const BitmapLayout& layout);
  ~BitmapRowEncoder();
  BitmapRowEncoder(const BitmapRowEncoder&) = delete;
  BitmapRowEncoder& operator=(const BitmapRowEncoder&) = delete;

  // Writes the row of layout.width pixels to dest, layout.row_size bytes.
  void Encode(std::span<const Rgb> row, uint8_t* dest);
  // Writes the surface's rows to dest as the file holds them, its bottom row first: row_size
  // bytes for each row of the surface.
  void EncodeBottomUp(const Surface& rows, uint8_t* dest);
  // Whether several threads may encode with it at once: at 24 bits it keeps nothing between rows;
  // at fewer bits it keeps the colours it has matched to the palette.
  bool Shareable() const { return layout_.bits == 24; }

 private:
  class Nearest;
  BitmapLayout layout_;
  std::unique_ptr<Nearest> nearest_;
};

}  // namespace quillmere
