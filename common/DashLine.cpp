/*
 * Draws patterned lines by handing WalkDashLine a different dot function for each case: writing
 * pixels straight into the image for a width of 1, collecting points for a wide pen, or doing
 * nothing when there is no image or a wide line lies outside it. Every path still walks the whole
 * line, so the returned phase is the same whatever was painted.
 */
#include "common/DashLine.h"

#include <QPainter>
#include <QVector>

#include <algorithm>

namespace {
const unsigned char kSolid[] = {1, 1};
// One entry lasts as many pixels as the pen is wide, since the phase advances by 1 / width: at
// width 2 this dash paints 10 pixels and skips 6.
const unsigned char kDash[] = {1, 1, 1, 1, 1, 0, 0, 0};
const unsigned char kDot[] = {1, 0, 0};
const unsigned char kDashDot[] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0};
const unsigned char kDashDotDot[] = {1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0};

float DrawDots(platform::TCanvas& canvas, int style, float phase, float x1, float y1, float x2,
               float y2) {
  canvas.Pen.Style = platform::psSolid;
  const int width = canvas.Pen.Width < 1 ? 1 : canvas.Pen.Width;
  QImage* image = canvas.Image();
  if (!image || image->isNull())
    return WalkDashLine(style, phase, x1, y1, x2, y2, width, [](int, int) {});
  if (width == 1) {
    canvas.Release();
    const int w = image->width(), h = image->height();
    if (image->format() == QImage::Format_Indexed8) {
      const uchar index = uchar(canvas.Q(canvas.Pen.Color).red());
      return WalkDashLine(style, phase, x1, y1, x2, y2, width, [&](int x, int y) {
        // The walk does not clip, so points beside the image do arrive here and must not reach
        // scanLine.
        if (x >= 0 && y >= 0 && x < w && y < h)
          image->scanLine(y)[x] = index;
      });
    }
    // Any format but Indexed8 is written as QRgb, so its pixels must be 32 bits wide.
    const QRgb rgb = platform::TColorToQRgb(canvas.Pen.Color);
    return WalkDashLine(style, phase, x1, y1, x2, y2, width, [&](int x, int y) {
      if (x >= 0 && y >= 0 && x < w && y < h)
        reinterpret_cast<QRgb*>(image->scanLine(y))[x] = rgb;
    });
  }
  // A wide pen paints each dot as a round spot of its width, as a
  // zero-length line of that pen does. A line whose spots all lie beside
  // the picture only moves the pattern on.
  if (std::max(x1, x2) + float(width) + 2 < 0 || std::max(y1, y2) + float(width) + 2 < 0 ||
      std::min(x1, x2) - float(width) - 2 >= float(image->width()) ||
      std::min(y1, y2) - float(width) - 2 >= float(image->height()))
    return WalkDashLine(style, phase, x1, y1, x2, y2, width, [](int, int) {});
  QVector<QPoint> dots;
  const float out = WalkDashLine(style, phase, x1, y1, x2, y2, width,
                                 [&](int x, int y) { dots.append(QPoint(x, y)); });
  if (!dots.isEmpty()) {
    QPainter* p = canvas.Painter();
    QPen pen(canvas.Q(canvas.Pen.Color));
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    p->setPen(pen);
    p->drawPoints(dots.constData(), static_cast<int>(dots.size()));
  }
  return out;
}
} // namespace

// The lengths must match the arrays, because the walk indexes up to length - 1 before it wraps to
// 0.
DashPattern GetDashPattern(int style) {
  switch (style) {
    case 1: return {kDash, 8};
    case 2: return {kDot, 3};
    case 3: return {kDashDot, 11};
    case 4: return {kDashDotDot, 11};
    default: return {kSolid, 2};
  }
}

void DrawDashLine(platform::TCanvas& canvas, int style, float* phase, float x1, float y1, float x2,
                  float y2) {
  // Without a phase the pattern starts at its first entry and the end phase is dropped.
  float local = phase ? *phase : 0.0f;
  local = DrawDots(canvas, style, local, x1, y1, x2, y2);
  if (phase)
    *phase = local;
}

void DrawDashLineFromPhase(platform::TCanvas& canvas, int style, float x1, float y1, float x2,
                           float y2, float phase) {
  DrawDots(canvas, style, phase, x1, y1, x2, y2);
}
