#include "controls/TimeTrack.h"

#include "common/DashLine.h"
#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "controls/TrackDrawing.h"
#include "platform/NumText.h"
#include "platform/TimeUtil.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace platform;
using trackdraw::TruncPixel;
using namespace timetrack;

namespace {

constexpr int kGrowStep = 300;

// Shortest text that reads back as the same single-precision value.
QString ShortestFloat(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc())
    return QString();
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// A new sample's point.
TGraphicControl2::point_struct NewPoint(int x, int y, float value, int position, int64_t time) {
  TGraphicControl2::point_struct p;
  p.X = x;
  p.Y = y;
  p.Value = value;
  p.Position = position;
  p.Time = time;
  return p;
}

// A histogram's new sample joins the bar of the one before (L) where their
// values or their positions lie within the curve's intervals: it takes that
// bar's column and value. Returns the bar's position span.
int JoinBar(const trackcommon::CurveSettings& c, TGraphicControl2::point_struct& L, int position,
            int& x, float& value) {
  const double d = std::fabs(std::trunc(double(value) - L.Value));
  const int64_t span = int64_t(position) - L.Position + L.BarSpan;
  const bool join = (c.XHistogramInterval != -1 && d <= c.XHistogramInterval) ||
                    (c.YHistogramInterval != -1 && span <= c.YHistogramInterval);
  if (join) {
    x = L.X;
    value = L.Value;
    L.BarSpan = ClampInt(span);
  } else {
    L.BarSpan = 0;
  }
  return L.BarSpan;
}

} // namespace

TGraphicControl2::TGraphicControl2(QWidget* parent)
    : TModelTrack(parent, "Graphic2 : Destructor") {
  m_leftClickOnly = true;
  setAttribute(Qt::WA_OpaquePaintEvent);
  EnsureShapes();
}

// ---------------------------------------------------------------- configuration

void TGraphicControl2::InitializeCurvesList(
    int id, float min, float max, TColor Color, int LineThickness, const QString& CurveTitle,
    const QString& Unit, bool ApplyPrecision, int Precision, bool IsHistogram,
    int XHistogramInterval, int YHistogramInterval, bool IsReversed, int CurveType,
    bool keepHeaderHeight, bool HideCurve, bool HideValues, bool HideQuarterValues,
    int TextDistance, int Curve_Style, int Hashering_Style, TColor Hashering_Color) {
  InitializeCurvesList(
      trackcommon::CurveSettingsOf(id, min, max, Color, LineThickness, CurveTitle, Unit,
                                   ApplyPrecision, Precision, IsHistogram, XHistogramInterval,
                                   YHistogramInterval, IsReversed, HideCurve, HideValues,
                                   HideQuarterValues, CurveType, TextDistance, Curve_Style,
                                   Hashering_Style, Hashering_Color),
      keepHeaderHeight);
}

// ---------------------------------------------------------------- helpers

std::vector<TGraphicControl2::IntersectionPair> TGraphicControl2::Get_IntersectionPoints(
    const std::vector<point_struct>& first, const std::vector<point_struct>& second,
    int thickness) {
  // Positions are whole seconds in rising order: halved, from index 1 on.
  const int n2 = static_cast<int>(second.size());
  auto match = [&](int i) {
    for (int lo = 1, hi = n2 - 1; lo <= hi;) {
      const int mid = lo + (hi - lo) / 2;
      if (second[mid].Position == first[i].Position)
        return mid;
      if (second[mid].Position < first[i].Position)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return -1;
  };
  return trackcommon::Get_IntersectionPoints(first, second, thickness, match);
}

int TGraphicControl2::ColumnOf(const CurveObj& c, float value) const {
  const_cast<TGraphicControl2*>(this)->SyncWidth();
  return m_model.ColumnOf(c, value);
}

// ---------------------------------------------------------------- data

// The canvas stays open across samples (a history load draws hundreds of
// thousands of segments); whoever changes the picture otherwise releases it.
void TGraphicControl2::Flush() {
  // One update per turn of the event loop, of everything touched until
  // then: a region of that many rectangles is slow.
  if (m_updateQueued || m_dirtyLeft > m_dirtyRight)
    return;
  m_updateQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_updateQueued = false;
        const QRect r = QRect(QPoint(m_dirtyLeft, m_dirtyTop), QPoint(m_dirtyRight, m_dirtyBottom))
                            .intersected(rect());
        m_dirtyLeft = m_dirtyTop = INT_MAX;
        m_dirtyRight = m_dirtyBottom = INT_MIN;
        if (!r.isEmpty())
          update(r);
      },
      Qt::QueuedConnection);
}

