// A new time base on a tall picture, drawn a band of rows at a time: each
// band is a slice of the whole picture drawn on the picture's own rows and
// packed before the next, so a zoom never holds the whole new picture in
// place beside what the track keeps.
#include "common/DashLine.h"
#include "controls/TimeTrack.h"
#include "platform/PackedRows.h"

#include <algorithm>
#include <limits>

using namespace platform;
using namespace timetrack;

namespace {
// About this much of the picture is in place at once while it is drawn.
constexpr size_t kTimeBandBytes = 16 * TPackedRows::kStretch;
} // namespace

bool TGraphicControl2::BandsDrawExactly() const {
  // A flood fill spreads over whatever the picture holds, across bands.
  const auto& list = m_model.CurveList;
  if (list.size() >= 2 && list[0]->Curve_Style >= 6)
    return false;
  const int xz = m_model.Xz();
  for (const auto& c : list) {
    if (c->CurveType != 0)
      continue;
    if (c->Curve_Style == 5 && !c->Points.empty())
      return false;
    // A wrap trace is one dotted line over the whole picture, its dots
    // running on across its corners: the painter starts them again where
    // a band cuts it.
    int right = std::numeric_limits<int>::min();
    for (const trackmodel::wrap_struct& w : c->WrapPoints)
      right = std::max(right, w.X);
    if (!c->WrapPoints.empty() && int64_t(right) * xz + 3 >= 0)
      return false;
  }
  return true;
}

bool TGraphicControl2::RebuildInBands() {
  m_rebuildBands = 0;
  if (PrintWindow() || m_PrintMode || !BandsDrawExactly())
    return false;
  const int W = width(), H = std::clamp(height(), 0, RowCap());
  if (W < 1)
    return false;
  const size_t line = SmallPicture() ? (size_t(W) + 3) & ~size_t(3) : size_t(W) * 4;
  const int band = m_bandRows > 0 ? m_bandRows : int(std::max<size_t>(64, kTimeBandBytes / line));
  if (int64_t(H) <= 2 * int64_t(band))
    return false;

  // The whole drawing's grid starts with the canvas as the last drawing
  // left it: so does every band's.
  const TPen pen0 = Canvas.Pen;
  const TBrush brush0 = Canvas.Brush;
  const TFont font0 = Canvas.Font;
  m_reserveOnly = true;
  DrawCurve(m_model.TimeScale, m_VerticalLines, W, H, m_CurveCount, m_model.StartTime,
            m_HideGridValue, m_MinorGridLines, m_MinorGridStyle, m_HMinorGridLines);
  m_reserveOnly = false;
  ShowZoomFrame();
  if (m_BackBuffer.isNull())
    return true;
  const int rows = m_BackBuffer.height();
  BeginBands();
  m_bandPen = pen0;
  m_bandBrush = brush0;
  m_bandFont = font0;

  // Rows and columns of the whole picture, as a whole rebuild leaves them;
  // the bands draw them shifted to their own rows.
  const int64_t startTime = m_model.StartTime;
  const trackmodel::TTimeTrackModel::TRowMap rowOf = m_model.RowMap();
  std::vector<BandCurve> state(m_model.CurveList.size());
  for (size_t k = 0; k < m_model.CurveList.size(); ++k) {
    CurveObj& c = *m_model.CurveList[k];
    BandCurve& st = state[k];
    c.DashPhase = 0;
    if (c.CurveType != 0) {
      // The labels follow from the points in order: which are drawn is
      // decided once, for every band.
      Canvas.Font = m_CurveTextFont;
      DrawTextCurve(c, true, &st.labels);
    } else {
      const size_t n = c.Points.size();
      for (size_t i = 0; i < n; ++i) {
        point_struct& p = c.Points[i];
        p.Position = ClampInt(p.Time - startTime);
        p.Y = rowOf(p.Position);
      }
      for (size_t i = 0; i < c.WrapPoints.size() && i < n; ++i)
        c.WrapPoints[i].Y = c.Points[i].Y;
    }
    for (size_t i = 1; i < c.Points.size() && st.sorted; ++i)
      st.sorted = c.Points[i].Y >= c.Points[i - 1].Y;
  }
  Canvas.Font = m_CommentFont;
  for (auto& m : m_model.CommentList) {
    m.Position = ClampInt(m.Time - startTime);
    if (m_HistoryScreen && !(m_model.StartTime < m.Time && m.Time < m_model.EndTime))
      continue;
    m.Y = RowOf(m.Position);
    m.X = ((W - Canvas.TextWidth(m.Text)) / 2) / m_model.Xz();
  }

  // How far a band's neighbours reach into it: a label above its row, a
  // wide pen's side.
  int text = 0;
  for (const TFont* f : {&m_BaseFont, &m_CommentFont, &m_CurveTextFont})
    text = std::max(text, PointsToPixels96(f->Size));
  int pen = std::max(m_GridThickness, 1);
  for (const auto& c : m_model.CurveList)
    pen = std::max(pen, c->LineThickness + 1);
  const int margin = 2 * text + 4 * pen + 16;

  try {
    for (int from = 0; from < rows; from += band) {
      const int to = std::min(rows, from + band);
      BeginBand(from, to, margin);
      DrawBand(from, to, margin, state);
      EndBand(to);
      ++m_rebuildBands;
    }
  } catch (...) {
    // The picture is the whole one again, whatever a band left undrawn.
    EndBands();
    throw;
  }
  EndBands();
  return true;
}

