/*
 * Drives a depth track through its public calls and checks what it keeps (points, height,
 * comments, labels) and what it paints into its back buffer. A test usually registers curves, lays
 * the track out with a scale and size, then feeds samples, which are turned into rows and columns
 * and drawn at once. Changes of scale, zoom or curve range are followed by setting a rebuild flag
 * and calling Paint, which redraws from the stored samples. Static helpers for text, logarithms
 * and crossings are tested without a widget. Expected pixels and rows are worked out by hand from
 * scale, width and value range.
 */
#include "controls/DepthTrack.h"
#include "controls/TrackDrawing.h"
#include "controls/ValuesPanel.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "support/Pixels.h"
#include "support/TestEnv.h"

#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

using namespace platform;

namespace {

using pixels::Rgb;

class DepthTest : public MorwickTest {
protected:
  // The panel has to exist before NewTrack runs, because NewTrack hands it to the track.
  void SetUp() override {
    MorwickTest::SetUp();
    host.resize(600, 800);
    panel = new TValuesPanel(&host);
    NewTrack();
  }
  // Gives a test a fresh track with no curves or samples. Pointers got earlier from FindCurve
  // belong to the deleted track and must be looked up again.
  void NewTrack() {
    // Null on the first call, which delete accepts. Deleting a Qt child also takes it off the
    // host, so the host does not delete it a second time.
    delete track;
    track = new TGraphicControl3(&host);
    track->SetValuesPanel(panel);
    track->SetBrushColor(clWhite);
    track->SetGridColorThickness(clSilver, 1, clSilver);
    TFont f;
    f.Name = "DejaVu Sans";
    f.Size = 7;
    track->SetLabels(f, f, f, f);
  }
  // Curve with the arguments that matter here; the rest as the viewer sends.
  void AddCurve(int id, float min, float max, TColor color, bool histogram = false,
                int xInterval = -1, int yInterval = -1, bool reversed = false, int style = 0,
                int thickness = 1, int hashStyle = 0, TColor hashColor = 0, bool hidden = false) {
    track->InitializeCurvesList(id, min, max, color, thickness, "Curve " + QString::number(id),
                                "u", false, 0, histogram, xInterval, yInterval, reversed, hidden,
                                false, false, 0, false, style, hashStyle, hashColor);
  }
  // A track of 200 x 1000 pixels, 0.2 depth units per pixel from depth 1000.
  void Draw(int width = 200, int height = 1000, float scale = 0.2f) {
    // The curve count is read from the list here, so curves have to be added before this call. The
    // argument 1500 goes with a top depth of 1000, which the grid test checks.
    track->DrawCurve(scale, 4, width, height, int(track->CurveList().size()), 1500, false, 0, 0, 0);
  }
  // Parent of the panel and the track, so Qt deletes both when the fixture goes; the two pointers
  // below own nothing.
  QWidget host;
  TValuesPanel* panel = nullptr;
  TGraphicControl3* track = nullptr;
};

} // namespace

TEST(DepthTrackText, LabelsAndHelpers) {
  EXPECT_EQ(TGraphicControl3::DepthText(1000.0f + 1 * 0.2f * 50), "1010");
  EXPECT_EQ(TGraphicControl3::DepthText(1000.0f + 3 * 0.2f * 50), "1030");
  EXPECT_EQ(TGraphicControl3::DepthText(12.5f), "12.5");
  EXPECT_EQ(TGraphicControl3::DepthText(0.0f), "0");
  int scale = 0;
  // The value comes back as a whole number, with the factor it was multiplied by in scale: 0.05
  // gives 5 and 100, while 250 needs no scaling and gives 1.
  EXPECT_EQ(TGraphicControl3::GetIntFromFloat(0.05f, scale), 5);
  EXPECT_EQ(scale, 100);
  EXPECT_EQ(TGraphicControl3::GetIntFromFloat(250.0f, scale), 250);
  EXPECT_EQ(scale, 1);
  // The share of the way along a logarithmic axis: log(10/1) / log(100/1) = 1/2.
  EXPECT_FLOAT_EQ(TGraphicControl3::GetLogarithmicOf(10, 1, 100), 0.5f);
  // A value of zero, a lower end of zero and equal ends have no usable logarithm or would divide
  // by zero; each gives 0 instead.
  for (auto [v, mn, mx] : {std::tuple{0.f, 1.f, 100.f}, {10.f, 0.f, 100.f}, {10.f, 5.f, 5.f}})
    EXPECT_EQ(TGraphicControl3::GetLogarithmicOf(v, mn, mx), 0.0f);
}

