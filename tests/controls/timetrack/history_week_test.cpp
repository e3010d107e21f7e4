// A history screen's week: the rows it is laid out to when its samples run
// past its end (a week scrolled back) or all lie before its start (a week
// searched to after the well's last sample).
#include "TrackRig.h"

using namespace rig;

namespace {

constexpr int64_t kWeekSeconds = 604800;
constexpr int kWeekRows = kWeekSeconds / 10 + 60;  // at 10 s a row, a major row to spare

class HistoryWeek : public TrackTest {
protected:
  void SetUp() override {
    TrackTest::SetUp();
    track->SetHistoryScreen(true);
    Add(Curve{});
    track->DrawCurve(10, 0, 8, 500, 1, kStart, true, 0, 3, 0);
  }
  void Rebuild(int64_t start) {
    track->SetStartTime(start);
    track->SetRebuildScale(true);
    track->Paint();
  }
  // Whether any pixel of row y shows the curve.
  bool CurveOnRow(int y) const {
    const QImage img = track->BackBuffer().copy(0, y, track->BackBuffer().width(), 1);
    return pixels::Count(img, Q(kRed), img.rect()) > 0;
  }
};

TEST_F(HistoryWeek, AWeekScrolledBackEndsAtItsEndWithItsComments) {
  // Samples through the week and on into the next one, a comment near the
  // week's end and one past it.
  for (int64_t t = 0; t <= kWeekSeconds + 7200; t += 600)
    Xy(50, static_cast<int>(t));
  track->AddComment(604000, "in the week", kStart + 604000);
  track->AddComment(604900, "after the week", kStart + 604900);
  Rebuild(kStart);
  // Laid out to the week's end, not to the newest sample of the next week:
  // what lies past the end (samples and comments alike) is not drawn.
  EXPECT_EQ(track->height(), kWeekRows);
  EXPECT_EQ(track->BackBuffer().height(), kWeekRows);
  EXPECT_TRUE(CurveOnRow(60400));
  EXPECT_EQ(track->CommentList()[0].Y, 60400);
}

TEST_F(HistoryWeek, AWeekAfterTheLastSampleShowsItsEmptyGrid) {
  for (int64_t t = 0; t <= 86400; t += 600)
    Xy(50, static_cast<int>(t));
  // Searched to two weeks later: every sample lies before the week.
  Rebuild(kStart + 2 * kWeekSeconds);
  EXPECT_EQ(track->height(), kWeekRows);
  const QImage img = track->BackBuffer().copy();
  ASSERT_EQ(img.height(), kWeekRows);
  for (int row : {0, 60, 30000, 60420, 60480})
    EXPECT_EQ(pixels::At(img, 5, row), Q(kGrid)) << "major row " << row;
  EXPECT_EQ(pixels::Count(img, Q(kRed), img.rect()), 0);
}

TEST_F(HistoryWeek, AWeekTheDataEndsInEndsAtItsLastSample) {
  for (int64_t t = 0; t <= 86400; t += 600)
    Xy(50, static_cast<int>(t));
  // Its start a day before: the rows reach the last sample, a major row on.
  Rebuild(kStart - 86400);
  EXPECT_EQ(track->height(), (86400 + 86400) / 10 + 60);
  EXPECT_TRUE(CurveOnRow((86400 + 86400) / 10 - 1));
}

} // namespace
