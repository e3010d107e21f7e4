/*
 * Moves the curves of one graph between their records and a grid, and checks the rows in between.
 * The caller hands over the list with SetCurves and sets IsDepthGraph before FormShow, which turns
 * each record into a row through FillRow. From then on the edits and rules work on the cells, not
 * on the records. btnOkClick goes the other way, giving RebuildFromRows a callback that writes one
 * row into one record. The Logarithmic flag follows the tick box and decides whether all rows must
 * share one scale.
 */
#include "editor/dialogs/GraphCurves.h"

#include "common/ErrorLog.h"
#include "editor/ScreenFileReader.h"
#include "editor/dialogs/CurveDialogCommon.h"
#include "platform/BusyCursor.h"
#include "platform/NumText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <cmath>
#include <exception>
#include <typeinfo>

using curvedialogs::CellKind;
using curvedialogs::StandardValueCol;
using curvedialogs::TitleCol;
using curvedialogs::txtPrecision;
using editor::ScreenCurve;

namespace {

// Cells are addressed by these names, so each must equal the first field of its entry in
// GraphColumns. The title, standard value and precision names come from curvedialogs instead.
const QString IdCol = QStringLiteral("IdCol");
const QString DepthValueCol = QStringLiteral("DepthValueCol");
const QString MinCol = QStringLiteral("MinCol");
const QString MaximumCol = QStringLiteral("MaximumCol");
const QString ColorCol = QStringLiteral("ColorCol");
const QString ThicknessCol = QStringLiteral("ThicknessCol");
const QString txtCurveStyle = QStringLiteral("txtCurveStyle");
const QString txtHasheringStyle = QStringLiteral("txtHasheringStyle");
const QString txtHasheringColor = QStringLiteral("txtHasheringColor");
const QString chkHideCurveCol = QStringLiteral("chkHideCurveCol");
const QString UnitCol = QStringLiteral("UnitCol");
const QString chkAutomaticCol = QStringLiteral("chkAutomaticCol");
const QString chkHistogram = QStringLiteral("chkHistogram");
const QString chkReversed = QStringLiteral("chkReversed");
const QString txtHistogramInterval = QStringLiteral("txtHistogramInterval");
const QString txtHistogramYInterval = QStringLiteral("txtHistogramYInterval");
const QString txtCurveShowAs = QStringLiteral("txtCurveShowAs");
const QString chkHideValues = QStringLiteral("chkHideValues");
const QString chkHideQuarterValues = QStringLiteral("chkHideQuarterValues");
const QString txtTextDistance = QStringLiteral("txtTextDistance");

// The order of the lines in a List column matters, because the records store positions and not
// captions. "Hash with next curve" has to stay at position 6 to match kHashWithNextCurve, and the
// hashering styles have to keep the order that HatchStyleOfPosition expects.
std::vector<curvedialogs::ColumnDef> GraphColumns() {
  return {
      {"IdCol", "ID", CellKind::RowNumber, 30, {}},
      {"TitleCol", "Title", CellKind::Text, 120, {}},
      {"StandardValueCol", "Standard Value", CellKind::DropDown, 140, {}},
      {"DepthValueCol", "Depth Value", CellKind::DropDown, 140, {}},
      // Wide enough for "2,500.00" and "$00FF0000" beside its swatch in the
      // fonts found here.
      {"MinCol", "Min", CellKind::Number, 62, {}},
      {"MaximumCol", "Max", CellKind::Number, 62, {}},
      {"ColorCol", "Color", CellKind::Color, 100, {}},
      {"ThicknessCol", "Line Thickness", CellKind::Integer, 90, {}},
      {"txtCurveStyle", "Style", CellKind::List, 120,
       {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
        QStringLiteral("DashDot"), QStringLiteral("DashDotDot"), QStringLiteral("Hash with border"),
        QStringLiteral("Hash with next curve"), QStringLiteral("Hash when Value > Curve1"),
        QStringLiteral("Hash when Value < Curve1")}},
      {"txtHasheringStyle", "Hashering Style", CellKind::List, 90,
       {QStringLiteral("Solid"), QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
        QStringLiteral("FDiagonal"), QStringLiteral("BDiagonal"), QStringLiteral("Cross"),
        QStringLiteral("Diag Cross")}},
      {"txtHasheringColor", "Hashering Color", CellKind::Color, 100, {}},
      {"chkHideCurveCol", "Hide Curve", CellKind::Check, 60, {}},
      {"UnitCol", "Unit", CellKind::Text, 50, {}},
      {"chkAutomaticCol", "Automatic Unit", CellKind::Check, 95, {}},
      {"txtPrecision", "Precision", CellKind::DropDown, 90, curvedialogs::PrecisionLines()},
      {"chkHistogram", "Histogram", CellKind::Check, 60, {}},
      {"chkReversed", "Reversed", CellKind::Check, 55, {}},
      {"txtHistogramInterval", "X Interval", CellKind::Integer, 60, {}},
      {"txtHistogramYInterval", "Y Interval", CellKind::Integer, 60, {}},
      {"txtCurveShowAs", "Show as", CellKind::List, 70,
       {QStringLiteral("Curve"), QStringLiteral("Operation"), QStringLiteral("Number")}},
      {"chkHideValues", "Hide Values", CellKind::Check, 65, {}},
      {"chkHideQuarterValues", "Hide quarter Value", CellKind::Check, 100, {}},
      {"txtTextDistance", "Text distance", CellKind::Integer, 70, {}},
  };
}

} // namespace