void TGraphicControl2::DrawSegment(CurveObj& c, int x1, int y1, int x2, int y2) {
  const int reach = std::max(1, Canvas.Pen.Width) + 2;
  NeedRows(std::min(y1, y2) - reach, std::max(y1, y2) + reach + 1);
  if (c.Curve_Style >= 1 && c.Curve_Style <= 4 && c.LineThickness > 1) {
    DrawDashLine(Canvas, c.Curve_Style, &c.DashPhase, x1, y1, x2, y2);
  } else {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
  }
  Touch(x1, y1, x2, y2, std::max(1, Canvas.Pen.Width) + 1);
}

int TGraphicControl2::RowCap() const {
  // A live track keeps a week at 10 s a pixel at every zoom the viewer
  // offers (the rows zoomed in on are rows of the same week, not fewer
  // days); a history screen's track holds its whole week at any scale from
  // a second a pixel. Rows out of view are packed (TLogTrack).
  const float zoom = std::clamp(m_model.Zoom, 1.0f, 5.0f);
  const int live = static_cast<int>(std::ceil(kMaxHeight * static_cast<double>(zoom)));
  return m_HistoryScreen ? std::max<int>(live, int(kWeek) + kMajorRow) : live;
}

void TGraphicControl2::SetTrackHeight(int h) {
  h = std::clamp(h, 0, RowCap());
  if (h != height())
    resize(width(), h);
}

int TGraphicControl2::HeightLimit() const {
  if (m_keptSeconds <= 0)
    return RowCap();
  const double rows = double(m_keptSeconds) * (m_model.Zoom > 0 ? m_model.Zoom : 1.0f) /
                      m_model.Ts() * 4 / 3;
  return static_cast<int>(std::clamp(rows + kGrowStep, double(2 * kGrowStep), double(RowCap())));
}

void TGraphicControl2::Grow(int y, bool noGrow) {
  if (m_HistoryScreen && !m_RealTimeStarted)
    return;
  // A track taller than its limit (its first layout held more than its
  // screen keeps) moves on once samples come near the limit.
  if (noGrow || PrintWindow() || y + kGrowStep <= std::min(height(), HeightLimit()))
    return;
  const int oldHeight = height();
  // A sample far below the bottom (the first live one of a track whose
  // history never came) takes the track down to it at once.
  const int nh = std::min(std::max(oldHeight, y) + kGrowStep, HeightLimit());
  if (nh <= oldHeight) {
    MoveOn();
    return;
  }
  // The rows drawn so far stay as they are; only the new rows get their
  // grid, so growth costs what it adds. A layout grown so is the layout at
  // the new height.
  const bool layoutOnly = HoldsCurrentLayout();
  SetTrackHeight(nh);
  ResizeBackBuffer(width(), nh, true);
  m_ControlRect = QRect(0, 0, width(), nh);
  if (m_GridReady) {
    // The labels of the new rows may reach into the rows above them.
    NeedRows(oldHeight - LabelReach(m_BaseFont), nh);
    DrawGridRows(oldHeight, nh);
    if (layoutOnly)
      KeepLayout();
  }
  update(QRect(0, oldHeight - kMajorRow, width(), nh - oldHeight + kMajorRow));
}

void TGraphicControl2::GrowAhead(int y, bool noGrow) {
  // At the height limit the track moves on after the sample instead.
  if (y + kGrowStep <= height() || y + kGrowStep > HeightLimit())
    return;
  // The new rows' grid leaves its pens, font and clip behind: the sample
  // is drawn as it would have been.
  const TPen pen = Canvas.Pen;
  const TBrush brush = Canvas.Brush;
  const TFont font = Canvas.Font;
  Grow(y, noGrow);
  Canvas.Release();
  Canvas.Pen = pen;
  Canvas.Brush = brush;
  Canvas.Font = font;
}

