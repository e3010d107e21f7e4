// The palette's pictures, drawn rather than loaded so that the palette
// never shows a gap for a missing file.
#include "editor/windows/PaletteIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

// Paints a 24 by 24 pixel icon on a transparent pixmap, choosing the drawing by an if-else chain
// over the trimmed caption. Box and Curve are the shapes shared between branches. Both leave their
// pen and brush set on the painter, as does each drawing step, so a branch has to set whatever it
// needs next and can't count on defaults.
constexpr int kSize = 24;

// Callers pass half-pixel edges because a 1 pixel pen centred on x.5 covers exactly one pixel
// column under antialiasing. QRectF(2.5, 3.5, 19, 17) thus leaves an inside of x 3 to 21 and y 4
// to 20, which the whole-number fillRect calls fill without touching the outline.
void Box(QPainter& p, const QRectF& r, const QColor& fill) {
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(fill);
  p.drawRect(r);
}

// Joins 19 points into one full sine wave, since 6.3 is about two pi. It runs from 3 to 21 along
// its axis and swings 4 pixels either side of 12.
void Curve(QPainter& p, bool vertical, const QColor& c) {
  QPainterPath path;
  for (int k = 0; k <= 18; ++k) {
    const double a = k / 18.0;
    const double wave = 4 * std::sin(a * 6.3);
    const QPointF pt = vertical ? QPointF(12 + wave, 3 + a * 18) : QPointF(3 + a * 18, 12 + wave);
    // The first point must be a moveTo: a lineTo on an empty path would start from (0, 0) and add
    // a stray stroke.
    k == 0 ? path.moveTo(pt) : path.lineTo(pt);
  }
  // drawPath also fills, and Box has left its fill colour in the brush; without this the bends of
  // the wave would be filled in.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c, 1.6));
  p.drawPath(path);
}

} // namespace

