// Thin solid lines written straight into the pixels set what the canvas's
// pixel-by-pixel drawing sets, for every segment along a row (drawn as one
// span) and across rows: every start and end column from beyond the left
// edge to beyond the right one, on rows inside, at and beyond the edges, in
// full colour and 8-bit pictures.
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <vector>

using namespace platform;

namespace {

// The picture the canvas draws the segments on, in a format it writes
// directly or (RGB888) pixel by pixel through the image.
QImage Segments(QImage::Format format, const std::vector<QPoint>& run, int width = 1) {
  QImage img(14, 7, format);
  if (format == QImage::Format_Indexed8) {
    img.setColorTable({TColorToQRgb(clWhite)});
    img.fill(0u);
  } else {
    img.fill(Qt::white);
  }
  TCanvas c(&img);
  c.Pen = {0x0000FF, width, psSolid};
  c.LineRun(run.data(), run.size());
  c.Release();
  return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(CanvasRows, ThinLinesSetWhatThePixelByPixelDrawingSets) {
  int cases = 0;
  for (int y : {-1, 0, 3, 6, 7})
    for (int x0 = -4; x0 <= 18; ++x0)
      for (int x1 = -4; x1 <= 18; ++x1)
        for (int next : {0, 1, 2}) {
          // A segment along the row, then none, one down a row, or one
          // back along it.
          std::vector<QPoint> run = {{x0, y}, {x1, y}};
          if (next == 1)
            run.push_back({x0, y + 1});
          else if (next == 2)
            run.push_back({(x0 + x1) / 2, y});
          const QImage expected = Segments(QImage::Format_RGB888, run);
          for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_Indexed8}) {
            ++cases;
            ASSERT_TRUE(Segments(f, run) == expected)
                << "format " << f << " row " << y << " from " << x0 << " to " << x1 << " then " << next;
          }
        }
  EXPECT_GT(cases, 5000);
}

// A 2-px pen along a row sets the pixels whose centres lie within one pixel
// of the segment (round caps), as it does across rows.
TEST(CanvasRows, TwoPixelLinesAlongARowSetTheCentresWithinOnePixel) {
  int cases = 0;
  for (int y : {-2, -1, 0, 3, 6, 7, 8})
    for (int x0 = -4; x0 <= 18; ++x0)
      for (int x1 = -4; x1 <= 18; ++x1) {
        if (x0 == x1)
          continue;
        QImage expected(14, 7, QImage::Format_RGB32);
        expected.fill(Qt::white);
        for (int j = 0; j < expected.height(); ++j)
          for (int i = 0; i < expected.width(); ++i) {
            const double cx = i + 0.5, cy = j + 0.5;
            const double near = std::clamp(cx, double(std::min(x0, x1)), double(std::max(x0, x1)));
            if ((cx - near) * (cx - near) + (cy - y) * (cy - y) <= 1.0)
              expected.setPixel(i, j, TColorToQRgb(0x0000FF) | 0xFF000000u);
          }
        for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_Indexed8, QImage::Format_RGB888}) {
          ++cases;
          ASSERT_TRUE(Segments(f, {{x0, y}, {x1, y}}, 2) == expected)
              << "format " << f << " row " << y << " from " << x0 << " to " << x1;
        }
      }
  EXPECT_GT(cases, 3000);
}
