/*
 * Lays out and draws a header with one row per visible curve: a line in the curve's colour and
 * style, its title, its scale ends and its quarter values. LayoutLines works out positions without
 * a canvas, and DrawHeader then walks the same curve list beside the resulting rows. Drawing goes
 * through two canvases to the images Surface and BackBuffer, which must be attached before drawing
 * and are released afterwards. The screen shows Surface, while the print path adds its frame to
 * BackBuffer alone.
 */
#include "controls/CurveHeader.h"

#include "common/DashLine.h"
#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

using namespace platform;

namespace {

const char* kUnit = "TGraphicControl";

void LogFailure(const char* method, const std::exception& e) {
  LogException(kUnit, method, e);
}

// Resizes img to w x h keeping its picture; new area takes fill.
void ResizeKeeping(QImage& img, int w, int h, TColor fill) {
  // An empty size gives a null image, which paintEvent checks for before it draws.
  if (w < 1 || h < 1) {
    img = QImage();
    return;
  }
  // The format is compared too, so an image of the right size in another format is still rebuilt.
  if (img.width() == w && img.height() == h && img.format() == QImage::Format_RGB32)
    return;
  img = trackdraw::GrownImage(img, w, h, fill);
}

} // namespace

TGraphicControl1::TGraphicControl1(QWidget* owner) : TTrackControl(owner) {}

TGraphicControl1::~TGraphicControl1() {
  // The canvases let go of the images while these still exist. The control owns the line_struct
  // objects in Lines, so they are deleted here.
  m_surfaceCanvas.Release();
  m_bufferCanvas.Release();
  qDeleteAll(Lines);
}

// Only stores the settings; they take effect at the next Paint or RePaint_Print. printCurveTitles
// matters to the print drawing alone, as the screen drawing tries to place titles regardless.
void TGraphicControl1::SetHeaderBrushColor(int brushColor, const QString& fontName, int fontSize,
                                           bool bold, bool printCurveTitles) {
  HeaderBrushColor = brushColor;
  HeaderFontName = fontName;
  HeaderFontSize = fontSize;
  HeaderFontBold = bold;
  PrintCurveTitles = printCurveTitles;
}

// Rows follow the order of these calls. The id is not checked for duplicates, and ReplaceLine
// changes only the first curve that carries it. A title Depth with unit m becomes the header text
// "Depth [ m ]".
void TGraphicControl1::AddLine(int id, const QString& CurveTitle, int Color, float min, float max,
                               int LineThickness, bool HideCurve, const QString& Unit,
                               bool AutomaticUnit, bool IsReversed, bool HideValues,
                               bool HideQuarterValues, int Curve_Style) {
  auto* l = new line_struct;
  l->HeaderText = CurveTitle + QStringLiteral(" [ ") + Unit + QStringLiteral(" ]");
  l->Color = Color;
  l->min = min;
  l->max = max;
  l->LineThickness = LineThickness;
  l->id = id;
  l->HideCurve = HideCurve;
  l->Unit = Unit;
  l->AutomaticUnit = AutomaticUnit;
  l->IsReversed = IsReversed;
  l->HideValues = HideValues;
  l->HideQuarterValues = HideQuarterValues;
  l->Curve_Style = Curve_Style;
  Lines.append(l);
}

// With changeUnit false, the stored unit and AutomaticUnit stay and the passed ones are ignored,
// but the title is still renewed around the old unit. An unknown id changes nothing.
void TGraphicControl1::ReplaceLine(int id, const QString& CurveTitle, int Color, float min,
                                   float max, int LineThickness, bool HideCurve,
                                   const QString& Unit, bool AutomaticUnit, bool changeUnit,
                                   bool IsReversed, bool HideValues, bool HideQuarterValues,
                                   int Curve_Style) {
  try {
    for (line_struct* l : Lines) {
      if (l->id != id)
        continue;
      l->Color = Color;
      l->min = min;
      l->max = max;
      l->LineThickness = LineThickness;
      l->HideCurve = HideCurve;
      l->IsReversed = IsReversed;
      l->HideValues = HideValues;
      l->HideQuarterValues = HideQuarterValues;
      l->Curve_Style = Curve_Style;
      if (changeUnit) {
        l->HeaderText = CurveTitle + QStringLiteral(" [ ") + Unit + QStringLiteral(" ]");
        l->Unit = Unit;
        l->AutomaticUnit = AutomaticUnit;
      } else {
        l->HeaderText = CurveTitle + QStringLiteral(" [ ") + l->Unit + QStringLiteral(" ]");
      }
      return;
    }
  } catch (const std::exception& e) {
    LogFailure("ReplaceLine", e);
  }
}

