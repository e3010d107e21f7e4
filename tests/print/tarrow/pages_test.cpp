// The page composer: slices, cover, title, columns and their failures.
#include "TarrowRig.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "print/pages/PrintLithologyControl.h"

#include <QDir>
#include <QPainter>

using namespace tarrowrig;
using tarrow::PrintType::DepthGraph;
using tarrow::PrintType::Lithology;
using tarrow::PrintType::TimeGraph;
using tarrow::Slice;

namespace {

// Checks how a print job turns into page pictures, both the arithmetic behind the pages and the
// pixels on them. The composer tests fill a Job with columns and curves, pass its list to
// BuildPages, and then compare Places (where each column landed), Page (the finished picture) and
// ColumnRows (a column drawn apart from any page). Positions on a page follow from a column's
// header: its body starts five rows below it and is cut by SliceSchedule. The error log is shared
// by all that a test does, so its block counts add up across builds within a test. Slicing, cover
// lines, page metrics and the lithology control are also tested without a composer.
class PagesTest : public tarrowrig::PrintTest {};

} // namespace

TEST(SliceScheduleTest, ContiguousSlicesWithoutEmptyOnes) {
  // The field first is the row of page one where the body begins, so page one has room for page -
  // first rows: 3300 - 975 = 2325. A body of 9000 rows then leaves 6675, which is two full pages
  // of 3300 and a last slice of 75. A slice lists its page, its first body row, its first page row
  // and its row count.
  const struct {
    int body, first, page;
    std::vector<Slice> want;
  } cases[] = {
      {100, 975, 3300, {{0, 0, 975, 100}}},                        // fits on page 1
      {2325, 975, 3300, {{0, 0, 975, 2325}}},                      // exactly fills it
      {2326, 975, 3300, {{0, 0, 975, 2325}, {1, 2325, 0, 1}}},     // one row over
      {2325 + 3300, 975, 3300, {{0, 0, 975, 2325}, {1, 2325, 0, 3300}}},
      {9000, 975, 3300, {{0, 0, 975, 2325}, {1, 2325, 0, 3300}, {2, 5625, 0, 3300},
                         {3, 8925, 0, 75}}},
      {500, 3400, 3300, {{1, 0, 0, 500}}},                         // band below the page
      {0, 975, 3300, {}},
      {100, 975, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.body << " rows from " << c.first << " on " << c.page);
    const std::vector<Slice> got = tarrow::SliceSchedule(c.body, c.first, c.page);
    EXPECT_EQ(got, c.want);
    // Running total of the rows placed so far. Each slice has to start exactly there, which rules
    // out gaps, overlaps and slices out of order, whatever the table says.
    int next = 0;
    for (const Slice& s : got) {
      EXPECT_EQ(s.SourceTop, next);
      EXPECT_GT(s.Rows, 0);
      EXPECT_LE(s.TargetTop + s.Rows, c.page);
      next += s.Rows;
    }
    // The slices together hold the whole body; a page without height can take no rows, so there
    // the total stays 0.
    EXPECT_EQ(next, std::max(0, c.page > 0 ? c.body : 0));
  }
}

