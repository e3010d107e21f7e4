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

float GetLogarithmicOf(float value, float min, float max) {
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

void TLogTrack::SetGridColorThickness(TColor gridColor, int gridThickness,
                                      TColor minorGridColor) {
  GridColor = gridColor;
  GridThickness = gridThickness;
  MinorGridColor = minorGridColor;
}

void TLogTrack::HideValues() {
  if (ReadoutLine)
    ReadoutLine->hide();
  if (ValuesPanel)
    ValuesPanel->hide();
}

} // namespace trackcommon