void TGraphicControl1::ClearAllCurves() {
  try {
    // takeLast removes the pointer before the object is deleted, so the list never holds a
    // dangling one.
    while (!Lines.isEmpty())
      delete Lines.takeLast();
  } catch (const std::exception& e) {
    LogFailure("ClearAllCurves", e);
  }
}

// The place of value on a logarithmic scale as a fraction of its width: 10 on a scale from 1 to
// 1000 gives 1/3. It checks nothing itself; LogQuarters rules out bounds that are not positive,
// and LayoutRow tests the result for being finite.
double TGraphicControl1::GetLogarithmicOf(float value, float min, float max) {
  return (std::log10(value) - std::log10(min)) / (std::log10(max) - std::log10(min));
}

// Whole numbers get no decimals, others two, padded on the left to 8 characters: 2.5 becomes four
// spaces and 2.50, with the locale's decimal point. LabelPlacer::Make later turns the padding into
// an offset.
QString TGraphicControl1::ValueText(float v) {
  const bool whole = v == std::ceil(v);
  QString s = QFormatFixed(v, whole ? 0 : 2);
  s.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return s.rightJustified(8, QLatin1Char(' '));
}

bool TGraphicControl1::LogQuarters(float min, float max, float* q1, float* q3) {
  // Below these bounds the scale has no logarithm (and the q1 loop no end).
  if (!(min > 0) || !(max > min) || !std::isfinite(min) || !std::isfinite(max))
    return false;
  // q1 is the first of min * 10, min * 100 and so on that reaches 10, and q3 is a tenth of max. A
  // scale from 0.2 to 2000 goes 2, 20 and gives q1 = 20, q3 = 200. Neither is clipped to the
  // scale.
  float q = min * 10;
  while (q < 10)
    q *= 10;
  *q1 = q;
  *q3 = max * 0.1f;
  return true;
}

