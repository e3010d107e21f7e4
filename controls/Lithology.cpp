/*
 * Paints depth intervals and their percentage shares into an off-screen image, which paintEvent
 * copies to the widget, and keeps the records needed to paint them again. InitilaizeControl sets
 * the scale and top depth that AddInterval turns into pixels, so it comes first; AddLithology then
 * fills an interval from left to right, advancing UsedPercent. When ScaleChanged is set, the next
 * Paint recomputes the pixels and redraws from the records. ShowValues reads the same records for
 * the hover label.
 */
#include "controls/Lithology.h"

#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <exception>
#include <typeinfo>

using namespace platform;

namespace {

QImage LoadPattern(const QString& path) {
  QImage img(path);
  if (img.isNull())
    return img;
  return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TLithologyControl::TLithologyControl(QWidget* owner) : TTrackControl(owner) {
  // The hover label follows the mouse over the column, not only a drag.
  setMouseTracking(true);
  HoverLabel = new QLabel(this);
  HoverLabel->setVisible(false);
}

TLithologyControl::~TLithologyControl() {
  // The hover label may live on the parent; it goes with the column.
  if (HoverLabel && HoverLabel->parent() != this)
    delete HoverLabel.data();
  DeleteRecords();
}

// Lithologies owns the share records and Intervals the interval records; the Pieces lists only
// borrow pointers to the shares. Both lists therefore go together, or a Pieces entry would point
// to freed memory.
void TLithologyControl::DeleteRecords() {
  qDeleteAll(Lithologies);
  Lithologies.clear();
  qDeleteAll(Intervals);
  Intervals.clear();
}

QString TLithologyControl::PatternFolder() {
  return JoinPath(ProgramFolder(), QStringLiteral("Icons/Lithologiespics"));
}

QString TLithologyControl::PatternFileFor(const QString& picturePath) {
  // Only a plain file name is taken from outside, so a path never leads out
  // of the pattern folder.
  const QString name = PlainFileName(picturePath);
  if (!name.isEmpty()) {
    const QString inFolder = JoinPath(PatternFolder(), name);
    // This tells only that the name exists as a file; whether it can be read as an image shows
    // when DrawLithology loads it.
    if (QFileInfo(inFolder).isFile())
      return inFolder;
  }
  return JoinPath(PatternFolder(), QStringLiteral("Unknown.bmp"));
}

int TLithologyControl::PixelOf(int relativeDepth) const {
  // A scale at or below zero has no pixels: such intervals are kept but
  // take no rows until a usable scale is set.
  if (!(Scale > 0) || !std::isfinite(Scale))
    return 0;
  // Scale is depth units per pixel, and the added 0.5 makes the cast round positive depths to the
  // nearest pixel: 25 at a scale of 2 gives 13. The limits below keep the cast within int and
  // leave AddInterval room to add 100.
  const double v = relativeDepth / static_cast<double>(Scale) + 0.5;
  if (v > 1e7)
    return 10000000;
  if (v < -1e7)
    return -10000000;
  return static_cast<int>(v);
}

void TLithologyControl::FillBuffer(TColor c) {
  if (!BackBuffer.isNull())
    BackBuffer.fill(TColorToQColor(c));
  // Remembered even when there is no buffer, because AddInterval hands it to GrownImage when the
  // column gets taller.
  m_lastFill = c;
}

void TLithologyControl::InitilaizeControl(float scale, int width, int height, int topDepth) {
  Scale = scale;
  resize(width, height);
  TopDepth = topDepth;
  Initialized = true;
  if (width > 0 && height > 0)
    BackBuffer = QImage(width, height, QImage::Format_RGB32);
  else
    BackBuffer = QImage();
  FillBuffer(BackColor);
  update();
}

void TLithologyControl::SetupControlsColors_Fonts(int backColor, int hoverBackColor,
                                                  TFont* hoverFont) {
  BackColor = backColor;
  HoverBackColor = hoverBackColor;
  HoverFont = hoverFont;
}

int TLithologyControl::AddInterval(int fromDepth, int toDepth) {
  auto* iv = new Interval_Struct;
  // Ids count up from 0 in step with the append below, so an id is also the interval's index, and
  // DrawLithology uses it as one. Removing or reordering single entries would break that.
  iv->id = ++LastIntervalID;
  iv->StartDepth = fromDepth - TopDepth;
  iv->EndDepth = toDepth - TopDepth;
  iv->TopPixel = PixelOf(iv->StartDepth);
  iv->BottomPixel = PixelOf(iv->EndDepth);
  iv->UsedPercent = 0;
  // The 100 spare rows save enlarging the image for every short interval that follows: a bottom
  // pixel of 950 in a column 800 high gives 1050 rows. Once the height reaches kMaxHeight it stays
  // there.
  if (iv->BottomPixel > height() && height() < kMaxHeight) {
    const int h = std::min(iv->BottomPixel + 100, kMaxHeight);
    resize(width(), h);
    if (width() > 0)
      BackBuffer = trackdraw::GrownImage(BackBuffer, width(), h, m_lastFill);
  }
  Intervals.append(iv);
  return iv->id;
}

void TLithologyControl::AddLithology(int intervalId, int percentage, const QString& picturePath,
                                     const QString& lithologyName) {
  try {
    for (Interval_Struct* iv : Intervals) {
      if (iv->id != intervalId)
        continue;
      DrawLithology(intervalId, iv->TopPixel, iv->BottomPixel, iv->UsedPercent, percentage,
                    picturePath, lithologyName, 0);
      iv->UsedPercent += percentage;
      return;
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "TLithologyControl::AddLithology", e);
  }
}

void TLithologyControl::DrawLithology(int intervalId, int topPixel, int bottomPixel,
                                      int usedPercent, int percentage, const QString& picturePath,
                                      const QString& lithologyName, int lithologyNo) {
  Q_UNUSED(lithologyNo);
  const QString method = QStringLiteral("TLithologyControl::DrawLithology");
  try {
    // A redraw after a scale change repeats shares that already have records, so it takes no new
    // number here and adds no record at the end.
    if (!ScaleChanged)
      ++LastLithologyNo;
    const int W = width();
    int dividerX = 0;
    QPainter p;
    const bool painting = !BackBuffer.isNull() && p.begin(&BackBuffer);
    if (usedPercent > 0) {
      const float fraction = static_cast<float>(usedPercent * 0.01);
      dividerX = static_cast<int>(W * static_cast<double>(fraction));
      if (painting)
        p.fillRect(QRect(dividerX, topPixel, 1, bottomPixel - topPixel), Qt::black);
    }
    // The share starts one pixel after its divider. In a column 100 wide with 30 % used, the
    // divider stands at 30 and a 70 % share covers pixels 31 to 99, ending exactly at the right
    // edge.
    const int left = dividerX > 0 ? dividerX + 1 : 0;
    const float share = static_cast<float>(percentage * 0.01);
    // The product is taken in double, so that 70 % of 100 pixels is 69: the
    // share is held as a single float just below 0.7.
    const QRect rect(left, topPixel, static_cast<int>(W * static_cast<double>(share)),
                     bottomPixel - topPixel);

    // A pattern that is missing or cannot be read gives way to the
    // fallback; only an unreadable fallback is a failure.
    QImage pattern = LoadPattern(PatternFileFor(picturePath));
    if (pattern.isNull())
      pattern = LoadPattern(JoinPath(PatternFolder(), QStringLiteral("Unknown.bmp")));
    if (pattern.isNull()) {
      ErrorLog(objectName(), method,
               QStringLiteral("Cannot read the pattern bitmap of ") + picturePath,
               QStringLiteral("EInvalidGraphic"));
      return;
    }
    if (painting && rect.width() > 0 && rect.height() > 0) {
      // Tiling starts at the share's top left corner and the last tiles may overrun it; the clip
      // keeps them out of the neighbouring shares and intervals.
      p.setClipRect(rect);
      for (int y = rect.top(); y < rect.top() + rect.height(); y += pattern.height())
        for (int x = rect.left(); x < rect.left() + rect.width(); x += pattern.width())
          p.drawImage(x, y, pattern);
    }
    if (painting)
      p.end();
    update();

    if (!ScaleChanged && intervalId >= 0 && intervalId < Intervals.size()) {
      auto* s = new Lithology_Struct;
      s->IntervalID = intervalId;
      s->LithologyNo = LastLithologyNo;
      s->Percentage = percentage;
      s->PicturePath = picturePath;
      s->LithologyName = lithologyName;
      Intervals[intervalId]->Pieces.append(s);
      Lithologies.append(s);
    }
  } catch (const std::exception& e) {
    LogException(objectName(), method, e);
  }
}

void TLithologyControl::ClearAllLithology() {
  try {
    FillBuffer(clWhite);
    update();
    DeleteRecords();
    // Back to -1 so that the next interval gets id 0, its index in the emptied list.
    LastIntervalID = -1;
    LastLithologyNo = -1;
  } catch (const std::exception& e) {
    LogException(objectName(), "ClearAllLithology", e);
  }
}

void TLithologyControl::ClearLithologyForChangeScale() {
  FillBuffer(clWhite);
  update();
}

void TLithologyControl::Paint() {
  if (!m_paintIdle)
    return;
  m_paintIdle = false;
  try {
    const int W = width(), H = height();
    if (!Initialized) {
      BackBuffer = W > 0 && H > 0 ? QImage(W, H, QImage::Format_RGB32) : QImage();
      FillBuffer(BackColor);
    } else if (ScaleChanged) {
      ClearLithologyForChangeScale();
      InitilaizeControl(Scale, W, H, TopDepth);
      for (Interval_Struct* iv : Intervals) {
        iv->TopPixel = PixelOf(iv->StartDepth);
        iv->BottomPixel = PixelOf(iv->EndDepth);
        // The shares are laid out again from the left. Lithologies keeps them in the order they
        // were added, so their left-to-right order is preserved.
        iv->UsedPercent = 0;
        for (Lithology_Struct* s : Lithologies) {
          if (s->IntervalID != iv->id)
            continue;
          DrawLithology(s->IntervalID, iv->TopPixel, iv->BottomPixel, iv->UsedPercent,
                        s->Percentage, s->PicturePath, s->LithologyName, s->LithologyNo);
          iv->UsedPercent += s->Percentage;
        }
      }
      // Cleared only after the loops: while it is set, DrawLithology does not append to
      // Lithologies, the list being walked here.
      ScaleChanged = false;
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "TLithologyControl::Paint", e);
  }
  m_paintIdle = true;
}

void TLithologyControl::paintEvent(QPaintEvent*) {
  Paint();
  QPainter p(this);
  if (!BackBuffer.isNull())
    p.drawImage(rect(), BackBuffer);
}

void TLithologyControl::ShowValues(int x, int y, int /*scrollPos*/) {
  if (Intervals.isEmpty() || !HoverLabel)
    return;
  for (const Interval_Struct* iv : Intervals) {
    if (iv->TopPixel <= y && y < iv->BottomPixel) {
      // The range is worked back from pixels, so it is only as fine as the scale: with a scale of
      // 10 and a top depth of 1000, an interval starting at 1004 lies on pixel 0 and shows as
      // 1000.
      const int top = static_cast<int>(iv->TopPixel * Scale + TopDepth + 0.5);
      const int bottom = static_cast<int>(iv->BottomPixel * Scale + TopDepth + 0.5);
      HoverText = QStringLiteral("Depth Range: ") + QString::number(top) + QStringLiteral("- ") +
                  QString::number(bottom);
      for (const Lithology_Struct* s : iv->Pieces)
        HoverText += QLatin1Char('\n') + QString::number(s->Percentage) + QStringLiteral("%  ") +
                     s->LithologyName;
      break;
    }
  }
  QWidget* host = parentWidget();
  // As a child of the parent the label can reach past the column's edges. setParent hides it, so
  // it is shown again at the end.
  if (host && HoverLabel->parentWidget() != host)
    HoverLabel->setParent(host);
  const int origin = host ? pos().x() : 0;
  // Within 110 pixels of the right edge the label moves 100 to the left of the mouse: in a column
  // 300 wide, x = 200 puts it at 100.
  const int left = x <= width() - 110 ? origin + x : origin + x - 100;
  if (HoverFont) {
    QFont f = HoverFont->ToQFont();
    HoverLabel->setFont(f);
  }
  QPalette pal = HoverLabel->palette();
  pal.setColor(QPalette::Window, TColorToQColor(HoverBackColor));
  if (HoverFont)
    pal.setColor(QPalette::WindowText, TColorToQColor(HoverFont->Color));
  HoverLabel->setPalette(pal);
  HoverLabel->setAutoFillBackground(true);
  HoverLabel->setText(HoverText);
  HoverLabel->adjustSize();
  // Our scroll areas move the column's parent, not the column: the label
  // stands 3 pixels below the mouse in the parent, whatever the scroll.
  HoverLabel->move(left, host ? mapTo(host, QPoint(0, y + 3)).y() : y + 3);
  HoverLabel->setVisible(true);
  HoverLabel->raise();
}

void TLithologyControl::HideValues() {
  if (HoverLabel)
    HoverLabel->setVisible(false);
}
