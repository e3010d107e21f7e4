// What the viewer writes, the print program reads back: samples, comments,
// intervals, fonts, colours and curve flags.
#include "JobRig.h"

#include "platform/Paths.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace jobrig;
namespace PT = tarrow::PrintType;

namespace {

// Compares a curve as the track holds it (w) with the curve read from the job (r). It is a
// template because time and depth tracks have curve types of their own.
template <class TrackCurve>
void ExpectSameCurveSettings(const TrackCurve& w, const tarrow::CurveObj& r, bool depth) {
  SCOPED_TRACE("curve " + std::to_string(w.id));
  EXPECT_EQ(r.id, w.id);
  EXPECT_EQ(r.min, w.min);
  EXPECT_EQ(r.max, w.max);
  EXPECT_EQ(r.Color, w.Color);
  EXPECT_EQ(r.LineThickness, w.LineThickness);
  EXPECT_EQ(r.Curve_Style, int(w.Curve_Style));
  EXPECT_EQ(r.Hashering_Style, w.Hashering_Style);
  EXPECT_EQ(r.Hashering_Color, w.Hashering_Color);
  EXPECT_EQ(r.CurveTitle, w.CurveTitle);
  EXPECT_EQ(r.HideCurve, w.HideCurve);
  EXPECT_EQ(r.HideValues, w.HideValues);
  EXPECT_EQ(r.HideQuarterValues, w.HideQuarterValues);
  EXPECT_EQ(r.Unit, w.Unit);
  EXPECT_EQ(r.ApplyPrecision, w.ApplyPrecision);
  EXPECT_EQ(r.Precision, w.Precision);
  EXPECT_EQ(r.IsHistogram, w.IsHistogram);
  EXPECT_EQ(r.IsReversed, w.IsReversed);
  EXPECT_EQ(r.XHistogramInterval, w.XHistogramInterval);
  EXPECT_EQ(r.YHistogramInterval, w.YHistogramInterval);
  // Depth jobs do not carry the text distance, so the reader's 0 is expected there whatever the
  // track holds.
  EXPECT_EQ(r.TextDistance, depth ? 0 : w.TextDistance);
  EXPECT_EQ(r.CurveType, w.CurveType);
}

// Compares a graph's own settings; curves and samples are checked by the caller. A failed ASSERT
// in here leaves this function only, and the calling test goes on.
void ExpectSameGraphSettings(const viewer::ScreenObject& w, const tarrow::ScreenObject& r) {
  SCOPED_TRACE("graph " + std::to_string(w.id));
  EXPECT_EQ(r.id, w.id);
  EXPECT_EQ(r.width, w.width);
  EXPECT_EQ(r.height, w.height);
  EXPECT_EQ(r.top, w.top);
  EXPECT_EQ(r.left, w.left);
  // An exact comparison of floats: the job text must hold enough digits for a scale such as 0.1f
  // to come back as the same value.
  EXPECT_EQ(r.scale, w.scale);
  EXPECT_EQ(r.logarithmic, w.logarithmic);
  EXPECT_EQ(r.verticalLines, w.verticalLines);
  EXPECT_EQ(r.MinorGridLines, w.MinorGridLines);
  EXPECT_EQ(r.HMinorGridLines, w.HMinorGridLines);
  EXPECT_EQ(r.MinorGridcolor, w.MinorGridcolor);
  EXPECT_EQ(r.MinorGridstyle, w.MinorGridstyle);
  EXPECT_EQ(r.hideGridValue, w.hideGridValue);
  EXPECT_EQ(r.lineThickness, w.lineThickness);
  EXPECT_EQ(r.CurveSpace, w.CurveSpace);
  // The viewer's color comes back under another name, as the background of the graph.
  EXPECT_EQ(r.backcolor, w.color);
  EXPECT_EQ(r.Gridcolor, w.Gridcolor);
  EXPECT_EQ(r.headerColor, w.headerColor);
  // Pairs each font block with its counterpart. The flag says whether the job carries its colour;
  // where it does not, the reader leaves 0.
  struct F {
    const std::optional<viewer::ObjectFont>& w;
    const std::optional<tarrow::ObjectFont>& r;
    bool color;
  } fonts[] = {{w.Basefont, r.Basefont, true},
               {w.Commentfont, r.Commentfont, true},
               {w.CurveTextfont, r.CurveTextfont, false},
               {w.secBasetfont, r.secBasetfont, false},
               {w.Headerfont, r.Headerfont, false}};
  for (const F& f : fonts) {
    // The written side is used without a check below, because NewRecord sets all five fonts.
    ASSERT_TRUE(f.r.has_value());
    EXPECT_EQ(f.r->Name, f.w->Name);
    EXPECT_EQ(f.r->size, f.w->size);
    EXPECT_EQ(f.r->color, f.color ? f.w->color : 0);
    EXPECT_EQ(f.r->bold, f.w->bold);
  }
}

class RoundTripTest : public JobTest {};

// Three tracks in one job, with samples shared between curves, repeated moments, comments out of
// order and a track that starts later. What comes back is compared with what the tracks hold, and
// a few counts with what was put in.
TEST_F(RoundTripTest, TimeTracksKeepSamplesCommentsAndSettings) {
  // The braces follow the field order of TimeCurve: curve 2 is reversed with style 2, and curve 4
  // is of type 1, an activity curve, with a text distance of 60.
  TGraphicControl2* a = AddTimeTrack(5, {{1, 0, 100, 0x0000FF, 0, false},
                                         {2, -10, 10, 0xFF0000, 0, true, false, 2},
                                         {4, 0, 30, 0x00FF00, 1, false, false, 0,
                                          QStringLiteral("Activity"), QStringLiteral(""), 60}});
  // Same start as the first, and one starting ten minutes later: keys count
  // from the job's start either way.
  TGraphicControl2* b = AddTimeTrack(6, {{7, 0, 5, 0x808000}});
  TGraphicControl2* c = AddTimeTrack(8, {{9, 0, 1, 0x000000}}, kStart + 600);

  // Curve 1 gets samples on both sides of the minute and of the hour.
  for (int p : {0, 1, 5, 60, 61, 3599, 3600})
    a->SetXY(float(p) * 0.1f + 0.05f, p, 1, "m/h", kStart + p, false);
  // Curve 2 shares three of those moments, so the job must handle moments with one curve and
  // moments with several.
  for (int p : {1, 5, 3600})
    a->SetXY(-0.75f * p, p, 2, "ft", kStart + p, false);
  a->SetXYTextCurve(3, "Drilling", 0, 4, "", kStart, false);
  a->SetXYTextCurve(7, "Tripping", 3600, 4, "", kStart + 3600, false);
  // A second activity at the same moment: the job holds the first.
  a->SetXYTextCurve(8, "Circulating", 3600, 4, "", kStart + 3600, false);
  a->AddComment(0, QStringLiteral("Spud"), kStart);
  // Added before the comment at 900 on purpose: the job has to put them in order of position.
  a->AddComment(1800, QStringLiteral("Bit change, slow ROP"), kStart + 1800);
  a->AddComment(900, QStringLiteral("Earlier one, added later"), kStart + 900);
  a->AddComment(3600, QStringLiteral("At the newest sample"), kStart + 3600);
  // The second sample at 20 repeats a moment on the same curve.
  for (int p : {10, 20, 20, 40})
    b->SetXY(float(p), p, 7, "t", kStart + p, false);
  // Positions count from the track's own start, ten minutes after the job's, so this sample must
  // come back with the key 630.
  c->SetXY(0.5f, 30, 9, "x", kStart + 630, false);
  c->AddComment(20, QStringLiteral("late track"), kStart + 620);

  // Each point of the job names a curve once.
  const QString job = HelperAppManager::PrintJobXML(&scroll, false, window);
  const QRegularExpression point(QStringLiteral("<point>([^<]*)</point>"));
  int points = 0;
  for (auto m = point.globalMatch(job); m.hasNext(); ++points) {
    const QStringList parts = m.next().captured(1).split(QLatin1Char(','));
    QSet<QString> curves;
    for (qsizetype k = 1; k < parts.size(); ++k) {
      // The first part is the key, so the loop begins at 1. The curve number is whatever stands
      // before the first hyphen, which keeps a negative value out of it.
      const QString curve = parts[k].section(QLatin1Char('-'), 0, 0);
      EXPECT_FALSE(curves.contains(curve)) << parts.join(QLatin1Char(',')).toStdString();
      curves.insert(curve);
    }
  }
  // Without this, a pattern that matches nothing would let the loop above pass unseen.
  EXPECT_GT(points, 0);

  const tarrow::PrintJobList list = RoundTrip();
  ASSERT_EQ(list.size(), 5u); // root, scroll, three graphs
  const tarrow::ScreenObject& root = *list[0];
  EXPECT_EQ(root.type, PT::TimeGraph);
  EXPECT_EQ(root.well, "Well A");
  EXPECT_EQ(root.wellbore, "Bore 1");
  EXPECT_EQ(root.printtime, 6);
  EXPECT_EQ(root.startIndex, int32_t(kStart));
  ASSERT_EQ(root.Children.size(), 1u);
  // Children are pointers into the list itself, so the addresses are compared and not just the
  // ids.
  EXPECT_EQ(root.Children[0], list[1].get());
  EXPECT_EQ(list[1]->type, PT::PerformanceGraph);
  EXPECT_EQ(list[1]->width, 900);
  EXPECT_EQ(list[1]->top, 40);
  ASSERT_EQ(list[1]->Children.size(), 3u);

  // In the order the tracks were added, which is also the order of scroll.Children and of the
  // graphs from list[2] on.
  const TGraphicControl2* tracks[] = {a, b, c};
  for (int g = 0; g < 3; ++g) {
    const tarrow::ScreenObject& r = *list[2 + g];
    EXPECT_EQ(list[1]->Children[g], &r);
    EXPECT_EQ(r.type, PT::TimeGraph);
    EXPECT_EQ(r.base, 'T');
    // The third graph also reports the job's start, not its own later one.
    EXPECT_EQ(r.startIndex, int32_t(kStart));
    ExpectSameGraphSettings(*scroll.Children[g], r);
    const TGraphicControl2& t = *tracks[g];
    ASSERT_EQ(r.Curves.size(), t.CurveList().size());
    // What has to be added to a track position to get the job's key: 0 for the first two tracks,
    // 600 for the third.
    const int64_t shift = t.StartTime() - kStart;
    for (size_t i = 0; i < t.CurveList().size(); ++i) {
      const auto& w = *t.CurveList()[i];
      ExpectSameCurveSettings(w, r.Curves[i], false);
      // Of two samples at one moment the first is printed.
      std::vector<std::remove_cvref_t<decltype(w.Points.front())>> kept;
      // Compares neighbours only, so it relies on the samples being in order of position. On curve
      // 4 the two entries at 3600 become one, and code 7 stays while 8 is dropped.
      for (const auto& p : w.Points)
        if (kept.empty() || kept.back().Position != p.Position)
          kept.push_back(p);
      ASSERT_EQ(r.Curves[i].Points.size(), kept.size()) << "curve " << w.id;
      for (size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(r.Curves[i].Points[k].key, kept[k].Position + shift);
        // Activity codes come back as whole numbers.
        const float expected = w.CurveType == 1 ? float(int(kept[k].Value)) : kept[k].Value;
        EXPECT_EQ(r.Curves[i].Points[k].value, expected);
      }
    }
  }
  // The one repeated line sample (20 on curve 7) was refused by the track;
  // the activity at 3600 is the first one given there.
  EXPECT_EQ(list[3]->Curves[0].Points.size(), 3u);
  // These two checks use the numbers put in above. The loop takes its expectations from the
  // tracks, and would not notice a sample that a track itself had lost.
  ASSERT_EQ(list[2]->Curves[2].Points.size(), 2u);
  EXPECT_EQ(list[2]->Curves[2].Points[1].value, 7.0f);

  // Comments in position order; the one at the newest sample is past the
  // printed range.
  const auto& comments = list[2]->Comments;
  // Four were added; the one at 3600 is missing because that is where the newest sample lies.
  ASSERT_EQ(comments.size(), 3u);
  EXPECT_EQ(comments[0].position, 0);
  EXPECT_EQ(comments[0].text, "Spud");
  EXPECT_EQ(comments[1].position, 900);
  EXPECT_EQ(comments[2].position, 1800);
  EXPECT_EQ(comments[2].text, "Bit change, slow ROP");
  ASSERT_EQ(list[4]->Comments.size(), 1u);
  // Position 20 on the track plus the 600 seconds by which it starts late.
  EXPECT_EQ(list[4]->Comments[0].position, 620);
}

// Runs the same samples at five scales. A sample must appear once and keep its exact depth
// whatever the scale.
TEST_F(RoundTripTest, DepthTracksAtEveryScaleWriteEachSampleOnce) {
  const float scales[] = {0.1f, 0.5f, 1.0f, 2.0f, 4.0f};
  // Several depths lie within the same whole unit, such as 0.25 and 0.3 or 10.3 and 10.9, so a key
  // rounded to whole numbers would merge or move them.
  const float positions[] = {0.0f, 0.25f, 0.3f, 1.0f, 7.9f, 10.3f, 10.9f, 33.75f, 120.5f};
  for (float s : scales) {
    SCOPED_TRACE("depth scale " + std::to_string(s));
    // Both lists are emptied together, because the scroll points at the records. Tracks from
    // earlier rounds stay under the host until TearDown but are no longer part of the scroll.
    records.clear();
    scroll.Children.clear();
    TGraphicControl3* t = AddDepthTrack(11, s, 1000);
    for (float p : positions)
      t->SetXY(p * 2 - 40, p, 21, "API");
    // The first two depths are shared with curve 21, while 50 occurs on this curve alone.
    for (float p : {0.3f, 10.9f, 50.0f})
      t->SetXY(-p, p, 22, "mV");
    // Matches the track, which runs 500 units down from 1000.
    window.EndDepth = 1500;

    const tarrow::PrintJobList list = RoundTrip();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->type, PT::DepthGraph);
    // In a depth job the start index is a depth, the top given to the track, and not a time.
    EXPECT_EQ(list[0]->startIndex, 1000);
    const tarrow::ScreenObject& r = *list[2];
    EXPECT_EQ(r.type, PT::DepthGraph);
    EXPECT_EQ(r.base, 'D');
    EXPECT_EQ(r.startDepth, 1000);
    ExpectSameGraphSettings(*scroll.Children[0], r);
    ASSERT_EQ(r.Curves.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const auto& w = *t->CurveList()[i];
      ExpectSameCurveSettings(w, r.Curves[i], true);
      // No repeated depths were added, so unlike the time test nothing is filtered out before
      // comparing.
      ASSERT_EQ(r.Curves[i].Points.size(), w.Points.size());
      for (size_t k = 0; k < w.Points.size(); ++k) {
        EXPECT_EQ(r.Curves[i].Points[k].depthKey, w.Points[k].Position);
        EXPECT_EQ(r.Curves[i].Points[k].value, w.Points[k].Value);
      }
    }
    // Ties the result to the nine depths put in, in case the track itself refused one.
    EXPECT_EQ(r.Curves[0].Points.size(), std::size(positions));
    EXPECT_TRUE(r.Comments.empty());
  }
}

