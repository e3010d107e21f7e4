// The time track's pictures: grid, labels, segments, shadings, fills, the
// read-out, rebuilds, print mode and the widget copy.
#include "TrackRig.h"

#include "common/EpicDate.h"
#include "platform/Canvas.h"

#include <QFontMetrics>
#include <QLabel>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace rig;
using Track = TGraphicControl2;

namespace {

class TimeTrackDraw : public TrackTest {
protected:
  // The picture a label text gives on its own at (3, top).
  QImage LabelBand(int width, int top, const QString& text) {
    QImage img(width, top + TextHeight() + 1, QImage::Format_RGB32);
    img.fill(Q(kBack));
    platform::TCanvas c(&img);
    c.Font = track->BaseFont();
    c.Brush.Style = platform::bsClear;
    c.TextOut(3, top, text);
    c.Release();
    return img.copy(0, top, width, TextHeight());
  }
  int TextHeight() const { return QFontMetrics(track->BaseFont().ToQFont()).height(); }
  // Samples for two curves crossing between rows 0 and 200 on a 200 px
  // track: curve 1 from column 20 to 180, curve 2 the other way.
  void Crossing() {
    for (int i = 0; i <= 20; ++i) {
      Xy(10 + 4 * i, i * 100, 1);
      Xy(90 - 4 * i, i * 100, 2);
    }
  }
};

TEST_F(TimeTrackDraw, GridLinesAndMinorGrid) {
  struct Case {
    float zoom;
    std::vector<int> minorRows, majorRows, plainRows;
  };
  const Case cases[] = {
      {1.0f, {20, 40, 80, 100}, {0, 60, 120}, {10, 30, 70}},
      {2.0f, {40, 80, 160, 200}, {0, 120}, {20, 60, 100}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.zoom);
    track->SetZoom(k.zoom);
    // Minor style 3 keeps the pen solid, so every minor pixel shows.
    track->DrawCurve(10, 4, 300, 240, 0, kStart, true, 4, 3, 2);
    const QImage img = Buffer();
    EXPECT_EQ(img.size(), QSize(300, 240));
    for (int c : {0, 75, 150, 225})
      EXPECT_EQ(pixels::At(img, c, 30), Q(kGrid)) << "major column " << c;
    for (int c : {15, 30, 45, 60, 90, 165, 240, 285})
      EXPECT_EQ(pixels::At(img, c, 30), Q(kMinor)) << "minor column " << c;
    for (int c : {10, 70, 74, 299})
      EXPECT_EQ(pixels::At(img, c, 30), Q(kBack)) << "plain column " << c;
    for (int r : k.minorRows)
      EXPECT_EQ(pixels::At(img, 5, r), Q(kMinor)) << "minor row " << r;
    for (int r : k.majorRows)
      EXPECT_EQ(pixels::At(img, 5, r), Q(kGrid)) << "major row " << r;
    for (int r : k.plainRows)
      EXPECT_EQ(pixels::At(img, 5, r), Q(kBack)) << "plain row " << r;
  }
}

TEST_F(TimeTrackDraw, TimeLabelsCarryTheDateWhereTheyShould) {
  struct Case {
    const char* name;
    int timeScale;
    bool historyView, print;
    int printHours;
    int row;  // k - 1
    QString text;
  };
  const Case cases[] = {
      {"short label", 10, false, false, 1, 1, QStringLiteral("00:10")},
      {"later short label", 10, false, false, 1, 9, QStringLiteral("01:30")},
      {"history view dates every label", 10, true, false, 1, 1,
       QStringLiteral("15/12/2026 00:10")},
      {"print: dated every 48 rows, at the day's turn", 30, false, true, 24, 48,
       QStringLiteral("16/12/2026 00:00")},
      {"print: row before", 30, false, true, 24, 47, QStringLiteral("23:30")},
      {"print: row after", 30, false, true, 24, 49, QStringLiteral("00:30")},
      {"print: two days on", 30, false, true, 24, 96, QStringLiteral("17/12/2026 00:00")},
      {"print: every 6 hours", 10, false, true, 6, 36, QStringLiteral("15/12/2026 06:00")},
      {"print: scale above 60, every 4 hours", 120, false, true, 4, 2,
       QStringLiteral("15/12/2026 04:00")},
      {"print: scale above 60, between", 120, false, true, 4, 1, QStringLiteral("02:00")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Track t(host.get());
    t.SetBrushColor(kBack);
    t.SetGridColorThickness(kGrid, 1, kMinor);
    t.SetLabels(track->BaseFont(), track->CommentFont(), track->ValueFont(),
                track->CurveTextFont());
    t.SetHistoryView(k.historyView);
    if (k.print)
      t.Print_rePaint();  // print mode from here on
    t.SetPrintDateHours(k.printHours);
    t.DrawCurve(k.timeScale, 0, 200, (k.row + 2) * 60, 0, kStart, false, 0, 3, 0);
    const int top = k.row * 60 - TextHeight() - 2;
    const QImage band =
        t.BackBuffer().copy(0, top, 200, TextHeight()).convertToFormat(QImage::Format_RGB32);
    const QImage want = LabelBand(200, top, k.text);
    if (band != want) {
      band.save(testenv::ArtefactPath("band_got.png"));
      want.save(testenv::ArtefactPath("band_want.png"));
    }
    EXPECT_TRUE(band == want);
  }
}

TEST_F(TimeTrackDraw, SegmentsAndWrapTrace) {
  Add(Curve{});
  Plain(200, 600);
  Xy(25, 0);
  Xy(75, 600);
  const QRect box = pixels::BoundingBox(Buffer(), Q(kRed));
  EXPECT_EQ(box, QRect(QPoint(50, 0), QPoint(149, 59)));
  // Beyond the scale maximum the curve leaves the track and returns from the
  // left as a dotted trace at x - Width.
  Xy(120, 1200);
  Xy(150, 1800);
  const QImage img = Buffer();
  const QRect trace = pixels::BoundingBox(img.copy(0, 121, 200, 59), Q(kRed));
  ASSERT_FALSE(trace.isNull());
  EXPECT_NEAR(trace.left(), 40, 4);
  EXPECT_NEAR(trace.right(), 100, 4);
  const int dots = pixels::Count(img, Q(kRed), QRect(0, 121, 200, 59));
  EXPECT_LT(dots, 59);  // dotted, not solid
  // A rebuilt picture draws the trace again, where the curve left the track.
  track->SetRebuildScale(true);
  track->Paint();
  const QRect rebuilt = pixels::BoundingBox(Buffer().copy(0, 121, 200, 59), Q(kRed));
  ASSERT_FALSE(rebuilt.isNull());
  EXPECT_NEAR(rebuilt.left(), 40, 4);
  EXPECT_NEAR(rebuilt.right(), 100, 4);
}

TEST_F(TimeTrackDraw, ShadingBetweenTwoCurves) {
  struct Case {
    int style;
    bool upper, lower;  // curve 0 left of curve 1 above the crossing
  };
  const Case cases[] = {{6, true, true}, {7, true, false}, {8, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    TearDown();
    SetUp();
    Curve a;
    a.style = k.style;
    a.hatchStyle = platform::bsHorizontal;
    Add(a);
    Curve b;
    b.id = 2;
    b.color = kBlue;
    Add(b);
    Plain(200, 300);
    Crossing();
    EXPECT_TRUE(track->FullRedrawPending());
    track->SetRebuildScale(true);
    track->Paint();
    EXPECT_FALSE(track->RebuildScale());
    EXPECT_FALSE(track->FullRedrawPending());
    const QImage img = Buffer();
    const int up = pixels::Count(img, Q(kHatch), QRect(0, 1, 200, 95));
    const int down = pixels::Count(img, Q(kHatch), QRect(0, 105, 200, 95));
    EXPECT_EQ(up > 200, k.upper) << up;
    EXPECT_EQ(down > 200, k.lower) << down;
    EXPECT_EQ(pixels::Count(img, Q(kHatch), QRect(0, 201, 200, 99)), 0);
    // The hatch leaves its gaps: only every eighth row is painted.
    for (int y = 0; y < img.height(); ++y) {
      if (y % 8 != 0) {
        ASSERT_EQ(pixels::Count(img, Q(kHatch), QRect(0, y, 200, 1)), 0) << y;
      }
    }
    // Curve 1 is drawn in its own colour again after the shading.
    EXPECT_GT(pixels::Count(img, Q(kBlue)), 150);
    if (k.style == 6)
      pixels::SaveArtefact(img, QStringLiteral("timetrack_shading"));
  }
}

TEST_F(TimeTrackDraw, FillToTheLeftEdgeOnlyForTheFirstFillCurve) {
  Curve a;
  a.style = 5;
  Add(a);
  Curve b;
  b.id = 2;
  b.color = kBlue;
  b.style = 5;
  b.hatchColor = kTeal;
  Add(b);
  Plain(200, 300);
  for (int i = 0; i <= 20; ++i) {
    Xy(50, i * 100, 1);
    Xy(75, i * 100, 2);
  }
  track->SetRebuildScale(true);
  track->Paint();
  const QImage img = Buffer();
  // Solid fill of columns 0..99 between rows 0 and 200, less the grid rows
  // are painted over too.
  EXPECT_GT(pixels::Count(img, Q(kHatch), QRect(0, 1, 100, 199)), 95 * 195);
  EXPECT_EQ(pixels::Count(img, Q(kHatch), QRect(101, 0, 99, 300)), 0);
  EXPECT_EQ(pixels::Count(img, Q(kTeal)), 0);
  // The curve-scale rebuild fills the same way.
  track->SetRebuildCurveScale(true);
  track->Paint();
  EXPECT_GT(pixels::Count(Buffer(), Q(kHatch), QRect(0, 1, 100, 199)), 95 * 195);
}

TEST_F(TimeTrackDraw, ReadOutAtTheMouse) {
  Curve a;
  a.precision = true;
  a.decimals = 2;
  Add(a);
  Curve b;
  b.id = 2;
  b.color = kBlue;
  b.title = QStringLiteral("WOB");
  b.unit = QStringLiteral("t");
  Add(b);
  Curve text;
  text.id = 3;
  text.type = 1;
  Add(text);
  Plain(300, 600);
  Xy(50, 0, 1);
  Xy(60, 600, 1);
  Xy(0.1f, 0, 2);
  Xy(0.3f, 300, 2);
  track->SetXYTextCurve(1, "Drilling", 600, 3, "", kStart + 600, false);

  track->ShowValues(100, 20, 0);
  ASSERT_TRUE(track->TimeLabel()->isVisible() || !host->isVisible());
  EXPECT_EQ(track->TimeLabel()->text(),
            QStringLiteral("  ") + QString::fromStdString(GetDateFromEpic(kStart + 200)) +
                QStringLiteral("  "));
  const Track::CurveObj& c1 = *track->CurveList()[0];
  const Track::CurveObj& c2 = *track->CurveList()[1];
  const Track::CurveObj& c3 = *track->CurveList()[2];
  EXPECT_EQ(c1.ValueLabel->text(), QStringLiteral("  ROP : 60.00 [m/h]  "));
  EXPECT_EQ(c2.ValueLabel->text(), QStringLiteral("  WOB : 0.3 [m/h]  "));
  EXPECT_FALSE(c1.ValueLabel->isHidden());
  EXPECT_TRUE(c3.ValueLabel->isHidden());  // text curves of type 1 have no read-out
  EXPECT_FALSE(track->ReadoutLine()->isHidden());
  EXPECT_EQ(track->ReadoutLine()->geometry(), QRect(10, 20 + 20 + 3, 300, 1));
  EXPECT_EQ(panel->width(), track->ValuesWidth());
  EXPECT_FALSE(panel->isHidden());

  // Below curve 2's last point its label hides.
  track->ShowValues(100, 45, 0);
  EXPECT_TRUE(c2.ValueLabel->isHidden());
  EXPECT_FALSE(c1.ValueLabel->isHidden());

  // Near the right edge the panel flips to the left of the mouse.
  struct Flip {
    int x, panelLeft;
  };
  for (Flip f : {Flip{190, 10 + 190}, Flip{200, 10 + 100}, Flip{50, 10 + 50}}) {
    track->ShowValues(f.x, 20, 0);
    EXPECT_EQ(panel->x(), f.panelLeft) << f.x;
    EXPECT_EQ(panel->y(), 20 + 20 + 9);
  }
  track->HideValues();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_TRUE(track->ReadoutLine()->isHidden());

  // The time under the mouse follows the vertical zoom.
  track->SetZoom(2);
  track->ShowValues(100, 40, 0);
  EXPECT_EQ(track->TimeLabel()->text(),
            QStringLiteral("  ") + QString::fromStdString(GetDateFromEpic(kStart + 200)) +
                QStringLiteral("  "));
}

TEST_F(TimeTrackDraw, ScaleRebuildsPlacePointsAnew) {
  Add(Curve{});
  Plain(200, 600);
  Xy(50, 0);
  Xy(50, 600);
  track->AddComment(600, "Trip out", kStart + 600);
  auto& pts = track->CurveList()[0]->Points;
  ASSERT_EQ(pts[1].Y, 60);

  // Zoom 2: row 60 becomes row 120.
  track->SetZoom(2);
  track->SetRebuildScale(true);
  track->Paint();
  EXPECT_EQ(pts[1].Y, 120);
  EXPECT_EQ(track->CommentList()[0].Y, 120);
  EXPECT_EQ(pixels::BoundingBox(Buffer(), Q(kRed)).bottom(), 119);
  EXPECT_FALSE(track->ZoomFrame()->isHidden());

  // A coarser time scale: row 120 becomes row 40.
  track->SetTimeScale(30);
  track->SetRebuildScale(true);
  track->Paint();
  EXPECT_EQ(pts[1].Y, 40);

  // The start moved back 12 hours: positions grow, times stay.
  track->SetZoom(1);
  track->SetTimeScale(10);
  track->SetStartTime(track->StartTime() - 43200);
  track->SetRebuildScale(true);
  track->Paint();
  EXPECT_EQ(pts[1].Position, 43800);
  EXPECT_EQ(pts[1].Time, kStart + 600);
  EXPECT_EQ(pts[1].Y, 4380);
  EXPECT_EQ(track->CommentList()[0].Position, 43800);
  EXPECT_TRUE(track->ZoomFrame()->isHidden());
}

TEST_F(TimeTrackDraw, CurveScaleRebuildMovesColumns) {
  Add(Curve{});
  Curve r;
  r.id = 2;
  r.color = kBlue;
  r.reversed = true;
  Add(r);
  Plain(200, 600);
  Xy(50, 0, 1);
  Xy(50, 600, 1);
  Xy(50, 0, 2);
  Xy(50, 600, 2);
  auto& c1 = *track->CurveList()[0];
  auto& c2 = *track->CurveList()[1];
  ASSERT_EQ(c1.Points[0].X, 100);
  ASSERT_EQ(c1.WrapPoints[0].X, -100);
  const int reversedWrap = c2.WrapPoints[0].X;
  track->Modify_Curve(1, 0, 200, kRed, 1, "ROP", false, 0, false, false, 0, 0, 0, false, -1, -1);
  track->Modify_Curve(2, 0, 200, kBlue, 1, "ROP", false, 0, true, false, 0, 0, 0, false, -1, -1);
  track->SetRebuildCurveScale(true);
  track->Paint();
  EXPECT_FALSE(track->RebuildCurveScale());
  EXPECT_EQ(c1.Points[0].X, 50);
  EXPECT_EQ(c1.WrapPoints[0].X, -150);
  EXPECT_EQ(c2.Points[0].X, 150);
  EXPECT_EQ(c2.WrapPoints[0].X, reversedWrap);  // reversed curves keep theirs
  EXPECT_EQ(pixels::BoundingBox(Buffer(), Q(kRed)), QRect(QPoint(50, 0), QPoint(50, 59)));
}

TEST_F(TimeTrackDraw, HistogramStepsAtThePreviousColumn) {
  Curve h;
  h.histogram = true;
  Add(h);
  Plain(200, 300);
  Xy(25, 0);
  Xy(75, 600);
  track->SetRebuildScale(true);
  track->Paint();
  const QImage img = Buffer();
  // Vertical step at column 50 from row 0 to 60, then across to column 150.
  EXPECT_EQ(pixels::Count(img, Q(kRed), QRect(50, 1, 1, 58)), 58);
  EXPECT_EQ(pixels::Count(img, Q(kRed), QRect(51, 60, 98, 1)), 98);
  EXPECT_EQ(pixels::Count(img, Q(kRed), QRect(60, 10, 80, 40)), 0);
  // After a zoom rebuild the next bar steps down from the rebuilt row, not
  // from the row the last bar had before.
  track->SetZoom(2);
  track->SetRebuildScale(true);
  track->Paint();
  Xy(25, 1200);
  const QImage zoomed = Buffer();
  EXPECT_EQ(pixels::At(zoomed, 150, 180), Q(kRed));
  EXPECT_NE(pixels::At(zoomed, 150, 90), Q(kRed));
}

TEST_F(TimeTrackDraw, HistoryScreenShowsOneWeek) {
  track->SetHistoryScreen(true);
  Add(Curve{});
  track->DrawCurve(10, 0, 8, 500, 1, kStart, true, 0, 3, 0);
  Xy(50, 600);
  EXPECT_EQ(track->height(), 500);  // no growth before real time
  track->AddComment(600, "in the week", kStart + 600);
  track->AddComment(700, "after the week", kStart + 604800 + 100);
  track->SetRebuildScale(true);
  track->Paint();
  // The week's rows run down to its data's last time (a major row past it),
  // not to a week's end the data never reached.
  EXPECT_EQ(track->height(), 60 + 60);
  EXPECT_EQ(track->BackBuffer().height(), 60 + 60);
  // A week of rows is kept at 8 bits a pixel, its colours exact in the table.
  EXPECT_EQ(track->BackBuffer().format(), QImage::Format_Indexed8);
  EXPECT_EQ(track->EndTime(), kStart + 604800);
  EXPECT_EQ(track->CommentList()[1].Position, 604900);
}

TEST_F(TimeTrackDraw, OddSettingsNeverHang) {
  struct Case {
    const char* name;
    int timeScale, verticalLines, minorLines, hMinorLines;
    float zoom;
    bool log;
    float logMin, logMax;
  };
  const Case cases[] = {
      {"time scale 0", 0, 4, 2, 2, 1, false, 0, 0},
      {"no vertical lines", 10, 0, 4, 2, 1, false, 0, 0},
      {"minor -1", 10, 4, -1, -1, 1, false, 0, 0},
      {"more lines than pixels", 10, 500, 3, 3, 1, false, 0, 0},
      {"zoom 0", 10, 4, 2, 2, 0, false, 0, 0},
      {"log minimum 0", 10, 4, 2, 2, 1, true, 0, 1000},
      {"log full range", 10, 4, 2, 2, 1, true, 1e-6f, 3e9f},
      {"minor step below a pixel", 10, 4, 2, 100000, 1, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Track t(host.get());
    t.SetZoom(k.zoom);
    t.Print_rePaint();  // print mode from here on
    t.SetLogAndMin_MaxValue(k.log, k.logMin, k.logMax);
    t.InitializeCurvesList(1, 0, 100, kRed, 1, "c", "u", false, 0, false, -1, -1, false, 0, true,
                           false, false, false, 0, 0, 0, 0);
    t.DrawCurve(k.timeScale, k.verticalLines, 300, 400, 1, kStart, false, k.minorLines, 0,
                k.hMinorLines);
    t.SetXY(1e30f, 600, 1, "u", kStart + 600, false);
    t.SetXY(std::numeric_limits<float>::quiet_NaN(), 1200, 1, "u", kStart + 1200, false);
    t.SetRebuildScale(true);
    t.Paint();
    EXPECT_EQ(t.BackBuffer().size(), QSize(300, t.height()));
  }
}

TEST_F(TimeTrackDraw, PrintRepaintKeepsPrintRules) {
  Add(Curve{});
  track->hide();
  Plain(200, 300);
  Xy(25, 0);
  Xy(75, 600);
  track->AddComment(1200, "Casing", kStart + 1200);
  // The print program scales the track and asks for a rebuild.
  track->Data().CommentList[0].Time = kStart + 99999;  // print places comments by position
  track->SetZoom(2);
  track->resize(200, 600);
  track->SetRebuildScale(true);
  track->Print_rePaint();
  EXPECT_TRUE(track->PrintMode());
  EXPECT_FALSE(track->RebuildScale());
  EXPECT_EQ(track->BackBuffer().size(), QSize(200, 600));
  EXPECT_EQ(track->CommentList()[0].Y, 240);
  EXPECT_EQ(pixels::BoundingBox(Buffer(), Q(kRed)), QRect(QPoint(50, 0), QPoint(149, 119)));
  EXPECT_GT(pixels::Count(Buffer(), Q(kComment), QRect(0, 240, 200, 20)), 0);
  pixels::SaveArtefact(Buffer(), QStringLiteral("timetrack_print"));
  track->SetRebuildScale(true);
  track->Paint();
  EXPECT_TRUE(track->PrintMode());
}

TEST_F(TimeTrackDraw, EditorSettingsWaitForTheRebuild) {
  track->DrawCurve(10, 4, 200, 300, 0, kStart, false, 0, 3, 0);
  const QImage before = Buffer();
  track->SetGridSettings(30, 2, false, 1, 0, 3);
  platform::TFont base = track->BaseFont();
  base.Color = kPurple;
  track->SetBaseFont(base);
  track->SetGridColorThickness(kBlue, 1, kTeal);
  EXPECT_EQ(Buffer(), before);  // kept, nothing drawn yet
  EXPECT_EQ(track->TimeScale(), 30);
  EXPECT_EQ(track->VerticalLines(), 2);
  EXPECT_EQ(track->BaseFont().Color, kPurple);
  track->resize(240, 400);  // the editor resized the preview
  track->SetRebuildScale(true);
  track->Paint();
  const QImage img = Buffer();
  EXPECT_EQ(img.size(), QSize(240, 400));
  EXPECT_EQ(pixels::At(img, 120, 30), Q(kBlue));   // two columns now
  EXPECT_EQ(pixels::At(img, 60, 30), Q(kTeal));    // one minor line between
  EXPECT_EQ(pixels::Count(img, Q(kGrid)), 0);
  EXPECT_GT(pixels::Count(img, Q(kPurple)), 20);   // labels in the new font colour
}

TEST_F(TimeTrackDraw, WidgetShowsTheBackBuffer) {
  Curve a;
  a.style = 6;
  a.hatchStyle = platform::bsDiagCross;
  Add(a);
  Curve b;
  b.id = 2;
  b.color = kBlue;
  Add(b);
  track->DrawCurve(10, 4, 200, 300, 2, kStart, false, 2, 1, 2);
  Crossing();
  track->AddComment(300, "Connection", kStart + 300);
  track->SetRebuildScale(true);
  const QImage shown = track->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(track->RebuildScale());  // the paint ran the rebuild
  EXPECT_EQ(shown, track->BackBuffer().convertToFormat(QImage::Format_RGB32));
}

TEST_F(TimeTrackDraw, LiveTrackPicture) {
  host->resize(700, 1000);
  Curve rop;
  rop.style = 6;
  rop.hatchStyle = platform::bsFDiagonal;
  rop.thickness = 2;
  Add(rop);
  Curve wob;
  wob.id = 2;
  wob.color = kBlue;
  wob.title = QStringLiteral("WOB");
  Add(wob);
  Curve rpm;
  rpm.id = 3;
  rpm.color = kPurple;
  rpm.style = 1;
  rpm.thickness = 2;
  rpm.title = QStringLiteral("RPM");
  rpm.max = 200;
  Add(rpm);
  Curve act;
  act.id = 4;
  act.color = kTeal;
  act.type = 1;
  act.title = QStringLiteral("Activity");
  Add(act);
  track->DrawCurve(10, 4, 400, 900, 4, kStart, false, 4, 1, 2);
  for (int s = 0; s <= 8000; s += 20) {
    const float a = float(s) / 1000.0f;
    track->SetXY(50 + 30 * std::sin(a), s, 1, "m/h", kStart + s, false);
    track->SetXY(50 + 25 * std::cos(a * 1.3f), s, 2, "t", kStart + s, false);
    track->SetXY(120 + 60 * std::sin(a * 2.1f) + (s > 6000 ? 100 : 0), s, 3, "rpm", kStart + s,
                 false);
    track->SetXYTextCurve(s < 3000 ? 1 : 2, s < 3000 ? "Drilling" : "Reaming", s, 4, "",
                          kStart + s, false);
  }
  track->AddComment(1500, "Bit change", kStart + 1500);
  track->AddComment(5200, "Survey taken", kStart + 5200);
  track->SetRebuildScale(true);
  track->Paint();
  const QImage img = Buffer();
  EXPECT_GT(pixels::Count(img, Q(kHatch)), 500);
  EXPECT_GT(pixels::Count(img, Q(kComment)), 20);
  EXPECT_GT(pixels::Count(img, Q(kPurple)), 200);
  EXPECT_GT(pixels::Count(img, Q(kTeal)), 20);
  track->ShowValues(150, 400, 0);
  pixels::SaveArtefact(img, QStringLiteral("timetrack_live"));
  pixels::SaveArtefact(host->grab().toImage(), QStringLiteral("timetrack_live_window"));
}

} // namespace

// A track laid out again (a rebuild lays it out first) draws its layout as
// asked, whatever changed or was drawn since the last one: a layout the
// picture already holds, with nothing drawn since, is kept as it is. Each
// case against a track laid out once with the same settings.
TEST_F(TimeTrackDraw, ALayoutDrawnAgainIsTheLayoutAsked) {
  struct Layout {
    int scale = 10, lines = 4, w = 300, h = 700;
    int64_t start = kStart;
    bool hide = false;
    int minor = 4, minorStyle = 1, hMinor = 2;
  };
  auto layOut = [](Track& t, const Layout& p) {
    t.DrawCurve(p.scale, p.lines, p.w, p.h, 1, p.start, p.hide, p.minor, p.minorStyle, p.hMinor);
  };
  auto make = [&] {
    auto t = std::make_unique<Track>(host.get());
    StyleTrack(*t);
    t->InitializeCurvesList(1, 0, 100, kRed, 1, "c", "u", false, 0, false, -1, -1, false, 0, true,
                            false, false, false, 0, 0, 0, 0);
    return t;
  };
  auto samples = [](Track& t, int to, bool drawn) {
    std::vector<Track::Sample> run;
    for (int s = 0; s <= to; s += 10)
      run.push_back({50 + 40 * std::sin(s / 700.0f), s, kStart + s});
    if (!drawn) {
      t.AppendSamples(1, run, "u", false);
      return;
    }
    for (const Track::Sample& s : run)
      t.SetXY(s.value, s.position, 1, "u", s.time, false);
  };
  using Change = std::function<void(Track&, Layout&)>;
  const Change none = [](Track&, Layout&) {};
  platform::TFont bigger = track->BaseFont();
  bigger.Size += 3;
  const struct {
    const char* name;
    Change settings;  // on both tracks, before the layout compared
    Change drawing;   // on the track laid out again only, between its layouts
  } cases[] = {
      {"nothing", none, none},
      {"width", [](Track&, Layout& p) { p.w = 320; }, none},
      {"height", [](Track&, Layout& p) { p.h = 900; }, none},
      {"time scale", [](Track&, Layout& p) { p.scale = 5; }, none},
      {"vertical lines", [](Track&, Layout& p) { p.lines = 5; }, none},
      {"minor lines", [](Track&, Layout& p) { p.minor = 2; }, none},
      {"minor style", [](Track&, Layout& p) { p.minorStyle = 2; }, none},
      {"minor rows", [](Track&, Layout& p) { p.hMinor = 3; }, none},
      {"labels hidden", [](Track&, Layout& p) { p.hide = true; }, none},
      {"start time", [](Track&, Layout& p) { p.start += 3600; }, none},
      {"zoom", [](Track& t, Layout&) { t.SetZoom(2); }, none},
      {"horizontal zoom", [](Track& t, Layout&) { t.SetXZoom(2); }, none},
      {"log scale", [](Track& t, Layout&) { t.SetLogAndMin_MaxValue(true, 1, 1000); }, none},
      {"background", [](Track& t, Layout&) { t.SetBrushColor(kPurple); }, none},
      {"grid colours", [](Track& t, Layout&) { t.SetGridColorThickness(kBlue, 2, kTeal); }, none},
      {"label font", [&](Track& t, Layout&) { t.SetBaseFont(bigger); }, none},
      {"history view", [](Track& t, Layout&) { t.SetHistoryView(true); }, none},
      {"kept seconds", [](Track& t, Layout&) { t.SetKeptSeconds(3600); }, none},
      {"samples drawn", none, [&](Track& t, Layout&) { samples(t, 3000, true); }},
      {"a comment", none, [](Track& t, Layout&) { t.AddComment(600, "Connection", kStart + 600); }},
      {"a text sample",
       none, [](Track& t, Layout&) { t.SetXYTextCurve(5, "five", 300, 1, "u", kStart + 300, false); }},
      {"the grid frame", none, [](Track& t, Layout&) { t.DrawGrid(); }},
      {"a curve redrawn", none,
       [&](Track& t, Layout&) {
         samples(t, 3000, false);
         t.RedrawGraph_ScaleChanged(t.CurveList()[0].get(), 1, kRed, 0, true);
       }},
      // Kept undrawn, the samples let the track grow: its layout at the
      // grown height is the one asked for next.
      {"grown by samples kept undrawn", none,
       [&](Track& t, Layout& p) {
         samples(t, 9000, false);
         p.h = t.height();
       }},
      // The labels of the rows grown into meet the lines there; growth
      // draws them in the order of a layout drawn at once.
      {"narrow, grown by samples kept undrawn", none,
       [&](Track& t, Layout& p) {
         p.w = 120;
         layOut(t, p);
         samples(t, 9000, false);
         p.h = t.height();
       }},
      {"thick lines, grown by samples kept undrawn",
       [](Track& t, Layout&) { t.SetGridColorThickness(kGrid, 6, kMinor); },
       [&](Track& t, Layout& p) {
         t.SetGridColorThickness(kGrid, 6, kMinor);
         layOut(t, p);
         samples(t, 9000, false);
         p.h = t.height();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto again = make();
    Layout p;
    layOut(*again, p);
    c.drawing(*again, p);
    c.settings(*again, p);
    layOut(*again, p);
    auto once = make();
    Layout settingsOnly;
    c.settings(*once, settingsOnly);
    layOut(*once, p);
    ASSERT_EQ(again->height(), once->height());
    const QImage a = again->BackBuffer().copy(), b = once->BackBuffer().copy();
    if (a != b) {
      a.save(testenv::ArtefactPath(QStringLiteral("layout_again.png")));
      b.save(testenv::ArtefactPath(QStringLiteral("layout_once.png")));
    }
    EXPECT_TRUE(a == b);
  }
}

// Live samples grow a track's picture by its new rows only; what growth
// draws is what the layout at the grown height draws at once, where a new
// row's time label meets a grid line too (a narrow track, long dated
// labels, a big font, thick lines). Every mix of the settings that decide
// where labels and lines lie, two growth steps each, against a track laid
// out once at the grown height.
TEST_F(TimeTrackDraw, GrowthDrawsTheRowsOfTheWholeLayout) {
  platform::TFont small = track->BaseFont();
  platform::TFont big = small;
  big.Size = 12;
  big.Bold = true;
  const int widths[] = {40, 70, 120, 300};
  const int scales[] = {1, 10};
  const platform::TFont* fonts[] = {&small, &big};
  const int lineCounts[] = {2, 4, 9};
  const int thicknesses[] = {1, 3};
  const bool histories[] = {false, true};
  // A first height whose next rows start just under a major row's label,
  // one that starts on a major row and one just past it.
  const int firstHeights[] = {412, 420, 421};
  auto make = [&](int thickness, const platform::TFont& font, bool history) {
    auto t = std::make_unique<Track>(host.get());
    StyleTrack(*t);
    t->SetGridColorThickness(kGrid, thickness, kMinor);
    t->SetBaseFont(font);
    t->SetHistoryView(history);
    t->InitializeCurvesList(1, 0, 100, kRed, 1, "c", "u", false, 0, false, -1, -1, false, 0, true,
                            false, false, false, 0, 0, 0, 0);
    return t;
  };
  int cases = 0, differing = 0;
  for (int w : widths)
    for (int scale : scales)
      for (const platform::TFont* font : fonts)
        for (int lines : lineCounts)
          for (int thickness : thicknesses)
            for (bool history : histories)
              for (int h0 : firstHeights) {
                const QString name = QStringLiteral("w %1 scale %2 font %3 lines %4 thick %5 "
                                                    "history %6 from %7")
                                         .arg(w)
                                         .arg(scale)
                                         .arg(font->Size)
                                         .arg(lines)
                                         .arg(thickness)
                                         .arg(history)
                                         .arg(h0);
                SCOPED_TRACE(name.toStdString());
                ++cases;
                auto grown = make(thickness, *font, history);
                grown->DrawCurve(scale, lines, w, h0, 1, kStart, false, 4, 1, 2);
                // Kept undrawn: only the grid is on the rows grown into.
                std::vector<Track::Sample> run;
                for (int row = 0; row <= h0 + 60; ++row)
                  run.push_back({50, row * scale, kStart + row * scale});
                grown->AppendSamples(1, run, "u", false);
                ASSERT_EQ(grown->height(), h0 + 600);
                auto once = make(thickness, *font, history);
                once->DrawCurve(scale, lines, w, grown->height(), 1, kStart, false, 4, 1, 2);
                const QImage a = grown->BackBuffer().copy(), b = once->BackBuffer().copy();
                if (a != b) {
                  if (differing++ == 0) {
                    a.save(testenv::ArtefactPath(QStringLiteral("grown_rows.png")));
                    b.save(testenv::ArtefactPath(QStringLiteral("whole_rows.png")));
                  }
                  QPoint at(-1, -1);
                  for (int y = 0; y < a.height() && at.y() < 0; ++y)
                    for (int x = 0; x < a.width(); ++x)
                      if (a.pixel(x, y) != b.pixel(x, y)) {
                        at = QPoint(x, y);
                        break;
                      }
                  ADD_FAILURE() << "grown rows differ first at " << at.x() << ", " << at.y();
                }
              }
  EXPECT_EQ(differing, 0) << "of " << cases;
}
