#include "controls/TrackCommon.h"

#include "controls/TrackDrawing.h"

#include <QMouseEvent>

namespace trackcommon {

void ModifyCurve(CurveSettings& c, float min, float max, TColor Color, int LineThickness,
                 const QString& CurveTitle, bool ApplyPrecision, int Precision, bool IsReversed,
                 bool HideCurve, int Curve_Style, int Hashering_Style, TColor Hashering_Color,
                 bool IsHistogram, int XHistogramInterval, int YHistogramInterval) {
  c.min = min;
  c.max = max;
  c.Color = Color;
  c.LineThickness = LineThickness;
  c.CurveTitle = CurveTitle.left(kCurveTitleLength);
  c.ApplyPrecision = ApplyPrecision;
  c.Precision = Precision;
  c.IsReversed = IsReversed;
  c.HideCurve = HideCurve;
  c.Curve_Style = static_cast<uint8_t>(Curve_Style);
  c.Hashering_Style = Hashering_Style;
  c.Hashering_Color = Hashering_Color;
  c.IsHistogram = IsHistogram;
  c.XHistogramInterval = XHistogramInterval;
  c.YHistogramInterval = YHistogramInterval;
}

float TLogTrack::GetLogarithmicOf(float value, float min, float max) {
  if (!(value > 0) || !(min > 0) || !(max > 0))
    return 0;
  const float span = std::log10(max) - std::log10(min);
  if (span == 0 || !std::isfinite(span))
    return 0;
  return (std::log10(value) - std::log10(min)) / span;
}

float ScaleToWhole(float v, int& scale) {
  scale = 1;
  for (int i = 0; v < 1 && i < 9; ++i) {
    v = v * 10.0f;
    scale *= 10;
  }
  return v;
}

QString ValueCaption(const QString& title, const QString& value, const QString& unit) {
  return QStringLiteral("  ") + title + QStringLiteral(" : ") + value + QStringLiteral(" [") +
         unit + QStringLiteral("]  ");
}

void TTrackControl::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit MouseDown(e->button(), p.x(), p.y());
}

void TTrackControl::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit MouseUp(e->button(), p.x(), p.y());
  if ((!m_leftClickOnly || e->button() == Qt::LeftButton) && rect().contains(p))
    emit Clicked();
}

void TTrackControl::mouseDoubleClickEvent(QMouseEvent*) { emit DoubleClicked(); }

void TTrackControl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit MouseMove(p.x(), p.y());
}

void TTrackControl::leaveEvent(QEvent*) { emit MouseLeave(); }

void TLogTrack::Modify_Curve(int id, float min, float max, TColor Color, int LineThickness,
                             const QString& CurveTitle, bool ApplyPrecision, int Precision,
                             bool IsReversed, bool HideCurve, int Curve_Style, int Hashering_Style,
                             TColor Hashering_Color, bool IsHistogram, int XHistogramInterval,
                             int YHistogramInterval) {
  if (CurveSettings* c = FindSettings(id))
    ModifyCurve(*c, min, max, Color, LineThickness, CurveTitle, ApplyPrecision, Precision,
                IsReversed, HideCurve, Curve_Style, Hashering_Style, Hashering_Color, IsHistogram,
                XHistogramInterval, YHistogramInterval);
}

void TLogTrack::SetGridColorThickness(TColor gridColor, int gridThickness,
                                      TColor minorGridColor) {
  GridColor = gridColor;
  GridThickness = gridThickness;
  MinorGridColor = minorGridColor;
}

void TLogTrack::SetMinorGridPen(int W) {
  // A grid setting of zero or less gives no lines of that kind rather than
  // a division by zero.
  MajorStep = VerticalLines > 0 ? W / VerticalLines : 0;
  Canvas.Pen.Width = PrintMode ? GridThickness / 2 : 1;
  Canvas.Pen.Color = MinorGridColor;
  switch (MinorGridStyle) {
    case 0: Canvas.Pen.Style = platform::psDashDot; break;
    case 1: Canvas.Pen.Style = platform::psDot; break;
    case 2: Canvas.Pen.Style = platform::psDash; break;
    default: break;
  }
  MinorStep = (MajorStep > 0 && MinorGridLines + 1 > 0) ? MajorStep / (MinorGridLines + 1) : 0;
}

void TLogTrack::DrawMinorColumns(int W, int H, float logMin, float logMax) {
  auto vline = [&](int x) {
    Canvas.MoveTo(x, 0);
    Canvas.LineTo(x, H);
  };
  if (Logarithmic) {
    // Decades run from the scale minimum; one below 1 would never advance.
    if (LogMinInt < 1)
      return;
    for (int64_t d = LogMinInt; d <= LogMaxInt; d *= 10) {
      if (GetLogarithmicOf(float(d), logMin, logMax) * W < 0)
        continue;
      for (int64_t m = 2 * d; m < 10 * d; m += d)
        vline(trackdraw::TruncPixel(GetLogarithmicOf(float(m) * 0.1f, logMin, logMax) * W));
    }
  } else if (MajorStep > 0) {
    MajorPositions.clear();
    for (int x = 0; x <= W; x += MajorStep)
      MajorPositions.push_back(x);
    if (MinorStep > 0)
      for (size_t i = 0; i + 1 < MajorPositions.size(); ++i) {
        const int p = MajorPositions[i], q = MajorPositions[i + 1];
        for (int x = p + MinorStep; x < q - MinorStep + 2; x += MinorStep)
          vline(x);
      }
  }
}

void TLogTrack::HideValues() {
  if (ReadoutLine)
    ReadoutLine->hide();
  if (ValuesPanel)
    ValuesPanel->hide();
}

} // namespace trackcommon
