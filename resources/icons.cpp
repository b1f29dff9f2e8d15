// Bitmap 144 (the item icons), the tab dots and the application icon. White is the transparent
// colour of every icon, so no icon uses pure white inside.
#include "resources/paint.h"
#include "resources/resources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillmere {

namespace {

constexpr int kIcon = 16;
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);

void Tomato(Surface& s, int left, Rgb body, Rgb outline, Rgb letter) {
  paint::FillShape(s, left, 0, kIcon, kIcon, paint::Circle(8, 9, 6.5), body, outline);
  paint::FillShape(s, left, 0, kIcon, kIcon, paint::Polygon({{5, 1.5}, {11, 1.5}, {8, 4.5}}),
                   MakeRgb(40, 170, 40), MakeRgb(0, 100, 0));
  paint::Glyph(s, left + 6, 7, {"#...#", "##.##", "#.#.#", "#...#", "#...#"}, letter);
}

void Gear(Surface& s, int left) {
  paint::FillShape(
      s, left, 0, kIcon, kIcon,
      [](double x, double y) {
        const double dx = x - 8, dy = y - 8;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r <= 2.2) return false;  // the hole
        if (r <= 5.2) return true;
        // Eight teeth.
        const double a = std::atan2(dy, dx) + std::numbers::pi;
        const double phase = std::fmod(a / (2 * std::numbers::pi) * 8, 1.0);
        return r <= 7.6 && phase > 0.25 && phase < 0.75;
      },
      MakeRgb(160, 160, 172), MakeRgb(60, 60, 72));
}

}  // namespace

Surface MakeItemIcons() {
  Surface icons(192, 32, kWhite);
  auto left = [](int i) { return i * kIcon; };

  // 0 star.
  paint::FillShape(icons, left(0), 0, kIcon, kIcon, paint::Star(8, 8.8, 7.6, 3.2),
                   MakeRgb(255, 220, 0), MakeRgb(170, 110, 0));
  // 1 1UP: a green badge with the text.
  paint::FillShape(icons, left(1), 0, kIcon, kIcon,
                   paint::Polygon({{1, 4}, {15, 4}, {15, 13}, {1, 13}}), MakeRgb(0, 160, 64),
                   MakeRgb(0, 80, 30));
  paint::Glyph(icons, left(1) + 3, 6, {".#.", "##.", ".#.", ".#.", "###"}, MakeRgb(255, 255, 120));
  paint::Glyph(icons, left(1) + 7, 6, {"#.#", "#.#", "#.#", "#.#", "###"}, MakeRgb(255, 255, 120));
  paint::Glyph(icons, left(1) + 11, 6, {"##", "#.#", "##", "#", "#"}, MakeRgb(255, 255, 120));
  icons.SetPixel(left(1) + 12, 6, MakeRgb(255, 255, 120));
  // 2 M fruit: a red tomato.
  Tomato(icons, left(2), MakeRgb(230, 30, 30), MakeRgb(120, 0, 0), MakeRgb(255, 214, 214));
  // 3 small food: a drumstick.
  paint::FillShape(icons, left(3), 0, kIcon, kIcon, paint::Segment({7, 7}, {13, 13}, 2.8),
                   MakeRgb(240, 228, 200), MakeRgb(150, 130, 100));
  paint::FillShape(icons, left(3), 0, kIcon, kIcon, paint::Circle(14.2, 12.3, 1.9),
                   MakeRgb(240, 228, 200), MakeRgb(150, 130, 100));
  paint::FillShape(icons, left(3), 0, kIcon, kIcon, paint::Circle(12.3, 14.2, 1.9),
                   MakeRgb(240, 228, 200), MakeRgb(150, 130, 100));
  paint::FillShape(icons, left(3), 0, kIcon, kIcon, paint::Circle(6, 6, 4.8), MakeRgb(190, 96, 40),
                   MakeRgb(96, 40, 10));
  // 4 gear.
  Gear(icons, left(4));
  // 5 invincibility candy: a wrapped sweet.
  paint::FillShape(icons, left(5), 0, kIcon, kIcon, paint::Polygon({{0.5, 3}, {0.5, 13}, {6, 8}}),
                   MakeRgb(120, 200, 255), MakeRgb(30, 90, 170));
  paint::FillShape(icons, left(5), 0, kIcon, kIcon,
                   paint::Polygon({{15.5, 3}, {15.5, 13}, {10, 8}}), MakeRgb(120, 200, 255),
                   MakeRgb(30, 90, 170));
  paint::FillShape(icons, left(5), 0, kIcon, kIcon, paint::Circle(8, 8, 4.5),
                   MakeRgb(255, 100, 180), MakeRgb(150, 20, 90));
  paint::FillShape(icons, left(5), 0, kIcon, kIcon, paint::Segment({6, 10}, {10, 6}, 1.2),
                   MakeRgb(255, 230, 120));
  // 6 red star, 7 blue star.
  paint::FillShape(icons, left(6), 0, kIcon, kIcon, paint::Star(8, 8.8, 7.6, 3.2),
                   MakeRgb(235, 30, 30), MakeRgb(120, 0, 0));
  paint::FillShape(icons, left(7), 0, kIcon, kIcon, paint::Star(8, 8.8, 7.6, 3.2),
                   MakeRgb(40, 100, 255), MakeRgb(0, 30, 140));
  // 8 ability: a bubble with a star.
  paint::FillShape(icons, left(8), 0, kIcon, kIcon, paint::Circle(8, 8, 7.3),
                   MakeRgb(200, 160, 255), MakeRgb(100, 50, 170));
  paint::FillShape(icons, left(8), 0, kIcon, kIcon, paint::Star(8, 8.5, 4.5, 1.9),
                   MakeRgb(255, 230, 60), MakeRgb(200, 120, 0));
  // 9 coin.
  paint::FillShape(icons, left(9), 0, kIcon, kIcon, paint::Circle(8, 8, 7), MakeRgb(240, 190, 30),
                   MakeRgb(140, 96, 0));
  paint::FillShape(icons, left(9), 0, kIcon, kIcon, paint::Circle(8, 8, 4.2), MakeRgb(255, 222, 90),
                   MakeRgb(200, 140, 10));
  icons.FillRect(left(9) + 7, 6, left(9) + 9, 10, MakeRgb(200, 140, 10));
  // 10 special M fruit: an orange tomato with a sparkle.
  Tomato(icons, left(10), MakeRgb(255, 140, 0), MakeRgb(150, 60, 0), MakeRgb(255, 250, 150));
  paint::FillShape(icons, left(10), 0, kIcon, kIcon, paint::Star(13, 3, 3, 1.2),
                   MakeRgb(255, 240, 0), MakeRgb(190, 120, 0));
  // 11 any other kind: a grey disc with a question mark.
  paint::FillShape(icons, left(11), 0, kIcon, kIcon, paint::Circle(8, 8, 7.3),
                   MakeRgb(200, 200, 200), MakeRgb(100, 100, 100));
  paint::Glyph(
      icons, left(11) + 5, 3,
      {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."},
      MakeRgb(70, 70, 70));
  return icons;
}

std::array<Surface, kObjectKindCount> MakeTabIcons() {
  std::array<Surface, kObjectKindCount> icons;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    icons[i] = Surface(8, 8, kWhite);
    icons[i].Ellipse(0, 0, 8, 8, kObjectKindFacts[i].marker_colour, kBlack);
  }
  return icons;
}

