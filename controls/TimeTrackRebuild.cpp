// The time track's rebuilds: the whole picture drawn anew from the samples
// and comments, after a new time base or new curve scales.
#include "controls/TimeTrack.h"

#include "common/DashLine.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"

#include <algorithm>
#include <iterator>
#include <limits>

using namespace platform;
using namespace timetrack;

// ---------------------------------------------------------------- rebuilds

void TGraphicControl2::Repaint(bool print) {
  if (!m_PaintIdle)
    return;
  m_PaintIdle = false;
  const bool rebuild = m_RebuildScale || m_RebuildCurveScale;
  if (print)
    m_PrintMode = true;
  try {
    Rebuild(print);
  } catch (...) {
    LogFailure("Graphic2 : Painting");
  }
  Canvas.Release();
  m_FullRedrawPending = false;
  m_PaintIdle = true;
  if (rebuild && !print)
    PackAfterRebuild();
  // A print always shows what it drew.
  if (rebuild || print)
    update();
}

void TGraphicControl2::Rebuild(bool print) {
  // A new time base wins over new curve scales; the rebuild serves both.
  const bool scale = m_RebuildScale;
  if (!scale && !m_RebuildCurveScale)
    return;
  m_FullRedrawPending = true;
  if (scale && m_HistoryScreen && !print) {
    m_model.EndTime = m_model.StartTime + kWeek;
    SetTrackHeight(HistoryRows());
  }
  if (scale && !print && RebuildInBands()) {
    m_RebuildScale = false;
    return;
  }
  DrawCurve(m_model.TimeScale, m_VerticalLines, width(), height(), m_CurveCount,
            m_model.StartTime, m_HideGridValue, m_MinorGridLines, m_MinorGridStyle,
            m_HMinorGridLines);
  if (scale) {
    if (!PrintBare())
      DrawComments(true, print);
    ShowZoomFrame();
  }
  for (size_t i = 0; i < m_model.CurveList.size() && !PrintFillsDone(); ++i) {
    if (i == 1 && m_model.CurveList[0]->Curve_Style >= 6) {
      Shade(scale);
      if (PrintFillsDone())
        break;
    }
    CurveObj* c = m_model.CurveList[i].get();
    RedrawOnBuffer(c, c->LineThickness, c->Color, c->Curve_Style, true, scale);
  }
  if (scale)
    m_RebuildScale = false;
  else
    m_RebuildCurveScale = false;
}

int64_t TGraphicControl2::LastDataTime() const {
  // Only what lies in the week counts: a week scrolled back has the later
  // samples beyond its end, a week searched past the well's last sample
  // has them all before its start.
  const int64_t from = m_model.StartTime, to = m_model.EndTime;
  int64_t last = INT64_MIN;
  for (const auto& c : m_model.CurveList) {
    const auto& p = c->Points;
    // Samples come in time order: the newest at or before the week's end.
    auto after = std::upper_bound(p.begin(), p.end(), to,
                                  [](int64_t t, const point_struct& q) { return t < q.Time; });
    if (after != p.begin() && std::prev(after)->Time >= from)
      last = std::max(last, std::prev(after)->Time);
  }
  for (const auto& m : m_model.CommentList)
    if (from < m.Time && m.Time < to)
      last = std::max(last, m.Time);
  return last;
}

int TGraphicControl2::HistoryRows() const {
  // The rows reach the newest sample or comment of the week (its data end
  // before the week does when the well is younger), at the zoom in force,
  // with a major row to spare; a week with nothing in it shows its whole
  // grid. Live samples that come later grow it.
  const int64_t last = LastDataTime();
  const int64_t end = last == INT64_MIN ? m_model.EndTime : std::min(last, m_model.EndTime);
  const int64_t rows = int64_t(m_model.RowOf(end - m_model.StartTime)) + kMajorRow;
  return static_cast<int>(std::clamp<int64_t>(rows, kMajorRow, RowCap()));
}

void TGraphicControl2::DrawComments(bool fromTime, bool print) {
  Canvas.Font = m_CommentFont;
  Canvas.Brush.Style = bsClear;
  for (auto& m : m_model.CommentList) {
    if (fromTime && !print) {
      m.Position = ClampInt(m.Time - m_model.StartTime);
      if (m_HistoryScreen && !(m_model.StartTime < m.Time && m.Time < m_model.EndTime))
        continue;
    }
    m.Y = RowOf(m.Position);
    // Centred again, the width may have changed since it was added.
    m.X = ((width() - Canvas.TextWidth(m.Text)) / 2) / m_model.Xz();
    Canvas.TextOut(m.X * m_model.Xz(), m.Y, m.Text);
  }
}

