// Draws the small pictures of the viewer and the print program into
// data/Icons.
// Build and run by hand:
//   g++ -std=c++20 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_icons
//   QT_QPA_PLATFORM=offscreen /tmp/make_icons ../../data/Icons
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// A new QImage holds uninitialised pixels, so the fill is needed for the unpainted parts to come
// out transparent.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// The shackle is painted first and the body over it, so that the body hides the lower ends of the
// legs.
void Lock(const QString& path, QColor body) {
  QImage img = Canvas(24, 24);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 2.5));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise, so this
  // is the upper half of the ellipse. It ends at half height, 2.5 + 12 / 2 = 8.5, where the two
  // legs begin.
  p.drawArc(QRectF(6.5, 2.5, 11, 12), 0, 180 * 16);
  // The legs run to 11, just past the body's top edge at 10.5, which leaves no gap between them.
  p.drawLine(QPointF(6.5, 8.5), QPointF(6.5, 11));
  p.drawLine(QPointF(17.5, 8.5), QPointF(17.5, 11));
  // The gradient is given in image coordinates and spans slightly more than the body, which
  // reaches from 10.5 to 22.5.
  QLinearGradient g(0, 10, 0, 23);
  g.setColorAt(0, body.lighter(140));
  g.setColorAt(1, body.darker(120));
  p.setPen(QPen(body.darker(160), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(3.5, 10.5, 17, 12), 2, 2);
  p.setBrush(QColor(40, 40, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(12, 15.5), 1.8, 1.8);
  p.drawRect(QRectF(11.3, 15.5, 1.4, 4));
  // Painting has to be ended before the image is saved; the other drawing functions keep the same
  // order.
  p.end();
  img.save(path);
}

void ErrorMarker(const QString& path) {
  QImage img = Canvas(16, 16);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 0, 0), 1));
  p.setBrush(QColor(220, 30, 30));
  // The half-pixel offset makes room for the outline: 15 wide plus a 1 pixel pen fills the 16
  // pixel canvas exactly without being cut off.
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(5, 5), QPointF(11, 11));
  p.drawLine(QPointF(11, 5), QPointF(5, 11));
  p.end();
  img.save(path);
}

void EditServer(const QString& path) {
  QImage img = Canvas(24, 22);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    // The tops lie at 2, 8.5 and 15 and each box is 5.5 high, which leaves gaps of 1 and ends the
    // last box at 20.5, inside the 22 pixel canvas.
    QRectF r(3, 2 + i * 6.5, 15, 5.5);
    p.setPen(QPen(QColor(60, 70, 90), 1));
    p.setBrush(QColor(170, 185, 210));
    p.drawRoundedRect(r, 1, 1);
    p.setBrush(QColor(60, 200, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(6, r.center().y()), 1.2, 1.2);
  }
  // a pencil across the corner
  p.setPen(QPen(QColor(120, 70, 20), 1));
  p.setBrush(QColor(240, 190, 60));
  QPainterPath pen;
  pen.moveTo(22, 9);
  pen.lineTo(23.5, 10.5);
  pen.lineTo(14, 20);
  pen.lineTo(11.5, 21);
  pen.lineTo(12.5, 18.5);
  pen.closeSubpath();
  p.drawPath(pen);
  p.end();
  img.save(path);
}

void AboutBanner(const QString& path) {
  QImage img(311, 177, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 177);
  sky.setColorAt(0, QColor(20, 40, 80));
  sky.setColorAt(1, QColor(230, 140, 60));
  // The gradient covers the whole picture, so this image needs no fill beforehand.
  p.fillRect(img.rect(), sky);
  p.fillRect(QRect(0, 150, 311, 27), QColor(70, 50, 30));
  // a derrick
  p.setPen(QPen(QColor(30, 30, 30), 2));
  // Both feet stand at 150, the line where the ground strip begins.
  const QPointF top(160, 25), l(125, 150), r(195, 150);
  p.drawLine(top, l);
  p.drawLine(top, r);
  for (int i = 1; i < 6; ++i) {
    const double t = i / 6.0;
    // Points on the legs are found by going the fraction t from the top to each foot. For i = 3, t
    // is 0.5 and the bar runs from (142.5, 87.5) to (177.5, 87.5).
    const QPointF a = top + (l - top) * t, b = top + (r - top) * t;
    p.drawLine(a, b);
    // Each diagonal goes from the left leg down to the next bar's end on the right. The fifth bar
    // has no bar below it, so it gets none.
    if (i < 5) {
      const QPointF c = top + (r - top) * (t + 1 / 6.0);
      p.drawLine(a, c);
    }
  }
  p.setPen(Qt::white);
  QFont f("DejaVu Sans", 20, QFont::Bold);
  p.setFont(f);
  // The rectangle is 300 wide in a 311 pixel picture, which keeps the right-aligned text 11 pixels
  // from the edge.
  p.drawText(QRect(0, 0, 300, 60), Qt::AlignRight | Qt::AlignVCenter, "Morwick");
  p.end();
  img.save(path);
}

