/*
 * Paints a plain panel background from a style and two colours; every setter that accepts its
 * value stores it and requests a repaint, and paintEvent reads all three back.
 */
#include "controls/ValuesPanel.h"

#include <QLinearGradient>
#include <QPainter>

TValuesPanel::TValuesPanel(QWidget* parent) : QFrame(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TValuesPanel::SetBackgroundStyle(int style) {
  if (style < 0 || style > 2)
    return;
  m_style = style;
  update();
}

void TValuesPanel::SetColor(TColor c) {
  m_color = c;
  update();
}

void TValuesPanel::SetBorderColor(TColor c) {
  m_border = c;
  update();
}

void TValuesPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const QColor base = platform::TColorToQColor(m_color);
  if (m_style == 2) {
    p.fillRect(r, base);
  } else if (m_style == 1) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base);
    p.fillRect(r, g);
  }
  if (m_style != 0) {
    p.setPen(platform::TColorToQColor(m_border));
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height, so
    // the shrink keeps the right and bottom lines inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}