// Computes the geometry of row n, counted from 1, and leaves row.labels to LayoutLines. Each early
// return hands back what is filled in so far, with showEnds and showQuarters telling the caller
// which parts are usable. With curveSpace 30 and font size 8, row 2 has its line at y = 60 and its
// text at y = 42.
TGraphicControl1::RowLayout TGraphicControl1::LayoutRow(const line_struct& line, int n, int width,
                                                        bool logarithmic, int fontSize,
                                                        int curveSpace,
                                                        const TextWidthFn& textWidth) {
  RowLayout r;
  const int W = width;
  r.rowY = n * curveSpace;
  r.textY = r.rowY - (fontSize + 10);
  const int style = line.Curve_Style;
  // A style outside 0 to 4 falls back to a solid pen. Styles 1 to 4 are drawn by the dash routine
  // only when the line is thicker than 1; thinner lines rely on the pen style.
  r.penStyle = style >= 0 && style <= 4 ? static_cast<TPenStyle>(style) : psSolid;
  r.dashed = style >= 1 && style <= 4 && line.LineThickness > 1;
  // Centred, then moved 5 pixels to the right: a title 60 wide in a header of 200 starts at 75.
  // PlaceTitle uses the same shift.
  r.titleX = (W - textWidth(line.HeaderText) + 10) / 2;
  if (line.HideValues)
    return r;

  r.showEnds = true;
  const QString minText = ValueText(line.min), maxText = ValueText(line.max);
  r.leftText = line.IsReversed ? maxText : minText;
  r.rightText = line.IsReversed ? minText : maxText;
  r.leftX = 3;
  r.rightX = W - textWidth(r.rightText) - 3;
  if (line.HideQuarterValues)
    return r;

  float q1 = 0, q3 = 0;
  if (logarithmic) {
    if (!LogQuarters(line.min, line.max, &q1, &q3))
      return r;  // a scale without a logarithm shows its ends only
  } else {
    // A scale from 0 to 100 gives 25 and 75. A reversed scale given by min > max works as well,
    // since the difference is then negative.
    q1 = line.min + 0.25f * (line.max - line.min);
    q3 = q1 + 0.5f * (line.max - line.min);
  }
  r.label1 = ValueText(q1);
  r.label3 = ValueText(q3);
  const int w1 = textWidth(r.label1), w3 = textWidth(r.label3);
  if (logarithmic) {
    const double f1 = GetLogarithmicOf(q1, line.min, line.max);
    const double f3 = GetLogarithmicOf(q3, line.min, line.max);
    // Bounds that pass LogQuarters can still fail here, when min * 10 overflows or min and max are
    // so close that their logarithms are equal. Converting such a fraction to int would be
    // undefined, so the quarters are left out.
    if (!std::isfinite(f1) || !std::isfinite(f3))
      return r;
    r.x1 = static_cast<int>(W * f1 - w1 / 2);
    r.x3 = static_cast<int>(W * f3 - w3 / 2);
  } else {
    // The centres of the two halves of the row: a width of 202 gives half = 100 and centres at 49
    // and 149.
    const int half = (W - 2) / 2;
    const int c1 = (half - 1) / 2;
    r.x1 = c1 - w1 / 2;
    r.x3 = c1 + half - w3 / 2;
  }
  r.showQuarters = true;
  // Adds back the half width taken off above, so the tick stands at the centre of the padded text,
  // not of its visible digits.
  r.tick1 = r.x1 + w1 / 2;
  r.tick3 = r.x3 + w3 / 2;
  // Reversal swaps the two texts only; x1, x3 and the ticks stay where they are.
  r.leftQuarter = line.IsReversed ? r.label3 : r.label1;
  r.rightQuarter = line.IsReversed ? r.label1 : r.label3;
  return r;
}

namespace {

// Places the labels of a header one after another, each only where it
// overlaps none placed before it and stays within the header's width.
class LabelPlacer {
public:
  using Label = TGraphicControl1::Label;
  using LabelKind = TGraphicControl1::LabelKind;

  // The width function is held by reference, so it must outlive the placer. The gap between labels
  // is one space wide, but at least one pixel.
  LabelPlacer(const TGraphicControl1::TextWidthFn& width, int height, int headerWidth)
      : m_width(width), m_height(height), m_headerWidth(headerWidth),
        m_gap(std::max(1, width(QStringLiteral(" ")))) {}

  // The label of text that the layout puts at (x, y).
  Label Make(LabelKind kind, const QString& text, int x, int y) const {
    // Padding is cut off and its width added to x, so the digits stay where the layout put them
    // while the rectangle covers only visible text. Otherwise the blanks would push neighbouring
    // labels out.
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == QLatin1Char(' '))
      ++lead;
    const QString shown = text.mid(lead);
    const int skip = lead > 0 ? m_width(text.left(lead)) : 0;
    return {kind, shown, QRect(x + skip, y, m_width(shown), m_height)};
  }

  // Earlier calls win. A refused label is not recorded, so it takes no room from those that
  // follow.
  bool Place(TGraphicControl1::RowLayout& row, const Label& label) {
    if (label.text.isEmpty() || !Fits(label.rect))
      return false;
    m_placed.append(label.rect);
    row.labels.append(label);
    return true;
  }

