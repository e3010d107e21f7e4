#pragma once
// Tank: a bar that fills to the value. Rotation 0 lays it down (fills from
// the left); rotation 90 stands it upright (fills from the bottom).
#include "controls/instruments/Instrument.h"

namespace instruments {

enum class TTankKind { Flat, Metal, Glass };

class TTank : public TInstrument {
  Q_OBJECT
public:
  explicit TTank(QWidget* parent = nullptr);

  // The screen records' TankStyle: 0 flat, 1 metal, 2 glass; anything else
  // is drawn flat.
  static TTankKind KindFromTankStyle(int style);
  TTankKind Kind() const { return m_kind; }
  void SetKind(TTankKind k);

  // 0 or 90 degrees; other angles are ignored.
  int RotationAngle() const { return m_rotation; }
  void SetRotationAngle(int degrees);

  // The first colour item colours the filled part (green without items).
  int AddColorItem(TColor c);
  int ColorItemCount() const { return static_cast<int>(m_items.size()); }
  TColor ColorItem(int index) const;
  void SetColorItem(int index, TColor c);
  TColor FillColor() const;

  // Proportional: bevel widths and the corner radius follow the size;
  // otherwise they stay a few pixels whatever the size.
  bool BevelsProportional() const { return m_proportional; }
  void SetBevelsProportional(bool on);

protected:
  void paintEvent(QPaintEvent* event) override;
  double BevelWidth() const override;

private:
  double CornerRadius(const QRectF& body) const;

  TTankKind m_kind = TTankKind::Flat;
  int m_rotation = 0;
  std::vector<TColor> m_items;
  bool m_proportional = true;
};

} // namespace instruments
