#pragma once
// Between the screen windows and the saved screens file: the window keeps
// its alarm limits in its own records, the file in the file's records, and
// every screen record of the main window is taken from a window the same way.
#include "viewer/mainwindow/ScreenConfig.h"
#include "viewer/screen/MDIScreenForm.h"

#include <vector>

namespace sessionstate {

sessionfile::Alarm_struct SavedAlarm(const Alarm_struct& a);
Alarm_struct WindowAlarm(const sessionfile::Alarm_struct& a);
std::vector<sessionfile::Alarm_struct> SavedAlarms(const std::vector<Alarm_struct>& list);
std::vector<Alarm_struct> WindowAlarms(const std::vector<sessionfile::Alarm_struct>& list);

// The record of a window as its commands hand it on: file, caption, the
// window's own well and wellbore uids, id, start time and depth; HistoryFlag
// 0 and Playing from the window's run state (callers change what differs).
ScreenConfig_struct RecordOf(const TMDIForm& w);

} // namespace sessionstate
