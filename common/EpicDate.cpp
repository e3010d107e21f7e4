/*
 * Converts between date texts and seconds since 1 January 1970, with no time zone applied. Two
 * parsers split a text into six components, and EpochFromComponents adds those up as days and
 * seconds; GetDateFromEpic goes the other way. The parsers differ in strictness: the one for
 * server texts takes leading digits and checks no calendar ranges, while the one for user texts
 * checks every field and reports failure. Both directions share IsLeap and MonthDays, so they
 * agree on the calendar.
 */
#include "common/EpicDate.h"

#include "common/ErrorLog.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {
bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Value of the leading decimal digits; 0 when the text begins with none,
// nullopt when they make a number past the int range.
std::optional<int> LeadingDigits(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9')
    ++n;
  if (n == 0)
    return 0;
  const std::optional<long long> v = platform::ParseInt(s.substr(0, n));
  if (!v || *v > INT32_MAX)
    return std::nullopt;
  return static_cast<int>(*v);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Refuses an empty piece too, which is how "1//2024" and a time of "10:" fail.
bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 9)
    return false;
  for (char c : s)
    if (c < '0' || c > '9')
      return false;
  return true;
}
} // namespace

// Gregorian years: the same as every fourth year from 1972 for all the
// years a 32-bit count reaches, and right past 2100 now that counts are
// 64-bit.
int GetDaysOfYear(int yearIndex) { return IsLeap(1970LL + yearIndex) ? 366 : 365; }

namespace {
// A month outside 1 to 12 gets 30 days rather than an error, so a caller must bound the month
// itself. The year is 64-bit because GetDateFromEpic can reach years past the int range.
int MonthDays(int month, int64_t year) {
  switch (month) {
    case 2: return IsLeap(year) ? 29 : 28;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 30;
  }
}
} // namespace

int GetDaysOfMonth(int month, int year) { return MonthDays(month, year); }

std::string GetNthPart(std::string_view text, std::string_view delimiters, int n) {
  std::string part;
  int count = 0;
  for (char c : text) {
    if (delimiters.find(c) != std::string_view::npos) {
      if (!part.empty()) {
        // Only a non-empty part counts, so a run of delimiters acts as one: "a--b" split at "-"
        // has b as part 2, returned after the loop.
        if (++count == n)
          return part;
      }
      part.clear();
    } else {
      part += c;
    }
  }
  return part;
}

int64_t EpochFromComponents(int year, int month, int day, int hours, int minutes, int seconds) {
  // 64-bit throughout: every component may be anything an int holds.
  int64_t days = 0;
  if (year > 1970) {
    // Whole 400-year cycles first, so that a far year costs no long loop.
    int64_t y = 1970;
    // 400 Gregorian years hold 400 * 365 + 97 = 146097 days. For 2400 one cycle moves y to 2370
    // and the loop adds the last 30 years.
    const int64_t cycles = (int64_t(year) - 1970) / 400;
    days += cycles * 146097;
    y += cycles * 400;
    for (; y < year; ++y)
      days += IsLeap(y) ? 366 : 365;
  }
  for (int m = 1; m < month && m <= 12; ++m)
    days += MonthDays(m, year);
  // Days count from 1, so the first of a month adds none. 1 March 2000 gives 10957 + 60 + 0 =
  // 11017 days, or 951868800 seconds at midnight.
  days += int64_t(day) - 1;
  return days * 86400 + static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 +
         seconds;
}

void GetComponentOfWitsmlDate(std::string_view text, int& year, int& month, int& day, int& hours,
                              int& minutes, int& seconds) {
  auto part = [](std::string_view s, std::string_view delims, int n) {
    std::string p = GetNthPart(s, delims, n);
    if (p.size() > 251)
      p.resize(251);
    return p;
  };
  const std::string date = part(text, " T", 1);
  // With fewer than two parts the splitter would hand back the date again;
  // a date alone means midnight.
  int parts = 0;
  bool inPart = false;
  for (char c : text) {
    const bool delim = c == ' ' || c == 'T';
    if (!delim && !inPart)
      ++parts;
    inPart = !delim;
  }
  const std::string time = parts >= 2 ? part(text, " T", 2) : std::string();
  // Reading only leading digits drops a fraction or zone after the seconds: "30.250Z" gives 30.
  const std::optional<int> v[6] = {
      LeadingDigits(part(date, "-", 1)), LeadingDigits(part(date, "-", 2)),
      LeadingDigits(part(date, "-", 3)), LeadingDigits(part(time, ":", 1)),
      LeadingDigits(part(time, ":", 2)), LeadingDigits(part(time, ":", 3))};
  // A field past the int range makes the text no date: it reads as a text
  // without digits does.
  const bool fits = std::all_of(std::begin(v), std::end(v), [](const auto& f) { return f.has_value(); });
  year = fits ? *v[0] : 0;
  month = fits ? *v[1] : 0;
  day = fits ? *v[2] : 0;
  hours = fits ? *v[3] : 0;
  minutes = fits ? *v[4] : 0;
  seconds = fits ? *v[5] : 0;
}

