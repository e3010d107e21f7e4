/*
 * Edits a data table's columns as rows of title, standard value and precision, on top of the
 * shared curve list dialog. SetCurves hands over the list and the standard values, the first show
 * copies them into the grid, and OK writes the rows back through the base class.
 */
#include "editor/dialogs/DataTableCurves.h"

#include "editor/dialogs/CurveDialogCommon.h"
#include "platform/BusyCursor.h"

using curvedialogs::CellKind;
using curvedialogs::StandardValueCol;
using curvedialogs::TitleCol;
using curvedialogs::txtPrecision;

// The column names here have to match the shared name constants, as the grid finds cells by name
// and ignores sets to a name it does not have.
TDataTableCurves::TDataTableCurves(QWidget* owner)
    : TCurveListDialog(owner, QStringLiteral("DataTableCurves"),
                       QStringLiteral("Data Table Curves"), curvedialogs::SeparatorAfter::Down,
                       {
                           {"IDCol", "Id", CellKind::RowNumber, 50, {}},
                           {"TitleCol", "Title", CellKind::Text, 200, {}},
                           {"StandardValueCol", "Standard Value", CellKind::DropDown, 200, {}},
                           {"txtPrecision", "Precision", CellKind::DropDown, 80,
                            curvedialogs::PrecisionLines()},
                       },
                       QStringLiteral("pnl_bottom")) {
  pnl_bottom = BottomPanel();
  setFixedSize(534, 264);
}

void TDataTableCurves::SetCurves(CurveRecords* curves,
                                 const std::vector<editor::StandardValueEntry>& standard) {
  // Only the pointer is kept, so the list must outlive its use here, while the standard values are
  // copied. Call this before the first show, because the grid is filled just once.
  CurveList = curves;
  StandardValueList = standard;
}

void TDataTableCurves::FormShow() {
  platform::TBusyCursor busy;
  // Set before the early return, so that rows added to an empty list have values to choose from.
  Data1->SetLines(StandardValueCol, curvedialogs::UserValues(StandardValueList));
  if (!CurveList || CurveList->empty())
    return;
  Data1->setUpdatesEnabled(false);
  for (const auto& c : *CurveList) {
    const int row = Data1->AddRow();
    Data1->SetText(row, TitleCol, QString::fromStdString(c->CurveTitle));
    Data1->SetText(row, StandardValueCol, QString::fromStdString(c->standardvalue));
    Data1->SetText(row, txtPrecision,
                   curvedialogs::PrecisionCellText(c->ApplyPrecision, c->Precision));
  }
  Data1->setUpdatesEnabled(true);
}

// The new row is empty, so OK is refused until its title and standard value are filled in.
void TDataTableCurves::btnAddClick() { Data1->AddRow(); }

bool TDataTableCurves::ValidateMe() {
  // Precision is not checked: a cell left empty passes and is read as an applied precision of 0.
  for (int row = 0; row < Data1->rowCount(); ++row)
    if (Data1->IsEmpty(row, TitleCol) || Data1->IsEmpty(row, StandardValueCol))
      return false;
  return true;
}

// A column is its title, standard value and precision alone.
void TDataTableCurves::btnOkClick() {
  platform::TBusyCursor busy;
  // When the check fails the dialog stays open with the rows as typed.
  if (RebuildFromRows([](int, editor::ScreenCurve&) {}))
    accept();
}
