/*
 * Edits a list of curve records in a grid, one row per record, and writes them back in place on
 * OK. SetCurves stores a pointer to the caller's records; the first show after that fills the grid
 * through FormShow and FillRow. OK has BuildFromGrid turn the rows into a separate vector and
 * copies that over the records once all rows have passed. Cells are reached through CellText and
 * SetCellText, which hide whether a cell is a combo box or a plain item. Cancelling leaves the
 * records untouched and sets Cancelled.
 */
#include "viewer/dialogs/FrmEditCurves.h"

#include "common/ErrorLog.h"
#include "common/ScreenFormat.h"
#include "platform/BusyCursor.h"
#include "platform/Color.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/HelperAppManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

using viewer::CurveObj;

TfrmEdit_Curves* frmEdit_Curves = nullptr;

namespace {

// The first entry is a marker and not a number: FillRow shows it when ApplyPrecision is off, and
// BuildFromGrid compares against its text to switch the flag off again.
const QStringList& PrecisionNames() {
  static const QStringList l{QStringLiteral("no precision"), "0", "1", "2", "3", "4"};
  return l;
}
// The position in this list is the stored CurveType: 0 Curve, 1 Operation, 2 Number. Reordering it
// would change the meaning of existing records.
const QStringList& ShowAsNames() {
  static const QStringList l{QStringLiteral("Curve"), QStringLiteral("Operation"), QStringLiteral("Number")};
  return l;
}

// These columns hold a combo box as cell widget and have no table item, so the item-based
// CellChecked and SetCellChecked do nothing useful for them. A column added here also needs its
// choices in FillRow, whose last branch otherwise gives it the ShowAsNames list.
bool IsListColumn(int col) {
  return col == TfrmEdit_Curves::StandardValueCol || col == TfrmEdit_Curves::DepthValueCol ||
         col == TfrmEdit_Curves::txtCurveStyle || col == TfrmEdit_Curves::txtHasheringStyle ||
         col == TfrmEdit_Curves::txtPrecision || col == TfrmEdit_Curves::txtCurveShowAs;
}
bool IsCheckColumn(int col) {
  return col == TfrmEdit_Curves::chkHideCurveCol || col == TfrmEdit_Curves::chkAutomaticCol ||
         col == TfrmEdit_Curves::chkHistogram || col == TfrmEdit_Curves::chkReversed ||
         col == TfrmEdit_Curves::chkHideValues || col == TfrmEdit_Curves::chkHideQuarterValues;
}
// Read-only cells are still filled by FillRow, and some are read again on OK: the automatic-unit
// and histogram flags pass through the grid unchanged by the user.
bool IsReadOnlyColumn(int col) {
  return col == TfrmEdit_Curves::IdCol || col == TfrmEdit_Curves::StandardValueCol ||
         col == TfrmEdit_Curves::UnitCol || col == TfrmEdit_Curves::chkAutomaticCol ||
         col == TfrmEdit_Curves::chkHistogram;
}

// The C locale reads a dot as the decimal point whatever the system's language, matching what
// Real2 writes. Empty text fails here, unlike in ParseWhole, and the finite check turns away "inf"
// and "nan", which the conversion accepts.
std::optional<double> ParseReal(const QString& text) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(v))
    return std::nullopt;
  return v;
}
// Text that is not a whole number, such as "1.5", or that does not fit an int gives nullopt, which
// makes BuildFromGrid reject the row.
std::optional<int32_t> ParseWhole(const QString& text) {
  if (text.trimmed().isEmpty())
    return 0;  // an unfilled number cell keeps the column default
  bool ok = false;
  const int v = QLocale::c().toInt(text.trimmed(), &ok);
  if (!ok)
    return std::nullopt;
  return v;
}
// The whole number at the start of text: blanks and a sign accepted, 0
// without digits.
int32_t LeadingWhole(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace())
    ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    neg = text[i++] == QLatin1Char('-');
  int64_t v = 0;
  while (i < text.size() && text[i].isDigit() && v < 1000000000)
    v = v * 10 + text[i++].digitValue();
  return static_cast<int32_t>(neg ? -v : v);
}
// Min and Max pass through this text on their way back to the record, so a stored 1.234 is shown
// as 1.23 and saved as 1.23 on OK.
QString Real2(float v) { return QLocale::c().toString(static_cast<double>(v), 'f', 2); }

} // namespace

