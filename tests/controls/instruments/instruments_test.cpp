#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "support/Pixels.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace instruments;
using namespace platform;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr TColor kParent = 0x00C0A0C0;  // what the parent window shows
constexpr TColor kFace = clWhite;
constexpr TColor kHand = clRed;
constexpr TColor kFill = clBlue;
constexpr TColor kAlarm = 0x000080FF;  // orange

QImage Render(QWidget& w, QSize size) {
  w.resize(size);
  QImage img(size, QImage::Format_RGB32);
  img.fill(TColorToQColor(kParent));
  w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
  return img;
}

uint32_t Rgb(TColor c) { return TColorToQRgb(c); }

QPointF Center(const QRect& r) {
  return QPointF(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
}

// Bounding box of the greenish pixels: antialiased text has few pixels of
// its exact colour, so the test captions are green and nothing else is.
QRect GreenBox(const QImage& img) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c(img.pixel(x, y));
      if (c.green() - std::max(c.red(), c.blue()) < 40)
        continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Three renders side by side, for people to look at.
void SaveStrip(const QImage& a, const QImage& b, const QImage& c, const QString& name) {
  QImage strip(a.width() + b.width() + c.width() + 20, std::max({a.height(), b.height(), c.height()}),
               QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter p(&strip);
  p.drawImage(0, 0, a);
  p.drawImage(a.width() + 10, 0, b);
  p.drawImage(a.width() + b.width() + 20, 0, c);
  p.end();
  pixels::SaveArtefact(strip, name);
}

TInstrumentFont Font(double size, TColor color, bool bold = false) {
  TInstrumentFont f;
  f.Size = size;
  f.Color = color;
  f.Bold = bold;
  return f;
}

// Set up as the screen window builds them.
void ScreenLook(TGauge& g) {
  g.SetTransparent(true);
  g.SetOuterBevel(TBevelStyle::None);
  g.SetInnerBevel(TBevelStyle::None);
  g.SetGlassVisible(false);
  g.SetBorderColor(clBlack);
  g.SetCaptionFontProportional(false);
  g.SetMinimum(0);
  g.SetMaximum(100);
  g.SetColor(kFace);
  g.SetHandColor(kHand);
  g.SetMajorTicksColor(clBlack);
  g.SetMinorTicksColor(clGray);
  g.SetLabelsColor(clNavy);
}

void ScreenLook(TAnalogGauge& g) {
  ScreenLook(static_cast<TGauge&>(g));
  g.SetBorderShape(TBorderShape::Rectangle);
  g.SetCaptionText(QStringLiteral("Hook Load"));
  g.SetCaptionFont(Font(9, clBlack, true));
  g.AddAdditionalCaption(QStringLiteral("klbf"), Font(8, clGreen));
}

void ScreenLook(TTank& t) {
  t.SetTransparent(true);
  t.SetOuterBevel(TBevelStyle::None);
  t.SetInnerBevel(TBevelStyle::None);
  t.SetBevelsProportional(false);
  t.SetBorderColor(clBlack);
  t.SetColor(kFace);
  t.AddColorItem(kFill);
  t.SetMinimum(0);
  t.SetMaximum(100);
  t.SetRotationAngle(90);
}

QMouseEvent Press(QPoint at, Qt::MouseButton b, Qt::KeyboardModifiers m) {
  return QMouseEvent(QEvent::MouseButtonPress, QPointF(at), QPointF(at), b, b, m);
}

} // namespace

TEST(InstrumentScale, FractionPinsAtTheEnds) {
  const struct { double v, min, max, f; } cases[] = {
      {0, 0, 100, 0},     {50, 0, 100, 0.5},  {100, 0, 100, 1},   {150, 0, 100, 1},
      {-20, 0, 100, 0},   {kNaN, 0, 100, 0},  {kInf, 0, 100, 1},  {-kInf, 0, 100, 0},
      {5, 10, 10, 0},     {25, 100, 0, 0.75}, {-5, 100, 0, 1},    {1, kNaN, 10, 0},
      {1, 0, kInf, 0},    {-5, -10, 10, 0.25}, {FLT_MAX, -FLT_MAX, FLT_MAX, 1},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ScaleFraction(c.v, c.min, c.max), c.f) << c.v << " in " << c.min << ".." << c.max;
}

TEST(InstrumentScale, TicksFallOnRoundNumbers) {
  TScaleTicks t = MakeTicks(0, 100, 10);
  ASSERT_EQ(t.Major.size(), 11u);
  EXPECT_EQ(t.Major.front(), 0);
  EXPECT_EQ(t.Major.back(), 100);
  EXPECT_EQ(t.Minor.size(), 40u);  // four between each pair, none on a major tick
  EXPECT_EQ(t.Decimals, 0);

  t = MakeTicks(0, 1, 5);
  ASSERT_EQ(t.Major.size(), 6u);
  EXPECT_EQ(TickLabel(t.Major[1], t.Decimals), "0.2");  // locale-free, also under de_DE

  t = MakeTicks(3, 97, 10);  // ends that are no round numbers carry no tick
  EXPECT_EQ(t.Major.front(), 10);
  EXPECT_EQ(t.Major.back(), 90);

  t = MakeTicks(-0.3, 0.3, 6);
  QStringList labels;
  for (double v : t.Major)
    labels << TickLabel(v, t.Decimals);
  EXPECT_EQ(labels.join(' '), "-0.3 -0.2 -0.1 0.0 0.1 0.2 0.3");

  t = MakeTicks(100, 0, 10);  // a backwards range ticks the same values
  EXPECT_EQ(t.Major.size(), 11u);

  // Ranges that cannot be ticked give no ticks rather than a hang.
  const double bad[][2] = {{0, 0}, {0, kInf}, {kNaN, 1}, {1e30, 1e30 + 1}};
  for (const auto& b : bad) {
    t = MakeTicks(b[0], b[1], 10);
    EXPECT_TRUE(t.Major.empty() && t.Minor.empty()) << b[0] << ".." << b[1];
  }
  t = MakeTicks(-FLT_MAX, FLT_MAX, 10);
  EXPECT_LE(t.Major.size(), 21u);
  for (double v : t.Major)
    EXPECT_TRUE(std::isfinite(v));
}

// The label widths a gauge fits its ticks by are those of the font it draws
// with, whichever fonts were measured before on this thread.
TEST(InstrumentScale, LabelWidthsAreThoseOfTheirFont) {
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(9);
  QFont large = small, bold = small, serif = small;
  large.setPixelSize(17);
  bold.setBold(true);
  serif.setFamily(QStringLiteral("DejaVu Serif"));
  const QString texts[] = {QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("-2.5"),
                           QStringLiteral("12.75")};
  ASSERT_NE(QFontMetricsF(small).horizontalAdvance(texts[1]),
            QFontMetricsF(large).horizontalAdvance(texts[1]));
  ASSERT_NE(QFontMetricsF(small).horizontalAdvance(texts[1]),
            QFontMetricsF(bold).horizontalAdvance(texts[1]));
  for (int round = 0; round < 2; ++round)
    for (const QString& t : texts)
      for (const QFont& f : {small, large, bold, serif}) {
        TTextWidths widths(f);
        SCOPED_TRACE(f.toString().toStdString() + " " + t.toStdString());
        EXPECT_EQ(widths.Width(t), QFontMetricsF(f).horizontalAdvance(t));
        EXPECT_EQ(widths.Metrics().height(), QFontMetricsF(f).height());
      }
}

TEST(AnalogGauge, NeedlePointsAtTheValue) {
  TAnalogGauge g;
  ScreenLook(g);
  const QSize size(200, 200);
  const QPointF c(100, 100);
  // Hand pixels outside the hub, counted per region around the centre.
  auto handIn = [&](const QImage& img) {
    struct { int lowerLeft, top, lowerRight; } n{0, 0, 0};
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        if (pixels::At(img, x, y) != (Rgb(kHand) & 0xFFFFFF))
          continue;
        const double dx = x - c.x(), dy = y - c.y();
        if (std::hypot(dx, dy) < 20)
          continue;
        if (dx < 0 && dy > 0)
          ++n.lowerLeft;
        else if (dy < 0 && std::fabs(dx) < -dy / 2)
          ++n.top;
        else if (dx > 0 && dy > 0)
          ++n.lowerRight;
      }
    return n;
  };
  const struct { double value; int region; } cases[] = {{0, 0}, {50, 1}, {100, 2}};
  QImage shots[3];
  for (int i = 0; i < 3; ++i) {
    g.SetValue(cases[i].value);
    shots[i] = Render(g, size);
    const auto n = handIn(shots[i]);
    const int counts[3] = {n.lowerLeft, n.top, n.lowerRight};
    for (int r = 0; r < 3; ++r) {
      if (r == cases[i].region)
        EXPECT_GT(counts[r], 60) << "value " << cases[i].value << " region " << r;
      else
        EXPECT_EQ(counts[r], 0) << "value " << cases[i].value << " region " << r;
    }
  }
  SaveStrip(shots[0], shots[1], shots[2], "analog_gauge_0_50_100");

  // Out of range, infinite or no number: pinned at the scale's ends.
  const struct { double value; int same; } pins[] = {{150, 2}, {1e30, 2}, {kInf, 2},
                                                      {-20, 0}, {-kInf, 0}, {kNaN, 0}};
  for (const auto& pin : pins) {
    g.SetValue(pin.value);
    EXPECT_EQ(Render(g, size), shots[pin.same]) << pin.value;
    EXPECT_TRUE(std::isnan(pin.value) || g.Value() == pin.value);  // kept as set
  }
}