Surface MakeAppIcon(int size) {
  Surface icon(size, size, kWhite);
  if (size <= 0) return icon;
  // Drawn in a 32-unit square and scaled to size, so every size is drawn sharply.
  const double scale = 32.0 / size;
  auto scaled = [scale](paint::Inside inside) {
    return [scale, inside = std::move(inside)](double x, double y) {
      return inside(x * scale, y * scale);
    };
  };
  auto fill = [&](paint::Inside inside, Rgb colour) {
    paint::FillShape(icon, 0, 0, size, size, scaled(std::move(inside)), colour);
  };
  auto rect = [](double l, double t, double r, double b) {
    return [=](double x, double y) { return x >= l && x < r && y >= t && y < b; };
  };
  // A dark blue tile with rounded corners.
  fill(
      [](double x, double y) {
        const double cx = std::clamp(x, 5.0, 27.0), cy = std::clamp(y, 5.0, 27.0);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 25.0 && x < 32 && y < 32;
      },
      MakeRgb(24, 44, 120));
  // The map: white cells, a grey ground with a slope, the grid.
  fill(rect(4, 4, 28, 28), MakeRgb(250, 250, 250));
  fill(rect(4, 22, 28, 28), MakeRgb(128, 128, 128));
  fill(paint::Polygon({{16, 22}, {22, 16}, {28, 16}, {28, 22}}), MakeRgb(128, 128, 128));
  // Grid lines at least one pixel wide at every size.
  const double half = std::max(0.5, scale / 2);
  for (double g = 4; g <= 28; g += 6) {
    fill(rect(g - half, 4, g + half, 28), MakeRgb(40, 40, 40));
    fill(rect(4, g - half, 28, g + half), MakeRgb(40, 40, 40));
  }
  // A box and a marker.
  fill(rect(5, 17, 10, 22), MakeRgb(232, 200, 144));
  fill(paint::Star(7.5, 19.7, 2.4, 1.0), MakeRgb(230, 170, 0));
  fill(paint::Circle(13, 13, 3.8), MakeRgb(30, 30, 30));
  fill(paint::Circle(13, 13, 2.8), MakeRgb(255, 0, 0));
  // The quill across the map.
  fill(paint::Segment({29, 3}, {17, 19}, 5.0), MakeRgb(60, 60, 60));
  fill(paint::Segment({29, 3}, {17, 19}, 3.4), MakeRgb(246, 240, 220));
  fill(paint::Segment({17.5, 18.5}, {14, 24}, 1.6), MakeRgb(20, 20, 20));
  return icon;
}

}  // namespace quillmere