// Intervals with and without pieces, and pieces whose files are given as a full path, a bare name,
// a relative path and a path with backslashes.
TEST_F(RoundTripTest, LithologyIntervalsAndPieces) {
  InstallProgramData(QStringLiteral("Icons"));
  TLithologyControl* col = AddLithology(12);
  const QString pics = TLithologyControl::PatternFolder();
  // AddInterval returns the id that the pieces are attached to. The empty interval in the middle
  // uses up id 1, so the third has id 2.
  const int first = col->AddInterval(100, 150);
  col->AddLithology(first, 60, platform::JoinPath(pics, "Sandstone.bmp"), "Sand");
  col->AddLithology(first, 40, "Claystone.bmp", "Clay");
  col->AddInterval(150, 175); // no pieces
  const int third = col->AddInterval(175, 190);
  // Rock codes from the server reach the job as plain file names only.
  col->AddLithology(third, 70, "../../etc/Salt,Rock.bmp", "Salt");
  // The folder is removed here as well, though it is written with backslashes, and the hyphen in
  // the name has to survive the splitting of the piece.
  col->AddLithology(third, 30, "C:\\x\\Icons\\Lithologiespics\\Coal-Lignite.bmp", "Coal");
  ASSERT_EQ(col->Intervals.size(), 3);
  ASSERT_EQ(col->Lithologies.size(), 4);

  const tarrow::PrintJobList list = RoundTrip();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->type, PT::Other); // "Depth" is not a type text
  const tarrow::ScreenObject& r = *list[2];
  EXPECT_EQ(r.type, PT::Lithology);
  EXPECT_EQ(r.lithologyType, 'I');
  EXPECT_EQ(r.scale, 0.5f);
  EXPECT_EQ(r.backcolor, 0xFFFFFF);
  ASSERT_EQ(r.Intervals.size(), 3u);
  // Id, start and end. The interval without pieces is still in the job.
  const int ends[][3] = {{0, 100, 150}, {1, 150, 175}, {2, 175, 190}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Intervals[i].id, ends[i][0]);
    EXPECT_EQ(r.Intervals[i].start, ends[i][1]);
    EXPECT_EQ(r.Intervals[i].end, ends[i][2]);
  }
  ASSERT_EQ(r.Lithologies.size(), 4u);
  // The code counts the pieces through the whole column and does not restart with an interval, so
  // the third interval has 2 and 3. The comma in "Salt,Rock.bmp" is gone, because a comma
  // separates the pieces in the interval text.
  const struct {
    int id, code, percent;
    const char* path;
  } pieces[] = {{0, 0, 60, "Sandstone.bmp"},
                {0, 1, 40, "Claystone.bmp"},
                {2, 2, 70, "SaltRock.bmp"},
                {2, 3, 30, "Coal-Lignite.bmp"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.Lithologies[i].id, pieces[i].id);
    EXPECT_EQ(r.Lithologies[i].code, pieces[i].code);
    EXPECT_EQ(r.Lithologies[i].percent, pieces[i].percent);
    EXPECT_EQ(r.Lithologies[i].path, pieces[i].path);
  }
}

