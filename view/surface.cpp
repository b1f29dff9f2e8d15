// The pixel buffer and its clipped drawing operations.
#include "view/surface.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillmere {

namespace {

// A half-open interval clipped to [0, limit); empty when lo >= hi afterwards.
struct Span {
  int64_t lo;
  int64_t hi;
  bool empty() const { return lo >= hi; }
};

Span Clip(int64_t lo, int64_t hi, int64_t limit) {
  return {std::max<int64_t>(lo, 0), std::min<int64_t>(hi, limit)};
}

// The 5 x 7 glyphs of the hexadecimal digits, one byte a row, bit 4 the leftmost pixel.
constexpr std::array<std::array<uint8_t, 7>, 16> kHexGlyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
}};

int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

}  // namespace

Surface::Surface(int width, int height, Rgb fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0) {
    width_ = height_ = 0;
    return;
  }
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
}

void Surface::Reset(int width, int height, Rgb fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  origin_x_ = origin_y_ = 0;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
}

void Surface::MoveOrigin(int64_t x, int64_t y) {
  const int64_t dx = x - origin_x_;
  const int64_t dy = y - origin_y_;
  origin_x_ = x;
  origin_y_ = y;
  if (dx <= -width_ || dx >= width_ || dy <= -height_ || dy >= height_) return;
  // The new pixel (px, py) is the old pixel (px + dx, py + dy); rows are moved in the order that
  // never overwrites a row before it is read.
  const int64_t rows = height_ - (dy < 0 ? -dy : dy);
  const std::size_t count = static_cast<std::size_t>(width_ - (dx < 0 ? -dx : dx));
  const int64_t to_x = dx < 0 ? -dx : 0;
  const int64_t from_x = dx < 0 ? 0 : dx;
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t to_y = dy < 0 ? height_ - 1 - i : i;
    const int64_t from_y = to_y + dy;
    std::memmove(pixels_.data() + static_cast<std::size_t>(to_y) * width_ + to_x,
                 pixels_.data() + static_cast<std::size_t>(from_y) * width_ + from_x,
                 count * sizeof(Rgb));
  }
}

Rgb Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Surface::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour) {
  FillLocal(left - origin_x_, top - origin_y_, right - origin_x_, bottom - origin_y_, colour);
}

void Surface::FillLocal(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour) {
  const Span xs = Clip(left, right, width_);
  const Span ys = Clip(top, bottom, height_);
  if (xs.empty() || ys.empty()) return;
  for (int64_t y = ys.lo; y < ys.hi; ++y) {
    Rgb* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + xs.lo, row + xs.hi, colour);
  }
}

void Surface::SetPixel(int64_t x, int64_t y, Rgb colour) {
  SetLocal(x - origin_x_, y - origin_y_, colour);
}

void Surface::SetLocal(int64_t x, int64_t y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] = colour;
}

void Surface::CopyRect(const Surface& source, int64_t sx, int64_t sy, int64_t w, int64_t h,
                       int64_t dx, int64_t dy) {
  if (w <= 0 || h <= 0) return;
  // Beyond 2^62 nothing can be visible (both surfaces are far smaller), and below it none of the
  // sums that follow can overflow.
  constexpr int64_t kFar = int64_t{1} << 62;
  for (const int64_t v : {sx, sy, dx, dy}) {
    if (v < -kFar || v > kFar) return;
  }
  w = std::min(w, kFar);
  h = std::min(h, kFar);
  // The origin is below 2^40 in any picture, so the destination stays far from overflow.
  dx -= origin_x_;
  dy -= origin_y_;
  // Clip the source rectangle to the source, moving the destination along, then the reverse.
  int64_t x0 = 0, x1 = w, y0 = 0, y1 = h;  // offsets inside the rectangle that survive
  x0 = std::max({x0, -sx, -dx});
  y0 = std::max({y0, -sy, -dy});
  x1 = std::min({x1, int64_t{source.width_} - sx, int64_t{width_} - dx});
  y1 = std::min({y1, int64_t{source.height_} - sy, int64_t{height_} - dy});
  if (x0 >= x1 || y0 >= y1) return;
  const std::size_t count = static_cast<std::size_t>(x1 - x0);
  for (int64_t oy = y0; oy < y1; ++oy) {
    const Rgb* from = source.pixels_.data() + static_cast<std::size_t>(sy + oy) * source.width_ +
                      static_cast<std::size_t>(sx + x0);
    Rgb* to = pixels_.data() + static_cast<std::size_t>(dy + oy) * width_ +
              static_cast<std::size_t>(dx + x0);
    // memmove: source may be this surface.
    std::memmove(to, from, count * sizeof(Rgb));
  }
}

