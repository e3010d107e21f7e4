/*
 * Keeps log samples as points with a column and a row, and draws them with their depth grid into a
 * back buffer from which the widget paints itself. SetXY keeps and draws one sample at once;
 * AppendSamples keeps many and leaves their drawing to the next rebuild. Repaint runs a rebuild
 * when one of two flags asks for it: DrawCurve lays out the grid, then the curves and their
 * hatching go on top. Coordinates are stored unzoomed across and converted by DrawnX when drawn.
 * The methods share one Canvas, so whoever opens it on the buffer has to release it again.
 */
#include "controls/DepthTrack.h"

#include "common/DashLine.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace platform;
using trackdraw::TruncPixel;

namespace {

// Writes the fewest digits that read back as the same float, so 0.1f gives "0.1". The format
// decides whether an exponent may appear.
QString ShortestFloat(float v, std::chars_format fmt) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, fmt);
  if (res.ec != std::errc())
    return QStringLiteral("0");
  // to_chars writes no terminating zero, so the length has to come from the returned pointer.
  return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

// The decimal value a float was given as (0.1f stands for 0.1, not for
// 0.100000001490116).
double DecimalOf(float v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  // Starting from the plain widened value gives a usable result even if a conversion fails:
  // from_chars leaves d alone on error.
  double d = v;
  if (res.ec == std::errc())
    std::from_chars(buf, res.ptr, d);
  return d;
}

} // namespace

TGraphicControl3::TGraphicControl3(QWidget* parent)
    : TModelTrack(parent, "Graphic3 : Destructor", Qt::AlignLeft | Qt::AlignTop) {}

// ---- configuration -------------------------------------------------------

void TGraphicControl3::InitializeCurvesList(
    int id, float min, float max, TColor Color, int LineThickness, const QString& CurveTitle,
    const QString& Unit, bool ApplyPrecision, int Precision, bool IsHistogram,
    int XHistogramInterval, int YHistogramInterval, bool IsReversed, bool HideCurve,
    bool HideValues, bool HideQuarterValues, int CurveType, bool keepHeaderHeight,
    int Curve_Style, int Hashering_Style, TColor Hashering_Color) {
  // Text distances belong to text curves, which a depth track has not.
  InitializeCurvesList(
      trackcommon::CurveSettingsOf(id, min, max, Color, LineThickness, CurveTitle, Unit,
                                   ApplyPrecision, Precision, IsHistogram, XHistogramInterval,
                                   YHistogramInterval, IsReversed, HideCurve, HideValues,
                                   HideQuarterValues, CurveType, 0, Curve_Style, Hashering_Style,
                                   Hashering_Color),
      keepHeaderHeight);
}

// ---- helpers -------------------------------------------------------------

std::vector<TGraphicControl3::IntersectionPair> TGraphicControl3::Get_IntersectionPoints(
    const std::vector<point_struct>& first, const std::vector<point_struct>& second,
    int thickness) {
  // Depths are not whole numbers: the first one within a tolerance counts.
  const int n2 = static_cast<int>(second.size());
  // Finds the index in the second curve of the point at the same depth as point i of the first, or
  // -1. From 128 up, neighbouring floats lie further apart than the tolerance, so there only equal
  // positions match.
  auto match = [&](int i) {
    for (int k = 0; k < n2; ++k)
      if (std::fabs(second[k].Position - first[i].Position) < 0.00001f)
        return k;
    return -1;
  };
  return trackcommon::Get_IntersectionPoints(first, second, thickness, match);
}

// The cast lets this const method call SyncWidth before the model is asked, so even a const call
// may change the track. The result is unzoomed and has to go through DrawnX before anything is
// drawn at it.
int TGraphicControl3::ColumnOf(const CurveObj& c, float value) const {
  const_cast<TGraphicControl3*>(this)->SyncWidth();
  return m_model.ColumnOf(c, value);
}

// The fixed format keeps exponents out of the labels: 100000 stays "100000", where the plain
// shortest form would be "1e+05".
QString TGraphicControl3::DepthText(float depth) {
  return ShortestFloat(depth, std::chars_format::fixed);
}

// Major rows lie 50 unzoomed pixels apart. With a top depth of 1000 and a scale of 0.5, row 2 is
// 1000 + 2 * 50 * 0.5 = 1050.
float TGraphicControl3::RowDepth(float topDepth, float depthScale, int row) {
  // Worked out from the decimal values, not accumulated in float: at 0.1
  // per pixel row 3 is 15, where float arithmetic gives 15.000001.
  return static_cast<float>(DecimalOf(topDepth) + double(row) * 50 * DecimalOf(depthScale));
}

