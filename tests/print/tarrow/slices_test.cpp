// Pages drawn one at a time add up to the column drawn in one piece, for
// every curve style and the lithology column: fills, dash patterns, text
// spacing, merged bars and pattern tiles that cross page breaks.
#include "SliceCompare.h"
#include "TarrowRig.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <cmath>
#include <functional>

using namespace tarrowrig;
using tarrow::PrintType::DepthGraph;
using tarrow::PrintType::Lithology;
using tarrow::PrintType::TimeGraph;

namespace {

class SlicesTest : public tarrowrig::PrintTest {};

constexpr int kHatch = 0x00A000;  // green hatching
constexpr int kSeconds = 14000;   // 7000 rows at 10 s a pixel: three pages
constexpr float kDepth = 1150;    // 6900 rows at 1 a pixel: three pages

// Two sine curves crossing every half period of about 4000 rows, so that
// each lobe between them runs over a page break.
void Crossing(tarrow::ScreenObject& r, bool byDepth, int style) {
  Job::Curve(r, 1, 0, 100, 0x0000FF);
  Job::Curve(r, 2, 0, 100, 0xFF0000);
  auto& a = r.Curves[0];
  auto& b = r.Curves[1];
  a.Curve_Style = style;
  a.Hashering_Style = 4;  // forward diagonals
  a.Hashering_Color = kHatch;
  const int n = byDepth ? int(kDepth) : kSeconds;
  for (int s = 0; s <= n; s += byDepth ? 5 : 50) {
    const float phase = float(s) / (byDepth ? 250.0f : 2500.0f);
    const float va = 50 + 35 * std::sin(phase), vb = 50 - 30 * std::sin(phase + 0.3f);
    a.Points.push_back({va, byDepth ? 0 : s, byDepth ? float(s) : 0});
    b.Points.push_back({vb, byDepth ? 0 : s, byDepth ? float(s) : 0});
  }
}

// One curve of the given kind over the whole time column.
tarrow::CurveObj& Single(tarrow::ScreenObject& r, int type, int style, int thickness) {
  auto& c = Job::Curve(r, 1, 0, 100, 0x800000, type);
  c.Curve_Style = style;
  c.LineThickness = thickness;
  c.Hashering_Style = 5;  // back diagonals
  c.Hashering_Color = kHatch;
  for (int s = 0; s <= kSeconds; s += 30)
    c.Points.push_back({float(50 + 40 * std::sin(s / 1900.0)), s, 0});
  return c;
}

// A curve of the column beside what it holds already: values from value(s)
// at every step of the column's time or depth.
tarrow::CurveObj& Beside(tarrow::ScreenObject& r, bool byDepth, int id, int color, int style,
                         int thickness, const std::function<float(int)>& value) {
  auto& c = Job::Curve(r, id, 0, 100, color);
  c.Curve_Style = style;
  c.LineThickness = thickness;
  const int n = byDepth ? int(kDepth) : kSeconds;
  for (int s = 0; s <= n; s += byDepth ? 5 : 50)
    c.Points.push_back({value(s), byDepth ? 0 : s, byDepth ? float(s) : 0});
  return c;
}

// Values far beyond both ends of the scale, back and forth.
float Beyond(int s) { return float(50 + 130 * std::sin(s / (s > 4000 ? 310.0 : 170.0))); }
// Noise over and past the scale, the same in every run.
float Noisy(int s) {
  uint32_t x = uint32_t(s) * 2654435761u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return float(int(x % 1600u) - 300) / 10.0f;  // -30 to 130
}

struct Case {
  const char* name;
  int type;  // of the column
  std::function<void(tarrow::ScreenObject&)> make;
  int hatched;  // pages whose rows show hatching
};

} // namespace