// A live screen left running meets the height limit after days (a week at
// 10 s per pixel, less when zoomed), or sooner where it keeps fewer seconds
// (SetKeptSeconds). Rather than stop drawing there, the picture moves on:
// its oldest quarter and the data behind it go, the kept rows move up and
// the next paint rebuilds them. Positions keep counting from StartTime, so
// callers go on as before. Only the hard limit is worth a line in the log.
void TGraphicControl2::MoveOn() {
  if (!m_limitLogged && HeightLimit() == RowCap()) {
    m_limitLogged = true;
    ErrorLog(objectName(), QStringLiteral("TGraphicControl2::SetXY"),
             QStringLiteral("The track reached its height limit of %1 rows; the oldest rows "
                            "are dropped to keep the newest in view")
                 .arg(HeightLimit()),
             QStringLiteral("HeightLimit"));
  }
  const float zoom = m_model.Zoom > 0 ? m_model.Zoom : 1.0f;
  m_model.HiddenSeconds +=
      std::max<int64_t>(1, int64_t(HeightLimit() / 4 / zoom)) * m_model.Ts();
  m_model.DropHidden();
  // Until the rebuild, the kept points sit on their new rows so that the
  // next samples continue from them.
  for (auto& c : m_model.CurveList) {
    for (size_t i = 0; i < c->Points.size(); ++i) {
      point_struct& p = c->Points[i];
      p.Y = RowOf(p.Position);
      if (i < c->WrapPoints.size())
        c->WrapPoints[i].Y = p.Y;
    }
  }
  for (auto& m : m_model.CommentList)
    m.Y = RowOf(m.Position);
  // The rebuild lays the picture out at the limit.
  if (height() > HeightLimit())
    SetTrackHeight(HeightLimit());
  m_RebuildScale = true;
  update();
}

size_t TGraphicControl2::PointRoom(size_t size) const {
  // A curve keeps at most a point a second: its first room holds the
  // seconds the picture shows (within bounds), so a day's history fills it
  // without a copy on the way; beyond, it doubles. Room not yet filled is
  // address space, not memory.
  if (size > 0)
    return size * 2;
  const double seconds = double(height()) * m_model.Ts() / (m_model.Zoom > 0 ? m_model.Zoom : 1.0f);
  return static_cast<size_t>(std::clamp(seconds + 1, 1024.0, double(1 << 17)));
}

void TGraphicControl2::AddPoint(CurveObj& c, const point_struct& p, bool noGrow) {
  if (c.Points.capacity() == c.Points.size())
    c.Points.reserve(PointRoom(c.Points.size()));
  c.Points.push_back(p);
  m_model.LastPosition = p.Position;
  Grow(p.Y, noGrow);
}

void TGraphicControl2::SetXY(float value, int position, int curveId, const QString& unit,
                             int64_t time, bool noGrow) {
  CurveObj* c = FindCurve(curveId);
  if (!c)
    return;
  try {
    SyncWidth();
    Canvas.Pen.Color = c->Color;
    Canvas.Pen.Width = c->LineThickness;
    if (c->Curve_Style <= 4) {
      Canvas.Pen.Style = static_cast<TPenStyle>(c->Curve_Style);
    } else {
      Canvas.Pen.Style = psSolid;
      m_FullRedrawPending = true;
    }
    PlaceSample(*c, value, position, unit, time, noGrow, !PrintQuiet());
  } catch (...) {
    LogFailure("TGraphicControl2::SetXY");
  }
  Flush();
}

void TGraphicControl2::AppendSamples(int curveId, const std::vector<Sample>& samples,
                                     const QString& unit, bool noGrow) {
  CurveObj* c = FindCurve(curveId);
  if (!c)
    return;
  try {
    SyncWidth();
    if (c->Curve_Style > 4)
      m_FullRedrawPending = true;
    if (c->Points.capacity() < c->Points.size() + samples.size())
      c->Points.reserve(c->Points.size() + samples.size());
    if (c->WrapPoints.capacity() < c->WrapPoints.size() + samples.size())
      c->WrapPoints.reserve(c->WrapPoints.size() + samples.size());
    // A curve's first sample takes its unit; the rest go in runs.
    for (size_t i = 0; i < samples.size();) {
      if (c->Points.empty()) {
        const Sample& s = samples[i++];
        PlaceSample(*c, s.value, s.position, unit, s.time, noGrow, false);
      } else {
        i += KeepRun(*c, samples.data() + i, samples.size() - i, noGrow);
      }
    }
    // A curve handed its history after the track moved on (on another
    // curve's history) keeps only what the picture shows.
    if (m_model.HiddenSeconds > 0)
      m_model.DropHidden();
  } catch (...) {
    LogFailure("TGraphicControl2::SetXY");
  }
}