TEST(AnalogGauge, CaptionsAlarmColourAndLook) {
  TAnalogGauge g;
  ScreenLook(g);
  g.SetValue(0);
  const QImage normal = Render(g, QSize(200, 200));
  // The face fills the rectangle; the unit caption sits below the hub.
  EXPECT_EQ(pixels::At(normal, 100, 30), Rgb(kFace) & 0xFFFFFF);
  const QRect unit = GreenBox(normal);
  ASSERT_FALSE(unit.isNull());
  EXPECT_GT(unit.top(), 100);
  EXPECT_NEAR(Center(unit).x(), 100, 4);

  // The refresh writes the unit into the first additional caption.
  g.SetAdditionalCaptionText(0, QString());
  EXPECT_TRUE(GreenBox(Render(g, QSize(200, 200))).isNull());
  g.SetAdditionalCaptionText(0, QStringLiteral("t"));
  g.SetAdditionalCaptionText(5, QStringLiteral("ignored"));
  EXPECT_EQ(g.AdditionalCaptionCount(), 1);
  EXPECT_EQ(g.AdditionalCaptionText(0), "t");

  // Alarm: the face takes the alarm colour and gives it back.
  g.SetColor(kAlarm);
  const QImage alarm = Render(g, QSize(200, 200));
  EXPECT_EQ(pixels::At(alarm, 100, 30), Rgb(kAlarm) & 0xFFFFFF);
  EXPECT_EQ(pixels::At(alarm, 5, 5), Rgb(kAlarm) & 0xFFFFFF);
  EXPECT_EQ(g.Color(), kAlarm);
  g.SetColor(kFace);
  g.SetAdditionalCaptionText(0, QStringLiteral("klbf"));
  EXPECT_EQ(Render(g, QSize(200, 200)), normal);

  // A caption of fixed size keeps its height when the gauge grows; a
  // proportional one grows with it.
  auto unitHeight = [&](int side) {
    return GreenBox(Render(g, QSize(side, side))).height();
  };
  const int small = unitHeight(150), large = unitHeight(300);
  EXPECT_NEAR(small, large, 1);
  g.SetCaptionFontProportional(true);
  EXPECT_GT(unitHeight(300), unitHeight(150) * 3 / 2);

  // Glass, bevels and the round shape change what the face shows.
  g.SetCaptionFontProportional(false);
  g.SetColor(clNavy);
  g.SetGlassVisible(true);
  EXPECT_NE(pixels::At(Render(g, QSize(200, 200)), 100, 30), Rgb(clNavy) & 0xFFFFFF);
  g.SetGlassVisible(false);
  EXPECT_EQ(pixels::At(Render(g, QSize(200, 200)), 100, 30), Rgb(clNavy) & 0xFFFFFF);
  g.SetColor(kFace);
  EXPECT_EQ(pixels::At(normal, 0, 0), Rgb(clBlack) & 0xFFFFFF);  // border line
  g.SetOuterBevel(TBevelStyle::Raised);
  const QImage bevel = Render(g, QSize(200, 200));
  EXPECT_NE(pixels::At(bevel, 0, 0), Rgb(clBlack) & 0xFFFFFF);
  EXPECT_NE(pixels::At(bevel, 0, 0), Rgb(kParent) & 0xFFFFFF);
  g.SetOuterBevel(TBevelStyle::None);
  g.SetBorderShape(TBorderShape::Circle);
  EXPECT_EQ(pixels::At(Render(g, QSize(200, 200)), 3, 3), Rgb(kParent) & 0xFFFFFF);
  g.SetTransparent(false);
  EXPECT_EQ(pixels::At(Render(g, QSize(200, 200)), 3, 3),
            g.palette().color(QPalette::Window).rgb() & 0xFFFFFF);
}