// Each row's label is the depth the start and scale say, however many rows
// down: a scale of 0.1 labels 15, not 15.000001.
TEST(DepthTrackText, RowLabelsShowTheDepthTheScaleMeans) {
  // tenthsPerRow is the scale times 50 pixels a row times 10: 0.3 gives 150, or 15 depth units a
  // row.
  const struct { float top, scale; int tenthsPerRow; } cases[] = {
      {0, 0.1f, 50},      {1000, 0.1f, 50}, {0, 0.2f, 100},    {1234.5f, 0.3f, 150},
      {0, 0.5f, 250},     {987.6f, 0.7f, 350}, {0, 1.5f, 750}, {1000, 4, 2000}};
  for (const auto& c : cases) {
    // The expected label is built in whole tenths, so no rounding error grows with the row number.
    // 987.6f is slightly less than 987.6, and llround brings it back to 9876.
    const long long top = std::llround(double(c.top) * 10);
    for (int row = 0; row <= 500; ++row) {
      const long long tenths = top + (long long)row * c.tenthsPerRow;
      // The decimal is written only when it is not zero: 12345 + 150 = 12495 tenths reads
      // "1249.5", while 150 tenths reads "15".
      const QString want = QString::number(tenths / 10) +
                           (tenths % 10 ? "." + QString::number(tenths % 10) : QString());
      ASSERT_EQ(TGraphicControl3::DepthText(TGraphicControl3::RowDepth(c.top, c.scale, row)), want)
          << c.top << " + " << row << " rows at " << c.scale;
    }
  }
}

TEST_F(DepthTest, GridRowsEveryFiftyPixelsWithDepthLabels) {
  AddCurve(1, 0, 100, clRed);
  Draw();
  EXPECT_FLOAT_EQ(track->TopDepth(), 1000.0f);
  const QImage& img = track->BackBuffer();
  ASSERT_EQ(img.size(), QSize(200, 1000));
  for (int y : {0, 50, 100, 950})
    EXPECT_GE(pixels::Count(img, Rgb(clSilver), QRect(0, y, 200, 1)), 190) << y;
  // Row 75 lies midway between two grid rows, so about all the silver left on it is where the four
  // major columns cross.
  EXPECT_LT(pixels::Count(img, Rgb(clSilver), QRect(0, 75, 200, 1)), 10);
  // Major columns every 50 pixels on a 200-pixel track with four lines.
  for (int x : {0, 50, 100, 150})
    EXPECT_EQ(pixels::Count(img, Rgb(clSilver), QRect(x, 0, 1, 1000)), 1000) << x;
  // The label of each row stands just above it, from column 3 on.
  EXPECT_GT(pixels::Count(img, 0, QRect(3, 30, 60, 18)), 0);
  // At 0.1 per pixel from depth 0 the row at 150 pixels reads "15".
  track->DrawCurve(0.1f, 4, 200, 1000, 1, 500, false, 0, 0, 0);
  const int textHeight = QFontMetrics(track->BaseFont().ToQFont()).height();
  // The band starts right of column 0, ends before column 50 and stops above row 150. No grid line
  // runs through it, so the reference needs just a white ground and the text.
  const QRect band(1, 150 - textHeight - 2, 45, textHeight);
  QImage want(200, 200, QImage::Format_RGB32);
  want.fill(Qt::white);
  platform::TCanvas canvas(&want);
  canvas.Font = track->BaseFont();
  canvas.Brush.Style = bsClear;
  canvas.TextOut(3, band.top(), "15");
  canvas.Release();
  // QImage's comparison also fails on differing formats, so the copy is converted to the
  // reference's format first.
  EXPECT_EQ(track->BackBuffer().copy(band).convertToFormat(QImage::Format_RGB32), want.copy(band));
  Draw();
  // Zoom 2 spreads the rows to 100 pixels.
  track->SetZoom(2);
  track->SetRebuildScale(true);
  track->Paint();
  EXPECT_LT(pixels::Count(track->BackBuffer(), Rgb(clSilver), QRect(0, 50, 200, 1)), 10);
  EXPECT_GE(pixels::Count(track->BackBuffer(), Rgb(clSilver), QRect(0, 100, 200, 1)), 190);
}

