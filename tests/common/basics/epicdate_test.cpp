/*
 * Checks the conversions between epoch seconds, server time texts (year first) and local display
 * texts (day first). The platform calendar functions serve as the independent reference for the
 * expected values. The two parsers differ in how they fail: the server one gives a fixed fallback
 * value, while the local one returns an empty optional and writes an entry to the error log. The
 * later tests push fields and years past 32 bits, where a narrow type would wrap.
 */
#include "common/EpicDate.h"
#include "platform/TimeUtil.h"
#include "support/TestEnv.h"

#include <random>
#include <vector>

TEST(EpicDate, CalendarTables) {
  const struct { int year; int days; } years[] = {{1970, 365}, {1971, 365}, {1972, 366},
                                                  {1999, 365}, {2000, 366}, {2020, 366},
                                                  {2023, 365}, {2024, 366}, {2038, 365}};
  // GetDaysOfYear counts its argument from 1970, so 2024 goes in as 54, whereas GetDaysOfMonth
  // below takes the full year.
  for (const auto& y : years)
    EXPECT_EQ(GetDaysOfYear(y.year - 1970), y.days) << y.year;
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(GetDaysOfMonth(m, 2023), monthDays[m - 1]) << m;
    EXPECT_EQ(GetDaysOfMonth(m, 2024), m == 2 ? 29 : monthDays[m - 1]) << m;
  }
  // A month outside 1 to 12 gives 30 and must not index a table.
  EXPECT_EQ(GetDaysOfMonth(0, 2024), 30);
  EXPECT_EQ(GetDaysOfMonth(13, 2024), 30);
}

TEST(EpicDate, NthPart) {
  // Parts count from 1, and each character of the second argument is a delimiter on its own, so "
  // T" splits at the T. Runs of delimiters give no empty parts. A number past the end gives the
  // last part, as "15" for 4, but an empty text when the input ends in a delimiter.
  EXPECT_EQ(GetNthPart("2020-06-15", "-", 2), "06");
  EXPECT_EQ(GetNthPart("2020-06-15", "-", 4), "15");
  EXPECT_EQ(GetNthPart("--a--b", "-", 2), "b");
  EXPECT_EQ(GetNthPart("a-b-", "-", 5), "");
  EXPECT_EQ(GetNthPart("2020-06-15T10:20:30", " T", 2), "10:20:30");
}

TEST(EpicDate, ServerTexts) {
  // The separator may be a T or a space, and a missing time means midnight. Fractions and the zone
  // offset are not applied: "+02:00" leaves 10:20:30 as it is.
  const struct { const char* text; int64_t expected; } cases[] = {
      {"1970-01-01T00:00:00", 0},
      {"1970-01-01 00:00:00", 0},
      {"2020-02-29T12:00:00", platform::EpochFromParts(2020, 2, 29, 12, 0, 0)},
      {"2020-06-15T10:20:30.500Z", platform::EpochFromParts(2020, 6, 15, 10, 20, 30)},
      {"2020-06-15T10:20:30+02:00", platform::EpochFromParts(2020, 6, 15, 10, 20, 30)},
      {"2020-06-15", platform::EpochFromParts(2020, 6, 15, 0, 0, 0)},
      {"2023-12-31T23:59:59", platform::EpochFromParts(2023, 12, 31, 23, 59, 59)},
      {"2024-01-01T00:00:00", platform::EpochFromParts(2024, 1, 1, 0, 0, 0)},
      {"2040-03-01T00:00:00", platform::EpochFromParts(2040, 3, 1, 0, 0, 0)},  // past 2038
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetEpicDateFromWitsmlDate(c.text), c.expected) << c.text;
}

TEST(EpicDate, DisplayText) {
  EXPECT_EQ(GetDateFromEpic(0), "1/1/1970 0:0:0");
  EXPECT_EQ(GetDateFromEpic(GetEpicDateFromWitsmlDate("2020-02-29T12:00:00")), "29/2/2020 12:0:0");
  EXPECT_EQ(GetDateFromEpic(GetEpicDateFromWitsmlDate("2021-01-01T05:07:09")), "1/1/2021 5:7:9");
  EXPECT_EQ(GetDateFromEpic(GetEpicDateFromWitsmlDate("2024-12-31T23:59:59")), "31/12/2024 23:59:59");
  EXPECT_EQ(GetDateFromEpic(GetEpicDateFromWitsmlDate("2023-03-01T00:00:00")), "1/3/2023 0:0:0");
}

TEST(EpicDate, ManyValuesRoundTripThroughTextAndCalendar) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> dist(0, platform::EpochFromParts(2060, 1, 1, 0, 0, 0));
  for (int i = 0; i < 20000; ++i) {
    // The first thousand values step by one second less than a day: i = 1 is 23:59:59 on the first
    // day, i = 2 is 23:59:58 on the second. They visit each day up to September 1972, the leap day
    // of that year included.
    const int64_t t = i < 1000 ? int64_t(i) * 86399 : dist(rng);
    const platform::UtcParts p = platform::UtcBreakdown(t);
    char server[64];
    std::snprintf(server, sizeof server, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    ASSERT_EQ(GetEpicDateFromWitsmlDate(server), t) << server;
    const std::string display = GetDateFromEpic(t);
    // The display text has no leading zeros, so it is built from plain numbers and not with the
    // padded format used for the server text.
    const std::string expected = std::to_string(p.day) + "/" + std::to_string(p.month) + "/" +
                                 std::to_string(p.year) + " " + std::to_string(p.hour) + ":" +
                                 std::to_string(p.minute) + ":" + std::to_string(p.second);
    ASSERT_EQ(display, expected) << t;
    const auto back = GetEpicDateFromEgyptDate(display);
    ASSERT_TRUE(back.has_value()) << display;
    ASSERT_EQ(*back, t) << display;
  }
}

