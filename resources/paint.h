// Small painting helpers for drawing the program's pictures in code.
#pragma once

#include "view/surface.h"

#include <functional>
#include <initializer_list>
#include <string_view>

namespace quillmere::paint {

// A test on a point in local coordinates (pixel centres are at i + 0.5).
using Inside = std::function<bool(double x, double y)>;

// Paints every pixel of the w x h box at (left, top) whose centre passes inside: in outline when
// one of its four neighbours does not (or lies outside the box), else in fill.
void FillShape(Surface& surface, int left, int top, int w, int h, const Inside& inside, Rgb fill,
               Rgb outline);
// The same without an outline.
void FillShape(Surface& surface, int left, int top, int w, int h, const Inside& inside, Rgb fill);

struct Point {
  double x;
  double y;
};

// Point tests for the usual figures, in the local coordinates of FillShape.
Inside Circle(double cx, double cy, double radius);
Inside Polygon(std::initializer_list<Point> points);
// A five-pointed star with its first point straight up.
Inside Star(double cx, double cy, double outer, double inner);
// A band of the given width around the segment from a to b.
Inside Segment(Point a, Point b, double width);

// Paints a small picture given as rows of text: '#' pixels in colour, anything else left alone.
void Glyph(Surface& surface, int left, int top, std::initializer_list<std::string_view> rows,
           Rgb colour);

}  // namespace quillmere::paint
