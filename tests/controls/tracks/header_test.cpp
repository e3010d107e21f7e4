#include "controls/CurveHeader.h"
#include "platform/Color.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QSize>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Every character 6 pixels wide: positions become plain arithmetic.
int Fixed6(const QString& t) { return 6 * static_cast<int>(t.size()); }

TGraphicControl1::line_struct Line(float min, float max, bool reversed = false) {
  TGraphicControl1::line_struct l;
  l.HeaderText = "ROP [ m/h ]";
  l.min = min;
  l.max = max;
  l.IsReversed = reversed;
  return l;
}

QString Dec(const char* text) {
  return QString::fromLatin1(text).replace('.', QLocale().decimalPoint());
}

using pixels::Rgb;

class HeaderTest : public MorwickTest {};

} // namespace

TEST(HeaderValueText, WholeAndFractionalInEightColumns) {
  EXPECT_EQ(TGraphicControl1::ValueText(0), "       0");
  EXPECT_EQ(TGraphicControl1::ValueText(100), "     100");
  EXPECT_EQ(TGraphicControl1::ValueText(-5), "      -5");
  EXPECT_EQ(TGraphicControl1::ValueText(0.5f), Dec("    0.50"));
  EXPECT_EQ(TGraphicControl1::ValueText(10.25f), Dec("   10.25"));
  EXPECT_EQ(TGraphicControl1::ValueText(123456789.0f), "123456792");
}

TEST(HeaderLayout, LinearEndsAndQuartersOn200Pixels) {
  const auto r = TGraphicControl1::LayoutRow(Line(0, 100), 1, 200, false, 8, 30, Fixed6);
  EXPECT_EQ(r.rowY, 30);
  EXPECT_EQ(r.textY, 12);  // 30 - (8 + 10)
  EXPECT_EQ(r.titleX, (200 - 66 + 10) / 2);
  EXPECT_EQ(r.leftText, "       0");
  EXPECT_EQ(r.rightText, "     100");
  EXPECT_EQ(r.leftX, 3);
  EXPECT_EQ(r.rightX, 200 - 48 - 3);
  ASSERT_TRUE(r.showQuarters);
  EXPECT_EQ(r.label1, "      25");
  EXPECT_EQ(r.label3, "      75");
  EXPECT_EQ(r.tick1, 49);
  EXPECT_EQ(r.tick3, 148);
  EXPECT_EQ(r.x1, 49 - 24);
  EXPECT_EQ(r.x3, 148 - 24);
  EXPECT_EQ(r.leftQuarter, r.label1);
}

TEST(HeaderLayout, ReversedSwapsTextsButKeepsTicks) {
  const auto r = TGraphicControl1::LayoutRow(Line(0, 100, true), 2, 200, false, 8, 30, Fixed6);
  EXPECT_EQ(r.rowY, 60);
  EXPECT_EQ(r.leftText, "     100");
  EXPECT_EQ(r.rightText, "       0");
  EXPECT_EQ(r.leftQuarter, "      75");
  EXPECT_EQ(r.rightQuarter, "      25");
  EXPECT_EQ(r.tick1, 49);
  EXPECT_EQ(r.tick3, 148);
}

TEST(HeaderLayout, LogarithmicQuarters) {
  float q1 = 0, q3 = 0;
  ASSERT_TRUE(TGraphicControl1::LogQuarters(1, 1000, &q1, &q3));
  EXPECT_FLOAT_EQ(q1, 10);
  EXPECT_FLOAT_EQ(q3, 100);
  ASSERT_TRUE(TGraphicControl1::LogQuarters(0.2f, 1000, &q1, &q3));
  EXPECT_NEAR(q1, 20, 1e-4);
  const auto r = TGraphicControl1::LayoutRow(Line(1, 1000), 1, 300, true, 8, 30, Fixed6);
  ASSERT_TRUE(r.showQuarters);
  EXPECT_EQ(r.tick1, 100);  // a third of the way
  EXPECT_EQ(r.tick3, 200);
  // Scales without a logarithm end: ends drawn, no quarter values.
  for (auto [mn, mx] : {std::pair{0.f, 100.f}, {-1.f, 100.f}, {5.f, 5.f}, {10.f, 1.f}}) {
    EXPECT_FALSE(TGraphicControl1::LogQuarters(mn, mx, &q1, &q3)) << mn << " " << mx;
    const auto s = TGraphicControl1::LayoutRow(Line(mn, mx), 1, 300, true, 8, 30, Fixed6);
    EXPECT_TRUE(s.showEnds);
    EXPECT_FALSE(s.showQuarters);
  }
}

