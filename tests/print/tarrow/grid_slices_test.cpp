// The minor grid's patterned columns print on their pages as on the column
// drawn in one piece: a page starts its picture at any row of the column,
// and a column with fills draws a page in bands of rows, each a picture of
// its own; a dash pattern must run on across both as the whole column's
// does from its first row.
//
// The table, 256 columns: every mix of minor style (the three patterns and
// one that keeps the pen), grid pen (four thicknesses: minor pens of one to
// twelve pixels over the two page sizes), linear and logarithmic scale, and a
// column with a fill (drawn in bands) or without, on time and on depth
// columns and on both page sizes. The minor line count and the number of
// major columns vary with the mix, so that the columns fall everywhere
// across the track.
#include "SliceCompare.h"
#include "TarrowRig.h"
#include "platform/Color.h"

#include <cmath>
#include <numbers>
#include <string>

using namespace tarrowrig;

namespace {

constexpr int kGridMinor = 0x606060;
constexpr int kGridHatch = 0x00A000;
constexpr int kGridSeconds = 10000;  // two pages and more of Letter
constexpr int kGridDepth = 1150;

struct GridSheet {
  bool byDepth;
  bool small;
  const char* name;
};
const GridSheet kGridSheets[] = {{false, false, "TimeLetter"},
                                 {false, true, "TimeSmallPage"},
                                 {true, false, "DepthLetter"},
                                 {true, true, "DepthSmallPage"}};

struct GridMix {
  int style;       // MinorGridstyle 0..3
  int thickness;   // lineThickness 1..4
  bool log;
  bool fill;
};

std::vector<GridMix> GridMixes() {
  std::vector<GridMix> mixes;
  for (int style = 0; style < 4; ++style)
    for (int thickness = 1; thickness <= 4; ++thickness)
      for (bool log : {false, true})
        for (bool fill : {false, true})
          mixes.push_back({style, thickness, log, fill});
  return mixes;
}

std::string GridNameOf(const GridMix& m) {
  return "style" + std::to_string(m.style) + " pen" + std::to_string(m.thickness) +
         (m.log ? " log" : " linear") + (m.fill ? " hatched" : " line");
}

class GridSlicesTable : public PrintTest, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(GridSlicesTable, EveryMinorGridPrintsAsTheColumnDrawnWhole) {
  const GridSheet& sheet = kGridSheets[GetParam()];
  const auto type = sheet.byDepth ? tarrow::PrintType::DepthGraph : tarrow::PrintType::TimeGraph;
  const tarrow::PageMetrics metrics =
      sheet.small ? tarrow::PageMetrics{1650, 2339, tarrow::kPageDpi, true} : Letterish();
  const std::vector<GridMix> mixes = GridMixes();
  int differing = 0;
  for (size_t i = 0; i < mixes.size(); ++i) {
    const GridMix& mix = mixes[i];
    const std::string name = std::string(sheet.name) + " " + GridNameOf(mix);
    SCOPED_TRACE(name);
    Job job(type);
    auto& column = job.Column(type, 5, 400, 400, 600, sheet.byDepth ? 1 : 10);
    column.MinorGridcolor = kGridMinor;
    column.MinorGridstyle = mix.style;
    column.lineThickness = mix.thickness;
    column.MinorGridLines = 1 + int(i % 5);
    column.verticalLines = 3 + int(i % 3);
    column.HMinorGridLines = 1;
    column.logarithmic = mix.log;
    const float lo = mix.log ? 1 : 0, hi = mix.log ? 1000 : 100;
    auto& c = Job::Curve(column, 1, lo, hi, 0x800000);
    if (mix.fill) {
      c.Curve_Style = 5;
      c.Hashering_Style = 5;
      c.Hashering_Color = kGridHatch;
    }
    const int n = sheet.byDepth ? kGridDepth : kGridSeconds;
    for (int s = 0; s <= n; s += sheet.byDepth ? 5 : 50) {
      const double v = 50 + 30 * std::sin(2 * std::numbers::pi * 3 * s / n + double(i));
      c.Points.push_back({float(v), sheet.byDepth ? 0 : s, sheet.byDepth ? float(s) : 0});
    }
    const int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    const SlicesSeen seen = ComparePages(job.list, 5, metrics, QString::fromStdString(name));
    ASSERT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
    EXPECT_GE(seen.slices.size(), 2u);
    // The minor grid is there to be compared, and so are the fill's bands.
    EXPECT_TRUE(ShowsColour(seen.whole, kGridMinor)) << "no minor grid";
    if (mix.fill) {
      EXPECT_TRUE(ShowsColour(seen.whole, kGridHatch)) << "no hatching";
    }
    differing += ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() !=
                 before;
  }
  EXPECT_EQ(differing, 0) << "of " << mixes.size() << " columns";
}

INSTANTIATE_TEST_SUITE_P(Generated, GridSlicesTable, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kGridSheets[info.param].name);
                         });