class EgyDateTest : public MorwickTest {};

TEST_F(EgyDateTest, UnreadableLocalTextIsAVisibleFailure) {
  // The day comes first; a missing time reads as midnight and missing seconds as 0.
  EXPECT_EQ(GetEpicDateFromEgyptDate("15/6/2020"), platform::EpochFromParts(2020, 6, 15, 0, 0, 0));
  EXPECT_EQ(GetEpicDateFromEgyptDate("15/6/2020 10:20"),
            platform::EpochFromParts(2020, 6, 15, 10, 20, 0));
  // Readable texts log nothing, so the count taken after the loop belongs to the bad ones alone.
  EXPECT_EQ(ErrorLogBlocks(), 0);
  // "31/2/2021" has numbers that look possible one by one, so the day must be checked against its
  // month and year.
  for (const char* bad : {"", "yesterday", "31/2/2021", "1/13/2020", "10/10/2020 25:00:00",
                          "2020-06-15"}) {
    EXPECT_FALSE(GetEpicDateFromEgyptDate(bad).has_value()) << bad;
  }
  // One entry for each of the six texts, the empty one included.
  EXPECT_EQ(ErrorLogBlocks(), 6);
  EXPECT_TRUE(ErrorLogText().contains("Method    ---> GetComponentOfEgyDate"));
  EXPECT_TRUE(ErrorLogText().contains("error in File --->  EpicDate"));
}

// Fields of ten digits and more, in any place of a server time: a value
// that fits is read whole, one that does not makes the text no date, read
// as a text without digits is.
TEST(EpicDate, LongFieldsInServerTexts) {
  // Taken from the parser itself, so the cases do not depend on which number stands for an
  // unreadable text.
  const int64_t noDate = GetEpicDateFromWitsmlDate("no date");
  const int64_t june15 = platform::EpochFromParts(2020, 6, 15, 10, 20, 30);
  // The values sit at the edges of int: 2147483648 is one too many, and 4294967297 would wrap to 1
  // and pass for January. Zeros in front do not count towards the size. A field that fits is not
  // held to its calendar range: day 2147483647 adds 2147483646 days to the first of June.
  const struct { const char* text; int64_t expected; } cases[] = {
      {"0000002020-06-15T10:20:30", june15},
      {"2020-0000000006-0000000015T0000000010:0000000020:0000000030", june15},
      {"2147483648-01-01T00:00:00", noDate},
      {"4294967296-01-01T00:00:00", noDate},
      {"9999999999-12-31T23:59:59", noDate},
      {"2020-4294967297-15T10:20:30", noDate},
      {"2020-06-2147483648T10:20:30", noDate},
      {"2020-06-4294967295T10:20:30", noDate},
      {"2020-06-15T9999999999:20:30", noDate},
      {"2020-06-15T10:99999999999999999999:30", noDate},
      {"2020-06-15T10:20:2147483647", platform::EpochFromParts(2020, 6, 15, 10, 20, 0) +
                                          2147483647LL},
      {"2020-06-2147483647T00:00:00", platform::EpochFromParts(2020, 6, 1, 0, 0, 0) +
                                          int64_t(2147483646) * 86400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetEpicDateFromWitsmlDate(c.text), c.expected) << c.text;
  int y, mo, d, h, mi, s;
  GetComponentOfWitsmlDate("2020-06-9999999999T10:20:30", y, mo, d, h, mi, s);
  // One field that does not fit clears all six, also the year and month that were read well before
  // it.
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>(6, 0));
  // Far years cost no long count, in either direction.
  EXPECT_EQ(EpochFromComponents(2147483647, 12, 2147483647, 2147483647, 2147483647, 2147483647),
            EpochFromComponents(2147483647, 12, 1, 0, 0, 0) + int64_t(2147483646) * 86400 +
                int64_t(2147483647) * 3661);
  // Written as a subtraction because 2147483648 does not fit int. This lowest year gives 0.
  EXPECT_EQ(EpochFromComponents(-2147483647 - 1, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(GetDateFromEpic(platform::EpochFromParts(9999, 12, 31, 23, 59, 59)),
            "31/12/9999 23:59:59");
}

TEST(EpicDate, DisplayTextOfFarTimes) {
  EXPECT_EQ(GetDateFromEpic(platform::EpochFromParts(2400, 2, 29, 1, 2, 3)), "29/2/2400 1:2:3");
  // The year in this result needs more than 32 bits, and a loop over years would take far too long
  // here.
  EXPECT_EQ(GetDateFromEpic(INT64_MAX), "4/12/292277026596 15:30:7");
}
