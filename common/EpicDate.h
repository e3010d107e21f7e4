#pragma once
// Epoch seconds of one wall clock (no zone shift) from the server's time
// texts and the user's date texts, and back to a short display text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 365 or 366 for the year 1970 + yearIndex.
int GetDaysOfYear(int yearIndex);
int GetDaysOfMonth(int month, int year);
// The n-th non-empty part of text split at any of delimiters (1-based);
// the last part when there are fewer.
std::string GetNthPart(std::string_view text, std::string_view delimiters, int n);
// Epoch seconds of calendar components (years before 1970 add no year days).
int64_t EpochFromComponents(int year, int month, int day, int hours, int minutes, int seconds);

// "YYYY-MM-DD hh:mm:ss" or with "T"; anything after the seconds is ignored,
// missing pieces read as 0.
void GetComponentOfWitsmlDate(std::string_view text, int& year, int& month, int& day, int& hours,
                              int& minutes, int& seconds);
int64_t GetEpicDateFromWitsmlDate(std::string_view text);

// A local date (and time) text in the short form the display text uses,
// day/month/year [h:m[:s]]; false (and one error-log block) when it cannot
// be read.
bool GetComponentOfEgyDate(std::string_view text, int& year, int& month, int& day, int& hours,
                           int& minutes, int& seconds);
std::optional<int64_t> GetEpicDateFromEgyptDate(std::string_view text);

// "d/m/yyyy h:m:s" without leading zeros.
std::string GetDateFromEpic(int64_t t);
