/*
 * Computes where the switch strip's tiles lie and implements the widgets that draw, report mouse
 * input and scroll. Tile images turn mouse events into signals and leave the reaction to whoever
 * connects. In the scroller, button clicks, resizes and a new control all end in UpdateLayout,
 * which alone limits the position and places the children.
 */
#include "viewer/mainwindow/SwitchPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace switchpanel {

QSize CellSize(bool anyWindow, QSize activeWindow, QSize screen) {
  if (anyWindow)
    return {activeWindow.width() / 4, activeWindow.height() / 4};
  return {screen.width() / 5, screen.height() / 5};
}

TileGeometry TileAt(int k, QSize cell) {
  const int w = cell.width(), h = cell.height();
  TileGeometry g;
  // With a 200 x 150 cell, k = 1 gives a frame at x 212, 197 wide, so 3 pixels stay free before
  // the next frame at 412. The picture starts at 215 and is 190 wide, the close icon sits at 387
  // and the refresh icon at 367.
  g.frame = QRect(k * w + 12, 9, w - 3, h + 2);
  g.picture = QRect(k * w + 15, 12, w - 10, h - 5);
  g.closeIcon = QRect(g.picture.left() + g.picture.width() - 18, g.picture.top() + 2, 16, 16);
  g.refreshIcon = QRect(g.picture.left() + g.picture.width() - 38, g.picture.top() + 2, 16, 16);
  return g;
}

} // namespace switchpanel

TTileShape::TTileShape(QWidget* parent) : QWidget(parent) {
  // Lets mouse events pass through the frame to what lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TTileShape::SetPenColor(const QColor& c) {
  m_pen = c;
  update();
}

void TTileShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(m_pen);
  pen.setWidth(2);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  // The two-pixel pen is centred on the line, so without the inset its outer half would be
  // clipped.
  p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

TTileImage::TTileImage(QWidget* parent) : QLabel(parent) {
  // Without tracking, moves would arrive only while a button is held.
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

void TTileImage::mousePressEvent(QMouseEvent* e) {
  m_pressed = e->button() == Qt::LeftButton;
  emit Pressed(e->button(), e->globalPosition().toPoint());
}

void TTileImage::mouseReleaseEvent(QMouseEvent* e) {
  // A click needs a left press and a left release inside the image; Released is emitted before
  // Clicked in either case.
  const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  m_pressed = false;
  emit Released();
  if (click)
    emit Clicked();
}

void TTileImage::mouseMoveEvent(QMouseEvent* e) {
  QLabel::mouseMoveEvent(e);
  emit Moved();
}

void TTileImage::leaveEvent(QEvent* e) {
  QLabel::leaveEvent(e);
  emit Left();
}

TPageScroller::TPageScroller(QWidget* parent) : QWidget(parent) {
  m_prev = new QToolButton(this);
  m_prev->setObjectName(QStringLiteral("PrevButton"));
  m_prev->setArrowType(Qt::LeftArrow);
  m_prev->setAutoRepeat(true);
  m_next = new QToolButton(this);
  m_next->setObjectName(QStringLiteral("NextButton"));
  m_next->setArrowType(Qt::RightArrow);
  m_next->setAutoRepeat(true);
  // No bounds check is needed here, since UpdateLayout clamps the position.
  connect(m_prev, &QToolButton::clicked, this, [this] { SetPosition(m_position - 60); });
  connect(m_next, &QToolButton::clicked, this, [this] { SetPosition(m_position + 60); });
  setAutoFillBackground(true);
}

void TPageScroller::SetControl(QWidget* control) {
  // Qt hides a widget when its parent changes, so the caller has to show the control afterwards.
  m_control = control;
  if (control)
    control->setParent(this);
  m_prev->raise();
  m_next->raise();
  UpdateLayout();
}

void TPageScroller::SetPosition(int position) {
  m_position = position;
  UpdateLayout();
}

void TPageScroller::UpdateLayout() {
  constexpr int kButton = 30;
  const bool scroll = m_control && m_control->width() > width();
  // For a width of 1000 and a control of 1500, room is 940 and maxPos 560; at that position the
  // control's right edge is at 970, where the next button begins. A control that fits gives maxPos
  // 0, which resets the position.
  const int room = scroll ? width() - 2 * kButton : width();
  const int maxPos = m_control ? std::max(0, m_control->width() - room) : 0;
  m_position = std::clamp(m_position, 0, maxPos);
  m_prev->setVisible(scroll);
  m_next->setVisible(scroll);
  m_prev->setGeometry(0, 0, kButton, height());
  m_next->setGeometry(width() - kButton, 0, kButton, height());
  if (m_control)
    m_control->move((scroll ? kButton : 0) - m_position, 0);
  // The buttons stay above the control, whatever was raised since.
  m_prev->raise();
  m_next->raise();
}

void TPageScroller::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  UpdateLayout();
}
