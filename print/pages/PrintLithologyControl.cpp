#include "print/pages/PrintLithologyControl.h"

#include "common/ErrorLog.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

using platform::JoinPath;
using platform::TColorToQColor;

TPrintGraphicLithologyControl::TPrintGraphicLithologyControl(QWidget* owner) : QWidget(owner) {
  hide();
}

TPrintGraphicLithologyControl::~TPrintGraphicLithologyControl() = default;

QString TPrintGraphicLithologyControl::PatternFolder() {
  return JoinPath(platform::ProgramFolder(), QStringLiteral("Icons/LithologiesPrintpics"));
}

QString TPrintGraphicLithologyControl::PatternFileFor(const QString& path) {
  // Jobs live in a shared folder: only the plain name is taken, so a job
  // never makes the program read a file outside its own pattern folder.
  const QString name = platform::PlainFileName(path);
  if (!name.isEmpty()) {
    const QString file = JoinPath(PatternFolder(), name);
    if (QFileInfo(file).isFile())
      return file;
  }
  return JoinPath(PatternFolder(), QStringLiteral("Unknown.bmp"));
}

int TPrintGraphicLithologyControl::PixelOf(int depth) const {
  const double div = double(Scale) * PixelFactor;
  if (!(div > 0) || !std::isfinite(div))
    return 0;
  const double v = (double(depth - TopDepth) / div) * PixelFactor * PixelFactor + 0.5;
  return int(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

void TPrintGraphicLithologyControl::SizeBuffer(int w, int h) {
  w = std::max(w, 0);
  m_rows = std::max(h, 0);
  resize(w, std::min(m_rows, QWIDGETSIZE_MAX));
  h = m_windowRows >= 0 ? m_windowRows : std::min(m_rows, kMaxHeight);
  if (w == 0 || h == 0) {
    BackBuffer = QImage();
    return;
  }
  if (BackBuffer.size() == QSize(w, h))
    return;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(TColorToQColor(BackColour));
  if (!BackBuffer.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, BackBuffer);
  }
  BackBuffer = img;
}

void TPrintGraphicLithologyControl::InitilaizeControl(float pixelFactor, float scale, int width,
                                                      int height, int topDepth) {
  PixelFactor = pixelFactor;
  Scale = scale;
  TopDepth = topDepth;
  Initialised = true;
  // A buffer of the same size is filled again rather than made anew: a
  // printed column is drawn again for every page.
  SizeBuffer(width, height);
  if (!BackBuffer.isNull())
    BackBuffer.fill(TColorToQColor(BackColour));
  // From now on the column shows its back buffer; a second picture over
  // the same rows would make every drawing copy them first.
  Surface = QImage();
}

void TPrintGraphicLithologyControl::SetupControlsColors_Fonts(int backColour) {
  BackColour = backColour;
}

int TPrintGraphicLithologyControl::AddInterval(int id, int startDepth, int endDepth) {
  Interval_Entry e;
  e.id = id;
  e.StartDepth = startDepth - TopDepth;
  e.EndDepth = endDepth - TopDepth;
  e.TopPixel = PixelOf(startDepth);
  e.BottomPixel = PixelOf(endDepth);
  if (e.BottomPixel > m_rows)
    SizeBuffer(width(), e.BottomPixel);
  Intervals.push_back(e);
  return int(Intervals.size()) - 1;
}

void TPrintGraphicLithologyControl::AddLithology(int intervalId, int code, int percent,
                                                 const QString& path) {
  for (Interval_Entry& e : Intervals) {
    if (e.id != intervalId)
      continue;
    DrawLithology(intervalId, e.TopPixel, e.BottomPixel, e.FilledPercent, percent, path, code);
    e.FilledPercent += percent;
    return;
  }
}

const QImage& TPrintGraphicLithologyControl::Pattern(const QString& file) {
  auto it = m_patterns.find(file);
  if (it != m_patterns.end())
    return *it;
  QImage img(file);
  if (img.isNull())
    ErrorLog(objectName(), QStringLiteral("TPrintGraphicLithologyControl::DrawLithology"),
             QStringLiteral("Cannot read the pattern ") + file, QStringLiteral("EFOpenError"));
  else
    img = img.convertToFormat(QImage::Format_RGB32);
  return *m_patterns.insert(file, img);
}

void TPrintGraphicLithologyControl::DrawLithology(int intervalId, int topPixel, int bottomPixel,
                                                  int filledPercent, int percent,
                                                  const QString& path, int code) {
  // Only a piece that reaches the rows held is drawn (a window holds a
  // page's slice of the column).
  const int shown = BackBuffer.height();
  if (!BackBuffer.isNull() && bottomPixel >= m_windowTop && topPixel < m_windowTop + shown) {
    const int W = width();
    QPainter p(&BackBuffer);
    p.translate(0, -m_windowTop);
    int dividerX = 0;
    if (filledPercent > 0) {
      dividerX = int(W * filledPercent * 0.01);
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(dividerX, topPixel, dividerX, bottomPixel);
    }
    const int left = dividerX > 0 ? dividerX + 1 : int(W * filledPercent * 0.01);
    const QRect piece(left, topPixel, int(W * percent * 0.01), bottomPixel - topPixel);
    if (piece.width() > 0 && piece.height() > 0) {
      const QImage& pattern = Pattern(PatternFileFor(path));
      if (!pattern.isNull()) {
        // The tiles start at the piece's corner, wherever the window is:
        // the origin is in the column's rows, as the piece, and the
        // painter's move to the window takes it along.
        p.setBrushOrigin(piece.topLeft());
        p.fillRect(piece, QBrush(pattern));
      }
    }
  }
  if (!RedrawPending)
    Pieces.push_back({intervalId, code, percent, path});
}

void TPrintGraphicLithologyControl::SetWindow(int firstRow, int rows) {
  m_windowTop = firstRow;
  m_windowRows = std::max(rows, 0);
  SizeBuffer(width(), m_rows);
}

void TPrintGraphicLithologyControl::ClearLithologyForChangeScale() {
  if (!BackBuffer.isNull())
    BackBuffer.fill(Qt::white);
}

void TPrintGraphicLithologyControl::RePaint_Print() {
  if (!Initialised) {
    if (width() > 0 && height() > 0) {
      Surface = QImage(width(), height(), QImage::Format_RGB32);
      Surface.fill(TColorToQColor(BackColour));
    }
    return;
  }
  if (!RedrawPending)
    return;
  ClearLithologyForChangeScale();
  InitilaizeControl(PixelFactor, Scale, width(), m_rows, TopDepth);
  // The pieces of each interval id in list order: a long column is drawn
  // again for every page, and a scan of all pieces per interval would grow
  // with the square of the column.
  QHash<int, std::vector<const Lithology_Struct*>> byId;
  for (const Lithology_Struct& piece : Pieces)
    byId[piece.id].push_back(&piece);
  const int shownTop = m_windowTop, shownEnd = m_windowTop + BackBuffer.height();
  for (Interval_Entry& e : Intervals) {
    e.TopPixel = PixelOf(e.StartDepth + TopDepth);
    e.BottomPixel = PixelOf(e.EndDepth + TopDepth);
    e.FilledPercent = 0;
    const bool shown = e.BottomPixel >= shownTop && e.TopPixel < shownEnd;
    for (const Lithology_Struct* piece : byId.value(e.id)) {
      if (shown)
        DrawLithology(e.id, e.TopPixel, e.BottomPixel, e.FilledPercent, piece->percent,
                      piece->path, piece->code);
      e.FilledPercent += piece->percent;
    }
  }
  RedrawPending = false;
}