// ---- data ----------------------------------------------------------------

void TGraphicControl3::DrawLine(int style, int width, bool dashed, float* phase, int x1, int y1,
                                int x2, int y2) {
  // The rows are asked for before drawing, widened by the pen on both sides. A line of width 3
  // from row 10 to row 20 has a reach of 5 and asks for 5 to 26.
  const int reach = std::max(1, width) + 2;
  NeedRows(std::min(y1, y2) - reach, std::max(y1, y2) + reach + 1);
  if (dashed) {
    Canvas.Pen.Width = width;
    DrawDashLine(Canvas, style, phase, x1, y1, x2, y2);
  } else {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
  }
}

// Decides about drawing only. KeepSample does not ask it, so samples are stored while this is
// false, but the track does not grow for them.
bool TGraphicControl3::Drawable(const CurveObj& c) const {
  // A hidden curve keeps its samples (the read-out and the print job use
  // them) but leaves no line.
  return m_model.ScaleUsable() && !m_BackBuffer.isNull() && !c.HideCurve && !PrintQuiet();
}

// Works out column and row, checks the sample against the last kept point, appends to Points and
// WrapPoints together so that their indexes match, and reports in kept what the caller should
// draw. Where it returns false the curve's points are unchanged.
bool TGraphicControl3::KeepSample(CurveObj& c, float value, float position, const QString& unit,
                                  KeptSample& kept) {
  const int W = width();
  int x = ColumnOf(c, value);
  if (m_model.Log.Logarithmic) {
    // Values at or below the scale minimum have no column.
    const int unreversed = c.IsReversed ? W - x : x;
    if (unreversed < 1)
      return false;
  }
  const int y = RowOf(position);
  int barSpan = 0;
  kept.step = false;
  if (!c.Points.empty()) {
    point_struct& L = c.Points.back();
    // Samples have to arrive in order of depth; one above the last kept point is dropped, so
    // positions kept here never decrease.
    if (position < L.Position)
      return false;
    // A second sample at the same depth counts as a duplicate, except in a histogram whose value
    // changes there, which gives a new bar.
    if (position == L.Position && !(c.IsHistogram && value != L.Value))
      return false;
    if (!c.IsHistogram) {
      kept.fromX = m_model.DrawnX(L.X);
      kept.fromY = L.Y;
    } else {
      // A histogram sample joins the last bar if its value differs little enough, or if the bar
      // stays short enough; -1 switches a limit off. With a Y interval of 10, a last point at 100
      // with BarSpan 6 and a new one at 103, the span 3 + 6 = 9 joins. The next at 105 gives 2 + 9
      // = 11 and can join only by its value. XHistogramInterval is compared with values, not
      // columns.
      const int d = std::abs(TruncPixel(value - L.Value));
      const bool join =
          (c.XHistogramInterval != -1 && d <= c.XHistogramInterval) ||
          (c.YHistogramInterval != -1 &&
           (position - L.Position) + L.BarSpan <= c.YHistogramInterval);
      if (join) {
        // A joined sample is still stored as a point of its own, but with the bar's column and
        // value, so the bar goes straight on down.
        x = L.X;
        value = L.Value;
        L.BarSpan = TruncPixel(position - L.Position + L.BarSpan);
      } else {
        L.BarSpan = 0;
      }
      // A histogram takes two strokes: down the old column from stepY to the new row, then along
      // that row to the new column.
      kept.step = true;
      kept.stepY = L.Y;
      kept.fromX = m_model.DrawnX(L.X);
      kept.fromY = y;
    }
    barSpan = L.BarSpan;
  } else {
    // The unit is taken from the first sample; units passed with later ones are ignored. The first
    // segment starts and ends on the same point.
    c.Unit = unit;
    kept.fromX = m_model.DrawnX(x);
    kept.fromY = y;
  }
  // The end of the trace has to be read before the new wrap point is appended, since back() would
  // then be the new point itself.
  kept.trace = !c.Points.empty() && !c.WrapPoints.empty();
  if (kept.trace) {
    kept.traceX = m_model.DrawnX(c.WrapPoints.back().X);
    kept.traceY = c.WrapPoints.back().Y;
  }
  // The trace is the curve moved left by one track width: with W 200 a column of 230 comes back at
  // 30, while 150 gives -50 and lies outside.
  c.WrapPoints.push_back({x - W, y});

  point_struct p;
  p.X = x;
  p.Y = y;
  p.Value = value;
  p.Position = position;
  p.BarSpan = barSpan;
  c.Points.push_back(p);
  if (position > m_model.MaxPosition)
    m_model.MaxPosition = position;
  kept.x = x;
  kept.y = y;
  return true;
}

