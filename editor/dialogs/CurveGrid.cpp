/*
 * Keeps typed curve values in table cells and converts between them, their display text and their
 * editors. Access by column name goes through Column and then Cell, which gives null for an
 * unknown place, so getters fall back to a default and setters do nothing. Number, Integer and
 * List cells carry their value in a data role beside the text, while Text, DropDown and Color
 * cells have the text itself as their value. The delegate picks an editor by column kind and
 * writes back through the same setters as the dialogs. Adding, deleting or moving a row ends in
 * Renumber, which keeps the shown row numbers in step.
 */
#include "editor/dialogs/CurveGrid.h"

#include "platform/NumText.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <charconv>
#include <limits>

namespace curvedialogs {

namespace {

// Holds the exact value behind the shown text: a number set to 3.14159 reads "3.14" in the cell
// but comes back from here in full.
constexpr int kValueRole = Qt::UserRole + 1;

QLocale NumberLocale() {
  // Grouping with "," and "." for decimals, whatever the user's locale.
  QLocale l(QLocale::English, QLocale::UnitedStates);
  // The default options leave digit grouping on, so 1234567.891 with two decimals reads
  // "1,234,567.89".
  l.setNumberOptions(QLocale::DefaultNumberOptions);
  return l;
}

// The editors of the cells, by the kind of their column.
class TCellDelegate : public QStyledItemDelegate {
public:
  TCellDelegate(TCurveGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

  // The editor class made here decides how the next two methods treat the cell, as they tell
  // editors apart by cast. A kind given another widget needs a matching branch in both.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const ColumnDef& def = m_grid->Def(index.column());
    switch (def.kind) {
      case CellKind::DropDown:
      case CellKind::List: {
        auto* box = new QComboBox(parent);
        // The lines are read each time an editor opens, so a later SetLines takes effect at the
        // next edit.
        box->addItems(m_grid->Lines(QString::fromLatin1(def.name)));
        box->setMaxVisibleItems(20);
        return box;
      }
      case CellKind::Number: {
        auto* edit = new QLineEdit(parent);
        auto* v = new QDoubleValidator(edit);
        // The C locale takes "." as the decimal point whatever the user's settings, and standard
        // notation keeps exponents such as 1e5 from being typed.
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(v);
        return edit;
      }
      case CellKind::Integer: {
        auto* spin = new QSpinBox(parent);
        // A spin box covers 0 to 99 by default and would clamp other values as soon as they were
        // loaded.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return spin;
      }
      case CellKind::Text: {
        auto* edit = new QLineEdit(parent);
        return edit;
      }
      // Row number, check and colour cells are not given the editable flag, so this is only a
      // fallback for them.
      default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const ColumnDef& def = m_grid->Def(index.column());
    const QString col = QString::fromLatin1(def.name);
    const int row = index.row();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // A List cell is loaded by position, a DropDown by its text. Text that is not among the
      // lines gives index -1, so the box opens without a choice, and closing it that way leaves
      // the cell's text alone.
      if (def.kind == CellKind::List)
        box->setCurrentIndex(m_grid->Position(row, col));
      else
        box->setCurrentIndex(box->findText(m_grid->Text(row, col)));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      spin->setValue(m_grid->Integer(row, col));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      // The editor starts from the stored number and not from the shown text; otherwise opening
      // and closing a cell holding 2.71828 would turn it into 2.72.
      edit->setText(def.kind == CellKind::Number
                        ? QString::fromStdString(platform::FormatShortest(m_grid->Number(row, col)))
                        : m_grid->Text(row, col));
    } else {
      QStyledItemDelegate::setEditorData(editor, index);
    }
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    const ColumnDef& def = m_grid->Def(index.column());
    const QString col = QString::fromLatin1(def.name);
    const int row = index.row();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // Only listed lines are taken; no choice keeps the cell as it was.
      if (box->currentIndex() < 0)
        return;
      if (def.kind == CellKind::List)
        m_grid->SetPosition(row, col, box->currentIndex());
      else
        m_grid->SetText(row, col, box->currentText());
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      // Makes the spin box take in digits still being typed before its value is read.
      spin->interpretText();
      m_grid->SetInteger(row, col, spin->value());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (def.kind == CellKind::Number) {
        // When the text gives no number, the cell keeps the one it had.
        if (const auto v = platform::ParseDouble(edit->text().trimmed()))
          m_grid->SetNumber(row, col, *v);
      } else {
        m_grid->SetText(row, col, edit->text());
      }
    } else {
      QStyledItemDelegate::setModelData(editor, model, index);
    }
  }

private:
  TCurveGrid* m_grid;
};

} // namespace

