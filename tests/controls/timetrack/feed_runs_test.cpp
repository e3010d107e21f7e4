// Samples handed to a track in runs keep what the same samples handed in one
// at a time keep, whatever the runs' lengths: every kind of curve, on every
// kind of time and depth track, fed in runs of 1, 2, 7 and all the samples
// at once, against the same samples one by one; the points, the trace, the
// track's size and time or depth base and the rebuilt picture come out the
// same.
#include "TrackRig.h"

#include "controls/DepthTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace rig;

namespace {

using Track = TGraphicControl2;

struct FeedCurve {
  const char* name;
  Curve curve;
  bool logarithmic = false;
  int xZoom = 1;
};

struct FeedTrack {
  const char* name;
  int height;
  int64_t keptSeconds;  // 0: all
  bool historyScreen, realTime, noGrow;
  bool printWindow;
};

std::vector<FeedCurve> FeedCurves() {
  std::vector<FeedCurve> kinds;
  auto add = [&](const char* name, auto edit, bool log = false, int xZoom = 1) {
    Curve c;
    edit(c);
    kinds.push_back({name, c, log, xZoom});
  };
  add("1 px line", [](Curve&) {});
  add("2 px line", [](Curve& c) { c.thickness = 2; });
  for (int style = 1; style <= 4; ++style)
    add("dashed", [style](Curve& c) {
      c.thickness = 2;
      c.style = style;
    });
  add("hatched to its edge", [](Curve& c) { c.style = 5; });
  add("reversed", [](Curve& c) { c.reversed = true; });
  add("scale of one value", [](Curve& c) { c.min = c.max = 40; });
  add("logarithmic", [](Curve& c) { c.min = 1; }, true);
  add("zoomed three times", [](Curve&) {}, false, 3);
  add("zoomed and reversed", [](Curve& c) { c.reversed = true; }, false, 3);
  add("histogram joined by value", [](Curve& c) {
    c.histogram = true;
    c.xHist = 6;
  });
  add("histogram joined by time", [](Curve& c) {
    c.histogram = true;
    c.yHist = 20;
  });
  add("histogram never joined", [](Curve& c) { c.histogram = true; });
  return kinds;
}

const FeedTrack kFeedTracks[] = {
    {"tall enough", 1000, 0, false, false, false, false},
    {"growing", 300, 0, false, false, false, false},
    {"growing, kept from growing", 300, 0, false, false, true, false},
    {"moving on", 300, 600, false, false, false, false},
    {"history screen", 300, 0, true, false, false, false},
    {"history screen, live", 300, 0, true, true, false, false},
    {"print window", 400, 0, false, false, true, true},
};

// Values past both ends of the scale, and below zero; a sample out of time
// order and one at the same time as the sample before.
std::vector<Track::Sample> FeedSamples() {
  std::vector<Track::Sample> s;
  for (int p = 0; p < 9000; p += 9) {
    const float v = 50 + 80 * std::sin(p / 400.0f) + float(p % 11) - 5;
    s.push_back({v, p, kStart + p});
  }
  s.insert(s.begin() + 41, {10, 60, kStart + 60});
  s.insert(s.begin() + 300, s[299]);
  s.insert(s.begin() + 301, {s[300].value + 30, s[300].position, s[300].time});
  return s;
}

// Feeds the samples one by one (feedOne) to a track from make(), and in
// runs of 1, 2, 7 and all at once (feedRun) to others; each of those keeps
// the first one's points and trace, and what sameTrack checks of the track;
// rebuilt, they all draw its picture.
template <class T, class S, class Make, class FeedOne, class FeedRun, class SameTrack>
void ExpectRunsKeepWhatOneByOneKeeps(const std::vector<S>& samples, Make make, FeedOne feedOne,
                                     FeedRun feedRun, SameTrack sameTrack) {
  const size_t runs[] = {1, 2, 7, samples.size()};
  std::unique_ptr<T> one = make();
  for (const S& s : samples)
    feedOne(*one, s);
  std::vector<std::unique_ptr<T>> fedTracks;
  for (size_t run : runs) {
    SCOPED_TRACE(run);
    std::unique_ptr<T> fed = make();
    for (size_t at = 0; at < samples.size(); at += run)
      feedRun(*fed, std::vector<S>(samples.begin() + std::ptrdiff_t(at),
                                   samples.begin() +
                                       std::ptrdiff_t(std::min(samples.size(), at + run))));
    const auto& a = *one->CurveList()[0];
    const auto& b = *fed->CurveList()[0];
    EXPECT_EQ(b.Unit, a.Unit);
    ASSERT_EQ(b.Points.size(), a.Points.size());
    for (size_t i = 0; i < a.Points.size(); ++i) {
      const auto &p = a.Points[i], &q = b.Points[i];
      bool same = p.X == q.X && p.Y == q.Y && p.Value == q.Value && p.Position == q.Position &&
                  p.BarSpan == q.BarSpan;
      if constexpr (requires { p.Time; })
        same = same && p.Time == q.Time;
      ASSERT_TRUE(same) << "point " << i;
    }
    ASSERT_EQ(b.WrapPoints.size(), a.WrapPoints.size());
    for (size_t i = 0; i < a.WrapPoints.size(); ++i)
      ASSERT_TRUE(a.WrapPoints[i].X == b.WrapPoints[i].X && a.WrapPoints[i].Y == b.WrapPoints[i].Y)
          << "trace point " << i;
    EXPECT_EQ(fed->height(), one->height());
    EXPECT_EQ(fed->FullRedrawPending(), one->FullRedrawPending());
    sameTrack(*one, *fed);
    fedTracks.push_back(std::move(fed));
  }
  // The pictures, drawn again from what each kept.
  one->SetRebuildScale(true);
  one->Paint();
  for (size_t r = 0; r < fedTracks.size(); ++r) {
    fedTracks[r]->SetRebuildScale(true);
    fedTracks[r]->Paint();
    EXPECT_TRUE(pixels::SamePicture(fedTracks[r]->BackBuffer(), one->BackBuffer()))
        << "runs of " << runs[r];
  }
}

class TimeTrackFeedRuns : public TrackTest {};

TEST_F(TimeTrackFeedRuns, RunsOfAnyLengthKeepWhatSamplesOneByOneKeep) {
  const std::vector<Track::Sample> samples = FeedSamples();
  for (const FeedCurve& k : FeedCurves()) {
    for (const FeedTrack& where : kFeedTracks) {
      SCOPED_TRACE(std::string(k.name) + ", " + where.name);
      auto make = [&] {
        auto t = std::make_unique<Track>(host.get());
        StyleTrack(*t);
        t->SetHistoryScreen(where.historyScreen);
        t->SetRealTimeStarted(where.realTime);
        t->SetKeptSeconds(where.keptSeconds);
        const Curve& c = k.curve;
        t->InitializeCurvesList(c.id, c.min, c.max, c.color, c.thickness, c.title, c.unit, false,
                                0, c.histogram, c.xHist, c.yHist, c.reversed, 0, false, false,
                                false, false, 0, c.style, c.hatchStyle, c.hatchColor);
        if (k.logarithmic)
          t->SetLogAndMin_MaxValue(true, 1, 1000);
        t->SetXZoom(k.xZoom);
        if (where.printWindow)
          t->SetPrintWindow(150, 2000, 40);
        t->DrawCurve(10, 4, 120, where.height, 1, kStart, false, 2, 1, 2);
        return t;
      };
      ExpectRunsKeepWhatOneByOneKeeps<Track>(
          samples, make,
          [&](Track& t, const Track::Sample& s) {
            t.SetXY(s.value, s.position, 1, "m/h", s.time, where.noGrow);
          },
          [&](Track& t, const std::vector<Track::Sample>& part) {
            t.AppendSamples(1, part, "m/h", where.noGrow);
          },
          [](const Track& one, const Track& fed) {
            EXPECT_EQ(fed.LastPosition(), one.LastPosition());
            EXPECT_EQ(fed.Data().HiddenSeconds, one.Data().HiddenSeconds);
          });
    }
  }
}

// ---------------------------------------------------------------- depth

struct DepthFeedTrack {
  const char* name;
  int height;
  float scale;
  bool printWindow;
};

const DepthFeedTrack kDepthFeedTracks[] = {
    {"tall enough", 1000, 0.2f, false},
    {"growing", 300, 0.2f, false},
    {"without a usable scale", 300, 0, false},
    {"print window", 400, 0.2f, true},
};

// Depths rising with steps back and repeats, values past both ends.
std::vector<TGraphicControl3::Sample> DepthFeedSamples() {
  std::vector<TGraphicControl3::Sample> s;
  for (int k = 0; k < 900; ++k) {
    const float v = 50 + 80 * std::sin(k / 40.0f) + float(k % 11) - 5;
    s.push_back({v, float(k) * 0.23f});
  }
  s.insert(s.begin() + 41, {10, 3.0f});          // back up the hole
  s.insert(s.begin() + 300, s[299]);              // again at the same depth
  s.insert(s.begin() + 301, {s[300].value + 30, s[300].position});  // same depth, new value
  return s;
}

class DepthTrackFeedRuns : public MorwickTest {
protected:
  QWidget host;
};

TEST_F(DepthTrackFeedRuns, RunsOfAnyLengthKeepWhatSamplesOneByOneKeep) {
  using Depth = TGraphicControl3;
  const std::vector<Depth::Sample> samples = DepthFeedSamples();
  std::vector<FeedCurve> kinds = FeedCurves();
  FeedCurve hidden{"hidden", Curve{}};
  kinds.push_back(hidden);
  for (const FeedCurve& k : kinds) {
    for (const DepthFeedTrack& where : kDepthFeedTracks) {
      SCOPED_TRACE(std::string(k.name) + ", " + where.name);
      auto make = [&] {
        auto t = std::make_unique<Depth>(&host);
        t->SetBrushColor(kBack);
        t->SetGridColorThickness(kGrid, 1, kMinor);
        const Curve& c = k.curve;
        t->InitializeCurvesList(c.id, c.min, c.max, c.color, c.thickness, c.title, c.unit, false,
                                0, c.histogram, c.xHist, c.yHist, c.reversed,
                                std::string(k.name) == "hidden", false, false, 0, false, c.style,
                                c.hatchStyle, c.hatchColor);
        if (k.logarithmic)
          t->SetLogAndMin_MaxValue(true, 1, 1000);
        t->SetXZoom(float(k.xZoom));
        if (where.printWindow)
          t->SetPrintWindow(150, 2000, 40);
        t->DrawCurve(where.scale, 4, 120, where.height, 1, 1500, false, 2, 1, 2);
        return t;
      };
      ExpectRunsKeepWhatOneByOneKeeps<Depth>(
          samples, make,
          [](Depth& t, const Depth::Sample& s) { t.SetXY(s.value, s.position, 1, "m/h"); },
          [](Depth& t, const std::vector<Depth::Sample>& part) { t.AppendSamples(1, part, "m/h"); },
          [](const Depth& one, const Depth& fed) {
            EXPECT_EQ(fed.MaxPosition(), one.MaxPosition());
            EXPECT_EQ(fed.RebuildScale(), one.RebuildScale());
          });
    }
  }
}

} // namespace
