/*
 * Turns minute biases into seconds with the sign reversed, or asks the platform for the present
 * offset.
 */
#include "viewer/mainwindow/TimeZoneOffset.h"

#include "platform/TimeUtil.h"

int TimeZoneOffsetFromBias(int zoneState, int biasMinutes, int daylightBiasMinutes) {
  switch (zoneState) {
    case 0:
    case 1: return -60 * biasMinutes;
    // Biases 360 and -60 give -21600 + 3600 = -18000.
    case 2: return -60 * biasMinutes - 60 * daylightBiasMinutes;
    default: return 0;
  }
}

int CurrentTimeZoneOffset() { return platform::TimeZoneOffsetAt(platform::UtcNow()); }
