#pragma once
// The column list of one data table, edited in a grid: one row per column
// with its title, standard value and precision. The dialog works on the
// record's own list and rebuilds it on an OK whose rows all pass the check.
#include "editor/EditorModel.h"
#include "editor/dialogs/CurveListDialog.h"

#include <vector>

class TDataTableCurves : public curvedialogs::TCurveListDialog {
  Q_OBJECT
public:
  explicit TDataTableCurves(QWidget* owner = nullptr);

  // The record's list (kept, not copied) and the standard values offered.
  void SetCurves(CurveRecords* curves, const std::vector<editor::StandardValueEntry>& standard);

  void FormShow() override;
  void btnAddClick() override;
  void btnOkClick() override;
  // Every row has a title and a standard value; a grid without rows passes.
  bool ValidateMe() override;

  QWidget* pnl_bottom = nullptr;
};
