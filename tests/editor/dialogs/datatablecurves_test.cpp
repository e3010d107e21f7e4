// The data table column dialog on its own: the rows it shows, its check and
// the records an OK builds.
#include "editor/dialogs/DataTableCurves.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using Columns = TDataTableCurves::CurveRecords;

// Runs the column dialog directly on a list of records, without a main window. Open gives the
// dialog the list and the standard values and shows it; a test then edits the grid through Data1
// and calls the button handlers. OK writes new records into the same list. Questions and messages
// go to the scripted prompter, which is installed for the length of each test.
class DataTableCurvesTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    platform::SetPrompter(&prompter);
  }
  void TearDown() override {
    // The dialog goes first, while the prompter it may ask is still installed.
    dialog.reset();
    platform::SetPrompter(nullptr);
    MorwickTest::TearDown();
  }
  TDataTableCurves& Open(Columns& list) {
    dialog = std::make_unique<TDataTableCurves>();
    // The list is handed over before show, so that the rows are there once Open returns.
    dialog->SetCurves(&list, {{"HKLA", "Hook Load"}, {"ROPA", "Rate of Penetration"}});
    dialog->show();
    QCoreApplication::processEvents();
    return *dialog;
  }
  platform::ScriptedPrompter prompter;
  std::unique_ptr<TDataTableCurves> dialog;
};

TEST_F(DataTableCurvesTest, ShowsEachColumnAndOkRebuildsThemInRowOrder) {
  Columns list;
  auto a = std::make_unique<editor::ScreenCurve>();
  // An id that matches no row position, so the renumbering on OK can be seen.
  a->id = 9;
  a->CurveTitle = "Hook load";
  a->standardvalue = "Hook Load";
  a->ApplyPrecision = true;
  a->Precision = 2;
  a->Color = 0x123456;  // not a data table column's field: not kept
  auto b = std::make_unique<editor::ScreenCurve>();
  b->CurveTitle = "ROP";
  b->standardvalue = "Rate of Penetration";
  list.push_back(std::move(a));
  list.push_back(std::move(b));

  TDataTableCurves& d = Open(list);
  EXPECT_FALSE(d.Cancelled);
  auto& g = *d.Data1;
  ASSERT_EQ(2, g.rowCount());
  EXPECT_EQ(QStringLiteral("1"), g.item(0, g.Column("idcol"))->text());
  EXPECT_EQ(QStringLiteral("2"), g.Text(0, "txtPrecision"));
  // A record without ApplyPrecision shows this text instead of its Precision number.
  EXPECT_EQ(QStringLiteral("no precision"), g.Text(1, "txtPrecision"));
  EXPECT_EQ((QStringList{"Hook Load", "Rate of Penetration"}), g.Lines("StandardValueCol"));

  g.SetText(1, "TitleCol", QString(260, QChar(0x00E9)));  // longer than a title holds
  // Moving row 1 up puts the ROP column, now with the long title, before the hook load column.
  g.SelectRow(1);
  d.btnUpClick();
  d.btnOkClick();
  EXPECT_FALSE(d.Cancelled);
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(1, list[0]->id);
  // The limit counts characters, not bytes: 250 of the 260 are kept, although each takes two bytes
  // in UTF-8.
  EXPECT_EQ(QString(250, QChar(0x00E9)).toStdString(), list[0]->CurveTitle);
  EXPECT_FALSE(list[0]->ApplyPrecision);
  EXPECT_EQ(2, list[1]->id);
  EXPECT_EQ("Hook load", list[1]->CurveTitle);
  EXPECT_TRUE(list[1]->ApplyPrecision);
  EXPECT_EQ(2, list[1]->Precision);
  // OK builds new records from the cells, so a field with no column here falls back to 0.
  EXPECT_EQ(0, list[1]->Color);
}

TEST_F(DataTableCurvesTest, EveryRowNeedsATitleAndAStandardValue) {
  const std::tuple<const char*, const char*, const char*, bool> table[] = {
      {"both", "T", "Hook Load", true},
      {"no title", "", "Hook Load", false},
      {"no standard value", "T", "", false},
      {"neither", "", "", false},
  };
  for (const auto& [what, title, value, valid] : table) {
    SCOPED_TRACE(what);
    Columns list;
    TDataTableCurves& d = Open(list);
    // An empty table is valid, so the user can take away all columns.
    EXPECT_TRUE(d.ValidateMe());  // no rows
    d.btnAddClick();
    d.btnAddClick();
    // Row 0 is made complete, so the verdict depends on row 1 and the check has to look past the
    // first row.
    d.Data1->SetText(0, "TitleCol", QStringLiteral("first"));
    d.Data1->SetText(0, "StandardValueCol", QStringLiteral("Hook Load"));
    d.Data1->SetText(1, "TitleCol", QString::fromLatin1(title));
    d.Data1->SetText(1, "StandardValueCol", QString::fromLatin1(value));
    EXPECT_EQ(valid, d.ValidateMe());
  }
}

TEST_F(DataTableCurvesTest, DeleteAsksAndAnEmptyListStaysEmpty) {
  Columns list;
  TDataTableCurves& d = Open(list);
  d.btnDeleteClick();  // no rows: no question
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  d.btnAddClick();
  d.Data1->SelectRow(0);
  // The answer must be queued before the click, because the question is asked during the call.
  prompter.PushAnswer(platform::mbYes);
  d.btnDeleteClick();
  EXPECT_EQ(0, d.Data1->rowCount());
  // One message in all, so the first Delete, on an empty grid, asked nothing.
  EXPECT_EQ(QStringList{QStringLiteral("Are you Sure You Want to Delete Selected Rows?")},
            prompter.MessageTexts());
  d.btnOkClick();
  EXPECT_FALSE(d.Cancelled);
  EXPECT_TRUE(list.empty());
}

} // namespace