void TGraphicControl2::PlaceSample(CurveObj& curve, float value, int position,
                                   const QString& unit, int64_t time, bool noGrow, bool draw) {
  CurveObj* c = &curve;
  const int xz = m_model.Xz();
  int x = m_model.ColumnOf(*c, value);
  const int y = RowOf(position);
  if (draw && (c->Points.empty() || c->Points.back().Time < time))
    GrowAhead(y, noGrow);
  int fromX, fromY, barSpan = 0;
  if (!c->Points.empty()) {
    point_struct& L = c->Points.back();
    if (!c->IsHistogram) {
      if (L.Time >= time)
        return;
      fromX = L.X * xz;
      fromY = L.Y;
    } else {
      barSpan = JoinBar(*c, L, position, x, value);
      if (draw)
        DrawSegment(*c, L.X * xz, L.Y, L.X * xz, y);
      fromX = L.X * xz;
      fromY = y;
    }
  } else {
    c->Unit = unit;
    fromX = x * xz;
    fromY = y;
  }
  if (draw)
    DrawSegment(*c, fromX, fromY, x * xz, y);

  // Values beyond the right end reappear from the left as a dotted trace;
  // a piece of it wholly left of the picture draws nothing.
  const int wx = x - m_model.UnzoomedWidth();
  if (draw && !c->Points.empty() && !c->WrapPoints.empty()) {
    const trackmodel::wrap_struct& W = c->WrapPoints.back();
    if (W.X * xz >= 0 || wx * xz >= 0) {
      // Its rows are the segment's, asked for as it was drawn.
      Canvas.Pen.Style = psDot;
      Canvas.Pen.Width = 1;
      Canvas.MoveTo(W.X * xz, W.Y);
      Canvas.LineTo(wx * xz, y);
      Touch(W.X * xz, W.Y, wx * xz, y, 2);
    }
  }
  if (c->WrapPoints.capacity() == c->WrapPoints.size())
    c->WrapPoints.reserve(PointRoom(c->WrapPoints.size()));
  c->WrapPoints.push_back({wx, y});

  point_struct p = NewPoint(x, y, value, position, time);
  p.BarSpan = barSpan;
  AddPoint(*c, p, noGrow);
}

size_t TGraphicControl2::KeepRun(CurveObj& c, const Sample* samples, size_t count,
                                 bool noGrow) {
  const trackmodel::TTimeTrackModel::TColumnMap column = m_model.ColumnMapOf(c);
  const trackmodel::TTimeTrackModel::TRowMap row = m_model.RowMap();
  const int uw = m_model.UnzoomedWidth();
  // Rows past this let the track grow (Grow's own test, taken once).
  const bool mayGrow = !(m_HistoryScreen && !m_RealTimeStarted) && !noGrow && !PrintWindow();
  const int growFrom = mayGrow ? std::min(height(), HeightLimit()) - kGrowStep : INT_MAX;
  auto& P = c.Points;
  auto& W = c.WrapPoints;
  // Room for the whole run is made first (the caller made it already), so
  // that each sample is written once, where it stays, without a copy of
  // the vector on the way: room made a block at a time and filled with
  // blank points first wrote every point twice.
  if (P.capacity() - P.size() < count)
    P.reserve(P.size() + count);
  if (W.capacity() - W.size() < count)
    W.reserve(W.size() + count);
  const size_t before = P.size();
  const point_struct* last = &P.back();
  for (size_t i = 0; i < count; ++i) {
    const Sample& s = samples[i];
    float value = s.value;
    int x = column(value);
    int barSpan = 0;
    if (!c.IsHistogram) {
      if (last->Time >= s.time)
        continue;
    } else {
      barSpan = JoinBar(c, P.back(), s.position, x, value);
    }
    const int y = row(s.position);
    W.push_back({x - uw, y});
    point_struct& p = P.emplace_back();
    p.X = x;
    p.Y = y;
    p.Value = value;
    p.Position = s.position;
    p.Time = s.time;
    p.BarSpan = barSpan;
    last = &p;
    if (y > growFrom) {
      m_model.LastPosition = p.Position;
      Grow(y, noGrow);
      return i + 1;
    }
  }
  if (P.size() > before)
    m_model.LastPosition = P.back().Position;
  return count;
}

void TGraphicControl2::SetXYTextCurve(float value, const QString& text, int position, int curveId,
                                      const QString& unit, int64_t time, bool noGrow) {
  CurveObj* c = FindCurve(curveId);
  if (!c)
    return;
  try {
    SyncWidth();
    Canvas.Font = m_CurveTextFont;
    Canvas.Font.Color = c->Color;
    Canvas.Brush.Style = bsClear;
    const int y = RowOf(position);
    QString t = text;
    if (c->CurveType != 1 && c->ApplyPrecision)
      t = QFormatFixed(value, c->Precision);
    const int tw = Canvas.TextWidth(t);
    const int x = width() - tw - 20;
    bool draw;
    int labelPos;
    if (c->Points.empty()) {
      c->Unit = unit;
      draw = true;
      labelPos = position;
    } else {
      const point_struct& L = c->Points.back();
      if (c->TextDistance < 1) {
        draw = c->CurveType == 1 ? value != L.Value : t != c->Texts.back();
        labelPos = L.LabelPosition;
      } else if (int64_t(position) - L.LabelPosition < c->TextDistance) {
        draw = false;
        labelPos = L.LabelPosition;
      } else {
        draw = true;
        labelPos = position;
      }
    }
    if (draw && !PrintQuiet()) {
      GrowAhead(y, noGrow);
      NeedRows(y, y + Canvas.TextHeight(t) + 1);
      Canvas.TextOut(x, y, t);
      Touch(QRect(x, y, tw + 1, Canvas.TextHeight(t) + 1));
    }
    point_struct p = NewPoint(x, y, value, position, time);
    p.LabelPosition = labelPos;
    c->Texts.push_back(t);
    AddPoint(*c, p, noGrow);
  } catch (...) {
    LogFailure("TGraphicControl2::SetXYTextCurve");
  }
  Flush();
}