// Acts when fewer than 300 rows are left below y. With a height of 1000, row 700 changes nothing,
// but row 701 makes it 1000 + 701 + 300 = 2001. The sum is taken in 64 bits so that it cannot
// overflow before the cap applies. The rebuild flag is needed because the new rows have no grid
// yet.
void TGraphicControl3::GrowFor(int y) {
  if (PrintWindow() || y + 300 <= height() || height() >= kMaxHeight)
    return;
  const int W = width();
  const int h = static_cast<int>(std::min<int64_t>(int64_t(height()) + y + 300, kMaxHeight));
  resize(W, h);
  ResizeBackBuffer(W, h, true);
  Canvas.Release();
  m_RebuildScale = true;
  update();
}

// Sets the pen, lets KeepSample store the sample, then draws the segment and the wrap trace.
// Unknown curve ids are ignored. Growing comes last, because it resizes the buffer and releases
// the canvas that the lines are drawn on.
void TGraphicControl3::SetXY(float value, float position, int curveId, const QString& unit) {
  try {
    CurveObj* c = FindCurve(curveId);
    if (!c)
      return;
    SyncWidth();
    const int W = width();
    Canvas.Pen.Color = c->Color;
    Canvas.Pen.Width = c->LineThickness;
    if (c->Curve_Style <= 4) {
      Canvas.Pen.Style = trackdraw::CurvePenStyle(c->Curve_Style);
    } else {
      // Styles above 4 go in as a plain solid line here; their hatching is added by RedrawCurve or
      // Shade, hence the pending flag.
      Canvas.Pen.Style = psSolid;
      m_FullRedrawPending = true;
    }
    KeptSample k;
    if (!KeepSample(*c, value, position, unit, k))
      return;
    const int x = k.x, y = k.y;
    // Patterned lines thicker than 1 go through the dash routine, which carries DashPhase from one
    // segment to the next. At thickness 1 the pen style set above makes the pattern.
    const bool dashed = c->Curve_Style >= 1 && c->Curve_Style <= 4 && c->LineThickness > 1;
    const bool draw = Drawable(*c);
    if (draw && k.step)
      DrawLine(c->Curve_Style, c->LineThickness, dashed, &c->DashPhase, k.fromX, k.stepY, k.fromX,
               y);
    if (draw)
      DrawLine(c->Curve_Style, c->LineThickness, dashed, &c->DashPhase, k.fromX, k.fromY,
               m_model.DrawnX(x), y);

    // Values past the right end come back from the left as a dotted trace.
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    if (k.trace && draw) {
      NeedRows(std::min(k.traceY, y) - 2, std::max(k.traceY, y) + 3);
      Canvas.MoveTo(k.traceX, k.traceY);
      Canvas.LineTo(x - W, y);
    }
    Canvas.Pen.Style = psSolid;
    Canvas.Release();
    update(QRect(std::min(k.fromX, m_model.DrawnX(x)) - c->LineThickness, std::min(k.fromY, y) - 1,
                 std::abs(m_model.DrawnX(x) - k.fromX) + 2 * c->LineThickness + 1,
                 std::abs(y - k.fromY) + 3));
    if (draw)
      GrowFor(y);
  } catch (...) {
    Canvas.Release();
    LogFailure("TGraphicControl3::SetXY");
  }
}

void TGraphicControl3::AppendSamples(int curveId, const std::vector<Sample>& samples,
                                     const QString& unit) {
  try {
    CurveObj* c = FindCurve(curveId);
    if (!c)
      return;
    SyncWidth();
    if (c->Curve_Style > 4)
      m_FullRedrawPending = true;
    c->Points.reserve(c->Points.size() + samples.size());
    c->WrapPoints.reserve(c->WrapPoints.size() + samples.size());
    KeptSample k;
    // The order of the two tests matters: KeepSample has to run for each sample, drawable or not,
    // since it does the storing. Drawable then decides only whether the track grows.
    for (const Sample& s : samples)
      if (KeepSample(*c, s.value, s.position, unit, k) && Drawable(*c))
        GrowFor(k.y);
  } catch (...) {
    Canvas.Release();
    LogFailure("TGraphicControl3::SetXY");
  }
}

