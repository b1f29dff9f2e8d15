// The screenshot file: headers, colour table and bottom-up padded rows.
#include "view/bmp_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace quillmere {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Bitmap fields are little-endian, so the bytes are shifted out low first whatever the machine's
// own order.
void PutU16(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The colour table for 1, 4 or 8 bits: black and white; the sixteen standard colours; the sixteen
// standard colours, a 6 x 6 x 6 colour cube and 24 greys between the cube's.
std::vector<Rgb> Palette(int bits) {
  constexpr std::array<Rgb, 16> kStandard = {
      MakeRgb(0, 0, 0),       MakeRgb(128, 0, 0),   MakeRgb(0, 128, 0),   MakeRgb(128, 128, 0),
      MakeRgb(0, 0, 128),     MakeRgb(128, 0, 128), MakeRgb(0, 128, 128), MakeRgb(192, 192, 192),
      MakeRgb(128, 128, 128), MakeRgb(255, 0, 0),   MakeRgb(0, 255, 0),   MakeRgb(255, 255, 0),
      MakeRgb(0, 0, 255),     MakeRgb(255, 0, 255), MakeRgb(0, 255, 255), MakeRgb(255, 255, 255),
  };
  std::vector<Rgb> palette;
  if (bits == 1) return {MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)};
  palette.assign(kStandard.begin(), kStandard.end());
  if (bits == 4) return palette;
  // Blue varies fastest, so levels r, g, b land at index 16 + 36r + 6g + b; steps of 51 reach
  // exactly 255 at level 5.
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        palette.push_back(MakeRgb(static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                                  static_cast<uint8_t>(51 * b)));
      }
    }
  }
  // The greys run from 8 to 238 and fill the table: 16 + 216 + 24 = 256 entries, the number
  // LayoutBitmap reserves for 8 bits.
  for (int i = 0; i < 24; ++i) {
    const auto level = static_cast<uint8_t>(8 + 10 * i);
    palette.push_back(MakeRgb(level, level, level));
  }
  return palette;
}

// The nearest palette entry by squared distance in RGB, the lowest index on a tie. Pictures hold
// few colours, so a small direct-mapped cache saves searching the palette for every pixel.
class NearestColour {
 public:
  explicit NearestColour(const std::vector<Rgb>& palette) : palette_(palette) {
    keys_.fill(0);  // 0 is never a key: every pixel has alpha 0xFF
  }

  uint8_t operator()(Rgb colour) {
    // Forcing the alpha on keeps an empty slot from matching and lets pixels that differ only in
    // alpha share an entry.
    const Rgb key = colour | 0xFF000000u;
    // The product wraps at 32 bits and its top 12 bits pick one of 4096 slots. Colours that share
    // a slot evict each other, which costs another search but never gives a wrong index, because
    // the whole key is compared.
    const std::size_t slot = (key * 2654435761u) >> (32 - kCacheBits);
    if (keys_[slot] == key) return values_[slot];
    const uint8_t index = Search(key);
    keys_[slot] = key;
    values_[slot] = index;
    return index;
  }

 private:
  static constexpr int kCacheBits = 12;

  uint8_t Search(Rgb colour) const {
    int best = 0;
    int64_t best_distance = std::numeric_limits<int64_t>::max();
    for (std::size_t i = 0; i < palette_.size(); ++i) {
      const int dr = int{RedOf(colour)} - RedOf(palette_[i]);
      const int dg = int{GreenOf(colour)} - GreenOf(palette_[i]);
      const int db = int{BlueOf(colour)} - BlueOf(palette_[i]);
      const int64_t distance = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
      // The strict comparison keeps the first of equal entries: black gives index 0, not its copy
      // at 16 in the colour cube.
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<int>(i);
      }
    }
    return static_cast<uint8_t>(best);
  }

  // Held by reference, so the palette must outlive this object and stay unchanged, or cached
  // indices would go stale.
  const std::vector<Rgb>& palette_;
  std::array<Rgb, std::size_t{1} << kCacheBits> keys_;
  std::array<uint8_t, std::size_t{1} << kCacheBits> values_{};
};

}  // namespace

int BitmapBitsForDepth(int display_depth) {
  if (display_depth <= 1) return 1;
  if (display_depth <= 4) return 4;
  if (display_depth <= 8) return 8;
  return 24;
}

std::optional<BitmapLayout> LayoutBitmap(int64_t width, int64_t height, int bits_per_pixel) {
  const int b = bits_per_pixel;
  if (b != 1 && b != 4 && b != 8 && b != 24) return std::nullopt;
  // The sides are signed 32-bit numbers in the info header.
  constexpr int64_t kMaxSide = std::numeric_limits<int32_t>::max();
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  BitmapLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = b;
  // Rounds the row's bits up to whole 32-bit words. Five pixels at 24 bits are 120 bits, (120 +
  // 31) / 32 = 4 words, so 16 bytes with one of padding.
  layout.row_size = (static_cast<uint64_t>(b) * static_cast<uint64_t>(width) + 31) / 32 * 4;
  // Each table entry takes 4 bytes, so 8 bits need 1024 and the rows start at 14 + 40 + 1024 =
  // 1078.
  const uint64_t table_size = b <= 8 ? (uint64_t{1} << b) * 4 : 0;
  layout.header_size = kFileHeaderSize + kInfoHeaderSize + table_size;
  // The header holds the file size in 32 bits; a larger picture cannot be written.
  const uint64_t h = static_cast<uint64_t>(height);
  // A height of 0 must skip the division; such a picture is laid out as headers and table alone.
  if (h != 0 && layout.row_size > (std::numeric_limits<uint32_t>::max() - layout.header_size) / h) {
    return std::nullopt;
  }
  layout.file_size = layout.header_size + layout.row_size * h;
  return layout;
}

