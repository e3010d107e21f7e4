/*
 * Copies alarm limits field by field between window and file records, and takes a snapshot record
 * of a screen window. The list versions apply the single conversions in order, so an empty list
 * stays empty.
 */
#include "viewer/mainwindow/SessionState.h"

namespace sessionstate {

// WindowAlarm mirrors this; a field added to only one of them would be lost on a save and reload.
sessionfile::Alarm_struct SavedAlarm(const Alarm_struct& a) {
  sessionfile::Alarm_struct s;
  s.Key = a.name;
  s.MinValue = a.min;
  s.MaxValue = a.max;
  s.AlarmOn = a.on;
  return s;
}

Alarm_struct WindowAlarm(const sessionfile::Alarm_struct& s) {
  Alarm_struct a;
  a.name = s.Key;
  a.min = s.MinValue;
  a.max = s.MaxValue;
  a.on = s.AlarmOn;
  return a;
}

std::vector<sessionfile::Alarm_struct> SavedAlarms(const std::vector<Alarm_struct>& list) {
  std::vector<sessionfile::Alarm_struct> out;
  out.reserve(list.size());
  for (const Alarm_struct& a : list)
    out.push_back(SavedAlarm(a));
  return out;
}

std::vector<Alarm_struct> WindowAlarms(const std::vector<sessionfile::Alarm_struct>& list) {
  std::vector<Alarm_struct> out;
  out.reserve(list.size());
  for (const sessionfile::Alarm_struct& s : list)
    out.push_back(WindowAlarm(s));
  return out;
}

ScreenConfig_struct RecordOf(const TMDIForm& w) {
  ScreenConfig_struct r;
  r.ScreenFilePath = w.ScreenFilePath;
  r.Caption = w.ScreenCaption();
  r.WellID = w.WellID;
  r.WellboreID = w.WellboreID;
  r.ScreenId = w.ScreenId;
  r.HistoryFlag = 0;
  r.StartTime = w.StartTime;
  r.StartDepth = w.StartDepth;
  r.Playing = w.PlayingFlag ? 1 : 0;
  // Only the count goes into the record; the alarms themselves are converted separately by
  // SavedAlarms.
  r.AlarmCount = static_cast<int32_t>(w.AlarmList.size());
  return r;
}

} // namespace sessionstate