// Every body row lands on exactly one page, in order, one to one, and the
// slices each page draws join up into the column drawn in one piece: the
// grid, its labels, the lines, texts and comments that cross a break.
TEST_F(PagesTest, BodyRowsAcrossEveryBreakMatchTheColumnDrawnWhole) {
  Job job;
  auto& t = job.Column(TimeGraph, 5, 10, 200, 2800, 10);  // 14000 rows: pages 1-5
  auto& d = job.Column(DepthGraph, 6, 220, 200, 1000, 1);  // 6000 rows: pages 1-3
  auto& rop = Job::Curve(t, 1, 0, 100, 0x0000FF);
  // At 10 s a pixel and five rows a pixel, 28000 s is row 14000, so the samples run to the end of
  // the column and every break has a line crossing it.
  for (int s = 0; s <= 28000; s += 50)
    rop.Points.push_back({float(50 + 45 * std::sin(s / 700.0)), s, 0});
  auto& act = Job::Curve(t, 2, 0, 20, 0x008000, 1);
  // Integer division makes the activity change every 1200 s, cycling through 1, 2 and 3; with a
  // sample each 400 s every value is held for three samples, or 600 rows between changes.
  for (int s = 0; s <= 28000; s += 400)
    act.Points.push_back({float((s / 1200) % 3 + 1), s, 0});
  // Comments are placed by their second: 4300 s is row 2150 and 4380 s row 2190, only 40 rows
  // apart, and 10900 s is row 5450.
  t.Comments = {{4300, QStringLiteral("Bit change")}, {4380, QStringLiteral("Survey")},
                {10900, QStringLiteral("Pump off")}};
  auto& gr = Job::Curve(d, 2, 0, 100, 0xFF0000);
  for (int k = 0; k <= 1000; ++k)
    gr.Points.push_back({float(50 + 40 * std::cos(k / 9.0)), 0, float(k)});
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  ASSERT_EQ(composer.PageCount(), 5);
  EXPECT_TRUE(composer.MorePagesMade);
  const int P = 3300;
  for (int id : {5, 6}) {
    SCOPED_TRACE(id);
    const auto place = composer.Places.value(id);
    EXPECT_EQ(place.BodyHeight, id == 5 ? 14000 : 6000);
    // The column in one picture, as a short column would be drawn.
    const QImage body = composer.ColumnRows(id, 0, place.BodyHeight);
    ASSERT_EQ(body.height(), place.BodyHeight);
    EXPECT_EQ(place.Header.top(), tarrow::kCoverRows);
    EXPECT_EQ(place.Header.height(), id == 5 ? 200 : 240);
    const int L = place.Header.left(), Wh = place.Header.width();
    EXPECT_EQ(body.width(), Wh);
    // QRect::bottom() is the header's last row, so + 1 is the first row below it and + 5 the gap
    // before the body. The test works out the slices itself from the header, and must use the same
    // gap as the composer.
    const auto slices = tarrow::SliceSchedule(body.height(), place.Header.bottom() + 1 + 5, P);
    int lastPage = 0;
    for (const Slice& s : slices) {
      // Cuts out of the page just the rows this slice should cover, at the column's own width, so
      // that the comparison with the same rows of the whole column is exact, pixel by pixel.
      const QImage onPage = composer.Page(s.PageIndex).copy(L, s.TargetTop, Wh, s.Rows);
      EXPECT_TRUE(onPage == body.copy(0, s.SourceTop, Wh, s.Rows)) << "page " << s.PageIndex + 1;
      lastPage = s.PageIndex;
    }
    // The shorter column ends before the job does: the depth column's 6000 rows stop on page 3 of
    // 5, and its strip has to stay white on the pages after that.
    for (int p = lastPage + 1; p < composer.PageCount(); ++p)
      EXPECT_EQ(Ink(composer.Page(p), QRect(L, 0, Wh, P)), 0) << "page " << p + 1;
  }
  pixels::SaveArtefact(composer.Page(1), QStringLiteral("tarrow-slices-page2.png"));
}

TEST(CoverTest, LinesOfTimeAndDepthJobs) {
  {
    Job job;
    auto& t = job.Column(TimeGraph, 5, 10, 200, 600, 10);
    // The end time has to be looked for past this empty curve. The second curve's last sample at
    // 5400 s is an hour and a half after the start, hence 01:30 in the last line.
    Job::Curve(t, 1, 0, 1, 0);  // no points: the next curve gives the end
    Job::Curve(t, 2, 0, 1, 0).Points = {{1, 0, 0}, {2, 5400, 0}};
    const auto lines = tarrow::CoverLines(job.list);
    // Lines stand 150 rows apart, but the step from 320 to 620 leaves out 470, the row kept for
    // the title.
    const std::vector<std::pair<int, QString>> want = {
        {20, "Well: Alder 7"},
        {170, "Wellbore: Alder 7 ST1"},
        {320, "Time based log"},
        {620, "Start: 15/12/2026 00:00 AM"},
        {770, "End:   15/12/2026 01:30 AM"}};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(lines[i].y, want[i].first);
      EXPECT_EQ(lines[i].text, want[i].second);
    }
  }
  {
    Job job(DepthGraph);
    // The lithology column comes first in the job, yet the end is read from the depth column
    // behind it: the start 1500 plus the last sample's 12.25 gives 1512.25.
    job.Column(Lithology, 4, 0, 100, 600, 1);
    auto& d = job.Column(DepthGraph, 5, 110, 200, 600, 1);
    Job::Curve(d, 1, 0, 1, 0).Points = {{1, 0, 0}, {2, 0, 12.25f}};
    const auto lines = tarrow::CoverLines(job.list);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].text, "Depth based log");
    EXPECT_EQ(lines[3].text, "Start: 1500");
    EXPECT_EQ(lines[4].text, "End:   1512.25");
  }
  {
    Job job(tarrow::PrintType::Other);  // a lithology-first job: no end line
    job.Column(Lithology, 4, 0, 100, 600, 1);
    const auto lines = tarrow::CoverLines(job.list);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].text, "Depth based log");
  }
  EXPECT_EQ(tarrow::CoverTime(kStart + 13 * 3600 + 5 * 60), "15/12/2026 13:05 PM");
  EXPECT_TRUE(tarrow::CoverLines({}).empty());
}