TEST_F(SlicesTest, EveryPageHoldsTheRowsOfTheColumnDrawnWhole) {
  const Case cases[] = {
      {"line", TimeGraph, [](auto& r) { Single(r, 0, 0, 1); }, 0},
      {"wide line", TimeGraph, [](auto& r) { Single(r, 0, 0, 3); }, 0},
      {"dashed", TimeGraph, [](auto& r) { Single(r, 0, 1, 3); }, 0},
      {"dotted", TimeGraph, [](auto& r) { Single(r, 0, 2, 2); }, 0},
      {"dash dot", TimeGraph, [](auto& r) { Single(r, 0, 3, 3); }, 0},
      {"dash dot dot", TimeGraph, [](auto& r) { Single(r, 0, 4, 3); }, 0},
      {"value text, text distance", TimeGraph,
       [](auto& r) { Single(r, 2, 0, 1).TextDistance = 700; }, 0},
      {"activity text, text distance", TimeGraph,
       [](auto& r) {
         auto& c = Single(r, 1, 0, 1);
         c.TextDistance = 900;
         for (auto& p : c.Points)
           p.value = float((p.key / 600) % 4 + 1);
       },
       0},
      {"histogram merged", TimeGraph,
       [](auto& r) {
         auto& c = Single(r, 0, 0, 1);
         c.IsHistogram = true;
         c.XHistogramInterval = 30;  // bars within 30 of the first join it
         c.YHistogramInterval = -1;
       },
       0},
      {"histogram", TimeGraph,
       [](auto& r) {
         auto& c = Single(r, 0, 0, 1);
         c.IsHistogram = true;
         c.XHistogramInterval = -1;
         c.YHistogramInterval = -1;
       },
       0},
      {"hash with border (5)", TimeGraph, [](auto& r) { Single(r, 0, 5, 1); }, 3},
      {"hash with next curve (6)", TimeGraph, [](auto& r) { Crossing(r, false, 6); }, 3},
      {"hash where first is left (7)", TimeGraph, [](auto& r) { Crossing(r, false, 7); }, 2},
      {"hash where first is right (8)", TimeGraph, [](auto& r) { Crossing(r, false, 8); }, 2},
      {"depth, hash with border (5)", DepthGraph,
       [](auto& r) {
         Crossing(r, true, 5);
         r.Curves.pop_back();
       },
       3},
      {"depth, hash with next curve (6)", DepthGraph, [](auto& r) { Crossing(r, true, 6); }, 3},
      // Columns of several curves of different styles: each curve's dash
      // pattern runs on over the breaks whatever else the column holds.
      {"depth, 1-px dashed beside shading (6)", DepthGraph,
       [](auto& r) {
         Crossing(r, true, 6);
         Beside(r, true, 3, 0x008080, 1, 1, [](int s) { return float(50 + 30 * std::cos(s / 90.0)); });
       },
       3},
      {"time, 1-px dash dot dot beyond both ends", TimeGraph,
       [](auto& r) {
         Beside(r, false, 1, 0x800080, 4, 1, Beyond);
         Beside(r, false, 2, 0x008000, 0, 1, [](int s) { return float(50 + 20 * std::sin(s / 700.0)); });
       },
       0},
      {"time, mixed styles beyond the ends beside shading (6)", TimeGraph,
       [](auto& r) {
         Crossing(r, false, 6);
         Beside(r, false, 3, 0x800080, 4, 1, Beyond);
         Beside(r, false, 4, 0x808000, 1, 3, Beyond);
         Beside(r, false, 5, 0x004080, 2, 1, Noisy);
         Beside(r, false, 6, 0x404040, 3, 2, Noisy);
       },
       3},
      {"depth, noisy curves beyond the ends beside shading (6)", DepthGraph,
       [](auto& r) {
         Crossing(r, true, 6);
         Beside(r, true, 3, 0x800080, 1, 1, Noisy);
         Beside(r, true, 4, 0x808000, 2, 1, Noisy);
         Beside(r, true, 5, 0x004080, 3, 3, Noisy);
         Beside(r, true, 6, 0x404040, 4, 2, Beyond);
       },
       3},
      {"depth, noisy curves beyond the ends", DepthGraph,
       [](auto& r) {
         Beside(r, true, 1, 0x800080, 1, 1, Noisy);
         Beside(r, true, 2, 0x004080, 4, 1, Beyond);
         Beside(r, true, 3, 0x808000, 3, 3, Noisy);
       },
       0},
      {"time, hatched (5) beside dashed curves beyond the ends", TimeGraph,
       [](auto& r) {
         Single(r, 0, 5, 1);
         Beside(r, false, 2, 0x004080, 1, 1, Beyond);
         Beside(r, false, 3, 0x808000, 2, 3, Noisy);
       },
       3},
      // The planner draws a column's curves only up to the last that can
      // bound a fill, and a hatched curve's own colour on others bounds it
      // too: a wide curve of that colour before it, one after it.
      {"time, hatched (5) between wide curves of its colour", TimeGraph,
       [](auto& r) {
         Beside(r, false, 3, 0x800000, 0, 3, [](int s) { return float(30 + 25 * std::sin(s / 1100.0)); });
         Single(r, 0, 5, 1);
         Beside(r, false, 4, 0x800000, 0, 2, [](int s) { return float(20 + 60 * std::cos(s / 900.0)); });
       },
       2},
      // A dashed line of the hatched curve's colour before it cuts its area
      // into pieces that meet through the gaps between the dashes: the
      // planner must draw it, dash for dash as the pages do (a wide pen's
      // dashes, and a thin pen's, which the painter draws).
      {"time, 2-px dashed of its colour before hatched (5)", TimeGraph,
       [](auto& r) {
         Beside(r, false, 3, 0x800000, 1, 2, [](int s) { return float(25 + 20 * std::sin(s / 700.0)); });
         Single(r, 0, 5, 1);
       },
       3},
      {"depth, 1-px dashed of its colour before hatched (5)", DepthGraph,
       [](auto& r) {
         Beside(r, true, 3, 0x0000FF, 1, 1, [](int s) { return float(30 + 25 * std::sin(s / 60.0)); });
         auto& c = Beside(r, true, 1, 0x0000FF, 5, 1, [](int s) { return float(50 + 35 * std::sin(s / 250.0)); });
         c.Hashering_Style = 4;
         c.Hashering_Color = kHatch;
       },
       3},
      // A curve past its scale's right end comes back from the left as a
      // dotted trace, whose dots run on over the pages' breaks. Here it
      // runs through a solid shading that it bounds dot for dot: the
      // shading is found on a picture that carries the dots on too.
      {"depth, solid shading (6) bounded by a trace past the right end", DepthGraph,
       [](auto& r) {
         Crossing(r, true, 6);
         r.Curves[0].Hashering_Style = 0;  // solid
         for (auto& p : r.Curves[0].Points)
           p.value = float(120 + 18 * std::sin(p.depthKey / 40.0));
         for (auto& p : r.Curves[1].Points)
           p.value = float(3 + 2 * std::sin(p.depthKey / 70.0));
       },
       3},
      // A hatched curve behind a shaded pair: its fill found in the
      // shading's pass (also where it shares curve 0's colour, which the
      // shading never paints), or after the shading where the shading's
      // brush has the hatched curve's colour.
      {"time, hatched (5) behind shading (6), each in colours of its own", TimeGraph,
       [](auto& r) {
         Crossing(r, false, 6);
         Single(r, 0, 5, 1).id = 3;
       },
       3},
      {"time, hatched (5) of curve 0's colour behind shading (6)", TimeGraph,
       [](auto& r) {
         Crossing(r, false, 6);
         auto& c = Single(r, 0, 5, 1);
         c.id = 3;
         c.Color = r.Curves[0].Color;
       },
       3},
      {"depth, hatched (5) of the shading's colour behind it (6)", DepthGraph,
       [](auto& r) {
         Crossing(r, true, 6);
         r.Curves[0].Hashering_Color = 0x0080FF;
         auto& c = Beside(r, true, 3, 0x0080FF, 5, 1, [](int s) { return float(40 + 30 * std::sin(s / 150.0)); });
         c.Hashering_Style = 5;
         c.Hashering_Color = kHatch;
       },
       3},
      {"lithology", Lithology,
       [](auto& r) {
         // Bands of 300 to 400 depth units, each over a page break or two.
         const char* patterns[] = {"Sandstone.bmp", "Shale.bmp", "Limestone.bmp", "Coal.bmp"};
         int depth = 0;
         for (int i = 0; depth < int(kDepth); ++i) {
           const int next = depth + 300 + 37 * (i % 3);
           r.Intervals.push_back({i, depth, next});
           r.Lithologies.push_back({i, 1, 60, patterns[i % 4]});
           r.Lithologies.push_back({i, 2, 40, patterns[(i + 1) % 4]});
           depth = next;
         }
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Job job(c.type == TimeGraph ? TimeGraph : DepthGraph);
    auto& column = job.Column(c.type, 5, 10, 400, 600, c.type == TimeGraph ? 10 : 1);
    c.make(column);
    const SlicesSeen seen = ComparePages(job.list, 5, Letterish(), QString::fromLatin1(c.name));
    ASSERT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    ASSERT_EQ(seen.slices.size(), 3u);
    const uint32_t hatch = platform::TColorToQRgb(kHatch) & 0xFFFFFF;
    int hatchedPages = 0;
    for (const tarrow::Slice& s : seen.slices)
      hatchedPages += pixels::Count(RowsOf(seen.whole, 0, s.SourceTop, seen.whole.width(), s.Rows), hatch) > 2000;
    EXPECT_EQ(hatchedPages, c.hatched);
  }
}

// A time curve past its scale's right end comes back from the left as a
// dotted trace, also on a page that draws its column by the redraw a fill
// needs; a curve that stays on its scale has none. (The column drawn whole
// is drawn the same way, so the comparison alone does not show a trace
// that is missing from both.)
TEST_F(SlicesTest, ATimeCurvePastItsRightEndShowsItsTraceOnEveryPage) {
  constexpr int kTrace = 0x008080;
  for (const bool past : {true, false}) {
    SCOPED_TRACE(past ? "past the right end" : "on the scale");
    Job job(TimeGraph);
    auto& column = job.Column(TimeGraph, 5, 10, 400, 600, 10);
    Single(column, 0, 5, 1);
    Beside(column, false, 2, kTrace, 0, 1, [past](int s) {
      return float((past ? 115 : 60) + 10 * std::sin(s / 900.0));
    });
    const SlicesSeen seen = ComparePages(job.list, 5, Letterish(), QStringLiteral("trace"));
    ASSERT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    ASSERT_EQ(seen.slices.size(), 3u);
    // The trace runs through the column's left part, the curve (on its
    // scale) through its middle.
    const int w = seen.whole.width();
    for (const tarrow::Slice& sl : seen.slices) {
      const int dots = pixels::Count(RowsOf(seen.whole, 0, sl.SourceTop, w / 3, sl.Rows),
                                     platform::TColorToQRgb(kTrace) & 0xFFFFFF);
      if (past) {
        EXPECT_GT(dots, sl.Rows / 8) << "page " << sl.PageIndex + 1;
      } else {
        EXPECT_EQ(dots, 0) << "page " << sl.PageIndex + 1;
      }
    }
  }
}

namespace {

// A live track's column as a screen prints it: every curve style at once,
// one fill, text curves, bars and comments, a sample every 10 s.
struct LiveFill {
  const char* name;
  int firstStyle;  // 5 hatched; 6, 7, 8 shaded between the first two curves
  int hatch;
};

void LiveColumn(tarrow::ScreenObject& r, const LiveFill& f) {
  auto& first = Job::Curve(r, 1, 0, 100, 0x0000C0);
  first.Curve_Style = f.firstStyle;
  first.Hashering_Style = f.hatch;
  first.Hashering_Color = kHatch;
  first.LineThickness = 2;
  Job::Curve(r, 2, 0, 100, 0xFF0000);
  // The four patterned pens, wide and thin, now and then past the right
  // end: the dotted trace.
  for (int style = 1; style <= 4; ++style) {
    auto& p = Job::Curve(r, 2 + style, 0, 80, style % 2 ? 0x800080 : 0x808000);
    p.Curve_Style = style;
    p.LineThickness = style <= 2 ? 2 : 1;
  }
  auto& bars = Job::Curve(r, 7, 0, 100, 0xA0A0A0);
  bars.IsHistogram = true;
  bars.XHistogramInterval = 5;
  bars.YHistogramInterval = -1;
  Job::Curve(r, 8, 0, 100, 0x000000, 1).TextDistance = 300;
  auto& depth = Job::Curve(r, 9, 0, 100, 0x004080, 2);
  depth.ApplyPrecision = true;
  depth.Precision = 1;
  for (int s = 0; s <= kSeconds; s += 10) {
    const float a = float(s) / 900.0f;
    r.Curves[0].Points.push_back({50 + 30 * std::sin(a), s, 0});
    r.Curves[1].Points.push_back({50 + 25 * std::cos(a * 1.3f), s, 0});
    for (int style = 1; style <= 4; ++style)
      r.Curves[size_t(1 + style)].Points.push_back(
          {40 + 45 * std::sin(a * (0.5f + 0.3f * float(style))), s, 0});
    r.Curves[6].Points.push_back({float(int(20 + 15 * std::sin(a * 3)) / 4 * 4), s, 0});
    r.Curves[7].Points.push_back({float(s / 2000 % 3 + 1), s, 0});
    r.Curves[8].Points.push_back({float(s) / 7.0f, s, 0});
    // About a text's height apart: some cross every page break.
    if (s % 70 == 0)
      r.Comments.push_back({s, QStringLiteral("Comment %1").arg(s)});
  }
}

} // namespace

// A live track's stretches as the pages print them, one page at a time,
// are the column drawn at once: every curve style together with each kind
// of fill, text curves, bars and comments that cross the page breaks.
TEST_F(SlicesTest, ALiveTracksStretchesPrintedAreTheColumnDrawnAtOnce) {
  const LiveFill fills[] = {{"hatched to the left edge", 5, platform::bsBDiagonal},
                            {"shaded both ways", 6, platform::bsDiagCross},
                            {"shaded where the first lies left", 7, platform::bsFDiagonal},
                            {"shaded where the first lies right", 8, platform::bsSolid}};
  for (const LiveFill& f : fills) {
    SCOPED_TRACE(f.name);
    Job job(TimeGraph);
    auto& column = job.Column(TimeGraph, 5, 10, 400, 600, 10);
    LiveColumn(column, f);
    const SlicesSeen seen =
        ComparePages(job.list, 5, Letterish(), QStringLiteral("live ") + QString::fromLatin1(f.name));
    ASSERT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    ASSERT_EQ(seen.slices.size(), 3u);
    // The comments are on every page, the fill on more than one.
    const uint32_t comment = platform::TColorToQRgb(0x008000) & 0xFFFFFF;
    const uint32_t hatch = platform::TColorToQRgb(kHatch) & 0xFFFFFF;
    int filled = 0;
    for (const tarrow::Slice& s : seen.slices) {
      const QImage rows = RowsOf(seen.whole, 0, s.SourceTop, seen.whole.width(), s.Rows);
      EXPECT_GT(pixels::Count(rows, comment), 500) << "page " << s.PageIndex + 1;
      filled += pixels::Count(rows, hatch) > 2000;
    }
    EXPECT_GE(filled, 2);
    pixels::SaveArtefact(seen.whole, QStringLiteral("tarrow-live-column-%1").arg(f.firstStyle));
  }
}
