#pragma once
// The column list of one data table, edited in a grid: one row per column
// with its title, standard value and precision. The dialog works on the
// record's own list and rebuilds it on an OK whose rows all pass the check.
#include "editor/EditorModel.h"
#include "editor/dialogs/CurveGrid.h"

#include <QDialog>
#include <memory>
#include <vector>

class QAction;
class QPushButton;
class QToolBar;

class TDataTableCurves : public QDialog {
  Q_OBJECT
public:
  using CurveRecords = std::vector<std::unique_ptr<editor::ScreenCurve>>;

  explicit TDataTableCurves(QWidget* owner = nullptr);

  // The record's list (kept, not copied) and the standard values offered.
  void SetCurves(CurveRecords* curves, const std::vector<editor::StandardValueEntry>& standard);
  CurveRecords* GetCurves() const { return CurveList; }

  void FormShow();
  void btnAddClick();
  void btnDeleteClick();
  void btnUpClick();
  void btnDownClick();
  void btnOkClick();
  void btnCancelClick();
  // Every row has a title and a standard value; a grid without rows passes.
  bool ValidateMe();

  CurveRecords* CurveList = nullptr;
  std::vector<editor::StandardValueEntry> StandardValueList;
  bool Cancelled = false;

  QToolBar* ToolBar1 = nullptr;
  QAction* btnAdd = nullptr;
  QAction* btnDelete = nullptr;
  QAction* btnDown = nullptr;
  QAction* btnUp = nullptr;
  curvedialogs::TCurveGrid* Data1 = nullptr;
  QWidget* pnl_bottom = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

public slots:
  // Esc and the window's close are Cancel.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool m_shown = false;
};