TEST(HeaderLayout, HiddenValuesAndLineStyles) {
  auto l = Line(0, 100);
  l.HideValues = true;
  EXPECT_FALSE(TGraphicControl1::LayoutRow(l, 1, 200, false, 8, 30, Fixed6).showEnds);
  l.HideValues = false;
  l.HideQuarterValues = true;
  auto r = TGraphicControl1::LayoutRow(l, 1, 200, false, 8, 30, Fixed6);
  EXPECT_TRUE(r.showEnds);
  EXPECT_FALSE(r.showQuarters);
  const struct { int style, thickness; bool dashed; TPenStyle pen; } cases[] = {
      {2, 3, true, psDot}, {2, 1, false, psDot}, {7, 3, false, psSolid},
      {0, 3, false, psSolid}, {4, 2, true, psDashDotDot}, {-1, 3, false, psSolid}};
  for (const auto& c : cases) {
    l.Curve_Style = c.style;
    l.LineThickness = c.thickness;
    r = TGraphicControl1::LayoutRow(l, 1, 200, false, 8, 30, Fixed6);
    EXPECT_EQ(r.dashed, c.dashed) << c.style << "/" << c.thickness;
    EXPECT_EQ(r.penStyle, c.pen) << c.style << "/" << c.thickness;
  }
}

TEST_F(HeaderTest, ReplaceLineKeepsOrMendsTheUnit) {
  TGraphicControl1 h;
  h.AddLine(7, "Torque", clRed, 0, 10, 1, false, "kN.m", false, false, false, false, 0);
  h.ReplaceLine(99, "X", clBlue, 1, 2, 3, true, "u", true, true, true, true, true, 1);
  EXPECT_EQ(h.Lines[0]->HeaderText, "Torque [ kN.m ]");
  EXPECT_EQ(h.Lines[0]->Color, clRed);
  h.ReplaceLine(7, "Torque 2", clBlue, 1, 2, 3, false, "Nm", true, false, true, false, false, 1);
  EXPECT_EQ(h.Lines[0]->HeaderText, "Torque 2 [ kN.m ]");
  EXPECT_EQ(h.Lines[0]->Unit, "kN.m");
  EXPECT_FALSE(h.Lines[0]->AutomaticUnit);
  EXPECT_EQ(h.Lines[0]->Color, clBlue);
  EXPECT_TRUE(h.Lines[0]->IsReversed);
  h.ReplaceLine(7, "Torque 2", clBlue, 1, 2, 3, false, "Nm", true, true, true, false, false, 1);
  EXPECT_EQ(h.Lines[0]->HeaderText, "Torque 2 [ Nm ]");
  EXPECT_TRUE(h.Lines[0]->AutomaticUnit);
  h.ClearAllCurves();
  EXPECT_TRUE(h.Lines.isEmpty());
}

TEST_F(HeaderTest, EmptyHeaderPaintsBackgroundAndKeepsBuffer) {
  TGraphicControl1 h;
  h.resize(120, 60);
  h.SetHeaderBrushColor(clYellow, "DejaVu Sans", 8, false, false);
  h.Paint();
  EXPECT_EQ(pixels::Count(h.Surface, Rgb(clYellow)), 120 * 60);
  EXPECT_TRUE(h.BackBuffer.isNull());
  // Without lines the print drawing frames left, top and right edges.
  h.RePaint_Print();
  ASSERT_EQ(h.BackBuffer.size(), QSize(120, 60));
  EXPECT_EQ(pixels::At(h.BackBuffer, 2, 30), 0u);
  EXPECT_EQ(pixels::At(h.BackBuffer, 60, 2), 0u);
  EXPECT_EQ(pixels::At(h.BackBuffer, 118, 30), 0u);
  EXPECT_EQ(pixels::At(h.BackBuffer, 60, 58), Rgb(clYellow));
}

