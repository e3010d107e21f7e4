/*
 * Supplies the scale arithmetic, font conversion, bevel drawing and stored state that the
 * instrument widgets paint from. MakeTicks turns a range into tick values, TTextWidths::Labels
 * turns those into measured texts, and ScaleFraction places a value along the same range. Setters
 * store a property and request a repaint; SetValue narrows that repaint through the virtual
 * ValueRect. FaceRect and the bevel width derive from the current widget size on each call, so a
 * resize needs no cached geometry refreshed.
 */
#include "controls/instruments/Instrument.h"

#include "platform/NumText.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace instruments {

// A missing name falls back to Tahoma, and a size that is not finite and positive to 8 points.
// Size 8 at scale 1 gives 8 * 96 / 72 = 10.67, rounded to 11 pixels.
QFont ToQFont(const TInstrumentFont& f, double scale) {
  QFont q(f.Name.isEmpty() ? QStringLiteral("Tahoma") : f.Name);
  double size = std::isfinite(f.Size) && f.Size > 0 ? f.Size : 8.0;
  if (std::isfinite(scale) && scale > 0)
    size *= scale;
  // Points at 96 dpi whatever the screen says; bounded so that a wild size
  // from a file cannot ask the font engine for glyphs of absurd size.
  const int px = static_cast<int>(std::lround(std::clamp(size * 96.0 / 72.0, 1.0, 2000.0)));
  q.setPixelSize(px);
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  q.setStrikeOut(f.StrikeOut);
  q.setStyleStrategy(QFont::PreferAntialias);
  return q;
}

double ScaleFraction(double v, double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max) || min == max || std::isnan(v))
    return 0;
  // A backwards range needs no special case because both differences change sign: v 25 on a scale
  // from 100 to 0 gives -75 / -100 = 0.75.
  const double f = (v - min) / (max - min);
  // An infinite value over a span that overflowed to infinity is NaN, which clamp would pass
  // through.
  if (std::isnan(f))
    return 0;
  return std::clamp(f, 0.0, 1.0);
}

namespace {

// Rounds the raw step up to a round one, so the span never needs more than the given divisions.
// Span 70 in 10 divisions: raw 7, magnitude 1, norm 7, so the step is 10 and 7 divisions result.
// Both arguments must be positive, which MakeTicks ensures.
double NiceStep(double span, int divisions) {
  const double raw = span / divisions;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / mag;
  double nice = 10;
  if (norm <= 1.0 + 1e-9)
    nice = 1;
  else if (norm <= 2.0 + 1e-9)
    nice = 2;
  else if (norm <= 2.5 + 1e-9)
    nice = 2.5;
  else if (norm <= 5.0 + 1e-9)
    nice = 5;
  return nice * mag;
}

// Finds the fewest decimals that show the step exactly, within a small tolerance: 2.5 fails at 0
// decimals, and 25 is whole at 1, so the answer is 1.
int DecimalsOf(double step) {
  for (int d = 0; d < 10; ++d) {
    const double scaled = step * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
      return d;
  }
  return 10;
}

// Multiples of step within [lo, hi], at most limit of them.
std::vector<double> Multiples(double lo, double hi, double step, int limit) {
  std::vector<double> out;
  const double eps = step * 1e-6;
  const double first = std::ceil((lo - eps) / step);
  for (int i = 0; i < limit; ++i) {
    // Multiplying afresh each time keeps rounding errors from adding up as repeated addition
    // would.
    double v = (first + i) * step;
    if (v > hi + eps)
      break;
    if (std::fabs(v) < eps)
      v = 0;  // no "-0" labels
    out.push_back(v);
  }
  return out;
}

} // namespace

// Ticks sit on multiples of the step, not on offsets from min, so a scale from 3 to 97 with step
// 10 starts its major ticks at 10. A range that is empty or not finite returns no ticks.
TScaleTicks MakeTicks(double min, double max, int maxMajor) {
  TScaleTicks t;
  const double lo = std::min(min, max), hi = std::max(min, max);
  const double span = hi - lo;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(span) || span <= 0)
    return t;
  maxMajor = std::clamp(maxMajor, 1, 20);
  const double step = NiceStep(span, maxMajor);
  // When the step is too small to change lo in double precision, neighbouring ticks would collapse
  // onto the same value.
  if (!std::isfinite(step) || step <= 0 || lo + step == lo)
    return t;
  t.Major = Multiples(lo, hi, step, 64);
  t.Decimals = DecimalsOf(step);
  const double minor = step / 5;
  for (double v : Multiples(lo, hi, minor, 64 * 5)) {
    // A whole quotient means a major tick already stands there, so just the four positions between
    // majors are kept.
    const double k = v / step;
    if (std::fabs(k - std::round(k)) > 1e-6)
      t.Minor.push_back(v);
  }
  return t;
}

QString TickLabel(double v, int decimals) { return platform::QFormatFixed(v, decimals); }

bool Shows(const QRegion& exposed, const QRectF& r, double margin) {
  const QRectF grown = r.normalized().adjusted(-margin, -margin, margin, margin);
  // Places no pixel can have (not finite, far beyond any widget) are left
  // to the painter, as before.
  constexpr double kFar = 1e6;
  // The negated comparison also catches NaN, and the early return keeps huge values out of the
  // integer conversion below.
  for (double v : {grown.left(), grown.top(), grown.right(), grown.bottom()})
    if (!(std::fabs(v) < kFar))
      return true;
  return exposed.intersects(grown.toAlignedRect());
}

TTextWidths::TTextWidths(const QFont& f) : m_metrics(f), m_widths(f.key()) {}

double TTextWidths::Width(const QString& text) {
  return m_widths.Width(text, [this](const QString& t) { return m_metrics.horizontalAdvance(t); });
}