TEST_F(DepthTest, SampleOrderRules) {
  AddCurve(1, 0, 100, clRed);
  AddCurve(2, 0, 100, clBlue, true);
  Draw();
  // The last field is the curve's total number of points after the step, not the number added.
  // Steps build on each other: position 5 is refused because 10 is already stored.
  struct { int curve; float value, position; size_t points; } steps[] = {
      {1, 50, 10, 1}, {1, 50, 10, 1},   // same position and value: ignored
      {1, 60, 10, 1},                    // line curve, same position: ignored
      {1, 60, 5, 1},                     // above the last: ignored
      {1, 60, 20, 2},
      {2, 50, 10, 1}, {2, 50, 10, 1},   // histogram, same value: ignored
      {2, 70, 10, 2},                    // histogram, new value at the same depth: kept
      {2, 70, 4, 2}};                    // histogram above the last: ignored
  for (const auto& s : steps) {
    track->SetXY(s.value, s.position, s.curve, "m/h");
    EXPECT_EQ(track->FindCurve(s.curve)->Points.size(), s.points)
        << s.curve << " " << s.value << " @" << s.position;
  }
  track->SetXY(1, 1, 99, "x");  // unknown id changes nothing
  EXPECT_FLOAT_EQ(track->MaxPosition(), 20);
  EXPECT_EQ(track->FindCurve(1)->Unit, "m/h");
  const auto& p = track->FindCurve(1)->Points;
  // Positions count from the track's top, not from depth 0, so the top depth of 1000 plays no part
  // in the row. The column is 50 / 100 x 200 = 100.
  EXPECT_EQ(p[0].Y, 50);  // 10 / 0.2
  EXPECT_EQ(p[0].X, 100);
  EXPECT_EQ(p[1].Y, 100);
  // The segment is drawn into the back buffer.
  EXPECT_GT(pixels::Count(track->BackBuffer(), Rgb(clRed), QRect(95, 50, 30, 50)), 40);
}

TEST_F(DepthTest, HistogramBarsMerge) {
  AddCurve(1, 0, 100, clRed, true, -1, 3);
  Draw();
  track->SetXY(50, 10, 1, "u");
  track->SetXY(80, 11.5f, 1, "u");  // span 1.5 <= 3: joins the bar, keeps 50
  track->SetXY(90, 13.0f, 1, "u");  // 1.5 + 1 <= 3: joins; span trunc(1.5 + 1) = 2
  track->SetXY(20, 20, 1, "u");     // 7 + 2 > 3: a new bar
  // A joined sample still gets a point of its own; it takes over the bar's value and column, so 80
  // and 90 are stored as 50.
  const auto& p = track->FindCurve(1)->Points;
  ASSERT_EQ(p.size(), 4);
  EXPECT_FLOAT_EQ(p[1].Value, 50);
  EXPECT_FLOAT_EQ(p[2].Value, 50);
  EXPECT_EQ(p[1].X, p[0].X);
  EXPECT_EQ(p[2].X, p[0].X);
  EXPECT_EQ(p[0].BarSpan, 1);  // trunc(1.5 + 0)
  EXPECT_EQ(p[1].BarSpan, 2);  // spans added in floating point, then cut
  EXPECT_EQ(p[2].BarSpan, 0);  // closed by the new bar
  EXPECT_EQ(p[3].BarSpan, 0);
  EXPECT_FLOAT_EQ(p[3].Value, 20);
  EXPECT_EQ(p[3].X, 40);
}

