// What a track keeps of its picture: rows out of view packed and brought
// back pixel for pixel, and a history screen's whole week at any scale.
#include "TrackRig.h"

#include <QPainter>

#include <cmath>

using namespace rig;
using Track = TGraphicControl2;

namespace {

constexpr int kWeek = 604800;

class TimeTrackKeptRows : public TrackHostTest {
protected:
  Track* NewTrack() { return NewStyledTrack(); }
  static void Add(Track& t, const Curve& c) {
    t.InitializeCurvesList(c.id, c.min, c.max, c.color, c.thickness, c.title, c.unit,
                           c.precision, c.decimals, c.histogram, c.xHist, c.yHist, c.reversed,
                           c.type, c.keepHeaderHeight, false, false, false, c.textDistance,
                           c.style, c.hatchStyle, c.hatchColor);
  }
  // The rows a paint of the widget shows of r, as the screen gets them.
  static QImage Shown(Track& t, const QRect& r) {
    QImage img(r.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    t.render(&img, QPoint(), QRegion(r), QWidget::RenderFlags());
    return img;
  }
};

// Every curve style a time track draws, with fills of each kind.
struct StyleCase {
  const char* name;
  int firstStyle;  // 5 hatched; 6, 7, 8 shaded between the first two curves
  int hatch;
};

TEST_F(TimeTrackKeptRows, AStretchScrolledAwayAndBackIsTheStretchDrawnAtOnce) {
  const StyleCase cases[] = {{"hatched to the left edge", 5, platform::bsBDiagonal},
                             {"shaded both ways", 6, platform::bsDiagCross},
                             {"shaded where the first lies left", 7, platform::bsFDiagonal},
                             {"shaded where the first lies right", 8, platform::bsSolid}};
  for (const StyleCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Drawn alike sample by sample; only `kept` packs its rows away.
    Track* kept = NewTrack();
    Track* whole = NewTrack();
    for (Track* t : {kept, whole}) {
      Curve first;
      first.style = k.firstStyle;
      first.hatchStyle = k.hatch;
      first.thickness = 2;
      Add(*t, first);
      Curve solid;
      solid.id = 2;
      solid.color = kBlue;
      Add(*t, solid);
      // The four patterned pens, thin and wide.
      for (int style = 1; style <= 4; ++style) {
        Curve p;
        p.id = 2 + style;
        p.color = style % 2 ? kPurple : kTeal;
        p.style = style;
        p.thickness = style <= 2 ? 2 : 1;
        p.max = 80;  // past the right end now and then: the wrap trace
        Add(*t, p);
      }
      Curve bars;
      bars.id = 7;
      bars.color = kMinor;
      bars.histogram = true;
      bars.xHist = 5;
      Add(*t, bars);
      Curve activity;
      activity.id = 8;
      activity.color = kText;
      activity.type = 1;
      activity.textDistance = 300;
      Add(*t, activity);
      Curve depth;
      depth.id = 9;
      depth.color = kComment;
      depth.type = 2;
      depth.precision = true;
      depth.decimals = 1;
      Add(*t, depth);
      t->DrawCurve(10, 4, 300, 700, 9, kStart, false, 4, 1, 2);
      // Past its kept span the track moves on: a rebuild on the way.
      t->SetKeptSeconds(12000);
    }
    int packs = 0;
    for (int s = 0; s <= 30000; s += 10) {
      // Everything out of view packed, again and again while drawing goes
      // on: the texts and lines that follow reach into packed rows.
      if (s % 1000 == 0)
        packs += kept->PackRowsOutOfView(true);
      const float a = float(s) / 900.0f;
      for (Track* t : {kept, whole}) {
        const QString u = QStringLiteral("u");
        if (s % 500 == 0)
          t->AddComment(s, QStringLiteral("Comment %1").arg(s), kStart + s);
        t->SetXYTextCurve(s / 2000 % 3, s / 2000 % 2 ? "Drilling" : "Tripping", s, 8, u,
                          kStart + s, false);
        t->SetXYTextCurve(float(s) / 7.0f, QString(), s, 9, u, kStart + s, false);
        t->SetXY(50 + 30 * std::sin(a), s, 1, u, kStart + s, false);
        t->SetXY(50 + 25 * std::cos(a * 1.3f), s, 2, u, kStart + s, false);
        for (int style = 1; style <= 4; ++style)
          t->SetXY(40 + 45 * std::sin(a * (0.5f + 0.3f * style)), s, 2 + style, u, kStart + s,
                   false);
        t->SetXY(float(int(20 + 15 * std::sin(a * 3)) / 4 * 4), s, 7, u, kStart + s, false);
        // Now and then a rebuild, as a paint after a move-on runs it.
        if (s % 9000 == 0)
          t->SetRebuildScale(true);
        t->Paint();
      }
    }
    ASSERT_GT(kept->Data().HiddenSeconds, 0);  // it moved on
    ASSERT_GT(packs, 20);
    ASSERT_EQ(kept->height(), whole->height());
    // Every stretch scrolled to after all was packed shows what the track
    // drawn whole shows.
    kept->PackRowsOutOfView(true);
    EXPECT_GT(kept->PackedStretches(), 3);
    EXPECT_LT(kept->PackedPictureBytes(), kept->PictureBytes() / 10);
    const QImage reference = whole->BackBuffer().copy();
    for (int top = kept->height() - 400; top > -400; top -= 400) {
      const QRect stretch(0, std::max(top, 0), kept->width(), 400);
      const QRect r = stretch.intersected(kept->rect());
      ASSERT_EQ(Shown(*kept, r), reference.copy(r)) << "rows from " << r.top();
      if (top % 1200 == 0)
        kept->PackRowsOutOfView(true);
    }
    EXPECT_EQ(kept->BackBuffer(), reference);
    pixels::SaveArtefact(reference, QStringLiteral("kept_rows_") + QString::number(k.firstStyle));
    delete kept;
    delete whole;
  }
}

TEST_F(TimeTrackKeptRows, PackedRowsGiveTheirMemoryBack) {
  Track* t = NewTrack();
  Add(*t, Curve{});
  t->DrawCurve(10, 4, 400, 700, 1, kStart, false, 4, 1, 2);
  for (int s = 0; s <= 650000; s += 10)
    t->SetXY(50 + 30 * std::sin(float(s) / 900.0f), s, 1, QStringLiteral("u"), kStart + s, false);
  ASSERT_GE(t->height(), 65000);  // about its row cap
  const TLogTrack::RowBlockUse before = TLogTrack::RowBlocksInUse();
  EXPECT_GE(before.resident, t->PictureBytes() * 9 / 10);
  t->PackRowsOutOfView(true);
  const TLogTrack::RowBlockUse after = TLogTrack::RowBlocksInUse();
  // 100 MB of rows in a few hundredths of that.
  EXPECT_LT(after.resident, t->PictureBytes() / 50);
  EXPECT_LT(after.packed, t->PictureBytes() / 20);
  EXPECT_GT(after.packed, 0u);
  // Only the rows shown come back.
  Shown(*t, QRect(0, 30000, t->width(), 800));
  const TLogTrack::RowBlockUse shown = TLogTrack::RowBlocksInUse();
  EXPECT_LE(shown.resident, after.resident + size_t(800) * 4 * 400 + 2 * platform::TPackedRows::kStretch);
  // Rows drawn away from what is shown (no paint comes) are packed a
  // moment later all the same.
  ASSERT_TRUE(testenv::WaitFor([&] { return !t->PackPending(); }));
  const size_t quiet = TLogTrack::RowBlocksInUse().resident;
  for (int s = 650010; s <= 651000; s += 10)
    t->SetXY(60, s, 1, QStringLiteral("u"), kStart + s, false);
  EXPECT_GT(TLogTrack::RowBlocksInUse().resident, quiet);
  EXPECT_TRUE(t->PackPending());
  EXPECT_TRUE(testenv::WaitFor([&] { return TLogTrack::RowBlocksInUse().resident <= quiet; }));
  // Growth draws its new rows only: the rows packed above stay packed.
  const int grownFrom = t->height();
  for (int s = 651010; s <= 652300; s += 10)
    t->SetXY(50, s, 1, QStringLiteral("u"), kStart + s, false);
  ASSERT_GT(t->height(), grownFrom);
  EXPECT_LT(TLogTrack::RowBlocksInUse().resident,
            shown.resident + 8 * platform::TPackedRows::kStretch);
  delete t;
}

// A live track takes a sample a pass, and its packing waits for a quiet
// moment twice between passes: the rows the samples go to stay in place.
// Packed after every pass, each pass unpacked them again, which took a
// quarter of the user's thread for ten screens; the picture is the same.
TEST_F(TimeTrackKeptRows, TheRowsALiveTrackDrawsOnEachPassStayInPlace) {
  Track* live = NewTrack();
  Track* whole = NewTrack();
  for (Track* t : {live, whole}) {
    Add(*t, Curve{});
    t->DrawCurve(10, 4, 400, 700, 1, kStart, false, 4, 1, 2);
    for (int s = 0; s <= 6000; s += 10)
      t->SetXY(50 + 30 * std::sin(float(s) / 900.0f), s, 1, QStringLiteral("u"), kStart + s, false);
  }
  live->PackRowsOutOfView(true);
  const platform::TPackedRows::Totals before = platform::TPackedRows::ProcessTotals();
  int passes = 0;
  for (int s = 6010; s <= 7200; s += 10, ++passes) {
    for (Track* t : {live, whole})
      t->SetXY(50 + 30 * std::sin(float(s) / 900.0f), s, 1, QStringLiteral("u"), kStart + s, false);
    live->PackRowsOutOfView();
    live->PackRowsOutOfView();
  }
  const platform::TPackedRows::Totals after = platform::TPackedRows::ProcessTotals();
  // The first sample unpacks the end; crossing into the next stretches may
  // take one each.
  EXPECT_LE(after.unpacks - before.unpacks, 4u) << "over " << passes << " passes";
  // The hundreds of stretches the picture may grow into were given back
  // once: each call gave them back again, a system call each.
  EXPECT_LE(after.givenBack - before.givenBack, 4u) << "over " << passes << " passes";
  EXPECT_EQ(live->BackBuffer(), whole->BackBuffer());
  delete live;
  delete whole;
}

// A picture's rows past those it was laid out or grown to were never
// touched: its first packing has nothing to give back there (a system call
// a stretch, hundreds of them, after every track's first rebuild).
TEST_F(TimeTrackKeptRows, RowsNeverReachedAreNotGivenBack) {
  for (const bool grown : {false, true}) {
    SCOPED_TRACE(grown ? "grown" : "as laid out");
    Track* t = NewTrack();
    Add(*t, Curve{});
    const platform::TPackedRows::Totals before = platform::TPackedRows::ProcessTotals();
    t->DrawCurve(10, 4, 400, 700, 1, kStart, false, 4, 1, 2);
    for (int s = 0; s <= (grown ? 9000 : 3000); s += 10)
      t->SetXY(50 + 30 * std::sin(float(s) / 900.0f), s, 1, QStringLiteral("u"), kStart + s, false);
    ASSERT_EQ(t->height() > 700, grown);
    t->SetRebuildScale(true);
    t->Paint();
    t->PackRowsOutOfView(true);
    const platform::TPackedRows::Totals after = platform::TPackedRows::ProcessTotals();
    EXPECT_EQ(after.givenBack - before.givenBack, 0u);
    EXPECT_GT(after.packs - before.packs, 0u);
    delete t;
  }
}

// A history screen's track holds its week at every scale from a second a
// pixel (it was cut at 65,536 rows: 3.8 days at 5 s a pixel).
TEST_F(TimeTrackKeptRows, AHistoryScreenHoldsItsWholeWeekAtEveryScale) {
  for (int scale : {1, 5, 9, 10, 60}) {
    SCOPED_TRACE(scale);
    Track* t = NewTrack();
    t->SetHistoryScreen(true);
    Add(*t, Curve{});
    t->DrawCurve(scale, 0, 40, 500, 1, kStart, true, 0, 3, 0);
    std::vector<Track::Sample> samples;
    for (int s = 0; s <= kWeek; s += 600)
      samples.push_back({s < kWeek - 3000 ? 20.0f : 80.0f, s, kStart + s});
    t->AppendSamples(1, samples, QStringLiteral("u"), false);
    t->SetRebuildScale(true);
    t->Paint();
    EXPECT_EQ(t->height(), kWeek / scale + 60);
    EXPECT_EQ(t->EndTime() - t->StartTime(), kWeek);
    // The week's last hour is drawn, at its own rows.
    const int last = t->RowOf(kWeek);
    ASSERT_LT(last, t->height());
    const QImage end = t->BackBuffer().copy(0, last - 2, 40, 3).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(pixels::At(end, 32, 0), Q(kRed));
    delete t;
  }
}

} // namespace
