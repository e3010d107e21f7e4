#include "controls/instruments/AnalogGauge.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace instruments {

using platform::TColorToQColor;

namespace {

QPointF Polar(QPointF c, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
}

QRectF CenteredSquare(const QRectF& r) {
  const double s = std::min(r.width(), r.height());
  return QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
}

} // namespace

TAnalogGauge::TAnalogGauge(QWidget* parent) : TGauge(parent) {}

void TAnalogGauge::SetBorderShape(TBorderShape s) {
  m_shape = s;
  update();
}

int TAnalogGauge::AddAdditionalCaption(const QString& text, const TInstrumentFont& font) {
  m_extra.push_back({text, font});
  update();
  return AdditionalCaptionCount() - 1;
}

QString TAnalogGauge::AdditionalCaptionText(int index) const {
  return ValidIndex(index) ? m_extra[index].Text : QString();
}

void TAnalogGauge::SetAdditionalCaptionText(int index, const QString& text) {
  // The unit comes again with every pass.
  if (!ValidIndex(index) || m_extra[index].Text == text)
    return;
  m_extra[index].Text = text;
  update();
}

TInstrumentFont TAnalogGauge::AdditionalCaptionFont(int index) const {
  return ValidIndex(index) ? m_extra[index].Font : TInstrumentFont();
}

void TAnalogGauge::SetAdditionalCaptionFont(int index, const TInstrumentFont& font) {
  if (!ValidIndex(index))
    return;
  m_extra[index].Font = font;
  update();
}

QRectF TAnalogGauge::DialFace() const {
  const QRectF face = FaceRect();
  return m_shape == TBorderShape::Circle ? CenteredSquare(face) : face;
}

double TAnalogGauge::AngleOf(double v) const {
  return kStartAngle - kSweep * ScaleFraction(v, Minimum(), Maximum());
}

QPolygonF TAnalogGauge::NeedleOf(const QRectF& face, double v) const {
  const QPointF c = face.center();
  const double R = RadiusOf(face);
  const double a = AngleOf(v);
  const double half = std::max(1.0, R * 0.045);
  QPolygonF needle;
  needle << Polar(c, R * 0.86, a) << Polar(c, half, a + 90) << Polar(c, R * 0.12, a + 180)
         << Polar(c, half, a - 90);
  return needle;
}

QRect TAnalogGauge::ValueRect(double from, double to) const {
  const QRectF face = DialFace();
  if (width() < 4 || height() < 4 || face.width() < 2 || face.height() < 2)
    return rect();
  const QPointF c = face.center();
  const double hub = RadiusOf(face) * 0.085;
  const QRectF moved = NeedleOf(face, from).boundingRect() | NeedleOf(face, to).boundingRect() |
                       QRectF(c.x() - hub, c.y() - hub, 2 * hub, 2 * hub);
  // The antialiased edge reaches a pixel past the outline; the margin is
  // the one paintEvent asks for the needle.
  return moved.adjusted(-3, -3, 3, 3).toAlignedRect() & rect();
}