TEST_F(DepthTest, GrowthAddsRowAndThreeHundred) {
  AddCurve(1, 0, 100, clRed);
  Draw();
  // Row 800 still fits in the 1000 rows, yet the track grows before its end is reached: 1000 + 800
  // + 300 = 2100.
  track->SetXY(10, 160, 1, "u");  // row 800
  EXPECT_EQ(track->height(), 2100);
  EXPECT_EQ(track->BackBuffer().height(), 2100);
  // Growth leaves the rebuild flag set. The next Paint draws the grid into the new rows, such as
  // the one at 2050, and clears the flag.
  EXPECT_TRUE(track->RebuildScale());
  track->Paint();
  EXPECT_FALSE(track->RebuildScale());
  EXPECT_GE(pixels::Count(track->BackBuffer(), Rgb(clSilver), QRect(0, 2050, 200, 1)), 190);
  // Far below: the height stops at its cap.
  track->SetXY(10, 1e7f, 1, "u");
  // Position 1e7 at 0.2 a pixel would be row 50 million.
  EXPECT_EQ(track->height(), TGraphicControl3::kMaxHeight);
}

TEST_F(DepthTest, LogarithmicTrackIgnoresValuesWithoutColumn) {
  AddCurve(1, 1, 1000, clRed);
  track->SetLogAndMin_MaxValue(true, 1, 1000);
  Draw(300);
  // The value 1 is the axis's lower end and falls on column 0, 0.5 lies left of it, and 0 and -3
  // have no logarithm.
  for (float v : {1.0f, 0.5f, 0.0f, -3.0f})
    track->SetXY(v, 10 + v, 1, "u");
  EXPECT_TRUE(track->FindCurve(1)->Points.empty());
  track->SetXY(10, 20, 1, "u");
  ASSERT_EQ(track->FindCurve(1)->Points.size(), 1);
  // log(10) / log(1000) = 1/3 of 300 pixels.
  EXPECT_EQ(track->FindCurve(1)->Points[0].X, 100);
}

TEST_F(DepthTest, ReadoutShowsDepthAndValues) {
  AddCurve(1, 0, 100, clRed);
  AddCurve(2, 0, 100, clBlue);
  Draw();
  track->SetXY(42.5f, 10, 1, "m/h");
  track->SetXY(42.5f, 30, 1, "m/h");
  // Row 100 is 1000 + 100 x 0.2 = 1020. It lies between the samples at rows 50 and 150, which
  // share one value, so the label does not depend on which of them is read.
  track->ShowValues(20, 100, 0);
  EXPECT_EQ(track->DepthLabel()->text(), "  1020  ");
  // The host is never shown, so isVisible would be false for every child; isVisibleTo tells
  // whether the label would show along with the host.
  EXPECT_TRUE(track->FindCurve(1)->ValueLabel->isVisibleTo(&host));
  EXPECT_EQ(track->FindCurve(1)->ValueLabel->text(), "  Curve 1 : 42.5 [m/h]  ");
  EXPECT_FALSE(track->FindCurve(2)->ValueLabel->isVisibleTo(&host));
  EXPECT_EQ(panel->pos(), QPoint(track->x() + 20, 100 + 3 + 6));
  // Near the right edge it flips left. The panel stands at the mouse in its
  // parent, whatever the scroll position: a scroll moves the parent.
  track->ShowValues(195, 100, 40);
  EXPECT_EQ(panel->pos(), QPoint(track->x() + 95, 100 + 9));
  EXPECT_EQ(track->ReadoutLine()->geometry().topLeft(), QPoint(track->x(), 100 + 3));
  // The last sample is at 30 / 0.2 = row 150.
  track->ShowValues(20, 300, 0);  // below the last point
  EXPECT_FALSE(track->FindCurve(1)->ValueLabel->isVisibleTo(&host));
  track->HideValues();
  EXPECT_FALSE(panel->isVisibleTo(&host));
}

