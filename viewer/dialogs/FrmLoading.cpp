#include "viewer/dialogs/FrmLoading.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

TBusyAnimation::TBusyAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
  m_timer->setInterval(40);
  connect(m_timer, &QTimer::timeout, this, [this] {
    m_frame = (m_frame + 1) % FrameCount;
    update();
  });
  setAttribute(Qt::WA_TranslucentBackground);
}

void TBusyAnimation::Start() { m_timer->start(); }
void TBusyAnimation::Stop() { m_timer->stop(); }
bool TBusyAnimation::Active() const { return m_timer->isActive(); }

void TBusyAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(width() / 2.0, height() / 2.0);
  const double radius = std::min(width(), height()) * 0.32;
  const double dot = std::max(3.0, radius * 0.22);
  constexpr int dots = 12;
  constexpr double kPi = 3.14159265358979323846;
  // The head dot moves a twelfth of a turn every three frames; the tail fades.
  const int head = (m_frame * dots) / FrameCount;
  for (int i = 0; i < dots; ++i) {
    const int age = (head - i + dots) % dots;
    const double angle = 2.0 * kPi * i / dots - kPi / 2.0;
    QColor c(0x1E, 0x64, 0xB4);
    c.setAlphaF(1.0 - 0.8 * age / (dots - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(centre.x() + radius * std::cos(angle),
                          centre.y() + radius * std::sin(angle)),
                  dot, dot);
  }
}

TFrmLoading::TFrmLoading(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      loadingAnimation(new TBusyAnimation(this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("FrmLoading"));
  loadingAnimation->setObjectName(QStringLiteral("loadingAnimation"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(37, 150, 80, 26);
  btnCancel->hide();
  connect(btnCancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
  // The form's own colour is see-through; only the animation shows.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(154, 150);
  loadingAnimation->setGeometry(4, 4, 154 - 8, 150 - 8);
  loadingAnimation->hide();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TFrmLoading::SetCancellable(bool on) {
  m_cancelled = false;
  // The button sits below the animation; the window grows to hold it.
  setFixedSize(154, on ? 182 : 150);
  btnCancel->setVisible(on);
  if (on)
    btnCancel->setEnabled(true);
}
