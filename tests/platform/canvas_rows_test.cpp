// Thin solid lines written straight into the pixels set what the canvas's
// pixel-by-pixel drawing sets, for every segment along a row (drawn as one
// span) and across rows: every start and end column from beyond the left
// edge to beyond the right one, on rows inside, at and beyond the edges, in
// full colour and 8-bit pictures.
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

using namespace platform;

namespace {

// The picture the canvas draws the segments on, in a format it writes
// directly or (RGB888) pixel by pixel through the image.
QImage Segments(QImage::Format format, const std::vector<QPoint>& run) {
  QImage img(14, 7, format);
  if (format == QImage::Format_Indexed8) {
    img.setColorTable({TColorToQRgb(clWhite)});
    img.fill(0u);
  } else {
    img.fill(Qt::white);
  }
  TCanvas c(&img);
  c.Pen = {0x0000FF, 1, psSolid};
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
