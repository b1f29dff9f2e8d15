// The pixel surface: exact pixels of each operation, and clipping that never reaches outside.
#include "view/surface.h"

#include "support/draw_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// Draws on small surfaces and compares the result pixel by pixel, first for the exact shape of
// each operation and then for clipping. The clipping cases run the same drawing on a small and a
// large surface and compare the overlap, while the last tests use coordinates up to the limits of
// int64_t. Rectangles are given by left, top, right and bottom, with right and bottom exclusive.
// The three colours are distinct, so background, outline and fill can be told apart.
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);

// The surface as rows of characters: '.' for white, '#' for the given colour, '?' for anything
// else.
std::vector<std::string> Picture(const Surface& s, Rgb ink) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.height(); ++y) {
    std::string row;
    for (int x = 0; x < s.width(); ++x) {
      const Rgb p = s.pixel(x, y);
      // White is tested first, so white ink would show as '.' and never as '#'.
      row += p == kWhite ? '.' : p == ink ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// One negative side empties both: the height reads 0 although 5 was asked for.
TEST(Surface, SizesBelowZeroGiveAnEmptySurface) {
  const Surface s(-3, 5);
  EXPECT_EQ(s.width(), 0);
  EXPECT_EQ(s.height(), 0);
  EXPECT_TRUE(s.pixels().empty());
  EXPECT_EQ(s.pixel(0, 0), 0u);
}

TEST(Surface, PixelOutsideReadsZero) {
  const Surface s(2, 2, kRed);
  EXPECT_EQ(s.pixel(1, 1), kRed);
  EXPECT_EQ(s.pixel(2, 0), 0u);
  EXPECT_EQ(s.pixel(-1, 0), 0u);
}

TEST(Surface, OutlineRect2IsTheTwoOuterRowsAndColumns) {
  Surface s(8, 7);
  // Right and bottom are exclusive, so the frame covers columns and rows 1 to 6. With two pixels
  // on each side, a hole of 2 x 2 is left at 3 and 4.
  s.OutlineRect2(1, 1, 7, 7, kRed);
  EXPECT_EQ(Picture(s, kRed), (std::vector<std::string>{
                                  "........",
                                  ".######.",
                                  ".######.",
                                  ".##..##.",
                                  ".##..##.",
                                  ".######.",
                                  ".######.",
                              }));
}

TEST(Surface, EllipseOfEightPixelsIsRoundWithOutline) {
  Surface s(8, 8);
  s.Ellipse(0, 0, 8, 8, kBlue, kRed);
  EXPECT_EQ(Picture(s, kRed), (std::vector<std::string>{
                                  "..####..",
                                  ".#????#.",
                                  "#??????#",
                                  "#??????#",
                                  "#??????#",
                                  "#??????#",
                                  ".#????#.",
                                  "..####..",
                              }));
  // The picture shows any colour but white and red as '?', so this pins the inside down as the
  // fill colour.
  EXPECT_EQ(s.pixel(3, 3), kBlue);
}

TEST(Surface, LinesExcludeTheirEndPointInEitherDirection) {
  Surface s(6, 4);
  fixture::DrawLine(s, 1, 0, 4, 0, kRed);  // x 1..3
  // Drawn from 4 to 1 the line keeps its start, 4, and drops its end, 1. The pixel at x 5 in that
  // row of the picture belongs to the vertical line.
  fixture::DrawLine(s, 4, 1, 1, 1, kRed);  // x 2..4
  fixture::DrawLine(s, 5, 0, 5, 3, kRed);  // y 0..2
  fixture::DrawLine(s, 0, 2, 0, 2, kRed);  // nothing
  EXPECT_EQ(Picture(s, kRed), (std::vector<std::string>{
                                  ".###.#",
                                  "..####",
                                  ".....#",
                                  "......",
                              }));
}

TEST(Surface, HexTextStandsOnAWhiteBoxOfItsExtent) {
  Surface s(16, 11, kBlue);
  s.HexText(1, 1, "1F", kRed);
  // The box: 6 x 2 + 1 = 13 wide, 9 high, white; glyph "1" at x 2, "F" at x 8.
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool in_box = x >= 1 && x < 14 && y >= 1 && y < 10;
      // Inside the box a pixel is white or red, so testing for blue alone finds the exact extent
      // of the box without knowing the glyphs.
      EXPECT_EQ(s.pixel(x, y) == kBlue, !in_box) << x << "," << y;
    }
  }
  // The stem of "1" (column 2 of its glyph) runs the whole glyph height; "F" has a full top bar.
  for (int row = 0; row < 7; ++row) EXPECT_EQ(s.pixel(2 + 2, 2 + row), kRed) << row;
  // The second glyph starts at x 8: the box at 1, a margin of 1 and one character step of 6.
  for (int col = 0; col < 5; ++col) EXPECT_EQ(s.pixel(8 + col, 2), kRed) << col;
  EXPECT_EQ(s.pixel(1, 1), kWhite);
  EXPECT_EQ(s.pixel(13, 9), kWhite);
}