void TGraphicControl3::AddComment(int position, const QString& text) {
  // The same text at the same position is kept once, so repeating a call adds nothing.
  for (const auto& m : m_model.CommentList)
    if (m.Position == position && m.Text == text)
      return;
  // The canvas is opened before the scale is checked, because centring needs the text width in the
  // comment font: in a track 200 wide, a text of 60 starts at 70. With an unusable scale the
  // comment is stored but not drawn.
  Canvas.SetImage(&m_BackBuffer);
  Canvas.Font = m_CommentFont;
  Canvas.Brush.Style = bsClear;
  const int y = RowOf(static_cast<float>(position));
  const int x = (width() - Canvas.TextWidth(text)) / 2;
  if (m_model.ScaleUsable()) {
    NeedRows(y, y + Canvas.TextHeight(text) + 1);
    Canvas.TextOut(m_model.DrawnX(x), y, text);
  }
  Canvas.Release();
  m_model.CommentList.push_back({position, text, x, y});
  update();
}

// ---- drawing -------------------------------------------------------------

void TGraphicControl3::DrawCurve(float depthScale, int verticalLines, int width, int height,
                                 int curveCount, float startDepth, bool hideGridValue,
                                 int minorGridLines, int minorGridStyle, int hMinorGridLines) {
  try {
    m_model.DepthScale = depthScale;
    // The top row lies 500 depth units above the start depth: a start of 1500 puts 1000 at the
    // top. Rebuild therefore passes TopDepth + 500 back in; without that the track would shift
    // with each rebuild.
    m_model.TopDepth = startDepth - 500;
    m_VerticalLines = verticalLines;
    resize(width, height);
    m_CurveCount = curveCount;
    m_MinorGridLines = minorGridLines;
    m_MinorGridStyle = minorGridStyle;
    m_HMinorGridLines = hMinorGridLines;
    m_HideGridValue = hideGridValue;
    m_GridReady = true;
    ResizeBackBuffer(width, height, false);
    m_ControlRect = QRect(0, 0, width, height);
    const int W = width, H = height;
    // A quiet print window only lays the track out: its redraw draws it.
    if (m_BackBuffer.isNull() || PrintQuiet()) {
      Canvas.Release();
      update();
      return;
    }
    ClearPicture();
    Canvas.Brush.Style = bsClear;
    if (PrintBare()) {
      Canvas.Release();
      update();
      return;
    }

    SetMinorGridPen(W);
    // Rows of the whole track: a print window's picture starts at its
    // origin, and its grid stops where the track ends.
    const int o = m_model.RowOrigin;
    const int start = GridStart(0), end = GridEnd(H);
    const int phase = PatternPhaseStart();
    auto vline = [&](int x) {
      Canvas.MoveTo(x, phase);
      Canvas.LineTo(x, H);
    };
    const bool logUsable = m_model.Log.Logarithmic && m_model.Log.LogMinInt > 0;
    const float lmin = m_model.Log.Min(), lmax = m_model.Log.Max();
    DrawMinorColumns(W, 0, H, lmin, lmax);

    const float majorRow = 50 * m_model.Zoom;
    // At zoom 1, four minor lines give 50 / 5 = 10 pixels between rows. The test guards the
    // division against a count of -1, and steps under one pixel are not drawn, since a step of 0
    // would never end the loop.
    m_HMinorStep = m_HMinorGridLines + 1 > 0 ? majorRow / (m_HMinorGridLines + 1) : 0;
    if (m_HMinorStep >= 1 && std::isfinite(m_HMinorStep))
      for (float r = m_HMinorStep; r < end; r += m_HMinorStep) {
        // Rows on a major line are left to the loop below, such as r = 50 with a step of 10; rows
        // above the wanted part are passed over.
        if (std::fmod(r, majorRow) == 0 || TruncPixel(r) < start)
          continue;
        Canvas.MoveTo(0, TruncPixel(r) - o);
        Canvas.LineTo(W, TruncPixel(r) - o);
      }

    // The major lines follow the minor ones so that they lie on top where they meet.
    Canvas.Pen.Width = m_GridThickness;
    Canvas.Pen.Color = m_GridColor;
    Canvas.Pen.Style = psSolid;
    Canvas.Font = m_BaseFont;
    // k counts from the top of the track even through rows that are not drawn, so a picture
    // starting further down still gets the right depths. Rows are in track coordinates;
    // subtracting o turns them into rows of the picture.
    for (int k = 1, y = 0; y < end; ++k) {
      if (y >= start) {
        Canvas.MoveTo(0, y - o);
        Canvas.LineTo(W, y - o);
        if (!m_HideGridValue) {
          const QString t = DepthText(RowDepth(m_model.TopDepth, m_model.DepthScale, k - 1));
          Canvas.TextOut(3, y - o - Canvas.TextHeight(t) - 2, t);
        }
      }
      const int next = TruncPixel(y + majorRow);
      if (next <= y)
        break;  // a zoom below 1/50 would never leave the row
      y = next;
    }

    if (m_model.Log.Logarithmic) {
      vline(0);
      // One line per power of ten step: a minimum of 1 and a maximum of 1000 give 1, 10, 100 and
      // 1000. The minimum has to be above 0, because 0 * 10 stays 0 and the loop would not end.
      // Decades left of the track are skipped.
      if (logUsable)
        for (int64_t d = m_model.Log.LogMinInt; d <= m_model.Log.LogMaxInt; d *= 10) {
          const float f = GetLogarithmicOf(static_cast<float>(d), lmin, lmax) * W;
          if (f >= 0)
            vline(TruncPixel(f));
        }
    } else if (m_MajorStep > 0) {
      for (int x = 0; x <= W; x += m_MajorStep)
        vline(x);
    } else {
      vline(0);
    }
    m_MajorPositions.clear();
  } catch (...) {
    LogFailure("Graphic3 : DrawCurve");
  }
  // Reached after a failure too, so the canvas is released either way.
  Canvas.MoveTo(0, 0);
  Canvas.Pen.Style = psSolid;
  Canvas.Release();
  update();
}

