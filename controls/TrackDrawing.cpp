/*
 * Turns stored style numbers into brush and pen styles, enlarges picture buffers and paints the
 * rectangle laid over the tracks. Both style lookups check the range before casting, so a stray
 * number draws solid. The shape's setters store values and request a repaint; paintEvent reads
 * them later.
 */
#include "controls/TrackDrawing.h"

#include "common/ErrorLog.h"

#include <QPainter>

#include <cstdlib>

namespace trackdraw {

platform::TBrushStyle HatcheringBrushStyle(int hasheringStyle) {
  if (hasheringStyle < platform::bsSolid || hasheringStyle > platform::bsDiagCross)
    return platform::bsSolid;
  return static_cast<platform::TBrushStyle>(hasheringStyle);
}

platform::TPenStyle CurvePenStyle(int curveStyle) {
  if (curveStyle < 0 || curveStyle > 4)
    return platform::psSolid;
  return static_cast<platform::TPenStyle>(curveStyle);
}

QImage GrownImage(const QImage& picture, int w, int h, TColor fill) {
  QImage grown(w, h, QImage::Format_RGB32);
  grown.fill(platform::TColorToQColor(fill));
  if (!picture.isNull()) {
    // The painter lives in this inner block so that it has let go of grown before the image is
    // returned.
    QPainter p(&grown);
    p.drawImage(0, 0, picture);
  }
  return grown;
}

TTrackShape::TTrackShape(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TTrackShape::SetPen(TColor color, int width) {
  m_color = color;
  m_width = width < 1 ? 1 : width;
  update();
}

void TTrackShape::SetFilled(bool filled) {
  m_filled = filled;
  update();
}

void TTrackShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor c = platform::TColorToQColor(m_color);
  const QRect r = rect();
  // A shape no thicker than its pen has no inside to leave open: with a pen of 3, a height of 3 is
  // filled whole.
  if (m_filled || r.height() <= m_width || r.width() <= m_width) {
    p.fillRect(r, c);
    return;
  }
  // Outline drawn inside the shape, m_width pixels thick.
  p.fillRect(QRect(0, 0, r.width(), m_width), c);
  p.fillRect(QRect(0, r.height() - m_width, r.width(), m_width), c);
  p.fillRect(QRect(0, 0, m_width, r.height()), c);
  p.fillRect(QRect(r.width() - m_width, 0, m_width, r.height()), c);
}

} // namespace trackdraw
