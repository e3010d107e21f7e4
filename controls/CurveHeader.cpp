#include "controls/CurveHeader.h"

#include "common/DashLine.h"
#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"

#include <QLocale>
#include <QPainter>
#include <cmath>
#include <exception>
#include <typeinfo>

using namespace platform;

namespace {

const char* kUnit = "TGraphicControl";

void LogFailure(const char* method, const std::exception& e) {
  ErrorLog(kUnit, method, e.what(), ExceptionClassName(e).c_str());
}

// Resizes img to w x h keeping its picture; new area takes fill.
void ResizeKeeping(QImage& img, int w, int h, TColor fill) {
  if (w < 1 || h < 1) {
    img = QImage();
    return;
  }
  if (img.width() == w && img.height() == h && img.format() == QImage::Format_RGB32)
    return;
  img = trackdraw::GrownImage(img, w, h, fill);
}

} // namespace

TGraphicControl1::TGraphicControl1(QWidget* owner) : TTrackControl(owner) {}

TGraphicControl1::~TGraphicControl1() {
  m_surfaceCanvas.Release();
  m_bufferCanvas.Release();
  qDeleteAll(Lines);
}

void TGraphicControl1::SetHeaderBrushColor(int brushColor, const QString& fontName, int fontSize,
                                           bool bold, bool printCurveTitles) {
  HeaderBrushColor = brushColor;
  HeaderFontName = fontName;
  HeaderFontSize = fontSize;
  HeaderFontBold = bold;
  PrintCurveTitles = printCurveTitles;
}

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
    while (!Lines.isEmpty())
      delete Lines.takeLast();
  } catch (const std::exception& e) {
    LogFailure("ClearAllCurves", e);
  }
}

double TGraphicControl1::GetLogarithmicOf(float value, float min, float max) {
  return (std::log10(value) - std::log10(min)) / (std::log10(max) - std::log10(min));
}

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
  float q = min * 10;
  while (q < 10)
    q *= 10;
  *q1 = q;
  *q3 = max * 0.1f;
  return true;
}

TGraphicControl1::RowLayout TGraphicControl1::LayoutRow(const line_struct& line, int n, int width,
                                                        bool logarithmic, int fontSize,
                                                        int curveSpace,
                                                        const TextWidthFn& textWidth) {
  RowLayout r;
  const int W = width;
  r.rowY = n * curveSpace;
  r.textY = r.rowY - (fontSize + 10);
  const int style = line.Curve_Style;
  r.penStyle = style >= 0 && style <= 4 ? static_cast<TPenStyle>(style) : psSolid;
  r.dashed = style >= 1 && style <= 4 && line.LineThickness > 1;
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
    q1 = line.min + 0.25f * (line.max - line.min);
    q3 = q1 + 0.5f * (line.max - line.min);
  }
  r.label1 = ValueText(q1);
  r.label3 = ValueText(q3);
  const int w1 = textWidth(r.label1), w3 = textWidth(r.label3);
  if (logarithmic) {
    const double f1 = GetLogarithmicOf(q1, line.min, line.max);
    const double f3 = GetLogarithmicOf(q3, line.min, line.max);
    if (!std::isfinite(f1) || !std::isfinite(f3))
      return r;
    r.x1 = static_cast<int>(W * f1 - w1 / 2);
    r.x3 = static_cast<int>(W * f3 - w3 / 2);
  } else {
    const int half = (W - 2) / 2;
    const int c1 = (half - 1) / 2;
    r.x1 = c1 - w1 / 2;
    r.x3 = c1 + half - w3 / 2;
  }
  r.showQuarters = true;
  r.tick1 = r.x1 + w1 / 2;
  r.tick3 = r.x3 + w3 / 2;
  r.leftQuarter = line.IsReversed ? r.label3 : r.label1;
  r.rightQuarter = line.IsReversed ? r.label1 : r.label3;
  return r;
}

