#pragma once
// The depth track: log curves plotted against depth, from TopDepth at the
// top downwards, over a grid with depth labels. Everything is drawn into the
// back buffer; the widget shows a copy of it. Samples are drawn as they
// arrive; a full rebuild happens only when RebuildScale or RebuildCurveScale
// asks for one. The data lives in a TDepthTrackModel (Data()).
#include "controls/LogTrack.h"
#include "controls/TrackModel.h"

#include <QLabel>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>


class TGraphicControl3 : public TModelTrack<trackmodel::TDepthTrackModel> {
  Q_OBJECT
public:
  explicit TGraphicControl3(QWidget* parent = nullptr);

  // Configuration (colours, fonts, log scale, curve edits: TLogTrack;
  // the grid: SetGridSettings of TModelTrack).
  void InitializeCurvesList(int id, float min, float max, TColor Color, int LineThickness,
                            const QString& CurveTitle, const QString& Unit, bool ApplyPrecision,
                            int Precision, bool IsHistogram, int XHistogramInterval,
                            int YHistogramInterval, bool IsReversed, bool HideCurve,
                            bool HideValues, bool HideQuarterValues, int CurveType,
                            bool keepHeaderHeight, int Curve_Style, int Hashering_Style,
                            TColor Hashering_Color);
  using TModelTrack::InitializeCurvesList;

  // Data.
  void SetXY(float value, float position, int curveId, const QString& unit);
  // A history window's samples of one curve at once: kept as SetXY keeps
  // them one by one (the track grows as it would), but not drawn, for the
  // caller rebuilds the picture next (SetRebuildScale), which draws them.
  struct Sample {
    float value;
    float position;
  };
  void AppendSamples(int curveId, const std::vector<Sample>& samples, const QString& unit);
  void AddComment(int position, const QString& text);

  // Helpers (GetLogarithmicOf, GetIntFromFloat: TLogTrack).
  static std::vector<IntersectionPair> Get_IntersectionPoints(
      const std::vector<point_struct>& first, const std::vector<point_struct>& second,
      int thickness);

  // Drawing.
  void DrawCurve(float depthScale, int verticalLines, int width, int height, int curveCount,
                 float startDepth, bool hideGridValue, int minorGridLines, int minorGridStyle,
                 int hMinorGridLines);
  void ShowValues(int x, int y, int scrollPos);
  void DrawGrid();

  // Row of a depth offset (0 while DepthScale is unusable) and unzoomed
  // column of a value.
  int RowOf(float position) const { return m_model.RowOf(position); }
  int ColumnOf(const CurveObj& curve, float value) const;
  // The text of a depth label, and the depth of major row `row` (from 0).
  static QString DepthText(float depth);
  static float RowDepth(float topDepth, float depthScale, int row);

  // The data: curves, points, comments, depth base and arithmetic.
  float MaxPosition() const { return m_model.MaxPosition; }

  // Depth.
  float DepthScale() const { return m_model.DepthScale; }
  void SetDepthScale(float scale) { m_model.DepthScale = scale; }
  float XZoom() const { return m_model.XZoom; }
  void SetXZoom(float zoom) { m_model.XZoom = zoom; }
  float TopDepth() const { return m_model.TopDepth; }
  void SetTopDepth(float depth) { m_model.TopDepth = depth; }

  // The depth of the values read-out (first label of the values panel).
  QLabel* DepthLabel() const { return m_ReadOutLabel; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Repaint(bool print) override;
  void Rebuild(bool print);
  void DrawLine(int style, int width, bool dashed, float* phase, int x1, int y1, int x2, int y2);
  // What keeping a sample asks to be drawn: the columns are drawn ones.
  struct KeptSample {
    int x = 0, y = 0;              // the new point
    int fromX = 0, fromY = 0;      // where its segment starts
    bool step = false;             // a histogram's step down first, at fromX
    int stepY = 0;                 // from this row
    bool trace = false;            // the wrap trace's piece from traceX, traceY
    int traceX = 0, traceY = 0;
  };
  // Keeps a sample of curve c, as SetXY does before it draws; false where
  // the sample is not kept.
  bool KeepSample(CurveObj& c, float value, float position, const QString& unit,
                  KeptSample& kept);
  // The picture can take the samples' lines now.
  bool Drawable(const CurveObj& c) const;
  // The track grows by a new row y and 300 more (up to the cap), where y
  // comes near its end.
  void GrowFor(int y);
  void RedrawCurve(CurveObj& curve, int penWidth, TColor penColor, int penStyle, bool drawWrap,
                   bool fromPosition);
  void RedrawOnBuffer(CurveObj* curve, int penWidth, TColor penColor, int penStyle,
                      bool drawWrap, bool fromPosition) override;
  void Shade(bool scaleRebuild, bool print);
};