void TGraphicControl2::AddComment(int position, const QString& text, int64_t time) {
  try {
    for (const auto& m : m_model.CommentList)
      if (m.Position == position && m.Text == text)
        return;
    if (!m_model.CommentList.empty() && m_model.CommentList.back().Text == text)
      return;
    SyncWidth();
    Canvas.Font = m_CommentFont;
    Canvas.Brush.Style = bsClear;
    const int y = RowOf(position);
    const int tw = Canvas.TextWidth(text);
    // Centred across the track; kept unzoomed like the curve columns.
    const int x = ((width() - tw) / 2) / m_model.Xz();
    if (!PrintQuiet()) {
      NeedRows(y, y + Canvas.TextHeight(text) + 1);
      Canvas.TextOut(x * m_model.Xz(), y, text);
      Touch(QRect(x * m_model.Xz(), y, tw + 1, Canvas.TextHeight(text) + 1));
    }
    message_struct m;
    m.Position = position;
    m.Text = text;
    m.X = x;
    m.Y = y;
    m.Time = time;
    m_model.CommentList.push_back(std::move(m));
  } catch (...) {
    LogFailure("TGraphicControl2::AddComment");
  }
  Flush();
}

// ---------------------------------------------------------------- grid

int TGraphicControl2::DatedRowPeriod() const {
  const int hours = m_PrintDateHours < 1 ? 1 : m_PrintDateHours;
  int period = (60 / m_model.Ts()) * hours;
  if (period < 1)  // rows worth more than an hour
    period = std::max(1, hours * 60 / m_model.Ts());
  return period;
}

void TGraphicControl2::DrawCurve(int timeScale, int verticalLines, int width, int height,
                                 int curveCount, int64_t startTime, bool hideGridValue,
                                 int minorGridLines, int minorGridStyle, int hMinorGridLines) {
  try {
    m_model.TimeScale = timeScale;
    m_VerticalLines = verticalLines;
    resize(std::max(width, 0), std::clamp(height, 0, RowCap()));
    SyncWidth();
    m_CurveCount = curveCount;
    if (startTime != m_model.StartTime)
      m_model.HiddenSeconds = 0;  // a new time base
    m_model.StartTime = startTime;
    m_HideGridValue = hideGridValue;
    m_MinorGridLines = minorGridLines;
    m_MinorGridStyle = minorGridStyle;
    m_HMinorGridLines = hMinorGridLines;
    m_GridReady = true;
    const int W = this->width(), H = this->height();
    ResizeBackBuffer(W, H, false, !m_reserveOnly);
    m_ControlRect = QRect(0, 0, W, H);
    // A quiet print window only lays the track out: its redraw draws it.
    if (m_reserveOnly) {
      // Drawn band by band next.
    } else if (HoldsCurrentLayout()) {
      Canvas.Pen = m_layoutPen;
      Canvas.Brush = m_layoutBrush;
      Canvas.Font = m_layoutFont;
    } else if (!PrintQuiet()) {
      ClearPicture();
      if (!PrintBare()) {
        DrawGridRows(0, H);
        KeepLayout();
      }
    }
  } catch (...) {
    LogFailure("Graphic2 : DrawCurve");
  }
  Canvas.Release();
  Canvas.MoveTo(0, 0);
  Canvas.Pen.Style = psSolid;
  update();
}