// A history screen's column counts its rows from the window's first depth;
// the job holds the intervals' own depths all the same, the depths the
// print program lays them out by beside the depth tracks.
TEST_F(RoundTripTest, LithologyOfAHistoryWindowKeepsItsDepths) {
  InstallProgramData(QStringLiteral("Icons"));
  TLithologyControl* col = AddLithology(12);
  // Sets the column up a second time, now with 1500 as its first depth in place of the 0 that
  // AddLithology passes.
  col->InitilaizeControl(0.5f, 60, 400, 1500);
  col->AddLithology(col->AddInterval(1500, 1550), 100, "Sandstone.bmp", "Sand");
  col->AddLithology(col->AddInterval(1550, 1620), 100, "Shale.bmp", "Shale");
  const tarrow::PrintJobList list = RoundTrip(true);
  ASSERT_EQ(list.size(), 3u);
  const tarrow::ScreenObject& r = *list[2];
  ASSERT_EQ(r.Intervals.size(), 2u);
  // Were the depths counted from the window's start, these would read 0 and 50.
  EXPECT_EQ(r.Intervals[0].start, 1500);
  EXPECT_EQ(r.Intervals[0].end, 1550);
  EXPECT_EQ(r.Intervals[1].start, 1550);
  EXPECT_EQ(r.Intervals[1].end, 1620);
}

