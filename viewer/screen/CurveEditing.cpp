// Curve editing of a time or depth graph (from the graph menu or a double
// click on its curve header) and the alarm switch and limits of a value
// control. The dialogs come from the command host, one per use.
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenCommands.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"

#include <QAction>

using viewer::ScreenObject;
namespace OT = viewer::ObjectType;

void TMDIForm::EditCurves_MenuItemClick() {
  QWidget* c = m_graphMenuControl;
  if (!qobject_cast<TGraphicControl2*>(c) && !qobject_cast<TGraphicControl3*>(c))
    return;
  // Every graph record of this track, in list order (a screen built once
  // has one).
  std::vector<ScreenObject*> graphs;
  for (const auto& r : ScreenObjects)
    if (r->DisplayControl == c && !r->Curves.empty())
      graphs.push_back(r.get());
  for (ScreenObject* g : graphs)
    EditGraphCurves(g);
}

void TMDIForm::GraphHeaderDblClick(QWidget* sender) {
  if (!sender)
    return;
  for (const auto& r : ScreenObjects) {
    if ((r->type != OT::TimeGraph && r->type != OT::DepthGraph) || !r->HeaderControl ||
        r->HeaderControl->objectName() != sender->objectName())
      continue;
    if (!r->Curves.empty())
      EditGraphCurves(r.get());
    return;
  }
}

void TMDIForm::EditGraphCurves(ScreenObject* g) {
  std::unique_ptr<screen::CurveEditDialog> dialog = screen::Commands().MakeCurveDialog(this);
  if (!dialog)
    return;
  // The dialog edits a copy: Cancel leaves the record as it was.
  std::vector<viewer::CurveObj> curves = g->Curves;
  // The window, or its rebuilt screen, may be gone once the dialog ends.
  QPointer<TMDIForm> self(this);
  QPointer<QWidget> shown(g->DisplayControl);
  const bool ok = dialog->Edit(curves, g->logarithmic);
  dialog.reset();
  if (!self || !ok || !shown)
    return;
  g->Curves = std::move(curves);

  if (auto* header = qobject_cast<TGraphicControl1*>(g->HeaderControl)) {
    for (const viewer::CurveObj& c : g->Curves)
      header->ReplaceLine(c.id, c.CurveTitle, c.Color, c.min, c.max, c.LineThickness, c.HideCurve,
                          c.Unit, c.AutomaticUnit, false, c.IsReversed, c.HideValues,
                          c.HideQuarterValues, c.Curve_Style);
    header->update();
  }
  auto* track = qobject_cast<TLogTrack*>(g->DisplayControl);
  if (!track)
    return;
  if (g->logarithmic && !g->Curves.empty())
    track->SetLogAndMin_MaxValue(true, g->Curves.front().min, g->Curves.front().max);
  for (const viewer::CurveObj& c : g->Curves)
    track->Modify_Curve(c.id, c.min, c.max, c.Color, c.LineThickness, c.CurveTitle,
                        c.ApplyPrecision, c.Precision, c.IsReversed, c.HideCurve, c.Curve_Style,
                        c.Hashering_Style, c.Hashering_Color, c.IsHistogram, c.XHistogramInterval,
                        c.YHistogramInterval);
  // The next paint redraws every curve with its new settings.
  track->SetRebuildCurveScale(true);
  track->SetFullRedrawPending(true);
  track->update();
}

void TMDIForm::AlarmOn_MenuItemClick(QAction* item) {
  if (!MenuTarget)
    return;
  const int tag = item->property("Tag").toInt();
  for (Alarm_struct& a : AlarmList)
    if (a.name == MenuTarget->standardvalue) {
      if (tag == 6)
        a.on = true;
      else if (tag == 7)
        a.on = false;
      item->setChecked(true);
      return;
    }
}

void TMDIForm::Setalarm_MenuItemClick() {
  if (!MenuTarget)
    return;
  for (Alarm_struct& a : AlarmList) {
    if (a.name != MenuTarget->standardvalue)
      continue;
    std::unique_ptr<screen::AlarmLimitDialog> dialog = screen::Commands().MakeAlarmDialog(this);
    if (!dialog)
      return;
    const QString key = a.name;
    float min = a.min, max = a.max;
    const bool editMode = !(a.min == 0.0f && a.max == 0.0f);
    // The window may go while the dialog runs; the list goes with it.
    QPointer<TMDIForm> self(this);
    const bool ok = dialog->Edit(editMode, min, max);
    if (!self || !ok)
      return;
    // Looked up again: the list may have changed while the dialog ran.
    for (Alarm_struct& b : AlarmList)
      if (b.name == key) {
        b.max = max;
        b.min = min;
        break;
      }
    return;
  }
}

void TMDIForm::WireHeaderDoubleClick(QWidget* header) {
  auto* h = qobject_cast<trackcommon::TTrackControl*>(header);
  if (!h)
    return;
  connect(h, &trackcommon::TTrackControl::DoubleClicked, this, [this, h] {
    try {
      GraphHeaderDblClick(h);
    } catch (const std::exception& e) {
      LogException(objectName(), "GraphHeaderDblClick", e);
    }
  });
}