// fromTime: rows follow a new time base; otherwise columns follow new
// curve scales.
void TGraphicControl2::RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor,
                                      int penStyle, bool drawWrap, bool fromTime) {
  if (!curve)
    return;
  // A curve redrawn on its own may cross every row.
  NeedRows(0, m_BackBuffer.height());
  curve->DashPhase = 0;
  if (curve->CurveType != 0)
    DrawTextCurve(*curve, fromTime);
  else
    DrawLineCurve(*curve, penWidth, penColor, penStyle, drawWrap, fromTime);
}

void TGraphicControl2::DrawTextCurve(CurveObj& c, bool fromTime, std::vector<uint32_t>* labelled) {
  Canvas.Font = m_CurveTextFont;
  Canvas.Font.Color = c.Color;
  Canvas.Brush.Style = bsClear;
  const int W = width();
  c.Texts.resize(c.Points.size());
  auto reformat = [&](size_t i) {
    if (c.ApplyPrecision)
      c.Texts[i] = QFormatFixed(c.Points[i].Value, c.Precision);
  };
  for (size_t i = 0; i < c.Points.size(); ++i) {
    point_struct& p = c.Points[i];
    if (fromTime) {
      p.Position = ClampInt(p.Time - m_model.StartTime);
      p.Y = RowOf(p.Position);
    }
    const int row = fromTime ? p.Y : RowOf(p.Position);
    auto label = [&] {
      if (labelled)
        labelled->push_back(uint32_t(i));
      else
        Canvas.TextOut(W - 20 - Canvas.TextWidth(c.Texts[i]), row, c.Texts[i]);
    };
    if (i == 0) {
      if (c.CurveType == 2)
        reformat(i);
      label();
      // The first label's position follows the new time base for both
      // kinds, so the distance rule of the next sample stays right.
      p.LabelPosition = p.Position;
      continue;
    }
    const point_struct& prev = c.Points[i - 1];
    const bool byText = c.CurveType != 1;
    if (c.TextDistance < 1) {
      if (byText) {
        reformat(i);
        if (c.Texts[i] != c.Texts[i - 1])
          label();
      } else if (p.Value != prev.Value) {
        label();
      }
    } else if (int64_t(p.Position) - prev.LabelPosition < c.TextDistance) {
      p.LabelPosition = prev.LabelPosition;
    } else {
      if (byText)
        reformat(i);
      label();
      p.LabelPosition = p.Position;
    }
  }
}

void TGraphicControl2::DrawLineCurve(CurveObj& c, int penWidth, TColor penColor, int penStyle,
                                     bool drawWrap, bool fromTime) {
  const int xz = m_model.Xz();
  Canvas.Pen.Width = penWidth;
  Canvas.Pen.Color = penColor;
  const int styleSource = fromTime ? penStyle : c.Curve_Style;
  Canvas.Pen.Style = styleSource > 4 || penStyle < 0 || penStyle > 4
                         ? psSolid
                         : static_cast<TPenStyle>(penStyle);
  const bool dashed = c.Curve_Style >= 1 && c.Curve_Style <= 4 && c.LineThickness > 1;
  TSegmentRun run(Canvas, dashed, c.Curve_Style, &c.DashPhase);
  // The row arithmetic taken once: the points written below could
  // otherwise be the model's fields, read again for every point.
  const trackmodel::TTimeTrackModel::TRowMap rowOf = m_model.RowMap();
  const int64_t startTime = m_model.StartTime;
  for (size_t i = 0; i < c.Points.size(); ++i) {
    point_struct& p = c.Points[i];
    if (fromTime) {
      p.Position = ClampInt(p.Time - startTime);
      p.Y = rowOf(p.Position);
    } else {
      p.X = ColumnOf(c, p.Value);
    }
    if (i == 0) {
      run.MoveTo(p.X * xz, p.Y);
      continue;
    }
    if (c.IsHistogram)
      run.LineTo(c.Points[i - 1].X * xz, p.Y);
    run.LineTo(p.X * xz, p.Y);
  }
  run.Flush();

  if (m_FullRedrawPending && c.Curve_Style == 5 && HasPoints(c)) {
    const point_struct first = FirstPoint(c);
    const point_struct last = LastPoint(c);
    Canvas.Pen = TPen{c.Color, 1, psSolid};
    Canvas.MoveTo(-1, first.Y);
    Canvas.LineTo(first.X * xz, first.Y);
    Canvas.MoveTo(-1, last.Y);
    Canvas.LineTo(last.X * xz, last.Y);
    Canvas.Brush.Color = c.Hashering_Color;
    Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c.Hashering_Style);
    FloodFill((last.X * xz) / 2, last.Y - c.LineThickness - 1, c.Color);
    EndFills();
    m_FullRedrawPending = false;
  }

  if (!fromTime && !m_model.Log.Logarithmic && !c.IsReversed) {
    const int uw = m_model.UnzoomedWidth();
    c.WrapPoints.resize(c.Points.size());
    for (size_t i = 0; i < c.Points.size(); ++i)
      c.WrapPoints[i] = {c.Points[i].X - uw, c.Points[i].Y};
  }
  if (drawWrap && PrintWindow()) {
    // A print window shows a slice of a far taller track: the painter would
    // start the trace's dots again where the slice clips it. The dots run
    // on from the trace's first point instead, the same on every slice.
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = penColor;
    float phase = 0;
    const size_t n = c.Points.size();
    // A trace that never passes the picture's left edge draws no dot of
    // it, and its phase is its own: only its rows are set.
    int right = std::numeric_limits<int>::min();
    for (const trackmodel::wrap_struct& w : c.WrapPoints)
      right = std::max(right, w.X);
    const bool beside = int64_t(right) * xz + 3 < 0;
    if (beside && c.WrapPoints.size() > 1)
      Canvas.Pen.Style = psSolid;  // as the dots leave it
    for (size_t i = 0; i < c.WrapPoints.size(); ++i) {
      trackmodel::wrap_struct& w = c.WrapPoints[i];
      if (fromTime && i < n)
        w.Y = c.Points[i].Y;
      if (i > 0 && !beside) {
        const trackmodel::wrap_struct& from = c.WrapPoints[i - 1];
        DrawDashLine(Canvas, psDot, &phase, float(from.X * xz), float(from.Y), float(w.X * xz),
                     float(w.Y));
      }
    }
  } else if (drawWrap) {
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Color = penColor;
    const size_t n = c.Points.size();
    int right = std::numeric_limits<int>::min();
    for (size_t i = 0; i < c.WrapPoints.size(); ++i) {
      trackmodel::wrap_struct& w = c.WrapPoints[i];
      if (fromTime && i < n)
        w.Y = c.Points[i].Y;
      right = std::max(right, w.X);
    }
    // The trace of a curve that never passes its right end lies wholly left
    // of the picture, further than the canvas's margin for a 1-px pen: the
    // canvas would draw nothing of it, so it is not built.
    if (!c.WrapPoints.empty() && int64_t(right) * xz + 3 >= 0) {
      QVector<QPoint> trace;
      trace.reserve(static_cast<qsizetype>(c.WrapPoints.size()));
      for (const trackmodel::wrap_struct& w : c.WrapPoints)
        trace.append(QPoint(w.X * xz, w.Y));
      Canvas.Polyline(trace);
    }
  }
}