TEST_F(DepthTest, RebuildsRecomputeRowsAndColumns) {
  AddCurve(1, 0, 100, clRed);
  Draw();
  track->SetXY(50, 10, 1, "u");
  track->SetXY(150, 20, 1, "u");
  auto* c = track->FindCurve(1);
  // 150 on a range of 0 to 100 falls on column 300, past the 200-pixel track. The wrap point is
  // that column less one width, which brings the trace back in at the left.
  EXPECT_EQ(c->WrapPoints[1].X, 300 - 200);
  track->SetDepthScale(0.1f);
  track->SetRebuildScale(true);
  track->Paint();
  EXPECT_EQ(c->Points[0].Y, 100);
  EXPECT_EQ(c->Points[1].Y, 200);
  EXPECT_EQ(c->WrapPoints[1].Y, 200);
  EXPECT_GT(pixels::Count(track->BackBuffer(), Rgb(clRed), QRect(0, 100, 200, 101)), 90);
  EXPECT_EQ(pixels::Count(track->BackBuffer(), Rgb(clRed), QRect(0, 0, 200, 99)), 0);
  track->Modify_Curve(1, 100, 200, clRed, 1, "Curve 1", false, 0, false, false, 0, 0, 0, false,
                      -1, -1);
  // This rebuild recomputes columns from the stored values and leaves rows alone, so the point
  // stays at row 200.
  track->SetRebuildCurveScale(true);
  track->Paint();
  EXPECT_FALSE(track->RebuildCurveScale());
  EXPECT_EQ(c->Points[1].X, 100);  // 150 within 100..200 on 200 pixels
  // The wrap column is the column less one width even when the point itself is on the track: 100 -
  // 200.
  EXPECT_EQ(c->WrapPoints[1].X, -100);
  EXPECT_EQ(c->Points[1].Y, 200);
}

