// Curves, samples, text samples, comments and growth of the time track.
#include "TrackRig.h"

#include <cmath>
#include <memory>
#include <vector>

#include <QLabel>

using namespace rig;
using Track = TGraphicControl2;

namespace {

class TimeTrackData : public TrackTest {};

TEST_F(TimeTrackData, RegistersCurvesWithLabelsInThePanel) {
  Curve a;
  a.title = QString(300, QLatin1Char('t'));
  Add(a);
  Curve b;
  b.id = 2;
  b.color = kBlue;
  b.style = 6;
  b.hatchStyle = 4;
  Add(b);
  ASSERT_EQ(track->CurveList().size(), 2u);
  const Track::CurveObj& c0 = *track->CurveList()[0];
  EXPECT_EQ(c0.CurveTitle.size(), 250);
  EXPECT_EQ(c0.Unit, QStringLiteral("m/h"));
  EXPECT_TRUE(c0.Points.empty());
  EXPECT_EQ(track->CurveList()[1]->Curve_Style, 6);
  EXPECT_EQ(track->CurveList()[1]->Hashering_Style, 4);
  // Time label and both value labels sit in the panel; its height is the
  // sum of the label heights.
  ASSERT_TRUE(track->TimeLabel());
  EXPECT_EQ(track->TimeLabel()->parentWidget(), panel);
  EXPECT_EQ(c0.ValueLabel->parentWidget(), panel);
  EXPECT_EQ(c0.ValueLabel->property("Tag").toInt(), 101);
  EXPECT_EQ(track->TimeLabel()->property("Tag").toInt(), 5);
  EXPECT_EQ(panel->height(), track->ValuesHeight());
  const int one = track->TimeLabel()->height();
  EXPECT_EQ(track->ValuesHeight(), 3 * one);
  // The print program keeps the panel's height.
  panel->resize(panel->width(), 7);
  Curve c;
  c.id = 3;
  c.keepHeaderHeight = true;
  Add(c);
  EXPECT_EQ(panel->height(), 7);
}

TEST_F(TimeTrackData, ModifyCurveChangesSettingsOnly) {
  Curve a;
  Add(a);
  Plain(200, 600);
  Xy(50, 0);
  track->Modify_Curve(1, 0, 200, kBlue, 3, QStringLiteral("WOB"), true, 2, true, true, 5, 2,
                      kPurple, true, 4, 5);
  track->Modify_Curve(99, 0, 1, kRed, 1, QStringLiteral("X"), false, 0, false, false, 0, 0, 0,
                      false, -1, -1);
  const Track::CurveObj& c = *track->CurveList()[0];
  EXPECT_EQ(c.max, 200);
  EXPECT_EQ(c.Color, kBlue);
  EXPECT_EQ(c.CurveTitle, QStringLiteral("WOB"));
  EXPECT_TRUE(c.IsReversed);
  EXPECT_EQ(c.Curve_Style, 5);
  EXPECT_EQ(c.YHistogramInterval, 5);
  EXPECT_EQ(c.Unit, QStringLiteral("m/h"));
  EXPECT_EQ(c.Points.size(), 1u);
}

TEST_F(TimeTrackData, ColumnMappingTable) {
  struct Case {
    const char* name;
    float min, max, value;
    bool reversed, log;
    int expected;
  };
  const Case cases[] = {
      {"linear middle", 0, 100, 50, false, false, 100},
      {"linear rounds", 0, 3, 1, false, false, 67},
      {"reversed", 0, 100, 25, true, false, 150},
      {"beyond max", 0, 100, 150, false, false, 300},
      {"min equals max", 10, 10, 12, false, false, 20},
      {"log decade", 1, 100, 10, false, true, 100},
      {"log zero", 1, 100, 0, false, true, 0},
      {"log zero reversed", 1, 100, -5, true, true, 200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Track t(host.get());
    t.DrawCurve(10, 4, 200, 100, 1, kStart, true, 0, 3, 0);
    if (k.log)
      t.SetLogAndMin_MaxValue(true, k.min, k.max);
    t.InitializeCurvesList(1, k.min, k.max, kRed, 1, "c", "u", false, 0, false, -1, -1,
                           k.reversed, 0, true, false, false, false, 0, 0, 0, 0);
    t.SetXY(k.value, 600, 1, "u", kStart + 600, true);
    ASSERT_EQ(t.CurveList()[0]->Points.size(), 1u);
    const auto& p = t.CurveList()[0]->Points[0];
    EXPECT_EQ(p.X, k.expected);
    EXPECT_EQ(p.Y, 60);
    EXPECT_EQ(t.CurveList()[0]->WrapPoints[0].X, k.expected - 200);
  }
}

TEST_F(TimeTrackData, LineSamplesKeepTimeOrder) {
  Add(Curve{});
  Plain(200, 600);
  Xy(10, 100);
  Xy(20, 200);
  ASSERT_EQ(track->LastPosition(), 200);
  const QImage before = Buffer();
  // Same time and an older time: nothing drawn or stored.
  track->SetXY(90, 300, 1, "x", kStart + 200, false);
  track->SetXY(90, 50, 1, "x", kStart + 50, false);
  EXPECT_EQ(track->CurveList()[0]->Points.size(), 2u);
  EXPECT_EQ(track->LastPosition(), 200);
  EXPECT_EQ(Buffer(), before);
  // An unknown curve id changes nothing either.
  track->SetXY(50, 400, 42, "x", kStart + 400, false);
  track->SetXYTextCurve(50, "a", 400, 42, "x", kStart + 400, false);
  EXPECT_EQ(track->LastPosition(), 200);
  EXPECT_EQ(Buffer(), before);
  // The first sample's unit replaced the registered one.
  track->SetXY(30, 10, 1, "ft/h", kStart + 1000, false);
  EXPECT_EQ(track->CurveList()[0]->Unit, QStringLiteral("m/h"));
}

TEST_F(TimeTrackData, FirstSampleTakesItsUnit) {
  Add(Curve{});
  Plain(200, 600);
  track->SetXY(10, 0, 1, "ft/h", kStart, false);
  EXPECT_EQ(track->CurveList()[0]->Unit, QStringLiteral("ft/h"));
  // No visible wrap line for the first sample: only the curve's own dot row.
  EXPECT_EQ(pixels::Count(Buffer(), Q(kRed)), 0);
}

TEST_F(TimeTrackData, HistogramBarsJoinByValueOrSpan) {
  struct Sample {
    float value;
    int position;
  };
  struct Case {
    const char* name;
    int xHist, yHist;
    std::vector<Sample> samples;
    std::vector<int> columns;   // stored X (200 px, 0..100)
    std::vector<int> spans;     // BarSpan after the last sample
  };
  const std::vector<Case> cases = {
      {"both disabled: every sample a new bar", -1, -1, {{10, 0}, {10.5f, 10}, {11, 20}},
       {20, 21, 22}, {0, 0, 0}},
      {"value interval 0: differences below 1 join", 0, -1, {{10, 0}, {10.9f, 10}, {12, 20}},
       {20, 20, 24}, {10, 0, 0}},
      {"span interval 25", -1, 25, {{10, 0}, {50, 10}, {60, 20}, {70, 30}},
       {20, 20, 20, 140}, {10, 20, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Track t(host.get());
    t.DrawCurve(10, 0, 200, 600, 1, kStart, true, 0, 3, 0);
    t.InitializeCurvesList(1, 0, 100, kRed, 1, "h", "u", false, 0, true, k.xHist, k.yHist, false,
                           0, true, false, false, false, 0, 0, 0, 0);
    for (const Sample& s : k.samples)
      t.SetXY(s.value, s.position, 1, "u", kStart + s.position, false);
    const auto& pts = t.CurveList()[0]->Points;
    ASSERT_EQ(pts.size(), k.columns.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_EQ(pts[i].X, k.columns[i]) << i;
      EXPECT_EQ(pts[i].BarSpan, k.spans[i]) << i;
    }
  }
  // Histograms take samples out of time order.
  Track t(host.get());
  t.DrawCurve(10, 0, 200, 600, 1, kStart, true, 0, 3, 0);
  t.InitializeCurvesList(1, 0, 100, kRed, 1, "h", "u", false, 0, true, -1, -1, false, 0, true,
                         false, false, false, 0, 0, 0, 0);
  t.SetXY(10, 100, 1, "u", kStart + 100, false);
  t.SetXY(20, 50, 1, "u", kStart + 50, false);
  EXPECT_EQ(t.CurveList()[0]->Points.size(), 2u);
}

// A history window's samples taken at once keep what the same samples
// taken one by one keep, and the rebuilt picture is the same: line,
// histogram, dashed and wrapping curves, samples out of time order, live
// growth and a history screen.
TEST_F(TimeTrackData, SamplesAtOnceKeepWhatSamplesOneByOneKeep) {
  struct Kind {
    const char* name;
    bool histogram;
    int style, thickness;
    bool historyScreen;
  } kinds[] = {{"2 px line", false, 0, 2, false},       {"1 px line", false, 0, 1, false},
               {"histogram", true, 0, 1, false},        {"dashed", false, 2, 2, false},
               {"history screen", false, 0, 2, true}};
  std::vector<Track::Sample> samples;
  for (int s = 0; s < 9000; s += 3) {
    const float v = 50 + 70 * std::sin(s / 500.0f) + float(s % 7);  // past both ends too
    samples.push_back({v, s, kStart + s});
  }
  samples.insert(samples.begin() + 40, {10, 60, kStart + 60});  // out of time order
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    auto make = [&] {
      auto t = std::make_unique<Track>(host.get());
      t->SetHistoryScreen(k.historyScreen);
      t->InitializeCurvesList(1, 0, 100, kRed, k.thickness, "c", "u", false, 0, k.histogram, -1,
                              5, false, 0, false, false, false, false, 0, k.style, 0, 0);
      t->DrawCurve(10, 4, 200, 300, 1, kStart, false, 2, 1, 2);
      return t;
    };
    auto one = make(), all = make();
    for (const Track::Sample& s : samples)
      one->SetXY(s.value, s.position, 1, "m/h", s.time, false);
    all->AppendSamples(1, samples, "m/h", false);
    const auto& a = one->CurveList()[0];
    const auto& b = all->CurveList()[0];
    EXPECT_EQ(b->Unit, a->Unit);
    ASSERT_EQ(b->Points.size(), a->Points.size());
    for (size_t i = 0; i < a->Points.size(); ++i) {
      const auto &p = a->Points[i], &q = b->Points[i];
      ASSERT_TRUE(p.X == q.X && p.Y == q.Y && p.Value == q.Value && p.Position == q.Position &&
                  p.Time == q.Time && p.BarSpan == q.BarSpan)
          << i;
    }
    ASSERT_EQ(b->WrapPoints.size(), a->WrapPoints.size());
    for (size_t i = 0; i < a->WrapPoints.size(); ++i)
      ASSERT_TRUE(a->WrapPoints[i].X == b->WrapPoints[i].X && a->WrapPoints[i].Y == b->WrapPoints[i].Y)
          << i;
    EXPECT_EQ(all->height(), one->height());
    EXPECT_EQ(all->LastPosition(), one->LastPosition());
    for (Track* t : {one.get(), all.get()}) {
      t->SetRebuildScale(true);
      t->Paint();
    }
    EXPECT_TRUE(all->BackBuffer() == one->BackBuffer());
  }
}

TEST_F(TimeTrackData, TextCurvesLabelOnChange) {
  Curve byValue;
  byValue.type = 1;
  byValue.color = kRed;
  Add(byValue);
  Curve byText;
  byText.id = 2;
  byText.type = 2;
  byText.color = kBlue;
  byText.precision = true;
  byText.decimals = 1;
  Add(byText);
  Plain(300, 600);
  for (int i = 0; i < 4; ++i)
    track->SetXYTextCurve(3, "Drilling", i * 60, 1, "", kStart + i * 60, false);
  const int once = pixels::Count(Buffer(), Q(kRed));
  EXPECT_GT(once, 0);
  track->SetXYTextCurve(3, "Drilling", 600, 1, "", kStart + 600, false);
  EXPECT_EQ(pixels::Count(Buffer(), Q(kRed)), once);
  EXPECT_EQ(track->CurveList()[0]->Points.size(), 5u);
  track->SetXYTextCurve(4, "Tripping", 900, 1, "", kStart + 900, false);
  EXPECT_GT(pixels::Count(Buffer(), Q(kRed)), once);
  // Type 2 formats the value with its precision and compares the texts.
  track->SetXYTextCurve(2.04f, "ignored", 0, 2, "", kStart, false);
  track->SetXYTextCurve(2.01f, "ignored", 60, 2, "", kStart + 60, false);
  const auto& texts = track->CurveList()[1]->Texts;
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], QStringLiteral("2.0"));
  EXPECT_EQ(texts[1], QStringLiteral("2.0"));
  const QRect labels = pixels::BoundingBox(Buffer(), Q(kBlue));
  EXPECT_LT(labels.bottom(), 6 + 20);  // only the row-0 label was drawn
  EXPECT_LE(labels.right(), 300 - 20);
}

TEST_F(TimeTrackData, TextDistanceSpacesLabels) {
  Curve c;
  c.type = 2;
  c.textDistance = 100;
  Add(c);
  Plain(300, 600);
  const int positions[] = {0, 50, 99, 100, 150, 260};
  for (int p : positions)
    track->SetXYTextCurve(1, QString::number(p), p, 1, "", kStart + p, false);
  std::vector<int> labelPositions;
  for (const auto& p : track->CurveList()[0]->Points)
    labelPositions.push_back(p.LabelPosition);
  EXPECT_EQ(labelPositions, (std::vector<int>{0, 0, 0, 100, 100, 260}));
}

TEST_F(TimeTrackData, CommentsSkipRepeats) {
  Plain(300, 600);
  track->AddComment(60, "Bit change", kStart + 60);
  track->AddComment(120, "Bit change", kStart + 120);   // same text as the last
  track->AddComment(120, "Survey", kStart + 120);
  track->AddComment(60, "Bit change", kStart + 60);     // same position and text
  track->AddComment(300, "Bit change", kStart + 300);
  ASSERT_EQ(track->CommentList().size(), 3u);
  EXPECT_EQ(track->CommentList()[2].Position, 300);
  const auto& m = track->CommentList()[0];
  EXPECT_EQ(m.Y, 6);
  // Centred across the track.
  const QRect box = pixels::BoundingBox(Buffer(), Q(kComment));
  ASSERT_FALSE(box.isNull());
  EXPECT_NEAR((box.left() + box.right()) / 2.0, 150, 6);
}

TEST_F(TimeTrackData, GrowthRules) {
  struct Case {
    const char* name;
    bool noGrow, historyScreen, realTime;
    int position;
    int height;
  };
  // Row = position / 10 at zoom 1.
  const Case cases[] = {
      {"near the bottom grows", false, false, false, 2500, 800},
      {"far from the bottom", false, false, false, 1900, 500},
      {"scrolled back", true, false, false, 2500, 500},
      {"history before real time", false, true, false, 2500, 500},
      {"history in real time", false, true, true, 2500, 800},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Track t(host.get());
    t.SetHistoryScreen(k.historyScreen);
    t.SetRealTimeStarted(k.realTime);
    t.InitializeCurvesList(1, 0, 100, kRed, 1, "c", "u", false, 0, false, -1, -1, false, 0, true,
                           false, false, false, 0, 0, 0, 0);
    t.DrawCurve(10, 0, 50, 500, 1, kStart, true, 0, 3, 0);
    t.SetXY(10, k.position, 1, "u", kStart + k.position, k.noGrow);
    EXPECT_EQ(t.height(), k.height);
    EXPECT_EQ(t.BackBuffer().height(), k.height);
    // Growth keeps what was drawn and grids the new rows itself.
    EXPECT_FALSE(t.RebuildScale());
  }
  // Text samples grow the same way up to the cap.
  Track t(host.get());
  t.InitializeCurvesList(1, 0, 100, kRed, 1, "c", "u", false, 0, false, -1, -1, false, 2, true,
                         false, false, false, 0, 0, 0, 0);
  t.DrawCurve(10, 0, 10, Track::kMaxHeight - 100, 1, kStart, true, 0, 3, 0);
  const int last = (Track::kMaxHeight - 350) * 10;
  t.SetXYTextCurve(1, "a", last, 1, "u", kStart + last, false);
  EXPECT_EQ(t.height(), Track::kMaxHeight);
  EXPECT_EQ(t.CurveList()[0]->Points.size(), 1u);
}

// A grown track holds the picture that a track laid out at the grown height
// from the start draws: grid, patterned minor lines, labels and curves.
TEST_F(TimeTrackData, GrownPictureMatchesALaidOutOne) {
  auto feed = [](Track& t) {
    t.InitializeCurvesList(1, 0, 100, kRed, 1, "c", "u", false, 0, false, -1, -1, false, 0, true,
                           false, false, false, 0, 0, 0, 0);
    t.InitializeCurvesList(2, 0, 100, kBlue, 2, "d", "u", false, 0, false, -1, -1, false, 0,
                           true, false, false, false, 0, 0, 0, 0);
  };
  Track grown(host.get()), laidOut(host.get());
  for (Track* t : {&grown, &laidOut}) {
    t->SetBrushColor(kBack);
    t->SetGridColorThickness(kGrid, 1, kMinor);
    t->SetLabels(track->BaseFont(), track->CommentFont(), track->ValueFont(),
                 track->CurveTextFont());
    feed(*t);
  }
  grown.DrawCurve(10, 4, 200, 500, 2, kStart, false, 4, 1, 2);
  laidOut.DrawCurve(10, 4, 200, 1400, 2, kStart, false, 4, 1, 2);
  for (int s = 0; s <= 11000; s += 10)
    for (Track* t : {&grown, &laidOut}) {
      t->SetXY(50 + 40 * std::sin(s / 700.0), s, 1, "u", kStart + s, false);
      t->SetXY(50 + 40 * std::cos(s / 500.0), s, 2, "u", kStart + s, false);
    }
  ASSERT_EQ(grown.height(), 1400);  // 500, then three steps of 300
  EXPECT_FALSE(grown.RebuildScale());
  const QImage a = grown.BackBuffer().convertToFormat(QImage::Format_RGB32);
  const QImage b = laidOut.BackBuffer().convertToFormat(QImage::Format_RGB32);
  if (a != b) {
    a.save(testenv::ArtefactPath("grown.png"));
    b.save(testenv::ArtefactPath("laid_out.png"));
  }
  EXPECT_TRUE(a == b);
}

// A text label far below the bottom (the first live one of a track whose
// history never came, or one after a gap) grows the track before it is
// drawn, as a line sample does: the grown track holds the picture of one
// laid out whole at the grown height and given the same labels.
TEST_F(TimeTrackData, TextLabelsPastTheBottomAreDrawnOnTheRowsTheyGrow) {
  struct Case {
    const char* name;
    int type;  // 1: labelled by value, 2: by text
    std::vector<int> rows;
  };
  // The track is 500 rows tall at first; a growth step is 300 rows.
  const Case cases[] = {
      {"just past the bottom", 2, {10, 505}},
      {"far past the bottom", 2, {10, 1200}},
      {"in the last step above the bottom", 2, {10, 420}},
      {"a gap past the bottom each time", 2, {10, 520, 1100, 1900}},
      {"by value, far past the bottom", 1, {10, 1500, 2300}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Track grown(host.get()), whole(host.get());
    auto feed = [&](Track& t) {
      for (size_t i = 0; i < k.rows.size(); ++i) {
        const int position = k.rows[i] * 10;
        t.SetXYTextCurve(float(i + 1), QStringLiteral("Stage %1").arg(i + 1), position, 1, "u",
                         kStart + position, false);
      }
    };
    for (Track* t : {&grown, &whole}) {
      StyleTrack(*t);
      t->InitializeCurvesList(1, 0, 100, kBlue, 1, "c", "u", false, 0, false, -1, -1, false,
                              k.type, true, false, false, false, 0, 0, 0, 0);
    }
    grown.DrawCurve(10, 4, 200, 500, 1, kStart, false, 4, 1, 2);
    feed(grown);
    ASSERT_GT(grown.height(), 500);
    whole.DrawCurve(10, 4, 200, grown.height(), 1, kStart, false, 4, 1, 2);
    feed(whole);
    ASSERT_EQ(whole.height(), grown.height()) << "the whole layout grew too";
    EXPECT_EQ(grown.CurveList()[0]->Points.size(), k.rows.size());
    const QImage a = grown.BackBuffer().convertToFormat(QImage::Format_RGB32);
    const QImage b = whole.BackBuffer().convertToFormat(QImage::Format_RGB32);
    if (a != b) {
      a.save(testenv::ArtefactPath(QStringLiteral("grown_labels.png")));
      b.save(testenv::ArtefactPath(QStringLiteral("whole_labels.png")));
    }
    EXPECT_TRUE(a == b);
    // Every label is on the picture, in the curve's colour.
    for (int row : k.rows)
      EXPECT_GT(pixels::Count(a.copy(0, row, a.width(), 14), Q(kBlue)), 0) << "row " << row;
  }
}

// At the height limit a live track keeps drawing: the oldest quarter goes,
// the newest rows stay in view, and the limit is logged once. Callers go on
// counting positions from the start time they set.
TEST_F(TimeTrackData, HeightLimitDropsTheOldestRows) {
  Add(Curve{});
  Plain(50, Track::kMaxHeight - 200);
  // Samples every 100 s (10 rows) down to the limit and well beyond.
  int position = 0;
  for (; position < (Track::kMaxHeight + 20000) * 10; position += 100)
    Xy(position % 2000 < 1000 ? 20 : 80, position);
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("height limit")));
  EXPECT_EQ(track->height(), Track::kMaxHeight);
  EXPECT_EQ(track->StartTime(), kStart);
  // Row 0 now lies a whole number of quarters later (twice: the samples
  // reach 1.3 times the limit).
  const auto& model = track->Data();
  EXPECT_EQ(model.HiddenSeconds, 2 * (Track::kMaxHeight / 4) * 10);
  // What lies above row 0 is gone but for the point that carries the line
  // into the picture.
  const auto& pts = track->CurveList()[0]->Points;
  ASSERT_GE(pts.size(), 2u);
  EXPECT_LT(pts[0].Time, model.TopTime());
  EXPECT_GE(pts[1].Time, model.TopTime());
  EXPECT_EQ(pts.size(), track->CurveList()[0]->WrapPoints.size());
  // After the rebuild the newest sample lies on its row of the picture.
  EXPECT_TRUE(track->RebuildScale());
  track->Paint();
  EXPECT_FALSE(track->RebuildScale());
  const int lastPosition = position - 100;
  EXPECT_EQ(track->LastPosition(), lastPosition);
  EXPECT_EQ(pts.back().Position, lastPosition);
  const int row = int((lastPosition - model.HiddenSeconds) / 10);
  EXPECT_EQ(pts.back().Y, row);
  ASSERT_LT(row, Track::kMaxHeight);
  EXPECT_GT(pixels::Count(Buffer(), Q(kRed), QRect(0, row - 1, 50, 2)), 0);
  // The next sample is drawn on the row after, and the row time of the
  // read-out follows the picture.
  Xy(20, lastPosition + 100);
  EXPECT_EQ(pts.back().Y, row + 10);
  EXPECT_EQ(model.TimeOfRow(row), kStart + lastPosition);
}

