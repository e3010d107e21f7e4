// The graph curve dialog: filling the grid from the records, the rules an
// OK checks, the records it rebuilds, and the row commands.
#include "editor/dialogs/CurveDialogCommon.h"
#include "editor/dialogs/CurveListDialog.h"
#include "editor/dialogs/DataTableCurves.h"
#include "editor/dialogs/GraphCurves.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QHeaderView>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

using editor::ScreenCurve;
using Curves = TGraph_Curves::CurveRecords;

// Runs the graph curve dialog on its own, from the records it loads to the records an OK writes
// back, and covers the helper functions behind its cells. Open hands the dialog a list, these
// standard values and the graph's kind; tests then edit grid cells and call button handlers or the
// check. The grid is a working copy: the list changes only when OK passes the check. Cancel, Esc
// and closing the window leave it alone. Some tests at the end run the data table dialog through
// the same steps, or need no dialog at all.
const std::vector<editor::StandardValueEntry> kStandard = {
    {"HKLD", "Hook Load"}, {"WOB", "Weight on Bit"}, {"RPM", "Rotary Speed"}};
// The depth column has a list of its own, separate from the standard values.
const std::vector<editor::StandardValueEntry> kDepth = {{"DBTM", "Hole Depth"}, {"DMEA", "Bit Depth"}};

// Makes a record that is complete for either kind of graph; it passes the check as long as max is
// not below min.
std::unique_ptr<ScreenCurve> Curve(const char* title, float min, float max) {
  auto c = std::make_unique<ScreenCurve>();
  // Differs from the row number the tests expect after an OK, so a record that was not renumbered
  // stands out.
  c->id = 7;
  c->CurveTitle = title;
  c->standardvalue = "Hook Load";
  c->Depthstandardvalue = "Hole Depth";
  c->min = min;
  c->max = max;
  c->Color = 0x0000FF;
  c->LineThickness = 2;
  c->Unit = "klb";
  return c;
}

// Holds one dialog at a time: Open replaces the earlier one, and Grid and CompleteRow work on the
// one opened last, so neither may be called before Open.
class GraphCurvesTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    platform::SetPrompter(&prompter);
  }
  void TearDown() override {
    // Destroys the dialog while the prompter is still installed, since the dialog may use it until
    // then.
    dialog.reset();
    platform::SetPrompter(nullptr);
    MorwickTest::TearDown();
  }
  // The dialog shown on list, as the curve button shows it.
  TGraph_Curves& Open(Curves& list, bool depth = false, bool logarithmic = false) {
    dialog = std::make_unique<TGraph_Curves>();
    dialog->SetCurves(&list, kStandard, kDepth, logarithmic);
    // Set before show, because showing the dialog is what fits columns, size and cell values to
    // the kind of graph.
    dialog->IsDepthGraph = depth;
    dialog->show();
    QCoreApplication::processEvents();
    return *dialog;
  }
  curvedialogs::TCurveGrid& Grid() { return *dialog->Data1; }
  // A new row made complete: the least that passes the check.
  int CompleteRow() {
    dialog->btnAddClick();
    const int row = Grid().rowCount() - 1;
    Grid().SetText(row, "TitleCol", QStringLiteral("Curve %1").arg(row + 1));
    Grid().SetText(row, "StandardValueCol", QStringLiteral("Hook Load"));
    // A time graph does not ask for it, but with it the same row passes on a depth graph too. Min
    // and Max keep Add's 0 and 100.
    Grid().SetText(row, "DepthValueCol", QStringLiteral("Hole Depth"));
    Grid().SetColor(row, "ColorCol", 0x00FF00);
    Grid().SetText(row, "UnitCol", QStringLiteral("m"));
    return row;
  }

  platform::ScriptedPrompter prompter;
  std::unique_ptr<TGraph_Curves> dialog;
};

