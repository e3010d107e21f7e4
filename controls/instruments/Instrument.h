#pragma once
// Shared parts of the screen instruments (analog gauge, linear gauge, tank):
// range and value, face colour, bevels, border, transparency, the mouse-down
// signal, and the scale and caption helpers the gauges draw with.
#include "platform/Color.h"
#include "platform/TextWidths.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace instruments {

// A caption font as the screen records hold it. Size is in points at 96 dpi
// and may carry a fraction (the viewer scales it by the window's factor).
struct TInstrumentFont {
  QString Name = QStringLiteral("Tahoma");
  double Size = 8;
  TColor Color = platform::clBlack;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  bool operator==(const TInstrumentFont&) const = default;
};

// Antialiased QFont of f; scale multiplies the size (proportional captions).
QFont ToQFont(const TInstrumentFont& f, double scale = 1.0);

enum class TBevelStyle { None, Raised, Lowered };

// Where value v sits between min and max, 0..1. Values beyond the range pin
// at its ends; a value that is no number, or a range without width, sits at
// the start. min > max gives a scale that runs backwards.
double ScaleFraction(double v, double min, double max);

// Round-numbered ticks of a scale: major ticks at 1, 2, 2.5 or 5 times a
// power of ten, with at most maxMajor divisions, and minor ticks between.
struct TScaleTicks {
  std::vector<double> Major;
  std::vector<double> Minor;
  int Decimals = 0;  // decimals the major labels need
};
TScaleTicks MakeTicks(double min, double max, int maxMajor);
QString TickLabel(double v, int decimals);

// The widths of texts in a font as its QFontMetricsF gives them, remembered
// per font on this thread: the gauges of a screen share their few labels.
class TTextWidths {
public:
  explicit TTextWidths(const QFont& f);
  const QFontMetricsF& Metrics() const { return m_metrics; }
  double Width(const QString& text);
  // The scale's major tick labels with their widths, measured once for the
  // fit and the drawing; returns the widest.
  double Labels(const TScaleTicks& ticks, std::vector<std::pair<QString, double>>& texts);

private:
  QFontMetricsF m_metrics;
  platform::TTextWidthMemo<QString, double> m_widths;
};

// Whether r, grown by margin on every side, meets what a paint event asks
// for (exposed). A gauge draws nothing of what lies wholly outside it: the
// painter would clip that away, and a gauge partly covered or repainted
// where something moved over it pays only for what shows.
bool Shows(const QRegion& exposed, const QRectF& r, double margin);

// Fills the ring between outer and outer shrunk by width with a light/dark
// gradient; round draws an elliptic ring, else a rectangle with radius.
void DrawBevel(QPainter& p, const QRectF& outer, double width, TBevelStyle style,
               bool round, double radius = 0);

// Base of the three instruments. Colours are kept as given (TColor) and
// drawn opaque. Setters repaint.
class TInstrument : public QWidget {
  Q_OBJECT
public:
  explicit TInstrument(QWidget* parent = nullptr);

  double Minimum() const { return m_min; }
  double Maximum() const { return m_max; }
  // The value as set; drawing pins it to the range.
  double Value() const { return m_value; }
  void SetMinimum(double v);
  void SetMaximum(double v);
  void SetValue(double v);
  // Where the value is drawn, 0..1 along the scale.
  double Position() const { return ScaleFraction(m_value, m_min, m_max); }

  // The face of a gauge, the empty part of a tank; alarms blink this colour.
  TColor Color() const { return m_color; }
  void SetColor(TColor c);
  TColor BorderColor() const { return m_borderColor; }
  void SetBorderColor(TColor c);

  // Transparent: whatever the instrument does not paint shows its parent.
  // Opaque: that area takes the parent's window colour.
  bool Transparent() const { return m_transparent; }
  void SetTransparent(bool on);

  TBevelStyle OuterBevel() const { return m_outerBevel; }
  TBevelStyle InnerBevel() const { return m_innerBevel; }
  void SetOuterBevel(TBevelStyle s);
  void SetInnerBevel(TBevelStyle s);

signals:
  // Any mouse button pressed on the instrument; pos in its own pixels.
  void MouseDown(TInstrument* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                 QPoint pos);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  // Paints the parent's colour when opaque; call first in paintEvent.
  void PaintBackground(QPainter& p);
  // Bevel width in pixels for the current size.
  virtual double BevelWidth() const;
  // The rectangle inside both bevels.
  QRectF FaceRect() const;
  // What a paint draws differently when the value goes from one to the
  // other; all of the instrument unless it knows better.
  virtual QRect ValueRect(double from, double to) const;

private:
  double m_min = 0, m_max = 100, m_value = 0;
  TColor m_color = platform::clWhite;
  TColor m_borderColor = platform::clBlack;
  bool m_transparent = false;
  TBevelStyle m_outerBevel = TBevelStyle::Raised;
  TBevelStyle m_innerBevel = TBevelStyle::Lowered;
};

// Base of the two gauges: caption, hand, ticks, labels and glass.
class TGauge : public TInstrument {
  Q_OBJECT
public:
  explicit TGauge(QWidget* parent = nullptr);

  QString CaptionText() const { return m_caption; }
  void SetCaptionText(const QString& text);
  TInstrumentFont CaptionFont() const { return m_captionFont; }
  void SetCaptionFont(const TInstrumentFont& f);
  // Proportional: caption fonts grow and shrink with the gauge (their size
  // holds for a gauge 200 pixels across); otherwise they keep their size.
  bool CaptionFontProportional() const { return m_captionProportional; }
  void SetCaptionFontProportional(bool on);

  TColor HandColor() const { return m_handColor; }
  void SetHandColor(TColor c);
  TColor MajorTicksColor() const { return m_majorColor; }
  void SetMajorTicksColor(TColor c);
  TColor MinorTicksColor() const { return m_minorColor; }
  void SetMinorTicksColor(TColor c);
  TColor LabelsColor() const { return m_labelColor; }
  void SetLabelsColor(TColor c);

  // A glossy highlight over the face.
  bool GlassVisible() const { return m_glass; }
  void SetGlassVisible(bool on);

protected:
  // Size multiplier of caption fonts for the current size.
  double CaptionScale() const;
  QFont CaptionQFont(const TInstrumentFont& f) const { return ToQFont(f, CaptionScale()); }

private:
  QString m_caption;
  TInstrumentFont m_captionFont;
  bool m_captionProportional = true;
  TColor m_handColor = platform::clRed;
  TColor m_majorColor = platform::clBlack;
  TColor m_minorColor = platform::clBlack;
  TColor m_labelColor = platform::clBlack;
  bool m_glass = true;
};

} // namespace instruments