void TGraphicControl3::DrawGrid() {
  NeedRows(0, m_BackBuffer.height());
  Canvas.SetImage(&m_BackBuffer);
  QPainter* p = Canvas.Painter();
  if (p) {
    p->save();
    // This raster operation undoes itself: drawing the same frame twice brings the old picture
    // back.
    p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p->setPen(QPen(Canvas.Q(Canvas.Pen.Color), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(0, y(), width() - 1, height() - y() - 1));
    p->restore();
  }
  Canvas.Release();
}

// With fromPosition the rows are worked out again from the depths and the columns stay; without it
// the columns follow the values and the rows stay. A caller that changed both scales needs two
// passes.
void TGraphicControl3::RedrawCurve(CurveObj& c, int penWidth, TColor penColor, int penStyle,
                                   bool drawWrap, bool fromPosition) {
  c.DashPhase = 0;
  const int W = width();
  Canvas.Pen.Width = penWidth;
  Canvas.Pen.Color = penColor;
  const int ownStyle = fromPosition ? penStyle : (c.Curve_Style > 4 ? 0 : penStyle);
  Canvas.Pen.Style = trackdraw::CurvePenStyle(ownStyle);
  const bool dashedStep = penStyle != 0 && penWidth >= 2;
  const bool dashedSegment = dashedStep && penStyle <= 4;
  // A hidden curve's points still follow the scale; nothing is drawn.
  const bool shown = !c.HideCurve;
  for (size_t i = 0; i < c.Points.size(); ++i) {
    point_struct& p = c.Points[i];
    if (fromPosition)
      p.Y = RowOf(p.Position);
    else
      p.X = ColumnOf(c, p.Value);
    if (i == 0) {
      Canvas.MoveTo(m_model.DrawnX(p.X), p.Y);
      continue;
    }
    const point_struct& prev = c.Points[i - 1];
    if (c.IsHistogram) {
      const QPoint from = Canvas.PenPos;
      if (shown)
        DrawLine(penStyle, penWidth, dashedStep, &c.DashPhase, from.x(), from.y(),
                 m_model.DrawnX(prev.X), p.Y);
      // Set explicitly because a hidden curve draws nothing, yet the next stroke takes its start
      // from PenPos.
      Canvas.MoveTo(m_model.DrawnX(prev.X), p.Y);
    }
    const QPoint from = Canvas.PenPos;
    if (shown)
      DrawLine(penStyle, penWidth, dashedSegment, &c.DashPhase, from.x(), from.y(),
               m_model.DrawnX(p.X), p.Y);
    Canvas.MoveTo(m_model.DrawnX(p.X), p.Y);
    Canvas.Pen.Style = trackdraw::CurvePenStyle(ownStyle);
    Canvas.Pen.Width = penWidth;
  }

  // Style 5 hatches between the left edge and the curve. The first and last points are joined to
  // the edge in the curve's own colour, so that the fill meets a closed border. The fill starts
  // halfway to the last point and clear of the closing line: column 80, row 500 and thickness 2
  // give (40, 497).
  if (shown && m_FullRedrawPending && c.Curve_Style == 5 && HasPoints(c)) {
    const point_struct f = FirstPoint(c);
    const point_struct l = LastPoint(c);
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = c.Color;
    Canvas.MoveTo(-1, f.Y);
    Canvas.LineTo(m_model.DrawnX(f.X), f.Y);
    Canvas.MoveTo(-1, l.Y);
    Canvas.LineTo(m_model.DrawnX(l.X), l.Y);
    Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c.Hashering_Style);
    Canvas.Brush.Color = c.Hashering_Color;
    FloodFill(m_model.DrawnX(l.X) / 2, l.Y - c.LineThickness - 1, c.Color);
    EndFills();
    Canvas.Brush.Style = bsClear;
    m_FullRedrawPending = false;
  }

  // The columns have just changed, so the trace is derived from them again. After a change of
  // depth scale they still hold, and the loop below copies only the rows.
  if (!fromPosition && !m_model.Log.Logarithmic && !c.IsReversed) {
    c.WrapPoints.resize(c.Points.size());
    for (size_t i = 0; i < c.Points.size(); ++i)
      c.WrapPoints[i] = {c.Points[i].X - W, c.Points[i].Y};
  }
  if (drawWrap && !c.WrapPoints.empty()) {
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = penColor;
    for (size_t i = 0; i < c.WrapPoints.size(); ++i) {
      trackmodel::wrap_struct& w = c.WrapPoints[i];
      if (fromPosition && i < c.Points.size())
        w.Y = c.Points[i].Y;
      if (i == 0 || !shown)
        Canvas.MoveTo(m_model.DrawnX(w.X), w.Y);
      else
        Canvas.LineTo(m_model.DrawnX(w.X), w.Y);
    }
  }
  Canvas.Pen.Style = psSolid;
}