// The index is what Curve_Style stores, so new styles belong at the end. BuildFromGrid also refers
// to index 6, "Hash with next curve", by number.
const QStringList& TfrmEdit_Curves::StyleNames() {
  static const QStringList l{"Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Hash with border",
                             "Hash with next curve", "Hash when Value > Curve1",
                             "Hash when Value < Curve1"};
  return l;
}
const QStringList& TfrmEdit_Curves::HasherStyleNames() {
  static const QStringList l{"Solid", "Horizontal", "Vertical", "FDiagonal", "BDiagonal", "Cross",
                             "Diag Cross"};
  return l;
}
// Skips code 1: "Solid" at index 0 stays 0, "Horizontal" at 1 becomes 2 and "Diag Cross" at 6
// becomes 7. The -1 of a name that was not found also gives 0.
int TfrmEdit_Curves::HasherCodeOfIndex(int index) { return index <= 0 ? 0 : index + 1; }
// Undoes the shift: code 7 gives index 6 and code 2 gives index 1. Codes 0 and 1 both give
// "Solid".
int TfrmEdit_Curves::HasherIndexOfCode(int code) { return code >= 1 ? code - 1 : 0; }

TfrmEdit_Curves::TfrmEdit_Curves(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmEdit_Curves"));
  // A frameless window has no title bar, so the bold label below carries the heading.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(1194, 413);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Edit Curves"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setFrameShape(QFrame::StyledPanel);
  title->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(title);

  Data1 = new QTableWidget(0, ColumnCount, this);
  Data1->setObjectName(QStringLiteral("Data1"));
  Data1->setHorizontalHeaderLabels(
      {"ID", "Title", "Standard Value", "Depth Value", "Min", "Max", "Color", "Line Thickness",
       "Style", "Hasher Style", "Hashering Color", "Hide Curve", "Unit", "Automatic Unit",
       "Precision", "Histogram", "Reversed", "X Interval", "Y Interval", "Show as", "Hide Values",
       "Hide Quarter Value", "Text Distance"});
  Data1->verticalHeader()->hide();
  Data1->setColumnWidth(IdCol, 30);
  Data1->setShowGrid(true);
  layout->addWidget(Data1, 1);
  // Colour cells hold the colour as a decimal number in text. The picker starts from that number,
  // and SetCellText stores the choice and repaints the cell; a cancelled picker returns an invalid
  // colour and the cell stays as it was.
  connect(Data1, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
    if (col != ColorCol && col != txtHasheringColor)
      return;
    const QColor c = QColorDialog::getColor(
        platform::TColorToQColor(QLocale::c().toInt(CellText(row, col))), this);
    if (c.isValid())
      SetCellText(row, col, QString::number(platform::QColorToTColor(c)));
  });

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(8, 6, 8, 6);
  chkLogarithmic = new QCheckBox(QStringLiteral("Logaritmic"));
  // The box just displays the flag given to SetCurves; BuildFromGrid tests Logarithmic and not the
  // box.
  chkLogarithmic->setEnabled(false);
  chkLogarithmic->setToolTip(
      QStringLiteral("in case of Logarithmic Min and Max Should be the same for all Curves"));
  QFont red = chkLogarithmic->font();
  red.setBold(true);
  chkLogarithmic->setFont(red);
  chkLogarithmic->setStyleSheet(QStringLiteral("color: red"));
  bottom->addWidget(chkLogarithmic);
  bottom->addStretch(1);
  btnOk = new QPushButton(QStringLiteral("OK"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"));
  bottom->addWidget(btnOk);
  bottom->addWidget(btnCancel);
  layout->addLayout(bottom);
  connect(btnOk, &QPushButton::clicked, this, &TfrmEdit_Curves::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmEdit_Curves::btnCancelClick);
}

// Stores its arguments without touching the grid, so call it before the dialog is shown. The
// curves are not copied: the vector must outlive the dialog's use of it and keep its order, since
// rows match records by position. The standard values are copied.
void TfrmEdit_Curves::SetCurves(std::vector<CurveObj>* curves,
                                const std::vector<localdb::StandardValue_Struct>& standardValues,
                                bool logarithmic) {
  Curves = curves;
  StandardValueList = standardValues;
  Logarithmic = logarithmic;
}

void TfrmEdit_Curves::showEvent(QShowEvent* e) {
  if (!m_filled) {
    m_filled = true;
    FormShow();
  }
  QDialog::showEvent(e);
}

// Both accept and reject end up here, so the next opening fills the grid afresh from the current
// records.
void TfrmEdit_Curves::done(int result) {
  m_filled = false;
  QDialog::done(result);
}

// A combo box with nothing selected and a cell without an item both give an empty string, which
// the checks in BuildFromGrid rely on.
QString TfrmEdit_Curves::CellText(int row, int col) const {
  if (auto* box = qobject_cast<QComboBox*>(Data1->cellWidget(row, col)))
    return box->currentText();
  const QTableWidgetItem* item = Data1->item(row, col);
  return item ? item->text() : QString();
}

void TfrmEdit_Curves::SetCellText(int row, int col, const QString& text) {
  if (auto* box = qobject_cast<QComboBox*>(Data1->cellWidget(row, col))) {
    int i = box->findText(text, Qt::MatchExactly);
    // A value missing from the list is added to it instead of being lost: a stored precision of 6
    // becomes an extra entry after "4" and can be saved again. Empty text that is not in the list
    // leaves i at -1 and clears the selection.
    if (i < 0 && !text.isEmpty()) {
      box->addItem(text);
      i = box->count() - 1;
    }
    box->setCurrentIndex(i);
    return;
  }
  if (QTableWidgetItem* item = Data1->item(row, col)) {
    item->setText(text);
    // Colour cells are painted in their own colour, with white text on dark ones (lightness below
    // 128) and black on the rest. Text that is not a number resets the background to the default.
    if (col == ColorCol || col == txtHasheringColor) {
      bool ok = false;
      const int v = QLocale::c().toInt(text, &ok);
      item->setBackground(ok ? QBrush(platform::TColorToQColor(v)) : QBrush());
      item->setForeground(ok && platform::TColorToQColor(v).lightness() < 128 ? Qt::white : Qt::black);
    }
  }
}

bool TfrmEdit_Curves::CellChecked(int row, int col) const {
  const QTableWidgetItem* item = Data1->item(row, col);
  return item && item->checkState() == Qt::Checked;
}

void TfrmEdit_Curves::SetCellChecked(int row, int col, bool on) {
  if (QTableWidgetItem* item = Data1->item(row, col))
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// First creates the row's widgets and items, then sets their values. The order matters because
// SetCellText and SetCellChecked ignore a cell that has neither yet.
void TfrmEdit_Curves::FillRow(int row, const CurveObj& c) {
  QStringList userValues;
  for (const auto& sv : StandardValueList)
    userValues << sv.UserValue;
  for (int col = 0; col < ColumnCount; ++col) {
    if (IsListColumn(col)) {
      auto* box = new QComboBox;
      box->setMaxVisibleItems(20);
      if (col == StandardValueCol || col == DepthValueCol)
        box->addItems(userValues);
      else if (col == txtCurveStyle)
        box->addItems(StyleNames());
      else if (col == txtHasheringStyle)
        box->addItems(HasherStyleNames());
      else if (col == txtPrecision)
        box->addItems(PrecisionNames());
      else
        box->addItems(ShowAsNames());
      // Adding items to an empty combo box selects the first one. Clearing that keeps an unknown
      // stored value blank instead of showing a choice the record does not hold.
      box->setCurrentIndex(-1);
      box->setEnabled(!IsReadOnlyColumn(col));
      Data1->setCellWidget(row, col, box);
      continue;
    }
    auto* item = new QTableWidgetItem;
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    if (!IsReadOnlyColumn(col))
      flags |= Qt::ItemIsEnabled | (IsCheckColumn(col) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    else if (IsCheckColumn(col))
      flags |= Qt::ItemIsUserCheckable;  // shown, greyed
    // Without the enabled flag an item can be neither edited nor ticked, which is what makes the
    // read-only columns read-only.
    item->setFlags(flags);
    if (IsCheckColumn(col))
      item->setCheckState(Qt::Unchecked);
    Data1->setItem(row, col, item);
  }
  SetCellText(row, IdCol, QString::number(row + 1));
  SetCellText(row, TitleCol, c.CurveTitle);
  // A standard value without a user name still shows what is stored, so
  // that the row can be saved.
  const QString user = HelperAppManager::GetUserValue(StandardValueList, c.standardvalue);
  SetCellText(row, StandardValueCol, user.isEmpty() ? c.standardvalue : user);
  SetCellText(row, DepthValueCol, HelperAppManager::GetUserValue(StandardValueList, c.Depthstandardvalue));
  SetCellText(row, MinCol, Real2(c.min));
  SetCellText(row, MaximumCol, Real2(c.max));
  SetCellText(row, ColorCol, QString::number(c.Color));
  SetCellText(row, ThicknessCol, QString::number(c.LineThickness));
  // An index outside the list gives empty text and so a blank cell; BuildFromGrid turns a blank
  // style back into 0.
  SetCellText(row, txtCurveStyle, StyleNames().value(c.Curve_Style));
  SetCellText(row, txtHasheringStyle, HasherStyleNames().value(HasherIndexOfCode(c.Hashering_Style)));
  SetCellText(row, txtHasheringColor, QString::number(c.Hashering_Color));
  SetCellChecked(row, chkHideCurveCol, c.HideCurve);
  // An automatic unit hides the stored one. BuildFromGrid follows the same rule and empties Unit
  // for such a curve.
  SetCellText(row, UnitCol, c.AutomaticUnit ? QString() : c.Unit);
  SetCellChecked(row, chkAutomaticCol, c.AutomaticUnit);
  SetCellText(row, txtPrecision, c.ApplyPrecision ? QString::number(c.Precision) : PrecisionNames()[0]);
  SetCellChecked(row, chkHistogram, c.IsHistogram);
  SetCellChecked(row, chkReversed, c.IsReversed);
  // Intervals count just for histograms: other curves show 0 here and are given 0 on OK, whatever
  // is typed.
  SetCellText(row, txtHistogramInterval, QString::number(c.IsHistogram ? c.XHistogramInterval : 0));
  SetCellText(row, txtHistogramYInterval, QString::number(c.IsHistogram ? c.YHistogramInterval : 0));
  SetCellText(row, txtCurveShowAs, ShowAsNames().value(c.CurveType));
  SetCellChecked(row, chkHideValues, c.HideValues);
  SetCellChecked(row, chkHideQuarterValues, c.HideQuarterValues);
  SetCellText(row, txtTextDistance, QString::number(c.TextDistance));
}

// Rebuilds the grid from the records, dropping whatever it held. With no curves set, or an empty
// list, the grid ends up empty.
void TfrmEdit_Curves::FormShow() {
  platform::TBusyCursor busy(false);
  try {
    chkLogarithmic->setChecked(Logarithmic);
    Data1->setRowCount(0);
    if (Curves && !Curves->empty()) {
      // Painting is held back while rows are added. The handler below switches it on again too, or
      // the grid would stay frozen after an exception.
      Data1->setUpdatesEnabled(false);
      for (const CurveObj& c : *Curves) {
        const int row = Data1->rowCount();
        Data1->insertRow(row);
        FillRow(row, c);
      }
      Data1->setUpdatesEnabled(true);
    }
  } catch (const std::exception& e) {
    Data1->setUpdatesEnabled(true);
    LogException("frmEdit_Curves", "TfrmEdit_Curves::FormShow", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// Changes nothing and stops at the first row that fails, without telling which. An empty curve
// list is not a failure: it gives an empty vector.
std::optional<std::vector<CurveObj>> TfrmEdit_Curves::BuildFromGrid() const {
  if (!Curves)
    return std::nullopt;
  // The smaller count keeps the index into Curves valid if the vector and the grid differ in
  // length.
  const int rows = std::min<int>(Data1->rowCount(), static_cast<int>(Curves->size()));
  std::vector<CurveObj> out;
  std::optional<double> firstMin, firstMax;
  for (int r = 0; r < rows; ++r) {
    const auto mn = ParseReal(CellText(r, MinCol));
    const auto mx = ParseReal(CellText(r, MaximumCol));
    if (!mn || !mx)
      return std::nullopt;
    if (r == 0) {
      firstMin = mn;
      firstMax = mx;
    }
    // On a logarithmic graph a row with a positive Max must have the first row's Min and Max, to
    // within 1e-6. With 0.2 to 2000 in row 0, a second row of 0.2 to 200 is refused.
    if (Logarithmic && (std::fabs(*mn - *firstMin) > 1e-6 || std::fabs(*mx - *firstMax) > 1e-6) &&
        *mx > 0)
      return std::nullopt;
    // Equal limits pass; just a Min above Max is refused.
    if (*mn > *mx)
      return std::nullopt;
    // The colour needs its own test for emptiness because ParseWhole would read an empty cell as
    // 0.
    if (CellText(r, TitleCol).isEmpty() || CellText(r, StandardValueCol).isEmpty() ||
        CellText(r, ColorCol).isEmpty())
      return std::nullopt;
    const int style = StyleNames().indexOf(CellText(r, txtCurveStyle));
    // Style 6 hatches towards the next curve, so it is accepted in the first row alone and needs a
    // second row to exist.
    if (style == 6 && (r != 0 || Data1->rowCount() < 2))
      return std::nullopt;
    // The partner of such a hatch must be "Solid"; a blank style gives -1 and is refused as well.
    if (r == 1 && StyleNames().indexOf(CellText(0, txtCurveStyle)) == 6 && style != 0)
      return std::nullopt;
    const auto color = ParseWhole(CellText(r, ColorCol));
    const auto hashColor = ParseWhole(CellText(r, txtHasheringColor));
    const auto thickness = ParseWhole(CellText(r, ThicknessCol));
    const auto xi = ParseWhole(CellText(r, txtHistogramInterval));
    const auto yi = ParseWhole(CellText(r, txtHistogramYInterval));
    const auto distance = ParseWhole(CellText(r, txtTextDistance));
    if (!color || !hashColor || !thickness || !xi || !yi || !distance)
      return std::nullopt;

    // Starting from the stored record keeps the fields that are not assigned below, such as
    // standardvalue.
    CurveObj c = (*Curves)[static_cast<size_t>(r)];
    c.CurveTitle = screenformat::CutToField(CellText(r, TitleCol), 251);
    c.min = static_cast<float>(*mn);
    c.max = static_cast<float>(*mx);
    c.Color = *color;
    c.LineThickness = *thickness;
    c.HideCurve = CellChecked(r, chkHideCurveCol);
    c.AutomaticUnit = CellChecked(r, chkAutomaticCol);
    c.Unit = c.AutomaticUnit ? QString() : screenformat::CutToField(CellText(r, UnitCol), 20);
    const QString precision = CellText(r, txtPrecision);
    c.ApplyPrecision = precision != PrecisionNames()[0];
    c.Precision = c.ApplyPrecision ? LeadingWhole(precision) : 0;
    c.IsHistogram = CellChecked(r, chkHistogram);
    c.IsReversed = CellChecked(r, chkReversed);
    c.HideValues = CellChecked(r, chkHideValues);
    c.HideQuarterValues = CellChecked(r, chkHideQuarterValues);
    c.XHistogramInterval = c.IsHistogram ? *xi : 0;
    c.YHistogramInterval = c.IsHistogram ? *yi : 0;
    c.Curve_Style = static_cast<uint8_t>(std::max(style, 0));
    // The list index goes back through the code shift: "Cross" at index 5 is stored as 6.
    c.Hashering_Style = HasherCodeOfIndex(HasherStyleNames().indexOf(CellText(r, txtHasheringStyle)));
    c.Hashering_Color = *hashColor;
    c.CurveType = std::max<int>(ShowAsNames().indexOf(CellText(r, txtCurveShowAs)), 0);
    c.TextDistance = *distance;
    out.push_back(std::move(c));
  }
  return out;
}

void TfrmEdit_Curves::btnOkClick() {
  platform::TBusyCursor busy(false);
  // Must come before the grid is read, otherwise text still in an open cell editor would be
  // missing from CellText.
  btnOk->setFocus();  // commits a cell being edited
  Data1->setCurrentCell(-1, -1);
  try {
    const auto built = BuildFromGrid();
    if (!built) {
      // The dialog stays open with the user's entries, and no record has been changed.
      busy.Restore();
      platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                      QStringLiteral("Please, Make sure that you Enter Valid Data...."),
                                      platform::MsgIcon::Error, platform::mbOK);
      return;
    }
    // Every row is built before any record changes.
    Cancelled = false;
    // Records are overwritten one by one without resizing the vector, so pointers to its elements
    // held by the caller stay valid.
    for (size_t i = 0; i < built->size(); ++i)
      (*Curves)[i] = (*built)[i];
  } catch (const std::exception& e) {
    LogException("frmEdit_Curves", "TfrmEdit_Curves::btnOkClick", e);
    HelperAppManager::ShowCommunicationError();
  }
  busy.Restore();
  accept();
}

void TfrmEdit_Curves::btnCancelClick() { reject(); }

// The Cancel button comes through here as well. Nothing needs undoing, because records are written
// in btnOkClick alone.
void TfrmEdit_Curves::reject() {
  Cancelled = true;
  QDialog::reject();
}