// The first record is plain and the second sets the less usual fields, so a cell that is filled
// from a default and not from its record shows up.
TEST_F(GraphCurvesTest, FormShowFillsOneRowPerRecordAndFitsTheGraphKind) {
  Curves list;
  list.push_back(Curve("Hook load", 1.5f, 400));
  auto second = Curve("Torque", -2, 2);
  second->AutomaticUnit = true;
  second->Unit = "kNm";
  second->ApplyPrecision = true;
  second->Precision = 3;
  second->IsHistogram = true;
  second->XHistogramInterval = 5;
  // 0 is a real interval and has to stay apart from the -1 that stands for no histogram.
  second->YHistogramInterval = 0;
  second->Curve_Style = 6;
  second->Hashering_Style = 7;
  second->Hashering_Color = 0x00FFFF;
  second->CurveType = 2;
  second->TextDistance = 12;
  second->HideQuarterValues = true;
  list.push_back(std::move(second));

  TGraph_Curves& d = Open(list);
  auto& g = Grid();
  ASSERT_EQ(2, g.rowCount());
  EXPECT_EQ(QStringLiteral("1"), g.item(0, g.Column("IdCol"))->text());
  EXPECT_EQ(QStringLiteral("2"), g.item(1, g.Column("idcol"))->text());  // names ignore case
  EXPECT_EQ(QStringLiteral("Hook load"), g.Text(0, "TitleCol"));
  EXPECT_EQ(QStringLiteral("Hook Load"), g.Text(0, "StandardValueCol"));
  EXPECT_EQ(QString(), g.Text(0, "DepthValueCol"));  // a time graph's curves show none
  EXPECT_DOUBLE_EQ(1.5, g.Number(0, "MinCol"));
  EXPECT_EQ(QStringLiteral("400.00"), g.Text(0, "MaximumCol"));
  EXPECT_EQ(QStringLiteral("$000000FF"), g.Text(0, "ColorCol"));
  EXPECT_EQ(QStringLiteral("klb"), g.Text(0, "UnitCol"));
  EXPECT_EQ(QStringLiteral("no precision"), g.Text(0, "txtPrecision"));
  // This record is no histogram, so both its interval cells show -1.
  EXPECT_EQ(-1, g.Integer(0, "txtHistogramInterval"));
  EXPECT_EQ(-1, g.Integer(0, "txtHistogramYInterval"));
  EXPECT_EQ(QString(), g.Text(1, "UnitCol"));  // automatic unit: the unit is not shown
  EXPECT_TRUE(g.Checked(1, "chkAutomaticCol"));
  EXPECT_EQ(QStringLiteral("3"), g.Text(1, "txtPrecision"));
  EXPECT_EQ(5, g.Integer(1, "txtHistogramInterval"));
  EXPECT_EQ(0, g.Integer(1, "txtHistogramYInterval"));
  // The curve style is used as the list position without any shift: 6 is the seventh line.
  EXPECT_EQ(QStringLiteral("Hash with next curve"), g.Text(1, "txtCurveStyle"));
  // The stored brush style 7 is shown at position 6, because the list leaves out stored style 1.
  EXPECT_EQ(6, g.Position(1, "txtHasheringStyle"));
  EXPECT_EQ(QStringLiteral("Diag Cross"), g.Text(1, "txtHasheringStyle"));
  EXPECT_EQ(QStringLiteral("$0000FFFF"), g.Text(1, "txtHasheringColor"));
  EXPECT_EQ(QStringLiteral("Number"), g.Text(1, "txtCurveShowAs"));
  EXPECT_EQ(12, g.Integer(1, "txtTextDistance"));
  EXPECT_TRUE(g.Checked(1, "chkHideQuarterValues"));
  EXPECT_EQ((QStringList{"Hook Load", "Weight on Bit", "Rotary Speed"}), g.Lines("StandardValueCol"));
  EXPECT_EQ((QStringList{"Hole Depth", "Bit Depth"}), g.Lines("DepthValueCol"));

  // A time graph: no depth column, a text distance, Show as open, 140 narrower.
  EXPECT_TRUE(g.isColumnHidden(g.Column("DepthValueCol")));
  EXPECT_FALSE(g.isColumnHidden(g.Column("txtTextDistance")));
  EXPECT_TRUE(g.ColumnEnabled("txtCurveShowAs"));
  EXPECT_EQ(QSize(1054, 411), d.size());
  EXPECT_EQ(QStringLiteral("Graph Curves"), d.windowTitle());
  EXPECT_FALSE(d.chkLogarithmic->isChecked());
}

TEST_F(GraphCurvesTest, ADepthGraphShowsItsDepthValuesAndNoShowAsOrTextDistance) {
  Curves list;
  list.push_back(Curve("Gamma", 0, 150));
  TGraph_Curves& d = Open(list, true, true);
  auto& g = Grid();
  EXPECT_EQ(QStringLiteral("Hole Depth"), g.Text(0, "DepthValueCol"));
  EXPECT_FALSE(g.isColumnHidden(g.Column("DepthValueCol")));
  EXPECT_TRUE(g.isColumnHidden(g.Column("txtTextDistance")));
  EXPECT_FALSE(g.ColumnEnabled("txtCurveShowAs"));
  // Closing a column to editing has to reach the items of rows already loaded, not just later
  // ones.
  EXPECT_FALSE(g.item(0, g.Column("txtCurveShowAs"))->flags() & Qt::ItemIsEditable);
  // The full width: a time graph's dialog is 1194 - 140 = 1054 wide.
  EXPECT_EQ(QSize(1194, 411), d.size());
  EXPECT_TRUE(d.chkLogarithmic->isChecked());
  // The tick at show time came before the rows: a loaded Min of 0 stays.
  EXPECT_DOUBLE_EQ(0.0, g.Number(0, "MinCol"));
}

