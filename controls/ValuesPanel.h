#pragma once
// The read-out panel of a track: a small panel beside the mouse that holds
// the time or depth label and one value label per curve. The track puts its
// labels in it; the screen window sets its look.
#include "platform/Color.h"

#include <QFrame>

class TValuesPanel : public QFrame {
  Q_OBJECT
public:
  explicit TValuesPanel(QWidget* parent = nullptr);

  // 0 transparent, 1 vertical gradient, 2 solid; other values keep the
  // current style.
  void SetBackgroundStyle(int style);
  int BackgroundStyle() const { return m_style; }
  void SetColor(TColor c);
  TColor Color() const { return m_color; }
  void SetBorderColor(TColor c);
  TColor BorderColor() const { return m_border; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int m_style = 2;
  TColor m_color = platform::clInfoBk;
  TColor m_border = platform::clGray;
};
