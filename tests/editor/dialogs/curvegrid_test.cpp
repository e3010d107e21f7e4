// The grid's own editors: what a user's edit of each kind of cell stores.
#include "editor/dialogs/CurveGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using curvedialogs::CellKind;
using curvedialogs::TCurveGrid;

// Opens the editor that the grid's delegate makes for a cell, changes it and stores it back, then
// reads the cell through the grid's typed getters. Edit follows the delegate's own order of
// create, load, change and store. Other tests raise the grid's double-click signal with a scripted
// colour chooser, or move and delete rows.
class CurveGridTest : public ::testing::Test {
protected:
  // The tests find columns by these names. The row number column comes first, which is why a test
  // can read it as item(row, 0).
  TCurveGrid grid{{
      {"IdCol", "ID", CellKind::RowNumber, 30, {}},
      {"TitleCol", "Title", CellKind::Text, 0, {}},
      {"ValueCol", "Value", CellKind::DropDown, 0, {QStringLiteral("Hook Load"), QStringLiteral("Torque")}},
      {"MinCol", "Min", CellKind::Number, 0, {}},
      {"WidthCol", "Width", CellKind::Integer, 0, {}},
      {"StyleCol", "Style", CellKind::List, 0, {QStringLiteral("Solid"), QStringLiteral("Dash")}},
      {"ColorCol", "Color", CellKind::Color, 0, {}},
  }};

  // Opens the cell's editor, lets edit change it and stores it as the
  // grid does when the user leaves the cell.
  template <class Editor>
  void Edit(int row, const char* column, const std::function<void(Editor&)>& edit) {
    const QModelIndex index = grid.model()->index(row, grid.Column(QString::fromLatin1(column)));
    QStyleOptionViewItem option;
    // The caller owns the editor that createEditor returns; the unique_ptr deletes it when Edit
    // ends, although the viewport is its parent.
    std::unique_ptr<QWidget> w(grid.itemDelegate()->createEditor(grid.viewport(), option, index));
    auto* e = qobject_cast<Editor*>(w.get());
    // Each kind of cell has its own editor class, so a column that opens the wrong one fails here
    // with its name.
    ASSERT_TRUE(e) << column;
    // Loading has to come before edit: it fills in the cell's present value, which edit may check
    // and which would overwrite a change made earlier.
    grid.itemDelegate()->setEditorData(e, index);
    edit(*e);
    grid.itemDelegate()->setModelData(e, grid.model(), index);
  }
};

TEST_F(CurveGridTest, EachEditorStoresItsKindOfValue) {
  grid.AddRow();
  grid.SetNumber(0, "MinCol", 1.5);
  Edit<QLineEdit>(0, "MinCol", [](QLineEdit& e) {
    EXPECT_EQ(QStringLiteral("1.5"), e.text());  // "." whatever the user's locale
    e.setText(QStringLiteral("-1234.25"));
  });
  EXPECT_DOUBLE_EQ(-1234.25, grid.Number(0, "MinCol"));
  // Number gives the stored value, Text the display form with thousands separators and two
  // decimals.
  EXPECT_EQ(QStringLiteral("-1,234.25"), grid.Text(0, "MinCol"));
  Edit<QLineEdit>(0, "MinCol", [](QLineEdit& e) { e.setText(QStringLiteral("abc")); });
  EXPECT_DOUBLE_EQ(-1234.25, grid.Number(0, "MinCol"));  // no number: kept

  Edit<QLineEdit>(0, "TitleCol", [](QLineEdit& e) { e.setText(QStringLiteral("Hook load")); });
  EXPECT_EQ(QStringLiteral("Hook load"), grid.Text(0, "TitleCol"));

  Edit<QComboBox>(0, "ValueCol", [](QComboBox& e) {
    EXPECT_FALSE(e.isEditable());  // only listed lines
    EXPECT_EQ(2, e.count());
    e.setCurrentIndex(1);
  });
  EXPECT_EQ(QStringLiteral("Torque"), grid.Text(0, "ValueCol"));

  // A List cell stores the position in its list and shows the line found there, so position 1
  // reads "Dash".
  Edit<QComboBox>(0, "StyleCol", [](QComboBox& e) { e.setCurrentIndex(1); });
  EXPECT_EQ(1, grid.Position(0, "StyleCol"));
  EXPECT_EQ(QStringLiteral("Dash"), grid.Text(0, "StyleCol"));

  // A spin box clamps to its range, and Qt's default starts at 0; -3 survives only because the
  // editor allows negative values.
  Edit<QSpinBox>(0, "WidthCol", [](QSpinBox& e) { e.setValue(-3); });
  EXPECT_EQ(-3, grid.Integer(0, "WidthCol"));
}

TEST_F(CurveGridTest, ColoursComeFromTheColourChooserOnADoubleClick) {
  grid.AddRow();
  // Records the colour handed to the chooser at each call, with nullopt for an empty cell.
  std::vector<std::optional<TColor>> asked;
  std::optional<TColor> answer = 0x00FF00;
  grid.ChooseColor = [&](std::optional<TColor> current) {
    asked.push_back(current);
    return answer;
  };
  // Column names are matched without regard to case.
  const int col = grid.Column("colorcol");
  // Raises the signal directly, so no mouse event or visible grid is needed.
  emit grid.cellDoubleClicked(0, col);
  EXPECT_EQ(QStringLiteral("$0000FF00"), grid.Text(0, "ColorCol"));
  answer = std::nullopt;  // the user cancelled the chooser
  emit grid.cellDoubleClicked(0, col);
  EXPECT_EQ(0x00FF00, grid.Color(0, "ColorCol").value_or(-1));
  emit grid.cellDoubleClicked(0, grid.Column("TitleCol"));  // not a colour cell
  // Two calls for three double clicks: the title cell never asked. The cancelled second call left
  // the colour alone.
  ASSERT_EQ(2u, asked.size());
  EXPECT_FALSE(asked[0].has_value());
  EXPECT_EQ(0x00FF00, asked[1].value_or(-1));
  // The cell must not be editable, as a double click would then also open a text editor.
  EXPECT_FALSE(grid.item(0, col)->flags() & Qt::ItemIsEditable);
}

TEST_F(CurveGridTest, RowsKeepTheirNumbersInOrderAndUnknownNamesAreHarmless) {
  for (const char* t : {"a", "b", "c"}) {
    const int row = grid.AddRow();
    grid.SetText(row, "TitleCol", QString::fromLatin1(t));
  }
  // Moves c to the top, giving c, a, b; deleting row 1 then removes a and leaves c, b, numbered 1
  // and 2.
  grid.MoveRow(2, 0);
  grid.DeleteRow(1);
  EXPECT_EQ(QStringLiteral("c"), grid.Text(0, "TitleCol"));
  EXPECT_EQ(QStringLiteral("b"), grid.Text(1, "TitleCol"));
  EXPECT_EQ(QStringLiteral("1"), grid.item(0, 0)->text());
  EXPECT_EQ(QStringLiteral("2"), grid.item(1, 0)->text());
  // A row that does not exist and a column name that is not known are both ignored, so a wrong
  // name in a caller shows no error.
  grid.SetText(5, "TitleCol", QStringLiteral("x"));
  grid.SetText(0, "NoSuchCol", QStringLiteral("x"));
  EXPECT_EQ(QString(), grid.Text(0, "NoSuchCol"));
  EXPECT_TRUE(grid.IsEmpty(0, "NoSuchCol"));
  EXPECT_EQ(-1, grid.Column("NoSuchCol"));
}

} // namespace