TEST(LinearGauge, PointerFollowsTheValueInBothRotations) {
  TLinearGauge g;
  ScreenLook(g);
  g.SetCaptionText(QStringLiteral("ROP"));
  g.SetCaptionFont(Font(9, clBlack, true));
  const struct { int rotation; QSize size; const char* name; } turns[] = {
      {0, QSize(90, 260), "linear_gauge_vertical_0_50_100"},
      {90, QSize(260, 90), "linear_gauge_horizontal_0_50_100"}};
  for (const auto& turn : turns) {
    g.SetRotationAngle(turn.rotation);
    EXPECT_EQ(g.RotationAngle(), turn.rotation);
    QImage shots[3];
    QPointF at[3];
    for (int i = 0; i < 3; ++i) {
      g.SetValue(i * 50);
      shots[i] = Render(g, turn.size);
      const QRect box = pixels::BoundingBox(shots[i], Rgb(kHand));
      ASSERT_FALSE(box.isNull()) << turn.rotation << " " << i;
      at[i] = Center(box);
    }
    SCOPED_TRACE(turn.name);
    if (turn.rotation == 0) {  // upright: minimum at the bottom, pointer moves only up
      EXPECT_GT(at[0].y(), 0.8 * turn.size.height());
      EXPECT_LT(at[2].y(), 0.4 * turn.size.height());
      EXPECT_NEAR(at[1].y(), (at[0].y() + at[2].y()) / 2, 1.5);
      EXPECT_NEAR(at[0].x(), at[2].x(), 0.5);
    } else {  // lying: minimum at the left, pointer moves only right
      EXPECT_LT(at[0].x(), 0.2 * turn.size.width());
      EXPECT_GT(at[2].x(), 0.8 * turn.size.width());
      EXPECT_NEAR(at[1].x(), (at[0].x() + at[2].x()) / 2, 1.5);
      EXPECT_NEAR(at[0].y(), at[2].y(), 0.5);
    }
    SaveStrip(shots[0], shots[1], shots[2], turn.name);

    g.SetValue(250);
    EXPECT_EQ(Render(g, turn.size), shots[2]);
    g.SetValue(-1e9);
    EXPECT_EQ(Render(g, turn.size), shots[0]);
    g.SetColor(kAlarm);
    EXPECT_EQ(pixels::At(Render(g, turn.size), 4, turn.size.height() / 2), Rgb(kAlarm) & 0xFFFFFF);
    g.SetColor(kFace);
  }
  g.SetRotationAngle(45);
  EXPECT_EQ(g.RotationAngle(), 90);
}