void Surface::OutlineRect2(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour) {
  left -= origin_x_;
  top -= origin_y_;
  right -= origin_x_;
  bottom -= origin_y_;
  if (left >= right || top >= bottom) return;
  // The pen reaches 2 pixels in from each side, so sides further out than 2 pixels beyond the
  // surface can be moved in to there without changing a visible pixel; then nothing overflows.
  left = std::max<int64_t>(left, -2);
  top = std::max<int64_t>(top, -2);
  right = std::min<int64_t>(right, int64_t{width_} + 2);
  bottom = std::min<int64_t>(bottom, int64_t{height_} + 2);
  if (left >= right || top >= bottom) return;
  // The pen lies inside the rectangle; a rectangle of 4 pixels or less in a direction is solid.
  const int64_t inner_top = std::min(top + 2, bottom);
  const int64_t inner_bottom = std::max(bottom - 2, inner_top);
  FillLocal(left, top, right, inner_top, colour);
  FillLocal(left, inner_bottom, right, bottom, colour);
  FillLocal(left, inner_top, std::min(left + 2, right), inner_bottom, colour);
  FillLocal(std::max(right - 2, left), inner_top, right, inner_bottom, colour);
}

void Surface::Ellipse(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb fill,
                      Rgb outline) {
  left -= origin_x_;
  top -= origin_y_;
  right -= origin_x_;
  bottom -= origin_y_;
  if (left >= right || top >= bottom) return;
  const Span xs = Clip(left, right, width_);
  const Span ys = Clip(top, bottom, height_);
  if (xs.empty() || ys.empty()) return;
  // A pixel belongs to the ellipse when its centre does: with dx and dy the centre's doubled
  // offsets from the ellipse's centre, dx^2 h^2 + dy^2 w^2 <= w^2 h^2. The offsets are taken from
  // the rectangle's corner, so far-away rectangles cannot overflow; up to 2^15 pixels a side the
  // test is exact in integers, beyond that it is made in long double. Differences in unsigned
  // arithmetic are exact for any two int64 values with lo < hi.
  auto distance = [](int64_t lo, int64_t hi) {
    return static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
  };
  const uint64_t w = distance(left, right);
  const uint64_t h = distance(top, bottom);
  const bool small = w <= (uint64_t{1} << 15) && h <= (uint64_t{1} << 15);
  auto inside = [&](int64_t x, int64_t y) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const uint64_t ox = distance(left, x), oy = distance(top, y);
    if (small) {
      const int64_t dx = 2 * static_cast<int64_t>(ox) + 1 - static_cast<int64_t>(w);
      const int64_t dy = 2 * static_cast<int64_t>(oy) + 1 - static_cast<int64_t>(h);
      const int64_t sw = static_cast<int64_t>(w), sh = static_cast<int64_t>(h);
      return dx * dx * sh * sh + dy * dy * sw * sw <= sw * sw * sh * sh;
    }
    const long double lw = static_cast<long double>(w), lh = static_cast<long double>(h);
    const long double fx = (2.0L * static_cast<long double>(ox) + 1.0L - lw) / lw;
    const long double fy = (2.0L * static_cast<long double>(oy) + 1.0L - lh) / lh;
    return fx * fx + fy * fy <= 1.0L;
  };
  for (int64_t y = ys.lo; y < ys.hi; ++y) {
    for (int64_t x = xs.lo; x < xs.hi; ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      pixels_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] =
          edge ? outline : fill;
    }
  }
}

void Surface::HexText(int64_t x, int64_t y, std::string_view digits, Rgb colour) {
  x -= origin_x_;
  y -= origin_y_;
  if (digits.empty()) return;
  const int64_t count = static_cast<int64_t>(digits.size());
  const int64_t box_width = kHexAdvance * count + 1;
  // Wholly outside: nothing to draw (and no sum below can overflow once this is passed).
  if (x >= width_ || y >= height_ || x < -box_width || y < -kHexBoxHeight) return;
  // The text box, opaque white like the platform's default text background.
  FillLocal(x, y, x + box_width, y + kHexBoxHeight, MakeRgb(255, 255, 255));
  for (int64_t i = 0; i < count; ++i) {
    const int value = HexDigitValue(digits[static_cast<std::size_t>(i)]);
    if (value < 0) continue;
    const int64_t gx = x + 1 + kHexAdvance * i;
    for (int row = 0; row < 7; ++row) {
      const uint8_t bits =
          kHexGlyphs[static_cast<std::size_t>(value)][static_cast<std::size_t>(row)];
      for (int col = 0; col < 5; ++col) {
        if (bits & (0x10 >> col)) SetLocal(gx + col, y + 1 + row, colour);
      }
    }
  }
}

}  // namespace quillmere
