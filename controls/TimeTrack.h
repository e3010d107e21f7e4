#pragma once
// The time track: log curves plotted against time, from the track's start
// time at the top downwards, over a grid with time labels, with comments at
// their times. Everything is drawn into BackBuffer; the widget shows a copy
// of it. Samples are drawn incrementally; a full rebuild happens only when
// RebuildScale or RebuildCurveScale asks for one.
#include "controls/TrackCommon.h"
#include "controls/TrackDrawing.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;

class TGraphicControl2 : public trackcommon::TLogTrack {
  Q_OBJECT
public:
  struct point_struct {
    int X = 0;  // column before horizontal zoom
    int Y = 0;  // row
    float Value = 0;
    int Position = 0;  // seconds from StartTime
    int64_t Time = 0;  // wall-clock epoch seconds
    int BarY = 0;
    int BarSpan = 0;
    int LabelPosition = 0;
    QString Text;
  };

  struct message_struct {
    int Position = 0;
    QString Text;
    int X = 0;
    int Y = 0;
    int64_t Time = 0;
  };

  struct CurveObj : trackcommon::CurveSettings {
    std::vector<point_struct> Points;
    std::vector<point_struct> WrapPoints;
  };

  using IntersectionPair = trackcommon::IntersectionPair;

  // Growth stops here: one week at 10 s per pixel (60540 rows) still fits.
  // The back buffer costs Width x 4 bytes per row.
  static constexpr int kMaxHeight = 65536;
  static constexpr int kCurveTitleLength = trackcommon::kCurveTitleLength;

  explicit TGraphicControl2(QWidget* parent = nullptr);
  ~TGraphicControl2() override;

  // Configuration (brush and grid colours: TLogTrack).
  // The track keeps its own copies; the setters below replace one font and
  // restyle the labels that use it. The next drawing uses the new fonts.
  void SetLabels(const platform::TFont& baseFont, const platform::TFont& commentFont,
                 const platform::TFont& valueFont, const platform::TFont& curveTextFont);
  void SetBaseFont(const platform::TFont& font);
  void SetCommentFont(const platform::TFont& font);
  void SetValueFont(const platform::TFont& font);
  void SetCurveTextFont(const platform::TFont& font);
  // Keeps the grid settings that DrawCurve takes without drawing anything
  // (the editor stores them and then asks for a rebuild).
  void SetGridSettings(int timeScale, int verticalLines, bool hideGridValue, int minorGridLines,
                       int hMinorGridLines, int minorGridStyle);
  void SetLogAndMin_MaxValue(bool logarithmic, float min, float max);
  void InitializeCurvesList(int id, float min, float max, TColor Color, int LineThickness,
                            const QString& CurveTitle, const QString& Unit, bool ApplyPrecision,
                            int Precision, bool IsHistogram, int XHistogramInterval,
                            int YHistogramInterval, bool IsReversed, int CurveType,
                            bool keepHeaderHeight, bool HideCurve, bool HideValues,
                            bool HideQuarterValues, int TextDistance, int Curve_Style,
                            int Hashering_Style, TColor Hashering_Color);
  // Modify_Curve: TLogTrack.
  CurveObj* FindCurve(int id);

  // Data.
  void SetXY(float value, int position, int curveId, const QString& unit, int64_t time,
             bool noGrow);
  void SetXYTextCurve(float value, const QString& text, int position, int curveId,
                      const QString& unit, int64_t time, bool noGrow);
  void AddComment(int position, const QString& text, int64_t time);

  // Helpers (GetLogarithmicOf: TLogTrack).
  static int GetIntFromFloat(float v, int& scale);
  static std::vector<IntersectionPair> Get_IntersectionPoints(
      const std::vector<point_struct>& first, const std::vector<point_struct>& second,
      int thickness);
  static int GetIndexofPoint_byYposition(int y, const std::vector<point_struct>& points);

  // Drawing.
  void DrawCurve(int timeScale, int verticalLines, int width, int height, int curveCount,
                 int64_t startTime, bool hideGridValue, int minorGridLines, int minorGridStyle,
                 int hMinorGridLines);
  // Rebuilds the back buffer when a rebuild flag asks for it and schedules
  // the copy to the screen; paintEvent runs it before copying.
  void Paint();
  void Print_rePaint();
  void RedrawGraph_ScaleChanged(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                                bool drawWrap);
  void RedrawGraph_CurveScalechanged(CurveObj* curve, int penWidth, TColor penColor,
                                     int penStyle, bool drawWrap);
  void ShowValues(int x, int y, int scrollPos);
  void DrawGrid();

  // Row of a position and unzoomed column of a line value.
  int RowOf(int position) const;
  int ColumnOf(const CurveObj& curve, float value) const;

  // Storage (the back buffer, grid, appearance, log scale, rebuild flags
  // and read-out are TLogTrack's).
  std::vector<std::unique_ptr<CurveObj>> CurveList;
  std::vector<message_struct> CommentList;
  int LastPosition = 0;

  // Time.
  int TimeScale = 0;
  int XZoom = 1;
  int64_t StartTime = 0;
  int64_t EndTime = 0;

  // Modes.
  bool HistoryView = false;
  bool HistoryScreen = false;
  bool RealTimeStarted = false;
  int PrintDateHours = 1;

  // The time of the values read-out.
  QPointer<QLabel> TimeLabel;

signals:
  void Resized();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  trackcommon::CurveSettings* FindSettings(int id) override { return FindCurve(id); }
  void Repaint(bool print);
  void Rebuild(bool print);
  void MakeFirstCurveLayout();
  void EnsureShapes();
  void SetTrackHeight(int height);
  void ResizeBackBuffer(int width, int height, bool keepPixels);
  void Grow(int y, bool noGrow);
  // Keeps a drawn sample and lets the track grow below it.
  void AddPoint(CurveObj& curve, point_struct p, bool noGrow);
  void DrawSegment(CurveObj& curve, int x1, int y1, int x2, int y2);
  void DrawLineCurve(CurveObj& curve, int penWidth, TColor penColor, int penStyle, bool drawWrap,
                     bool fromTime, bool fillCheck);
  void DrawTextCurve(CurveObj& curve, bool fromTime);
  void RedrawCurve(CurveObj* curve, int penWidth, TColor penColor, int penStyle, bool drawWrap,
                   bool fromTime);
  void Shade(bool scaleRebuild);
  void DrawComments(bool fromTime, bool print);
  void ShowZoomFrame();
  void Touch(const QRect& r);
  void Flush();
  void LogFailure(const char* method);
  int UnzoomedWidth() const;
  int DatedRowPeriod() const;
  // Divisors as drawn: a time scale below 1 second per pixel counts as 1,
  // a horizontal zoom below 1 as 1.
  int Ts() const { return TimeScale < 1 ? 1 : TimeScale; }
  int Xz() const { return std::clamp(XZoom, 1, 1000); }
  void StyleLabel(QLabel* label, const platform::TFont& font, TColor color);

  QRect m_dirty;
  QRect m_pending;
  bool m_updateQueued = false;
};