TEST_F(PagesTest, CoverTextsAndLogoOnPageOne) {
  Job job;
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  ASSERT_EQ(composer.PageCount(), 1);
  const QImage& page = composer.Page(0);
  for (int y : {20, 170, 320, 620})
    EXPECT_GT(Ink(page, QRect(30, y, 800, 120)), 500) << y;
  EXPECT_EQ(Ink(page, QRect(30, 470, 800, 120)), 0);  // the title's row, empty
  EXPECT_EQ(Ink(page, QRect(30, 770, 800, 120)), 0);  // no end without samples
  EXPECT_GT(Ink(page, QRect(2400 - 975, 20, 875, 700)), 10000);  // the logo
  EXPECT_EQ(Ink(page, QRect(0, tarrow::kCoverRows, 2400, 3300)), 0);
  // With neither title nor columns, page one is the bare cover, the same picture CoverCopy keeps.
  EXPECT_TRUE(page == composer.CoverCopy);
  pixels::SaveArtefact(page, QStringLiteral("tarrow-cover.png"));
}

TEST_F(PagesTest, TitleIsDrawnOnPageOneOnlyAndReplacesTheLastOne) {
  Job job;
  job.Column(TimeGraph, 5, 10, 400, 1200, 10);  // two pages
  tarrow::TPageComposer a, b;
  a.BuildPages(job.list, Letterish());
  // Taken before any title is written. QImage copies share their pixels only until one of them is
  // changed, so these two keep the state from before the titles.
  const QImage page2 = a.Page(1);
  const QImage cover = a.CoverCopy;
  a.WriteTitle(QStringLiteral("First title that is long"));
  a.WriteTitle(QStringLiteral("Daily log"));
  // The second composer writes only the final title. Equal first pages therefore show that nothing
  // of the longer first title is left behind in the other one.
  b.BuildPages(job.list, Letterish());
  b.WriteTitle(QStringLiteral("Daily log"));
  EXPECT_TRUE(a.Page(0) == b.Page(0));
  EXPECT_TRUE(a.Page(1) == page2);
  EXPECT_TRUE(a.CoverCopy == cover);
  // The title's ink lies in its band at the page's centre.
  QImage diff = a.Page(0);
  int outside = 0, inside = 0;
  // Looks at every second pixel both ways, a quarter of the page, so inside counts sampled pixels
  // and not the title's full ink.
  for (int y = 0; y < diff.height(); y += 2)
    for (int x = 0; x < diff.width(); x += 2)
      if (diff.pixel(x, y) != cover.pixel(x, y))
        (y >= tarrow::kTitleTop && y < tarrow::kTitleTop + 160 ? inside : outside)++;
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  pixels::SaveArtefact(a.Page(0), QStringLiteral("tarrow-title.png"));
}