TGraph_Curves::TGraph_Curves(QWidget* owner)
    : TCurveListDialog(owner, QStringLiteral("Graph_Curves"), QStringLiteral("Graph Curves"),
                       curvedialogs::SeparatorAfter::Delete, GraphColumns(),
                       QStringLiteral("Panel2")) {
  Panel2 = BottomPanel();
  chkLogarithmic = new QCheckBox(QStringLiteral("Logaritmic"), Panel2);
  chkLogarithmic->setObjectName(QStringLiteral("chkLogarithmic"));
  chkLogarithmic->setToolTip(
      QStringLiteral("in case of Logarithmic Min and Max Should be the same for all Curves"));
  chkLogarithmic->setStyleSheet(QStringLiteral("QCheckBox { color: red; font-weight: bold; }"));
  // Also when set from code: FormShow's tick copies the state back.
  curvedialogs::Connect(this, chkLogarithmic, &QCheckBox::toggled, "chkLogarithmicClick",
                        &TGraph_Curves::chkLogarithmicClick);
  BottomLayout()->insertWidget(0, chkLogarithmic);
  // This is the width with the depth column in view; FormShow narrows the dialog for a time graph.
  setFixedSize(kFullWidth, kHeight);
}

// Nothing is shown yet: FormShow turns the value lists into drop-down lines and the flag into the
// tick.
void TGraph_Curves::SetCurves(CurveRecords* curves,
                              const std::vector<editor::StandardValueEntry>& standard,
                              const std::vector<editor::StandardValueEntry>& depth,
                              bool logarithmic) {
  CurveList = curves;
  StandardValueList = standard;
  DepthValueList = depth;
  Logarithmic = logarithmic;
}

// The counterpart of the callback in btnOkClick. A field shown here but not written back there
// would lose the user's edit, so the two must change together.
void TGraph_Curves::FillRow(int row, const ScreenCurve& c) {
  auto* g = Data1;
  g->SetText(row, TitleCol, QString::fromStdString(c.CurveTitle));
  g->SetText(row, StandardValueCol, QString::fromStdString(c.standardvalue));
  if (IsDepthGraph)
    g->SetText(row, DepthValueCol, QString::fromStdString(c.Depthstandardvalue));
  g->SetNumber(row, MinCol, c.min);
  g->SetNumber(row, MaximumCol, c.max);
  g->SetColor(row, ColorCol, c.Color);
  g->SetInteger(row, ThicknessCol, c.LineThickness);
  g->SetChecked(row, chkHideCurveCol, c.HideCurve);
  // With an automatic unit the cell stays blank, as ValidateRow would empty it anyway.
  if (!c.AutomaticUnit)
    g->SetText(row, UnitCol, QString::fromStdString(c.Unit));
  g->SetChecked(row, chkAutomaticCol, c.AutomaticUnit);
  g->SetText(row, txtPrecision, curvedialogs::PrecisionCellText(c.ApplyPrecision, c.Precision));
  // A curve that is no histogram shows -1 in both interval cells, the same mark that ValidateRow
  // and btnOkClick set.
  g->SetInteger(row, txtHistogramInterval, c.IsHistogram ? c.XHistogramInterval : -1);
  g->SetInteger(row, txtHistogramYInterval, c.IsHistogram ? c.YHistogramInterval : -1);
  g->SetChecked(row, chkHistogram, c.IsHistogram);
  g->SetChecked(row, chkReversed, c.IsReversed);
  g->SetPosition(row, txtCurveShowAs, c.CurveType);
  g->SetPosition(row, txtCurveStyle, c.Curve_Style);
  // The stored number is one above the list position except for solid: a stored 4 selects position
  // 3, FDiagonal, and a stored 0 selects position 0.
  g->SetPosition(row, txtHasheringStyle, PositionOfHatchStyle(c.Hashering_Style));
  g->SetColor(row, txtHasheringColor, c.Hashering_Color);
  g->SetChecked(row, chkHideValues, c.HideValues);
  g->SetChecked(row, chkHideQuarterValues, c.HideQuarterValues);
  g->SetInteger(row, txtTextDistance, c.TextDistance);
}

