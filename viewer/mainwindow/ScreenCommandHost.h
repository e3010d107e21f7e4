#pragma once
// The main window's answers to the screen windows' commands: its session,
// its standard values and the curve and alarm-limit dialogs.
#include "localdb/LocalTables.h"
#include "viewer/screen/ScreenCommands.h"

#include <memory>
#include <vector>

class QWidget;
class TMainForm;

// The curve and alarm-limit dialogs of the main window behind the screen
// window's dialog interfaces.
std::unique_ptr<screen::CurveEditDialog> MakeFormCurveDialog(
    QWidget* owner, std::vector<localdb::StandardValue_Struct> standardValues);
std::unique_ptr<screen::AlarmLimitDialog> MakeFormAlarmDialog(QWidget* owner);

// Installs the host for the main window's lifetime (it goes with the window).
void InstallScreenCommandHost(TMainForm* main);