TEST_F(HeaderTest, FourCurvesHiddenRowAndStyles) {
  TGraphicControl1 h;
  h.resize(240, 140);
  h.CurveSpace = 30;
  h.SetHeaderBrushColor(clWhite, "DejaVu Sans", 7, false, false);
  h.AddLine(1, "ROP", clRed, 0, 100, 2, false, "m/h", false, false, false, false, 0);
  h.AddLine(2, "Hidden", clFuchsia, 0, 10, 1, true, "x", false, false, false, false, 0);
  h.AddLine(3, "WOB", clBlue, 0, 50, 3, false, "kN", false, true, false, false, 2);
  h.AddLine(4, "Gas", clGreen, 0.5f, 10.25f, 1, false, "%", false, false, false, true, 1);
  h.AddLine(5, "RPM", clMaroon, 0, 200, 1, false, "rpm", false, false, true, false, 7);
  h.Paint();
  ASSERT_EQ(h.BackBuffer.size(), QSize(240, 140));
  EXPECT_EQ(h.Surface, h.BackBuffer);
  pixels::SaveArtefact(h.BackBuffer, "header_four_curves");

  const QImage& img = h.BackBuffer;
  auto rowCount = [&](int y, TColor c) {
    return pixels::Count(img, Rgb(c), QRect(0, y, 240, 1));
  };
  EXPECT_EQ(pixels::Count(img, Rgb(clFuchsia)), 0);  // hidden: no row at all
  EXPECT_GE(rowCount(30, clRed), 230);                         // solid sample line
  // Third line takes the second row, dotted by the dashed-line routine.
  const int blue = rowCount(60, clBlue);
  EXPECT_GT(blue, 60);
  EXPECT_LT(blue, 160);
  // Gas sits on row 3 dashed with a 1-pixel pen, RPM on row 4 solid.
  const int green = rowCount(90, clGreen);
  EXPECT_GT(green, 100);
  EXPECT_LT(green, 230);
  EXPECT_GE(rowCount(120, clMaroon), 230);
  // Ticks across the ROP line at the quarter positions; RPM hides all its
  // values, so all its colour lies on its own row and title.
  const int half = (240 - 2) / 2, c1 = (half - 1) / 2;
  EXPECT_EQ(pixels::At(img, c1, 26), Rgb(clRed));
  EXPECT_EQ(pixels::At(img, c1 + half, 34), Rgb(clRed));
  EXPECT_EQ(pixels::Count(img, Rgb(clMaroon), QRect(0, 0, 240, 115)),
            pixels::Count(img, Rgb(clMaroon), QRect(0, 90, 240, 25)));
  // Gas hides its quarter values: no tick rows around its line.
  EXPECT_EQ(pixels::Count(img, Rgb(clGreen), QRect(60, 86, 120, 3)), 0);
}

// Every mix of line style, pen width, reversal, hidden values and quarters,
// scale kind and header size (one too small to draw on), painted once on a
// new header and again on a header that was painted at other sizes,
// printed and changed in between: the shown surface is the back buffer's
// picture and the same as the new header's, so what one paint left behind
// never shows through the next.
TEST_F(HeaderTest, RepaintedHeadersShowWhatANewHeaderShows) {
  struct Mix {
    int style, thickness;
    bool reversed, hideValues, hideQuarters, logarithmic;
  };
  std::vector<Mix> mixes;
  for (int style : {0, 1, 2, 4, 7})
    for (int thickness : {1, 2, 3})
      for (int flags = 0; flags < 16; ++flags)
        mixes.push_back({style, thickness, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                         (flags & 8) != 0});
  const auto setUp = [](TGraphicControl1& h, const Mix& m, QSize size) {
    h.resize(size);
    h.CurveSpace = 30;
    h.SetLogarithmic(m.logarithmic);
    h.SetHeaderBrushColor(clSilver, "DejaVu Sans", 7, m.thickness == 2, false);
    h.ClearAllCurves();
    h.AddLine(1, "ROP", clRed, 0.5f, 100, m.thickness, false, "m/h", false, m.reversed,
              m.hideValues, m.hideQuarters, m.style);
    h.AddLine(2, "Hidden", clFuchsia, 0, 10, 1, true, "x", false, false, false, false, 0);
    h.AddLine(3, "WOB", clNavy, 1, 50, 1, false, "kN", false, !m.reversed, false, m.hideQuarters,
              (m.style + 1) % 5);
  };
  int n = 0;
  for (const QSize size : {QSize(200, 100), QSize(90, 70), QSize(0, 40)})
    for (const Mix& m : mixes) {
      SCOPED_TRACE("mix " + std::to_string(n++) + " size " + std::to_string(size.width()) + "x" +
                   std::to_string(size.height()));
      TGraphicControl1 fresh;
      setUp(fresh, m, size);
      fresh.Paint();
      EXPECT_EQ(fresh.Surface, fresh.BackBuffer);

      TGraphicControl1 used;
      setUp(used, m, QSize(300, 150));
      used.Paint();
      used.RePaint_Print();
      used.SetHeaderBrushColor(clYellow, "DejaVu Serif", 9, true, true);
      used.resize(size + QSize(17, 9));
      used.Paint();
      setUp(used, m, size);
      used.Paint();
      EXPECT_EQ(used.Surface, fresh.Surface);
      EXPECT_EQ(used.BackBuffer, fresh.BackBuffer);
      // The buffer drawn on after the paint leaves the shown surface as it was.
      if (!used.BackBuffer.isNull()) {
        QPainter p(&used.BackBuffer);
        p.fillRect(0, 0, 40, 40, Qt::black);
      }
      EXPECT_EQ(used.Surface, fresh.Surface);
    }
}