Error BitmapRefusal(int64_t width, int64_t height, int bits_per_pixel) {
  return Error{.kind = ErrorKind::kPictureTooLarge,
               .width = static_cast<uint64_t>(width),
               .height = static_cast<uint64_t>(height),
               .bits = bits_per_pixel};
}

// The layout must come from LayoutBitmap: the colour table is written into the space header_size
// reserved, without a further check.
std::vector<uint8_t> BitmapHeader(const BitmapLayout& layout) {
  std::vector<uint8_t> out(static_cast<std::size_t>(layout.header_size), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<uint32_t>(layout.file_size));
  PutU32(out, 10, static_cast<uint32_t>(layout.header_size));
  PutU32(out, 14, kInfoHeaderSize);
  PutU32(out, 18, static_cast<uint32_t>(layout.width));
  // A positive height tells readers that the bottom row comes first, which is the order
  // EncodeBottomUp writes.
  PutU32(out, 22, static_cast<uint32_t>(layout.height));
  PutU16(out, 26, 1);
  PutU16(out, 28, static_cast<uint32_t>(layout.bits));
  // Compression, image size, resolution and colour counts stay 0.
  const std::vector<Rgb> palette = layout.bits <= 8 ? Palette(layout.bits) : std::vector<Rgb>{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // Entries are stored blue, green, red and a fourth byte that stays 0.
    const std::size_t at = kFileHeaderSize + kInfoHeaderSize + 4 * i;
    out[at] = BlueOf(palette[i]);
    out[at + 1] = GreenOf(palette[i]);
    out[at + 2] = RedOf(palette[i]);
  }
  return out;
}

class BitmapRowEncoder::Nearest {
 public:
  explicit Nearest(int bits)
      : palette(bits <= 8 ? Palette(bits) : std::vector<Rgb>{}), nearest(palette) {}
  // Must be declared before nearest: members are built in declaration order, and nearest keeps a
  // reference to this vector.
  std::vector<Rgb> palette;
  NearestColour nearest;
};

BitmapRowEncoder::BitmapRowEncoder(const BitmapLayout& layout)
    : layout_(layout), nearest_(std::make_unique<Nearest>(layout.bits)) {}

// Defined here because destroying the unique_ptr needs the complete Nearest, which the header only
// declares.
BitmapRowEncoder::~BitmapRowEncoder() = default;

void BitmapRowEncoder::Encode(std::span<const Rgb> row, uint8_t* dest) {
  const int b = layout_.bits;
  uint8_t* const end = dest + layout_.row_size;
  if (b == 24) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four pixels, 0xFFRRGGBB each, are the three little-endian words of their 12 bytes B G R.
      for (; x + 4 <= row.size(); x += 4, dest += 12) {
        const uint32_t c0 = row[x], c1 = row[x + 1], c2 = row[x + 2], c3 = row[x + 3];
        // In memory the words read B0 G0 R0 B1, G1 R1 B2 G2, R2 B3 G3 R3; the masks and shifts
        // discard every alpha byte.
        const uint32_t words[3] = {(c0 & 0xFFFFFFu) | c1 << 24, (c1 >> 8 & 0xFFFFu) | c2 << 16,
                                   (c2 >> 16 & 0xFFu) | c3 << 8};
        std::memcpy(dest, words, 12);
      }
    }
    // Finishes the last zero to three pixels, or the whole row on a machine that is not
    // little-endian.
    for (; x < row.size(); ++x) {
      *dest++ = BlueOf(row[x]);
      *dest++ = GreenOf(row[x]);
      *dest++ = RedOf(row[x]);
    }
    std::fill(dest, end, uint8_t{0});
    return;
  }
  // The row has to be cleared first, since the indices below are ORed into bytes that several
  // pixels may share; this also zeroes the padding.
  std::fill(dest, end, uint8_t{0});
  const int per_byte = 8 / b;
  for (std::size_t x = 0; x < row.size(); ++x) {
    const uint8_t index = nearest_->nearest(row[x]);
    // The leftmost pixel takes the highest bits: at 4 bits the shifts are 4 then 0, at 1 bit they
    // run from 7 down to 0.
    const int shift = 8 - b * (static_cast<int>(x % per_byte) + 1);
    dest[x / per_byte] |= static_cast<uint8_t>(index << shift);
  }
}

void BitmapRowEncoder::EncodeBottomUp(const Surface& rows, uint8_t* dest) {
  const std::size_t w = static_cast<std::size_t>(rows.width());
  // The surface must be layout.width pixels wide, because Encode trusts the span's length and a
  // wider row would run past row_size.
  for (int y = rows.height() - 1; y >= 0; --y) {
    Encode(std::span<const Rgb>(rows.pixels()).subspan(static_cast<std::size_t>(y) * w, w), dest);
    dest += layout_.row_size;
  }
}

}  // namespace quillmere
