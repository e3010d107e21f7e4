#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

int PointsToPixels96(int points) {
  const int px = (points * 96 + 36) / 72;
  return px < 1 ? 1 : px;
}

QFont TFont::ToQFont() const {
  QFont f(Name);
  f.setPixelSize(PointsToPixels96(Size <= 0 ? 8 : Size));
  f.setBold(Bold);
  f.setItalic(Italic);
  f.setUnderline(Underline);
  f.setStrikeOut(StrikeOut);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

bool HatchBit(TBrushStyle style, int x, int y) {
  const int mx = ((x % 8) + 8) % 8;
  const int my = ((y % 8) + 8) % 8;
  switch (style) {
    case bsSolid: return true;
    case bsClear: return false;
    case bsHorizontal: return my == 0;
    case bsVertical: return mx == 0;
    case bsFDiagonal: return ((mx - my + 8) % 8) == 0;
    case bsBDiagonal: return ((mx + my) % 8) == 7;
    case bsCross: return mx == 0 || my == 0;
    case bsDiagCross: return ((mx - my + 8) % 8) == 0 || ((mx + my) % 8) == 7;
  }
  return true;
}

TCanvas::TCanvas(QImage* image) : m_image(image) {}

TCanvas::~TCanvas() { Release(); }

void TCanvas::SetImage(QImage* image) {
  Release();
  m_image = image;
}

void TCanvas::Release() {
  FlushRun();
  if (m_painter) {
    m_painter->end();
    m_painter.reset();
  }
  m_indexes = QImage();
  m_direct = Direct();
  m_font.reset();
}

namespace {

TFont WithoutColor(TFont f) {
  f.Color = clBlack;  // the colour is no part of the QFont
  return f;
}

} // namespace

TFontMeasure::TFontMeasure(const TFont& f)
    : Font(f.ToQFont()), Metrics(Font), m_widths(WithoutColor(f)) {}

int TFontMeasure::Width(const QString& text) {
  return m_widths.Width(text, [this](const QString& t) { return Metrics.horizontalAdvance(t); });
}

TFontMeasure& TCanvas::CachedFont() {
  const TFont key = WithoutColor(Font);
  // The widths are one thread's: a canvas drawn on by another thread since
  // takes that thread's.
  const std::thread::id thread = std::this_thread::get_id();
  if (!m_font || !(m_fontKey == key) || m_fontThread != thread) {
    m_fontKey = key;
    m_fontThread = thread;
    m_font = std::make_unique<TFontMeasure>(key);
  }
  return *m_font;
}

bool TCanvas::Indexed() const { return m_image && m_image->format() == QImage::Format_Indexed8; }

int TCanvas::Index(TColor c) {
  const QRgb rgb = TColorToQRgb(c) | 0xFF000000u;
  QList<QRgb> table = m_image->colorTable();
  for (qsizetype i = 0; i < table.size(); ++i)
    if ((table[i] | 0xFF000000u) == rgb)
      return int(i);
  if (table.size() < 256) {
    table.append(rgb);
    m_image->setColorTable(table);
    return int(table.size() - 1);
  }
  int best = 0, bestDistance = INT32_MAX;
  for (qsizetype i = 0; i < table.size(); ++i) {
    const int dr = qRed(table[i]) - qRed(rgb), dg = qGreen(table[i]) - qGreen(rgb),
              db = qBlue(table[i]) - qBlue(rgb);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = int(i);
    }
  }
  return best;
}

QColor TCanvas::Q(TColor c) {
  // An indexed image's colours get their entries in drawing order.
  FlushRun();
  if (!Indexed())
    return TColorToQColor(c);
  const int i = Index(c);
  return QColor(i, i, i);
}

QPainter* TCanvas::Painter() {
  ++m_draws;
  FlushRun();
  if (!m_image || m_image->isNull())
    return nullptr;
  if (!m_painter) {
    QPaintDevice* device = m_image;
    if (Indexed()) {
      // The painter cannot draw on an indexed image; it draws the indexes
      // as greys on a view of the same bytes.
      uchar* bits = m_image->bits();
      m_indexes = QImage(bits, m_image->width(), m_image->height(), m_image->bytesPerLine(),
                         QImage::Format_Grayscale8);
      device = &m_indexes;
    }
    m_painter = std::make_unique<QPainter>(device);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, false);
  }
  return m_painter.get();
}