TEST(Tank, FillsToTheValueInBothRotations) {
  TTank t;
  ScreenLook(t);
  const struct { int rotation; QSize size; const char* name; } turns[] = {
      {90, QSize(70, 220), "tank_vertical_0_50_100"},
      {0, QSize(220, 70), "tank_horizontal_0_50_100"}};
  for (const auto& turn : turns) {
    t.SetRotationAngle(turn.rotation);
    const bool upright = turn.rotation == 90;
    QImage shots[3];
    QRect fill[3];
    for (int i = 0; i < 3; ++i) {
      t.SetValue(i * 50);
      shots[i] = Render(t, turn.size);
      fill[i] = pixels::BoundingBox(shots[i], Rgb(kFill));
    }
    SCOPED_TRACE(turn.name);
    EXPECT_TRUE(fill[0].isNull());  // empty at the minimum
    ASSERT_FALSE(fill[1].isNull());
    ASSERT_FALSE(fill[2].isNull());
    if (upright) {  // fills from the bottom up, nearly the whole height when full
      EXPECT_EQ(fill[1].bottom(), fill[2].bottom());
      EXPECT_GT(fill[2].height(), turn.size.height() - 10);
      EXPECT_NEAR(fill[1].height(), fill[2].height() / 2.0, 2);
      EXPECT_EQ(fill[1].left(), fill[2].left());
      EXPECT_EQ(pixels::At(shots[1], 35, 40), Rgb(kFace) & 0xFFFFFF);
    } else {  // fills from the left
      EXPECT_EQ(fill[1].left(), fill[2].left());
      EXPECT_GT(fill[2].width(), turn.size.width() - 10);
      EXPECT_NEAR(fill[1].width(), fill[2].width() / 2.0, 2);
      EXPECT_EQ(fill[1].top(), fill[2].top());
      EXPECT_EQ(pixels::At(shots[1], 180, 35), Rgb(kFace) & 0xFFFFFF);
    }
    SaveStrip(shots[0], shots[1], shots[2], turn.name);

    t.SetValue(1000);
    EXPECT_EQ(Render(t, turn.size), shots[2]);
    t.SetValue(kNaN);
    EXPECT_EQ(Render(t, turn.size), shots[0]);

    // Alarm: the empty part takes the alarm colour.
    t.SetValue(50);
    t.SetColor(kAlarm);
    const QImage alarm = Render(t, turn.size);
    EXPECT_EQ(pixels::At(alarm, upright ? 35 : 180, upright ? 40 : 35), Rgb(kAlarm) & 0xFFFFFF);
    EXPECT_EQ(pixels::BoundingBox(alarm, Rgb(kFill)), fill[1]);
    t.SetColor(kFace);
  }
}

