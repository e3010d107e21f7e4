#pragma once
// The time track: log curves plotted against time, from the track's start
// time at the top downwards, over a grid with time labels, with comments at
// their times. Everything is drawn into the back buffer; the widget shows a
// copy of it. Samples are drawn incrementally; a full rebuild happens only
// when RebuildScale or RebuildCurveScale asks for one. The data lives in a
// TTimeTrackModel (Data()).
#include "controls/LogTrack.h"
#include "controls/TrackModel.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace timetrack {
constexpr int kMajorRow = 60;  // pixels between major rows at zoom 1
constexpr int64_t kWeek = 604800;
// v clamped into an int.
inline int ClampInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace timetrack

class TGraphicControl2 : public TModelTrack<trackmodel::TTimeTrackModel> {
  Q_OBJECT
public:
  explicit TGraphicControl2(QWidget* parent = nullptr);

  // Configuration (colours, fonts, log scale, curve edits: TLogTrack;
  // the grid: SetGridSettings of TModelTrack).
  void InitializeCurvesList(int id, float min, float max, TColor Color, int LineThickness,
                            const QString& CurveTitle, const QString& Unit, bool ApplyPrecision,
                            int Precision, bool IsHistogram, int XHistogramInterval,
                            int YHistogramInterval, bool IsReversed, int CurveType,
                            bool keepHeaderHeight, bool HideCurve, bool HideValues,
                            bool HideQuarterValues, int TextDistance, int Curve_Style,
                            int Hashering_Style, TColor Hashering_Color);
  using TModelTrack::InitializeCurvesList;

  // Data.
  void SetXY(float value, int position, int curveId, const QString& unit, int64_t time,
             bool noGrow);
  // A history window's samples of one line curve at once: kept as SetXY
  // keeps them one by one, but not drawn, for the caller rebuilds the
  // picture next (SetRebuildScale), which draws them all.
  struct Sample {
    float value;
    int position;
    int64_t time;
  };
  void AppendSamples(int curveId, const std::vector<Sample>& samples, const QString& unit,
                     bool noGrow);
  void SetXYTextCurve(float value, const QString& text, int position, int curveId,
                      const QString& unit, int64_t time, bool noGrow);
  void AddComment(int position, const QString& text, int64_t time);

  // Helpers (GetLogarithmicOf, GetIntFromFloat: TLogTrack).
  static std::vector<IntersectionPair> Get_IntersectionPoints(
      const std::vector<point_struct>& first, const std::vector<point_struct>& second,
      int thickness);

  // Drawing.
  void DrawCurve(int timeScale, int verticalLines, int width, int height, int curveCount,
                 int64_t startTime, bool hideGridValue, int minorGridLines, int minorGridStyle,
                 int hMinorGridLines);
  void ShowValues(int x, int y, int scrollPos);
  void DrawGrid();

  // A new time base on a tall picture is drawn a band of this many rows at
  // a time (0: a few megabytes' worth at the picture's width), so that the
  // new picture never needs all its rows in place at once.
  void SetBandRows(int rows) { m_bandRows = std::max(rows, 0); }
  // The bands the last new time base was drawn in (0: drawn whole).
  int RebuildBands() const { return m_rebuildBands; }

  // Row of a position and unzoomed column of a line value.
  int RowOf(int position) const { return m_model.RowOf(position); }
  int ColumnOf(const CurveObj& curve, float value) const;

  // The data: curves, points, comments, time base and arithmetic.
  int LastPosition() const { return m_model.LastPosition; }

  // Time.
  int TimeScale() const { return m_model.TimeScale; }
  void SetTimeScale(int seconds) { m_model.TimeScale = seconds; }
  int XZoom() const { return m_model.XZoom; }
  void SetXZoom(int zoom) { m_model.XZoom = zoom; }
  int64_t StartTime() const { return m_model.StartTime; }
  // A new start time is a new time base: rows count from it again.
  void SetStartTime(int64_t t) {
    m_model.StartTime = t;
    m_model.HiddenSeconds = 0;
  }
  int64_t EndTime() const { return m_model.EndTime; }

