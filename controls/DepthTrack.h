#pragma once
// The depth track: log curves plotted against depth, from TopDepth at the
// top downwards, over a grid with depth labels. Everything is drawn into
// BackBuffer; the widget shows a copy of it. Samples are drawn as they
// arrive; a full rebuild happens only when RebuildScale or RebuildCurveScale
// asks for one.
#include "controls/TrackCommon.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
namespace trackdraw {
class TTrackShape;
}

class TGraphicControl3 : public trackcommon::TLogTrack {
  Q_OBJECT
public:
  struct point_struct {
    int X = 0;  // column before horizontal zoom
    int Y = 0;  // row
    float Value = 0;
    float Position = 0;  // depth units below TopDepth
    int BarY = 0;
    int BarSpan = 0;
  };

  struct message_struct {
    int Position = 0;
    QString Text;
    int X = 0;
    int Y = 0;
  };

  struct CurveObj : trackcommon::CurveSettings {
    std::vector<point_struct> Points;
    std::vector<point_struct> WrapPoints;
  };

  using IntersectionPair = trackcommon::IntersectionPair;

  // Growth stops here (the back buffer costs Width x 4 bytes per row).
  static constexpr int kMaxHeight = 65536;
  static constexpr int kCurveTitleLength = trackcommon::kCurveTitleLength;

  explicit TGraphicControl3(QWidget* parent = nullptr);
  ~TGraphicControl3() override;

  // Configuration (brush and grid colours: TLogTrack).
  void SetLabels(const platform::TFont& baseFont, const platform::TFont& commentFont,
                 const platform::TFont& valueFont, const platform::TFont& curveTextFont);
  void SetLogAndMin_MaxValue(bool logarithmic, float min, float max);
  void InitializeCurvesList(int id, float min, float max, TColor Color, int LineThickness,
                            const QString& CurveTitle, const QString& Unit, bool ApplyPrecision,
                            int Precision, bool IsHistogram, int XHistogramInterval,
                            int YHistogramInterval, bool IsReversed, bool HideCurve,
                            bool HideValues, bool HideQuarterValues, int CurveType,
                            bool keepHeaderHeight, int Curve_Style, int Hashering_Style,
                            TColor Hashering_Color);
  // Modify_Curve: TLogTrack.
  CurveObj* FindCurve(int id);

  // Data.
  void SetXY(float value, float position, int curveId, const QString& unit);
  void AddComment(int position, const QString& text);

  // Helpers (GetLogarithmicOf: TLogTrack).
  static int GetIntFromFloat(float v, int& scale);
  static std::vector<IntersectionPair> Get_IntersectionPoints(
      const std::vector<point_struct>& first, const std::vector<point_struct>& second,
      int thickness);
  static int GetIndexofPoint_byYposition(int y, const std::vector<point_struct>& points);

  // Drawing.
  void DrawCurve(float depthScale, int verticalLines, int width, int height, int curveCount,
                 float startDepth, bool hideGridValue, int minorGridLines, int minorGridStyle,
                 int hMinorGridLines);
  void Paint();
  void Print_rePaint();
  void RedrawGraph_ScaleChanged(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                                bool drawWrap);
  void RedrawGraph_CurveScalechanged(CurveObj* curve, int penWidth, TColor penColor,
                                     int penStyle, bool drawWrap);
  void ShowValues(int x, int y, int scrollPos);
  void DrawGrid();

  // Row of a depth offset (0 while DepthScale is unusable) and unzoomed
  // column of a value.
  int RowOf(float position) const;
  int ColumnOf(const CurveObj& curve, float value) const;
  // The text of a depth label.
  static QString DepthText(float depth);

  // Storage (the back buffer, grid, appearance, log scale, rebuild flags
  // and read-out are TLogTrack's).
  std::vector<std::unique_ptr<CurveObj>> CurveList;
  std::vector<message_struct> CommentList;
  float MaxPosition = 0;

  // Depth.
  float DepthScale = 0;
  float XZoom = 1.0f;
  float TopDepth = 0;

  // The depth of the values read-out.
  QPointer<QLabel> DepthLabel;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  trackcommon::CurveSettings* FindSettings(int id) override { return FindCurve(id); }
  void Repaint(bool print);
  void Rebuild(bool print);
  void MakeFirstCurveLayout();
  void EnsureShapes();
  void ResizeBackBuffer(int width, int height, bool keepPixels);
  void DrawLine(int style, int width, bool dashed, float* phase, int x1, int y1, int x2, int y2);
  void RedrawCurve(CurveObj& curve, int penWidth, TColor penColor, int penStyle, bool drawWrap,
                   bool fromPosition);
  void RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor, int penStyle, bool drawWrap,
                      bool fromPosition);
  void Shade(bool scaleRebuild, bool print);
  void ShowZoomFrame();
  bool ScaleUsable() const;
  float EffectiveXZoom() const;
  int DrawnX(int x) const;
  float LogMin() const;
  float LogMax() const;
};
