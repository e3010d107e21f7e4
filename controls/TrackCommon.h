#pragma once
// What the time and depth tracks share: the settings of one curve with the
// edit the editor applies to them, the lookups of their point lists and the
// search for the places where two shaded curves cross; and the mouse
// signals of every control of a track window.
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
namespace trackdraw {
class TTrackShape;
}

namespace trackcommon {

constexpr int kCurveTitleLength = 250;

// The settings of one curve; each track's CurveObj adds its own points.
struct CurveSettings {
  int id = 0;
  float min = 0, max = 0;
  TColor Color = 0;
  int LineThickness = 1;
  QString CurveTitle;  // at most kCurveTitleLength characters
  bool HideCurve = false;
  bool ApplyPrecision = false;
  int Precision = 0;
  int XHistogramInterval = -1;
  int YHistogramInterval = -1;
  bool IsHistogram = false;
  bool HideValues = false, HideQuarterValues = false;
  // Time track: 0 line, 1 text on value change, 2 text on text change.
  // A depth track only stores it.
  int CurveType = 0;
  QPointer<QLabel> ValueLabel;
  uint8_t Curve_Style = 0;
  int Hashering_Style = 0;
  TColor Hashering_Color = 0;
  float DashPhase = 0;
  QString Unit;
  int TextDistance = 0;  // never used on a depth track
  bool IsReversed = false;
};

// A curve's settings from the arguments of a track's InitializeCurvesList.
CurveSettings CurveSettingsOf(int id, float min, float max, TColor Color, int LineThickness,
                              const QString& CurveTitle, const QString& Unit, bool ApplyPrecision,
                              int Precision, bool IsHistogram, int XHistogramInterval,
                              int YHistogramInterval, bool IsReversed, bool HideCurve,
                              bool HideValues, bool HideQuarterValues, int CurveType,
                              int TextDistance, int Curve_Style, int Hashering_Style,
                              TColor Hashering_Color);

// The settings an edit of a curve replaces, in the order of Modify_Curve.
void ModifyCurve(CurveSettings& c, float min, float max, TColor Color, int LineThickness,
                 const QString& CurveTitle, bool ApplyPrecision, int Precision, bool IsReversed,
                 bool HideCurve, int Curve_Style, int Hashering_Style, TColor Hashering_Color,
                 bool IsHistogram, int XHistogramInterval, int YHistogramInterval);

template <class Curve>
Curve* FindCurve(const std::vector<std::unique_ptr<Curve>>& list, int id) {
  for (const auto& c : list)
    if (c->id == id)
      return c.get();
  return nullptr;
}

// Multiplies a positive value below 1 by ten until it reaches 1, at most
// nine times so that the multiplier stays within an int; scale gets it.
float ScaleToWhole(float v, int& scale);

// The caption of a curve in the values read-out.
QString ValueCaption(const QString& title, const QString& value, const QString& unit);

// Indexes into the two point lists of one pair found for shading.
struct IntersectionPair {
  int First;
  int Second;
};

// Index of the point on row y, found by halving from index 1 on (the rows
// rise with the index); -1 where there is none.
template <class Point>
int GetIndexofPoint_byYposition(int y, const std::vector<Point>& points) {
  if (points.size() < 2)
    return -1;
  int lo = 1, hi = static_cast<int>(points.size()) - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (points[mid].Y == y)
      return mid;
    if (points[mid].Y < y)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// The pairs of points, one on each curve, just before each place where the
// curves change sides, starting with {0, 0}: where a fill of the region
// between them can start. match(i) gives the index in second of the point
// at first[i]'s position, or -1.
template <class Point, class Match>
std::vector<IntersectionPair> Get_IntersectionPoints(const std::vector<Point>& first,
                                                     const std::vector<Point>& second,
                                                     int thickness, Match&& match) {
  std::vector<IntersectionPair> result;
  if (first.empty() || second.empty())
    return result;
  result.push_back({0, 0});
  bool side = first[0].X > second[0].X;
  const int n1 = static_cast<int>(first.size());
  for (int i = 1; i < n1; ++i) {
    const int j = match(i);
    if (j < 0)
      continue;
    if ((first[i].X > second[j].X) == side)
      continue;
    const int r = first[i].Y - thickness;
    int ia = GetIndexofPoint_byYposition(r, first);
    int ib = GetIndexofPoint_byYposition(r, second);
    if (ia == -1 || ib == -1) {
      ia = i - 1;
      ib = std::max(0, j - 1);
    }
    auto walkOk = [&](int k) {
      return ia - k >= 0 && ib - k >= 0 &&
             first[result.back().First].Position < first[ia - k].Position;
    };
    if (first[ia].X > second[ib].X) {
      for (int k = 0; walkOk(k); ++k)
        if ((first[ia - k].X - thickness) - (second[ib - k].X + 1) >= 2) {
          result.push_back({ia - k, ib - k});
          break;
        }
    } else if (ia >= 1 && ib >= 1 && first[ia - 1].X < second[ib - 1].X) {
      for (int k = 1; walkOk(k); ++k)
        if ((second[ib - k].X - 1) - (first[ia - k].X + thickness) >= 2) {
          result.push_back({ia - k, ib - k});
          break;
        }
    }
    side = first[i].X > second[j].X;
  }
  return result;
}

// A control of a track window (track, curve header, lithology column): its
// mouse is passed on to the owner, who wires the menus and read-outs.
class TTrackControl : public QWidget {
  Q_OBJECT
public:
  explicit TTrackControl(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
  void MouseDown(Qt::MouseButton button, int x, int y);
  void MouseUp(Qt::MouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseLeave();
  void Clicked();
  void DoubleClicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // Only a left-button release inside the control counts as a click.
  bool m_leftClickOnly = false;
};

} // namespace trackcommon
