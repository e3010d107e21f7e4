#pragma once
// The frame of the graph curve and data table column dialogs: a record's
// curve list edited in a grid, one row per curve, under a tool bar of row
// commands and above a bottom panel with OK and Cancel. The dialog works on
// the record's own list; only an OK whose rows all pass the check rebuilds
// it, and every other way of closing the dialog is Cancel.
#include "editor/EditorModel.h"
#include "editor/dialogs/CurveDialogCommon.h"
#include "editor/dialogs/CurveGrid.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QHBoxLayout;
class QPushButton;
class QShowEvent;
class QToolBar;

namespace curvedialogs {

class TCurveListDialog : public QDialog {
  Q_OBJECT
public:
  using CurveRecords = std::vector<std::unique_ptr<editor::ScreenCurve>>;

  CurveRecords* GetCurves() const { return CurveList; }

  // Event handlers. Each runs guarded when its button runs it.
  // Fills the grid from the list; run once, on the first show.
  virtual void FormShow() = 0;
  virtual void btnAddClick() = 0;
  void btnDeleteClick();
  void btnUpClick();
  void btnDownClick();
  // Rebuilds the list from the rows when they pass the check.
  virtual void btnOkClick() = 0;
  void btnCancelClick();
  // Every row passes the dialog's rules; a grid without rows passes.
  virtual bool ValidateMe() = 0;

  CurveRecords* CurveList = nullptr;
  std::vector<editor::StandardValueEntry> StandardValueList;
  // False until Cancel; OK leaves it false.
  bool Cancelled = false;

  QToolBar* ToolBar1 = nullptr;
  QAction* btnAdd = nullptr;
  QAction* btnDelete = nullptr;
  QAction* btnDown = nullptr;
  QAction* btnUp = nullptr;
  TCurveGrid* Data1 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

public slots:
  // Esc and the window's close are Cancel.
  void reject() override;

protected:
  // The dialog's name and title, where its tool bar has its separator, the
  // grid's columns and the name of the bottom panel.
  TCurveListDialog(QWidget* owner, const QString& name, const QString& title,
                   SeparatorAfter separator, std::vector<ColumnDef> columns,
                   const QString& bottomName);

  // What both dialogs' OK does first: when every row passes the check, the
  // list rebuilt with a record a row (its id, title, standard value and
  // precision, and what readRow reads of the dialog's own columns), and
  // Cancelled cleared; otherwise the invalid-data message, nothing changed,
  // and false.
  bool RebuildFromRows(const std::function<void(int row, editor::ScreenCurve& curve)>& readRow);

  // The bottom panel; its layout holds a stretch, OK and Cancel, so that a
  // widget inserted at 0 sits at the left.
  QWidget* BottomPanel() const { return m_bottom; }
  QHBoxLayout* BottomLayout() const { return m_bottomLayout; }

  void showEvent(QShowEvent* event) override;

private:
  QWidget* m_bottom = nullptr;
  QHBoxLayout* m_bottomLayout = nullptr;
  bool m_shown = false;
};

} // namespace curvedialogs
