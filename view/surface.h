// An RGB32 pixel buffer with the few drawing operations the map renderer needs. Nothing is ever
// drawn outside the surface: every operation clips to it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillmere {

// A colour as 0xFFRRGGBB (the layout of QImage::Format_RGB32).
using Rgb = uint32_t;
constexpr Rgb MakeRgb(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}
constexpr uint8_t RedOf(Rgb c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint8_t GreenOf(Rgb c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t BlueOf(Rgb c) { return static_cast<uint8_t>(c); }

// A rectangle of the picture in its pixels (the coordinates a surface's origin is given in): left
// and top included, right and bottom not.
struct PictureRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

class Surface {
 public:
  Surface() = default;
  // A surface of width x height pixels filled with fill. Sizes below 0 are taken as 0.
  Surface(int width, int height, Rgb fill = MakeRgb(255, 255, 255));
  // Makes this the surface Surface(width, height, fill) is, at the origin (0, 0), in the memory it
  // has when that is large enough.
  void Reset(int width, int height, Rgb fill);

  int width() const { return width_; }
  int height() const { return height_; }
  // Where the surface lies in a larger picture: its pixel (0, 0) is the picture's pixel (x, y). The
  // drawing operations below take picture coordinates (the origin is (0, 0) unless set), so a piece
  // drawn into a surface at any origin gives the same pixels as drawn into the whole picture; the
  // pixel accessors and the source of CopyRect stay in the surface's own coordinates.
  void SetOrigin(int64_t x, int64_t y) {
    origin_x_ = x;
    origin_y_ = y;
  }
  // Moves the surface to a new place in the picture, keeping the pixels of the part both places
  // share where they are in the picture; the rest of the surface keeps stale pixels, for the caller
  // to draw.
  void MoveOrigin(int64_t x, int64_t y);
  int64_t origin_x() const { return origin_x_; }
  int64_t origin_y() const { return origin_y_; }
  // Row after row from the top, width() pixels each.
  const std::vector<Rgb>& pixels() const { return pixels_; }
  std::vector<Rgb>& pixels() { return pixels_; }
  Rgb pixel(int x, int y) const;  // 0 outside

  // Fills the rectangle [left, right) x [top, bottom), clipped. Coordinates are 64-bit so that a
  // far-away object or bank cannot overflow.
  void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour);
  void SetPixel(int64_t x, int64_t y, Rgb colour);
  // Copies the w x h rectangle at (sx, sy) of source to (dx, dy), clipped on both sides.
  void CopyRect(const Surface& source, int64_t sx, int64_t sy, int64_t w, int64_t h, int64_t dx,
                int64_t dy);
  // Outlines [left, right) x [top, bottom) with a 2-pixel pen that lies inside the rectangle: the
  // two outermost pixel rows and columns of it.
  void OutlineRect2(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour);
  // A filled ellipse inscribed in the rectangle [left, right) x [top, bottom) with a 1-pixel
  // outline: the pixels whose centres lie in the ellipse, those with a neighbour outside it in
  // outline.
  void Ellipse(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb fill, Rgb outline);
  // Hexadecimal digits (0-9, A-F, a-f) in the built-in 5 x 7 pixel font, top-left corner of the
  // text box at (x, y). Like the platform's default text, the glyphs (in colour) stand on an opaque
  // white box of kHexAdvance x n + 1 by kHexBoxHeight pixels; glyph i starts at (x + 1 + 6 i, y +
  // 1). Other characters leave their place blank.
  static constexpr int kHexAdvance = 6;
  static constexpr int kHexBoxHeight = 9;
  void HexText(int64_t x, int64_t y, std::string_view digits, Rgb colour);

 private:
  // FillRect and SetPixel in the surface's own coordinates.
  void FillLocal(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour);
  void SetLocal(int64_t x, int64_t y, Rgb colour);

  int width_ = 0;
  int height_ = 0;
  int64_t origin_x_ = 0;
  int64_t origin_y_ = 0;
  std::vector<Rgb> pixels_;
};

}  // namespace quillmere