TEST(Surface, CopyRectCopiesExactlyAndWithinItself) {
  Surface source(4, 4);
  for (int y = 0; y < 4; ++y) {
    // Each pixel's colour carries its own x and y, so a copy that is off by a row or column cannot
    // compare equal.
    for (int x = 0; x < 4; ++x)
      source.SetPixel(x, y, MakeRgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9));
  }
  Surface target(6, 6, kWhite);
  // The arguments are the source corner (1, 1), the size 2 x 3 and the target corner (3, 2).
  // Target pixel (x, y) therefore comes from source pixel (x - 2, y - 1).
  target.CopyRect(source, 1, 1, 2, 3, 3, 2);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool copied = x >= 3 && x < 5 && y >= 2 && y < 5;
      EXPECT_EQ(target.pixel(x, y), copied ? source.pixel(x - 2, y - 1) : kWhite) << x << "," << y;
    }
  }
  // Overlapping copy within one surface moves the pixels as a block.
  Surface self = source;
  // Columns 0 to 2 move one to the right onto themselves. A plain left-to-right copy would read
  // pixels it had just written and smear column 0 as far as column 3, so the checks compare with
  // the untouched source.
  self.CopyRect(self, 0, 0, 3, 1, 1, 0);
  EXPECT_EQ(self.pixel(1, 0), source.pixel(0, 0));
  EXPECT_EQ(self.pixel(3, 0), source.pixel(2, 0));
}

// Every operation, drawn on a small surface, gives the crop of the same drawing on a larger surface
// shifted by a margin: clipping loses exactly what falls outside and touches nothing else.
struct ClipCase {
  // Also becomes the suffix of the gtest test name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  // The offset belongs on every target coordinate but not on sizes or source coordinates;
  // otherwise the two drawings would not correspond.
  std::function<void(Surface&, int64_t)> draw;  // draws with every coordinate shifted by the offset
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class SurfaceClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SurfaceClipping, SmallSurfaceIsTheCropOfALargeOne) {
  constexpr int kSize = 10;
  // Wide enough for every case to fit on the large surface uncut. The longest reach is the line
  // from -8 to 20, which lands on 4 to 32 of the 34 columns.
  constexpr int kMargin = 12;
  Surface small(kSize, kSize, kWhite);
  Surface large(kSize + 2 * kMargin, kSize + 2 * kMargin, kWhite);
  GetParam().draw(small, 0);
  GetParam().draw(large, kMargin);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      ASSERT_EQ(small.pixel(x, y), large.pixel(x + kMargin, y + kMargin)) << x << "," << y;
    }
  }
}

// A source picture whose pixels all differ from each other and from white. The largest component
// is 30 x 7 = 210, which still fits in uint8_t.
Surface Gradient() {
  Surface s(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      s.SetPixel(x, y, MakeRgb(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(30 * y), 1));
  }
  return s;
}