// A live screen that keeps less than a week: the track moves on well
// before the height limit, keeps at least the span, holds no more than its
// limit allows, and logs nothing (dropping old rows is what it is meant to
// do). A track laid out taller than its limit comes down to it.
TEST_F(TimeTrackData, AKeptSpanBoundsALiveTrack) {
  Add(Curve{});
  const struct {
    int height, kept;
  } cases[] = {{400, 3600}, {3000, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    track->ClearSamples();
    track->SetStartTime(kStart);  // a new time base: nothing hidden
    Plain(50, c.height);
    track->SetKeptSeconds(c.kept);
    const int limit = track->HeightLimit();
    ASSERT_LT(limit, Track::kMaxHeight / 10);
    // A sample every 10 s (one row each) for ten hours.
    int position = 0;
    for (; position <= 36000; position += 10) {
      Xy(position % 2000 < 1000 ? 20 : 80, position);
      if (track->RebuildScale())
        track->Paint();
    }
    const int newest = position - 10;
    EXPECT_LE(track->height(), limit);
    EXPECT_LE(track->BackBuffer().height(), limit);
    const auto& pts = track->CurveList()[0]->Points;
    EXPECT_LE(pts.size(), size_t(limit) + 1);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_LE(pts[1].Position, newest - c.kept);
    EXPECT_GT(track->Data().HiddenSeconds, 0);
    // The newest sample lies on the picture.
    EXPECT_LT(pts.back().Y, track->height());
    EXPECT_EQ(ErrorLogBlocks(), 0);
  }
}

// The history of one curve can move the track on before the next curve's
// history is handed in: that curve keeps only what the picture shows too.
TEST_F(TimeTrackData, HistoryHandedInAfterTheTrackMovedOnKeepsOnlyWhatIsShown) {
  Add(Curve{});
  Curve second;
  second.id = 2;
  Add(second);
  Plain(50, 400);
  track->SetKeptSeconds(600);
  std::vector<Track::Sample> history;
  for (int position = 0; position <= 36000; position += 10)
    history.push_back({50, position, kStart + position});
  track->AppendSamples(1, history, QStringLiteral("m/h"), false);
  track->AppendSamples(2, history, QStringLiteral("m/h"), false);
  ASSERT_GT(track->Data().HiddenSeconds, 0);
  const auto& first = track->CurveList()[0]->Points;
  const auto& later = track->CurveList()[1]->Points;
  EXPECT_LE(first.size(), size_t(track->HeightLimit()) + 1);
  EXPECT_EQ(later.size(), first.size());
  EXPECT_EQ(later.front().Position, first.front().Position);
}

// A track that moves on past a long history keeps a small part of its
// points: the room of the points it dropped goes back, not only the points.
TEST_F(TimeTrackData, AMoveOnPastALongHistoryGivesBackTheRoomOfWhatItDropped) {
  Add(Curve{});
  Plain(50, 400);
  track->SetKeptSeconds(600);
  std::vector<Track::Sample> history;
  for (int position = 0; position < 86400; ++position)
    history.push_back({float(position % 100), position, kStart + position});
  track->AppendSamples(1, history, QStringLiteral("m/h"), false);
  ASSERT_GT(track->Data().HiddenSeconds, 0);
  const auto& points = track->CurveList()[0]->Points;
  ASSERT_LT(points.size(), history.size() / 10);
  const size_t keptBytes =
      points.size() * (sizeof(Track::point_struct) + sizeof(trackmodel::wrap_struct));
  EXPECT_LE(track->Data().HeldBytes(), 4 * keptBytes + 64 * 1024);
}

// Huge pages go only to whole 2 MB stretches that the rows fill: a picture
// of a fixed size and a growing one are resident for the rows they use (a
// stretch they only reach into would be made resident whole, by the first
// touch or later by the system's merging of pages).
TEST_F(TimeTrackData, PicturesHoldOnlyTheRowsTheyUse) {
  Add(Curve{});
  const struct {
    const char* name;
    int width, height, grownTo;
  } cases[] = {
      {"fixed, under a huge page", 250, 392, 0},
      {"fixed, over two", 1000, 1300, 0},
      {"growing past three", 1000, 400, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plain(c.width, c.height, 1);
    for (int position = 0; position < c.grownTo; ++position)
      Xy(50, position);
    ASSERT_GE(track->height(), std::max(c.height, c.grownTo));
    track->Paint();
    const TLogTrack::RowBlockUse use = TLogTrack::RowBlocksInUse();
    EXPECT_EQ(use.blocks, 1);
    EXPECT_LE(use.resident, track->PictureBytes() + 64 * 1024);
    EXPECT_GE(use.resident, track->PictureBytes());
  }
}

// A picture's rows may come from one that went before (its pages are
// already the process's): a track drawn after others of every size and kind
// went shows its own drawing only, as the first one drawn did, and holds only
// the rows it uses.
TEST_F(TimeTrackData, APictureAfterOthersWentIsItsOwn) {
  // grow: samples past the laid-out rows; paint: a rebuild (which packs
  // the rows of a track nobody shows).
  auto draw = [&](int width, int height, TColor back, TColor colour, int thickness, int style,
                  bool grow, bool paint) {
    auto t = std::make_unique<Track>(host.get());
    StyleTrack(*t);
    t->SetBrushColor(back);
    t->InitializeCurvesList(1, 0, 100, colour, thickness, "c", "u", false, 0, false, -1, -1,
                            false, 0, true, false, false, false, 0, style, 2, kHatch);
    t->DrawCurve(10, 4, width, height, 1, kStart, false, 4, 1, 2);
    const int end = grow ? height * 10 + 3000 : height * 5;
    for (int s = 0; s <= end; s += 10)
      t->SetXY(50 + 40 * std::sin(s / 300.0f), s, 1, "u", kStart + s, false);
    if (paint)
      t->Paint();
    return t;
  };
  const QImage first = draw(300, 500, kBack, kRed, 1, 0, false, true)->BackBuffer().copy();
  const struct {
    const char* name;
    int width, height;
    TColor back, colour;
    int thickness, style;
    bool grow, paint;
  } before[] = {
      {"the same size, other colours, hatched", 300, 500, kPurple, kBlue, 2, 5, false, true},
      {"the same width, grown taller", 300, 500, kTeal, kBlue, 3, 0, true, false},
      {"grown taller and rebuilt", 300, 500, kTeal, kBlue, 1, 0, true, true},
      {"wider", 700, 500, kTeal, kBlue, 1, 0, false, false},
  };
  for (const auto& b : before) {
    SCOPED_TRACE(b.name);
    draw(b.width, b.height, b.back, b.colour, b.thickness, b.style, b.grow, b.paint).reset();
    std::unique_ptr<Track> t = draw(300, 500, kBack, kRed, 1, 0, false, true);
    const QImage again = t->BackBuffer().copy();
    if (again != first) {
      again.save(testenv::ArtefactPath("after_others.png"));
      first.save(testenv::ArtefactPath("first_of_all.png"));
    }
    EXPECT_TRUE(again == first);
    const TLogTrack::RowBlockUse use = TLogTrack::RowBlocksInUse();
    EXPECT_EQ(use.blocks, 1);
    EXPECT_LE(use.resident, t->PictureBytes() + 64 * 1024);
  }
  // What is kept of a picture that went is bounded, however tall it was.
  {
    Track tall(host.get());
    StyleTrack(tall);
    tall.DrawCurve(10, 4, 1000, 6000, 0, kStart, false, 4, 1, 2);
  }
  const TLogTrack::RowBlockUse use = TLogTrack::RowBlocksInUse();
  EXPECT_EQ(use.blocks, 0);
  EXPECT_GT(use.spareResident, 0u);
  EXPECT_LE(use.spareResident, size_t(16) << 20);
}

TEST(TimeTrackHelpers, ScaleHelpers) {
  int scale = 0;
  EXPECT_EQ(Track::GetIntFromFloat(0.25f, scale), 2);
  EXPECT_EQ(scale, 10);
  // Single precision: 0.01 becomes 9 / 1000 as the stored scales always did.
  EXPECT_EQ(Track::GetIntFromFloat(0.01f, scale), 9);
  EXPECT_EQ(scale, 1000);
  EXPECT_EQ(Track::GetIntFromFloat(250.7f, scale), 250);
  EXPECT_EQ(scale, 1);
  scale = 7;
  EXPECT_EQ(Track::GetIntFromFloat(0, scale), 0);
  EXPECT_EQ(scale, 7);
  Track::GetIntFromFloat(1e-30f, scale);  // stops before the scale overflows
  EXPECT_GT(scale, 0);
  EXPECT_FLOAT_EQ(Track::GetLogarithmicOf(10, 1, 100), 0.5f);
  EXPECT_EQ(Track::GetLogarithmicOf(0, 1, 100), 0);
  EXPECT_EQ(Track::GetLogarithmicOf(5, 1, 1), 0);

  std::vector<Track::point_struct> pts(5);
  for (int i = 0; i < 5; ++i)
    pts[i].Y = i * 10;
  EXPECT_EQ(Track::GetIndexofPoint_byYposition(30, pts), 3);
  EXPECT_EQ(Track::GetIndexofPoint_byYposition(0, pts), -1);  // index 0 is never returned
  EXPECT_EQ(Track::GetIndexofPoint_byYposition(35, pts), -1);
  EXPECT_EQ(Track::GetIndexofPoint_byYposition(0, {pts[0]}), -1);
}

TEST(TimeTrackHelpers, IntersectionPairsLieBeforeCrossings) {
  // Curve 0 runs from column 20 to 80, curve 1 from 80 to 20: they cross
  // between rows 40 and 50.
  std::vector<Track::point_struct> a(10), b(10);
  for (int i = 0; i < 10; ++i) {
    a[i].Position = b[i].Position = i * 100;
    a[i].Y = b[i].Y = i * 10;
    a[i].X = 20 + i * 6;
    b[i].X = 80 - i * 6;
  }
  const auto pairs = Track::Get_IntersectionPoints(a, b, 1);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].First, 0);
  const int k = pairs[1].First;
  EXPECT_EQ(pairs[1].Second, k);
  EXPECT_LT(k, 5);
  EXPECT_GE((b[k].X - 1) - (a[k].X + 1), 2);
  EXPECT_TRUE(Track::Get_IntersectionPoints({}, b, 1).empty());
}

} // namespace

