#pragma once
// A column's pages against the column drawn in one piece: each page's rows
// of the column must be the whole column's rows, pixel for pixel.
#include "TarrowRig.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstring>
#include <vector>

namespace tarrowrig {

// Rows of a picture as a picture of their own, without a copy: a page is
// 2400 by 3300 pixels, and fresh memory of that size costs the checked
// build more than comparing it.
inline QImage RowsOf(const QImage& image, int left, int top, int width, int rows) {
  const int depth = image.depth() / 8;
  return QImage(image.constScanLine(top) + left * depth, width, rows, image.bytesPerLine(),
                image.format());
}

// Pixels that differ between two pictures of one size (all when the sizes
// differ).
inline int Differing(const QImage& x, const QImage& y) {
  if (x.size() != y.size())
    return x.width() * x.height();
  if (x.format() != QImage::Format_RGB32 || y.format() != QImage::Format_RGB32)
    return Differing(x.convertToFormat(QImage::Format_RGB32), y.convertToFormat(QImage::Format_RGB32));
  int n = 0;
  for (int r = 0; r < x.height(); ++r) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
    // Rows of equal bytes hold equal colours; only the others are counted.
    if (std::memcmp(p, q, size_t(x.width()) * sizeof(QRgb)) == 0)
      continue;
    for (int c = 0; c < x.width(); ++c)
      n += (p[c] & 0xFFFFFF) != (q[c] & 0xFFFFFF);
  }
  return n;
}

// What a comparison saw: the column drawn whole, and per page the rows of
// it that page holds (SourceTop, Rows).
struct SlicesSeen {
  QImage whole;
  std::vector<tarrow::Slice> slices;
};

// Composes list on pages of metrics (the caller checks the error log) and
// expects every page's rows of column id to be those of the column drawn
// whole (zero tolerance). A page that differs is saved as artefacts named
// after name: the page's rows, the whole column's and where they differ, in
// red.
inline SlicesSeen ComparePages(tarrow::PrintJobList& list, int id, const tarrow::PageMetrics& metrics,
                               const QString& name) {
  SlicesSeen seen;
  tarrow::TPageComposer composer;
  composer.BuildPages(list, metrics);
  const auto place = composer.Places.value(id);
  seen.whole = composer.ColumnWhole(id);
  EXPECT_EQ(seen.whole.height(), place.BodyHeight);
  if (seen.whole.height() != place.BodyHeight)
    return seen;
  seen.slices = tarrow::SliceSchedule(place.BodyHeight, place.FirstBody.top(), metrics.Height);
  EXPECT_EQ(int(seen.slices.size()), composer.PageCount());
  for (const tarrow::Slice& s : seen.slices) {
    const QImage page = composer.Page(s.PageIndex);
    const bool inside = QRect(0, 0, page.width(), page.height())
                            .contains(QRect(place.Header.left(), s.TargetTop, place.Header.width(), s.Rows)) &&
                        s.SourceTop + s.Rows <= seen.whole.height();
    EXPECT_TRUE(inside) << "page " << s.PageIndex + 1;
    if (!inside)
      continue;
    const QImage onPage = RowsOf(page, place.Header.left(), s.TargetTop, place.Header.width(), s.Rows);
    const QImage want = RowsOf(seen.whole, 0, s.SourceTop, seen.whole.width(), s.Rows);
    const int differing = Differing(onPage, want);
    EXPECT_EQ(differing, 0) << "page " << s.PageIndex + 1;
    if (differing == 0)
      continue;
    const QString file = QStringLiteral("tarrow-slice-%1-page%2")
                             .arg(QString(name).replace(' ', '-'))
                             .arg(s.PageIndex + 1);
    pixels::SaveArtefact(onPage, file + QStringLiteral(".png"));
    pixels::SaveArtefact(want, file + QStringLiteral("-whole.png"));
    QImage where = want.convertToFormat(QImage::Format_RGB32);
    const QImage got = onPage.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < where.height(); ++y)
      for (int x = 0; x < where.width(); ++x)
        if ((where.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF))
          where.setPixel(x, y, qRgb(255, 0, 0));
    pixels::SaveArtefact(where, file + QStringLiteral("-where.png"));
  }
  return seen;
}

// Whether any pixel of image is colour: a column that shows none of what
// it should draw compares equal to nothing.
inline bool ShowsColour(const QImage& image, TColor colour) {
  const QRgb want = pixels::Rgb(colour);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == want)
        return true;
  }
  return false;
}

} // namespace tarrowrig
