// Every mix of curve kinds in a column prints on its pages as the column
// drawn in one piece: a generated table of columns, each an ordered choice
// of curves from seven kinds, on time and depth columns and two page
// sizes, compared pixel for pixel.
//
// The table, 98 columns and those found wrong once: every ordered pair of
// kinds (49, repeats included) on a time and on a depth column, on one page
// size for time and the other for depth, each page size taking half the
// pairs; and 49 columns of three curves (a, b, a + b mod 7) for a, b in
// 0..6, an orthogonal array of strength 2: every ordered pair of kinds
// stands once as curves 0 and 1, once as 0 and 2 and once as 1 and 2, and
// every kind at every place on every sheet (the sheet from a + 2b mod 7, a
// fourth column of the same array). What the print program decides about a
// column's fills depends on curve 0's style and on the order of the curves:
// the styles of those up to the last that can make a fill, which give the
// seeds, where each fill is made. Each kind meets each other one before and
// after it, next to it and with a curve between, on both column kinds.
// Every ordered choice of two or three (392) on all four sheets would take
// the checked build some ten minutes.
#include "SliceCompare.h"
#include "TarrowRig.h"
#include "platform/Color.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace tarrowrig;

namespace {

enum Kind { kLine, kDashed, kHatched, kShade6, kShade7, kShade8, kText, kKinds };
const char* const kKindNames[kKinds] = {"line", "dashed2", "hatched5", "shade6",
                                        "shade7", "shade8", "text"};

// Lines and texts share the hatched curve's colour, so that any of them
// drawn before it bounds its fill as well: what the planner draws before a
// fill then matters pixel for pixel.
constexpr int kBorder = 0x800000;
constexpr int kShadeLine = 0x0000FF;
constexpr int kTableHatch = 0x00A000;      // the hatched curve's fill
constexpr int kShadeHatch = 0xA000A0;  // the shading's
constexpr int kTableSeconds = 14000;       // three pages of Letter at 10 s a pixel
constexpr int kTableDepth = 1150;

struct Sheet {
  bool byDepth;
  bool small;  // a small page: factors not whole, thinner pens
  const char* name;
};
const Sheet kSheets[] = {{false, false, "TimeLetter"},
                         {false, true, "TimeSmallPage"},
                         {true, false, "DepthLetter"},
                         {true, true, "DepthSmallPage"}};

tarrow::PageMetrics MetricsOf(const Sheet& sheet) {
  // 5.5 by 7.8 inches: 334 pixels to the inch along the page, so time and
  // depth factors of 5.57 and 6.68; a column of 400 gets no whole second
  // pixel across, so its pens are the screen's.
  return sheet.small ? tarrow::PageMetrics{1650, 2339, tarrow::kPageDpi, true} : Letterish();
}

using Mix = std::vector<int>;

std::vector<Mix> MixesOf(int sheet) {
  std::vector<Mix> mixes;
  const Sheet& on = kSheets[sheet];
  for (int a = 0; a < kKinds; ++a)
    for (int b = 0; b < kKinds; ++b)
      if ((a + b + on.byDepth) % 2 == int(on.small))
        mixes.push_back({a, b});
  for (int a = 0; a < kKinds; ++a)
    for (int b = 0; b < kKinds; ++b)
      if ((a + 2 * b) % kKinds % 4 == sheet)
        mixes.push_back({a, b, (a + b) % kKinds});
  // As the fill planner once lost them: a hatched curve behind a shaded
  // pair drew on no page.
  if (sheet == 0) {
    mixes.push_back({kHatched});
    mixes.push_back({kLine, kLine, kHatched});
    mixes.push_back({kShade6, kLine, kHatched});
    mixes.push_back({kShade7, kLine, kHatched});
    mixes.push_back({kShade6, kLine, kHatched, kHatched});
  }
  if (sheet == 2)
    mixes.push_back({kShade6, kLine, kHatched});
  return mixes;
}

std::string NameOf(const Mix& mix) {
  std::string name;
  for (int k : mix)
    name += (name.empty() ? "" : " ") + std::string(kKindNames[k]);
  return name;
}

// Curve p of a column, at t from 0 to 1 along it: stretches of a fifth of
// the column in turn where the curves cross each other, keep to bands of
// their own, and run far past both ends of the scale; shift moves the
// stretches, so that page breaks fall in all of them over the table. The
// column ends in bands apart, inside the scale: a hatched curve's fill
// starts beside its last point, and there it always has room.
float ValueAt(int p, double t, int shift) {
  const double u = t * 5 + shift * 0.37;
  const double w = 2 * std::numbers::pi * u;
  if (t >= 0.92)
    return float((p == 0 ? 10 : p == 1 ? 40 : 90) + 3 * std::sin(3 * w + p));
  switch (int(u) % 3) {
  case 0:
    return float(50 + 35 * std::sin(1.7 * w + 2.1 * p));
  case 1:
    return float(15 + 35 * p + 8 * std::sin(3 * w + p));
  default:
    return float(50 + 140 * std::sin(1.3 * w + 1.1 * p));
  }
}

void AddCurve(tarrow::ScreenObject& r, bool byDepth, int p, int kind, int shift) {
  auto& c = Job::Curve(r, p + 1, 0, 100, kBorder, kind == kText && !byDepth ? 2 : 0);
  switch (kind) {
  case kDashed:
    c.Curve_Style = 1;
    c.LineThickness = 2;
    break;
  case kHatched:
    c.Curve_Style = 5;
    c.Hashering_Style = 5;  // back diagonals
    c.Hashering_Color = kTableHatch;
    break;
  case kShade6:
  case kShade7:
  case kShade8:
    c.Color = kShadeLine;
    c.Curve_Style = 6 + (kind - kShade6);
    c.Hashering_Style = 4;  // forward diagonals
    c.Hashering_Color = kShadeHatch;
    break;
  case kText:
    c.TextDistance = 700;
    break;
  default:
    break;
  }
  const int n = byDepth ? kTableDepth : kTableSeconds;
  for (int s = 0; s <= n; s += byDepth ? 5 : 50)
    c.Points.push_back({ValueAt(p, double(s) / n, shift), byDepth ? 0 : s, byDepth ? float(s) : 0});
}

class SlicesTable : public PrintTest, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(SlicesTable, EveryMixOfCurvesPrintsAsTheColumnDrawnWhole) {
  const Sheet& sheet = kSheets[GetParam()];
  const auto type = sheet.byDepth ? tarrow::PrintType::DepthGraph : tarrow::PrintType::TimeGraph;
  const std::vector<Mix> mixes = MixesOf(GetParam());
  for (size_t m = 0; m < mixes.size(); ++m) {
    const Mix& mix = mixes[m];
    const std::string name = std::string(sheet.name) + " " + NameOf(mix);
    SCOPED_TRACE(name);
    Job job(type);
    // The right half of the page: the fills' reference, the column flooded
    // whole, costs by its pixels.
    auto& column = job.Column(type, 5, 400, 400, 600, sheet.byDepth ? 1 : 10);
    for (size_t p = 0; p < mix.size(); ++p)
      AddCurve(column, sheet.byDepth, int(p), mix[p], int(m));
    const SlicesSeen seen = ComparePages(job.list, 5, MetricsOf(sheet), QString::fromStdString(name));
    ASSERT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    EXPECT_GE(seen.slices.size(), 3u);
    // The fills are there to be compared: the column drawn whole shows them.
    if (std::find(mix.begin(), mix.end(), int(kHatched)) != mix.end()) {
      EXPECT_TRUE(ShowsColour(seen.whole, kTableHatch)) << "no hatching";
    }
    if (mix.size() >= 2 && mix[0] >= kShade6 && mix[0] <= kShade8) {
      EXPECT_TRUE(ShowsColour(seen.whole, kShadeHatch)) << "no shading";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, SlicesTable, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kSheets[info.param].name);
                         });
