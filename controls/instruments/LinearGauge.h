#pragma once
// Straight scale with a pointer. Rotation 0 stands it upright (minimum at
// the bottom); rotation 90 lays it down (minimum at the left). The caption
// stays upright at the top either way.
#include "controls/instruments/Instrument.h"

namespace instruments {

class TLinearGauge : public TGauge {
  Q_OBJECT
public:
  explicit TLinearGauge(QWidget* parent = nullptr);

  // 0 or 90 degrees; other angles are ignored.
  int RotationAngle() const { return m_rotation; }
  void SetRotationAngle(int degrees);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int m_rotation = 0;
};

} // namespace instruments
