/*
 * Drives the curve editing dialog the way a user would and checks what reaches the caller's
 * records. A test builds a vector of CurveObj, passes its address to SetCurves, shows the dialog,
 * edits cells by row and column, then presses OK, Cancel or Esc. The vector is the shared state:
 * accepted edits are written into it, while a refused or cancelled dialog must leave it as it was.
 * Copies taken beforehand are compared field by field through Same to prove that.
 */
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/FrmEditCurves.h"

#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>

using viewer::CurveObj;
using C = TfrmEdit_Curves;

namespace {

// The only keys that have a user value here. A record with another key, such as GONE or an empty
// one, takes the dialog's path for an unmatched standard value.
std::vector<localdb::StandardValue_Struct> CurveValues() {
  return {{QStringLiteral("ROP"), QStringLiteral("Rate of penetration")},
          {QStringLiteral("WOB"), QStringLiteral("Weight on bit")}};
}

// Fields not set here keep CurveObj's defaults, and several tests lean on them: no precision,
// histogram off, and a curve style that a hashed neighbour accepts.
CurveObj Curve(int id, const char* sv, float min, float max) {
  CurveObj c;
  c.id = id;
  c.standardvalue = QString::fromLatin1(sv);
  c.CurveTitle = QStringLiteral("Curve %1").arg(id);
  c.min = min;
  c.max = max;
  c.Color = 255;
  c.LineThickness = 2;
  c.Unit = QStringLiteral("m/h");
  return c;
}

// Floats are compared exactly, since an untouched value has to survive the trip through its cell
// unchanged. A field missing from this list could be lost by the dialog without a test noticing.
bool Same(const CurveObj& a, const CurveObj& b) {
  return a.id == b.id && a.standardvalue == b.standardvalue && a.min == b.min && a.max == b.max &&
         a.Color == b.Color && a.LineThickness == b.LineThickness && a.CurveTitle == b.CurveTitle &&
         a.HideCurve == b.HideCurve && a.Unit == b.Unit && a.AutomaticUnit == b.AutomaticUnit &&
         a.ApplyPrecision == b.ApplyPrecision && a.Precision == b.Precision &&
         a.XHistogramInterval == b.XHistogramInterval && a.YHistogramInterval == b.YHistogramInterval &&
         a.IsHistogram == b.IsHistogram && a.IsReversed == b.IsReversed && a.HideValues == b.HideValues &&
         a.HideQuarterValues == b.HideQuarterValues && a.CurveType == b.CurveType &&
         a.Curve_Style == b.Curve_Style && a.Hashering_Style == b.Hashering_Style &&
         a.Hashering_Color == b.Hashering_Color && a.TextDistance == b.TextDistance;
}

} // namespace

class EditCurvesTest : public MorwickTest {
protected:
  platform::ScriptedPrompter prompter;
  // Declared after prompter because it takes that member's address: members are destroyed in
  // reverse order, so the prompter outlives its registration.
  platform::ScopedPrompter scoped{&prompter};
};

TEST_F(EditCurvesTest, OkAtOnceKeepsEveryRecordAndRowsFollowListOrder) {
  // Ids not in list order: row i still edits Curves[i].
  std::vector<CurveObj> curves{Curve(7, "ROP", 0, 100), Curve(3, "WOB", -5, 5)};
  // The second record gets values away from the defaults, so a field the dialog drops or resets on
  // OK shows up in Same.
  curves[1].ApplyPrecision = true;
  curves[1].Precision = 3;
  curves[1].Hashering_Style = 6;  // Cross
  curves[1].IsHistogram = true;
  curves[1].XHistogramInterval = 4;
  curves[1].YHistogramInterval = 9;
  const auto before = curves;
  C dlg;
  dlg.SetCurves(&curves, CurveValues(), false);
  dlg.show();
  // The cell shows the row's place in the list, counted from 1, and not the record's id, which is
  // 7.
  EXPECT_EQ(dlg.CellText(0, C::IdCol), QStringLiteral("1"));
  EXPECT_EQ(dlg.CellText(0, C::StandardValueCol), QStringLiteral("Rate of penetration"));
  EXPECT_EQ(dlg.CellText(0, C::txtPrecision), QStringLiteral("no precision"));
  EXPECT_EQ(dlg.CellText(1, C::txtPrecision), QStringLiteral("3"));
  EXPECT_EQ(dlg.CellText(1, C::txtHasheringStyle), QStringLiteral("Cross"));
  dlg.btnOk->click();
  EXPECT_FALSE(dlg.Cancelled);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_TRUE(Same(curves[0], before[0]));
  EXPECT_TRUE(Same(curves[1], before[1]));

  // A second dialog on the same vector checks that edits land by row: the new title goes to id 7
  // in row 0, although id 3 is the smaller.
  C again;
  again.SetCurves(&curves, CurveValues(), false);
  again.show();
  again.SetCellText(0, C::TitleCol, QStringLiteral("Renamed"));
  again.SetCellText(1, C::txtHasheringStyle, QStringLiteral("Horizontal"));
  again.btnOk->click();
  EXPECT_EQ(curves[0].CurveTitle, QStringLiteral("Renamed"));
  EXPECT_EQ(curves[0].id, 7);
  EXPECT_EQ(curves[1].Hashering_Style, 2);
}