// The font size is fixed and does not follow the given size, so a longer text needs a wider
// picture.
void Logo(const QString& path, int w, int h, const QString& text) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(245, 245, 245));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(20, 60, 120));
  QFont f("DejaVu Sans", 9, QFont::Bold);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, text);
  p.end();
  img.save(path);
}
// The print program's cover logo: a derrick over the suite's name, on a
// transparent ground so that it sits on the white page.
void PrintLogo(const QString& path) {
  QImage img = Canvas(875, 700);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 60, 120), 14));
  const QPointF top(437, 40), l(297, 470), r(577, 470);
  p.drawLine(top, l);
  p.drawLine(top, r);
  // The crossbars get a thinner pen than the legs, so the pen has to change between the two.
  p.setPen(QPen(QColor(20, 60, 120), 8));
  for (int i = 1; i < 6; ++i) {
    const double t = i / 6.0;
    // The same division of the legs as in the banner: for i = 3 the bar lies at height 255, from
    // 367 to 507.
    p.drawLine(top + (l - top) * t, top + (r - top) * t);
  }
  // The base starts at 470, where the legs end, and is centred under the top: 217 + 440 / 2 = 437.
  p.fillRect(QRectF(217, 470, 440, 20), QColor(90, 60, 30));
  p.setPen(QColor(20, 60, 120));
  QFont f("DejaVu Sans", 60, QFont::Bold);
  // The pixel size replaces the point size given above, so the text does not depend on the
  // screen's resolution.
  f.setPixelSize(110);
  p.setFont(f);
  p.drawText(QRect(0, 500, 875, 180), Qt::AlignCenter, "Brennick");
  p.end();
  img.save(path);
}

// The header band picture of a printed lithology column.
void LithologyBand(const QString& path, const QString& text, QColor ground) {
  QImage img(400, 120, QImage::Format_RGB32);
  img.fill(ground);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 3));
  // The pen is 3 wide and is drawn half to each side of the line, so an inset of 1.5 puts the
  // frame's outer edge exactly on the picture's edge.
  p.drawRect(QRectF(1.5, 1.5, 397, 117));
  QFont f("DejaVu Sans", 10, QFont::Bold);
  f.setPixelSize(40);
  p.setFont(f);
  p.drawText(img.rect(), Qt::AlignCenter, text);
  p.end();
  img.save(path);
}
} // namespace

// Run button pictures, 24 x 24 on the button face colour.
void RunButton(const QString& path, bool pause) {
  QImage img(24, 24, QImage::Format_RGB32);
  // The picture has no transparency, so the smoothed edges blend into this grey; the button it is
  // shown on should have the same colour.
  img.fill(QColor(240, 240, 240));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(pause ? QColor(200, 120, 20) : QColor(40, 150, 60));
  if (pause) {
    // The bars cover 6 to 10.5 and 13.5 to 18, so they lie evenly on both sides of the centre at
    // 12.
    p.drawRoundedRect(QRectF(6, 4, 4.5, 16), 1, 1);
    p.drawRoundedRect(QRectF(13.5, 4, 4.5, 16), 1, 1);
  } else {
    QPainterPath tri;
    tri.moveTo(7, 4);
    tri.lineTo(19, 12);
    tri.lineTo(7, 20);
    tri.closeSubpath();
    p.drawPath(tri);
  }
  p.end();
  // The format is named outright instead of being left to the file extension.
  img.save(path, "BMP");
}

// The message box's send button: an arrow to the right.
void SendArrow(const QString& path) {
  QImage img(24, 24, QImage::Format_RGB32);
  img.fill(QColor(240, 240, 240));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 90, 170));
  QPainterPath arrow;
  // The outline runs clockwise from the upper left of the shaft. The shaft, 9 to 15, and the head,
  // 4 to 20, are both centred on the tip's height of 12.
  arrow.moveTo(3, 9);
  arrow.lineTo(12, 9);
  arrow.lineTo(12, 4);
  arrow.lineTo(21, 12);
  arrow.lineTo(12, 20);
  arrow.lineTo(12, 15);
  arrow.lineTo(3, 15);
  arrow.closeSubpath();
  p.drawPath(arrow);
  p.end();
  img.save(path, "BMP");
}

int main(int argc, char** argv) {
  // The application object has to exist before any text is drawn, because Qt's font handling
  // depends on it.
  QGuiApplication app(argc, argv);
  // Without an argument the pictures go to the current directory. The target folder must already
  // exist, since saving an image does not create it.
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  Lock(dir + "/green-lock-icon.png", QColor(40, 170, 60));
  Lock(dir + "/red-lock-icon.png", QColor(200, 40, 40));
  ErrorMarker(dir + "/error-marker.png");
  EditServer(dir + "/edit-server.png");
  AboutBanner(dir + "/about-banner.png");
  Logo(dir + "/about-logo-small.png", 38, 33, "BM");
  Logo(dir + "/about-logo-wide.png", 193, 33, "Brennick Morwick");
  PrintLogo(dir + "/Brennick-Logo.png");
  LithologyBand(dir + "/Interpreted.png", "Interpreted", QColor(235, 245, 255));
  LithologyBand(dir + "/Cuttings.png", "Cuttings", QColor(255, 245, 225));
  RunButton(dir + "/play2.bmp", false);
  RunButton(dir + "/Pause2.bmp", true);
  SendArrow(dir + "/Send_Arrow.bmp");
  return 0;
}
