/*
 * Runs a curve dialog on a record's own list, then carries the result on to the controls that show
 * it. The dialog gets a pointer to the list, so the list is read again from the record afterwards.
 * Count and settings go into the record first, then to the curve header, the inspector items and
 * the track or grid.
 */
#include "editor/dialogs/CurveButtons.h"

#include "common/ErrorLog.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/dialogs/DataTableCurves.h"
#include "editor/dialogs/GraphCurves.h"

#include <QCheckBox>

namespace curvedialogs {

namespace {

// Created on first use and empty until SetDialogRunner fills it; while it is empty, Run falls back
// to the modal exec.
DialogRunner& Runner() {
  static DialogRunner runner;
  return runner;
}

void Run(QDialog& dialog) {
  if (Runner())
    Runner()(dialog);
  else
    dialog.exec();
}

template <class Track>
void SetTrackLogarithmic(QWidget* control, bool logarithmic, float min, float max) {
  // The cast gives null for a missing control or one of another class, so a graph without its
  // track is passed over.
  if (auto* track = qobject_cast<Track*>(control)) {
    track->SetLogAndMin_MaxValue(logarithmic, min, max);
    // The grid's minor lines follow the scale's decades: draw it again.
    track->SetRebuildScale(true);
    track->update();
  }
}

} // namespace

void SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

bool EditGraphCurves(QWidget* owner, editor::ScreenObject& graph,
                     const editor::StandardValueMap& values, const PageItemSetter& setItem) {
  // A dialog for every use, freed once its result has been taken.
  TGraph_Curves dialog(owner);
  dialog.SetCurves(&graph.Curves, values.StandardValues(), values.DepthStandardValues(),
                   graph.logarithmic);
  dialog.IsDepthGraph = graph.type == editor::otDepthGraph;
  Run(dialog);
  // Leaves before the count, the logarithmic setting or a control is touched.
  if (dialog.Cancelled)
    return false;
  const bool logarithmic = dialog.chkLogarithmic->isChecked();
  graph.CurveCount = static_cast<int32_t>(dialog.GetCurves()->size());
  graph.logarithmic = logarithmic;

  if (auto* header = qobject_cast<TGraphicControl1*>(graph.HeaderControl)) {
    // The header's old lines go first, or the curves would be added to them.
    header->ClearAllCurves();
    for (const auto& c : graph.Curves)
      header->AddLine(c->id, QString::fromStdString(c->CurveTitle), c->Color, c->min, c->max,
                      c->LineThickness, c->HideCurve, QString::fromStdString(c->Unit),
                      c->AutomaticUnit, c->IsReversed, c->HideValues, c->HideQuarterValues,
                      c->Curve_Style);
    header->SetLogarithmic(logarithmic);
    header->update();
  }
  const bool time = graph.type == editor::otTimeGraph;
  // The setter may be empty, and calling an empty std::function throws.
  if (setItem) {
    setItem(time ? QStringLiteral("txtTimeGraphCurvesCount")
                 : QStringLiteral("txtDepthGraphCurvesCount"),
            QString::number(graph.CurveCount));
    setItem(time ? QStringLiteral("chkTimeGraphLogarithmic")
                 : QStringLiteral("chkDepthGraphLogarithmic"),
            QString::fromLatin1(BoolToText(logarithmic)));
  }
  // The track class must match the graph's type, or the cast in SetTrackLogarithmic finds nothing.
  // Any type but a time graph is handled as a depth graph.
  if (time)
    SetTrackLogarithmic<TGraphicControl2>(graph.DesignerControl, logarithmic, dialog.LogMin,
                                          dialog.LogMax);
  else
    SetTrackLogarithmic<TGraphicControl3>(graph.DesignerControl, logarithmic, dialog.LogMin,
                                          dialog.LogMax);
  return true;
}

bool EditDataTableColumns(QWidget* owner, editor::ScreenObject& table,
                          const editor::StandardValueMap& values, const PageItemSetter& setItem) {
  TDataTableCurves dialog(owner);
  dialog.SetCurves(&table.Curves, values.StandardValues());
  Run(dialog);
  const bool ok = !dialog.Cancelled;
  if (ok) {
    table.CurveCount = static_cast<int32_t>(dialog.GetCurves()->size());
    if (setItem)
      setItem(QStringLiteral("txtDataTableCurvesCount"), QString::number(table.CurveCount));
  }
  // SetCurveColumns gets the whole record, so the new count is stored before this. A scrolling Qt
  // view paints on its viewport, which is why that is what gets updated.
  if (auto* grid = qobject_cast<TNextGrid*>(table.DesignerControl)) {
    grid->SetCurveColumns(table);
    grid->viewport()->update();
  }
  return ok;
}

} // namespace curvedialogs