void TGraphicControl2::DrawBand(int from, int to, int margin, std::vector<BandCurve>& state) {
  const int rows = to - from;
  DrawGridRows(0, rows);
  // Comments as a whole rebuild draws them, those reaching the band only.
  Canvas.Font = m_CommentFont;
  Canvas.Brush.Style = bsClear;
  for (const auto& m : m_model.CommentList) {
    if (m_HistoryScreen && !(m_model.StartTime < m.Time && m.Time < m_model.EndTime))
      continue;
    const int y = m.Y - from;
    if (y < -margin || y > rows + margin)
      continue;
    Canvas.TextOut(m.X * m_model.Xz(), y, m.Text);
  }
  for (size_t k = 0; k < m_model.CurveList.size(); ++k) {
    CurveObj& c = *m_model.CurveList[k];
    if (c.CurveType != 0)
      DrawTextBand(c, state[k], from, to, margin);
    else
      DrawLineBand(c, state[k], from, to, margin);
  }
}

std::pair<size_t, size_t> TGraphicControl2::BandPoints(const CurveObj& c, const BandCurve& st,
                                                       int from, int to, int margin) const {
  const auto& P = c.Points;
  if (!st.sorted || P.empty())
    return {0, P.size()};
  // A segment reaches the band when its lower end lies below the band's
  // top and its upper end above its bottom (with the margin).
  const auto first = std::lower_bound(P.begin(), P.end(), from - margin,
                                      [](const point_struct& p, int y) { return p.Y < y; });
  const auto past = std::upper_bound(P.begin(), P.end(), to + margin,
                                     [](int y, const point_struct& p) { return y < p.Y; });
  size_t lo = size_t(first - P.begin());
  lo = lo == 0 ? 0 : std::min(lo, P.size()) - 1;
  const size_t hi = std::min(P.size(), size_t(past - P.begin()) + 1);
  return {lo, std::max(hi, lo + 1)};
}

void TGraphicControl2::DrawLineBand(CurveObj& c, BandCurve& st, int from, int to, int margin) {
  const int xz = m_model.Xz();
  const int penWidth = c.LineThickness;
  const TColor penColor = c.Color;
  const int penStyle = c.Curve_Style;
  Canvas.Pen.Width = penWidth;
  Canvas.Pen.Color = penColor;
  Canvas.Pen.Style = penStyle > 4 || penStyle < 0 ? psSolid : static_cast<TPenStyle>(penStyle);
  const bool dashed = c.Curve_Style >= 1 && c.Curve_Style <= 4 && c.LineThickness > 1;
  auto [lo, hi] = BandPoints(c, st, from, to, margin);
  // A dashed curve's phase runs on from its first point: the band starts
  // where the band before it kept the phase, at or before its first point.
  size_t nextLo = BandPoints(c, st, to, to + (to - from), margin).first;
  if (dashed) {
    lo = std::min(lo, st.dashAt);
    c.DashPhase = st.dashPhase;
  }
  const size_t keepAt = std::min(nextLo, hi - 1);
  TSegmentRun run(Canvas, dashed, c.Curve_Style, &c.DashPhase);
  for (size_t i = lo; i < hi; ++i) {
    const point_struct& p = c.Points[i];
    const int y = p.Y - from;
    if (i == lo) {
      run.MoveTo(p.X * xz, y);
    } else {
      if (c.IsHistogram)
        run.LineTo(c.Points[i - 1].X * xz, y);
      run.LineTo(p.X * xz, y);
    }
    if (dashed && i == keepAt) {
      st.dashAt = i;
      st.dashPhase = c.DashPhase;
    }
  }
  run.Flush();

  // No wrap trace reaches the picture (BandsDrawExactly); the pen as the
  // whole drawing leaves it after its trace.
  Canvas.Pen.Style = psDot;
  Canvas.Pen.Width = 1;
  Canvas.Pen.Color = penColor;
}

void TGraphicControl2::DrawTextBand(CurveObj& c, const BandCurve& st, int from, int to,
                                    int margin) {
  Canvas.Font = m_CurveTextFont;
  Canvas.Font.Color = c.Color;
  Canvas.Brush.Style = bsClear;
  const int W = width();
  auto first = st.labels.begin(), past = st.labels.end();
  if (st.sorted) {
    first = std::lower_bound(st.labels.begin(), st.labels.end(), from - margin,
                             [&](uint32_t i, int y) { return c.Points[i].Y < y; });
    past = std::upper_bound(first, st.labels.end(), to + margin,
                            [&](int y, uint32_t i) { return y < c.Points[i].Y; });
  }
  for (auto it = first; it != past; ++it) {
    const size_t i = *it;
    Canvas.TextOut(W - 20 - Canvas.TextWidth(c.Texts[i]), c.Points[i].Y - from, c.Texts[i]);
  }
}