namespace {
Qt::PenStyle QtPenStyle(TPenStyle s) {
  switch (s) {
    case psSolid: return Qt::SolidLine;
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psInsideFrame: return Qt::SolidLine;
  }
  return Qt::SolidLine;
}

QPen MakePen(const TPen& p, const QColor& color) {
  QPen pen(color);
  pen.setStyle(QtPenStyle(p.Style));
  const int w = p.Width < 1 ? 1 : p.Width;
  pen.setWidth(w);
  pen.setCapStyle(w > 1 ? Qt::RoundCap : Qt::SquareCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s) {
  switch (s) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}
} // namespace

namespace {
// Bresenham from (x0, y0) towards (x, y) without the end pixel (see LineTo
// in the header).
template <class Plot>
void ThinLine(int x0, int y0, int x, int y, Plot plot) {
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  while (!(x0 == x && y0 == y)) {
    plot(x0, y0);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// What a 2-px pen with round caps covers from (x1, y1) to (x2, y2): the
// pixels whose centres lie within one pixel of the segment, handed to
// span(row, first, last) row by row for rows 0 to rows - 1. The painter's
// stroker makes nearly the same pixels (it differs at a few centres lying
// almost exactly one pixel away) at many times the cost; live curves draw
// one such segment per sample. A zero-length segment draws nothing, as
// with the stroker.
template <class Span>
void WideLine(int x1, int y1, int x2, int y2, int rows, Span span) {
  if (x1 == x2 && y1 == y2)
    return;
  if (y1 == y2) {
    // Along a row, as most segments of a curve with several samples a row
    // go: the centres within one pixel are those of the row above and the
    // row itself, from the column before the left end to the right end.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int first = left > std::numeric_limits<int>::min() ? left - 1 : left;
    for (int j = std::max(0, y1 - 1); j <= std::min(rows - 1, y1); ++j)
      span(j, first, right);
    return;
  }
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double nx = -dy / len, ny = dx / len;
  // The body: the segment widened by the normal on both sides.
  const double cx[4] = {x1 + nx, x2 + nx, x2 - nx, x1 - nx};
  const double cy[4] = {y1 + ny, y2 + ny, y2 - ny, y1 - ny};
  const int top = std::max(0, std::min(y1, y2) - 1);
  const int bottom = std::min(rows - 1, std::max(y1, y2));
  for (int j = top; j <= bottom; ++j) {
    const double yc = j + 0.5;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    auto cap = [&](double px, double py) {
      const double h = yc - py;
      if (h * h <= 1.0) {
        const double w = std::sqrt(1.0 - h * h);
        lo = std::min(lo, px - w);
        hi = std::max(hi, px + w);
      }
    };
    cap(x1, y1);
    cap(x2, y2);
    for (int k = 0; k < 4; ++k) {
      const double ax = cx[k], ay = cy[k], bx = cx[(k + 1) % 4], by = cy[(k + 1) % 4];
      if ((ay - yc) * (by - yc) > 0)
        continue;
      if (ay == by) {
        lo = std::min(lo, std::min(ax, bx));
        hi = std::max(hi, std::max(ax, bx));
        continue;
      }
      const double at = ax + (bx - ax) * (yc - ay) / (by - ay);
      lo = std::min(lo, at);
      hi = std::max(hi, at);
    }
    if (lo <= hi)
      span(j, static_cast<int>(std::ceil(lo - 0.5)), static_cast<int>(std::floor(hi - 0.5)));
  }
}
} // namespace

bool TCanvas::OpenDirect() {
  // A copy of the image taken since (it shares the pixels) or another image
  // makes the pixels taken before not ours to write.
  if (m_direct.bits && m_image->constBits() == m_direct.bits && m_image->isDetached() &&
      m_image->height() == m_direct.h && m_image->width() == m_direct.w)
    return true;
  m_direct = Direct();
  if (!m_image || m_image->isNull())
    return false;
  const QImage::Format f = m_image->format();
  const bool indexed = f == QImage::Format_Indexed8;
  if (!indexed && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32)
    return false;
  m_direct.bits = m_image->bits();
  m_direct.bpl = m_image->bytesPerLine();
  m_direct.w = m_image->width();
  m_direct.h = m_image->height();
  m_direct.indexed = indexed;
  return true;
}

bool TCanvas::OpenDirectUnclipped() {
  if (!m_image || m_image->isNull())
    return false;
  // A clip or another composition is the painter's to apply.
  if (m_painter && (m_painter->hasClipping() ||
                    m_painter->compositionMode() != QPainter::CompositionMode_SourceOver))
    return false;
  return OpenDirect();
}

void TCanvas::FillSpan(const Direct& d, int row, int first, int last, uint32_t value) {
  // Columns first to last of a row, clipped to the picture.
  if (row < 0 || row >= d.h)
    return;
  first = std::max(first, 0);
  last = std::min(last, d.w - 1);
  if (first > last)
    return;
  uchar* line = d.bits + row * d.bpl;
  if (d.indexed)
    std::memset(line + first, int(value), size_t(last - first + 1));
  else
    std::fill(reinterpret_cast<QRgb*>(line) + first, reinterpret_cast<QRgb*>(line) + last + 1,
              QRgb(value));
}

uint32_t TCanvas::DirectColor(TColor c) {
  if (!m_direct.hasColor || m_direct.color != c) {
    m_direct.value = m_direct.indexed ? uint32_t(Index(c)) : (TColorToQRgb(c) | 0xFF000000u);
    m_direct.color = c;
    m_direct.hasColor = true;
  }
  return m_direct.value;
}

void TCanvas::DirectLine(int x0, int y0, int x, int y, int width, uint32_t value) {
  const Direct& d = m_direct;
  auto span = [&](int row, int first, int last) { FillSpan(d, row, first, last, value); };
  if (width > 1) {
    WideLine(x0, y0, x, y, d.h, span);
    return;
  }
  if (y0 == y) {
    // Along a row, as most segments of a curve with several samples a row
    // go: the pixels the line sets (its end pixel left out) are one span.
    if (x > x0)
      span(y, x0, x - 1);
    else if (x < x0)
      span(y, x + 1, x0);
    return;
  }
  auto pixel = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= d.w || py >= d.h)
      return;
    uchar* line = d.bits + py * d.bpl;
    if (d.indexed)
      line[px] = uchar(value);
    else
      reinterpret_cast<QRgb*>(line)[px] = value;
  };
  ThinLine(x0, y0, x, y, pixel);
}

namespace {
// The painter's patterns of a 1-px pen (its documented dash patterns: runs
// of pixels on and off), from each segment's first pixel to its last, both
// included.
struct ThinPattern {
  int period = 0;
  bool on[12] = {};
};

const ThinPattern* ThinPatternOf(TPenStyle s) {
  auto make = [](std::initializer_list<int> runs) {
    ThinPattern p;
    bool on = true;
    for (int run : runs) {
      for (int i = 0; i < run; ++i)
        p.on[p.period++] = on;
      on = !on;
    }
    return p;
  };
  static const ThinPattern dot = make({1, 2}), dash = make({4, 2}), dashDot = make({4, 2, 1, 2}),
                           dashDotDot = make({4, 2, 1, 2, 1, 2});
  switch (s) {
    case psDot: return &dot;
    case psDash: return &dash;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    default: return nullptr;
  }
}
} // namespace

bool TCanvas::DirectPatternRun(const QPoint* points, size_t count) {
  const ThinPattern* pattern = ThinPatternOf(Pen.Style);
  if (!pattern)
    return false;
  for (size_t i = 1; i < count; ++i)
    if (points[i - 1].x() != points[i].x() && points[i - 1].y() != points[i].y())
      return false;
  if (!OpenDirectUnclipped())
    return false;
  const Direct& d = m_direct;
  const uint32_t value = DirectColor(Pen.Color);
  for (size_t i = 1; i < count; ++i) {
    const QPoint a = points[i - 1], b = points[i];
    const int dx = (b.x() > a.x()) - (b.x() < a.x()), dy = (b.y() > a.y()) - (b.y() < a.y());
    // The painter first clips a line to one pixel beyond the picture's
    // left and top and two beyond its right and bottom edges; the pattern
    // starts again where the clipped line starts.
    auto clip = [](int& from, int& to, int step, int lo, int hi) {
      if (step == 0)
        return true;
      if ((step > 0 && (from > hi || to < lo)) || (step < 0 && (from < lo || to > hi)))
        return false;
      from = std::clamp(from, lo, hi);
      to = std::clamp(to, lo, hi);
      return true;
    };
    int ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
    if (!clip(ax, bx, dx, -1, d.w + 1) || !clip(ay, by, dy, -1, d.h + 1))
      continue;
    const int length = std::abs(bx - ax) + std::abs(by - ay);
    int phase = 0;
    for (int k = 0, x = ax, y = ay; k <= length; ++k, x += dx, y += dy) {
      if (pattern->on[phase] && x >= 0 && y >= 0 && x < d.w && y < d.h) {
        uchar* line = d.bits + y * d.bpl;
        if (d.indexed)
          line[x] = uchar(value);
        else
          reinterpret_cast<QRgb*>(line)[x] = value;
      }
      if (++phase == pattern->period)
        phase = 0;
    }
  }
  return true;
}

void TCanvas::LineTo(int x, int y) {
  ++m_draws;
  const QPoint from = PenPos;
  PenPos = QPoint(x, y);
  if (Pen.Style == psClear)
    return;
  const int w = Pen.Width < 1 ? 1 : Pen.Width;
  // A line wholly beside the picture draws nothing: a long curve drawn on a
  // page's slice then costs what the slice shows.
  if (Beside(from, PenPos, w))
    return;
  if (w <= 2 && (Pen.Style == psSolid || Pen.Style == psInsideFrame)) {
    // A curve's samples come one segment at a time: kept, they are drawn in
    // one loop with the pixels and the colour taken once.
    if (!m_run.empty() && (m_run.back() != from || m_runColor != Pen.Color ||
                           m_runWidth != w || m_run.size() >= kMaxRun))
      FlushRun();
    if (m_run.empty()) {
      if (m_run.capacity() == 0)
        m_run.reserve(kMaxRun);
      m_run.push_back(from);
      m_runColor = Pen.Color;
      m_runWidth = w;
    }
    m_run.push_back(PenPos);
    return;
  }
  const QPoint run[2] = {from, PenPos};
  LineRun(run, 2);
}

void TCanvas::FlushRun() {
  if (m_run.empty())
    return;
  // Taken out first: drawing it may release the canvas, which flushes.
  std::vector<QPoint> run;
  run.swap(m_run);
  if (run.size() > 1) {
    const TPen pen = Pen;
    const QPoint at = PenPos;
    Pen = TPen{m_runColor, m_runWidth, psSolid};
    DrawRun(run.data(), run.size());
    Pen = pen;
    PenPos = at;
  }
  run.clear();
  if (m_run.empty())
    m_run.swap(run);  // its room stays for the next run
}

void TCanvas::LineRun(const QPoint* points, size_t count) {
  ++m_draws;
  FlushRun();
  DrawRun(points, count);
}

namespace {
// Whether a segment with a margin of m pixels sets no pixel of a w x h
// picture.
inline bool SegmentBeside(QPoint a, QPoint b, int m, int w, int h) {
  return std::max(a.x(), b.x()) + m < 0 || std::max(a.y(), b.y()) + m < 0 ||
         std::min(a.x(), b.x()) - m >= w || std::min(a.y(), b.y()) - m >= h;
}
} // namespace

bool TCanvas::Beside(QPoint a, QPoint b, int width) const {
  if (!m_image || m_image->isNull())
    return false;
  // No pen's cap or side reaches further than half its width from the
  // segment, and the painter sets a pixel by its centre: one more pixel is
  // room enough.
  return SegmentBeside(a, b, width / 2 + 1, m_image->width(), m_image->height());
}

void TCanvas::DrawRun(const QPoint* points, size_t count) {
  if (count == 0)
    return;
  PenPos = points[count - 1];
  if (Pen.Style == psClear || count < 2)
    return;
  // Every way below draws a run segment by segment (caps, no joins, a
  // pattern started again on each), so the segments beside the picture are
  // left out and the run cut there: a curve drawn whole on a page's slice,
  // as the fill planner's first strip draws it, costs what the slice shows.
  const int w = Pen.Width < 1 ? 1 : Pen.Width;
  // Beside's test with the picture's size taken once a run: a curve's run
  // holds thousands of segments.
  if (!m_image || m_image->isNull()) {
    DrawShownRun(points, count);
    PenPos = points[count - 1];
    return;
  }
  const int m = w / 2 + 1, imageW = m_image->width(), imageH = m_image->height();
  size_t from = 0;
  for (size_t i = 1; i < count; ++i) {
    if (!SegmentBeside(points[i - 1], points[i], m, imageW, imageH))
      continue;
    if (i - 1 > from)
      DrawShownRun(points + from, i - from);
    from = i;
  }
  if (count - from >= 2)
    DrawShownRun(points + from, count - from);
  PenPos = points[count - 1];
}

void TCanvas::DrawShownRun(const QPoint* points, size_t count) {
  PenPos = points[count - 1];
  const int w = Pen.Width < 1 ? 1 : Pen.Width;
  if (w <= 2 && (Pen.Style == psSolid || Pen.Style == psInsideFrame)) {
    // Solid thin lines go straight into the pixels. The raster painter keeps
    // nothing of them, so an open painter may stay open: a batch of lines
    // costs no painter per line.
    if (!m_image || m_image->isNull())
      return;
    if (OpenDirect()) {
      const uint32_t value = DirectColor(Pen.Color);
      // A segment of no length sets no pixel with either pen; a curve of
      // several samples a row gives mostly such segments.
      for (size_t i = 1; i < count; ++i)
        if (points[i - 1] != points[i])
          DirectLine(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), w,
                     value);
      return;
    }
    // Another format: pixel by pixel through the image.
    Release();
    const QRgb rgb = TColorToQRgb(Pen.Color);
    const int wdt = m_image->width(), hgt = m_image->height();
    auto span = [&](int row, int first, int last) {
      if (row < 0 || row >= hgt)
        return;
      for (int i = std::max(first, 0); i <= std::min(last, wdt - 1); ++i)
        m_image->setPixel(i, row, rgb);
    };
    for (size_t i = 1; i < count; ++i) {
      const QPoint a = points[i - 1], b = points[i];
      if (w == 1)
        ThinLine(a.x(), a.y(), b.x(), b.y(), [&](int px, int py) { span(py, px, px); });
      else
        WideLine(a.x(), a.y(), b.x(), b.y(), hgt, span);
    }
    return;
  }
  if (w == 1 && (m_above > 0 || m_below > 0)) {
    // Segments that run on into rows beyond the image are drawn on their
    // own; the others as any run.
    size_t from = 0;
    for (size_t i = 1; i < count; ++i) {
      if (!CrossesRowsBeyond(points[i - 1], points[i]))
        continue;
      if (i - 1 > from)
        DrawPatternedRun(points + from, i - from);
      PatternedLineBeyond(points[i - 1], points[i]);
      from = i;
    }
    if (count - from >= 2)
      DrawPatternedRun(points + from, count - from);
    PenPos = points[count - 1];
    return;
  }
  DrawPatternedRun(points, count);
}