TGraphicControl2::LayoutKey TGraphicControl2::CurrentLayout() const {
  LayoutKey k;
  k.rows = m_BackBuffer.constBits();
  k.width = width();
  k.height = m_BackBuffer.height();
  k.format = m_BackBuffer.format();
  k.back = m_BackColor;
  k.grid = m_GridColor;
  k.minorGrid = m_MinorGridColor;
  k.gridThickness = m_GridThickness;
  k.font = m_BaseFont;
  k.verticalLines = m_VerticalLines;
  k.minorGridLines = m_MinorGridLines;
  k.minorGridStyle = m_MinorGridStyle;
  k.hMinorGridLines = m_HMinorGridLines;
  k.hideGridValue = m_HideGridValue;
  k.ts = m_model.Ts();
  k.zoom = m_model.Zoom;
  k.topTime = m_model.TopTime();
  k.logarithmic = m_model.Log.Logarithmic;
  k.logMinInt = m_model.Log.LogMinInt;
  k.logMinScale = m_model.Log.LogMinScale;
  k.logMaxInt = m_model.Log.LogMaxInt;
  k.logMaxScale = m_model.Log.LogMaxScale;
  k.rowOrigin = m_model.RowOrigin;
  k.historyView = m_HistoryView;
  k.printMode = m_PrintMode;
  k.printDateHours = m_PrintDateHours;
  return k;
}

bool TGraphicControl2::HoldsCurrentLayout() const {
  return !PrintWindow() && !m_PrintMode && !m_BackBuffer.isNull() && m_BackBuffer.isDetached() &&
         LayoutOnly() && m_layoutKey == CurrentLayout();
}

void TGraphicControl2::KeepLayout() {
  if (PrintWindow() || m_PrintMode || m_BackBuffer.isNull())
    return;
  m_layoutKey = CurrentLayout();
  m_layoutPen = Canvas.Pen;
  m_layoutBrush = Canvas.Brush;
  m_layoutFont = Canvas.Font;
  m_layoutDraws = Canvas.Draws();
}

// What one pass over a band of grid rows works with; the steps fill in
// what the rows above the band need drawn again.
struct TGraphicControl2::GridPass {
  int W = 0;
  int from = 0, to = 0;         // the band, in picture rows
  int o = 0;                    // the picture's first row in the whole track
  int absFrom = 0, absTo = 0;   // the band's grid rows in the whole track
  int patternStart = 0;
  QPainter* painter = nullptr;  // set when rows above the band exist
  int reach = 0;                // how far a major line spreads beyond its row
  std::vector<std::pair<int, int>> labelled;  // row and count of the labels left to draw
  std::vector<int> reachingUp;                // major rows whose lines reach above the band
  std::vector<int> columns;                   // major columns drawn
};

void TGraphicControl2::GridHLine(const GridPass& g, int r) {
  Canvas.MoveTo(0, r);
  Canvas.LineTo(g.W, r);
}

void TGraphicControl2::GridVLine(const GridPass& g, int c) {
  const bool patterned = Canvas.Pen.Style != psSolid || Canvas.Pen.Width > 1;
  Canvas.MoveTo(c, patterned ? g.patternStart : g.from);
  Canvas.LineTo(c, g.to);
}

void TGraphicControl2::DrawGridRows(int from, int to) {
  if (m_BackBuffer.isNull() || from >= to)
    return;
  GridPass g;
  g.W = width();
  g.from = from;
  g.to = to;
  // Rows of the whole track: a print window's picture starts at its origin.
  g.o = m_model.RowOrigin;
  g.absFrom = GridStart(from);
  g.absTo = std::min(GridEnd(to), GridEnd(m_BackBuffer.height()));
  // Patterned lines start where a whole picture's would have their pattern
  // (every pattern of the pens repeats within 36 pixels); the clip keeps
  // the rows above from untouched.
  const int shownFrom = from + g.o;
  g.patternStart = shownFrom - (((shownFrom % 36) + 36) % 36) - g.o;
  g.painter = from > 0 ? Canvas.Painter() : nullptr;
  if (g.painter)
    g.painter->setClipRect(QRect(0, from, g.W, to - from));

  SetMinorGridPen(g.W);
  DrawMinorColumns(g.W, from, to, m_model.Log.Min(), m_model.Log.Max());
  DrawMinorRows(g);
  DrawMajorRows(g);
  DrawMajorColumns(g);
  m_MajorPositions.clear();
  if (g.painter)
    DrawOverRowsAbove(g);
}

// Minor horizontal lines; those on a major row are left to it.
void TGraphicControl2::DrawMinorRows(const GridPass& g) {
  const float rowStep = kMajorRow * m_model.Zoom;
  if (m_HMinorGridLines + 1 <= 0)
    return;
  m_HMinorStep = rowStep / (m_HMinorGridLines + 1);
  if (m_HMinorStep < 1)
    return;
  for (int k = std::max(1, int(g.absFrom / m_HMinorStep) - 1);; ++k) {
    const float r = k * m_HMinorStep;
    if (!(r < g.absTo))
      break;
    if (r >= g.absFrom && k % (m_HMinorGridLines + 1) != 0 && std::fmod(r, rowStep) != 0)
      GridHLine(g, TruncPixel(r) - g.o);
  }
}

