#pragma once
// The record from which the main window opens a screen window again (the
// screen's file, well, wellbore, start point and whether it was running) is
// the saved screens file's own record: one vocabulary for both.
#include "viewer/document/SessionFiles.h"

using sessionfile::ScreenConfig_struct;