  // A track that keeps only this many seconds of the past (0, as the
  // viewer's live tracks run: all, up to the height limit) moves on once it
  // holds a third more.
  void SetKeptSeconds(int64_t seconds) { m_keptSeconds = std::max<int64_t>(seconds, 0); }
  // Rows the track grows to before it moves on.
  int HeightLimit() const;

  // Modes.
  bool HistoryView() const { return m_HistoryView; }
  void SetHistoryView(bool on) { m_HistoryView = on; }
  bool HistoryScreen() const { return m_HistoryScreen; }
  void SetHistoryScreen(bool on) { m_HistoryScreen = on; }
  bool RealTimeStarted() const { return m_RealTimeStarted; }
  void SetRealTimeStarted(bool on) { m_RealTimeStarted = on; }
  int PrintDateHours() const { return m_PrintDateHours; }
  void SetPrintDateHours(int hours) { m_PrintDateHours = hours; }

  // The time of the values read-out (first label of the values panel).
  QLabel* TimeLabel() const { return m_ReadOutLabel; }

signals:
  void Resized();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Repaint(bool print) override;
  int RowCap() const override;
  // A history screen's track holds a week.
  bool SmallPicture() const override {
    return (m_PrintMode && !PrintWindow()) || PrintSmall() || m_HistoryScreen;
  }
  void Rebuild(bool print);
  // The newest time among the samples and the comments of the week (none:
  // INT64_MIN).
  int64_t LastDataTime() const;
  // The rows a history screen's track is laid out at: down to its data's
  // last time at the zoom in force.
  int HistoryRows() const;
  void SetTrackHeight(int height);
  void Grow(int y, bool noGrow);
  // A sample far below the bottom (the first live one of a track whose
  // history never came) has its rows before it is drawn.
  void GrowAhead(int y, bool noGrow);
  // At the height limit the picture moves on: the oldest rows go.
  void MoveOn();
  // The grid and its labels on rows from to to (exclusive) of the picture,
  // as the whole layout drawn at once has them.
  void DrawGridRows(int from, int to);
  struct GridPass;
  void GridHLine(const GridPass& g, int r);
  void GridVLine(const GridPass& g, int c);
  void DrawMinorRows(const GridPass& g);
  void DrawMajorRows(GridPass& g);
  void DrawMajorColumns(GridPass& g);
  void DrawOverRowsAbove(const GridPass& g);
  QString DrawRowLabel(int row, int k);
  // Keeps a drawn sample and lets the track grow below it.
  void AddPoint(CurveObj& curve, const point_struct& p, bool noGrow);
  // The room a curve's full point list grows to.
  size_t PointRoom(size_t size) const;
  void DrawSegment(CurveObj& curve, int x1, int y1, int x2, int y2);
  // Keeps a line curve's sample, drawing its segments when draw is set.
  void PlaceSample(CurveObj& curve, float value, int position, const QString& unit,
                   int64_t time, bool noGrow, bool draw);
  // Keeps samples of a curve that has points, as PlaceSample keeps them
  // undrawn, with the arithmetic they share worked out once; stops after a
  // sample that let the track grow (which may move it on). Returns the
  // samples taken.
  size_t KeepRun(CurveObj& curve, const Sample* samples, size_t count, bool noGrow);
  void DrawLineCurve(CurveObj& curve, int penWidth, TColor penColor, int penStyle, bool drawWrap,
                     bool fromTime);
  // labelled: the indices of the labels are kept there instead of drawn.
  void DrawTextCurve(CurveObj& curve, bool fromTime, std::vector<uint32_t>* labelled = nullptr);
  // A new time base drawn band by band (TLogTrack::BeginBands); false when
  // the picture is drawn whole (short, printed, or with a flood fill, which
  // may reach across bands).
  bool RebuildInBands();
  bool BandsDrawExactly() const;
  // What one curve's drawing carries from band to band.
  struct BandCurve {
    bool sorted = true;            // rows never go back up along the points
    size_t dashAt = 0;             // a dashed curve's point its phase is kept for
    float dashPhase = 0;
    std::vector<uint32_t> labels;  // a text curve's labelled points
  };
  void DrawBand(int from, int to, int margin, std::vector<BandCurve>& state);
  void DrawLineBand(CurveObj& c, BandCurve& st, int from, int to, int margin);
  void DrawTextBand(CurveObj& c, const BandCurve& st, int from, int to, int margin);
  // The points of c whose segments may reach rows [from - margin, to +
  // margin): [first, end).
  std::pair<size_t, size_t> BandPoints(const CurveObj& c, const BandCurve& st, int from, int to,
                                       int margin) const;
  void RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                      bool drawWrap, bool fromTime) override;
  void Shade(bool scaleRebuild);
  void DrawComments(bool fromTime, bool print);
  // The picture's changed area grows by r (x1, y1 to x2, y2 inclusive,
  // widened by pad); Flush asks for one update of it per turn of the event
  // loop.
  void Touch(int x1, int y1, int x2, int y2, int pad) {
    m_dirtyLeft = std::min(m_dirtyLeft, std::min(x1, x2) - pad);
    m_dirtyTop = std::min(m_dirtyTop, std::min(y1, y2) - pad);
    m_dirtyRight = std::max(m_dirtyRight, std::max(x1, x2) + pad);
    m_dirtyBottom = std::max(m_dirtyBottom, std::max(y1, y2) + pad);
  }
  void Touch(const QRect& r) {
    if (!r.isEmpty())
      Touch(r.left(), r.top(), r.right(), r.bottom(), 0);
  }
  void Flush();
  int DatedRowPeriod() const;

  // What the pixels of a layout (background and grid) follow from: a
  // layout drawn with the same on the same picture, nothing drawn since
  // (LayoutOnly), is there already. A rebuild lays the track out first,
  // most often on the layout it was given.
  struct LayoutKey {
    const uchar* rows = nullptr;
    int width = 0, height = 0;
    QImage::Format format = QImage::Format_Invalid;
    TColor back = 0, grid = 0, minorGrid = 0;
    int gridThickness = 0;
    platform::TFont font;
    int verticalLines = 0, minorGridLines = 0, minorGridStyle = 0, hMinorGridLines = 0;
    bool hideGridValue = false;
    int ts = 0;
    float zoom = 0;
    int64_t topTime = 0;
    bool logarithmic = false;
    int logMinInt = 0, logMinScale = 0, logMaxInt = 0, logMaxScale = 0;
    int rowOrigin = 0;
    bool historyView = false, printMode = false;
    int printDateHours = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey CurrentLayout() const;
  // Whether the picture holds the layout of the settings as they are now,
  // and nothing else; only a screen's own picture is ever kept.
  bool HoldsCurrentLayout() const;
  // The layout just drawn is what the picture holds.
  void KeepLayout();

  bool m_HistoryView = false;
  bool m_HistoryScreen = false;
  bool m_RealTimeStarted = false;
  int m_PrintDateHours = 1;
  bool m_limitLogged = false;
  int m_bandRows = 0;
  int m_rebuildBands = 0;
  bool m_reserveOnly = false;  // DrawCurve lays out without drawing
  int64_t m_keptSeconds = 0;

  // The changed area not yet asked to be shown, as plain numbers: a history
  // load touches it once a segment. Empty while left > right.
  int m_dirtyLeft = INT_MAX, m_dirtyTop = INT_MAX, m_dirtyRight = INT_MIN,
      m_dirtyBottom = INT_MIN;
  bool m_updateQueued = false;

  LayoutKey m_layoutKey;
  // The canvas's pen, brush and font as the layout left them.
  platform::TPen m_layoutPen;
  platform::TBrush m_layoutBrush;
  platform::TFont m_layoutFont;
};