// A caller outside a rebuild has no canvas open: the redraw opens its own.
void TGraphicControl3::RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor,
                                      int penStyle, bool drawWrap, bool fromPosition) {
  if (!curve)
    return;
  // A curve redrawn on its own may cross every row.
  NeedRows(0, m_BackBuffer.height());
  // Only the one who opened the canvas releases it; releasing one that a caller has open would cut
  // off its remaining drawing.
  const bool own = !Canvas.Image();
  if (own)
    Canvas.SetImage(&m_BackBuffer);
  RedrawCurve(*curve, penWidth, penColor, penStyle, drawWrap, fromPosition);
  if (own)
    Canvas.Release();
}

// Needs two curves, with curve 0 already redrawn at its new coordinates; Rebuild ensures this by
// calling it at index 1. Curve 1 is first drawn in curve 0's colour, because the fill stops at one
// colour. Rebuild then draws it again in its own.
void TGraphicControl3::Shade(bool scaleRebuild, bool print) {
  CurveObj& c0 = *m_model.CurveList[0];
  CurveObj& c1 = *m_model.CurveList[1];
  RedrawCurve(c1, 1, c0.Color, 0, false, scaleRebuild);
  if (!HasPoints(c0) || !HasPoints(c1))
    return;
  Canvas.Pen.Style = psSolid;
  Canvas.Pen.Width = 1;
  Canvas.Pen.Color = c0.Color;
  const point_struct f0 = FirstPoint(c0), f1 = FirstPoint(c1);
  const point_struct l0 = LastPoint(c0), l1 = LastPoint(c1);
  // Joining the curves at their first and last points closes the area at both ends.
  Canvas.MoveTo(m_model.DrawnX(f1.X), f1.Y);
  Canvas.LineTo(m_model.DrawnX(f0.X), f0.Y);
  Canvas.MoveTo(m_model.DrawnX(l1.X), l1.Y);
  Canvas.LineTo(m_model.DrawnX(l0.X), l0.Y);

  std::vector<IntersectionPair> pairs =
      Get_IntersectionPoints(c0.Points, c1.Points, c0.LineThickness);
  const bool onlyFirst = pairs.size() == 1;
  // The last pair uses the second-to-last points, so each curve needs two points or the index
  // would be negative.
  const bool haveLast = c0.Points.size() >= 2 && c1.Points.size() >= 2;
  const IntersectionPair last{static_cast<int>(c0.Points.size()) - 2,
                              static_cast<int>(c1.Points.size()) - 2};
  if (haveLast && !(print && onlyFirst))
    pairs.push_back(last);
  Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c0.Hashering_Style);
  Canvas.Brush.Color = c0.Hashering_Color;
  const int style = c0.Curve_Style;
  // Starts a fill midway between the two points, a little above the row of the left one: columns
  // 40 and 100 give 70 at no zoom. Style 7 leaves out places where curve 0 lies to the right,
  // style 8 those where it lies to the left. Equal columns enclose nothing and are skipped.
  auto fill = [&](const point_struct& p0, const point_struct& p1) {
    int fx = 0, fy = 0;
    bool any = false;
    const int rowLift = print ? c0.LineThickness : 1;
    if (p0.X > p1.X && style != 7) {
      fx = m_model.DrawnX(p1.X) + (p0.X - p1.X) / 2;
      fy = p1.Y - rowLift;
      any = true;
    } else if (p0.X < p1.X && style != 8) {
      fx = m_model.DrawnX(p0.X) + (p1.X - p0.X) / 2;
      fy = p0.Y - rowLift;
      any = true;
    }
    if (!any)
      return;
    if (!print && scaleRebuild) {
      const int a = m_model.DrawnX(p0.X), b = m_model.DrawnX(p1.X);
      // The start has to lie strictly between the lines. Columns 40 and 41 give 40 + 0 = 40, which
      // is on the line itself, so nothing is filled.
      if (!(fx > std::min(a, b) && fx < std::max(a, b)))
        return;
    }
    FloodFill(fx, fy, c0.Color);
  };
  // Printing fills from the first pair on; the screen skips it and relies on the last pair
  // appended above.
  for (size_t k = print ? 0 : 1; k < pairs.size(); ++k)
    fill(c0.Points[pairs[k].First], c1.Points[pairs[k].Second]);
  if (print && onlyFirst && haveLast) {
    // No crossing: one fill between the two curves' second-to-last points,
    // on curve 1's row.
    const point_struct& p0 = c0.Points[last.First];
    const point_struct& p1 = c1.Points[last.Second];
    point_struct a = p0, b = p1;
    a.Y = b.Y = p1.Y;
    fill(a, b);
  }
  EndFills();
  Canvas.Brush.Style = bsClear;
}

