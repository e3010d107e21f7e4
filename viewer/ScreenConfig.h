#pragma once
// The record from which the main window opens a screen window again: the
// screen's file, well, wellbore, start point and whether it was running.
#include <QString>
#include <cstdint>

struct ScreenConfig_struct {
  QString ScreenFilePath;
  QString Caption;
  QString WellID;
  QString WellboreID;
  int32_t ScreenId = 0;
  uint8_t HistoryFlag = 0;
  int64_t StartTime = 0;  // UTC epoch seconds
  int32_t StartDepth = 0;
  uint8_t Playing = 0;
};
