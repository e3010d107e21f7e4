/*
 * Checks the dash walker through the list of pixels it reports, then the drawing calls through a
 * real QImage. The phase is the position in the dash cycle: it goes into a walk, comes back
 * advanced and feeds the next segment, so the pattern does not restart at a joint. Tests that
 * compare patterns therefore have to reset it between independent lines.
 */
#include "common/DashLine.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

#include <QImage>
#include <utility>
#include <vector>

namespace {
using Dots = std::vector<std::pair<int, int>>;

// Overwrites the caller's phase with the one WalkDashLine returns, so a second call continues the
// pattern of the first.
Dots Walk(int style, float& phase, float x1, float y1, float x2, float y2, int width = 1) {
  Dots d;
  phase = WalkDashLine(style, phase, x1, y1, x2, y2, width,
                       [&](int x, int y) { d.emplace_back(x, y); });
  return d;
}
} // namespace

TEST(DashLine, PatternsPerStyle) {
  const struct { int style; const char* expected; } cases[] = {
      // one character per step along a 22-pixel horizontal line
      {0, "1111111111111111111111"}, {1, "1111100011111000111110"},
      {2, "1001001001001001001001"}, {3, "1111100010011111000100"},
      {4, "1110010010011100100100"}, {5, "1111111111111111111111"},
      {-1, "1111111111111111111111"}};
  // Styles 1 to 4 repeat after 8, 3, 11 and 11 steps, so 22 pixels show at least two whole cycles
  // of each; the other values listed draw solid.
  for (const auto& c : cases) {
    float phase = 0;
    Dots d = Walk(c.style, phase, 0, 0, 22, 0);
    std::string pattern(22, '0');
    for (auto [x, y] : d) {
      EXPECT_EQ(y, 0);
      pattern[x] = '1';
    }
    EXPECT_EQ(pattern, c.expected) << "style " << c.style;
  }
}

TEST(DashLine, GeometryAndEndPixel) {
  float phase = 0;
  EXPECT_TRUE(Walk(0, phase, 5, 5, 5, 5).empty());
  EXPECT_EQ(phase, 0.0f);
  // Vertical steps along y; the end point is never drawn.
  Dots v = Walk(0, phase, 3, 0, 3, 4);
  EXPECT_EQ(v, (Dots{{3, 0}, {3, 1}, {3, 2}, {3, 3}}));
  // 45 degrees steps along x.
  Dots diag = Walk(0, phase, 0, 0, 3, 3);
  EXPECT_EQ(diag, (Dots{{0, 0}, {1, 1}, {2, 2}}));
  // Reversed arguments draw from the smaller major coordinate.
  phase = 0;
  // Both calls must start from the same phase, since the pattern is laid from x = 0 whichever end
  // is given first. The pixel at x = 20 is left out both ways.
  Dots fwd = Walk(1, phase, 0, 0, 20, 7);
  phase = 0;
  Dots back = Walk(1, phase, 20, 7, 0, 0);
  EXPECT_EQ(fwd, back);
  EXPECT_EQ(fwd.front(), std::make_pair(0, 0));
  for (auto [x, y] : fwd)
    EXPECT_LT(x, 20);
}

TEST(DashLine, WidePenStretchesTheCycle) {
  float phase = 0;
  // Width 2 doubles style 1 from 5 on and 3 off to 10 on and 6 off; 16 pixels are exactly one
  // cycle, which brings the phase back to 0.
  Dots d = Walk(1, phase, 0, 0, 16, 0, 2);
  EXPECT_EQ(d.size(), 10u);  // 16 pixels: 10 painted, 6 left
  EXPECT_EQ(d.back(), std::make_pair(9, 0));
  EXPECT_FLOAT_EQ(phase, 0.0f);
}

TEST(DashLine, PhaseCarriesAcrossSegments) {
  float phase = 0;
  Dots a = Walk(1, phase, 0, 0, 6, 0);
  EXPECT_FLOAT_EQ(phase, 6.0f);
  // Phase 6 is the second gap pixel, so x = 6 and 7 stay empty and the next dash starts at x = 8,
  // as in one unbroken line.
  Dots b = Walk(1, phase, 6, 0, 12, 0);
  Dots joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  float one = 0;
  EXPECT_EQ(joined, Walk(1, one, 0, 0, 12, 0));
}

TEST(DashLine, DrawsOnTheCanvas) {
  QImage img(30, 10, QImage::Format_RGB32);
  img.fill(Qt::white);
  platform::TCanvas canvas(&img);
  canvas.Pen.Color = platform::clRed;
  canvas.Pen.Width = 0;  // draws as width 1
  canvas.Pen.Style = platform::psDash;
  float phase = 0;
  DrawDashLine(canvas, 1, &phase, 0, 2, 16, 2);
  EXPECT_EQ(canvas.Pen.Style, platform::psSolid);
  canvas.Release();
  // Two cycles of 8 pixels with 5 painted in each make 10; the first dash covers x = 0 to 4.
  EXPECT_EQ(pixels::Count(img, 0xFF0000), 10);
  EXPECT_EQ(pixels::At(img, 4, 2), 0xFF0000u);
  EXPECT_EQ(pixels::At(img, 5, 2), 0xFFFFFFu);
  EXPECT_FLOAT_EQ(phase, 0.0f);

  // From a given phase: the caller's phase stays where it was.
  img.fill(Qt::white);
  // The phase goes in by value here, not through a pointer. Phase 5 is the first gap pixel of
  // style 1.
  DrawDashLineFromPhase(canvas, 1, 0, 5, 8, 5, 5.0f);
  canvas.Release();
  EXPECT_EQ(pixels::Count(img, 0xFF0000), 5);  // 3 gaps, then 5 dots
  EXPECT_EQ(pixels::At(img, 2, 5), 0xFFFFFFu);
  EXPECT_EQ(pixels::At(img, 3, 5), 0xFF0000u);
}
