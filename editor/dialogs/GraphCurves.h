#pragma once
// The curve list of one time or depth graph, edited in a grid: one row per
// curve. The dialog works on the graph record's own list and rebuilds its
// records on an OK whose rows all pass the check; Cancel and Esc change
// nothing.
#include "editor/EditorModel.h"
#include "editor/dialogs/CurveListDialog.h"

#include <vector>

class QCheckBox;

class TGraph_Curves : public curvedialogs::TCurveListDialog {
  Q_OBJECT
public:
  explicit TGraph_Curves(QWidget* owner = nullptr);

  // Hatch styles: list position <-> the stored brush style number (0 solid,
  // 2 horizontal ... 7 diagonal cross; 1, clear, is never stored here).
  static int HatchStyleOfPosition(int position) { return position == 0 ? 0 : position + 1; }
  static int PositionOfHatchStyle(int style) { return style != 0 ? style - 1 : 0; }
  // The style position whose hatch is shared with the next curve.
  static constexpr int kHashWithNextCurve = 6;

  // The graph's list (kept, not copied) and the lines of the two value
  // columns; called before the dialog is shown.
  void SetCurves(CurveRecords* curves, const std::vector<editor::StandardValueEntry>& standard,
                 const std::vector<editor::StandardValueEntry>& depth, bool logarithmic);

  // Event handlers.
  void FormShow() override;
  void btnAddClick() override;
  void chkLogarithmicClick();
  void btnOkClick() override;
  // Every row passes the rules, in row order; a grid without rows passes.
  bool ValidateMe() override;

  std::vector<editor::StandardValueEntry> DepthValueList;
  bool Logarithmic = false;
  float LogMin = 0;
  float LogMax = 0;
  bool IsDepthGraph = false;

  QWidget* Panel2 = nullptr;
  QCheckBox* chkLogarithmic = nullptr;

  // The client width with every column shown.
  static constexpr int kFullWidth = 1194;
  static constexpr int kHeight = 411;
  static constexpr int kDepthColumnWidth = 140;

private:
  void FillRow(int row, const editor::ScreenCurve& c);
  bool ValidateRow(int row);
};