void TAnalogGauge::paintEvent(QPaintEvent* event) {
  const QRegion& exposed = event->region();
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  PaintBackground(p);
  if (width() < 4 || height() < 4)
    return;

  const bool round = m_shape == TBorderShape::Circle;
  const double bw = BevelWidth();
  QRectF outer = round ? CenteredSquare(QRectF(rect())) : QRectF(rect());
  DrawBevel(p, outer, bw, OuterBevel(), round);
  if (OuterBevel() != TBevelStyle::None)
    outer.adjust(bw, bw, -bw, -bw);
  DrawBevel(p, outer, bw, InnerBevel(), round);
  const QRectF face = DialFace();
  if (face.width() < 2 || face.height() < 2)
    return;

  // Face and its border line.
  const double side = std::min(face.width(), face.height());
  const double lw = std::max(1.0, std::round(side * 0.01));
  p.setPen(QPen(TColorToQColor(BorderColor()), lw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(TColorToQColor(Color()));
  const QRectF line = face.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
  if (round)
    p.drawEllipse(line);
  else
    p.drawRect(line);

  const QPointF c = face.center();
  const double R = RadiusOf(face);
  auto angleOf = [&](double v) { return AngleOf(v); };

  // Ticks on the rim, labels inside them; wide labels ask for fewer ticks
  // so that neighbours do not overlap along the arc.
  QFont lf(QStringLiteral("Tahoma"));
  lf.setPixelSize(std::max(6, static_cast<int>(R * 0.13)));
  lf.setStyleStrategy(QFont::PreferAntialias);
  TTextWidths labelWidths(lf);
  const QFontMetricsF& lfm = labelWidths.Metrics();
  const bool labels = R >= 20;
  const double arc = R * 0.66 * kSweep * std::numbers::pi / 180.0;
  int divisions = R >= 60 ? 10 : R >= 30 ? 5 : 2;
  TScaleTicks ticks = MakeTicks(Minimum(), Maximum(), divisions);
  // Each label's text and width, measured once for the fit and the drawing.
  std::vector<std::pair<QString, double>> texts;
  auto measure = [&] { return labelWidths.Labels(ticks, texts); };
  if (labels) {
    const double widest = measure();
    if (widest + 4 > arc / divisions) {
      divisions = std::clamp(static_cast<int>(arc / (widest + 4)), 1, divisions);
      ticks = MakeTicks(Minimum(), Maximum(), divisions);
      measure();
    }
  }
  // A tick's line, where it shows: its ends grown by half the pen and the
  // pixel antialiasing may touch.
  auto tick = [&](double v, double from, double pen) {
    const QPointF a = Polar(c, R * from, angleOf(v)), b = Polar(c, R * 0.98, angleOf(v));
    if (Shows(exposed, QRectF(a, b), pen / 2 + 2))
      p.drawLine(a, b);
  };
  const double minorPen = std::max(1.0, R * 0.012), majorPen = std::max(1.0, R * 0.025);
  p.setPen(QPen(TColorToQColor(MinorTicksColor()), minorPen, Qt::SolidLine, Qt::FlatCap));
  for (double v : ticks.Minor)
    tick(v, 0.90, minorPen);
  p.setPen(QPen(TColorToQColor(MajorTicksColor()), majorPen, Qt::SolidLine, Qt::FlatCap));
  for (double v : ticks.Major)
    tick(v, 0.82, majorPen);
  if (labels) {
    p.setFont(lf);
    p.setPen(TColorToQColor(LabelsColor()));
    const double h = lfm.height();
    for (size_t i = 0; i < ticks.Major.size(); ++i) {
      const auto& [text, w] = texts[i];
      const QPointF at = Polar(c, R * 0.66, angleOf(ticks.Major[i]));
      const QRectF box(at.x() - w / 2 - 2, at.y() - h / 2, w + 4, h);
      // Glyphs may reach past their box by a little: a line's height is room.
      if (Shows(exposed, box, h))
        p.drawText(box, Qt::AlignCenter, text);
    }
  }

  // Captions under the hub, main caption first.
  double y = c.y() + R * 0.28;
  auto caption = [&](const QString& text, const TInstrumentFont& f) {
    const QFont qf = CaptionQFont(f);
    const double h = QFontMetricsF(qf).height();
    // Text that does not fit its box is clipped to it; text that does
    // reaches past it by a little at most: a line's height is room.
    const QRectF box(face.left(), y, face.width(), h);
    if (!text.isEmpty() && Shows(exposed, box, h)) {
      p.setFont(qf);
      p.setPen(TColorToQColor(f.Color));
      p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    y += h;
  };
  caption(CaptionText(), CaptionFont());
  for (int i = 0; i < AdditionalCaptionCount(); ++i)
    caption(AdditionalCaptionText(i), AdditionalCaptionFont(i));

  // Needle with a short tail, and the hub over its root.
  const QPolygonF needle = NeedleOf(face, Value());
  const QColor hand = TColorToQColor(HandColor());
  p.setPen(Qt::NoPen);
  p.setBrush(hand);
  if (Shows(exposed, needle.boundingRect(), 2))
    p.drawPolygon(needle);
  const double hub = R * 0.085;
  if (Shows(exposed, QRectF(c.x() - hub, c.y() - hub, 2 * hub, 2 * hub), 2))
    p.drawEllipse(c, hub, hub);

  const QRectF gloss(c.x() - R * 0.85, c.y() - R * 0.95, R * 1.7, R * 1.1);
  if (GlassVisible() && Shows(exposed, gloss, 2)) {
    QLinearGradient g(gloss.topLeft(), gloss.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 120));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(g);
    p.drawEllipse(gloss);
  }
}

} // namespace instruments
