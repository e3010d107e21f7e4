/*
 * Lays out the common curve dialog and runs its life from first show to OK or Cancel. The base
 * constructor builds the widgets and wires the buttons; the first show then calls the derived
 * FormShow to fill the grid. Edits stay in the grid until a derived OK handler calls
 * RebuildFromRows, which checks the rows and replaces the records in the caller's list. Cancel
 * leaves that list untouched and sets Cancelled.
 */
#include "editor/dialogs/CurveListDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace curvedialogs {

TCurveListDialog::TCurveListDialog(QWidget* owner, const QString& name, const QString& title,
                                   SeparatorAfter separator, std::vector<ColumnDef> columns,
                                   const QString& bottomName)
    : QDialog(owner) {
  auto* lay = SetUpDialog(this, name, title);
  // The handlers are virtual: the connections reach the dialog's own ones.
  ToolBar1 = MakeToolBar(this, btnAdd, btnDelete, btnDown, btnUp, separator);
  Connect(this, btnAdd, &QAction::triggered, "btnAddClick", &TCurveListDialog::btnAddClick);
  Connect(this, btnDelete, &QAction::triggered, "btnDeleteClick",
          &TCurveListDialog::btnDeleteClick);
  Connect(this, btnDown, &QAction::triggered, "btnDownClick", &TCurveListDialog::btnDownClick);
  Connect(this, btnUp, &QAction::triggered, "btnUpClick", &TCurveListDialog::btnUpClick);
  Data1 = new TCurveGrid(std::move(columns), this);

  m_bottom = new QWidget(this);
  m_bottom->setObjectName(bottomName);
  m_bottom->setFixedHeight(44);
  m_bottomLayout = new QHBoxLayout(m_bottom);
  m_bottomLayout->addStretch(1);
  MakeOkCancel(m_bottom, m_bottomLayout, btnOk, btnCancel);
  Connect(this, btnOk, &QPushButton::clicked, "btnOkClick", &TCurveListDialog::btnOkClick);
  Connect(this, btnCancel, &QPushButton::clicked, "btnCancelClick",
          &TCurveListDialog::btnCancelClick);

  lay->addWidget(ToolBar1);
  lay->addWidget(Data1, 1);
  lay->addWidget(m_bottom);
}

void TCurveListDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, and a second fill would append the rows again. The flag
  // is set before the call, so a fill that fails is not retried either.
  if (!m_shown) {
    m_shown = true;
    GuardedStep(this, "FormShow", [this] { FormShow(); });
  }
}

void TCurveListDialog::btnDeleteClick() { DeleteSelectedRow(this, Data1); }

void TCurveListDialog::btnDownClick() { MoveSelectedRow(Data1, +1); }

void TCurveListDialog::btnUpClick() { MoveSelectedRow(Data1, -1); }

void TCurveListDialog::btnCancelClick() {
  Cancelled = true;
  // The base version is named outright: a plain reject() would reach the override below, which
  // calls this method again without end.
  QDialog::reject();
}

void TCurveListDialog::reject() { btnCancelClick(); }

bool TCurveListDialog::RebuildFromRows(
    const std::function<void(int row, editor::ScreenCurve& curve)>& readRow) {
  if (!ValidateMe()) {
    ShowInvalidData(this);
    return false;
  }
  Cancelled = false;
  // Without a list there is nothing to write, but the rows did pass, so the caller may still close
  // the dialog.
  if (!CurveList)
    return true;
  // The list owns its records, so this destroys them and pointers to them become invalid. Fields
  // that neither the loop nor readRow sets are not carried over from the old records.
  while (!CurveList->empty())
    CurveList->pop_back();
  using editor::CutToWidth;
  for (int row = 0; row < Data1->rowCount(); ++row) {
    auto c = std::make_unique<editor::ScreenCurve>();
    // Ids follow the row order from 1, so moving or deleting rows changes the ids of the curves
    // after OK.
    c->id = Data1->RowNumber(row);
    c->CurveTitle = CutToWidth(Data1->Text(row, TitleCol).toStdString(), editor::kCurveTitleWidth);
    c->standardvalue =
        CutToWidth(Data1->Text(row, StandardValueCol).toStdString(), editor::kStandardValueWidth);
    const auto p = PrecisionFromCell(Data1->Text(row, txtPrecision));
    c->ApplyPrecision = p.apply;
    c->Precision = p.precision;
    // Runs after the shared fields are set, so it sees them and could replace them.
    readRow(row, *c);
    CurveList->push_back(std::move(c));
  }
  return true;
}

} // namespace curvedialogs
