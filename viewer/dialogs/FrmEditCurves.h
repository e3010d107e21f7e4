#pragma once
// How the curves of one time or depth graph are drawn: title, scale, colour,
// thickness, line or hatch style, precision, histogram intervals and display
// flags. Row i of the grid edits Curves[i].
//
// Caller: SetCurves(&graph curves, standard values, logarithmic flag),
// exec(); when Cancelled is false the records were changed in place and the
// graph's controls are to be given them again.
#include "localdb/LocalTables.h"
#include "viewer/document/ScreenModel.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;

class TfrmEdit_Curves : public QDialog {
  Q_OBJECT
public:
  enum Column {
    IdCol, TitleCol, StandardValueCol, DepthValueCol, MinCol, MaximumCol, ColorCol,
    ThicknessCol, txtCurveStyle, txtHasheringStyle, txtHasheringColor, chkHideCurveCol,
    UnitCol, chkAutomaticCol, txtPrecision, chkHistogram, chkReversed, txtHistogramInterval,
    txtHistogramYInterval, txtCurveShowAs, chkHideValues, chkHideQuarterValues,
    txtTextDistance, ColumnCount
  };
  static const QStringList& StyleNames();
  static const QStringList& HasherStyleNames();
  // Brush code of a hasher list index, and back (code 1 is never used).
  static int HasherCodeOfIndex(int index);
  static int HasherIndexOfCode(int code);

  explicit TfrmEdit_Curves(QWidget* owner = nullptr);

  void SetCurves(std::vector<viewer::CurveObj>* curves,
                 const std::vector<localdb::StandardValue_Struct>& standardValues, bool logarithmic);
  std::vector<viewer::CurveObj>* GetCurves() const { return Curves; }

  std::vector<viewer::CurveObj>* Curves = nullptr;
  std::vector<localdb::StandardValue_Struct> StandardValueList;
  bool Logarithmic = false;
  bool Cancelled = false;

  void FormShow();
  void btnOkClick();
  void btnCancelClick();
  void reject() override;  // Esc and the close box cancel

  // The records as the grid would write them, or nullopt when a row fails.
  std::optional<std::vector<viewer::CurveObj>> BuildFromGrid() const;

  // Cell access for the grid's editors and for tests.
  QString CellText(int row, int col) const;
  void SetCellText(int row, int col, const QString& text);
  bool CellChecked(int row, int col) const;
  void SetCellChecked(int row, int col, bool on);

  QTableWidget* Data1;
  QCheckBox* chkLogarithmic;
  QPushButton* btnOk;
  QPushButton* btnCancel;

protected:
  // Filled when the dialog opens, not at every show (a restore from
  // minimised would throw the user's edits away).
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  void FillRow(int row, const viewer::CurveObj& c);
  bool m_filled = false;
};

extern TfrmEdit_Curves* frmEdit_Curves;
