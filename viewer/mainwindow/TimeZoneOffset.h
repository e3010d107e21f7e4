#pragma once
// Local time minus UTC in seconds.
#include <cstdint>

// The zone state as the desktop platform reports it: 0 unknown, 1 standard,
// 2 daylight; biases in minutes, UTC = local + bias.
int TimeZoneOffsetFromBias(int zoneState, int biasMinutes, int daylightBiasMinutes);

// The offset in force now, from the platform's zone rules.
int CurrentTimeZoneOffset();