void TGraphicControl1::SizeBackBuffer() {
  m_bufferCanvas.Release();
  ResizeKeeping(BackBuffer, width(), height(), HeaderBrushColor);
  m_bufferCanvas.SetImage(&BackBuffer);
}

void TGraphicControl1::DrawGrid() {
  try {
    for (TCanvas* c : {&m_surfaceCanvas, &m_bufferCanvas}) {
      c->Brush.Style = bsSolid;
      c->Brush.Color = HeaderBrushColor;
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
    TCanvas* canvases[] = {&m_surfaceCanvas, &m_bufferCanvas};
    for (TCanvas* c : canvases) {
      c->Pen.Style = psSolid;
      c->Font.Name = HeaderFontName;
      c->Font.Size = HeaderFontSize;
      c->Font.Bold = HeaderFontBold;
    }
    TCanvas& measure = m_surfaceCanvas;
    const TextWidthFn widthOf = [&](const QString& t) { return measure.TextWidth(t); };
    const int W = width();
    int hidden = 0;
    for (int i = 1; i <= Lines.size(); ++i) {
      const line_struct& l = *Lines[i - 1];
      if (l.HideCurve) {
        ++hidden;
        continue;
      }
      const RowLayout r = LayoutRow(l, i - hidden, W, Logarithmic, HeaderFontSize, CurveSpace,
                                    widthOf);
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
        if (!print)
          c->TextOut(r.titleX, r.textY, l.HeaderText);
        else if (PrintCurveTitles)
          c->TextOut(r.titleX,
                     r.rowY + measure.TextHeight(l.HeaderText) - PointsToPixels96(HeaderFontSize),
                     l.HeaderText);
        if (!r.showEnds)
          continue;
        const bool endsOnRow = print && !l.IsReversed;
        c->TextOut(r.leftX, endsOnRow ? r.rowY - measure.TextHeight(r.leftText) : r.textY,
                   r.leftText);
        c->TextOut(r.rightX, endsOnRow ? r.rowY - measure.TextHeight(r.rightText) : r.textY,
                   r.rightText);
        if (!r.showQuarters)
          continue;
        c->MoveTo(r.tick1, r.rowY + 5);
        c->LineTo(r.tick1, r.rowY - 5);
        c->MoveTo(r.tick3, r.rowY + 5);
        c->LineTo(r.tick3, r.rowY - 5);
        c->TextOut(r.x1, print ? r.rowY - measure.TextHeight(r.leftQuarter) : r.textY,
                   r.leftQuarter);
        c->TextOut(r.x3, print ? r.rowY - measure.TextHeight(r.rightQuarter) : r.textY,
                   r.rightQuarter);
      }
    }
  } catch (const std::exception& e) {
    LogFailure("Draw Graph Header", e);
  }
}

void TGraphicControl1::Paint() {
  if (!m_paintIdle)
    return;
  m_paintIdle = false;
  try {
    m_surfaceCanvas.Release();
    ResizeKeeping(Surface, width(), height(), HeaderBrushColor);
    m_surfaceCanvas.SetImage(&Surface);
    m_bufferCanvas.SetImage(&BackBuffer);
    DrawGrid();
    if (!Lines.isEmpty()) {
      SizeBackBuffer();
      DrawGraphHeader();
    }
  } catch (const std::exception& e) {
    LogFailure("Paint", e);
  }
  m_surfaceCanvas.Release();
  m_bufferCanvas.Release();
  m_paintIdle = true;
}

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
      SizeBackBuffer();
      DrawGraphHeaderPrint();
      frame = Lines.first()->LineThickness / 2;
    }
    TCanvas& c = m_bufferCanvas;
    c.Pen.Color = clBlack;
    c.Pen.Style = psSolid;
    c.Pen.Width = frame;
    const int W = width(), H = height();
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
  Paint();
  QPainter p(this);
  if (!Surface.isNull())
    p.drawImage(0, 0, Surface);
}
