/*
 * Counts, locates, compares and saves the pixels of images for test checks. Counting and bounding
 * first convert to 32-bit RGB, so that each scan line can be read as an array of colours;
 * comparing works on the images' stored format. No state is kept between calls.
 */
#include "support/Pixels.h"

#include "support/TestEnv.h"

#include <cstring>

namespace pixels {

int Count(const QImage& image, uint32_t rgb, QRect rect) {
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  if (rect.isNull())
    rect = img.rect();
  // Clipping keeps the scan-line reads inside the image; a rect wholly outside it becomes empty
  // and the count is 0.
  rect = rect.intersected(img.rect());
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = rect.left(); x <= rect.right(); ++x)
      if ((line[x] & 0xFFFFFF) == (rgb & 0xFFFFFF))
        ++n;
  }
  return n;
}

bool SamePicture(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format())
    return false;
  if (a.depth() < 8 || (a.format() != QImage::Format_Indexed8 && a.depth() != 32))
    return a == b;
  const bool oneTable = a.colorTable() == b.colorTable();
  // The pixels' own bytes without the line's padding: an indexed row 5 pixels wide is compared
  // over 5 bytes, though its line takes 8.
  const size_t rowBytes = size_t(a.width()) * size_t(a.depth() / 8);
  for (int y = 0; y < a.height(); ++y) {
    if (oneTable && std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) == 0)
      continue;
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return false;
  }
  return true;
}

QRect BoundingBox(const QImage& image, uint32_t rgb) {
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  // The box starts inverted, so the first match sets all four edges, and x1 still at -1 means
  // there was none.
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (rgb & 0xFFFFFF)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  }
  if (x1 < 0)
    return QRect();
  return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

uint32_t At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

void SaveArtefact(const QImage& image, const QString& name) {
  image.save(testenv::ArtefactPath(name.endsWith(QLatin1String(".png")) ? name : name + ".png"));
}

} // namespace pixels