// The comparison is exact and case-sensitive, so a literal here must match the caller's caption
// letter for letter, odd spellings included, or the item falls through to the plain box.
QIcon PaletteIcon(const QString& caption) {
  QPixmap pm(kSize, kSize);
  // A new pixmap has undefined contents, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QString c = caption.trimmed();
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  if (c == QLatin1String("Frame")) {
    Box(p, QRectF(2.5, 3.5, 19, 17), QColor(0xF0, 0xF0, 0xF0));
    p.fillRect(QRectF(3, 4, 18, 5), QColor(0x80, 0, 0));
  } else if (c == QLatin1String("Lithology Header")) {
    const QColor tiles[] = {QColor(0xF5, 0xDE, 0x9B), QColor(0xB0, 0xC4, 0xDE), QColor(0xC8, 0xA0, 0xC8),
                            QColor(0xD8, 0xC0, 0x90)};
    // k % 2 is the column and k / 2 the row: k = 3 puts its tile at (12.5, 12.5).
    for (int k = 0; k < 4; ++k)
      Box(p, QRectF(2.5 + (k % 2) * 10, 2.5 + (k / 2) * 10, 8, 8), tiles[k]);
  } else if (c == QLatin1String("Picture")) {
    Box(p, QRectF(2.5, 4.5, 19, 15), QColor(0xCC, 0xE8, 0xFF));
    QPainterPath hill;
    hill.moveTo(3, 19);
    hill.lineTo(9, 10);
    hill.lineTo(13, 15);
    hill.lineTo(16, 12);
    hill.lineTo(21, 19);
    hill.closeSubpath();
    p.fillPath(hill, QColor(0x2E, 0x7D, 0x32));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(17, 8), 2, 2);
  } else if (c == QLatin1String("Parameter Box") || c == QLatin1String("Value Box")) {
    Box(p, QRectF(1.5, 5.5, 21, 13), Qt::white);
    p.setPen(c == QLatin1String("Value Box") ? Qt::blue : Qt::black);
    p.drawText(QRectF(2, 6, 20, 12), Qt::AlignCenter,
               c == QLatin1String("Value Box") ? QStringLiteral("0.0") : QStringLiteral("ab"));
  } else if (c == QLatin1String("Label")) {
    // The painter holds its own copy of the font, so a changed size counts only after setFont is
    // called again.
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("A"));
  } else if (c == QLatin1String("Data Table")) {
    Box(p, QRectF(2.5, 3.5, 19, 17), Qt::white);
    p.fillRect(QRectF(3, 4, 18, 4), QColor(0xD0, 0xD0, 0xD0));
    p.setPen(QColor(0x80, 0x80, 0x80));
    // Row lines fall at 8, 12 and 16, the first right under the grey strip; column lines fall at 9
    // and 15.
    for (int y = 8; y < 20; y += 4)
      p.drawLine(QPointF(3, y + 0.5), QPointF(21, y + 0.5));
    for (int x = 9; x < 21; x += 6)
      p.drawLine(QPointF(x + 0.5, 4), QPointF(x + 0.5, 20));
  } else if (c == QLatin1String("Comment Box")) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2.5, 3.5, 19, 13), 3, 3);
    bubble.moveTo(7, 16.5);
    bubble.lineTo(6, 21);
    bubble.lineTo(11, 16.5);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0xFF, 0xF8, 0xC0));
    // simplified() merges the rounded box and the tail into one outline, so no border line runs
    // between them.
    p.drawPath(bubble.simplified());
    for (int y = 7; y <= 13; y += 3)
      p.drawLine(QPointF(6, y), QPointF(18, y));
  } else if (c == QLatin1String("Analouge Guage")) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
    p.setPen(QPen(Qt::red, 1.8));
    p.drawLine(QPointF(12, 12), QPointF(17, 6));
  } else if (c == QLatin1String("Linear Guage")) {
    Box(p, QRectF(8.5, 2.5, 7, 19), Qt::white);
    p.fillRect(QRectF(9, 11, 6, 10), QColor(0x1E, 0x88, 0xE5));
    p.setPen(Qt::black);
    for (int y = 4; y < 21; y += 4)
      p.drawLine(QPointF(16, y), QPointF(19, y));
  } else if (c == QLatin1String("Tank")) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRoundedRect(QRectF(5.5, 2.5, 13, 19), 4, 4);
    p.setBrush(QColor(0x43, 0xA0, 0x47));
    // Shares the left edge, width and bottom (21.5) of the outer shape, so the contents fit its
    // rounded lower corners.
    p.drawRoundedRect(QRectF(5.5, 11.5, 13, 10), 4, 4);
  } else if (c == QLatin1String("Time Based Graph") || c == QLatin1String("Depth Based Graph")) {
    Box(p, QRectF(2.5, 2.5, 19, 19), Qt::white);
    const bool depth = c.startsWith(QLatin1String("Depth"));
    Curve(p, true, depth ? QColor(0x8E, 0x24, 0xAA) : QColor(0xE5, 0x39, 0x35));
    f.setPixelSize(7);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(3, 3, 8, 8), Qt::AlignCenter, depth ? QStringLiteral("D") : QStringLiteral("T"));
  } else if (c == QLatin1String("Lithology")) {
    const QColor beds[] = {QColor(0xF5, 0xDE, 0x9B), QColor(0x90, 0x90, 0x90), QColor(0xB0, 0xC4, 0xDE),
                           QColor(0xD8, 0xC0, 0x90)};
    // Each bed is 5 high and starts on the bottom edge of the one before, so neighbours share one
    // border line.
    for (int k = 0; k < 4; ++k)
      Box(p, QRectF(6.5, 2.5 + k * 5, 11, 5), beds[k]);
  } else if (c == QLatin1String("ScrollBox")) {
    Box(p, QRectF(2.5, 2.5, 19, 19), Qt::white);
    p.fillRect(QRectF(17, 3, 4, 18), QColor(0xC0, 0xC0, 0xC0));
    p.fillRect(QRectF(17.5, 6, 3, 6), QColor(0x60, 0x60, 0x60));
    Curve(p, true, QColor(0x1E, 0x88, 0xE5));
  } else {
    Box(p, QRectF(4.5, 4.5, 15, 15), Qt::white);
  }
  // Painting has to end before the icon takes the pixmap; the painter would otherwise still be
  // active on it.
  p.end();
  return QIcon(pm);
}
