#include "viewer/dialogs/FrmLoading.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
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

namespace {

constexpr int kBusyRingDots = 12;

// The ring with its head dot at head, in device pixels (ratio dpr): dot i
// sits at a twelfth of a turn from the next, clockwise from the top, and
// fades with its age behind the head. Each pixel is covered by a dot as far
// as its centre lies inside the dot's edge (half a pixel either side), and
// the dots are laid over one another as the painter would.
QImage BusyRingPicture(QSize size, qreal dpr, int head) {
  QImage ring(size * dpr, QImage::Format_ARGB32_Premultiplied);
  ring.setDevicePixelRatio(dpr);
  ring.fill(Qt::transparent);
  const double cx = size.width() / 2.0 * dpr, cy = size.height() / 2.0 * dpr;
  const double radius = std::min(size.width(), size.height()) * 0.32;
  const double dot = std::max(3.0, radius * 0.22) * dpr;
  constexpr double kPi = 3.14159265358979323846;
  constexpr int red = 0x1E, green = 0x64, blue = 0xB4;
  for (int i = 0; i < kBusyRingDots; ++i) {
    const int age = (head - i + kBusyRingDots) % kBusyRingDots;
    const double alpha = 1.0 - 0.8 * age / (kBusyRingDots - 1);
    const double angle = 2.0 * kPi * i / kBusyRingDots - kPi / 2.0;
    const double x = cx + radius * dpr * std::cos(angle), y = cy + radius * dpr * std::sin(angle);
    const int top = std::max(0, static_cast<int>(std::floor(y - dot - 1)));
    const int bottom = std::min(ring.height() - 1, static_cast<int>(std::ceil(y + dot + 1)));
    const int left = std::max(0, static_cast<int>(std::floor(x - dot - 1)));
    const int right = std::min(ring.width() - 1, static_cast<int>(std::ceil(x + dot + 1)));
    for (int py = top; py <= bottom; ++py) {
      auto* line = reinterpret_cast<QRgb*>(ring.scanLine(py));
      for (int px = left; px <= right; ++px) {
        const double cover = std::clamp(dot + 0.5 - std::hypot(px + 0.5 - x, py + 0.5 - y), 0.0, 1.0);
        if (cover <= 0.0)
          continue;
        const double a = cover * alpha, keep = 1.0 - a;
        const QRgb under = line[px];
        line[px] = qRgba(static_cast<int>(std::lround(red * a + qRed(under) * keep)),
                         static_cast<int>(std::lround(green * a + qGreen(under) * keep)),
                         static_cast<int>(std::lround(blue * a + qBlue(under) * keep)),
                         static_cast<int>(std::lround(255.0 * a + qAlpha(under) * keep)));
      }
    }
  }
  return ring;
}

} // namespace

void TBusyAnimation::paintEvent(QPaintEvent*) {
  // The head dot moves a twelfth of a turn every three frames; the tail fades.
  const int head = (m_frame * kBusyRingDots) / FrameCount;
  const qreal dpr = devicePixelRatioF();
  if (head != m_ringHead || m_ring.deviceIndependentSize() != QSizeF(size()) || m_ring.devicePixelRatio() != dpr) {
    m_ring = BusyRingPicture(size(), dpr, head);
    m_ringHead = head;
  }
  // An unscaled, unturned picture is copied pixel for pixel, on this thread.
  QPainter p(this);
  p.drawImage(QPointF(0, 0), m_ring);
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