  // The title where the layout puts it, or else elided into the room
  // between the labels left and right of the header's middle.
  void PlaceTitle(TGraphicControl1::RowLayout& row, const QString& title, int x, int y) {
    if (Place(row, Make(LabelKind::Title, title, x, y)))
      return;
    const int middle = m_headerWidth / 2;
    int left = 0, right = m_headerWidth;
    // Narrows the room using the labels that share the title's height band. In a header 200 wide
    // with a gap of 4, a label ending at pixel 40 sets left to 45, and one starting at 160 sets
    // right to 156.
    for (const QRect& p : m_placed) {
      if (p.bottom() < y || p.top() >= y + m_height)
        continue;
      if (p.right() < middle)
        left = std::max(left, p.right() + 1 + m_gap);
      else if (p.left() > middle)
        right = std::min(right, p.left() - m_gap);
      else
        return;  // the middle is taken
    }
    const QString shown = Elided(title.trimmed(), right - left);
    if (shown.isEmpty())
      return;
    const int w = m_width(shown);
    // Elided never returns text wider than the room, so left <= right - w holds, as std::clamp
    // requires.
    const int at = std::clamp((m_headerWidth - w + 10) / 2, left, right - w);
    Place(row, Make(LabelKind::Title, shown, at, y));
  }

private:
  bool Fits(const QRect& r) const {
    // QRect::right() is the last pixel inside the rectangle, hence >= for the header's width.
    if (r.width() <= 0 || r.left() < 0 || r.right() >= m_headerWidth)
      return false;
    // Widened sideways only, so labels of neighbouring rows may touch vertically.
    const QRect spaced = r.adjusted(-m_gap, 0, m_gap, 0);
    for (const QRect& p : m_placed)
      if (spaced.intersects(p))
        return false;
    return true;
  }

  // The longest start of text that fits room with an ellipsis after it;
  // empty when not even one character does.
  QString Elided(const QString& text, int room) const {
    if (room <= 0)
      return {};
    if (m_width(text) <= room)
      return text;
    const QString ellipsis(QChar(0x2026));
    // The whole text was refused above, so hi starts one character short of it. mid rounds up,
    // otherwise lo = mid would loop forever once hi is lo + 1.
    qsizetype lo = 0, hi = text.size() - 1;  // lo characters fit
    while (lo < hi) {
      const qsizetype mid = (lo + hi + 1) / 2;
      if (m_width(text.left(mid).trimmed() + ellipsis) <= room)
        lo = mid;
      else
        hi = mid - 1;
    }
    const QString start = text.left(lo).trimmed();
    // With no character left, the result is empty instead of a lone ellipsis, and PlaceTitle then
    // leaves the title out.
    return start.isEmpty() ? QString() : start + ellipsis;
  }

  const TGraphicControl1::TextWidthFn& m_width;
  const int m_height;
  const int m_headerWidth;
  const int m_gap;
  QList<QRect> m_placed;
};

} // namespace

// The order of the Place calls is the order of priority: scale ends, then the title, then the
// quarter values, which are the first to give way. One placer serves all rows, so a label also
// avoids those of the rows above. Hidden curves take no row number and leave no gap.
QList<TGraphicControl1::RowLayout>
TGraphicControl1::LayoutLines(const QList<line_struct*>& lines, int width, bool logarithmic,
                              int fontSize, int curveSpace, Drawing drawing,
                              const TextWidthFn& textWidth, int textHeight) {
  QList<RowLayout> rows;
  LabelPlacer placer(textWidth, textHeight, width);
  const bool print = drawing != Drawing::Screen;
  int n = 0;
  for (const line_struct* l : lines) {
    if (l->HideCurve)
      continue;
    RowLayout r = LayoutRow(*l, ++n, width, logarithmic, fontSize, curveSpace, textWidth);
    // The print drawing puts scale texts on their line (unless reversed) and
    // the title under it.
    const int onLine = r.rowY - textHeight;
    const int endsY = print && !l->IsReversed ? onLine : r.textY;
    if (r.showEnds) {
      placer.Place(r, placer.Make(LabelKind::LeftEnd, r.leftText, r.leftX, endsY));
      placer.Place(r, placer.Make(LabelKind::RightEnd, r.rightText, r.rightX, endsY));
    }
    // Titles appear on screen and in Drawing::PrintWithTitles; plain Drawing::Print goes straight
    // on to the quarter values.
    if (!print)
      placer.PlaceTitle(r, l->HeaderText, r.titleX, r.textY);
    else if (drawing == Drawing::PrintWithTitles)
      placer.PlaceTitle(r, l->HeaderText, r.titleX,
                        r.rowY + textHeight - PointsToPixels96(fontSize));
    if (r.showQuarters) {
      const int y = print ? onLine : r.textY;
      placer.Place(r, placer.Make(LabelKind::LeftQuarter, r.leftQuarter, r.x1, y));
      placer.Place(r, placer.Make(LabelKind::RightQuarter, r.rightQuarter, r.x3, y));
    }
    rows.append(std::move(r));
  }
  return rows;
}

