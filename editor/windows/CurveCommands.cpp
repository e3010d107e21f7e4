// The curve and column buttons of the inspector's graph and data table pages.
#include "editor/dialogs/CurveButtons.h"
#include "editor/windows/InspectorFrame.h"
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"

using editor::ScreenObject;

namespace {

ScreenObject* Selected(TMainScreen& m, std::initializer_list<int> types) {
  if (m.SelectedIndex < 0 || m.SelectedIndex >= static_cast<int>(m.Model.ScreenObjects.size()))
    return nullptr;
  ScreenObject* rec = m.Model.ScreenObjects[static_cast<size_t>(m.SelectedIndex)].get();
  for (int t : types)
    if (rec->type == t)
      return rec;
  return nullptr;
}

} // namespace

void TMainScreen::txtCurvesButtonClick() {
  ScreenObject* rec = Selected(*this, {editor::otTimeGraph, editor::otDepthGraph});
  if (!rec)
    return;
  const int page = rec->type;
  if (curvedialogs::EditGraphCurves(this, *rec, Model.StandardValues,
                                    [this, page](const QString& item, const QString& value) {
                                      Inspector->SetItem(page, item, value);
                                    }) &&
      WorkSpace_Frm)
    WorkSpace_Frm->Modified = true;
}

void TMainScreen::btnDataTableCurvesButtonClick() {
  ScreenObject* rec = Selected(*this, {editor::otDataTable});
  if (!rec)
    return;
  if (curvedialogs::EditDataTableColumns(this, *rec, Model.StandardValues,
                                         [this](const QString& item, const QString& value) {
                                           Inspector->SetItem(editor::otDataTable, item, value);
                                         }) &&
      WorkSpace_Frm)
    WorkSpace_Frm->Modified = true;
}
