// The curve and column buttons of the inspector's graph and data table pages.
#include "common/ErrorLog.h"
#include "editor/ScreenFileReader.h"
#include "editor/dialogs/CurveButtons.h"
#include "editor/windows/InspectorFrame.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"

#include <exception>

using editor::ScreenObject;

namespace {

// Gives the selected record if its type is one of those listed. With no selection, an index past
// the end or another type the result is null, which RunButton takes as nothing to do.
ScreenObject* Selected(TMainScreen& m, std::initializer_list<int> types) {
  if (m.SelectedIndex < 0 || m.SelectedIndex >= static_cast<int>(m.Model.ScreenObjects.size()))
    return nullptr;
  ScreenObject* rec = m.Model.ScreenObjects[static_cast<size_t>(m.SelectedIndex)].get();
  for (int t : types)
    if (rec->type == t)
      return rec;
  return nullptr;
}

// Runs a button's dialog; a failure is logged and shown, never passed on.
template <class Edit>
void RunButton(TMainScreen& m, const char* method, ScreenObject* rec, Edit edit) {
  if (!rec)
    return;
  try {
    // The type doubles as the inspector page number. The callback captures it by value and the
    // main window by reference, so the dialog can update items on that page.
    const int page = rec->type;
    const bool ok = edit(&m, *rec, m.Model.StandardValues,
                         [&m, page](const QString& item, const QString& value) {
                           m.Inspector->SetItem(page, item, value);
                         });
    // The screen counts as modified only if the edit reports success; a false result leaves the
    // flag as it was.
    if (ok && m.WorkSpace_Frm)
      m.WorkSpace_Frm->Modified = true;
  } catch (const std::exception& e) {
    LogException("MainScreen", method, e);
    editor::ShowCommunicationError();
  }
}

} // namespace

// Time and depth graphs share one button handler, and the record passed on tells them apart.
void TMainScreen::txtCurvesButtonClick() {
  RunButton(*this, "txtCurvesButtonClick",
            Selected(*this, {editor::otTimeGraph, editor::otDepthGraph}),
            curvedialogs::EditGraphCurves);
}

void TMainScreen::btnDataTableCurvesButtonClick() {
  RunButton(*this, "btnDataTableCurvesButtonClick", Selected(*this, {editor::otDataTable}),
            curvedialogs::EditDataTableColumns);
}