TEST_F(EditCurvesTest, ValidationTable) {
  struct Case {
    const char* name;
    bool logarithmic;
    std::vector<CurveObj> curves;
    // Null means OK is pressed on the records as loaded.
    std::function<void(C&)> edit;
    bool accepted;
  };
  // The lambda captures by copy because row and s are gone once style returns.
  auto style = [](int row, const char* s) {
    return [=](C& d) { d.SetCellText(row, C::txtCurveStyle, QString::fromLatin1(s)); };
  };
  auto two = [] { return std::vector<CurveObj>{Curve(1, "ROP", 0, 10), Curve(2, "WOB", 0, 10)}; };
  // Limits are tested from both sides: 5 to 5 passes and 10 to 5 fails. On a logarithmic track two
  // curves of 0 to 10 pass, a second curve of 1 to 20 is refused, and one of -5 to 0 passes.
  const Case cases[] = {
      {"min equals max", false, {Curve(1, "ROP", 5, 5)}, nullptr, true},
      {"min above max", false, {Curve(1, "ROP", 10, 5)}, nullptr, false},
      {"empty title", false, {Curve(1, "ROP", 0, 1)}, [](C& d) { d.SetCellText(0, C::TitleCol, ""); }, false},
      {"blank title", false, {Curve(1, "ROP", 0, 1)}, [](C& d) { d.SetCellText(0, C::TitleCol, " "); }, true},
      {"empty colour", false, {Curve(1, "ROP", 0, 1)}, [](C& d) { d.SetCellText(0, C::ColorCol, ""); }, false},
      {"min not a number", false, {Curve(1, "ROP", 0, 1)}, [](C& d) { d.SetCellText(0, C::MinCol, "abc"); }, false},
      {"no standard value", false, {Curve(1, "", 0, 1)}, nullptr, false},
      {"stored key without user value", false, {Curve(1, "GONE", 0, 1)}, nullptr, true},
      {"log, same scales", true, two(), nullptr, true},
      {"log, second max above 0", true, {Curve(1, "ROP", 0, 10), Curve(2, "WOB", 1, 20)}, nullptr, false},
      {"log, second max 0", true, {Curve(1, "ROP", 0, 10), Curve(2, "WOB", -5, 0)}, nullptr, true},
      {"hash next on first, second solid", false, two(), style(0, "Hash with next curve"), true},
      {"hash next on first, second dash", false, two(),
       [](C& d) {
         d.SetCellText(0, C::txtCurveStyle, "Hash with next curve");
         // The only difference from the accepted case above, so the refusal must come from the
         // second row's style.
         d.SetCellText(1, C::txtCurveStyle, "Dash");
       },
       false},
      {"hash next on a single row", false, {Curve(1, "ROP", 0, 1)}, style(0, "Hash with next curve"), false},
      {"hash next on the second row", false, two(), style(1, "Hash with next curve"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CurveObj> curves = c.curves;
    const auto before = curves;
    C dlg;
    dlg.SetCurves(&curves, CurveValues(), c.logarithmic);
    dlg.show();
    // Calling an empty std::function would throw.
    if (c.edit)
      c.edit(dlg);
    // Cleared after the edits, so the list checked below holds only what OK raised.
    prompter.Clear();
    dlg.btnOk->click();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(prompter.MessageTexts(),
                QStringList{QStringLiteral("Please, Make sure that you Enter Valid Data....")});
      EXPECT_TRUE(dlg.isVisible());
      // Validation has to finish before anything is written: in the dash case row 0 was edited
      // too, and its record must still be the old one.
      for (size_t i = 0; i < curves.size(); ++i)
        EXPECT_TRUE(Same(curves[i], before[i]));
    }
  }
}

TEST_F(EditCurvesTest, StoredKeyIsShownAndKept) {
  std::vector<CurveObj> curves{Curve(1, "GONE", 0, 1)};
  C dlg;
  dlg.SetCurves(&curves, CurveValues(), false);
  dlg.show();
  // With no user value to show, the cell falls back to the key itself, and saving another cell's
  // edit must not blank it.
  EXPECT_EQ(dlg.CellText(0, C::StandardValueCol), QStringLiteral("GONE"));
  dlg.SetCellText(0, C::MaximumCol, QStringLiteral("9"));
  dlg.btnOk->click();
  EXPECT_EQ(curves[0].standardvalue, QStringLiteral("GONE"));
  EXPECT_EQ(curves[0].max, 9.0f);
}

TEST_F(EditCurvesTest, WrittenFieldsFollowTheirRules) {
  std::vector<CurveObj> curves{Curve(1, "ROP", 0, 1)};
  curves[0].AutomaticUnit = true;
  C dlg;
  dlg.SetCurves(&curves, CurveValues(), false);
  dlg.show();
  // The record holds the unit m/h, but with AutomaticUnit on the cell is empty, and OK stores that
  // empty text.
  EXPECT_EQ(dlg.CellText(0, C::UnitCol), QString());
  EXPECT_EQ(dlg.CellText(0, C::txtHistogramInterval), QStringLiteral("0"));
  // Longer than the 250 characters a title keeps, so OK cuts it and does not refuse it.
  dlg.SetCellText(0, C::TitleCol, QString(300, QLatin1Char('t')));
  dlg.SetCellText(0, C::txtHistogramInterval, QStringLiteral("12"));  // histogram off: stays 0
  // One cell feeds two fields: a number sets Precision and also turns ApplyPrecision on.
  dlg.SetCellText(0, C::txtPrecision, QStringLiteral("2"));
  dlg.SetCellText(0, C::txtHasheringStyle, QStringLiteral("Diag Cross"));
  dlg.SetCellText(0, C::txtCurveShowAs, QStringLiteral("Number"));
  dlg.SetCellChecked(0, C::chkReversed, true);
  dlg.btnOk->click();
  const CurveObj& c = curves[0];
  EXPECT_EQ(c.CurveTitle.size(), 250);
  EXPECT_EQ(c.XHistogramInterval, 0);
  EXPECT_TRUE(c.ApplyPrecision);
  EXPECT_EQ(c.Precision, 2);
  EXPECT_EQ(c.Hashering_Style, 7);
  EXPECT_EQ(c.CurveType, 2);
  EXPECT_TRUE(c.IsReversed);
  EXPECT_EQ(c.Unit, QString());
}

TEST_F(EditCurvesTest, CancelAndEscLeaveRecordsUnchanged) {
  for (bool esc : {false, true}) {
    std::vector<CurveObj> curves{Curve(1, "ROP", 0, 1)};
    const auto before = curves;
    C dlg;
    dlg.SetCurves(&curves, CurveValues(), false);
    dlg.show();
    dlg.SetCellText(0, C::TitleCol, QStringLiteral("changed"));
    if (esc)
      {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      // sendEvent delivers the key directly to the dialog before returning, so neither keyboard
      // focus nor an event loop is needed.
      QApplication::sendEvent(&dlg, &esc);
    }
    else
      dlg.btnCancel->click();
    EXPECT_TRUE(dlg.Cancelled);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(Same(curves[0], before[0]));
  }
  // List index and stored code are separate numberings, so code 6 must come back as 6 after
  // passing through its index.
  EXPECT_EQ(C::HasherCodeOfIndex(C::HasherIndexOfCode(6)), 6);
  EXPECT_EQ(C::HasherCodeOfIndex(0), 0);
}