// Measures with a font built from the same settings that DrawHeader gives the canvases, so that
// the computed rectangles match the drawn text. The two must be changed together.
QList<TGraphicControl1::RowLayout> TGraphicControl1::Layout(bool print) const {
  TFont font;
  font.Name = HeaderFontName;
  font.Size = HeaderFontSize;
  font.Bold = HeaderFontBold;
  TFontMeasure measure(font);
  const Drawing drawing =
      !print ? Drawing::Screen : PrintCurveTitles ? Drawing::PrintWithTitles : Drawing::Print;
  return LayoutLines(Lines, width(), Logarithmic, HeaderFontSize, CurveSpace, drawing,
                     [&](const QString& t) { return measure.Width(t); },
                     measure.Metrics.height());
}

// The canvas is detached before its image is replaced, then attached to the resized one. The
// caller releases it when the drawing is done.
void TGraphicControl1::SizeBackBuffer() {
  m_bufferCanvas.Release();
  ResizeKeeping(BackBuffer, width(), height(), HeaderBrushColor);
  m_bufferCanvas.SetImage(&BackBuffer);
}

// Every drawing pass loops over this list. While Paint has m_bufferOnly set, the surface canvas is
// left out, as it has no image attached then.
QList<TCanvas*> TGraphicControl1::Canvases() {
  if (m_bufferOnly)
    return {&m_bufferCanvas};
  return {&m_surfaceCanvas, &m_bufferCanvas};
}

void TGraphicControl1::DrawGrid() {
  try {
    for (TCanvas* c : Canvases()) {
      c->Brush.Style = bsSolid;
      c->Brush.Color = HeaderBrushColor;
      // Covers the whole control, so the old picture that ResizeKeeping preserved does not show
      // through.
      c->FillRect(QRect(0, 0, width(), height()));
      // The grid pass runs with a clear pen and leaves no mark, so the
      // visible background is the plain fill; only the pen is left set.
      c->Pen.Width = 1;
      c->Pen.Color = clGray;
      c->Pen.Style = psClear;
    }
  } catch (const std::exception& e) {
    LogFailure("DrawGrid", e);
  }
}

void TGraphicControl1::DrawGraphHeader() { DrawHeader(false); }
void TGraphicControl1::DrawGraphHeaderPrint() { DrawHeader(true); }

void TGraphicControl1::DrawHeader(bool print) {
  try {
    const QList<TCanvas*> canvases = Canvases();
    for (TCanvas* c : canvases) {
      c->Pen.Style = psSolid;
      c->Font.Name = HeaderFontName;
      c->Font.Size = HeaderFontSize;
      c->Font.Bold = HeaderFontBold;
    }
    const int W = width();
    const QList<RowLayout> rows = Layout(print);
    // Counts visible curves only. The HideCurve test below must stay the same as in LayoutLines,
    // or rows would be paired with the wrong curves or read past the end.
    qsizetype row = 0;
    for (const line_struct* line : Lines) {
      if (line->HideCurve)
        continue;
      const line_struct& l = *line;
      const RowLayout& r = rows[row++];
      const auto drawLabels = [&](TCanvas* c, bool quarters) {
        for (const Label& label : r.labels) {
          const bool quarter =
              label.kind == LabelKind::LeftQuarter || label.kind == LabelKind::RightQuarter;
          if (quarter == quarters)
            c->TextOut(label.rect.x(), label.rect.y(), label.text);
        }
      };
      for (TCanvas* c : canvases) {
        c->Pen.Color = l.Color;
        c->Font.Color = l.Color;
        c->Pen.Width = l.LineThickness;
        c->Pen.Style = r.penStyle;
        if (r.dashed) {
          DrawDashLineFromPhase(*c, l.Curve_Style, 0, r.rowY, W, r.rowY, 0);
        } else {
          c->MoveTo(0, r.rowY);
          c->LineTo(W, r.rowY);
        }
        c->Brush.Color = HeaderBrushColor;
        c->Brush.Style = print ? bsClear : bsSolid;
        // Title and scale ends, the ticks, then the quarter values.
        drawLabels(c, false);
        if (!r.showQuarters)
          continue;
        // The ticks depend on showQuarters and not on the placer, so a tick can stand without its
        // number when the label found no room.
        c->MoveTo(r.tick1, r.rowY + 5);
        c->LineTo(r.tick1, r.rowY - 5);
        c->MoveTo(r.tick3, r.rowY + 5);
        c->LineTo(r.tick3, r.rowY - 5);
        drawLabels(c, true);
      }
    }
  } catch (const std::exception& e) {
    LogFailure("Draw Graph Header", e);
  }
}