TEST_F(GraphCurvesTest, ANewRowStartsWithTheAddDefaults) {
  Curves list;
  Open(list);
  dialog->btnAddClick();
  auto& g = Grid();
  ASSERT_EQ(1, g.rowCount());
  EXPECT_EQ(QStringLiteral("0.00"), g.Text(0, "MinCol"));
  EXPECT_EQ(QStringLiteral("100.00"), g.Text(0, "MaximumCol"));
  EXPECT_EQ(1, g.Integer(0, "ThicknessCol"));
  EXPECT_EQ(QStringLiteral("no precision"), g.Text(0, "txtPrecision"));
  EXPECT_EQ(QStringLiteral("Solid"), g.Text(0, "txtCurveStyle"));
  EXPECT_EQ(QStringLiteral("Solid"), g.Text(0, "txtHasheringStyle"));
  EXPECT_EQ(QStringLiteral("Curve"), g.Text(0, "txtCurveShowAs"));
  EXPECT_EQ(QStringLiteral("$00FF0000"), g.Text(0, "txtHasheringColor"));
  // These cells are left for the user to fill. The depth value may stay empty on a time graph, and
  // the unit when it is automatic.
  for (const char* empty : {"TitleCol", "StandardValueCol", "DepthValueCol", "ColorCol", "UnitCol"})
    EXPECT_TRUE(g.IsEmpty(0, empty)) << empty;
  EXPECT_FALSE(g.Checked(0, "chkHideCurveCol"));
  EXPECT_FALSE(g.Checked(0, "chkAutomaticCol"));
  // OK passes only after title, standard value, colour and unit are given.
  EXPECT_FALSE(dialog->ValidateMe());
}

// One case of the check: Open gets depth and logarithmic, rows complete rows are added, and edit
// then changes what the case is about. valid is the verdict expected.
struct RuleCase {
  const char* what;
  bool depth;
  bool logarithmic;
  int rows;
  std::function<void(curvedialogs::TCurveGrid&)> edit;
  bool valid;
};