TEST_F(PagesTest, PrintLithologyColumnPixels) {
  const QString folder = TPrintGraphicLithologyControl::PatternFolder();
  const QImage sand = QImage(folder + "/Sandstone.bmp").convertToFormat(QImage::Format_RGB32);
  const QImage unknown = QImage(folder + "/Unknown.bmp").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(sand.isNull());
  ASSERT_FALSE(unknown.isNull());
  TPrintGraphicLithologyControl col;
  col.SetupControlsColors_Fonts(0x00FFFF);
  col.InitilaizeControl(6, 1, 100, 500, 0);
  // Depths become rows at six rows a pixel: with scale 1 and a start of 0, depth 100 is row 600
  // and depth 200 is row 1200.
  EXPECT_EQ(col.AddInterval(7, 100, 200), 0);
  EXPECT_EQ(col.Intervals[0].TopPixel, 600);
  EXPECT_EQ(col.Intervals[0].BottomPixel, 1200);
  EXPECT_EQ(col.BackBuffer.height(), 1200);  // grown to the interval's bottom
  // Only the file name at the end of the path counts; the picture comes from PatternFolder, as the
  // comparison with sand shows.
  col.AddLithology(7, 1, 60, QStringLiteral("C:\\Icons\\Lithologiespics\\Sandstone.bmp"));
  col.AddLithology(7, 2, 40, QStringLiteral("../../Missing.bmp"));  // the fallback
  col.AddLithology(99, 3, 50, QStringLiteral("Shale.bmp"));  // no such interval
  EXPECT_EQ(col.Pieces.size(), 2u);
  // Run on the first drawing and again after the repaint, so both must give the same picture. An
  // ASSERT that fails in here leaves only the lambda, and the test goes on after the call.
  auto check = [&](const QImage& img) {
    const uint32_t back = platform::TColorToQRgb(0x00FFFF);
    EXPECT_EQ(img.pixel(10, 599) & 0xFFFFFF, back & 0xFFFFFF);
    for (int y = 600; y < 1200; y += 7) {
      EXPECT_EQ(img.pixel(60, y) & 0xFFFFFF, 0u) << y;  // divider
      // The first piece takes 60 percent of a width of 100, columns 0 to 59, with the divider at
      // 60 and the next piece from 61. Patterns are tiled from the piece's own left edge and the
      // interval's top, hence x - 61 and y - 600.
      for (int x = 0; x < 60; x += 9)
        ASSERT_EQ(img.pixel(x, y), sand.pixel(x % sand.width(), (y - 600) % sand.height()))
            << x << "," << y;
      for (int x = 61; x < 101 && x < img.width(); x += 9)
        ASSERT_EQ(img.pixel(x, y), unknown.pixel((x - 61) % unknown.width(),
                                                 (y - 600) % unknown.height()))
            << x << "," << y;
    }
  };
  check(col.BackBuffer);
  // A repaint has to draw again from the intervals and pieces already held; it clears the flag and
  // must not add the pieces a second time.
  col.RedrawPending = true;
  col.RePaint_Print();
  EXPECT_FALSE(col.RedrawPending);
  EXPECT_EQ(col.Pieces.size(), 2u);
  check(col.BackBuffer);
  // Using the fallback picture for Missing.bmp, and dropping the piece of an unknown interval, are
  // not logged as errors.
  EXPECT_EQ(ErrorLogBlocks(), 0);

  // Without the fallback the piece is left out, logged once.
  QFile::remove(folder + "/Unknown.bmp");
  TPrintGraphicLithologyControl bare;
  bare.SetupControlsColors_Fonts(0xFFFFFF);
  bare.InitilaizeControl(6, 1, 100, 500, 0);
  bare.AddInterval(1, 0, 50);
  bare.AddLithology(1, 1, 50, QStringLiteral("Nothing.bmp"));
  bare.AddLithology(1, 2, 50, QStringLiteral("Nothing.bmp"));
  // Depth 0 to 50 is 300 rows, and the divider between the two halves is one pixel wide, so it
  // accounts for exactly 300 pixels of ink.
  EXPECT_EQ(Ink(bare.BackBuffer, QRect(0, 0, 100, 300)) - 300, 0);  // the divider alone
  EXPECT_EQ(ErrorLogBlocks(), 1);
}