void TGraph_Curves::FormShow() {
  platform::TBusyCursor busy;
  try {
    const int depthCol = Data1->Column(DepthValueCol);
    const int distanceCol = Data1->Column(txtTextDistance);
    // "Show as" can be chosen for time graphs only. The depth value and text distance columns take
    // turns below: a depth graph shows the first, a time graph the second.
    Data1->SetColumnEnabled(txtCurveShowAs, !IsDepthGraph);
    Data1->setColumnHidden(depthCol, !IsDepthGraph);
    Data1->setColumnHidden(distanceCol, IsDepthGraph);
    // Without the depth column the client width is 1194 - 140 = 1054.
    if (!IsDepthGraph)
      setFixedSize(kFullWidth - kDepthColumnWidth, kHeight);
    Data1->SetLines(StandardValueCol, curvedialogs::UserValues(StandardValueList));
    Data1->SetLines(DepthValueCol, curvedialogs::UserValues(DepthValueList));
    chkLogarithmic->setChecked(Logarithmic);
    // setChecked emits toggled only when the state changes, so the handler is also called
    // directly.
    chkLogarithmicClick();
    if (CurveList && !CurveList->empty()) {
      // Painting is held back until all rows are in, so the grid is not redrawn for each one.
      Data1->setUpdatesEnabled(false);
      for (const auto& c : *CurveList)
        FillRow(Data1->AddRow(), *c);
      Data1->setUpdatesEnabled(true);
    }
  } catch (const std::exception& e) {
    // The exception may have come from the loop above, which would leave the grid without
    // painting.
    Data1->setUpdatesEnabled(true);
    LogException(objectName(), "TGraph_Curves::FormShow", e);
    editor::ShowCommunicationError();
  }
}

// Title, standard value and colour are not set here, and ValidateRow refuses a row in which one of
// them is empty.
void TGraph_Curves::btnAddClick() {
  auto* g = Data1;
  const int row = g->AddRow();
  g->SetNumber(row, MinCol, 0.0);
  g->SetNumber(row, MaximumCol, 100.0);
  g->SetInteger(row, ThicknessCol, 1);
  g->SetText(row, txtPrecision, curvedialogs::kNoPrecision);
  for (const QString& c : {chkHistogram, chkReversed, chkHideValues, chkHideQuarterValues})
    g->SetChecked(row, c, false);
  // With the histogram box ticked, 0 and 0 pass the check; without it ValidateRow turns both into
  // -1.
  g->SetInteger(row, txtHistogramInterval, 0);
  g->SetInteger(row, txtHistogramYInterval, 0);
  g->SetPosition(row, txtCurveShowAs, 0);
  g->SetInteger(row, txtTextDistance, 0);
  g->SetPosition(row, txtCurveStyle, 0);
  g->SetPosition(row, txtHasheringStyle, 0);
  g->SetColor(row, txtHasheringColor, 0xFF0000);
}

// Ticking the box rewrites the cells: a minimum of 0 or 0.05 becomes 0.1, while 5 stays. Unticking
// it does not bring the earlier values back.
void TGraph_Curves::chkLogarithmicClick() {
  Logarithmic = chkLogarithmic->isChecked();
  if (!Logarithmic)
    return;
  // A logarithmic scale cannot start at or below 0.
  for (int row = 0; row < Data1->rowCount(); ++row)
    if (Data1->Number(row, MinCol) < 0.1)
      Data1->SetNumber(row, MinCol, 0.1);
}