// Each case starts from rows that pass, so the verdict comes from its own edit. The check is
// called directly, so a failure shows no message.
TEST_F(GraphCurvesTest, TheRulesOfTheCheckInTheirOrder) {
  using G = curvedialogs::TCurveGrid;
  const RuleCase cases[] = {
      {"no rows", false, false, 0, [](G&) {}, true},
      {"a complete row", false, false, 1, [](G&) {}, true},
      {"max below min", false, false, 1, [](G& g) { g.SetNumber(0, "MinCol", 5); g.SetNumber(0, "MaximumCol", 4.99); }, false},
      {"max equal to min", false, false, 1, [](G& g) { g.SetNumber(0, "MinCol", 5); g.SetNumber(0, "MaximumCol", 5); }, true},
      {"no title", false, false, 2, [](G& g) { g.SetText(1, "TitleCol", ""); }, false},
      {"no standard value", false, false, 1, [](G& g) { g.SetText(0, "StandardValueCol", ""); }, false},
      {"time graph without depth value", false, false, 1, [](G& g) { g.SetText(0, "DepthValueCol", ""); }, true},
      {"depth graph without depth value", true, false, 1, [](G& g) { g.SetText(0, "DepthValueCol", ""); }, false},
      {"no colour", false, false, 1, [](G& g) { g.SetColor(0, "ColorCol", std::nullopt); }, false},
      {"no unit", false, false, 1, [](G& g) { g.SetText(0, "UnitCol", ""); }, false},
      {"no unit but automatic", false, false, 1,
       [](G& g) { g.SetText(0, "UnitCol", ""); g.SetChecked(0, "chkAutomaticCol", true); }, true},
      {"log: same scale on every row", false, true, 2,
       [](G& g) { for (int r : {0, 1}) { g.SetNumber(r, "MinCol", 0.1); g.SetNumber(r, "MaximumCol", 1000); } }, true},
      {"log: 0.1-1000 then 0.1-100", false, true, 2,
       [](G& g) { g.SetNumber(0, "MinCol", 0.1); g.SetNumber(0, "MaximumCol", 1000);
                  // Only the Max of the second row differs, 100 against 1000, and that is enough:
                  // on a logarithmic graph the rows must share both ends of the scale.
                  g.SetNumber(1, "MinCol", 0.1); g.SetNumber(1, "MaximumCol", 100); }, false},
      {"log: another min", false, true, 2,
       [](G& g) { g.SetNumber(0, "MinCol", 0.1); g.SetNumber(1, "MinCol", 1); }, false},
      {"log: another scale whose max is not above 0", false, true, 2,
       [](G& g) { g.SetNumber(0, "MinCol", 0.1); g.SetNumber(0, "MaximumCol", 10);
                  // The second row runs from -5 to 0, unlike the first row's 0.1 to 10, yet it
                  // passes: a row whose Max is not above 0 is left out of the comparison.
                  g.SetNumber(1, "MinCol", -5); g.SetNumber(1, "MaximumCol", 0); }, true},
      {"not log: scales differ", false, false, 2, [](G& g) { g.SetNumber(1, "MaximumCol", 7); }, true},
      {"hash with next on the first of two, second solid", false, false, 2,
       [](G& g) { g.SetPosition(0, "txtCurveStyle", 6); }, true},
      {"hash with next on the first of two, second dashed", false, false, 2,
       [](G& g) { g.SetPosition(0, "txtCurveStyle", 6); g.SetPosition(1, "txtCurveStyle", 1); }, false},
      {"hash with next on the first, third dashed", false, false, 3,
       [](G& g) { g.SetPosition(0, "txtCurveStyle", 6); g.SetPosition(2, "txtCurveStyle", 1); }, true},
      {"hash with next on the second row", false, false, 2, [](G& g) { g.SetPosition(1, "txtCurveStyle", 6); }, false},
      {"hash with next on a single row", false, false, 1, [](G& g) { g.SetPosition(0, "txtCurveStyle", 6); }, false},
      {"histogram X 5 Y 5", false, false, 1,
       [](G& g) { g.SetChecked(0, "chkHistogram", true); g.SetInteger(0, "txtHistogramInterval", 5);
                  // X and Y may not both be above 0. Either one may be when the other is 0 or -1,
                  // as the next two cases show, and nothing below -1 is accepted.
                  g.SetInteger(0, "txtHistogramYInterval", 5); }, false},
      {"histogram X 5 Y 0", false, false, 1,
       [](G& g) { g.SetChecked(0, "chkHistogram", true); g.SetInteger(0, "txtHistogramInterval", 5); }, true},
      {"histogram X -1 Y 4", false, false, 1,
       [](G& g) { g.SetChecked(0, "chkHistogram", true); g.SetInteger(0, "txtHistogramInterval", -1);
                  // -1 counts as no interval, so a Y of 4 stands alone and passes.
                  g.SetInteger(0, "txtHistogramYInterval", 4); }, true},
      {"histogram X -2", false, false, 1,
       [](G& g) { g.SetChecked(0, "chkHistogram", true); g.SetInteger(0, "txtHistogramInterval", -2); }, false},
      {"histogram Y -2", false, false, 1,
       [](G& g) { g.SetChecked(0, "chkHistogram", true); g.SetInteger(0, "txtHistogramYInterval", -2); }, false},
      {"no histogram: intervals do not matter", false, false, 1,
       [](G& g) { g.SetInteger(0, "txtHistogramInterval", -7); g.SetInteger(0, "txtHistogramYInterval", 9); }, true},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    Curves list;
    // A fresh dialog and list for each case, so no edit carries over to the next.
    Open(list, c.depth, c.logarithmic);
    for (int i = 0; i < c.rows; ++i)
      CompleteRow();
    // Applied after all rows are there, since some edits reach for the second or third row.
    c.edit(Grid());
    EXPECT_EQ(c.valid, dialog->ValidateMe());
  }
}

// The check also tidies the rows it goes through, and nothing is undone when a later row fails.
TEST_F(GraphCurvesTest, TheCheckLeavesItsUnitAndIntervalChangesInTheGrid) {
  Curves list;
  Open(list);
  CompleteRow();
  CompleteRow();
  auto& g = Grid();
  g.SetChecked(0, "chkAutomaticCol", true);
  // The row is not ticked as a histogram, so the check puts both intervals back to -1 in place of
  // this 3.
  g.SetInteger(0, "txtHistogramInterval", 3);
  g.SetText(1, "TitleCol", "");  // the second row fails after the first was changed
  EXPECT_FALSE(dialog->ValidateMe());
  // CompleteRow had given this row the unit "m"; the check cleared it because the unit is
  // automatic.
  EXPECT_EQ(QString(), g.Text(0, "UnitCol"));
  EXPECT_EQ(-1, g.Integer(0, "txtHistogramInterval"));
  EXPECT_EQ(-1, g.Integer(0, "txtHistogramYInterval"));
}