TEST_F(PagesTest, TimeDepthAndLithologyColumnsStayInTheirBounds) {
  Job job;
  auto& t = job.Column(TimeGraph, 5, 10, 300, 600, 10);
  auto& rop = Job::Curve(t, 1, 0, 100, 0x0000FF);
  for (int s = 0; s <= 9000; s += 60)
    rop.Points.push_back({float(50 + 40 * std::sin(s / 900.0)), s, 0});
  auto& act = Job::Curve(t, 2, 0, 20, 0x008000, 1);
  // The values reach past the ordinary activities on purpose: 12.9 is cut to 12, which is named
  // Other, and 99 has no activity of its own.
  act.Points = {{1, 0, 0}, {12.9f, 3000, 0}, {99, 6000, 0}};
  auto& txt = Job::Curve(t, 3, 0, 10, 0x800000, 2);
  txt.Points = {{3.5f, 1200, 0}, {7.25f, 4800, 0}};
  Job::Curve(t, 4, 0, 10, 0x808080, 3).Points = {{5, 100, 0}};  // no samples drawn
  t.Comments = {{600, QStringLiteral("Bit change")}, {7200, QStringLiteral("Survey")}};
  auto& d = job.Column(DepthGraph, 6, 320, 300, 600, 0.5f);
  auto& gr = Job::Curve(d, 7, 0, 150, 0xFF0000);
  for (int k = 0; k <= 400; ++k)
    gr.Points.push_back({float(75 + 60 * std::cos(k / 20.0)), 0, k * 0.5f});
  auto& l = job.Column(Lithology, 8, 630, 150, 600, 0.5f);
  l.Intervals = {{0, 0, 60}, {1, 60, 140}, {2, 140, 200}};
  l.Lithologies = {{0, 1, 100, "Sandstone.bmp"}, {1, 2, 70, "Shale.bmp"},
                   {1, 3, 30, "Limestone.bmp"}, {2, 4, 100, "Coal.bmp"}};

  tarrow::TPageComposer composer;
  EXPECT_EQ(composer.GetActivityName(int(12.9f)), "Other");
  EXPECT_EQ(composer.GetActivityName(1), "Drilling");
  EXPECT_EQ(composer.GetActivityName(99), "Undefined Status");
  composer.BuildPages(job.list, Letterish());
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  ASSERT_EQ(composer.Places.size(), 3);
  // Time: 9000 s at 10 s a pixel, times 5; depth: 200 below the top at 0.5,
  // times 6; lithology: 200 at 0.5, times 6.
  EXPECT_EQ(composer.Places[5].BodyHeight, 4500);
  EXPECT_EQ(composer.Places[6].BodyHeight, 2400);
  EXPECT_EQ(composer.Places[8].BodyHeight, 2400);
  size_t pages = 1;
  for (const auto& p : composer.Places) {
    // Rows left for the body on page one. What does not fit is divided by 3300 rounding up: a
    // remainder of 0 adds no page, a remainder of 1 gives (1 + 3299) / 3300 = 1.
    const int first = 3300 - (p.Header.bottom() + 1 + 5);
    pages = std::max(pages, size_t(1 + (std::max(0, p.BodyHeight - first) + 3299) / 3300));
  }
  EXPECT_EQ(size_t(composer.PageCount()), pages);
  EXPECT_EQ(pages, 2u);
  for (size_t i = 0; i < size_t(composer.PageCount()); ++i) {
    const QImage& page = composer.Page(int(i));
    // Ink found inside the column strips. It must equal the ink of the full page width below the
    // cover, otherwise something was drawn between or beside the columns.
    int inColumns = 0;
    int xAfter = 0;
    for (int id : {5, 6, 8}) {
      const QRect h = composer.Places[id].Header;
      EXPECT_GE(h.left(), xAfter);  // side by side, in job order
      xAfter = h.right() + 1;
      const QRect band(h.left(), i == 0 ? tarrow::kCoverRows : 0, h.width(), 3300);
      const int ink = Ink(page, band);
      EXPECT_GT(ink, 0) << "column " << id << " page " << i + 1;
      inColumns += ink;
      if (i == 0) {
        EXPECT_GT(Ink(page, h), h.width()) << "header band of " << id;
      }
    }
    const int top = i == 0 ? tarrow::kCoverRows : 0;
    EXPECT_EQ(Ink(page, QRect(0, top, 2400, 3300 - top)), inColumns) << "page " << i + 1;
  }
  for (size_t i = 0; i < size_t(composer.PageCount()); ++i)
    pixels::SaveArtefact(composer.Page(int(i)),
                         QStringLiteral("tarrow-columns-page%1.png").arg(i + 1));
}

TEST_F(PagesTest, BrokenColumnsAreLeftOutWithOneLogEntryEach) {
  Job job;
  job.Column(TimeGraph, 5, 10, 200, 600, 0.5f);  // under a second per pixel
  job.Column(TimeGraph, 6, 220, 0, 600, 10);     // no width
  job.Column(DepthGraph, 7, 230, 200, 600, 0);
  job.Column(Lithology, 8, 440, 100, 600, 0).Intervals = {{0, 0, 100}};
  auto& ok = job.Column(DepthGraph, 9, 550, 200, 600, 1);
  ok.Basefont.reset();  // defaults, logged
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  // One entry for each of the four columns left out and one for the missing font, which costs
  // column 9 its font but not its place.
  EXPECT_EQ(ErrorLogBlocks(), 5) << ErrorLogText().toStdString();
  EXPECT_EQ(composer.Places.keys(), QList<int>{9});
  // Column 9 alone decides the length: 600 pixels at six rows each are 3600 rows, more than one
  // page holds.
  EXPECT_EQ(composer.PageCount(), 2);
  composer.BuildPages(job.list, Letterish());  // the same again
  // A second build reports the same five problems again, while its pages replace the earlier ones
  // and are not added to them.
  EXPECT_EQ(ErrorLogBlocks(), 10);
  EXPECT_EQ(composer.PageCount(), 2);
}