void TGraphicControl2::Shade(bool scaleRebuild) {
  CurveObj* c0 = m_model.CurveList[0].get();
  CurveObj* c1 = m_model.CurveList[1].get();
  // Curve 1 in curve 0's colour, so one colour bounds the region.
  RedrawOnBuffer(c1, 1, c0->Color, psSolid, false, scaleRebuild);
  const auto& P0 = c0->Points;
  const auto& P1 = c1->Points;
  if (!HasPoints(*c0) || !HasPoints(*c1))
    return;
  const int xz = m_model.Xz();
  Canvas.Pen = TPen{c0->Color, 1, psSolid};
  const point_struct f0 = FirstPoint(*c0), f1 = FirstPoint(*c1);
  const point_struct l0 = LastPoint(*c0), l1 = LastPoint(*c1);
  Canvas.MoveTo(f1.X * xz, f1.Y);
  Canvas.LineTo(f0.X * xz, f0.Y);
  Canvas.MoveTo(l1.X * xz, l1.Y);
  Canvas.LineTo(l0.X * xz, l0.Y);

  std::vector<IntersectionPair> pairs = Get_IntersectionPoints(P0, P1, c0->LineThickness);
  if (P0.size() >= 2 && P1.size() >= 2)
    pairs.push_back({static_cast<int>(P0.size()) - 2, static_cast<int>(P1.size()) - 2});
  Canvas.Brush.Color = c0->Hashering_Color;
  Canvas.Brush.Style = trackdraw::HatcheringBrushStyle(c0->Hashering_Style);
  const int style = c0->Curve_Style;
  for (size_t k = 1; k < pairs.size(); ++k) {
    const point_struct& p0 = P0[pairs[k].First];
    const point_struct& p1 = P1[pairs[k].Second];
    int fx = 0, fy = 0;
    if (p0.X > p1.X && style != 7) {
      fx = p1.X * xz + ((p0.X - p1.X) * xz) / 2;
      fy = p1.Y - 1;
    } else if (p0.X < p1.X && style != 8) {
      fx = p0.X * xz + ((p1.X - p0.X) * xz) / 2;
      fy = p0.Y - 1;
    } else {
      continue;
    }
    if (scaleRebuild) {
      const int lo = std::min(p0.X, p1.X) * xz, hi = std::max(p0.X, p1.X) * xz;
      if (!(fx > lo && fx < hi))
        continue;
    }
    FloodFill(fx, fy, c0->Color);
  }
  EndFills();
}