// Besides checking, this tidies the unit and interval cells, so a row may be changed even when a
// later row is refused. The rules on hatches shared with the next curve depend on the row's place
// in the grid.
bool TGraph_Curves::ValidateRow(int row) {
  auto* g = Data1;
  constexpr double kSame = 0.000001;
  if (Logarithmic) {
    // Row 0 sets the scale and the others are compared with it, within a small tolerance for
    // floating point. If row 0 runs from 0.1 to 100, a row from 0.1 to 50 is refused.
    const bool other = std::fabs(g->Number(row, MinCol) - g->Number(0, MinCol)) > kSame ||
                       std::fabs(g->Number(row, MaximumCol) - g->Number(0, MaximumCol)) > kSame;
    // A row whose maximum is 0 or less is let off the shared scale, but still has to pass the
    // checks below.
    if (other && g->Number(row, MaximumCol) > 0)
      return false;
  }
  // Equal limits pass; only a maximum below the minimum is refused.
  if (g->Number(row, MaximumCol) < g->Number(row, MinCol))
    return false;
  if (g->IsEmpty(row, TitleCol) || g->IsEmpty(row, StandardValueCol))
    return false;
  if (IsDepthGraph && g->IsEmpty(row, DepthValueCol))
    return false;
  const int style = g->Position(row, txtCurveStyle);
  // The hatch needs a next curve to pair with, so this style is accepted in the first row only,
  // and only when a second row exists.
  if (style == kHashWithNextCurve && (row != 0 || g->rowCount() < 2))
    return false;
  // The second curve of such a pair must itself be plain, which is position 0, Solid.
  if (row == 1 && g->Position(0, txtCurveStyle) == kHashWithNextCurve && style != 0)
    return false;
  if (g->IsEmpty(row, ColorCol))
    return false;
  // An automatic unit overrides a typed one, so the text is removed; otherwise a unit is required.
  if (g->Checked(row, chkAutomaticCol))
    g->SetText(row, UnitCol, QString());
  else if (g->IsEmpty(row, UnitCol))
    return false;
  if (g->Checked(row, chkHistogram)) {
    const int x = g->Integer(row, txtHistogramInterval);
    const int y = g->Integer(row, txtHistogramYInterval);
    // At most one interval may be above 0, and neither may be below -1. So 5 and 0 pass, 5 and 5
    // fail, and -2 with 0 fails.
    if ((x > 0 && y > 0) || x < -1 || y < -1)
      return false;
  } else {
    g->SetInteger(row, txtHistogramInterval, -1);
    g->SetInteger(row, txtHistogramYInterval, -1);
  }
  return true;
}

// Stops at the first refused row, so the tidying done by ValidateRow has not reached the rows
// after it.
bool TGraph_Curves::ValidateMe() {
  for (int row = 0; row < Data1->rowCount(); ++row)
    if (!ValidateRow(row))
      return false;
  return true;
}

// A curve's own columns beside the title, standard value and precision
// that every curve list has.
void TGraph_Curves::btnOkClick() {
  platform::TBusyCursor busy;
  auto* g = Data1;
  using editor::CutToWidth;
  // The callback runs with a row number and the record to fill for it. It reads the cells through
  // the grid, so it depends on the rows still being there.
  const bool rebuilt = RebuildFromRows([&](int row, ScreenCurve& c) {
    if (IsDepthGraph)
      c.Depthstandardvalue =
          CutToWidth(g->Text(row, DepthValueCol).toStdString(), editor::kDepthStandardValueWidth);
    c.Curve_Style = g->Position(row, txtCurveStyle);
    // Position 3, FDiagonal, is stored as 4, since the number 1 is skipped.
    c.Hashering_Style = HatchStyleOfPosition(g->Position(row, txtHasheringStyle));
    c.Hashering_Color = g->Color(row, txtHasheringColor).value_or(0);
    // Cells are read as double but the record takes a float, hence the clamp on both limits.
    c.min = platform::ClampToFloat(g->Number(row, MinCol));
    c.max = platform::ClampToFloat(g->Number(row, MaximumCol));
    // ValidateRow has refused empty colour cells, so the fallback matters more for the hashering
    // colour, which it does not check.
    c.Color = g->Color(row, ColorCol).value_or(0);
    c.LineThickness = g->Integer(row, ThicknessCol);
    c.HideCurve = g->Checked(row, chkHideCurveCol);
    c.AutomaticUnit = g->Checked(row, chkAutomaticCol);
    // With an automatic unit the record's unit is not written from the cell.
    if (!c.AutomaticUnit)
      c.Unit = CutToWidth(g->Text(row, UnitCol).toStdString(), editor::kCurveUnitWidth);
    c.IsHistogram = g->Checked(row, chkHistogram);
    c.IsReversed = g->Checked(row, chkReversed);
    c.HideValues = g->Checked(row, chkHideValues);
    c.HideQuarterValues = g->Checked(row, chkHideQuarterValues);
    c.XHistogramInterval = c.IsHistogram ? g->Integer(row, txtHistogramInterval) : -1;
    c.YHistogramInterval = c.IsHistogram ? g->Integer(row, txtHistogramYInterval) : -1;
    c.CurveType = g->Position(row, txtCurveShowAs);
    c.TextDistance = g->Integer(row, txtTextDistance);
  });
  // Without a rebuild the dialog stays open, because accept is not reached and the rows remain for
  // correction.
  if (!rebuilt)
    return;
  // The first row speaks for the whole graph here, being the scale the others were compared with.
  // With no rows, LogMin and LogMax keep their earlier values.
  if (Logarithmic && Data1->rowCount() > 0) {
    LogMin = platform::ClampToFloat(Data1->Number(0, MinCol));
    LogMax = platform::ClampToFloat(Data1->Number(0, MaximumCol));
  }
  accept();
}
