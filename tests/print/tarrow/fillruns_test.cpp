// A fill the planner finds from a picture's runs paints what a flood fill
// of that picture paints, pixel for pixel, with every brush: rows are read
// 64 pixels at a time and passed 128 at a time inside a run, so the table
// puts border pixels on both sides of every word edge and rows end at,
// before and after one, and after one, two, three and more words.
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "print/pages/SliceFills.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr TColor kRunsBorder = 0x0000C0;
constexpr TColor kRunsPaint = 0x00B000;

struct RunsSeed {
  int x, row;
};

// Border columns of row r of a picture w wide: every pair (a, b), a <= b,
// of the places around word edges and the row's ends, one pair a row; then
// rows of border all but one of those places, a row without border and a
// row all border save its last pixel. Seeds: one in the rows of pairs, one
// in each gap, one in each of the last two rows.
std::vector<std::vector<int>> BorderRowsOf(int w, std::vector<RunsSeed>& seeds) {
  std::vector<int> at;
  for (int p : {0, 1, 2, 62, 63, 64, 65, 66, 126, 127, 128, 129, 191, 192, 255, 256, 257, 320,
                w - 65, w - 64, w - 63, w - 2, w - 1})
    if (p >= 0 && p < w && std::find(at.begin(), at.end(), p) == at.end())
      at.push_back(p);
  std::vector<std::vector<int>> rows;
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t j = i; j < at.size(); ++j)
      rows.push_back({at[i], at[j]});
  seeds = {{w - 1, 0}};
  for (int gap : at) {
    seeds.push_back({gap, int(rows.size())});
    std::vector<int> all;
    for (int x = 0; x < w; ++x)
      if (x != gap)
        all.push_back(x);
    rows.push_back(all);
  }
  seeds.push_back({0, int(rows.size())});
  rows.push_back({});
  seeds.push_back({w - 1, int(rows.size())});
  std::vector<int> allButLast;
  for (int x = 0; x + 1 < w; ++x)
    allButLast.push_back(x);
  rows.push_back(allButLast);
  return rows;
}

QImage PictureOf(int w, const std::vector<std::vector<int>>& borders) {
  QImage picture(w, int(borders.size()), QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < picture.height(); ++y)
    for (int x : borders[size_t(y)])
      picture.setPixel(x, y, platform::TColorToQRgb(kRunsBorder));
  return picture;
}

// The same picture at 8 bits a pixel: index 0 white, 1 the border.
QImage SmallOf(const QImage& picture) {
  QImage small(picture.size(), QImage::Format_Indexed8);
  small.setColorTable({qRgb(255, 255, 255), platform::TColorToQRgb(kRunsBorder) | 0xFF000000u});
  const QRgb border = platform::TColorToQRgb(kRunsBorder) & 0xFFFFFF;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      small.setPixel(x, y, (picture.pixel(x, y) & 0xFFFFFF) == border ? 1 : 0);
  return small;
}

} // namespace

TEST(FillRunsTest, ARegionFoundStripByStripPaintsAsAFloodFillOfThePicture) {
  // Rows whose last part is shorter than a word: under 16 pixels, 16, and
  // between (read as 16 that overlap those before).
  for (int w : {1, 3, 15, 16, 17, 31, 63, 64, 65, 100, 127, 128, 129, 130, 191, 192, 200, 255,
                256, 257, 320, 383, 384, 385})
    for (bool small : {false, true})
      for (int strip : {5, 1000})
        for (int style = platform::bsSolid; style <= platform::bsDiagCross; ++style) {
          const auto brush = platform::TBrushStyle(style);
          SCOPED_TRACE("width " + std::to_string(w) + (small ? " 8-bit" : " full colour") +
                       " strips of " + std::to_string(strip) + " brush " + std::to_string(style));
          std::vector<RunsSeed> seeds;
          const QImage base = PictureOf(w, BorderRowsOf(w, seeds));
          const int h = base.height();

          QImage want = base.copy();
          {
            platform::TCanvas canvas(&want);
            canvas.Brush = {kRunsPaint, brush};
            for (const RunsSeed& s : seeds)
              canvas.FloodFill(s.x, s.row, kRunsBorder, platform::fsBorder);
            canvas.Release();
          }

          QImage picture = small ? SmallOf(base) : base.copy();
          tarrow::TSliceFills fills(h, w);
          fills.StartCapture(0);
          for (int first = 0; first < h; first += strip) {
            QImage rows = picture.copy(0, first, w, std::min(strip, h - first));
            if (small)
              rows.setColorTable(picture.colorTable());
            platform::TCanvas canvas(&rows);
            canvas.Brush = {kRunsPaint, brush};
            fills.BeginSlice(first == 0);
            for (const RunsSeed& s : seeds)
              fills.Fill(canvas, first, s.x, s.row, kRunsBorder);
            fills.EndFills(canvas, first);
            canvas.Release();
          }
          fills.SolveCapture();
          ASSERT_EQ(fills.Regions(), 1);

          // Painted strip by strip, as pages are: a brush's pattern follows
          // the column's rows.
          int differing = 0;
          for (int first = 0; first < h; first += strip) {
            QImage got = base.copy(0, first, w, std::min(strip, h - first));
            platform::TCanvas canvas(&got);
            fills.BeginSlice();
            fills.EndFills(canvas, first);
            canvas.Release();
            for (int y = 0; y < got.height(); ++y)
              for (int x = 0; x < w; ++x)
                differing += (got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, first + y) & 0xFFFFFF);
          }
          EXPECT_EQ(differing, 0);
        }
}
