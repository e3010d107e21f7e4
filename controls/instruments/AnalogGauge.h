#pragma once
// Round dial: a 270-degree scale with major and minor ticks and labels, a
// needle, a caption and further captions (the unit) below the hub.
#include "controls/instruments/Instrument.h"

#include <QPolygonF>

#include <algorithm>

namespace instruments {

enum class TBorderShape { Circle, Rectangle };

class TAnalogGauge : public TGauge {
  Q_OBJECT
public:
  explicit TAnalogGauge(QWidget* parent = nullptr);

  // Circle: a round face on the parent; Rectangle: the face fills the
  // control and the dial sits inside it.
  TBorderShape BorderShape() const { return m_shape; }
  void SetBorderShape(TBorderShape s);

  // Captions drawn under the main caption, in order; they follow the main
  // caption's proportional setting. Out-of-range indexes are ignored.
  int AddAdditionalCaption(const QString& text = QString(),
                           const TInstrumentFont& font = TInstrumentFont());
  int AdditionalCaptionCount() const { return static_cast<int>(m_extra.size()); }
  QString AdditionalCaptionText(int index) const;
  void SetAdditionalCaptionText(int index, const QString& text);
  TInstrumentFont AdditionalCaptionFont(int index) const;
  void SetAdditionalCaptionFont(int index, const TInstrumentFont& font);

  // Scale ends in degrees, counter-clockwise from three o'clock.
  static constexpr double kStartAngle = 225;
  static constexpr double kSweep = 270;

protected:
  void paintEvent(QPaintEvent* event) override;
  // The needle at both values and the hub over it.
  QRect ValueRect(double from, double to) const override;

private:
  // The dial's face (the square of a round one), its centre and radius.
  QRectF DialFace() const;
  double AngleOf(double v) const;
  QPolygonF NeedleOf(const QRectF& face, double v) const;
  static double RadiusOf(const QRectF& face) { return std::min(face.width(), face.height()) * 0.46; }

  struct Caption {
    QString Text;
    TInstrumentFont Font;
  };
  bool ValidIndex(int i) const { return i >= 0 && i < AdditionalCaptionCount(); }

  TBorderShape m_shape = TBorderShape::Circle;
  std::vector<Caption> m_extra;
};

} // namespace instruments