// The time label of major row k, above its row.
QString TGraphicControl2::DrawRowLabel(int row, int k) {
  const int64_t t = m_model.TopTime() + int64_t(k - 1) * m_model.Ts() * 60;
  // In print the date returns on the rows a whole number of periods after
  // the first, where the day (or print period) turns.
  const bool dated =
      m_HistoryView || k == 1 || (m_PrintMode && (k - 1) % DatedRowPeriod() == 0);
  QString text = QFormatUtc(t, dated ? "%d/%m/%Y %H:%M" : "%H:%M");
  Canvas.TextOut(3, row - Canvas.TextHeight(text) - 2, text);
  return text;
}

// Major rows with their time labels; a label lies above its row and may
// reach into rows drawn before, so below rows drawn before it waits for
// DrawOverRowsAbove.
void TGraphicControl2::DrawMajorRows(GridPass& g) {
  Canvas.Pen.Width = m_GridThickness;
  Canvas.Pen.Color = m_GridColor;
  Canvas.Pen.Style = psSolid;
  Canvas.Font = m_BaseFont;
  Canvas.Brush.Style = bsClear;
  const float rowStep = kMajorRow * m_model.Zoom;
  // A thick major line spreads over the rows beside its own: the lines of
  // the rows above the new ones reach into them, and those of the new rows
  // into the rows above.
  g.reach = g.painter ? std::max(m_GridThickness, 1) : 0;
  int y = 0;
  for (int k = 1; y < g.absTo; ++k) {
    if (y >= g.absFrom) {
      GridHLine(g, y - g.o);
      if (y < g.absFrom + g.reach)
        g.reachingUp.push_back(y - g.o);
      if (!m_HideGridValue) {
        if (g.painter)
          g.labelled.emplace_back(y - g.o, k);
        else
          DrawRowLabel(y - g.o, k);
      }
    } else if (y + g.reach >= g.absFrom) {
      GridHLine(g, y - g.o);
    }
    const int ny = TruncPixel(y + rowStep);
    if (ny <= y)
      break;
    y = ny;
  }
}

// Major vertical lines: decades on a logarithmic scale, else every major step.
void TGraphicControl2::DrawMajorColumns(GridPass& g) {
  auto column = [&](int c) {
    GridVLine(g, c);
    if (g.painter)
      g.columns.push_back(c);
  };
  if (m_model.Log.Logarithmic) {
    column(0);
    // Decade values run from the scale minimum; a minimum below 1 would
    // never advance.
    if (m_model.Log.LogMinInt < 1)
      return;
    const float logLo = m_model.Log.Min();
    const float logHi = m_model.Log.Max();
    for (int64_t d = m_model.Log.LogMinInt; d <= m_model.Log.LogMaxInt; d *= 10) {
      const float c = GetLogarithmicOf(float(d), logLo, logHi) * g.W;
      if (c >= 0)
        column(TruncPixel(c));
    }
  } else if (m_MajorStep > 0) {
    for (int c = 0; c <= g.W; c += m_MajorStep)
      column(c);
  }
}

// What the new rows draw into the rows above, in the whole layout's order:
// their major lines' upper edges, their labels (drawn unclipped, for they
// lie above their rows), and the major columns over both, drawn again over
// the cells of the labels (widened by the text height for glyphs past a
// cell) and the lines' edges, nowhere else.
void TGraphicControl2::DrawOverRowsAbove(const GridPass& g) {
  QPainter* painter = g.painter;
  QRegion above;
  if (!g.reachingUp.empty()) {
    const QRect band(0, g.from - g.reach, g.W, g.reach);
    painter->setClipRect(band);
    for (int r : g.reachingUp)
      GridHLine(g, r);
    above += band;
  }
  painter->setClipping(false);
  for (const auto& [row, k] : g.labelled) {
    const QString text = DrawRowLabel(row, k);
    const int h = Canvas.TextHeight(text);
    const int top = row - h - 2;
    above += QRect(0, top - h, 3 + Canvas.TextWidth(text) + 2 * h, 3 * h);
  }
  painter = Canvas.Painter();
  if (above.isEmpty() || g.columns.empty() || !painter)
    return;
  const int aboveFrom = std::min(g.from, above.boundingRect().top());
  const int shownAbove = aboveFrom + g.o;
  // A pattern's row a whole pattern above, so that no line end falls in
  // the region.
  const int abovePattern = shownAbove - (((shownAbove % 36) + 36) % 36) - 36 - g.o;
  const bool patterned = Canvas.Pen.Style != psSolid || Canvas.Pen.Width > 1;
  painter->setClipRegion(above);
  for (int c : g.columns) {
    Canvas.MoveTo(c, patterned ? abovePattern : aboveFrom);
    Canvas.LineTo(c, g.to);
  }
  painter->setClipping(false);
}