TEST_F(DepthTest, UnusableSettingsNeverDivideOrHang) {
  AddCurve(1, 0, 100, clRed);
  AddCurve(2, 5, 5, clBlue);  // equal ends
  const struct {
    float scale, zoom, xzoom;
    int vlines, minor, hminor;
    bool log;
    float lmin;
  } cases[] = {{0.0f, 1, 1, 4, 2, 2, false, 1},   {-1.0f, 1, 1, 4, 2, 2, false, 1},
               {0.2f, 0, 0, 0, -1, -1, false, 1}, {0.2f, 0.001f, 1, 4, 2, 2, false, 1},
               {0.2f, 1, 1, 4, 2, 2, true, 0},    {0.2f, 1, 1, 4, 2, 2, true, -5},
               {0.2f, 1, 1, 200, 3, 2, false, 1}};
  // One track goes through the cases in turn, so each starts from what the case before left
  // behind.
  for (const auto& c : cases) {
    track->SetZoom(c.zoom);
    track->SetXZoom(c.xzoom);
    track->SetLogAndMin_MaxValue(c.log, c.lmin, 1000);
    track->DrawCurve(c.scale, c.vlines, 200, 1000, 2, 1500, false, c.minor, 0, c.hminor);
    track->SetXY(50, 10, 1, "u");
    track->SetXY(5, 10, 2, "u");
    track->SetRebuildScale(true);
    track->Paint();
    track->SetRebuildCurveScale(true);
    track->Paint();
    // The layout height, plus a row of at most 1000, plus the 300 added on growth; a scale or zoom
    // let through unchecked could ask for far more.
    EXPECT_LE(track->height(), 1000 + 1000 + 300) << c.scale << " " << c.zoom;
  }
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(DepthTest, IntersectionPairsBeforeEachCrossing) {
  using P = TGraphicControl3::point_struct;
  // Curve a jumps from 16 to 60 between indexes 3 and 4 and back from 66 to 20 between 7 and 8,
  // while b stays at 40. The start and the two crossings make three pairs.
  std::vector<P> a, b;
  // Curve a runs left of b, crosses over after row 40 and back after 80.
  const int ax[] = {10, 12, 14, 16, 60, 62, 64, 66, 20, 22};
  const int bx[] = {40, 40, 40, 40, 40, 40, 40, 40, 40, 40};
  for (int i = 0; i < 10; ++i) {
    a.push_back({ax[i], i * 10, 0, i * 2.0f, 0});
    b.push_back({bx[i], i * 10, 0, i * 2.0f, 0});
  }
  const auto pairs = TGraphicControl3::Get_IntersectionPoints(a, b, 1);
  ASSERT_EQ(pairs.size(), 3);
  EXPECT_EQ(pairs[0].First, 0);
  EXPECT_EQ(pairs[1].First, 2);  // two pixels clear of b before the crossing
  EXPECT_EQ(pairs[2].First, 7);
  // A row matches only when a point stands exactly on it. Row 0 gives -1 just as row 35 does, so
  // -1 does not prove that no point is there.
  EXPECT_EQ(TGraphicControl3::GetIndexofPoint_byYposition(30, a), 3);
  EXPECT_EQ(TGraphicControl3::GetIndexofPoint_byYposition(0, a), -1);
  EXPECT_EQ(TGraphicControl3::GetIndexofPoint_byYposition(35, a), -1);
}

TEST_F(DepthTest, ShadingAndReferencePicture) {
  // Curve 0 shades towards curve 1 where it lies left of it (style 7).
  AddCurve(1, 0, 100, clRed, false, -1, -1, false, 7, 2, 0, clYellow);
  AddCurve(2, 0, 100, clBlue, false, -1, -1, false, 0, 2);
  AddCurve(3, 0, 50, clGreen, true, 5, -1, false, 0, 2);
  AddCurve(4, 0, 100, clPurple, false, -1, -1, true, 2, 3);
  Draw(240, 600, 0.5f);
  for (int i = 0; i <= 100; ++i) {
    const float d = i * 2.5f;
    // Swings between 5 and 55, so it passes the blue line at 50 for short stretches. Those must
    // stay unshaded, which the count right of column 122 checks.
    track->SetXY(30 + 25 * std::sin(i / 10.0f), d, 1, "m/h");
    track->SetXY(50, d, 2, "kN");
    // Holds each of 5, 15, 25, 35 and 45 for eight samples, so the histogram has bars with visible
    // steps.
    track->SetXY(float((i / 8) % 5) * 10 + 5, d, 3, "%");
    track->SetXY(20 + i * 0.6f, d, 4, "rpm");
  }
  track->SetRebuildScale(true);
  track->Paint();
  const QImage& img = track->BackBuffer();
  pixels::SaveArtefact(img, "depth_track");
  const int yellow = pixels::Count(img, Rgb(clYellow));
  EXPECT_GT(yellow, 1000);
  // Only where the red curve is left of the blue line: nothing right of it.
  EXPECT_EQ(pixels::Count(img, Rgb(clYellow), QRect(122, 0, 118, 600)), 0);
  EXPECT_GT(pixels::Count(img, Rgb(clGreen)), 200);
  EXPECT_GT(pixels::Count(img, Rgb(clPurple)), 100);
  EXPECT_EQ(ErrorLogBlocks(), 0);

  track->Print_rePaint();  // print mode keeps the shading
  EXPECT_TRUE(track->PrintMode());
}

// A hidden curve leaves no line, wrap trace or fill, live or rebuilt, on
// screen or in print; its samples are kept and follow the scale.
TEST_F(DepthTest, HiddenCurvesAreNotDrawn) {
  struct Case {
    const char* name;
    int hidden;  // curve id hidden
    int style1;  // style of curve 1
  };
  const Case cases[] = {{"line beside a shown one", 2, 0},
                        {"histogram", 3, 0},
                        {"fill of style 5", 1, 5},
                        {"second curve of a shading", 2, 7},
                        {"first curve of a shading", 1, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NewTrack();
    AddCurve(1, 0, 100, clRed, false, -1, -1, false, k.style1, 2, 0, clYellow, k.hidden == 1);
    AddCurve(2, 0, 100, clBlue, false, -1, -1, false, 0, 2, 0, 0, k.hidden == 2);
    AddCurve(3, 0, 50, clGreen, true, 5, -1, false, 0, 2, 0, 0, k.hidden == 3);
    Draw(240, 600, 0.5f);
    for (int i = 0; i <= 100; ++i) {
      const float d = i * 2.5f;
      track->SetXY(30 + 25 * std::sin(i / 10.0f), d, 1, "m/h");
      // 130 falls on column 312 of 240, so the wrap trace runs at 312 - 240 = 72.
      track->SetXY(i < 50 ? 50 : 130, d, 2, "kN");  // past its maximum: a wrap trace
      track->SetXY(float((i / 8) % 5) * 10 + 5, d, 3, "%");
    }
    const TColor colours[] = {clRed, clBlue, clGreen};
    auto check = [&](const char* when) {
      // Fetched anew on each call, as a rebuild or a change of height may replace the picture.
      const QImage& img = track->BackBuffer();
      for (int id = 1; id <= 3; ++id) {
        if (id == k.hidden) {
          EXPECT_EQ(pixels::Count(img, Rgb(colours[id - 1])), 0) << when << " curve " << id;
        } else {
          // Keeps the test from passing on a blank picture: the curves not hidden must still be
          // there.
          EXPECT_GT(pixels::Count(img, Rgb(colours[id - 1])), 100) << when << " curve " << id;
        }
      }
      // In each case with a fill, the hidden curve is one the fill is drawn from or up to, so no
      // yellow may remain at all.
      if (k.style1 != 0) {
        EXPECT_EQ(pixels::Count(img, Rgb(clYellow)), 0) << when;
      }
    };
    check("live");
    track->SetRebuildScale(true);
    track->Paint();
    check("scale rebuild");
    track->SetRebuildCurveScale(true);
    track->Paint();
    check("curve-scale rebuild");
    track->Print_rePaint();
    check("print");
    auto* hidden = track->FindCurve(k.hidden);
    EXPECT_EQ(hidden->Points.size(), 101u);
    track->SetDepthScale(0.25f);
    track->SetRebuildScale(true);
    track->Paint();
    EXPECT_EQ(hidden->Points.back().Y, 1000);  // 250 / 0.25
    check("new scale");
  }
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(DepthTest, ColumnMappingTable) {
  AddCurve(1, 0, 100, clRed);
  AddCurve(2, 0, 100, clRed, false, -1, -1, true);
  AddCurve(3, 10, 10, clRed);  // equal ends: the factor is min itself
  Draw(200);
  // Columns are not cut at the track's edge: 150 gives 300. Reversed, 25 gives (100 - 25) / 100 x
  // 200 = 150, and equal ends give (12 - 10) x 10 = 20. Logarithmic cases use the track's range of
  // 1 to 100, not the curve's, which starts at 0.
  const struct { int curve; bool log; float xzoom, value; int column; } cases[] = {
      {1, false, 1, 50, 100}, {1, false, 1, 150, 300}, {2, false, 1, 25, 150},
      {3, false, 1, 12, 20},  {1, false, 2, 50, 50},   {1, true, 1, 10, 100},
      {1, true, 1, 10.5f, 102},  // rounded: 0.5106 x 200 = 102.1
      {2, true, 1, 10, 100}};
  for (const auto& c : cases) {
    track->SetXZoom(c.xzoom);
    track->SetLogAndMin_MaxValue(c.log, 1, 100);
    EXPECT_EQ(track->ColumnOf(*track->FindCurve(c.curve), c.value), c.column)
        << c.curve << " " << c.log << " " << c.xzoom << " " << c.value;
  }
  // The last case leaves the logarithmic axis on.
  track->SetLogAndMin_MaxValue(false, 1, 100);
  // The stored column is divided by the zoom, 50 / 1.5 = 33, and multiplied again when drawn.
  track->SetXZoom(1.5f);
  track->SetXY(25, 10, 1, "u");  // column 33 drawn at trunc(33 x 1.5 + 0.5) = 50
  EXPECT_EQ(track->FindCurve(1)->Points[0].X, 33);
}

TEST_F(DepthTest, CommentsRefusedOnlyWhenPositionAndTextRepeat) {
  Draw();
  track->AddComment(10, "Casing point");
  track->AddComment(10, "Casing point");
  track->AddComment(20, "Casing point");  // same text elsewhere is kept
  track->AddComment(10, "Kick");
  ASSERT_EQ(track->CommentList().size(), 3);
  // Comments keep the order they were added in: the one at 20 stays second although "Kick" at 10
  // came later. Its row is 20 / 0.2 = 100.
  EXPECT_EQ(track->CommentList()[1].Y, 100);
  EXPECT_EQ(track->CommentList()[1].Position, 20);
}
