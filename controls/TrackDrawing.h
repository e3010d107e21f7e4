#pragma once
// Small drawing helpers shared by the log track controls.
#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>
#include <cmath>
#include <exception>
#include <string>

namespace trackdraw {

// Brush of a fill from a curve's Hashering_Style (0 solid, 1 clear,
// 2 horizontal, 3 vertical, 4 forward diagonal, 5 backward diagonal,
// 6 cross, 7 diagonal cross); values outside that range fill solid.
platform::TBrushStyle HatcheringBrushStyle(int hasheringStyle);

// Pen style of a curve's Curve_Style: 0 to 4 the pen styles, the fill
// styles (5 and above) and anything else solid.
platform::TPenStyle CurvePenStyle(int curveStyle);

// Truncation towards zero of a computed pixel coordinate, clamped so that
// wild values (NaN, huge samples) never overflow and never make a line
// walk millions of off-image pixels.
constexpr int kPixelLimit = 1 << 20;
inline int TruncPixel(double v) {
  if (std::isnan(v))
    return 0;
  if (v > kPixelLimit)
    return kPixelLimit;
  if (v < -kPixelLimit)
    return -kPixelLimit;
  return static_cast<int>(v);
}

// A w x h picture in fill with picture (if any) drawn at its top left: how
// the controls grow their buffers without losing what they drew.
QImage GrownImage(const QImage& picture, int w, int h, TColor fill);


// A rectangle shape laid over the tracks (read-out line, zoom frame):
// outline in PenColor of PenWidth, optionally filled; passes the mouse on.
class TTrackShape : public QWidget {
  Q_OBJECT
public:
  explicit TTrackShape(QWidget* parent = nullptr);
  void SetPen(TColor color, int width);
  void SetFilled(bool filled);
  TColor PenColor() const { return m_color; }
  int PenWidth() const { return m_width; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TColor m_color = platform::clBlack;
  int m_width = 1;
  bool m_filled = false;
};

} // namespace trackdraw
