#pragma once
// UTC and wall-clock time. Window-level times are UTC epoch seconds;
// track-level times are wall-clock seconds (UTC plus the zone offset).
#include <QString>
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

struct UtcParts {
  int year = 1970, month = 1, day = 1;  // month 1-12
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;                       // 0 = Sunday
};

int64_t UtcNow();
// Breakdown of epoch seconds as UTC (never through local time).
UtcParts UtcBreakdown(int64_t epoch);
// Epoch seconds of a UTC (or wall-clock) calendar moment; proleptic
// Gregorian, any year.
int64_t EpochFromParts(int year, int month, int day, int hour, int minute, int second);
// Seconds east of UTC of the platform's zone at the UTC moment (DST included).
int TimeZoneOffsetAt(int64_t utc);
// UTC now plus the zone offset in force now.
int64_t WallClockNow();
// strftime of the UTC breakdown of epoch; for wall-clock seconds this
// prints the wall-clock time.
std::string FormatUtc(int64_t epoch, const char* format);
QString QFormatUtc(int64_t epoch, const char* format);

} // namespace platform