TEST_F(GraphCurvesTest, TickingLogarithmicLiftsEveryMinBelowATenth) {
  Curves list;
  Open(list);
  const double mins[] = {0, -5, 0.05, 0.1, 3};
  for (double m : mins) {
    const int row = CompleteRow();
    // The values go in while the box is still unticked, so the lift is seen on rows that already
    // hold a Min.
    Grid().SetNumber(row, "MinCol", m);
  }
  dialog->chkLogarithmic->setChecked(true);  // as a click does
  EXPECT_TRUE(dialog->Logarithmic);
  // 0, -5 and 0.05 are raised to 0.1; 0.1 itself and 3 are not below the limit and stay.
  const double want[] = {0.1, 0.1, 0.1, 0.1, 3};
  for (int row = 0; row < 5; ++row)
    EXPECT_DOUBLE_EQ(want[row], Grid().Number(row, "MinCol")) << row;
  dialog->chkLogarithmic->setChecked(false);
  EXPECT_FALSE(dialog->Logarithmic);
}

TEST(HatchStyles, ListPositionsMapToStoredBrushStyles) {
  // position -> stored: 0 -> 0 (solid), p -> p + 1 (1, clear, is skipped).
  const std::pair<int, int> table[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
  // Both directions are tested for each pair: a style loaded into the grid and stored again must
  // come back as it was.
  for (const auto& [position, stored] : table) {
    EXPECT_EQ(stored, TGraph_Curves::HatchStyleOfPosition(position)) << position;
    EXPECT_EQ(position, TGraph_Curves::PositionOfHatchStyle(stored)) << stored;
  }
  EXPECT_EQ(0, TGraph_Curves::PositionOfHatchStyle(1));  // clear reads as solid
}

// Loading and storing must not lose a field, so the second record sets many of them and whole
// records are compared.
TEST_F(GraphCurvesTest, OkWithoutChangesRebuildsTheSameRecordsNumberedInRowOrder) {
  Curves list;
  list.push_back(Curve("Hook load", 1.25f, 400));
  auto second = Curve("Torque", -2, 2);
  second->id = 42;
  second->ApplyPrecision = true;
  second->Precision = 2;
  second->IsHistogram = true;
  // X 0 with Y 3 is a pair the check accepts; two intervals above 0 would stop the OK.
  second->XHistogramInterval = 0;
  second->YHistogramInterval = 3;
  second->Hashering_Style = 4;
  second->Hashering_Color = 0x123456;
  second->HideCurve = true;
  second->IsReversed = true;
  second->HideValues = true;
  second->CurveType = 1;
  second->TextDistance = 8;
  second->Curve_Style = 3;
  list.push_back(std::move(second));
  list[0]->Depthstandardvalue.clear();  // a time graph keeps no depth value
  // Copies, not pointers, because OK replaces the records in the list.
  std::vector<ScreenCurve> before;
  for (const auto& c : list)
    before.push_back(*c);
  // OK must fill the caller's own list, not swap in another one, as its owner keeps using that
  // object.
  const Curves* listObject = &list;

  TGraph_Curves& d = Open(list);
  d.btnOkClick();
  EXPECT_FALSE(d.Cancelled);
  EXPECT_EQ(listObject, d.GetCurves());
  ASSERT_EQ(2u, list.size());
  // From here on the copies are changed where an OK is expected to differ: first the ids 7 and 42,
  // which become the row numbers.
  before[0].id = 1;
  before[1].id = 2;
  // Without a histogram the intervals are -1 in the records too.
  before[0].XHistogramInterval = before[0].YHistogramInterval = -1;
  // The second record was loaded with "Hole Depth". The time graph left that cell empty, so the OK
  // stores an empty depth value.
  before[1].Depthstandardvalue.clear();
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(before[i], *list[i]) << i;
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

TEST_F(GraphCurvesTest, OkBuildsTheRecordsOfTheRowsAndTheLogarithmicRange) {
  Curves list;
  list.push_back(Curve("old", 0, 1));
  TGraph_Curves& d = Open(list, true);
  auto& g = Grid();
  // Works on the grid directly, so no question is asked; the new row then takes index 0 and the
  // record "old" disappears on OK.
  g.DeleteRow(0);
  const int row = CompleteRow();
  // Text is cut to what the record's field takes: 300 characters become 250 in the title and,
  // further down, 252 in the depth value.
  g.SetText(row, "TitleCol", QString(300, QLatin1Char('T')));  // longer than the record holds
  g.SetText(row, "UnitCol", QStringLiteral("kilonewton-metres-per"));
  g.SetText(row, "DepthValueCol", QString(300, QLatin1Char('D')));
  g.SetText(row, "txtPrecision", QStringLiteral("4"));
  g.SetNumber(row, "MinCol", 1);
  g.SetNumber(row, "MaximumCol", 1000);
  // Position 3 is stored as 4, past the style that the list leaves out.
  g.SetPosition(row, "txtHasheringStyle", 3);
  g.SetChecked(row, "chkHistogram", true);
  // X 0 with Y 6 passes the histogram rule, since only one of them is above 0.
  g.SetInteger(row, "txtHistogramInterval", 0);
  g.SetInteger(row, "txtHistogramYInterval", 6);
  // Min is already 1 by now, so ticking does not lift it and the range read below starts at 1.
  d.chkLogarithmic->setChecked(true);
  d.btnOkClick();
  ASSERT_FALSE(d.Cancelled);
  ASSERT_EQ(1u, list.size());
  const ScreenCurve& c = *list[0];
  EXPECT_EQ(1, c.id);
  EXPECT_EQ(std::string(250, 'T'), c.CurveTitle);
  EXPECT_EQ("kilonewton-metres-", c.Unit.substr(0, 18));
  // The unit keeps 19 of its 21 characters, so "kilonewton-metres-per" loses its last two.
  EXPECT_EQ(19u, c.Unit.size());
  EXPECT_EQ("Hook Load", c.standardvalue);
  EXPECT_EQ(std::string(252, 'D'), c.Depthstandardvalue);  // its field holds 253 with the zero
  EXPECT_TRUE(c.ApplyPrecision);
  EXPECT_EQ(4, c.Precision);
  EXPECT_EQ(4, c.Hashering_Style);
  EXPECT_EQ(0x00FF00, c.Color);
  EXPECT_TRUE(c.IsHistogram);
  EXPECT_EQ(0, c.XHistogramInterval);
  EXPECT_EQ(6, c.YHistogramInterval);
  // The range for the track is taken from the scale that the rows of a logarithmic graph share.
  EXPECT_FLOAT_EQ(1.0f, d.LogMin);
  EXPECT_FLOAT_EQ(1000.0f, d.LogMax);
}

TEST_F(GraphCurvesTest, AFailedCheckSaysSoOnceAndKeepsTheDialogAndTheRecords) {
  Curves list;
  list.push_back(Curve("kept", 0, 10));
  const ScreenCurve before = *list[0];
  TGraph_Curves& d = Open(list);
  // The new row lacks title, standard value, colour and unit, yet the user gets a single message.
  d.btnAddClick();  // incomplete
  d.btnOkClick();
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(d.Cancelled);  // not cancelled: the dialog is still open
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(before, *list[0]);
  ASSERT_EQ(1, prompter.MessageTexts().size());
  EXPECT_EQ(QStringLiteral("Please, Make sure that you Enter Valid Data...."), prompter.MessageTexts()[0]);
  EXPECT_EQ(platform::MsgIcon::Error, prompter.Records()[0].icon);
  // The incomplete row stays in the grid, so the user can finish it and press OK again.
  EXPECT_EQ(2, Grid().rowCount());
}

TEST_F(GraphCurvesTest, CancelEscAndEnter) {
  for (const char* how : {"Cancel", "Esc"}) {
    SCOPED_TRACE(how);
    Curves list;
    list.push_back(Curve("kept", 0, 10));
    const ScreenCurve before = *list[0];
    TGraph_Curves& d = Open(list);
    Grid().SetText(0, "TitleCol", QStringLiteral("edited"));
    // This also lifts the row's Min from 0 to 0.1 in the grid; the record compared below must
    // still hold 0.
    d.chkLogarithmic->setChecked(true);
    if (std::string(how) == "Esc") {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // Esc goes to the dialog as a key event, while the other pass clicks the real Cancel button.
      // Both have to end in the same state.
      QCoreApplication::sendEvent(&d, &esc);
    } else {
      d.btnCancel->click();
    }
    EXPECT_TRUE(d.Cancelled);
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(before, *list[0]);
  }
  // Enter presses OK.
  Curves list;
  list.push_back(Curve("kept", 0, 10));
  TGraph_Curves& d = Open(list);
  Grid().SetText(0, "TitleCol", QStringLiteral("edited"));
  d.btnOk->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Sent to the OK button, which has the focus, as a key press would be.
  QCoreApplication::sendEvent(d.btnOk, &enter);
  EXPECT_FALSE(d.Cancelled);
  EXPECT_EQ("edited", list[0]->CurveTitle);
}

TEST_F(GraphCurvesTest, DeleteAsksFirstAndUpDownMoveTheSelection) {
  Curves list;
  for (const char* t : {"a", "b", "c"})
    list.push_back(Curve(t, 0, 1));
  TGraph_Curves& d = Open(list);
  auto& g = Grid();
  // Joins each title with its row number, so "b1 a2 c3" shows both the order and that the numbers
  // stayed with the positions.
  auto titles = [&] {
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
      out << g.Text(r, "TitleCol") + g.item(r, g.Column("IdCol"))->text();
    return out.join(QLatin1Char(' '));
  };
  // Delete, Up and Down work on the selected row, so all three have to do nothing without one.
  g.clearSelection();
  d.btnDeleteClick();  // nothing selected: no question
  d.btnUpClick();
  d.btnDownClick();
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  EXPECT_EQ(QStringLiteral("a1 b2 c3"), titles());

  g.SelectRow(0);
  d.btnUpClick();  // the first row goes no higher
  EXPECT_EQ(QStringLiteral("a1 b2 c3"), titles());
  d.btnDownClick();
  EXPECT_EQ(QStringLiteral("b1 a2 c3"), titles());
  // The selection follows the moved row, so repeated clicks carry the same row further.
  EXPECT_EQ(1, g.SelectedRow());
  d.btnDownClick();
  // Row a reached the bottom with the click before, so this one changes neither order nor
  // selection.
  d.btnDownClick();  // the last row goes no lower
  EXPECT_EQ(QStringLiteral("b1 c2 a3"), titles());
  EXPECT_EQ(2, g.SelectedRow());
  d.btnUpClick();
  EXPECT_EQ(QStringLiteral("b1 a2 c3"), titles());
  EXPECT_EQ(1, g.SelectedRow());

  // Answering No must leave the rows, and the selection, for the second Delete below.
  prompter.PushAnswer(platform::mbNo);
  d.btnDeleteClick();
  EXPECT_EQ(QStringLiteral("b1 a2 c3"), titles());
  prompter.PushAnswer(platform::mbYes);
  d.btnDeleteClick();
  // The selected row was a, in the middle; c moves up and is numbered again.
  EXPECT_EQ(QStringLiteral("b1 c2"), titles());
  ASSERT_EQ(2, prompter.MessageTexts().size());
  EXPECT_EQ(QStringLiteral("Are you Sure You Want to Delete Selected Rows?"), prompter.MessageTexts()[1]);
  EXPECT_EQ(platform::mbYes | platform::mbNo, prompter.Records()[1].buttons);
  // Deleting touched only the grid, so the list still holds all three records until the OK below.
  EXPECT_EQ(3u, list.size());  // nothing changes before OK
  d.btnOkClick();
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("b", list[0]->CurveTitle);
  EXPECT_EQ("c", list[1]->CurveTitle);
  EXPECT_EQ(2, list[1]->id);
}

// The two dialogs' row commands, separators as "|": each dialog keeps its
// own order.
QStringList BarOrder(const QToolBar* bar) {
  // Lists the actions by object name, with separators included, so a separator in the wrong place
  // fails as well.
  QStringList out;
  for (const QAction* a : bar->actions())
    out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
  return out;
}

TEST_F(GraphCurvesTest, EachDialogHasItsOwnToolBarOrderAndStartsNotCancelled) {
  Curves list;
  TGraph_Curves& graph = Open(list);
  // Never shown and given no list: its tool bar and Cancelled have to be ready after construction
  // alone.
  TDataTableCurves columns;
  const std::tuple<const char*, const QToolBar*, bool, QStringList> table[] = {
      {"graph curves", graph.ToolBar1, graph.Cancelled, {"btnAdd", "btnDelete", "|", "btnDown", "btnUp"}},
      {"data table columns", columns.ToolBar1, columns.Cancelled,
       {"btnAdd", "btnDelete", "btnDown", "|", "btnUp"}},
  };
  for (const auto& [what, bar, cancelled, order] : table) {
    SCOPED_TRACE(what);
    EXPECT_EQ(order, BarOrder(bar));
    EXPECT_FALSE(cancelled);
  }
}

// Cancel, Esc and the window's close, on both dialogs: each is Cancel, and
// an edited row leaves the record as it was.
TEST_F(GraphCurvesTest, EveryCloseButOkIsCancelOnBothDialogs) {
  using Make = std::function<std::unique_ptr<curvedialogs::TCurveListDialog>(Curves&)>;
  // The two dialogs take different arguments in SetCurves, so each has its own maker; the rest of
  // the test sees only their common base class.
  const std::pair<const char*, Make> dialogs[] = {
      {"graph curves",
       [](Curves& list) {
         auto d = std::make_unique<TGraph_Curves>();
         d->SetCurves(&list, kStandard, kDepth, false);
         return d;
       }},
      {"data table columns",
       [](Curves& list) {
         auto d = std::make_unique<TDataTableCurves>();
         d->SetCurves(&list, kStandard);
         return d;
       }},
  };
  // The window's close reaches the dialog by another way than button and key, so it is tried
  // separately.
  const std::pair<const char*, std::function<void(curvedialogs::TCurveListDialog&)>> ways[] = {
      {"Cancel", [](curvedialogs::TCurveListDialog& d) { d.btnCancel->click(); }},
      {"Esc",
       [](curvedialogs::TCurveListDialog& d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(&d, &esc);
       }},
      {"window close", [](curvedialogs::TCurveListDialog& d) { d.close(); }},
  };
  for (const auto& [what, make] : dialogs)
    for (const auto& [how, close] : ways) {
      SCOPED_TRACE(std::string(what) + ", " + how);
      Curves list;
      list.push_back(Curve("kept", 0, 10));
      const ScreenCurve before = *list[0];
      // Made anew for each pair, as the last one is closed. Declared after list, it is destroyed
      // before the records it points to.
      auto d = make(list);
      d->show();
      QCoreApplication::processEvents();
      // Stops here if the record was not loaded, because the edit below would then have no row to
      // change.
      ASSERT_EQ(1, d->Data1->rowCount());
      d->Data1->SetText(0, "TitleCol", QStringLiteral("edited"));
      close(*d);
      EXPECT_TRUE(d->Cancelled);
      EXPECT_FALSE(d->isVisible());
      ASSERT_EQ(1u, list.size());
      EXPECT_EQ(before, *list[0]);
    }
}

TEST_F(GraphCurvesTest, AGraphWithoutCurvesOpensEmptyAndStaysEmpty) {
  Curves list;
  TGraph_Curves& d = Open(list);
  EXPECT_EQ(0, Grid().rowCount());
  d.btnOkClick();
  EXPECT_FALSE(d.Cancelled);
  EXPECT_TRUE(list.empty());
  // With no rows there is no scale to take the range from, so it stays 0.
  EXPECT_FLOAT_EQ(0.0f, d.LogMin);
}

TEST(ColorCells, TextAndValue) {
  EXPECT_EQ(QStringLiteral("$00FF0000"), curvedialogs::ColorCellText(0xFF0000));
  // The highest bit makes this value negative as a signed TColor; the text must still be its eight
  // hex digits without a minus sign.
  EXPECT_EQ(QStringLiteral("$80000005"), curvedialogs::ColorCellText(static_cast<TColor>(0x80000005)));
  EXPECT_EQ(0xFF0000, curvedialogs::ParseColorCell(QStringLiteral("$00FF0000")).value_or(-1));
  // Reading is more lenient than writing: lower case and fewer than eight digits are accepted.
  EXPECT_EQ(0xABC, curvedialogs::ParseColorCell(QStringLiteral("$abc")).value_or(-1));
  // A "$" followed by one to eight hex digits is needed, so nine digits, a stray letter or a
  // missing "$" give no colour.
  for (const char* bad : {"", "$", "FF0000", "$12345678Z", "$123456789"})
    EXPECT_FALSE(curvedialogs::ParseColorCell(QString::fromLatin1(bad))) << bad;
}

// Only the text "no precision" turns the precision off. Other text turns it on with the integer it
// starts with, so "2x" gives 2, and "x" or an empty cell gives 0.
TEST(PrecisionCells, NoPrecisionOrTheLeadingInteger) {
  const std::tuple<const char*, bool, int> table[] = {
      {"no precision", false, 0}, {"0", true, 0}, {"3", true, 3}, {"", true, 0}, {"2x", true, 2}, {"x", true, 0}};
  for (const auto& [text, apply, precision] : table) {
    const auto p = curvedialogs::PrecisionFromCell(QString::fromLatin1(text));
    EXPECT_EQ(apply, p.apply) << text;
    EXPECT_EQ(precision, p.precision) << text;
  }
}

} // namespace