TEST(Tank, KindsAndColourItems) {
  const struct { int style; TTankKind kind; } styles[] = {
      {0, TTankKind::Flat}, {1, TTankKind::Metal}, {2, TTankKind::Glass},
      {3, TTankKind::Flat}, {-1, TTankKind::Flat}};
  for (const auto& s : styles)
    EXPECT_EQ(TTank::KindFromTankStyle(s.style), s.kind) << s.style;

  TTank t;
  ScreenLook(t);
  t.SetValue(50);
  const QSize size(70, 220);
  const QImage flat = Render(t, size);
  const QRect fill = pixels::BoundingBox(flat, Rgb(kFill));
  QImage shots[2];
  const TTankKind kinds[] = {TTankKind::Metal, TTankKind::Glass};
  for (int i = 0; i < 2; ++i) {
    t.SetKind(kinds[i]);
    shots[i] = Render(t, size);
    // Shaded, but still blue up to the same level and pale above it.
    const QColor in(shots[i].pixel(fill.center()));
    const QColor out(shots[i].pixel(fill.center().x(), fill.top() - 20));
    EXPECT_GT(in.blue(), 2 * std::max(in.red(), in.green())) << i;
    EXPECT_GT(out.red(), 150) << i;
    EXPECT_NE(shots[i], flat) << i;
  }
  SaveStrip(flat, shots[0], shots[1], "tank_flat_metal_glass_50");

  // The first colour item colours the fill; without one it is green.
  t.SetKind(TTankKind::Flat);
  t.SetColorItem(0, clPurple);
  EXPECT_EQ(pixels::BoundingBox(Render(t, size), Rgb(clPurple)), fill);
  TTank bare;
  ScreenLook(bare);
  bare.SetColorItem(3, clRed);  // no such item: ignored
  EXPECT_EQ(bare.ColorItemCount(), 1);
  EXPECT_EQ(bare.ColorItem(0), kFill);
  TTank none;
  none.SetValue(50);
  none.SetRotationAngle(90);
  EXPECT_GT(pixels::Count(Render(none, size), Rgb(clLime)), 1000);
}

