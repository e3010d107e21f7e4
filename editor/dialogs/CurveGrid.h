#pragma once
// The grid of the curve and column dialogs: one row per curve, columns
// described as data (name, caption, kind, width, lines), found by name
// without regard to case. Cells hold typed values; the grid edits them with
// the editor of their kind.
#include "platform/Color.h"

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace curvedialogs {

enum class CellKind {
  RowNumber,  // shows the row's position counted from 1
  Text,
  DropDown,   // a text chosen from the column's lines
  Number,     // a real, shown with two decimals
  Integer,
  List,       // the position of a line of the column (0 for the first)
  Check,
  Color,      // "$" and 8 upper-case hexadecimal digits of the colour value
};

struct ColumnDef {
  const char* name;
  const char* caption;
  CellKind kind;
  int width;  // 0: the grid's default
  QStringList lines;
};

// "$00FF0000" for blue.
QString ColorCellText(TColor c);
// The colour value of a colour cell's text; none for text that is no
// "$" and hexadecimal digits.
std::optional<TColor> ParseColorCell(const QString& text);
// How a real is shown: "#,##0.00".
QString NumberCellText(double v);

// The precision of a precision cell: "no precision" gives none (false, 0);
// any other text the precision of its leading decimal integer (0 when it
// has none, the empty text included).
struct PrecisionValue {
  bool apply = false;
  int precision = 0;
};
PrecisionValue PrecisionFromCell(const QString& text);
QString PrecisionCellText(bool apply, int precision);
inline const QString kNoPrecision = QStringLiteral("no precision");
QStringList PrecisionLines();

class TCurveGrid : public QTableWidget {
  Q_OBJECT
public:
  TCurveGrid(std::vector<ColumnDef> columns, QWidget* parent = nullptr);

  // The column of a name (without regard to case); -1 when there is none.
  int Column(const QString& name) const;
  const ColumnDef& Def(int column) const { return m_columns[static_cast<size_t>(column)]; }
  void SetLines(const QString& column, const QStringList& lines);
  QStringList Lines(const QString& column) const;
  // A column whose cells cannot be edited (shown greyed).
  void SetColumnEnabled(const QString& column, bool enabled);
  bool ColumnEnabled(const QString& column) const;

  // Appends a row of empty cells; returns its index.
  int AddRow();
  void DeleteRow(int row);
  // Moves a row to another place; the row numbers follow.
  void MoveRow(int from, int to);
  // The selected row, -1 when none is.
  int SelectedRow() const;
  void SelectRow(int row);

  // Cell values; an unknown column or row reads as empty and ignores sets.
  // Empty reads as "", 0, false or no colour.
  QString Text(int row, const QString& column) const;
  void SetText(int row, const QString& column, const QString& text);
  double Number(int row, const QString& column) const;
  void SetNumber(int row, const QString& column, double v);
  int Integer(int row, const QString& column) const;
  void SetInteger(int row, const QString& column, int v);
  int Position(int row, const QString& column) const;
  void SetPosition(int row, const QString& column, int position);
  bool Checked(int row, const QString& column) const;
  void SetChecked(int row, const QString& column, bool on);
  std::optional<TColor> Color(int row, const QString& column) const;
  void SetColor(int row, const QString& column, std::optional<TColor> c);
  // Whether a cell holds nothing (an empty text or no colour).
  bool IsEmpty(int row, const QString& column) const;
  // The row number a row shows.
  int RowNumber(int row) const { return row + 1; }

  // Chooses the colour of a colour cell (the colour dialog); tests replace it.
  std::function<std::optional<TColor>(std::optional<TColor> current)> ChooseColor;

private:
  QTableWidgetItem* Cell(int row, const QString& column) const;
  void Renumber();
  void CellDoubleClicked(int row, int column);

  std::vector<ColumnDef> m_columns;
  std::vector<bool> m_enabled;
};

} // namespace curvedialogs
