/*
 * Converts between epoch seconds and calendar parts with integer arithmetic, and leaves the zone
 * offset and text formatting to the C library. Nothing here keeps state. Wall-clock seconds are
 * UTC seconds plus the zone offset, so they pass through the same functions as UTC.
 */
#include "platform/TimeUtil.h"

#include <chrono>

namespace platform {

namespace {
// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March, so the leap day ends the year; the unsigned sum with -3 wraps round
  // to m - 3. 1970-01-01 becomes year 1969, doy 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Rounds down where plain division truncates toward zero: FloorDiv(-1, 86400) is -1, which puts
// the second before 1970 at 23:59:59 of day -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0)))
    --q;
  return q;
}
} // namespace

int64_t UtcNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

UtcParts UtcBreakdown(int64_t epoch) {
  UtcParts p;
  int64_t days = FloorDiv(epoch, 86400);
  int64_t secs = epoch - days * 86400;
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>((secs % 3600) / 60);
  p.second = static_cast<int>(secs % 60);
  // days % 7 can be as low as -6, and adding 11 keeps the sum positive; day 0 gives 4.
  p.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // civil_from_days
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  p.year = static_cast<int>(y + (m <= 2));
  p.month = static_cast<int>(m);
  p.day = static_cast<int>(d);
  return p;
}

int64_t EpochFromParts(int year, int month, int day, int hour, int minute, int second) {
  // Normalise the month so that out-of-range months roll over years.
  int64_t y = year;
  // Month 0 gives m0 = -1, which becomes December of the year before.
  int64_t m0 = static_cast<int64_t>(month) - 1;
  y += FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  const int64_t days = DaysFromCivil(y, static_cast<unsigned>(m0 + 1), 1) + (day - 1);
  return days * 86400 + static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 +
         second;
}

int TimeZoneOffsetAt(int64_t utc) {
  std::time_t t = static_cast<std::time_t>(utc);
  std::tm local{};
  if (!localtime_r(&t, &local))
    return 0;
  return static_cast<int>(local.tm_gmtoff);
}

int64_t WallClockNow() {
  const int64_t now = UtcNow();
  return now + TimeZoneOffsetAt(now);
}

std::string FormatUtc(int64_t epoch, const char* format) {
  std::time_t t = static_cast<std::time_t>(epoch);
  std::tm parts{};
  if (!gmtime_r(&t, &parts))
    return std::string();
  char buf[256];
  // strftime returns 0 when the text does not fit the buffer, which yields an empty string.
  size_t n = std::strftime(buf, sizeof buf, format, &parts);
  return std::string(buf, n);
}

QString QFormatUtc(int64_t epoch, const char* format) {
  return QString::fromStdString(FormatUtc(epoch, format));
}

} // namespace platform