namespace {
// The pixels the painter sets for a solid segment of a wide pen, by the
// segment's steps along and across and the pen's width: rows from the
// segment's start, and in each the columns from it. The painter strokes
// each segment anew at some ten thousand instructions; a curve's samples
// make the same few short steps over and over, and the pixels of a step
// do not depend on where it starts.
struct WideShapeSpan {
  int16_t row, first, last;
};
using WideShape = std::vector<WideShapeSpan>;
constexpr int kShapeReach = 32;  // steps up to this long along each axis
constexpr int kShapeSide = 2 * kShapeReach + 1;
constexpr int kShapeWidest = 6;

const WideShape& WideShapeOf(int dx, int dy, const TPen& pen) {
  const int width = pen.Width;
  // One table per thread: at most (kShapeWidest - 2) * kShapeSide^2
  // shapes of a few dozen spans each.
  thread_local std::vector<std::unique_ptr<WideShape>> shapes(
      size_t((kShapeWidest - 2) * kShapeSide * kShapeSide));
  std::unique_ptr<WideShape>& shape =
      shapes[size_t(((width - 3) * kShapeSide + dx + kShapeReach) * kShapeSide + dy + kShapeReach)];
  if (shape)
    return *shape;
  shape = std::make_unique<WideShape>();
  // Drawn once by the painter on a picture of its own, with room for the
  // pen's reach around the segment.
  const int room = width + 2;
  const QPoint from(room + std::max(0, -dx), room + std::max(0, -dy));
  QImage own(std::abs(dx) + 2 * room + 1, std::abs(dy) + 2 * room + 1, QImage::Format_RGB32);
  own.fill(0u);
  {
    QPainter p(&own);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(MakePen(pen, Qt::white));
    p.drawLine(from, from + QPoint(dx, dy));
  }
  for (int y = 0; y < own.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(own.constScanLine(y));
    for (int x = 0; x < own.width();) {
      if ((line[x] & 0xFFFFFFu) == 0) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < own.width() && (line[x] & 0xFFFFFFu) != 0)
        ++x;
      shape->push_back({int16_t(y - from.y()), int16_t(first - from.x()), int16_t(x - 1 - from.x())});
    }
  }
  return *shape;
}
} // namespace