void TGraphicControl1::Paint() {
  // A call that arrives while a paint is running returns at once, so the images and canvases are
  // not changed under it. The flag is set again after the catch block, so a logged error does not
  // stop later paints.
  if (!m_paintIdle)
    return;
  m_paintIdle = false;
  try {
    m_surfaceCanvas.Release();
    // Without curves both images get just the background, and BackBuffer keeps the size it had.
    if (Lines.isEmpty()) {
      ResizeKeeping(Surface, width(), height(), HeaderBrushColor);
      m_surfaceCanvas.SetImage(&Surface);
      m_bufferCanvas.SetImage(&BackBuffer);
      DrawGrid();
    } else {
      // The surface is the buffer's picture: both are filled whole and
      // drawn alike, so the rows are drawn once and the picture shared.
      SizeBackBuffer();
      m_bufferOnly = true;
      DrawGrid();
      DrawGraphHeader();
      m_bufferOnly = false;
      // The canvas must be finished with BackBuffer before the assignment. QImage then shares the
      // pixels and copies them only when one of the two images is written to.
      m_bufferCanvas.Release();
      Surface = BackBuffer;
    }
  } catch (const std::exception& e) {
    // Without this, an exception in mid-drawing would leave later passes, printing among them,
    // skipping Surface.
    m_bufferOnly = false;
    LogFailure("Paint", e);
  }
  m_surfaceCanvas.Release();
  m_bufferCanvas.Release();
  m_paintIdle = true;
}

// Draws the print form of the header into both images and the frame into BackBuffer only. Surface
// therefore holds the print form until the next Paint redraws it.
void TGraphicControl1::RePaint_Print() {
  try {
    m_surfaceCanvas.Release();
    ResizeKeeping(Surface, width(), height(), HeaderBrushColor);
    m_surfaceCanvas.SetImage(&Surface);
    // A header printed before it was ever painted still hands over a
    // picture of its own size.
    if (BackBuffer.isNull())
      SizeBackBuffer();
    m_bufferCanvas.SetImage(&BackBuffer);
    DrawGrid();
    int frame = 9;
    if (!Lines.isEmpty()) {
      // The grid was filled at the buffer's old size; this brings it to the control's size, with
      // new area in the same background colour, before the rows are drawn.
      SizeBackBuffer();
      DrawGraphHeaderPrint();
      // Half the thickness of the first curve in the list, hidden or not, in whole pixels: 5 gives
      // 2. A header without curves keeps the 9 set above.
      frame = Lines.first()->LineThickness / 2;
    }
    TCanvas& c = m_bufferCanvas;
    c.Pen.Color = clBlack;
    c.Pen.Style = psSolid;
    c.Pen.Width = frame;
    const int W = width(), H = height();
    // Right, left and top edges; the bottom stays open.
    c.MoveTo(W, 0);
    c.LineTo(W, H);
    c.MoveTo(0, 0);
    c.LineTo(0, H);
    c.MoveTo(0, 0);
    c.LineTo(W, 0);
  } catch (const std::exception& e) {
    LogFailure("Paint", e);
  }
  m_surfaceCanvas.Release();
  m_bufferCanvas.Release();
}

void TGraphicControl1::paintEvent(QPaintEvent*) {
  // The header is redrawn in full for each paint event, so changed settings or curves need nothing
  // more than an update of the widget.
  Paint();
  QPainter p(this);
  if (!Surface.isNull())
    p.drawImage(0, 0, Surface);
}
