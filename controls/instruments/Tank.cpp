/*
 * Paints a bar filled in proportion to the value, in layers: background, two bevels, body, fill,
 * gloss and, last, the outline. Setters only store state and ask for a repaint; paintEvent reads
 * everything afresh. Bevel width and corner radius both depend on m_proportional, so they switch
 * together between scaled and fixed sizes.
 */
#include "controls/instruments/Tank.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace instruments {

using platform::TColorToQColor;

TTank::TTank(QWidget* parent) : TInstrument(parent) {}

TTankKind TTank::KindFromTankStyle(int style) {
  switch (style) {
  case 1:
    return TTankKind::Metal;
  case 2:
    return TTankKind::Glass;
  default:
    return TTankKind::Flat;
  }
}

void TTank::SetKind(TTankKind k) {
  m_kind = k;
  update();
}

void TTank::SetRotationAngle(int degrees) {
  if (degrees != 0 && degrees != 90)
    return;
  m_rotation = degrees;
  update();
}

// The returned index is the one ColorItem and SetColorItem take. Only item 0 shows in the
// painting, through FillColor.
int TTank::AddColorItem(TColor c) {
  m_items.push_back(c);
  update();
  return ColorItemCount() - 1;
}

TColor TTank::ColorItem(int index) const {
  return index >= 0 && index < ColorItemCount() ? m_items[index] : platform::clLime;
}

void TTank::SetColorItem(int index, TColor c) {
  if (index < 0 || index >= ColorItemCount())
    return;
  m_items[index] = c;
  update();
}

TColor TTank::FillColor() const { return m_items.empty() ? platform::clLime : m_items.front(); }

void TTank::SetBevelsProportional(bool on) {
  m_proportional = on;
  update();
}

// Proportional width is 5% of the shorter side, at least 1: a 200 x 60 widget gets 3 pixels.
double TTank::BevelWidth() const {
  if (!m_proportional)
    return 2;
  return std::max(1.0, std::round(std::min(width(), height()) * 0.05));
}

double TTank::CornerRadius(const QRectF& body) const {
  const double side = std::min(body.width(), body.height());
  const double r = m_proportional ? side * 0.2 : 4.0;
  // The cap matters for the fixed radius only: a body 6 pixels high gets 3 instead of 4.
  return std::min(r, side / 2);
}

namespace {

// Light across the middle, darker at the edges: a brushed cylinder.
QLinearGradient MetalGradient(const QRectF& r, bool vertical, const QColor& base) {
  // The gradient runs across the tank, so the highlight lies along its length: left to right when
  // upright, top to bottom when lying.
  QLinearGradient g = vertical ? QLinearGradient(r.topLeft(), r.topRight())
                               : QLinearGradient(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, base.darker(150));
  g.setColorAt(0.45, base.lighter(140));
  g.setColorAt(1, base.darker(170));
  return g;
}

} // namespace

void TTank::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing);
  PaintBackground(p);
  if (width() < 3 || height() < 3)
    return;

  const double bw = BevelWidth();
  QRectF outer = QRectF(rect());
  const double radius = CornerRadius(outer);
  DrawBevel(p, outer, bw, OuterBevel(), false, radius);
  // Without an outer bevel the inner one takes its place at the widget's edge.
  if (OuterBevel() != TBevelStyle::None)
    outer.adjust(bw, bw, -bw, -bw);
  DrawBevel(p, outer, bw, InnerBevel(), false, radius);
  const QRectF body = FaceRect();
  if (body.width() < 2 || body.height() < 2)
    return;

  // Here 90 means upright, the reverse of TLinearGauge, where 90 lies down.
  const bool vertical = m_rotation == 90;
  const double r = CornerRadius(body);
  const double lw = std::max(1.0, std::round(std::min(body.width(), body.height()) * 0.03));
  const QColor empty = TColorToQColor(Color());
  const QColor full = TColorToQColor(FillColor());

  QPainterPath shell;
  // Inset by half the pen, so that the outline stroked on this same path at the end stays within
  // the body.
  shell.addRoundedRect(body.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2), r, r);
  p.setPen(Qt::NoPen);
  if (m_kind == TTankKind::Metal)
    p.setBrush(MetalGradient(body, vertical, empty));
  else
    p.setBrush(empty);
  p.drawPath(shell);

  // The filled part, clipped to the inside of the shell.
  const QRectF inside = body.adjusted(lw, lw, -lw, -lw);
  const double f = Position();
  if (f > 0 && inside.width() > 0 && inside.height() > 0) {
    QRectF level = inside;
    // The level grows from the bottom or the left: 0.25 of an inside 200 pixels wide fills its
    // left 50.
    if (vertical)
      level.setTop(inside.bottom() - inside.height() * f);
    else
      level.setRight(inside.left() + inside.width() * f);
    QPainterPath in;
    // The inner radius is the shell's less the border, so both curves keep the same centre; it
    // stops at 0 when the border is the thicker.
    in.addRoundedRect(inside, std::max(0.0, r - lw), std::max(0.0, r - lw));
    // The clip must end with the fill, or it would also cut the outline.
    p.save();
    p.setClipPath(in);
    if (m_kind == TTankKind::Metal)
      p.fillRect(level, MetalGradient(inside, vertical, full));
    else
      p.fillRect(level, full);
    p.restore();
  }

  if (m_kind == TTankKind::Glass) {
    // A gloss stripe along the tank, over empty and filled part alike.
    QRectF gloss = inside;
    if (vertical) {
      // The stripe covers 15% to 45% of the width. setLeft keeps the right edge, so setWidth has
      // to follow it to fix the final size.
      gloss.setLeft(inside.left() + inside.width() * 0.15);
      gloss.setWidth(inside.width() * 0.3);
    } else {
      gloss.setTop(inside.top() + inside.height() * 0.15);
      gloss.setHeight(inside.height() * 0.3);
    }
    QLinearGradient g = vertical ? QLinearGradient(gloss.topLeft(), gloss.topRight())
                                 : QLinearGradient(gloss.topLeft(), gloss.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 40));
    g.setColorAt(0.5, QColor(255, 255, 255, 150));
    g.setColorAt(1, QColor(255, 255, 255, 40));
    const double gr = std::min(gloss.width(), gloss.height()) / 2;
    // The pen is still NoPen from the body, so the stripe gets no edge line.
    p.setBrush(g);
    p.drawRoundedRect(gloss, gr, gr);
  }

  // Without clearing the brush, drawing the shell again would paint over the fill.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(TColorToQColor(BorderColor()), lw));
  p.drawPath(shell);
}

} // namespace instruments