// A scrolled history screen prints the day from the row it shows at the
// top, and its samples come back counted from that start.
TEST_F(RoundTripTest, ScrolledHistoryScreenCountsFromTheShownStart) {
  // The scroll area owns the content widget, and that owns the track. They go at the end of the
  // test, before TearDown, so the record must not be used for another job after that.
  QScrollArea area;
  auto* content = new QWidget;
  content->resize(220, 20000);
  area.setWidget(content);
  area.resize(240, 300);
  area.show();
  TGraphicControl2* t = AddTimeTrack(5, {{1, 0, 100, 0x0000FF}}, kStart, content);
  t->SetHistoryScreen(true);
  t->SetZoom(2.0f);
  area.verticalScrollBar()->setValue(120);
  // The rest of the test depends on the scroll position, and a scroll bar silently limits a value
  // beyond its range.
  ASSERT_EQ(area.verticalScrollBar()->value(), 120);
  // 120 rows of 10 s at zoom 2: the shown start is 600 s after StartTime.
  const int start = 600;
  // Two samples lie just outside the day, 100 seconds before its start and one second after its
  // end; the other three must be kept.
  for (int p : {500, 600, 700, start + 86400, start + 86401})
    t->SetXY(float(p % 97), p, 1, "m/h", kStart + p, false);
  // Here 599 is one second too early, and the last one lies exactly on the end of the day.
  for (int p : {599, 600, start + 86399, start + 86400})
    t->AddComment(p, QStringLiteral("c%1").arg(p), kStart + p);

  EXPECT_EQ(HelperAppManager::HistoryPrintStart(*t), kStart + start);
  const tarrow::PrintJobList list = RoundTrip(true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->startIndex, int32_t(kStart + start));
  const auto& points = list[2]->Curves[0].Points;
  // The sample exactly 86400 seconds after the start still belongs to the day. The keys are the
  // positions less 600, so 700 becomes 100.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].key, 0);
  EXPECT_EQ(points[1].key, 100);
  EXPECT_EQ(points[2].key, 86400);
  const auto& comments = list[2]->Comments;
  // For comments the end is not included: 86399 is kept and 86400 left out, unlike the sample at
  // that moment.
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].position, 0);
  EXPECT_EQ(comments[1].position, 86399);
}