// Draws the grid, then the curves in list order. One call serves one flag, the depth scale first;
// if both are set, the other stays set for the next Repaint. Without a buffer it returns with the
// flags still set, so the rebuild is tried again later.
void TGraphicControl3::Rebuild(bool print) {
  const bool scale = m_RebuildScale;
  m_FullRedrawPending = true;
  DrawCurve(m_model.DepthScale, m_VerticalLines, width(), height(), m_CurveCount,
            m_model.TopDepth + 500, m_HideGridValue, m_MinorGridLines, m_MinorGridStyle,
            m_HMinorGridLines);
  // DrawCurve has released the canvas, so it is opened again here and stays open for the whole
  // curve loop.
  Canvas.SetImage(&m_BackBuffer);
  if (m_BackBuffer.isNull()) {
    Canvas.Release();
    return;
  }
  if (scale) {
    Canvas.Font = m_BaseFont;
    ShowZoomFrame();
  }
  for (size_t i = 0; i < m_model.CurveList.size() && !PrintFillsDone(); ++i) {
    CurveObj& c = *m_model.CurveList[i];
    // The shading is bounded by both lines: without one of them it would
    // flood the track.
    if (i == 1 && m_model.CurveList[0]->Curve_Style >= 6 && !m_model.CurveList[0]->HideCurve &&
        !c.HideCurve) {
      Shade(scale, print);
      if (PrintFillsDone())
        break;
    }
    RedrawCurve(c, c.LineThickness, c.Color, c.Curve_Style, true, scale);
  }
  Canvas.Release();
  if (scale)
    m_RebuildScale = false;
  else
    m_RebuildCurveScale = false;
}

void TGraphicControl3::Repaint(bool print) {
  // A rebuild resizes the widget and could lead back here; the idle flag makes such a nested call
  // return at once. It is set again after a failure too, or the track would never be rebuilt any
  // more.
  if (!m_PaintIdle)
    return;
  m_PaintIdle = false;
  try {
    if (print)
      m_PrintMode = true;
    if (m_RebuildScale || m_RebuildCurveScale) {
      Rebuild(print);
      if (!print)
        PackAfterRebuild();
    }
    m_FullRedrawPending = false;
  } catch (...) {
    Canvas.Release();
    LogFailure("Graphic3 : Painting");
  }
  m_PaintIdle = true;
}

