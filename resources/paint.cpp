// Painting helpers: point tests at pixel centres, outlines from the neighbours.
#include "resources/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillmere::paint {

namespace {

void Paint(Surface& surface, int left, int top, int w, int h, const Inside& inside, Rgb fill,
           const Rgb* outline) {
  auto in = [&](int x, int y) {
    // Points outside the box are rejected before inside is called, so a shape reaching past the
    // box is cut there and closed with outline.
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    return inside(x + 0.5, y + 0.5);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!in(x, y)) continue;
      // Each painted pixel may call inside up to five times, so inside must give the same answer
      // for the same point.
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      surface.SetPixel(left + x, top + y, edge && outline ? *outline : fill);
    }
  }
}

// Even-odd rule: each edge crossed to the right of the point flips the result. With {5, 1.5}, {11,
// 1.5}, {8, 4.5} and the point (8.5, 2.5), the slanted edges cross at x = 6 and x = 10; only 10
// lies to the right, so the point is inside.
bool InPolygon(const std::vector<Point>& points, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Point& a = points[i];
    const Point& b = points[j];
    // The unequal tests skip horizontal edges, so b.y - a.y is never zero here, and count a shared
    // vertex once.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

void FillShape(Surface& surface, int left, int top, int w, int h, const Inside& inside, Rgb fill,
               Rgb outline) {
  Paint(surface, left, top, w, h, inside, fill, &outline);
}

void FillShape(Surface& surface, int left, int top, int w, int h, const Inside& inside, Rgb fill) {
  Paint(surface, left, top, w, h, inside, fill, nullptr);
}

Inside Circle(double cx, double cy, double radius) {
  return [=](double x, double y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

Inside Polygon(std::initializer_list<Point> points) {
  // The list's array may be gone before the test is called, so the closure owns a copy.
  std::vector<Point> copy(points);
  return [copy = std::move(copy)](double x, double y) { return InPolygon(copy, x, y); };
}

Inside Star(double cx, double cy, double outer, double inner) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    // y grows downwards, so -pi/2 points up; the ten corners follow at 36 degree steps.
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double radius = i % 2 == 0 ? outer : inner;
    points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
  }
  return [points = std::move(points)](double x, double y) { return InPolygon(points, x, y); };
}

Inside Segment(Point a, Point b, double width) {
  return [=](double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is the nearest position along the segment; clamping it rounds the ends, and a zero-length
    // segment becomes a disc around a.
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
    return ex * ex + ey * ey <= width * width / 4;
  };
}

void Glyph(Surface& surface, int left, int top, std::initializer_list<std::string_view> rows,
           Rgb colour) {
  int y = top;
  for (std::string_view row : rows) {
    for (std::size_t x = 0; x < row.size(); ++x) {
      if (row[x] == '#') surface.SetPixel(left + static_cast<int>(x), y, colour);
    }
    ++y;
  }
}

}  // namespace quillmere::paint