// A search window counts from the searched moment.
TEST_F(RoundTripTest, SearchWindowCountsFromTheSearchStart) {
  // The track begins twelve hours before the searched moment, so its positions and the job's keys
  // differ by 43200.
  TGraphicControl2* t = AddTimeTrack(5, {{1, 0, 100, 0x0000FF}}, kStart - 43200);
  window.HistoryMode = true;
  window.TimeZoneOffset = 3600;
  // The search start is in UTC and the offset of one hour is added to it, which gives kStart on
  // the wall clock.
  window.SearchStartTime = kStart - 3600; // UTC
  t->SetXY(1, 43200, 1, "m/h", kStart, false);
  t->SetXY(2, 43260, 1, "m/h", kStart + 60, false);
  // With HistoryMode set, the result is the same whether or not the screen is a history screen.
  for (bool history : {false, true}) {
    const tarrow::PrintJobList list = RoundTrip(history);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->startIndex, int32_t(kStart));
    const auto& points = list[2]->Curves[0].Points;
    ASSERT_EQ(points.size(), 2u);
    // 43200 less the twelve hours gives 0, and 43260 gives 60.
    EXPECT_EQ(points[0].key, 0);
    EXPECT_EQ(points[1].key, 60);
  }
}

// Puts characters with a meaning in XML, control characters and line ends into the free texts.
// They must come back as text and must not change the structure of the job.
TEST_F(RoundTripTest, HostileTextStaysText) {
  window.Well = QStringLiteral("A&B <1> \"x\" 'y'");
  window.Wellbore = QStringLiteral("bore\x01\x1f one\r\nline two");
  TGraphicControl2* t = AddTimeTrack(5, {{1, 0, 100, 0x0000FF, 0, false, false, 0,
                                          QStringLiteral("R&D <ROP>"), QStringLiteral("m\"/h")}});
  // Written without escaping, this name would close its element and add a point of its own; the
  // count of one point below would then fail.
  scroll.Children[0]->Name = QStringLiteral("</Name><point>1,0-1</point>");
  t->SetXY(1, 5, 1, "m\"/h", kStart + 5, false);
  t->AddComment(0, QStringLiteral("bell\x07 & <b>, it's \"ok\"\rend"), kStart);

  const tarrow::PrintJobList list = RoundTrip();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->well, "A&B <1> \"x\" 'y'");
  // The control characters \x01 and \x1f are dropped, since XML 1.0 cannot hold them. The carriage
  // return must survive although an XML parser turns a plain CR LF into a single line feed.
  EXPECT_EQ(list[0]->wellbore, "bore one\r\nline two");
  EXPECT_EQ(list[2]->Curves[0].CurveTitle, "R&D <ROP>");
  EXPECT_EQ(list[2]->Curves[0].Unit, "m\"/h");
  ASSERT_EQ(list[2]->Curves[0].Points.size(), 1u);
  ASSERT_EQ(list[2]->Comments.size(), 1u);
  // The bell character is dropped and the lone carriage return kept. The comma stays too, as the
  // comment is split at its first one, after the position.
  EXPECT_EQ(list[2]->Comments[0].text, "bell & <b>, it's \"ok\"\rend");
}

} // namespace