void TGraphicControl2::DrawGrid() {
  NeedRows(0, m_BackBuffer.height());
  QPainter* p = Canvas.Painter();
  if (p) {
    p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p->setPen(QPen(Canvas.Q(Canvas.Pen.Color), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRect(QPoint(0, y()), QPoint(width() - 1, height() - 1)).adjusted(0, 0, -1, -1));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  Canvas.Release();
  update();
}

// ---------------------------------------------------------------- read-out

void TGraphicControl2::ShowValues(int x, int y, int scrollPos) {
  if (m_model.CurveList.empty() &&
      (!m_ReadOutLabel || !m_ValuesPanel || m_ReadOutLabel->parentWidget() != m_ValuesPanel))
    MakeFirstCurveLayout();
  for (auto& c : m_model.CurveList)
    if (c->ValueLabel)
      c->ValueLabel->hide();
  const int W = width();
  const int panelX = x > W - 110 ? x - 100 : x;  // flips left near the right edge
  m_ValuesLeft = panelX + this->x();
  m_NextLabelTop = y - scrollPos + 3;

  // Our scroll areas do not shift their children, so the shapes are placed
  // by mapping the track's own coordinates into their parents.
  EnsureShapes();
  if (m_ReadoutLine) {
    const QPoint at = mapTo(parentWidget(), QPoint(0, y + 3));
    m_ReadoutLine->SetPen(m_BaseFont.Color, 1);
    m_ReadoutLine->setGeometry(at.x(), at.y(), W, 1);
    m_ReadoutLine->show();
    m_ReadoutLine->raise();
  }
  m_NextLabelTop += 6;
  if (!m_ValuesPanel || !m_ReadOutLabel)
    return;
  if (m_ReadOutLabel->parentWidget() != m_ValuesPanel)
    m_ReadOutLabel->setParent(m_ValuesPanel);
  const QPoint global = mapToGlobal(QPoint(panelX, y + 9));
  m_ValuesPanel->move(m_ValuesPanel->parentWidget()
                          ? m_ValuesPanel->parentWidget()->mapFromGlobal(global)
                          : global);

  const int64_t t = m_model.TimeOfRow(y);
  TFont tf = m_ValueFont;
  tf.Color = m_BaseFont.Color;
  StyleLabel(m_ReadOutLabel, tf, tf.Color);
  const QString timeText = QStringLiteral("  ") + QString::fromStdString(GetDateFromEpic(t)) +
                           QStringLiteral("  ");
  m_ReadOutLabel->setText(timeText);
  const QFontMetrics tfm(m_ReadOutLabel->font());
  m_ValuesWidth = tfm.horizontalAdvance(timeText);
  m_ReadOutLabel->setGeometry(0, 0, m_ValuesWidth, tfm.height());
  m_ReadOutLabel->show();
  m_ValuesPanel->show();
  m_ValuesPanel->raise();

  int top = tfm.height();
  for (auto& c : m_model.CurveList) {
    if (c->CurveType != 0 && c->CurveType != 2)
      continue;
    if (!c->ValueLabel)
      continue;
    const point_struct* hit = PointFrom(*c, y);
    if (!hit)
      continue;
    const QString value = c->ApplyPrecision ? QFormatFixed(hit->Value, c->Precision)
                                            : ShortestFloat(hit->Value);
    const QString caption = trackcommon::ValueCaption(c->CurveTitle, value, c->Unit);
    QLabel* label = c->ValueLabel;
    if (label->parentWidget() != m_ValuesPanel)
      label->setParent(m_ValuesPanel);
    StyleLabel(label, m_ValueFont, c->Color);
    label->setText(caption);
    const QFontMetrics fm(label->font());
    const int w = fm.horizontalAdvance(caption);
    m_ValuesWidth = std::max(m_ValuesWidth, w);
    label->setGeometry(0, top, w, fm.height());
    top += fm.height();
    label->show();
  }
  m_ValuesPanel->resize(m_ValuesWidth, m_ValuesPanel->height());
}

// ---------------------------------------------------------------- widget

void TGraphicControl2::paintEvent(QPaintEvent* event) {
  PaintShowing(event->rect());
  Canvas.Release();
  QPainter p(this);
  const QRect r = event->rect();
  const QRect shown = r.intersected(m_BackBuffer.rect());
  // Only what the picture does not cover needs the background.
  if (shown != r)
    p.fillRect(r, TColorToQColor(m_BackColor));
  DrawShownRows(p, shown);
}

void TGraphicControl2::resizeEvent(QResizeEvent*) { emit Resized(); }