bool TCanvas::DirectWideRun(const QPoint* points, size_t count) {
  const int w = Pen.Width < 1 ? 1 : Pen.Width;
  if (w < 3 || w > kShapeWidest || (Pen.Style != psSolid && Pen.Style != psInsideFrame))
    return false;
  if (!OpenDirectUnclipped())
    return false;
  for (size_t i = 1; i < count; ++i) {
    const QPoint a = points[i - 1], b = points[i];
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (std::abs(dx) > kShapeReach || std::abs(dy) > kShapeReach) {
      // A long step: the painter's own, drawn where it stands.
      QPainter* p = Painter();
      p->setPen(MakePen(Pen, Q(Pen.Color)));
      p->drawLine(a, b);
      continue;
    }
    const uint32_t value = DirectColor(Pen.Color);
    for (const WideShapeSpan& s : WideShapeOf(dx, dy, TPen{Pen.Color, w, psSolid}))
      FillSpan(m_direct, a.y() + s.row, a.x() + s.first, a.x() + s.last, value);
  }
  return true;
}

void TCanvas::DrawPatternedRun(const QPoint* points, size_t count) {
  // A grid's dotted and dashed rows and columns: the painter's dashes cost
  // some hundred instructions a pixel.
  const int w = Pen.Width < 1 ? 1 : Pen.Width;
  if (w == 1 && DirectPatternRun(points, count))
    return;
  if (DirectWideRun(points, count))
    return;
  QPainter* p = Painter();
  if (!p)
    return;
  p->setPen(MakePen(Pen, Q(Pen.Color)));
  for (size_t i = 1; i < count; ++i)
    p->drawLine(points[i - 1], points[i]);
}