namespace {

// The data model stands alone: what the screen window, the print job and
// the print program's columns compute from it needs no widget.
TEST(TrackModels, RowsColumnsAndTimesWithoutAWidget) {
  trackmodel::TTimeTrackModel m;
  m.Width = 200;
  m.TimeScale = 10;
  m.StartTime = kStart;
  trackcommon::CurveSettings c;
  c.min = 0;
  c.max = 100;
  EXPECT_EQ(m.RowOf(600), 60);
  EXPECT_EQ(m.RowOf(604), 60);
  EXPECT_EQ(m.RowOf(605), 61);  // rounded
  EXPECT_EQ(m.ColumnOf(c, 50), 100);
  c.IsReversed = true;
  EXPECT_EQ(m.ColumnOf(c, 25), 150);
  m.XZoom = 2;
  EXPECT_EQ(m.ColumnOf(c, 25), 75);  // mirrored within the unzoomed width
  m.Zoom = 2;
  EXPECT_EQ(m.RowOf(600), 120);
  EXPECT_EQ(m.TimeOfRow(120), kStart + 600);
  m.Log.Set(true, 1, 100);
  c.IsReversed = false;
  m.XZoom = 1;
  EXPECT_EQ(m.ColumnOf(c, 10), 100);
  EXPECT_EQ(m.ColumnOf(c, 0), 0);  // no logarithm: the left edge

  // Hidden rows: row 0 moves on, positions keep counting from the start.
  m.Zoom = 1;
  m.HiddenSeconds = 3000;
  EXPECT_EQ(m.TopTime(), kStart + 3000);
  EXPECT_EQ(m.RowOf(3600), 60);
  auto curve = std::make_unique<trackmodel::TTimeTrackModel::CurveObj>();
  for (int s = 0; s <= 6000; s += 1000) {
    trackmodel::TTimeTrackModel::point_struct p;
    p.Position = s;
    p.Time = kStart + s;
    curve->Points.push_back(p);
    curve->WrapPoints.push_back({-1, 0});
  }
  m.CurveList.push_back(std::move(curve));
  m.CommentList.push_back({100, QStringLiteral("old"), 0, 0, kStart + 100});
  m.CommentList.push_back({4000, QStringLiteral("new"), 0, 0, kStart + 4000});
  m.DropHidden();
  const auto& pts = m.CurveList[0]->Points;
  ASSERT_EQ(pts.size(), 5u);  // 2000 carries the line in; 3000 to 6000 stay
  EXPECT_EQ(pts[0].Position, 2000);
  EXPECT_EQ(m.CurveList[0]->WrapPoints.size(), 5u);
  ASSERT_EQ(m.CommentList.size(), 1u);
  EXPECT_EQ(m.CommentList[0].Text, QStringLiteral("new"));

  trackmodel::TDepthTrackModel d;
  d.Width = 200;
  d.DepthScale = 0.2f;
  EXPECT_EQ(d.RowOf(20), 100);
  d.DepthScale = 0;
  EXPECT_EQ(d.RowOf(20), 0);  // no rows without a usable scale
  d.XZoom = 1.5f;
  EXPECT_EQ(d.DrawnX(33), 50);
  c.max = 200;
  d.XZoom = 1;
  EXPECT_EQ(d.ColumnOf(c, 50), 50);
}

} // namespace
