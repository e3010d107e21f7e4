// A curve's rows kept window by window read as the windows joined into one
// list did: a later window's rows that are not past the rows before it are
// dropped wherever they stand in it, whatever the windows hold.
#include "viewer/screen/HistoryRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Keys a row may carry: repeats, an older key after a newer one, and for
// depth rows a depth that does not compare (a "NaN" the reply named).
constexpr float kRowsNan = std::numeric_limits<float>::quiet_NaN();
const std::vector<float> kRowsDepthKeys = {1.0f, 2.0f, 3.0f, kRowsNan};
const std::vector<float> kRowsTimeKeys = {1.0f, 2.0f, 3.0f};

log_data RowOf(float key, bool time, int window, int index) {
  log_data r;
  // Long enough to live outside the string itself: a row moved keeps it.
  r.Value = "row " + std::to_string(window) + "." + std::to_string(index) +
            " of a window, as its reply gave it";
  if (time)
    r.Time = static_cast<int64_t>(key) * 10;
  else
    r.Depth = key;
  r.DownloadStart = 7;
  return r;
}

// One list, each window's rows appended past the last row before it.
std::vector<log_data> JoinedRows(const std::vector<std::vector<log_data>>& windows, bool time) {
  std::vector<log_data> to;
  for (const auto& rows : windows) {
    if (to.empty()) {
      to = rows;
      continue;
    }
    const log_data last = to.back();
    for (const log_data& r : rows)
      if (time ? r.Time > last.Time : r.Depth > last.Depth)
        to.push_back(r);
  }
  return to;
}

std::string Describe(const std::vector<std::vector<log_data>>& windows, bool time) {
  std::string s = time ? "time" : "depth";
  for (const auto& rows : windows) {
    s += " [";
    for (const log_data& r : rows)
      s += (time ? std::to_string(r.Time) : std::to_string(r.Depth)) + " ";
    s += "]";
  }
  return s;
}

// Every sequence of up to maxLength keys.
std::vector<std::vector<float>> KeySequences(const std::vector<float>& keys, size_t maxLength) {
  std::vector<std::vector<float>> all = {{}};
  for (size_t at = 0; at < all.size(); ++at) {
    if (all[at].size() == maxLength)
      continue;
    for (float k : keys) {
      std::vector<float> longer = all[at];
      longer.push_back(k);
      all.push_back(longer);
    }
  }
  return all;
}

// Compares the rows kept with the joined list and says where they differ.
::testing::AssertionResult SameRows(const screen::THistoryRows& kept,
                                    const std::vector<log_data>& joined) {
  if (kept.size() != joined.size())
    return ::testing::AssertionFailure() << kept.size() << " rows, not " << joined.size();
  if (static_cast<size_t>(std::distance(kept.begin(), kept.end())) != joined.size())
    return ::testing::AssertionFailure() << "the rows read are not as many as counted";
  size_t i = 0;
  for (const log_data& r : kept) {
    const log_data& j = joined[i];
    const bool sameDepth = r.Depth == j.Depth || (std::isnan(r.Depth) && std::isnan(j.Depth));
    if (r.Value != j.Value || r.Time != j.Time || !sameDepth || r.DownloadStart != j.DownloadStart)
      return ::testing::AssertionFailure() << "row " << i << " is '" << r.Value << "', not '"
                                           << j.Value << "'";
    ++i;
  }
  if (!joined.empty() && (kept.front().Value != joined.front().Value ||
                          kept.back().Value != joined.back().Value))
    return ::testing::AssertionFailure() << "the first or last row differs";
  return ::testing::AssertionSuccess();
}

struct RowsMix {
  bool time;
  size_t windows;
  size_t maxLength;
};

TEST(HistoryRowsTest, EveryMixOfWindowsReadsAsTheJoinedList) {
  // Three windows of up to two rows, two of up to three, over every key:
  // 9,261 + 7,225 depth mixes and 2,197 + 1,600 time mixes.
  const RowsMix mixes[] = {{false, 3, 2}, {false, 2, 3}, {true, 3, 2}, {true, 2, 3}};
  size_t cases = 0;
  for (const RowsMix& mix : mixes) {
    const auto sequences = KeySequences(mix.time ? kRowsTimeKeys : kRowsDepthKeys, mix.maxLength);
    std::vector<size_t> pick(mix.windows, 0);
    for (;;) {
      std::vector<std::vector<log_data>> windows;
      for (size_t w = 0; w < mix.windows; ++w) {
        std::vector<log_data> rows;
        for (size_t i = 0; i < sequences[pick[w]].size(); ++i)
          rows.push_back(RowOf(sequences[pick[w]][i], mix.time, static_cast<int>(w),
                               static_cast<int>(i)));
        windows.push_back(std::move(rows));
      }
      screen::THistoryRows kept;
      for (auto rows : windows)
        kept.AppendWindow(std::move(rows), mix.time);
      const std::vector<log_data> joined = JoinedRows(windows, mix.time);
      ASSERT_TRUE(SameRows(kept, joined)) << Describe(windows, mix.time);
      // After the plot only the first row stays, and no more room.
      kept.KeepFirst();
      ASSERT_EQ(kept.size(), std::min<size_t>(1, joined.size())) << Describe(windows, mix.time);
      ASSERT_LE(kept.capacity(), 1u) << Describe(windows, mix.time);
      if (!joined.empty()) {
        ASSERT_EQ(kept.front().Value, joined.front().Value) << Describe(windows, mix.time);
      }
      ++cases;
      size_t w = 0;
      while (w < mix.windows && ++pick[w] == sequences.size())
        pick[w++] = 0;
      if (w == mix.windows)
        break;
    }
  }
  EXPECT_EQ(cases, 9261u + 7225u + 2197u + 1600u);
}

TEST(HistoryRowsTest, ALiveRowStartsTheRowsOfACurveWithoutHistory) {
  screen::THistoryRows rows;
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(rows.begin(), rows.end());
  log_data r;
  r.Time = 5;
  r.DownloadStart = 5;
  rows.push_back(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().DownloadStart, 5);
  // A window that comes later goes on past it.
  rows.AppendWindow({RowOf(0.0f, true, 1, 0), RowOf(1.0f, true, 1, 1)}, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.back().Time, 10);
}

} // namespace