TEST_F(PagesTest, MissingPicturesAndRecords) {
  QFile::remove(ProgramFolder() + "/Icons/Brennick-Logo.png");
  QFile::remove(ProgramFolder() + "/Icons/Interpreted.png");
  Job job;
  job.Column(Lithology, 8, 10, 100, 600, 1);  // no intervals: 500 rows
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  EXPECT_EQ(ErrorLogBlocks(), 2) << ErrorLogText().toStdString();
  EXPECT_EQ(composer.Places[8].BodyHeight, 500);
  EXPECT_EQ(composer.PageCount(), 1);

  // An empty job still gives one page, and it is blank: nothing of the cover built just before may
  // remain.
  tarrow::PrintJobList none;
  composer.BuildPages(none, Letterish());
  ASSERT_EQ(composer.PageCount(), 1);
  EXPECT_EQ(Ink(composer.Page(0), composer.Page(0).rect()), 0);

  tarrow::PrintJobList rootOnly;
  // The root record is moved into a list of its own, and its Children are emptied because the
  // column's record stays behind in the first list. The cover must still be written from the root
  // alone.
  rootOnly.push_back(std::move(job.list[0]));
  rootOnly[0]->Children.clear();
  composer.BuildPages(rootOnly, Letterish());
  EXPECT_EQ(composer.PageCount(), 1);
  EXPECT_GT(Ink(composer.Page(0), QRect(30, 20, 600, 120)), 0);
}

TEST(PageMetricsTest, FactorsFollowTheOrientation) {
  tarrow::PageMetrics m{2400, 3300, 300, true};
  EXPECT_EQ(m.HeightInches(), 11);
  EXPECT_EQ(m.WidthInches(), 8);
  EXPECT_FLOAT_EQ(m.Base(), 300.0f);
  m = {3300, 2250, 300, false};  // landscape: the width and its inches
  EXPECT_FLOAT_EQ(m.Base(), 300.0f);
  // At 300 dots an inch, 250 rows do not hold one whole inch, and Base must still come out as 300.
  m = {200, 250, 300, true};  // under an inch
  EXPECT_FLOAT_EQ(m.Base(), 300.0f);
}

// A depth job's lithology column starts at the job's first depth, level
// with the depth track beside it, not at depth 0 pages above.
TEST_F(PagesTest, LithologyOfADepthJobStartsAtTheJobsFirstDepth) {
  Job job(DepthGraph);  // first depth 1500
  auto& d = job.Column(DepthGraph, 5, 10, 300, 600, 0.5f);
  d.startDepth = 1500;
  // The curve's depths count from startDepth, so 100 here is the depth 1600, while the lithology
  // intervals below give the depths themselves.
  Job::Curve(d, 1, 0, 100, 0xFF0000).Points = {{10, 0, 0}, {90, 0, 100}};
  auto& l = job.Column(Lithology, 6, 320, 150, 600, 0.5f);
  l.backcolor = 0x00FFFF;
  l.Intervals = {{0, 1500, 1560}, {1, 1560, 1600}};
  l.Lithologies = {{0, 1, 100, "Sandstone.bmp"}, {1, 2, 100, "Coal.bmp"}};
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  // The list holds the root, the depth column, its curve and then the lithology column, so index 3
  // is the lithology. Another record added before it would move the index, and the cast would give
  // null.
  const auto& col = *dynamic_cast<TPrintGraphicLithologyControl*>(job.list[3]->DisplayControl);
  EXPECT_EQ(col.Rows(), 1200);  // 100 below the first depth at 0.5, times 6
  EXPECT_EQ(col.Intervals[0].TopPixel, 0);
  // 1560 lies 60 below the first depth: 60 / 0.5 * 6 = 720.
  EXPECT_EQ(col.Intervals[1].TopPixel, 720);
  EXPECT_EQ(composer.Places[5].BodyHeight, 1200);  // the depth track's rows alike
  EXPECT_EQ(composer.PageCount(), 1);
  const uint32_t back = platform::TColorToQRgb(0x00FFFF) & 0xFFFFFF;
  const QImage body = composer.ColumnRows(6, 0, 1200);
  EXPECT_NE(body.pixel(5, 0) & 0xFFFFFF, back);
  // The two intervals cover all 1200 rows at 100 percent, so no pixel of the background colour may
  // show; one that did would mean that the intervals were shifted or cut short.
  EXPECT_EQ(pixels::Count(body, back), 0);
}
