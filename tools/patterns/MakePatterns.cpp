// Draws the lithology pattern bitmaps: one classic symbol per rock on a 32 x
// 32 tile that repeats seamlessly, for the viewer (Lithologiespics) and, four
// times finer, for the print program (LithologiesPrintpics).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// One tile to draw. Its draw function works in tile units and never sees the pixel size, so one
// function serves both output sizes; WriteAll sets the scale.
struct Rock {
  const char* file;
  QColor ground;
  std::function<void(QPainter&)> draw;  // in 32 x 32 tile units
};

// Rows lie 8 apart and every other row is shifted by 8. Dots in a row are 16 apart, also over the
// seam: 20, then 36, which is 4 in the next tile. Centres stay 4 or more from the edges, so a
// radius above 4 would be cut there.
void Dots(QPainter& p, double r) {
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  const QPointF pts[] = {{4, 4}, {20, 4}, {12, 12}, {28, 12}, {4, 20}, {20, 20}, {12, 28}, {28, 28}};
  for (const auto& c : pts)
    p.drawEllipse(c, r, r);
}

// The last row lies at y = 30, so a width above 4 would cross the lower edge; 2.6 reaches 31.3.
// Flat caps end each dash exactly at its coordinates.
void Dashes(QPainter& p, double width) {
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(2, 6), QPointF(14, 6));
  p.drawLine(QPointF(18, 14), QPointF(30, 14));
  p.drawLine(QPointF(2, 22), QPointF(14, 22));
  p.drawLine(QPointF(18, 30), QPointF(30, 30));
}

// Two courses 16 high, with the joints shifted by 8 between them. Only the top and left borders
// are drawn: the next tile supplies the others, and drawing them here too would double the lines
// at the seam. The pen stays set for the caller.
void Bricks(QPainter& p) {
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(0, 0.5), QPointF(32, 0.5));
  p.drawLine(QPointF(0, 16.5), QPointF(32, 16.5));
  p.drawLine(QPointF(8.5, 0), QPointF(8.5, 16));
  p.drawLine(QPointF(24.5, 0), QPointF(24.5, 16));
  p.drawLine(QPointF(0.5, 16), QPointF(0.5, 32));
  p.drawLine(QPointF(16.5, 16), QPointF(16.5, 32));
}

