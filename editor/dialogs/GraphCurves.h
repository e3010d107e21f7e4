#pragma once
// The curve list of one time or depth graph, edited in a grid: one row per
// curve. The dialog works on the graph record's own list and rebuilds its
// records on an OK whose rows all pass the check; Cancel and Esc change
// nothing.
#include "editor/EditorModel.h"
#include "editor/dialogs/CurveGrid.h"

#include <QDialog>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QPushButton;
class QToolBar;

class TGraph_Curves : public QDialog {
  Q_OBJECT
public:
  using CurveRecords = std::vector<std::unique_ptr<editor::ScreenCurve>>;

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
  CurveRecords* GetCurves() const { return CurveList; }

  // Event handlers.
  void FormShow();
  void btnAddClick();
  void btnDeleteClick();
  void btnUpClick();
  void btnDownClick();
  void chkLogarithmicClick();
  void btnOkClick();
  void btnCancelClick();
  // Every row passes the rules, in row order; a grid without rows passes.
  bool ValidateMe();

  CurveRecords* CurveList = nullptr;
  std::vector<editor::StandardValueEntry> StandardValueList;
  std::vector<editor::StandardValueEntry> DepthValueList;
  bool Logarithmic = false;
  float LogMin = 0;
  float LogMax = 0;
  bool IsDepthGraph = false;
  // False until Cancel, as the column dialog's; every way of closing the
  // dialog other than a passed OK is Cancel.
  bool Cancelled = false;

  QToolBar* ToolBar1 = nullptr;
  QAction* btnAdd = nullptr;
  QAction* btnDelete = nullptr;
  QAction* btnDown = nullptr;
  QAction* btnUp = nullptr;
  curvedialogs::TCurveGrid* Data1 = nullptr;
  QWidget* Panel2 = nullptr;
  QCheckBox* chkLogarithmic = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // The client width with every column shown.
  static constexpr int kFullWidth = 1194;
  static constexpr int kHeight = 411;
  static constexpr int kDepthColumnWidth = 140;

public slots:
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillRow(int row, const editor::ScreenCurve& c);
  bool ValidateRow(int row);
  bool m_shown = false;
};