void TGraphicControl3::paintEvent(QPaintEvent* event) {
  PaintShowing(event->rect());
  // The canvas has to let go of the buffer before the rows are copied to the widget. The rectangle
  // is cut to the buffer, which may be smaller than the area to paint.
  Canvas.Release();
  QPainter p(this);
  DrawShownRows(p, event->rect().intersected(m_BackBuffer.rect()));
}

// ---- read-out ------------------------------------------------------------

void TGraphicControl3::ShowValues(int x, int y, int scrollPos) {
  if (m_model.CurveList.empty() && (!m_ReadOutLabel || m_ReadOutLabel->parentWidget() == this))
    MakeFirstCurveLayout();
  EnsureShapes();
  // All labels are hidden first, so a curve without a point for this row shows no value left from
  // the last call.
  for (auto& c : m_model.CurveList)
    if (c->ValueLabel)
      c->ValueLabel->hide();
  // Within 110 pixels of the right edge the values move 100 to the left of the mouse. In a track
  // 200 wide this starts at x = 91.
  m_ValuesLeft = x > width() - 110 ? x + this->x() - 100 : x + this->x();
  m_NextLabelTop = y - scrollPos + 3;
  // Our scroll areas move the tracks' parent, not the tracks: the shapes
  // are placed by mapping the mouse into their parents, as on a time track.
  if (m_ReadoutLine) {
    const QPoint at = mapTo(parentWidget(), QPoint(0, y + 3));
    m_ReadoutLine->SetPen(m_BaseFont.Color, 1);
    m_ReadoutLine->setGeometry(at.x(), at.y(), width(), 1);
    m_ReadoutLine->show();
    m_ReadoutLine->raise();
  }
  m_NextLabelTop += 6;

  const float zoom = m_model.Zoom != 0 ? m_model.Zoom : 1.0f;
  // Turns a row back into a depth: scale 0.5, zoom 2, row 400 and top 1000 give 0.25 * 400 + 1000
  // = 1100. A zoom of 0 counts as 1 to avoid dividing by it.
  const double depth = std::trunc(m_model.DepthScale / zoom * y + m_model.TopDepth);
  const QString caption =
      QStringLiteral("  ") + QString::number(static_cast<long long>(std::trunc(depth + 0.5))) +
      QStringLiteral("  ");
  TFont labelFont = m_ValueFont;
  labelFont.Color = m_BaseFont.Color;
  StyleLabel(m_ReadOutLabel, labelFont, m_BaseFont.Color);
  m_ReadOutLabel->setText(caption);
  m_ReadOutLabel->adjustSize();
  m_ReadOutLabel->show();
  m_ValuesWidth = QFontMetrics(m_ReadOutLabel->font()).horizontalAdvance(caption);
  if (m_ValuesPanel) {
    // m_ValuesLeft includes the track's own x, which is taken off before mapping. Going through
    // global coordinates lets the panel have a different parent, or none.
    const QPoint global = mapToGlobal(QPoint(m_ValuesLeft - this->x(), y + 9));
    QWidget* host = m_ValuesPanel->parentWidget();
    m_ValuesPanel->move(host ? host->mapFromGlobal(global) : global);
    m_ValuesPanel->show();
    m_ValuesPanel->raise();
  }
  for (auto& c : m_model.CurveList) {
    if (!c->ValueLabel)
      continue;
    const point_struct* hit = PointFrom(*c, y);
    if (!hit)
      continue;
    const QString value = c->ApplyPrecision ? QFormatFixed(hit->Value, c->Precision)
                                            : ShortestFloat(hit->Value, std::chars_format::general);
    const QString text = trackcommon::ValueCaption(c->CurveTitle, value, c->Unit);
    StyleLabel(c->ValueLabel, m_ValueFont, c->Color);
    c->ValueLabel->setText(text);
    c->ValueLabel->adjustSize();
    c->ValueLabel->show();
    // Starts from the width of the depth caption and grows to the widest value text; the panel
    // gets its width after the loop.
    m_ValuesWidth =
        std::max(m_ValuesWidth, QFontMetrics(c->ValueLabel->font()).horizontalAdvance(text));
  }
  if (m_ValuesPanel)
    m_ValuesPanel->resize(m_ValuesWidth, m_ValuesPanel->height());
}