// There is no failure value: a text without digits gives six zeros, and day 0 counts as the day
// before the first, so the result is -86400.
int64_t GetEpicDateFromWitsmlDate(std::string_view text) {
  int y, mo, d, h, mi, s;
  GetComponentOfWitsmlDate(text, y, mo, d, h, mi, s);
  return EpochFromComponents(y, mo, d, h, mi, s);
}

bool GetComponentOfEgyDate(std::string_view text, int& year, int& month, int& day, int& hours,
                           int& minutes, int& seconds) {
  year = month = day = hours = minutes = seconds = 0;
  const std::string_view t = Trim(text);
  const size_t blank = t.find(' ');
  const std::string_view datePart = t.substr(0, blank);
  const std::string_view timePart = blank == std::string_view::npos ? std::string_view()
                                                                    : Trim(t.substr(blank + 1));
  // Keeps empty pieces, unlike GetNthPart, and returns 4 as soon as a fourth piece exists, so out
  // is never written past its third entry.
  auto split = [](std::string_view s, char sep, std::string_view out[3]) {
    int n = 0;
    size_t start = 0;
    for (;;) {
      const size_t p = s.find(sep, start);
      if (n == 3)
        return 4;
      out[n++] = s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
      if (p == std::string_view::npos)
        return n;
      start = p + 1;
    }
  };
  std::string_view d[3], tm[3];
  bool ok = split(datePart, '/', d) == 3 && AllDigits(d[0]) && AllDigits(d[1]) && AllDigits(d[2]);
  int h = 0, mi = 0, s = 0;
  if (ok && !timePart.empty()) {
    const int n = split(timePart, ':', tm);
    ok = n >= 2 && n <= 3 && AllDigits(tm[0]) && AllDigits(tm[1]) && (n == 2 || AllDigits(tm[2]));
    if (ok) {
      // At most nine digits each (AllDigits): every value fits.
      h = *LeadingDigits(tm[0]);
      mi = *LeadingDigits(tm[1]);
      s = n == 3 ? *LeadingDigits(tm[2]) : 0;
      ok = h < 24 && mi < 60 && s < 60;
    }
  }
  int dd = 0, mm = 0, yy = 0;
  if (ok) {
    dd = *LeadingDigits(d[0]);
    mm = *LeadingDigits(d[1]);
    yy = *LeadingDigits(d[2]);
    // The month is tested before GetDaysOfMonth is asked, which would give month 13 30 days.
    // 29/2/2024 passes and 29/2/2023 does not. The year is taken as written, so 24 means the year
    // 24.
    ok = yy >= 1 && yy <= 9999 && mm >= 1 && mm <= 12 && dd >= 1 && dd <= GetDaysOfMonth(mm, yy);
  }
  if (!ok) {
    ErrorLog("EpicDate", "GetComponentOfEgyDate",
             "'" + std::string(text) + "' is not a valid date and time", "EConvertError");
    return false;
  }
  year = yy;
  month = mm;
  day = dd;
  hours = h;
  minutes = mi;
  seconds = s;
  return true;
}

std::optional<int64_t> GetEpicDateFromEgyptDate(std::string_view text) {
  int y, mo, d, h, mi, s;
  if (!GetComponentOfEgyDate(text, y, mo, d, h, mi, s))
    return std::nullopt;
  return EpochFromComponents(y, mo, d, h, mi, s);
}

std::string GetDateFromEpic(int64_t t) {
  // Counts before 1970 show as 1/1/1970 0:0:0; the remainders below rely on a count that is not
  // negative.
  if (t < 0)
    t = 0;
  const int64_t seconds = t % 60;
  t /= 60;
  const int64_t minutes = t % 60;
  t /= 60;
  const int64_t hours = t % 24;
  int64_t days = t / 24;
  // Whole 400-year cycles first: any 64-bit count costs no long loop.
  const int64_t cycles = days > 0 ? (days - 1) / 146097 : 0;
  int64_t year = 1970 + cycles * 400;
  days -= cycles * 146097;
  // Strictly less, so a count equal to a whole year stays in that year and is carried over at the
  // end.
  while ((IsLeap(year) ? 366 : 365) < days) {
    days -= IsLeap(year) ? 366 : 365;
    ++year;
  }
  int monthIndex = 0;
  while (monthIndex < 12 && MonthDays(monthIndex + 1, year) < days) {
    days -= MonthDays(monthIndex + 1, year);
    ++monthIndex;
  }
  int64_t day = days + 1;
  int month = monthIndex + 1;
  // Day count 365 stays in 1970, leaves 31 days in December and so arrives here as day 32, which
  // becomes 1/1/1971.
  if (day > MonthDays(month, year)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year) + " " +
         std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}