TEST(Instruments, MouseDownReportsButtonModifiersAndPlace) {
  TAnalogGauge analog;
  TLinearGauge linear;
  TTank tank;
  TInstrument* all[] = {&analog, &linear, &tank};
  for (TInstrument* w : all) {
    w->resize(100, 100);
    int calls = 0;
    TInstrument* from = nullptr;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers mods;
    QPoint pos;
    QObject::connect(w, &TInstrument::MouseDown,
                     [&](TInstrument* s, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
                       ++calls;
                       from = s;
                       button = b;
                       mods = m;
                       pos = p;
                     });
    QMouseEvent right = Press(QPoint(12, 34), Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(w, &right);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(from, w);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(mods, Qt::ShiftModifier);
    EXPECT_EQ(pos, QPoint(12, 34));
    EXPECT_TRUE(right.isAccepted());
    QMouseEvent left = Press(QPoint(1, 2), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &left);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(button, Qt::LeftButton);
  }
}

// Screens scale controls to any size, and screen files carry any numbers.
TEST(Instruments, DrawAtAnySizeAndWithWildSettings) {
  TAnalogGauge analog;
  TLinearGauge linear;
  TTank tank;
  analog.AddAdditionalCaption(QStringLiteral("m"), Font(kNaN, clBlack));
  analog.SetCaptionText(QStringLiteral("Big"));
  analog.SetCaptionFont(Font(1e9, clBlack));
  linear.SetCaptionText(QStringLiteral("Depth"));
  linear.SetCaptionFont(Font(-3, clBlack));
  TInstrument* all[] = {&analog, &linear, &tank};
  const QSize sizes[] = {{1, 1}, {3, 3}, {6, 40}, {40, 6}, {15, 15}, {12, 900}, {900, 12}};
  const double ranges[][3] = {{0, 100, 50}, {5, 5, 5}, {100, -100, 0}, {-FLT_MAX, FLT_MAX, 0},
                              {0, kNaN, 1}, {1e-9, 2e-9, 1.5e-9}};
  auto paintsSomething = [](const QImage& img) {
    return pixels::Count(img, Rgb(kParent) & 0xFFFFFF) < img.width() * img.height();
  };
  // The same settings on a fresh control, for comparing after the wild ones.
  TAnalogGauge freshAnalog;
  TLinearGauge freshLinear;
  TTank freshTank;
  freshAnalog.AddAdditionalCaption(QStringLiteral("m"), Font(kNaN, clBlack));
  freshAnalog.SetCaptionText(QStringLiteral("Big"));
  freshAnalog.SetCaptionFont(Font(1e9, clBlack));
  freshLinear.SetCaptionText(QStringLiteral("Depth"));
  freshLinear.SetCaptionFont(Font(-3, clBlack));
  TInstrument* fresh[] = {&freshAnalog, &freshLinear, &freshTank};
  for (int rotation : {0, 90}) {
    linear.SetRotationAngle(rotation);
    tank.SetRotationAngle(rotation);
    freshLinear.SetRotationAngle(rotation);
    freshTank.SetRotationAngle(rotation);
    for (int i = 0; i < 3; ++i) {
      TInstrument* w = all[i];
      for (const QSize& s : sizes)
        for (const auto& r : ranges) {
          SCOPED_TRACE(testing::Message() << i << " " << rotation << " " << s.width() << "x"
                                          << s.height() << " " << r[0] << ".." << r[1]);
          w->SetMinimum(r[0]);
          w->SetMaximum(r[1]);
          w->SetValue(r[2]);
          // Every size shows the control, however small or wild.
          EXPECT_TRUE(paintsSomething(Render(*w, s)));
        }
      // Wild settings leave nothing behind: back on a plain range the
      // control draws as one that never saw them.
      w->SetMinimum(0);
      w->SetMaximum(100);
      w->SetValue(50);
      fresh[i]->SetMinimum(0);
      fresh[i]->SetMaximum(100);
      fresh[i]->SetValue(50);
      EXPECT_EQ(Render(*w, QSize(150, 150)), Render(*fresh[i], QSize(150, 150)))
          << i << " " << rotation;
    }
  }
  // The large caption font is bounded, not rendered at its asked size.
  EXPECT_LE(ToQFont(Font(1e9, clBlack)).pixelSize(), 2000);
  EXPECT_EQ(ToQFont(Font(kNaN, clBlack)).pixelSize(), 11);  // the 8-point default
  EXPECT_EQ(ToQFont(Font(9.6, clBlack)).pixelSize(), 13);   // fractions kept until pixels
}

namespace {

// What render gives in region, in its place, the rest of the image left
// as it was.
QImage RenderPart(QWidget& w, const QRegion& region) {
  QImage img(w.size(), QImage::Format_RGB32);
  img.fill(TColorToQColor(kParent));
  w.render(&img, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
  return img;
}

// The parts of the gauge a paint may be asked for: strips along each
// edge as an overlapping control leaves them, an L of two, and nine
// squares tiling the gauge as something passing over it exposes them;
// with rows, thin bands across the gauge every few rows, each part of a
// line of text apart from the others.
std::vector<QRegion> Parts(QSize s, bool rows) {
  std::vector<QRegion> parts;
  for (int y = 0; rows && y < s.height(); y += 6)
    parts.emplace_back(0, y, s.width(), 3);
  for (int d : {1, 6}) {
    parts.emplace_back(0, 0, s.width(), d);
    parts.emplace_back(0, 0, d, s.height());
    parts.emplace_back(0, s.height() - d, s.width(), d);
    parts.emplace_back(s.width() - d, 0, d, s.height());
    parts.push_back(QRegion(0, 0, s.width(), d) + QRegion(0, 0, d, s.height()));
  }
  const int cell = (std::max(s.width(), s.height()) + 2) / 3;
  for (int y = 0; y < s.height(); y += cell)
    for (int x = 0; x < s.width(); x += cell)
      parts.emplace_back(x, y, cell, cell);
  return parts;
}

// The same gauge told to paint all of itself whatever it is asked for: its
// picture under the same clip, with nothing left out.
template <class Gauge>
class PaintsEverything : public Gauge {
protected:
  void paintEvent(QPaintEvent*) override {
    QPaintEvent whole(QRegion(this->rect()));
    Gauge::paintEvent(&whole);
  }
};

// Each part painted alone holds the pixels the gauge paints there when it
// draws everything, and nothing outside it is touched.
void ExpectPartsAsWhole(QWidget& w, QWidget& everything, bool rows) {
  everything.resize(w.size());
  for (const QRegion& part : Parts(w.size(), rows)) {
    const QImage img = RenderPart(w, part), want = RenderPart(everything, part);
    if (img != want) {
      const QRect b = part.boundingRect();
      ADD_FAILURE() << "part " << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
      return;
    }
  }
}

} // namespace

// A gauge asked to paint only part of itself (covered in part, or passed
// over) paints there what it paints when it draws everything: every mix of
// size, shape or lying, scale, value, captions, glass and bevel.
TEST(Instruments, APartPaintedAloneIsAsWhenAllIsPainted) {
  const QSize sizes[] = {{48, 48}, {180, 180}, {300, 140}, {60, 220}};
  const double scales[][2] = {{-50, 50}, {0, 35000}};
  for (const QSize& s : sizes)
    for (const auto& scale : scales)
      for (double at : {0.0, 0.37, 1.0})
        for (bool glass : {false, true})
          for (bool captions : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.width() << "x" << s.height() << " " << scale[1]
                                            << " " << at << " " << glass << " " << captions);
            auto setUp = [&](TGauge& g) {
              ScreenLook(g);
              g.SetMinimum(scale[0]);
              g.SetMaximum(scale[1]);
              g.SetValue(scale[0] + at * (scale[1] - scale[0]));
              g.SetGlassVisible(glass);
              g.SetCaptionText(captions ? QStringLiteral("Pump Pressure of the rig") : QString());
              g.SetOuterBevel(glass ? TBevelStyle::Raised : TBevelStyle::None);
              g.resize(s);
            };
            for (TBorderShape shape : {TBorderShape::Rectangle, TBorderShape::Circle}) {
              TAnalogGauge analog;
              PaintsEverything<TAnalogGauge> everything;
              for (TAnalogGauge* g : {&analog, static_cast<TAnalogGauge*>(&everything)}) {
                setUp(*g);
                g->SetBorderShape(shape);
                if (captions)
                  g->AddAdditionalCaption(QStringLiteral("kPa"), Font(8, clGreen));
              }
              ExpectPartsAsWhole(analog, everything, captions && at == 0.37);
            }
            for (int rotation : {0, 90}) {
              TLinearGauge linear;
              PaintsEverything<TLinearGauge> everything;
              for (TLinearGauge* g : {&linear, static_cast<TLinearGauge*>(&everything)}) {
                setUp(*g);
                g->SetRotationAngle(rotation);
              }
              ExpectPartsAsWhole(linear, everything, captions && at == 0.37);
            }
          }
}

// An opaque instrument paints every pixel of itself, so that what lies
// under it need not be painted: the window shows the same as when all
// under it is painted first, for each instrument, opaque and transparent,
// over a label and its parent's own colour, whole and in parts.
TEST(Instruments, AnOpaqueInstrumentCoversWhatLiesUnderIt) {
  auto make = [](int kind, QWidget* parent) -> std::unique_ptr<TInstrument> {
    if (kind == 0)
      return std::make_unique<TAnalogGauge>(parent);
    if (kind == 1)
      return std::make_unique<TLinearGauge>(parent);
    return std::make_unique<TTank>(parent);
  };
  for (int kind = 0; kind < 3; ++kind) {
    for (bool transparent : {false, true}) {
      SCOPED_TRACE(testing::Message() << kind << " " << transparent);
      QImage shots[2];
      std::vector<QImage> parts[2];
      for (int k = 0; k < 2; ++k) {
        QWidget window;
        window.resize(220, 200);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(0x30, 0x90, 0x60));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        QLabel under(QStringLiteral("Hook Load 1234.5 kN"), &window);
        under.setGeometry(10, 20, 200, 60);
        under.setAutoFillBackground(true);
        const std::unique_ptr<TInstrument> w = make(kind, &window);
        w->SetTransparent(transparent);
        w->SetValue(40);
        w->setGeometry(40, 30, 150, 150);
        // The second window paints everything under the instrument first.
        if (k == 1)
          w->setAttribute(Qt::WA_OpaquePaintEvent, false);
        shots[k] = window.grab().toImage();
        for (const QRegion& part : Parts(window.size(), false)) {
          QImage img(window.size(), QImage::Format_RGB32);
          img.fill(Qt::black);
          window.render(&img, part.boundingRect().topLeft(), part);
          parts[k].push_back(img);
        }
      }
      EXPECT_EQ(shots[0], shots[1]);
      EXPECT_TRUE(parts[0] == parts[1]);
    }
  }
}