// Padding to eight digits keeps the length fixed: 255 becomes "000000ff", then "$000000FF".
QString ColorCellText(TColor c) {
  return QStringLiteral("$") +
         QStringLiteral("%1").arg(static_cast<uint32_t>(c), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> ParseColorCell(const QString& text) {
  const QString t = text.trimmed();
  // Two to nine characters means "$" and one to eight digits, which always fit in 32 bits. "$ff"
  // is accepted and gives 255.
  if (t.size() < 2 || t[0] != QLatin1Char('$') || t.size() > 9)
    return std::nullopt;
  const std::string hex = t.mid(1).toStdString();
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
  // Parsing has to reach the end of the text: "$12G" stops at the G and gives no colour instead of
  // 0x12.
  if (ec != std::errc() || end != hex.data() + hex.size())
    return std::nullopt;
  return static_cast<TColor>(v);
}

QString NumberCellText(double v) { return NumberLocale().toString(v, 'f', 2); }

PrecisionValue PrecisionFromCell(const QString& text) {
  // The comparison is exact and minds case, so the text must be the very constant that
  // PrecisionLines offers and PrecisionCellText writes.
  if (text == kNoPrecision)
    return {false, 0};
  return {true, platform::LeadingInt(text)};
}

QString PrecisionCellText(bool apply, int precision) {
  // The number is dropped when apply is false: a precision of 3 that is not applied comes back
  // from PrecisionFromCell as 0.
  return apply ? QString::number(precision) : kNoPrecision;
}

QStringList PrecisionLines() {
  return {kNoPrecision,        QStringLiteral("0"), QStringLiteral("1"),
          QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
}

// m_enabled takes its size from m_columns, which is declared first and so already filled; the
// columns parameter has been moved from by then.
TCurveGrid::TCurveGrid(std::vector<ColumnDef> columns, QWidget* parent)
    : QTableWidget(parent), m_columns(std::move(columns)), m_enabled(m_columns.size(), true) {
  setObjectName(QStringLiteral("Data1"));
  setColumnCount(static_cast<int>(m_columns.size()));
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const ColumnDef& def = m_columns[i];
    auto* h = new QTableWidgetItem(QString::fromLatin1(def.caption));
    h->setData(Qt::UserRole, QString::fromLatin1(def.name));
    setHorizontalHeaderItem(static_cast<int>(i), h);
    if (def.width > 0)
      setColumnWidth(static_cast<int>(i), def.width);
  }
  verticalHeader()->hide();
  setShowGrid(true);
  setWordWrap(false);
  // Whole-row, single selection is what lets SelectedRow answer with one index.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setItemDelegate(new TCellDelegate(this));
  // A cancelled colour dialog returns an invalid colour, passed on as no value, which
  // CellDoubleClicked takes as no change.
  ChooseColor = [this](std::optional<TColor> current) -> std::optional<TColor> {
    const QColor c = QColorDialog::getColor(
        current ? platform::TColorToQColor(*current) : QColor(Qt::white), this);
    if (!c.isValid())
      return std::nullopt;
    return platform::QColorToTColor(c);
  };
  connect(this, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { CellDoubleClicked(row, column); });
}

int TCurveGrid::Column(const QString& name) const {
  // If two columns had the same name, the first would be found.
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (name.compare(QLatin1String(m_columns[i].name), Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

void TCurveGrid::SetLines(const QString& column, const QStringList& lines) {
  const int c = Column(column);
  // Cells already filled keep their text and position; nothing in the rows is refreshed.
  if (c >= 0)
    m_columns[static_cast<size_t>(c)].lines = lines;
}

QStringList TCurveGrid::Lines(const QString& column) const {
  const int c = Column(column);
  return c >= 0 ? Def(c).lines : QStringList();
}

void TCurveGrid::SetColumnEnabled(const QString& column, bool enabled) {
  const int c = Column(column);
  if (c < 0)
    return;
  // Remembered for rows added later, since AddRow reads it when it sets the flags of new cells.
  // The loop below brings the existing rows into line.
  m_enabled[static_cast<size_t>(c)] = enabled;
  for (int row = 0; row < rowCount(); ++row)
    if (QTableWidgetItem* it = item(row, c)) {
      Qt::ItemFlags f = it->flags();
      // Check and colour cells stay without a text editor even when enabled: one is toggled by its
      // box, the other set through the colour dialog.
      f.setFlag(Qt::ItemIsEditable, enabled && Def(c).kind != CellKind::RowNumber &&
                                        Def(c).kind != CellKind::Check &&
                                        Def(c).kind != CellKind::Color);
      f.setFlag(Qt::ItemIsUserCheckable, enabled && Def(c).kind == CellKind::Check);
      it->setFlags(f);
      it->setForeground(enabled ? palette().text()
                                : palette().brush(QPalette::Disabled, QPalette::Text));
    }
}

bool TCurveGrid::ColumnEnabled(const QString& column) const {
  const int c = Column(column);
  return c >= 0 && m_enabled[static_cast<size_t>(c)];
}

int TCurveGrid::AddRow() {
  const int row = rowCount();
  insertRow(row);
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const ColumnDef& def = m_columns[i];
    // Each cell needs an item from the start, because the setters do nothing where Cell finds
    // none.
    auto* it = new QTableWidgetItem;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const bool enabled = m_enabled[i];
    switch (def.kind) {
      case CellKind::RowNumber: break;
      case CellKind::Check:
        if (enabled)
          f |= Qt::ItemIsUserCheckable;
        // The box is drawn only once a check state is set, so a disabled column needs this too.
        it->setCheckState(Qt::Unchecked);
        break;
      case CellKind::Color: break;  // chosen in the colour dialog
      default:
        if (enabled)
          f |= Qt::ItemIsEditable;
        break;
    }
    it->setFlags(f);
    if (!enabled)
      it->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    setItem(row, static_cast<int>(i), it);
  }
  Renumber();
  return row;
}

void TCurveGrid::DeleteRow(int row) {
  if (row < 0 || row >= rowCount())
    return;
  removeRow(row);
  Renumber();
}

void TCurveGrid::MoveRow(int from, int to) {
  if (from < 0 || to < 0 || from >= rowCount() || to >= rowCount() || from == to)
    return;
  // The items are taken out first because removeRow deletes those still in the row. The grid gives
  // up ownership here and takes it back in setItem.
  std::vector<QTableWidgetItem*> moved;
  for (int c = 0; c < columnCount(); ++c)
    moved.push_back(takeItem(from, c));
  removeRow(from);
  // The target is the index after the move, in both directions. Moving row 1 to 3 in A B C D
  // leaves A C D, and inserting at 3 gives A C D B.
  insertRow(to);
  for (int c = 0; c < columnCount(); ++c)
    setItem(to, c, moved[static_cast<size_t>(c)]);
  Renumber();
}

int TCurveGrid::SelectedRow() const {
  const QModelIndexList rows =
      selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TCurveGrid::SelectRow(int row) {
  if (row < 0 || row >= rowCount()) {
    clearSelection();
    return;
  }
  // The current cell moves too, so that keyboard editing starts in this row. The current column is
  // -1 when there is no current cell, hence the floor of 0.
  setCurrentCell(row, std::max(0, currentColumn()));
  selectRow(row);
}

QTableWidgetItem* TCurveGrid::Cell(int row, const QString& column) const {
  const int c = Column(column);
  if (c < 0 || row < 0 || row >= rowCount())
    return nullptr;
  return item(row, c);
}

QString TCurveGrid::Text(int row, const QString& column) const {
  const QTableWidgetItem* it = Cell(row, column);
  return it ? it->text() : QString();
}

void TCurveGrid::SetText(int row, const QString& column, const QString& text) {
  if (QTableWidgetItem* it = Cell(row, column))
    it->setText(text);
}

double TCurveGrid::Number(int row, const QString& column) const {
  const QTableWidgetItem* it = Cell(row, column);
  // Reads the stored value, not the text, whose grouping commas are for display. A cell with no
  // value set gives 0.
  return it ? it->data(kValueRole).toDouble() : 0.0;
}

void TCurveGrid::SetNumber(int row, const QString& column, double v) {
  if (QTableWidgetItem* it = Cell(row, column)) {
    // Value and text must change together; SetText on such a cell would alter the display and
    // leave the old number behind it.
    it->setData(kValueRole, v);
    it->setText(NumberCellText(v));
    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

int TCurveGrid::Integer(int row, const QString& column) const {
  const QTableWidgetItem* it = Cell(row, column);
  return it ? it->data(kValueRole).toInt() : 0;
}

void TCurveGrid::SetInteger(int row, const QString& column, int v) {
  if (QTableWidgetItem* it = Cell(row, column)) {
    it->setData(kValueRole, v);
    it->setText(QString::number(v));
    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

int TCurveGrid::Position(int row, const QString& column) const {
  const QTableWidgetItem* it = Cell(row, column);
  return it ? it->data(kValueRole).toInt() : 0;
}

void TCurveGrid::SetPosition(int row, const QString& column, int position) {
  QTableWidgetItem* it = Cell(row, column);
  if (!it)
    return;
  it->setData(kValueRole, position);
  // A position beyond the lines (a hand-made file) is kept and shown empty.
  const QStringList lines = Lines(column);
  // The text is looked up now and not again, so SetLines has to come before. With two lines,
  // position 5 shows nothing, yet Position still returns 5 while IsEmpty reports true.
  it->setText(position >= 0 && position < lines.size() ? lines[position] : QString());
}

bool TCurveGrid::Checked(int row, const QString& column) const {
  const QTableWidgetItem* it = Cell(row, column);
  return it && it->checkState() == Qt::Checked;
}

void TCurveGrid::SetChecked(int row, const QString& column, bool on) {
  if (QTableWidgetItem* it = Cell(row, column))
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

std::optional<TColor> TCurveGrid::Color(int row, const QString& column) const {
  const QTableWidgetItem* it = Cell(row, column);
  // The text is the only store of the colour; the decoration set by SetColor is just its swatch.
  return it ? ParseColorCell(it->text()) : std::nullopt;
}

void TCurveGrid::SetColor(int row, const QString& column, std::optional<TColor> c) {
  QTableWidgetItem* it = Cell(row, column);
  if (!it)
    return;
  if (!c) {
    it->setText(QString());
    it->setData(Qt::DecorationRole, QVariant());
    return;
  }
  it->setText(ColorCellText(*c));
  it->setData(Qt::DecorationRole, platform::TColorToQColor(*c));
}

bool TCurveGrid::IsEmpty(int row, const QString& column) const {
  const int c = Column(column);
  if (c < 0)
    return true;
  // Colour text that does not parse counts as empty. For other kinds only the text's length
  // matters, so a single space counts as filled.
  if (Def(c).kind == CellKind::Color)
    return !Color(row, column).has_value();
  return Text(row, column).isEmpty();
}

void TCurveGrid::Renumber() {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (m_columns[i].kind != CellKind::RowNumber)
      continue;
    for (int row = 0; row < rowCount(); ++row)
      if (QTableWidgetItem* it = item(row, static_cast<int>(i)))
        it->setText(QString::number(RowNumber(row)));
  }
}

void TCurveGrid::CellDoubleClicked(int row, int column) {
  // Cells of a disabled column are still enabled items and still report double clicks, so the
  // column's own flag has to be checked here.
  if (column < 0 || column >= columnCount() || Def(column).kind != CellKind::Color ||
      !m_enabled[static_cast<size_t>(column)] || !ChooseColor)
    return;
  const QString name = QString::fromLatin1(Def(column).name);
  if (const auto c = ChooseColor(Color(row, name)))
    SetColor(row, name, *c);
}

} // namespace curvedialogs