const Rock kRocks[] = {
    {"Sandstone.bmp", QColor(255, 236, 140), [](QPainter& p) { Dots(p, 1.6); }},
    {"Shale.bmp", QColor(176, 196, 176), [](QPainter& p) { Dashes(p, 1.6); }},
    {"Limestone.bmp", QColor(170, 210, 240), [](QPainter& p) { Bricks(p); }},
    {"Dolomite.bmp", QColor(220, 190, 230),
     [](QPainter& p) {
       // The diagonals are drawn with the pen that Bricks leaves behind, so this call must come
       // first.
       Bricks(p);
       p.drawLine(QPointF(11, 14), QPointF(22, 3));
       p.drawLine(QPointF(3, 30), QPointF(14, 19));
       p.drawLine(QPointF(19, 30), QPointF(30, 19));
     }},
    {"Siltstone.bmp", QColor(230, 220, 170),
     [](QPainter& p) {
       p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::FlatCap));
       p.drawLine(QPointF(2, 8), QPointF(12, 8));
       p.drawLine(QPointF(18, 24), QPointF(28, 24));
       p.setBrush(Qt::black);
       p.setPen(Qt::NoPen);
       p.drawEllipse(QPointF(22, 8), 1.3, 1.3);
       p.drawEllipse(QPointF(6, 24), 1.3, 1.3);
     }},
    {"Claystone.bmp", QColor(200, 170, 140), [](QPainter& p) { Dashes(p, 2.6); }},
    {"Marl.bmp", QColor(190, 215, 210),
     [](QPainter& p) {
       Bricks(p);
       // Replaces the pen left by Bricks, so the dashes come out heavier than the joints.
       p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::FlatCap));
       p.drawLine(QPointF(12, 8), QPointF(20, 8));
       p.drawLine(QPointF(4, 24), QPointF(12, 24));
       p.drawLine(QPointF(20, 24), QPointF(28, 24));
     }},
    {"Anhydrite.bmp", QColor(235, 200, 235),
     [](QPainter& p) {
       p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap));
       // Each line holds x + y = k + 32, and the step of 8 divides 32, so the lines join over the
       // seam: k = 8 leaves the right edge at y = 8, where k = -24 meets the left edge. Those with
       // k above 32 fall outside the tile and are clipped.
       for (int k = -32; k < 64; k += 8)
         p.drawLine(QPointF(k, 32), QPointF(k + 32, 0));
       p.drawLine(QPointF(0, 16.5), QPointF(32, 16.5));
     }},
    {"Salt.bmp", QColor(240, 240, 255),
     [](QPainter& p) {
       p.setPen(QPen(Qt::black, 1.4, Qt::SolidLine, Qt::FlatCap));
       for (QPointF c : {QPointF(8, 8), QPointF(24, 24)}) {
         p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
         p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
       }
     }},
    {"Coal.bmp", QColor(30, 30, 30),
     [](QPainter& p) {
       p.setPen(QPen(QColor(90, 90, 90), 1.0));
       p.drawLine(QPointF(0, 8.5), QPointF(32, 8.5));
       p.drawLine(QPointF(0, 24.5), QPointF(32, 24.5));
     }},
    {"Conglomerate.bmp", QColor(250, 215, 160),
     [](QPainter& p) {
       p.setPen(QPen(Qt::black, 1.3));
       p.setBrush(Qt::NoBrush);
       p.drawEllipse(QPointF(9, 9), 5, 4);
       p.drawEllipse(QPointF(25, 22), 4.5, 5);
       p.drawEllipse(QPointF(8, 26), 3, 2.5);
       p.setBrush(Qt::black);
       p.setPen(Qt::NoPen);
       p.drawEllipse(QPointF(23, 7), 1.2, 1.2);
     }},
    {"Chert.bmp", QColor(210, 210, 210),
     [](QPainter& p) {
       p.setPen(QPen(Qt::black, 1.3));
       p.setBrush(Qt::NoBrush);
       for (QPointF c : {QPointF(8, 10), QPointF(24, 26)}) {
         QPainterPath t;
         t.moveTo(c + QPointF(0, -5));
         t.lineTo(c + QPointF(5, 4));
         t.lineTo(c + QPointF(-5, 4));
         t.closeSubpath();
         p.drawPath(t);
       }
     }},
    {"Unknown.bmp", QColor(255, 255, 255),
     [](QPainter& p) {
       QFont f("DejaVu Sans");
       // Pixel size counts in tile units here, so the painter's scale enlarges the text with the
       // tile, whatever the screen resolution.
       f.setPixelSize(14);
       f.setBold(true);
       p.setFont(f);
       p.setPen(QColor(128, 128, 128));
       p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "?");
       p.drawText(QRectF(16, 16, 16, 16), Qt::AlignCenter, "?");
     }},
};

// Stops at the first file that fails; tiles written before it stay on disk. An existing folder is
// fine, and files of the same name are replaced.
bool WriteAll(const QString& folder, int factor) {
  if (!QDir().mkpath(folder))
    return false;
  for (const Rock& r : kRocks) {
    QImage img(32 * factor, 32 * factor, QImage::Format_RGB32);
    img.fill(r.ground);
    {
      // The inner block ends the painter before the image is converted and saved.
      QPainter p(&img);
      // At factor 1 shapes are drawn with hard pixel edges; only the larger tiles get smoothed
      // ones.
      p.setRenderHint(QPainter::Antialiasing, factor > 1);
      // Maps tile units to pixels: at factor 4 a pen of 1.2 becomes 4.8 pixels wide.
      p.scale(factor, factor);
      r.draw(p);
    }
    const QString path = folder + "/" + r.file;
    if (!img.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  // Needed before any font is used, as the Unknown tile draws text. It also takes Qt's own options
  // out of argc, so the check below counts only what is left.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakePatterns <data/Icons folder>\n");
    return 2;
  }
  const QString icons = QString::fromLocal8Bit(argv[1]);
  if (!WriteAll(icons + "/Lithologiespics", 1) || !WriteAll(icons + "/LithologiesPrintpics", 4))
    return 1;
  return 0;
}
