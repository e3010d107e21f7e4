/*
 * Fills and edits curve settings, scales small numbers, builds read-out captions and turns Qt
 * mouse events into signals. A new curve's settings pass through the same assignments as a later
 * edit, so both get the same title limit and style narrowing. The mouse handlers emit positions in
 * the control's own pixels and leave the reaction to whoever connects.
 */
#include "controls/TrackCommon.h"

#include "controls/TrackDrawing.h"

#include <QMouseEvent>

namespace trackcommon {

// Leaves id, Unit, CurveType, TextDistance, ValueLabel, DashPhase and the two value-hiding flags
// as they were, so an edit keeps the curve's identity and dash position.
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

CurveSettings CurveSettingsOf(int id, float min, float max, TColor Color, int LineThickness,
                              const QString& CurveTitle, const QString& Unit, bool ApplyPrecision,
                              int Precision, bool IsHistogram, int XHistogramInterval,
                              int YHistogramInterval, bool IsReversed, bool HideCurve,
                              bool HideValues, bool HideQuarterValues, int CurveType,
                              int TextDistance, int Curve_Style, int Hashering_Style,
                              TColor Hashering_Color) {
  CurveSettings s;
  s.id = id;
  ModifyCurve(s, min, max, Color, LineThickness, CurveTitle, ApplyPrecision, Precision,
              IsReversed, HideCurve, Curve_Style, Hashering_Style, Hashering_Color, IsHistogram,
              XHistogramInterval, YHistogramInterval);
  s.Unit = Unit;
  s.HideValues = HideValues;
  s.HideQuarterValues = HideQuarterValues;
  s.CurveType = CurveType;
  s.TextDistance = TextDistance;
  return s;
}

// Zero or a negative value never reaches 1 and runs all nine rounds; GetIntFromFloat screens these
// out first. 0.05 becomes 5 with scale 100, while 3 comes back unchanged with scale 1.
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
  // MouseUp has already gone out, wherever the button was released; a drag that ends outside the
  // control gives no Clicked.
  if ((!m_leftClickOnly || e->button() == Qt::LeftButton) && rect().contains(p))
    emit Clicked();
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so that press
// emits no MouseDown, though its release still emits MouseUp.
void TTrackControl::mouseDoubleClickEvent(QMouseEvent*) { emit DoubleClicked(); }

void TTrackControl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  emit MouseMove(p.x(), p.y());
}

void TTrackControl::leaveEvent(QEvent*) { emit MouseLeave(); }

} // namespace trackcommon
