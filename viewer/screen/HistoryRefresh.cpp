// The real-time share of the objects that keep a history: time and depth
// tracks, data tables and the comment box take the tick's values and
// messages (TickValues, TickMessages) once their history is loaded.
#include "viewer/screen/MDIScreenForm.h"

void TMDIForm::RefreshTimeTrack(viewer::ScreenObject*) {}
void TMDIForm::RefreshDepthTrack(viewer::ScreenObject*) {}
void TMDIForm::RefreshDataTable(viewer::ScreenObject*) {}
void TMDIForm::RefreshCommentBox(viewer::ScreenObject*) {}