// Entry i of texts belongs to ticks.Major[i], and callers index by that; after making new ticks
// they must call this again. No major ticks gives an empty list and 0.
double TTextWidths::Labels(const TScaleTicks& ticks,
                           std::vector<std::pair<QString, double>>& texts) {
  texts.clear();
  double widest = 0;
  for (double v : ticks.Major) {
    QString text = TickLabel(v, ticks.Decimals);
    const double w = Width(text);
    widest = std::max(widest, w);
    texts.emplace_back(std::move(text), w);
  }
  return widest;
}

void DrawBevel(QPainter& p, const QRectF& outer, double width, TBevelStyle style, bool round,
               double radius) {
  if (style == TBevelStyle::None || width <= 0 || outer.width() <= 2 * width ||
      outer.height() <= 2 * width)
    return;
  const QRectF inner = outer.adjusted(width, width, -width, -width);
  QPainterPath ring;
  if (round) {
    ring.addEllipse(outer);
    ring.addEllipse(inner);
  } else {
    ring.addRoundedRect(outer, radius, radius);
    ring.addRoundedRect(inner, std::max(0.0, radius - width), std::max(0.0, radius - width));
  }
  // The odd-even rule leaves the inner shape unfilled, since points there lie inside both
  // outlines.
  ring.setFillRule(Qt::OddEvenFill);
  QColor light(250, 250, 250), dark(90, 90, 90);
  if (style == TBevelStyle::Lowered)
    std::swap(light, dark);
  QLinearGradient g(outer.topLeft(), outer.bottomRight());
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.fillPath(ring, g);
}

// ---------------------------------------------------------------------------

TInstrument::TInstrument(QWidget* parent) : QWidget(parent) {
  // Opaque, the instrument fills all of itself (PaintBackground): what lies
  // under it is not painted there.
  setAttribute(Qt::WA_OpaquePaintEvent, !m_transparent);
}

void TInstrument::SetMinimum(double v) {
  m_min = v;
  update();
}

void TInstrument::SetMaximum(double v) {
  m_max = v;
  update();
}

void TInstrument::SetValue(double v) {
  if (v == m_value)
    return;
  // The old value is kept so that the repaint also covers the place the needle leaves.
  const double from = m_value;
  m_value = v;
  // A pass moves the needle: the face around it stays as it is.
  update(ValueRect(from, v));
}

QRect TInstrument::ValueRect(double, double) const { return rect(); }

void TInstrument::SetColor(TColor c) {
  // Each pass gives a gauge with an alarm record its colour again.
  if (c == m_color)
    return;
  m_color = c;
  update();
}

void TInstrument::SetBorderColor(TColor c) {
  m_borderColor = c;
  update();
}

void TInstrument::SetTransparent(bool on) {
  m_transparent = on;
  // The attribute promises Qt that painting covers the whole widget, which PaintBackground does
  // just when opaque, so the two must change together.
  setAttribute(Qt::WA_OpaquePaintEvent, !on);
  update();
}

void TInstrument::SetOuterBevel(TBevelStyle s) {
  m_outerBevel = s;
  update();
}

void TInstrument::SetInnerBevel(TBevelStyle s) {
  m_innerBevel = s;
  update();
}

void TInstrument::mousePressEvent(QMouseEvent* event) {
  emit MouseDown(this, event->button(), event->modifiers(), event->position().toPoint());
  // Accepting the event stops it from going on to the parent widget.
  event->accept();
}

void TInstrument::PaintBackground(QPainter& p) {
  if (!m_transparent)
    p.fillRect(rect(), palette().color(QPalette::Window));
}

double TInstrument::BevelWidth() const {
  return std::max(1.0, std::round(std::min(width(), height()) * 0.03));
}

// Each bevel present takes one width from every side: at 200 by 200 the width is 6, so both bevels
// leave a face of 188 by 188.
QRectF TInstrument::FaceRect() const {
  QRectF r = QRectF(rect());
  const double w = BevelWidth();
  if (m_outerBevel != TBevelStyle::None)
    r.adjust(w, w, -w, -w);
  if (m_innerBevel != TBevelStyle::None)
    r.adjust(w, w, -w, -w);
  // A widget too small for its bevels yields an empty rectangle at its centre instead of a
  // negative size.
  if (r.width() < 0 || r.height() < 0)
    return QRectF(r.center(), QSizeF(0, 0));
  return r;
}

// ---------------------------------------------------------------------------

TGauge::TGauge(QWidget* parent) : TInstrument(parent) {}

void TGauge::SetCaptionText(const QString& text) {
  m_caption = text;
  update();
}

void TGauge::SetCaptionFont(const TInstrumentFont& f) {
  m_captionFont = f;
  update();
}

void TGauge::SetCaptionFontProportional(bool on) {
  m_captionProportional = on;
  update();
}

void TGauge::SetHandColor(TColor c) {
  m_handColor = c;
  update();
}

void TGauge::SetMajorTicksColor(TColor c) {
  m_majorColor = c;
  update();
}

void TGauge::SetMinorTicksColor(TColor c) {
  m_minorColor = c;
  update();
}

void TGauge::SetLabelsColor(TColor c) {
  m_labelColor = c;
  update();
}

void TGauge::SetGlassVisible(bool on) {
  m_glass = on;
  update();
}

double TGauge::CaptionScale() const {
  if (!m_captionProportional)
    return 1.0;
  // The shorter side decides: 100 pixels gives 0.5, so an 8 point caption is drawn as 4 points.
  // The lower bound keeps the scale positive, since ToQFont ignores a scale of zero and would use
  // the full size.
  return std::max(0.05, std::min(width(), height()) / 200.0);
}

} // namespace instruments
