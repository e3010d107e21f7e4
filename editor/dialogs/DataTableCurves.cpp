#include "editor/dialogs/DataTableCurves.h"

#include "editor/dialogs/CurveDialogCommon.h"
#include "platform/BusyCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using curvedialogs::CellKind;

namespace {
const QString TitleCol = QStringLiteral("TitleCol");
const QString StandardValueCol = QStringLiteral("StandardValueCol");
const QString txtPrecision = QStringLiteral("txtPrecision");
} // namespace

TDataTableCurves::TDataTableCurves(QWidget* owner) : QDialog(owner) {
  auto* lay = curvedialogs::SetUpDialog(this, QStringLiteral("DataTableCurves"),
                                        QStringLiteral("Data Table Curves"));
  ToolBar1 = curvedialogs::MakeRowToolBar(this, curvedialogs::SeparatorAfter::Down);
  Data1 = new curvedialogs::TCurveGrid(
      {
          {"IDCol", "Id", CellKind::RowNumber, 50, {}},
          {"TitleCol", "Title", CellKind::Text, 200, {}},
          {"StandardValueCol", "Standard Value", CellKind::DropDown, 200, {}},
          {"txtPrecision", "Precision", CellKind::DropDown, 80, curvedialogs::PrecisionLines()},
      },
      this);

  pnl_bottom = new QWidget(this);
  pnl_bottom->setObjectName(QStringLiteral("pnl_bottom"));
  pnl_bottom->setFixedHeight(44);
  auto* bottom = new QHBoxLayout(pnl_bottom);
  bottom->addStretch(1);
  curvedialogs::MakeConnectedOkCancel(this, pnl_bottom, bottom);

  lay->addWidget(ToolBar1);
  lay->addWidget(Data1, 1);
  lay->addWidget(pnl_bottom);
  setFixedSize(534, 264);
}

void TDataTableCurves::SetCurves(CurveRecords* curves,
                                 const std::vector<editor::StandardValueEntry>& standard) {
  CurveList = curves;
  StandardValueList = standard;
}

void TDataTableCurves::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_shown) {
    m_shown = true;
    curvedialogs::GuardedStep(this, "FormShow", [this] { FormShow(); });
  }
}

void TDataTableCurves::FormShow() {
  platform::TBusyCursor busy;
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

void TDataTableCurves::btnAddClick() { Data1->AddRow(); }

void TDataTableCurves::btnDeleteClick() { curvedialogs::DeleteSelectedRow(this, Data1); }

void TDataTableCurves::btnDownClick() { curvedialogs::MoveSelectedRow(Data1, +1); }

void TDataTableCurves::btnUpClick() { curvedialogs::MoveSelectedRow(Data1, -1); }

bool TDataTableCurves::ValidateMe() {
  for (int row = 0; row < Data1->rowCount(); ++row)
    if (Data1->IsEmpty(row, TitleCol) || Data1->IsEmpty(row, StandardValueCol))
      return false;
  return true;
}

void TDataTableCurves::btnOkClick() {
  platform::TBusyCursor busy;
  if (!ValidateMe()) {
    curvedialogs::ShowInvalidData(this);
    return;
  }
  Cancelled = false;
  if (CurveList) {
    while (!CurveList->empty())
      CurveList->pop_back();
    for (int row = 0; row < Data1->rowCount(); ++row) {
      auto c = std::make_unique<editor::ScreenCurve>();
      c->id = Data1->RowNumber(row);
      c->CurveTitle =
          editor::CutToWidth(Data1->Text(row, TitleCol).toStdString(), editor::kCurveTitleWidth);
      c->standardvalue = editor::CutToWidth(Data1->Text(row, StandardValueCol).toStdString(),
                                            editor::kStandardValueWidth);
      const auto p = curvedialogs::PrecisionFromCell(Data1->Text(row, txtPrecision));
      c->ApplyPrecision = p.apply;
      c->Precision = p.precision;
      CurveList->push_back(std::move(c));
    }
  }
  accept();
}

void TDataTableCurves::btnCancelClick() {
  Cancelled = true;
  QDialog::reject();
}

void TDataTableCurves::reject() { btnCancelClick(); }