bool TCanvas::CrossesRowsBeyond(QPoint a, QPoint b) const {
  if (!m_image || m_image->isNull() || (m_image->depth() != 32 && !Indexed()))
    return false;
  const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
  const int h = m_image->height();
  return (m_above > 0 && top < 0 && bottom >= 0) || (m_below > 0 && bottom >= h && top < h);
}

void TCanvas::PatternedLineBeyond(QPoint a, QPoint b) {
  // The picture of the segment's own spans its box within the taller
  // picture's rows and the image's columns: where the box ends at the
  // taller picture's edge, the painter clips there as it does on it, and
  // nowhere else.
  const int h = m_image->height(), w = m_image->width();
  const int x0 = std::max(0, std::min(a.x(), b.x()));
  const int x1 = std::min(w, std::max(a.x(), b.x()) + 1);
  const int y0 = std::max(-m_above, std::min(a.y(), b.y()));
  const int y1 = std::min(h + m_below, std::max(a.y(), b.y()) + 1);
  if (x1 <= x0 || y1 <= y0)
    return;
  Release();
  // An indexed image's indexes are drawn as greys, as the painter draws
  // them on the image (Painter).
  const bool indexed = Indexed();
  const size_t pixel = indexed ? 1 : 4;
  const QColor colour = Q(Pen.Color);
  QImage own(x1 - x0, y1 - y0, indexed ? QImage::Format_Grayscale8 : m_image->format());
  // The image's rows within the box, as they are.
  const int r0 = std::max(0, y0), r1 = std::min(h, y1);
  const size_t bytes = size_t(x1 - x0) * pixel;
  for (int r = r0; r < r1; ++r)
    std::memcpy(own.scanLine(r - y0), m_image->constScanLine(r) + size_t(x0) * pixel, bytes);
  {
    QPainter p(&own);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(MakePen(Pen, colour));
    p.drawLine(a - QPoint(x0, y0), b - QPoint(x0, y0));
  }
  for (int r = r0; r < r1; ++r)
    std::memcpy(m_image->scanLine(r) + size_t(x0) * pixel, own.constScanLine(r - y0), bytes);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
  ++m_draws;
  if (!m_image || x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height())
    return;
  Release();
  if (Indexed())
    m_image->setPixel(x, y, uint(Index(c)));
  else
    m_image->setPixel(x, y, TColorToQRgb(c));
}

