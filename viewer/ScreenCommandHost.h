#pragma once
// The main window's answers to the screen windows' commands: its session,
// its standard values and the curve and alarm-limit dialogs.
class TMainForm;

// Installs the host for the main window's lifetime (it goes with the window).
void InstallScreenCommandHost(TMainForm* main);