TEST_F(HeaderTest, ScreenDrawsTitlesPrintOnlyWhenAsked) {
  for (bool printTitles : {false, true}) {
    TGraphicControl1 h;
    h.resize(200, 60);
    h.CurveSpace = 40;
    h.SetHeaderBrushColor(clWhite, "DejaVu Sans", 8, false, printTitles);
    // Scale ends and quarters hidden, so any colour left is the title's.
    h.AddLine(1, "Flow", clTeal, 0, 100, 1, false, "L/min", false, false, true, false, 0);
    h.Paint();
    const QRect above(0, 0, 200, 39);
    EXPECT_GT(pixels::Count(h.Surface, Rgb(clTeal), above), 0);
    h.RePaint_Print();
    const int printed = pixels::Count(h.BackBuffer, Rgb(clTeal), QRect(0, 41, 200, 19));
    if (printTitles)
      EXPECT_GT(printed, 0);
    else
      EXPECT_EQ(printed, 0);
    EXPECT_EQ(pixels::Count(h.BackBuffer, Rgb(clTeal), above), 0);
  }
}

TEST_F(HeaderTest, LogarithmicHeaderWithoutUsableRangeStillPaints) {
  TGraphicControl1 h;
  h.resize(200, 100);
  h.CurveSpace = 30;
  h.SetLogarithmic(true);
  h.SetHeaderBrushColor(clWhite, "DejaVu Sans", 8, false, false);
  h.AddLine(1, "Gas", clRed, 0, 100, 1, false, "%", false, false, false, false, 0);
  h.AddLine(2, "C1", clBlue, -3, 100, 1, false, "ppm", false, false, false, false, 0);
  h.AddLine(3, "ROP", clGreen, 1, 1000, 1, false, "m/h", false, false, false, false, 0);
  h.Paint();  // must end
  EXPECT_GT(pixels::Count(h.BackBuffer, Rgb(clRed)), 190);
  // The usable scale gets its ticks at a third and two thirds of the width
  // (rows 90 +- 5), the others none.
  const QImage& img = h.BackBuffer;
  EXPECT_EQ(pixels::Count(img, Rgb(clGreen), QRect(0, 86, 200, 3)), 6);
  EXPECT_EQ(pixels::At(img, 66, 87), Rgb(clGreen));
  EXPECT_EQ(pixels::At(img, 133, 87), Rgb(clGreen));
  EXPECT_EQ(pixels::Count(img, Rgb(clRed), QRect(0, 26, 200, 3)), 0);
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(HeaderTest, PrintPutsScaleTextsOnTheRowUnlessReversed) {
  auto inkRows = [](const QImage& img, TColor c, QRect r) {
    return pixels::Count(img, Rgb(c), r);
  };
  for (bool reversed : {false, true}) {
    TGraphicControl1 h;
    h.resize(200, 60);
    h.CurveSpace = 40;
    h.SetHeaderBrushColor(clWhite, "DejaVu Sans", 8, false, true);
    h.AddLine(1, "T", clNavy, 0, 100, 1, false, "u", false, reversed, false, true, 0);
    h.RePaint_Print();
    // Not reversed, the scale ends stand right on their line; reversed, at
    // the screen's text row, clear of it.
    const int nearLine = inkRows(h.BackBuffer, clNavy, QRect(3, 35, 60, 4));
    if (reversed)
      EXPECT_EQ(nearLine, 0);
    else
      EXPECT_GT(nearLine, 0);
  }
}

namespace {

struct HeaderCurve {
  const char* title;
  const char* unit;
  float min, max;
  bool reversed;
  TColor color;
};

// A sample screen's track header: its font stays at every screen scale,
// while its width and row spacing shrink.
constexpr HeaderCurve kCurves[] = {{"Pump Pressure", "kPa", 0, 35000, false, clRed},
                                   {"Hook Load", "kN", 0, 2500, true, clBlue},
                                   {"Rate of Penetration", "m/h", 0.5f, 120.25f, false, clGreen},
                                   {"Gas", "%", 0, 100, false, clPurple}};

void FillHeader(TGraphicControl1& h, int width, int curveSpace, bool logarithmic) {
  h.resize(width, curveSpace * 4 + 10);
  h.CurveSpace = curveSpace;
  h.SetLogarithmic(logarithmic);
  h.SetHeaderBrushColor(clWhite, "Arial", 9, true, false);
  int id = 0;
  for (const HeaderCurve& c : kCurves)
    h.AddLine(++id, c.title, c.color, c.min, c.max, 1, false, c.unit, false, c.reversed, false,
              false, 0);
}

bool HasLabel(const TGraphicControl1::RowLayout& r, TGraphicControl1::LabelKind kind) {
  for (const auto& l : r.labels)
    if (l.kind == kind)
      return true;
  return false;
}

} // namespace

TEST_F(HeaderTest, LabelsNeverOverlapAtSmallerScreenScales) {
  using Kind = TGraphicControl1::LabelKind;
  for (bool logarithmic : {false, true}) {
    for (double scale : {1.0, 0.75, 0.6}) {
      const QString name = QStringLiteral("header_%1_scale_%2")
                               .arg(logarithmic ? "log" : "linear")
                               .arg(qRound(scale * 100));
      SCOPED_TRACE(name.toStdString());
      TGraphicControl1 h;
      const int W = static_cast<int>(250 * scale);
      FillHeader(h, W, static_cast<int>(30 * scale), logarithmic);
      h.Paint();
      pixels::SaveArtefact(h.Surface, name);
      const QList<TGraphicControl1::RowLayout> rows = h.Layout(false);
      ASSERT_EQ(rows.size(), 4);
      const int blank =
          QFontMetrics(platform::TFont{"Arial", 9, clBlack, true}.ToQFont()).horizontalAdvance(' ');
      ASSERT_GT(blank, 0);
      QList<QRect> placed;
      for (int i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        // The scale ends and a title, elided where it must be, on every row.
        EXPECT_TRUE(HasLabel(r, Kind::LeftEnd)) << i;
        EXPECT_TRUE(HasLabel(r, Kind::RightEnd)) << i;
        EXPECT_TRUE(HasLabel(r, Kind::Title)) << i;
        QRect ink;
        for (const auto& l : r.labels) {
          EXPECT_GE(l.rect.left(), 0) << i << " " << l.text.toStdString();
          EXPECT_LT(l.rect.right(), W) << i << " " << l.text.toStdString();
          // Labels on one line keep at least a blank between them.
          for (const QRect& other : placed) {
            if (other.bottom() < l.rect.top() || other.top() > l.rect.bottom())
              continue;
            const int between = std::max(other.left() - l.rect.right(), l.rect.left() - other.right()) - 1;
            EXPECT_GE(between, blank) << i << " " << l.text.toStdString();
          }
          placed.append(l.rect);
          ink = ink.united(l.rect);
        }
        // What is drawn of the row's texts lies inside its label rectangles:
        // its colour above the ticks is nowhere else.
        const uint32_t rgb = Rgb(kCurves[i].color);
        const QRect band(0, r.textY, W, r.rowY - 5 - r.textY);
        int inside = 0;
        for (const auto& l : r.labels)
          inside += pixels::Count(h.Surface, rgb, l.rect.intersected(band));
        EXPECT_GT(inside, 0) << i;
        EXPECT_EQ(pixels::Count(h.Surface, rgb, band), inside) << i;
      }
    }
  }
}

TEST_F(HeaderTest, LabelsThatFitStayWhereTheRowPutsThem) {
  TGraphicControl1 h;
  FillHeader(h, 700, 30, false);
  const QFontMetrics fm(platform::TFont{"Arial", 9, clBlack, true}.ToQFont());
  const auto width = [&](const QString& t) { return fm.horizontalAdvance(t); };
  const QList<TGraphicControl1::RowLayout> rows = h.Layout(false);
  ASSERT_EQ(rows.size(), 4);
  for (int i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    ASSERT_EQ(r.labels.size(), 5) << i;
    // Drawn from the first letter: the padding blanks take no room.
    auto at = [&](const QString& padded, int x) {
      const QString text = padded.trimmed();
      return QRect(x + width(padded.left(padded.indexOf(text))), r.textY, width(text), fm.height());
    };
    EXPECT_EQ(r.labels[0].rect, at(r.leftText, r.leftX)) << i;
    EXPECT_EQ(r.labels[1].rect, at(r.rightText, r.rightX)) << i;
    EXPECT_EQ(r.labels[2].text, h.Lines[i]->HeaderText) << i;
    EXPECT_EQ(r.labels[2].rect.topLeft(), QPoint(r.titleX, r.textY)) << i;
    EXPECT_EQ(r.labels[3].rect, at(r.leftQuarter, r.x1)) << i;
    EXPECT_EQ(r.labels[4].rect, at(r.rightQuarter, r.x3)) << i;
  }
}