// Each case crosses at least one edge of the 10 x 10 surface. CopySourceCut also asks for source
// pixels outside the 8 x 8 gradient, so both rectangles need clipping in the same call.
INSTANTIATE_TEST_SUITE_P(
    Edges, SurfaceClipping,
    ::testing::Values(
        ClipCase{"FillAcrossTopLeft",
                 [](Surface& s, int64_t o) { s.FillRect(o - 5, o - 3, o + 4, o + 2, kRed); }},
        ClipCase{"FillAcrossBottomRight",
                 [](Surface& s, int64_t o) { s.FillRect(o + 7, o + 8, o + 15, o + 14, kRed); }},
        ClipCase{"Outline",
                 [](Surface& s, int64_t o) { s.OutlineRect2(o - 3, o + 2, o + 13, o + 12, kRed); }},
        ClipCase{"EllipseAtCorner",
                 [](Surface& s, int64_t o) { s.Ellipse(o - 4, o - 4, o + 4, o + 4, kBlue, kRed); }},
        ClipCase{
            "EllipseRightEdge",
            [](Surface& s, int64_t o) { s.Ellipse(o + 6, o + 3, o + 14, o + 11, kBlue, kRed); }},
        ClipCase{
            "LineThrough",
            [](Surface& s, int64_t o) { fixture::DrawLine(s, o - 8, o + 4, o + 20, o + 4, kRed); }},
        ClipCase{
            "LineUp",
            [](Surface& s, int64_t o) { fixture::DrawLine(s, o + 3, o + 20, o + 3, o - 6, kRed); }},
        ClipCase{"Text", [](Surface& s, int64_t o) { s.HexText(o - 4, o + 6, "8AB", kRed); }},
        ClipCase{"CopyCut",
                 [](Surface& s, int64_t o) { s.CopyRect(Gradient(), 0, 0, 8, 8, o - 3, o + 5); }},
        ClipCase{"CopySourceCut",
                 [](Surface& s, int64_t o) { s.CopyRect(Gradient(), -2, 3, 8, 8, o + 4, o - 1); }},
        ClipCase{"Pixels",
                 [](Surface& s, int64_t o) {
                   // A diagonal from (-2, 11) to (13, -4); only i from 0 to 9 falls on the small
                   // surface.
                   for (int64_t i = -2; i < 14; ++i) s.SetPixel(o + i, o + 9 - i, kRed);
                 }}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(Surface, FarAwayCoordinatesDrawNothingAndDoNotOverflow) {
  Surface s(4, 4, kWhite);
  constexpr int64_t kFar = int64_t{1} << 40;
  // A quarter of the range leaves room for sums and differences of such coordinates; the full
  // range has its own test below.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 4;
  s.FillRect(kFar, kFar, kFar + 16, kFar + 16, kRed);
  // The rows reach into the surface and only the columns miss it, so being outside on one axis
  // must be enough to draw nothing.
  s.FillRect(-kMax, -kMax, -kFar, 2, kRed);
  s.OutlineRect2(kFar - 7, 1, kFar + 7, 3, kRed);
  s.Ellipse(kFar - 4, -kFar - 4, kFar + 4, -kFar + 4, kRed, kRed);
  s.Ellipse(-kMax, -kMax, -kFar, -kFar, kRed, kRed);
  fixture::DrawLine(s, kFar, 0, kFar + 10, 0, kRed);
  s.HexText(-kFar, 0, "FFFF", kRed);
  s.CopyRect(Gradient(), 0, 0, 8, 8, kFar, kFar);
  // Here the target is on the surface and the source lies far outside the gradient, so there is
  // nothing to copy and the target stays white.
  s.CopyRect(Gradient(), kFar, 0, 8, 8, 0, 0);
  s.SetPixel(-kFar, kFar, kRed);
  for (const Rgb p : s.pixels()) EXPECT_EQ(p, kWhite);
}

TEST(Surface, ExtremeCoordinatesAreSafe) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  Surface s(4, 4, kWhite);
  // The pairs include reversed and empty rectangles as well as the limits. Nothing is expected of
  // the pixels of s; the calls only have to return.
  for (const int64_t a : {kMin, kMin + 1, int64_t{-3}, int64_t{0}, int64_t{2}, kMax - 1, kMax}) {
    for (const int64_t b : {kMin, int64_t{-1}, int64_t{3}, kMax}) {
      s.FillRect(a, b, b, a, kRed);
      s.OutlineRect2(a, a, b, b, kRed);
      s.OutlineRect2(a, b, kMax, kMax, kRed);
      s.Ellipse(a, b, kMax, kMax, kRed, kRed);
      fixture::DrawLine(s, a, 1, b, 1, kRed);
      fixture::DrawLine(s, 1, a, 1, b, kRed);
      fixture::DrawLine(s, a, b, a, b, kRed);
      s.HexText(a, b, "ABCDEF", kRed);
      // With a at 2, adding the width kMax would exceed int64_t, so clipping cannot rely on first
      // computing the far side.
      s.CopyRect(Gradient(), a, b, kMax, kMax, b, a);
      s.CopyRect(Gradient(), 0, 0, kMax, kMax, a, b);
      s.SetPixel(a, b, kRed);
    }
  }
  // A frame from far away has its pen 2 pixels inside its far sides: nothing of it shows. A frame
  // one pixel beyond the surface shows its inner pixel row and column.
  Surface t(4, 4, kWhite);
  t.OutlineRect2(kMin, kMin, kMax, kMax, kRed);
  for (const Rgb p : t.pixels()) EXPECT_EQ(p, kWhite);
  // The frame covers -1 to 4, so its pen lies on -1 and 0 and on 3 and 4. Row and column 0 and 3
  // show, and (1, 1) is in the hole.
  t.OutlineRect2(-1, -1, 5, 5, kRed);
  EXPECT_EQ(t.pixel(0, 2), kRed);
  EXPECT_EQ(t.pixel(1, 1), kWhite);
  // The distance between the ends does not fit in int64_t, yet the whole row has to be drawn, over
  // the red left there by the frame.
  fixture::DrawLine(t, kMin, 3, kMax, 3, kBlue);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(t.pixel(x, 3), kBlue);
}

TEST(Surface, HugeEllipseCoveringTheSurfaceFillsIt) {
  // For the larger value the width, twice far, is itself beyond int64_t. The surface lies at the
  // middle of the ellipse, so only fill and no outline may show.
  for (const int64_t far : {int64_t{1} << 36, std::numeric_limits<int64_t>::max()}) {
    Surface s(4, 4, kWhite);
    s.Ellipse(-far, -far, far, far, kBlue, kRed);
    for (const Rgb p : s.pixels()) EXPECT_EQ(p, kBlue) << far;
  }
}

TEST(Surface, WideFlatEllipseIsExact) {
  // 40 x 2: both rows hold the pixels whose centres lie within the ellipse, (2x + 1 - 40)^2 <=
  // 1200.
  Surface s(40, 2, kWhite);
  s.Ellipse(0, 0, 40, 2, kBlue, kRed);
  for (int x = 0; x < 40; ++x) {
    // Twice the distance of the pixel centre from the middle, which keeps it whole. In the same
    // measure the row is 1 off the middle, so dx^2 / 1600 + 1 / 4 <= 1 gives dx^2 <= 1200. Column
    // 3 has dx -33 and 1089, inside; column 2 has -35 and 1225, outside.
    const int dx = 2 * x + 1 - 40;
    EXPECT_EQ(s.pixel(x, 0) != kWhite, dx * dx <= 1200) << x;
  }
}

}  // namespace
}  // namespace quillmere
