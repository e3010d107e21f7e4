// Jobs as users print them: long time jobs, columns set apart, a depth job
// with its lithology column, the cover with a title.
#include "TarrowRig.h"
#include "print/pages/PrintLithologyControl.h"

using namespace tarrowrig;
using tarrow::PrintType::DepthGraph;
using tarrow::PrintType::Lithology;
using tarrow::PrintType::TimeGraph;

namespace {

class LongJobTest : public tarrowrig::PrintTest {};

// The box around the pixels of page that differ from white inside r.
QRect InkBox(const QImage& page, const QRect& r) {
  QRect box;
  const QRect area = r.intersected(page.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
        box = box.united(QRect(x, y, 1, 1));
  return box;
}

} // namespace

// Two days at 10 s a pixel are 86,400 rows at the page factor 5: the body
// runs to its end (page 27), the last hour's samples on the last page, and
// only a few pages are ever held, however many are shown.
TEST_F(LongJobTest, FortyEightHourJobPrintsItsLastSampleOnItsLastPage) {
  Job job;
  auto& t = job.Column(TimeGraph, 5, 10, 400, 600, 10);
  auto& c = Job::Curve(t, 1, 0, 100, 0xFF0000);  // blue
  const int span = 48 * 3600;
  for (int s = 0; s <= span; s += 60)
    c.Points.push_back({s >= span - 3600 ? 80.0f : float(30 + 10 * std::sin(s / 900.0)), s, 0});
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  const auto place = composer.Places.value(5);
  ASSERT_EQ(place.BodyHeight, 86400);
  const auto slices = tarrow::SliceSchedule(86400, place.Header.bottom() + 1 + 5, 3300);
  ASSERT_EQ(composer.PageCount(), int(slices.size()));
  EXPECT_EQ(composer.PageCount(), 27);
  const tarrow::Slice& last = slices.back();
  const QImage page = composer.Page(last.PageIndex);
  // The last hour is a line at 80 % of the column: 1800 rows up to the end.
  const uint32_t blue = platform::TColorToQRgb(0xFF0000) & 0xFFFFFF;
  const int x = place.Header.left() + int(0.8 * place.Header.width() + 0.5);
  const int endRow = last.TargetTop + last.Rows;  // on the page
  for (int s = span - 3540; s <= span; s += 60) {
    const int row = int(double(s) / 10 * 5 + 0.5) - last.SourceTop + last.TargetTop;
    if (row < last.TargetTop || row >= endRow)
      continue;
    EXPECT_GT(pixels::Count(page, blue, QRect(x - 3, row - 1, 7, 3)), 0) << "sample at " << s;
  }
  EXPECT_GT(pixels::Count(page, blue, QRect(x - 3, endRow - 4, 7, 4)), 0);  // to the last row
  pixels::SaveArtefact(page, QStringLiteral("tarrow-48h-last-page.png"));

  for (int p = 0; p < composer.PageCount(); ++p) {
    EXPECT_FALSE(composer.Page(p).isNull()) << p;
    EXPECT_LE(composer.HeldPages(), 3) << p;
  }
}

// Columns that stand apart on the screen are fitted by the right edge of
// the rightmost one: the second of these ended at x = 2708 on a 2400 page.
TEST_F(LongJobTest, ColumnsWithWideGapsStayInsideThePage) {
  Job job;
  auto& a = job.Column(TimeGraph, 5, 10, 400, 600, 10);
  auto& b = job.Column(TimeGraph, 6, 700, 400, 600, 10);
  Job::Curve(a, 1, 0, 100, 0x0000FF).Points = {{20, 0, 0}, {70, 6000, 0}};
  Job::Curve(b, 2, 0, 100, 0x00FF00).Points = {{20, 0, 0}, {70, 6000, 0}};
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  ASSERT_EQ(composer.Places.size(), 2);
  const QImage page = composer.Page(0);
  int xAfter = 0;
  for (int id : {5, 6}) {
    const auto place = composer.Places.value(id);
    EXPECT_GE(place.Header.left(), xAfter) << id;
    EXPECT_LE(place.Header.right(), page.width() - 1) << id;
    EXPECT_LE(place.FirstBody.right(), page.width() - 1) << id;
    EXPECT_GT(Ink(page, place.FirstBody), place.FirstBody.height()) << id;
    xAfter = place.Header.right() + 1;
  }
  // Spread over the page in the screen's proportions, neither cut short.
  EXPECT_EQ(composer.Places.value(6).Header.width(), composer.Places.value(5).Header.width());
  EXPECT_GT(composer.Places.value(6).Header.right(), page.width() - 40);
}

// A depth job whose first depth (the job's start) lies below the top of its
// tracks: the mud log's intervals from the tracks' first depth on are
// printed level with the track beside them.
TEST_F(LongJobTest, DepthJobPrintsItsLithologyIntervals) {
  Job job(DepthGraph);
  job.list[0]->startIndex = 2060;  // the window's end less 500, as the viewer writes it
  auto& d = job.Column(DepthGraph, 5, 10, 300, 600, 0.5f);
  d.startDepth = 1500;
  auto& gr = Job::Curve(d, 1, 0, 100, 0xFF0000);
  for (int k = 0; k <= 600; ++k)
    gr.Points.push_back({50, 0, k * 0.5f});
  auto& l = job.Column(Lithology, 6, 320, 150, 600, 0.5f);
  const char* rocks[] = {"Sandstone.bmp", "Shale.bmp", "Limestone.bmp"};
  for (int i = 0; i < 6; ++i) {
    l.Intervals.push_back({i, 1500 + 50 * i, 1550 + 50 * i});
    l.Lithologies.push_back({i, i + 1, 100, rocks[i % 3]});
  }
  tarrow::TPageComposer composer;
  composer.BuildPages(job.list, Letterish());
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
  const auto litho = composer.Places.value(6);
  const auto track = composer.Places.value(5);
  EXPECT_EQ(litho.BodyHeight, 3600);  // 300 below 1500 at 0.5, times 6
  EXPECT_EQ(track.BodyHeight, 3600);
  const QImage body = composer.ColumnRows(6, 0, litho.BodyHeight);
  ASSERT_FALSE(body.isNull());
  for (int i = 0; i < 6; ++i) {
    const QRect band(0, 600 * i + 2, body.width(), 596);
    EXPECT_GT(Ink(body, band), band.width() * band.height() / 10) << "interval " << i;
  }
  pixels::SaveArtefact(composer.Page(0), QStringLiteral("tarrow-depth-lithology-page1.png"));
}

// The title has its own row on the cover: no cover line's ink meets it.
TEST_F(LongJobTest, CoverTitleAndTimeLinesDoNotOverlap) {
  for (int type : {TimeGraph, DepthGraph}) {
    SCOPED_TRACE(type);
    Job job(type);
    auto& t = job.Column(type, 5, 10, 400, 600, type == TimeGraph ? 10 : 1);
    Job::Curve(t, 1, 0, 100, 0x0000FF).Points = {{20, 0, 0}, {70, 3600, 60}};
    tarrow::TPageComposer composer;
    composer.BuildPages(job.list, Letterish());
    composer.WriteTitle(QStringLiteral("Daily Drilling Report, Alder 7"));
    const QImage cover = composer.CoverCopy, titled = composer.Page(0);
    QRect title;
    for (int y = 0; y < tarrow::kCoverRows; ++y)
      for (int x = 0; x < titled.width(); ++x)
        if (titled.pixel(x, y) != cover.pixel(x, y))
          title = title.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(title.isEmpty());
    EXPECT_LT(title.bottom(), tarrow::kCoverRows);
    const auto lines = tarrow::CoverLines(job.list);
    ASSERT_EQ(lines.size(), 5u);
    for (const tarrow::CoverLine& line : lines) {
      // Left of the logo, each line's own row.
      const QRect box = InkBox(cover, QRect(0, line.y, 2400 - 975, 150));
      ASSERT_FALSE(box.isEmpty()) << line.text.toStdString();
      EXPECT_FALSE(box.intersects(title)) << line.text.toStdString();
      EXPECT_LT(box.bottom(), tarrow::kCoverRows) << line.text.toStdString();
    }
    pixels::SaveArtefact(titled, QStringLiteral("tarrow-cover-title-%1.png").arg(type));
  }
}