TColor TCanvas::GetPixel(int x, int y) {
  if (!m_image || x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height())
    return clNone;
  Release();
  return QColorToTColor(QColor::fromRgb(m_image->pixel(x, y)));
}

void TCanvas::FillRect(const QRect& r) {
  QPainter* p = Painter();
  if (!p || Brush.Style == bsClear)
    return;
  p->fillRect(r, QBrush(Q(Brush.Color), QtBrushStyle(Brush.Style)));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter* p = Painter();
  if (!p)
    return;
  const QRect r(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
  if (Brush.Style != bsClear)
    p->fillRect(r, QBrush(Q(Brush.Color), QtBrushStyle(Brush.Style)));
  if (Pen.Style != psClear) {
    p->setPen(MakePen(Pen, Q(Pen.Color)));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  QPainter* p = Painter();
  if (!p)
    return;
  p->setPen(Pen.Style == psClear ? QPen(Qt::NoPen) : MakePen(Pen, Q(Pen.Color)));
  p->setBrush(QBrush(Q(Brush.Color), QtBrushStyle(Brush.Style)));
  p->drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void TCanvas::Polygon(const QVector<QPoint>& points) {
  QPainter* p = Painter();
  if (!p || points.isEmpty())
    return;
  p->setPen(Pen.Style == psClear ? QPen(Qt::NoPen) : MakePen(Pen, Q(Pen.Color)));
  p->setBrush(QBrush(Q(Brush.Color), QtBrushStyle(Brush.Style)));
  p->drawPolygon(points.constData(), static_cast<int>(points.size()));
}

void TCanvas::Polyline(const QVector<QPoint>& points) {
  ++m_draws;
  if (points.size() < 2)
    return;
  if (m_image && !m_image->isNull()) {
    // Wholly beside the picture: nothing to stroke.
    QRect box(points.front(), points.front());
    for (const QPoint& q : points)
      box |= QRect(q, q);
    const int w = Pen.Width < 1 ? 1 : Pen.Width;
    if (!box.adjusted(-w - 2, -w - 2, w + 2, w + 2).intersects(m_image->rect()))
      return;
  }
  QPainter* p = Painter();
  if (!p)
    return;
  p->setPen(MakePen(Pen, Q(Pen.Color)));
  p->drawPolyline(points.constData(), static_cast<int>(points.size()));
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  QPainter* p = Painter();
  if (!p)
    return;
  TFontMeasure& f = CachedFont();
  p->setFont(f.Font);
  const QRect cell(x, y, f.Width(text), f.Metrics.height());
  if (Brush.Style != bsClear)
    p->fillRect(cell, Q(Brush.Color));
  p->setPen(Q(Font.Color));
  p->drawText(QPoint(x, y + f.Metrics.ascent()), text);
  PenPos = QPoint(x + cell.width(), y);
}

void TCanvas::TextRect(const QRect& r, const QString& text, int alignFlags) {
  QPainter* p = Painter();
  if (!p)
    return;
  p->setFont(CachedFont().Font);
  p->setPen(Q(Font.Color));
  p->drawText(r, alignFlags, text);
}

int TCanvas::TextWidth(const QString& text) {
  return CachedFont().Width(text);
}

int TCanvas::TextHeight(const QString&) { return CachedFont().Metrics.height(); }

void TCanvas::Draw(int x, int y, const QImage& image) {
  QPainter* p = Painter();
  if (p)
    p->drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const QRect& r, const QImage& image) {
  QPainter* p = Painter();
  if (p)
    p->drawImage(r, image);
}

void TCanvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
  QPainter* p = Painter();
  if (p)
    p->drawImage(dest, source, sourceRect);
}

void TCanvas::FloodFill(int x, int y, TColor c, TFillStyle style) {
  ++m_draws;
  if (!m_image || m_image->isNull())
    return;
  const int w = m_image->width(), h = m_image->height();
  if (x < 0 || y < 0 || x >= w || y >= h || Brush.Style == bsClear)
    return;
  Release();
  const bool indexed = Indexed();
  if (!indexed && m_image->format() != QImage::Format_RGB32 &&
      m_image->format() != QImage::Format_ARGB32)
    *m_image = m_image->convertToFormat(QImage::Format_RGB32);
  // An indexed image compares and paints indexes; a colour it has no entry
  // for is none of its pixels.
  QRgb ref = TColorToQRgb(c) & 0x00FFFFFF;
  QRgb paint = TColorToQRgb(Brush.Color);
  if (indexed) {
    ref = 0x100;
    const QList<QRgb> table = m_image->colorTable();
    for (qsizetype i = 0; i < table.size(); ++i)
      if ((table[i] & 0x00FFFFFF) == (TColorToQRgb(c) & 0x00FFFFFF)) {
        ref = QRgb(i);
        break;
      }
    paint = QRgb(Index(Brush.Color));
  }
  const uchar* bytes = m_image->constBits();
  const qsizetype bpl = m_image->bytesPerLine();
  auto at = [&](int px, int py) -> QRgb {
    if (indexed)
      return bytes[py * bpl + px];
    return reinterpret_cast<const QRgb*>(bytes + py * bpl)[px] & 0x00FFFFFF;
  };
  auto inside = [&](int px, int py) {
    const bool same = at(px, py) == ref;
    return style == fsSurface ? same : !same;
  };
  if (!inside(x, y))
    return;
  // The region is decided on the picture as it was; hatch gaps keep their
  // colour, so a visited map stops the fill from coming back to them. The
  // map holds only the rows the fill reaches: a fill of a few rows of a tall
  // picture (a whole track column) would otherwise clear a byte for every
  // pixel of it.
  std::vector<std::unique_ptr<uint8_t[]>> seenRows(static_cast<size_t>(h));
  auto seenRow = [&](int py) -> uint8_t* {
    auto& row = seenRows[static_cast<size_t>(py)];
    if (!row)
      row = std::make_unique<uint8_t[]>(static_cast<size_t>(w));  // zeroed
    return row.get();
  };
  std::vector<QPoint> stack;
  stack.emplace_back(x, y);
  struct Span { int y, lx, rx; };
  std::vector<Span> spans;
  while (!stack.empty()) {
    const QPoint s = stack.back();
    stack.pop_back();
    const int sy = s.y();
    uint8_t* seen = seenRow(sy);
    int lx = s.x();
    if (seen[lx] || !inside(lx, sy))
      continue;
    while (lx > 0 && !seen[lx - 1] && inside(lx - 1, sy))
      --lx;
    int rx = s.x();
    while (rx + 1 < w && !seen[rx + 1] && inside(rx + 1, sy))
      ++rx;
    for (int i = lx; i <= rx; ++i)
      seen[i] = 1;
    spans.push_back({sy, lx, rx});
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h)
        continue;
      const uint8_t* next = seenRow(ny);
      bool inRun = false;
      for (int i = lx; i <= rx; ++i) {
        const bool ok = !next[i] && inside(i, ny);
        if (ok && !inRun)
          stack.emplace_back(i, ny);
        inRun = ok;
      }
    }
  }
  for (const Span& sp : spans) {
    uchar* line = m_image->scanLine(sp.y);
    for (int px = sp.lx; px <= sp.rx; ++px)
      if (HatchBit(Brush.Style, px, sp.y)) {
        if (indexed)
          line[px] = uchar(paint);
        else
          reinterpret_cast<QRgb*>(line)[px] = paint;
      }
  }
}

} // namespace platform
