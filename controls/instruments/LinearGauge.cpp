#include "controls/instruments/LinearGauge.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace instruments {

using platform::TColorToQColor;

TLinearGauge::TLinearGauge(QWidget* parent) : TGauge(parent) {}

void TLinearGauge::SetRotationAngle(int degrees) {
  if (degrees != 0 && degrees != 90)
    return;
  m_rotation = degrees;
  update();
}

void TLinearGauge::paintEvent(QPaintEvent* event) {
  const QRegion& exposed = event->region();
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  PaintBackground(p);
  if (width() < 4 || height() < 4)
    return;

  const double bw = BevelWidth();
  QRectF outer = QRectF(rect());
  DrawBevel(p, outer, bw, OuterBevel(), false);
  if (OuterBevel() != TBevelStyle::None)
    outer.adjust(bw, bw, -bw, -bw);
  DrawBevel(p, outer, bw, InnerBevel(), false);
  const QRectF face = FaceRect();
  if (face.width() < 2 || face.height() < 2)
    return;

  const double side = std::min(face.width(), face.height());
  const double lw = std::max(1.0, std::round(side * 0.02));
  p.setPen(QPen(TColorToQColor(BorderColor()), lw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(TColorToQColor(Color()));
  p.drawRect(face.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2));

  const bool horizontal = m_rotation == 90;
  const double pad = std::max(2.0, side * 0.06);
  QRectF area = face.adjusted(pad, pad, -pad, -pad);

  // Caption band across the top.
  if (!CaptionText().isEmpty()) {
    const QFont qf = CaptionQFont(CaptionFont());
    const QFontMetricsF fm(qf);
    const double h = std::min(fm.height(), area.height() / 2);
    // Text that does not fit its box is clipped to it; text that does
    // reaches past it by a little at most: a line's height is room.
    const QRectF box(area.left(), area.top(), area.width(), h);
    if (Shows(exposed, box, fm.height())) {
      p.setFont(qf);
      p.setPen(TColorToQColor(CaptionFont().Color));
      p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, CaptionText());
    }
    area.setTop(area.top() + h + pad / 2);
  }
  if (area.width() < 2 || area.height() < 2)
    return;

  const double length = horizontal ? area.width() : area.height();
  const double breadth = horizontal ? area.height() : area.width();
  QFont lf(QStringLiteral("Tahoma"));
  lf.setPixelSize(std::clamp(static_cast<int>(side * 0.12), 6, 40));
  lf.setStyleStrategy(QFont::PreferAntialias);
  TTextWidths labelWidths(lf);
  const double lh = labelWidths.Metrics().height();
  const bool labels = breadth >= 30;
  // Each label's text and width, measured once for the fit and the drawing.
  std::vector<std::pair<QString, double>> texts;
  auto widestOf = [&](const TScaleTicks& t) {
    if (!labels) {
      texts.clear();
      return 0.0;
    }
    return labelWidths.Labels(t, texts);
  };
  int divisions = std::clamp(static_cast<int>(length / 30), 1, 10);
  TScaleTicks ticks = MakeTicks(Minimum(), Maximum(), divisions);
  double widest = widestOf(ticks);
  // Lying down, wide labels ask for fewer ticks so that they do not overlap.
  if (horizontal && widest + 8 > length / std::max(1, divisions)) {
    divisions = std::clamp(static_cast<int>(length / (widest + 8)), 1, 10);
    ticks = MakeTicks(Minimum(), Maximum(), divisions);
    widest = widestOf(ticks);
  }

  // Ends of the scale leave room for half a label.
  const double endPad = std::min(length / 4, labels ? (horizontal ? widest / 2 : lh / 2) : 1.0);
  const double start = horizontal ? area.left() + endPad : area.bottom() - endPad;
  const double end = horizontal ? area.right() - endPad : area.top() + endPad;
  const double b0 = horizontal ? area.top() : area.left();
  // A point at fraction f along the scale, b pixels across from the pointer side.
  auto at = [&](double f, double b) {
    const double l = start + (end - start) * f;
    return horizontal ? QPointF(l, b0 + b) : QPointF(b0 + b, l);
  };
  auto frac = [&](double v) { return ScaleFraction(v, Minimum(), Maximum()); };

  p.save();
  p.setClipRect(face);
  const double lineB = breadth * 0.34;
  p.setPen(QPen(TColorToQColor(MajorTicksColor()), std::max(1.0, side * 0.015)));
  p.drawLine(at(0, lineB), at(1, lineB));
  // A tick's line, where it shows: its ends grown by half the pen and the
  // pixel antialiasing may touch.
  auto tick = [&](double v, double length, double pen) {
    const QPointF a = at(frac(v), lineB), b = at(frac(v), lineB + breadth * length);
    if (Shows(exposed, QRectF(a, b), pen / 2 + 2))
      p.drawLine(a, b);
  };
  const double minorPen = std::max(1.0, side * 0.012), majorPen = std::max(1.0, side * 0.02);
  p.setPen(QPen(TColorToQColor(MinorTicksColor()), minorPen, Qt::SolidLine, Qt::FlatCap));
  for (double v : ticks.Minor)
    tick(v, 0.10, minorPen);
  p.setPen(QPen(TColorToQColor(MajorTicksColor()), majorPen, Qt::SolidLine, Qt::FlatCap));
  for (double v : ticks.Major)
    tick(v, 0.18, majorPen);
  if (labels) {
    p.setFont(lf);
    p.setPen(TColorToQColor(LabelsColor()));
    for (size_t i = 0; i < ticks.Major.size(); ++i) {
      const auto& [text, w] = texts[i];
      const QPointF anchor = at(frac(ticks.Major[i]), lineB + breadth * 0.24);
      const QRectF box = horizontal ? QRectF(anchor.x() - w / 2 - 1, anchor.y(), w + 2, lh)
                                    : QRectF(anchor.x(), anchor.y() - lh / 2, w + 2, lh);
      // Glyphs may reach past their box by a little: a line's height is room.
      if (Shows(exposed, box, lh))
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    }
  }

  // Pointer: a triangle whose tip touches the scale line at the value.
  const double f = frac(Value());
  const double pw = std::max(4.0, std::min(breadth * 0.28, length * 0.2));
  const QPointF tip = at(f, lineB - 1);
  const QPointF back = at(f, lineB - 1 - pw);
  const QPointF across = horizontal ? QPointF(pw * 0.5, 0) : QPointF(0, pw * 0.5);
  QPolygonF pointer;
  pointer << tip << back + across << back - across;
  p.setPen(Qt::NoPen);
  p.setBrush(TColorToQColor(HandColor()));
  if (Shows(exposed, pointer.boundingRect(), 2))
    p.drawPolygon(pointer);
  p.restore();

  if (GlassVisible()) {
    const QRectF gloss = horizontal ? QRectF(face.left(), face.top(), face.width(), face.height() / 2)
                                    : QRectF(face.left(), face.top(), face.width() / 2, face.height());
    QLinearGradient g(gloss.topLeft(), horizontal ? gloss.bottomLeft() : gloss.topRight());
    g.setColorAt(0, QColor(255, 255, 255, 110));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(gloss, g);
  }
}

} // namespace instruments
