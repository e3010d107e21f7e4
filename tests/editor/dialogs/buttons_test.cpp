// The "Curves" buttons of the graph and data table pages on a real main
// window: the dialog's result reaches the record, the designer controls,
// the page items and the saved file the viewer reads.
#include "editor/windows/SelvaneFixture.h"

#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/dialogs/CurveButtons.h"
#include "editor/dialogs/DataTableCurves.h"
#include "editor/dialogs/GraphCurves.h"
#include "editor/windows/InspectorFrame.h"
#include "support/Pixels.h"
#include "viewer/document/ScreenReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using editor::ScreenObject;

// Plays the user on the two curve dialogs and checks where their result ends up: record, header
// and track controls, inspector page and saved XML. A test places an object, makes it the shown
// one, installs a Script and then calls a button handler. The dialog has been opened, acted on and
// closed inside that call, so the checks can follow directly. The dialog runner is shared by the
// whole process, so it is reset after each test. Later scripts in a test start from the records
// the earlier ones left.
class CurveButtonsTest : public SelvaneTest {
protected:
  void TearDown() override {
    // The runner captured this fixture and the test's script, so it must be gone before the
    // fixture is; a later dialog would otherwise call into a destroyed object. With no runner set,
    // the buttons run the dialog modally, which the Enter test relies on.
    curvedialogs::SetDialogRunner(nullptr);
    SelvaneTest::TearDown();
  }
  // The scripted user: shows the dialog, acts on it and closes it.
  template <class Dialog>
  void Script(std::function<void(Dialog&)> act) {
    // act is captured by value because Script returns long before the button opens the dialog and
    // runs it.
    curvedialogs::SetDialogRunner([this, act](QDialog& d) {
      d.show();
      QCoreApplication::processEvents();
      // A button that opens the other dialog class fails here. ASSERT leaves only this lambda, so
      // act is skipped, shown stays as it was, and the test goes on to its own checks.
      auto* dialog = qobject_cast<Dialog*>(&d);
      ASSERT_TRUE(dialog);
      ++shown;
      act(*dialog);
      // An OK refused by the dialog's check leaves it visible. Closing it as a cancel lets the
      // button handler return with the records untouched.
      if (d.isVisible())  // the script left it open: the user cancels
        d.reject();
    });
  }
  // A graph scroll with one graph of type in it, selected.
  ScreenObject* Graph(const char* caption) {
    // The graph goes into a scroll box, not straight on the surface: it is dropped on the scroll's
    // own designer control and then read back as the scroll's last child.
    Drop(&Surface(), {30, 40}, "  ScrollBox");
    ScreenObject* gs = Find("graph_scroll1");
    EXPECT_TRUE(gs);
    Drop(gs->DesignerControl, {5, 5}, caption);
    ScreenObject* g = gs->Children.empty() ? nullptr : gs->Children.back();
    EXPECT_TRUE(g);
    // The button handlers take no argument, so the graph has to be the object shown in the
    // inspector before a test calls one of them.
    main->ShowObjectProperties(g);
    return g;
  }
  // Adds a row that passes the dialog's check and returns its index, so a test can go on changing
  // cells of that row.
  static int Row(curvedialogs::TCurveGrid& g, const char* title, const char* value, int color) {
    // New rows go to the end, so the count before the add is the new row's index.
    const int row = g.rowCount();
    // The dialog's own Add also fills in the starting values, such as Min 0 and Max 100; tests
    // that set no scale depend on them.
    if (auto* d = qobject_cast<TGraph_Curves*>(g.parentWidget()))
      d->btnAddClick();
    else
      g.AddRow();
    g.SetText(row, "TitleCol", QString::fromLatin1(title));
    g.SetText(row, "StandardValueCol", QString::fromLatin1(value));
    // Only a depth graph has to have a depth value. It is set for both kinds so that the same
    // helper serves both pages.
    g.SetText(row, "DepthValueCol", QStringLiteral("Hole Depth"));
    g.SetColor(row, "ColorCol", color);
    g.SetText(row, "UnitCol", QStringLiteral("t"));
    return row;
  }
  // Page items are compared as text: a count reads "3", a tick "true" or "false".
  QString PageItem(int type, const char* item) {
    return main->Inspector->Item(type, QString::fromLatin1(item));
  }

  // Raised by each scripted dialog before its script acts, so a test can tell that a button opened
  // exactly one.
  int shown = 0;
};

// Three dialogs run on the same graph: an OK, a Cancel that must change nothing, and an OK that
// takes logarithmic away again.
TEST_F(CurveButtonsTest, OkOnATimeGraphShowsTheCurvesInTheHeaderTrackAndPage) {
  Start();
  ScreenObject* g = Graph("  Time Based Graph");
  ASSERT_TRUE(g && g->type == editor::otTimeGraph);
  Script<TGraph_Curves>([](TGraph_Curves& d) {
    EXPECT_FALSE(d.IsDepthGraph);
    EXPECT_TRUE(d.Data1->Lines("StandardValueCol").contains(QStringLiteral("Weight on Bit")));
    Row(*d.Data1, "Hook load", "Hook Load", 0x0000FF);
    Row(*d.Data1, "WOB", "Weight on Bit", 0x00FF00);
    Row(*d.Data1, "RPM", "Rotary Speed", 0xFF0000);
    // A logarithmic graph wants one common scale for its rows. Ticking the box lifts a Min below
    // 0.1 to 0.1, so a Min of 1 gets through unchanged.
    for (int r = 0; r < 3; ++r) {
      d.Data1->SetNumber(r, "MinCol", 1);
      d.Data1->SetNumber(r, "MaximumCol", 1000);
    }
    d.chkLogarithmic->setChecked(true);
    d.btnOkClick();
  });
  // Cleared after the drops, so that a true value further down can only come from the dialog's OK.
  Surface().Modified = false;
  main->txtCurvesButtonClick();
  EXPECT_EQ(1, shown);
  ASSERT_EQ(3u, g->Curves.size());
  // The count is a field of its own beside the vector, so both are checked after an OK.
  EXPECT_EQ(3, g->CurveCount);
  EXPECT_TRUE(g->logarithmic);
  auto* header = qobject_cast<TGraphicControl1*>(g->HeaderControl);
  ASSERT_EQ(3, header->Lines.size());
  // The header shows title and unit: "Hook load [ t ]".
  EXPECT_EQ(QStringLiteral("Hook load [ t ]"), header->Lines[0]->HeaderText);
  EXPECT_TRUE(header->Lines[1]->HeaderText.startsWith(QStringLiteral("WOB ")));
  EXPECT_TRUE(header->Lines[2]->HeaderText.startsWith(QStringLiteral("RPM ")));
  EXPECT_EQ(0x00FF00, header->Lines[1]->Color);
  // Ids are numbered from 1 in row order, so the third row carries 3.
  EXPECT_EQ(3, header->Lines[2]->id);
  EXPECT_TRUE(header->Logarithmic);
  auto* track = qobject_cast<TGraphicControl2*>(g->DesignerControl);
  EXPECT_TRUE(track->Logarithmic());
  EXPECT_EQ(QStringLiteral("3"), PageItem(editor::otTimeGraph, "txtTimeGraphCurvesCount"));
  EXPECT_EQ(QStringLiteral("true"), PageItem(editor::otTimeGraph, "chkTimeGraphLogarithmic"));
  EXPECT_TRUE(Surface().Modified);

  // Cancel after changes: record, header, track and page stay as they were.
  Script<TGraph_Curves>([](TGraph_Curves& d) {
    EXPECT_EQ(3, d.Data1->rowCount());
    EXPECT_TRUE(d.chkLogarithmic->isChecked());
    // These edits touch only the grid and the check box. Records are written by OK alone, so the
    // Cancel below throws them away.
    d.Data1->DeleteRow(0);
    d.chkLogarithmic->setChecked(false);
    d.btnCancelClick();
  });
  // Cleared again, since the first OK set it and this run has to show that a Cancel does not.
  Surface().Modified = false;
  main->txtCurvesButtonClick();
  EXPECT_EQ(2, shown);
  EXPECT_EQ(3u, g->Curves.size());
  EXPECT_TRUE(g->logarithmic);
  EXPECT_EQ(3, header->Lines.size());
  EXPECT_TRUE(track->Logarithmic());
  EXPECT_EQ(QStringLiteral("3"), PageItem(editor::otTimeGraph, "txtTimeGraphCurvesCount"));
  EXPECT_FALSE(Surface().Modified);

  // OK without logarithmic: the track gets a linear range of 0 to 0.
  Script<TGraph_Curves>([](TGraph_Curves& d) {
    d.chkLogarithmic->setChecked(false);
    d.btnOkClick();
  });
  main->txtCurvesButtonClick();
  EXPECT_FALSE(g->logarithmic);
  EXPECT_FALSE(track->Logarithmic());
  EXPECT_FALSE(header->Logarithmic);
  EXPECT_EQ(QStringLiteral("false"), PageItem(editor::otTimeGraph, "chkTimeGraphLogarithmic"));
}

// One handler serves both graph pages; the type of the shown object decides whether the dialog
// opens as a depth graph and which page gets the count.
TEST_F(CurveButtonsTest, TheSameButtonServesTheDepthGraphPage) {
  Start();
  ScreenObject* g = Graph("  Depth Based Graph");
  ASSERT_TRUE(g && g->type == editor::otDepthGraph);
  Script<TGraph_Curves>([](TGraph_Curves& d) {
    EXPECT_TRUE(d.IsDepthGraph);
    EXPECT_TRUE(d.Data1->Lines("DepthValueCol").contains(QStringLiteral("Lagged Depth")));
    Row(*d.Data1, "Gamma", "Hook Load", 0x0000FF);
    // Keeps a picture of the dialog for a person to look at; no check depends on it.
    pixels::SaveArtefact(d.grab().toImage(), QStringLiteral("graph_curves_dialog_depth"));
    d.btnOkClick();
  });
  main->txtCurvesButtonClick();
  ASSERT_EQ(1u, g->Curves.size());
  // The record keeps the text shown in the grid, here the value Row put in. The code for it
  // appears only in the saved file.
  EXPECT_EQ("Hole Depth", g->Curves[0]->Depthstandardvalue);
  EXPECT_EQ(1, qobject_cast<TGraphicControl1*>(g->HeaderControl)->Lines.size());
  EXPECT_EQ(QStringLiteral("1"), PageItem(editor::otDepthGraph, "txtDepthGraphCurvesCount"));
  EXPECT_EQ(QStringLiteral("false"), PageItem(editor::otDepthGraph, "chkDepthGraphLogarithmic"));
  EXPECT_NE(QStringLiteral("1"), PageItem(editor::otTimeGraph, "txtTimeGraphCurvesCount"));  // not the time page
}

// OK rebuilds the preview grid's columns from new records, and Cancel rebuilds them from the old
// ones.
TEST_F(CurveButtonsTest, TheColumnButtonRebuildsThePreviewGridEitherWay) {
  Start();
  Drop(&Surface(), {30, 40}, "  Data Table");
  ScreenObject* t = nullptr;
  // The new table is looked up by its type; the test places only one, so the match is unique.
  for (const auto& r : main->Model.ScreenObjects)
    if (r->type == editor::otDataTable)
      t = r.get();
  ASSERT_TRUE(t);
  main->ShowObjectProperties(t);
  auto* grid = qobject_cast<TNextGrid*>(t->DesignerControl);
  ASSERT_TRUE(grid);
  // Reads the grid anew at each call, so the same lambda serves before and after a rebuild.
  auto captions = [&] {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
      out << grid->horizontalHeaderItem(c)->text();
    return out;
  };

  Script<TDataTableCurves>([](TDataTableCurves& d) {
    EXPECT_EQ(0, d.Data1->rowCount());
    EXPECT_EQ(QStringLiteral("Data Table Curves"), d.windowTitle());
    EXPECT_EQ(QSize(534, 264), d.size());
    for (const char* title : {"Bit depth", "ROP", "Torque"}) {
      d.btnAddClick();
      const int row = d.Data1->rowCount() - 1;
      d.Data1->SetText(row, "TitleCol", QString::fromLatin1(title));
      d.Data1->SetText(row, "StandardValueCol", QStringLiteral("Hook Load"));
    }
    // Rows are still in the order they were added: ROP is row 1 and Torque row 2, while row 0
    // keeps the precision cell as Add left it.
    d.Data1->SetText(1, "txtPrecision", QStringLiteral("no precision"));
    d.Data1->SetText(2, "txtPrecision", QStringLiteral("3"));
    // Up works on the selected row. Torque moves from row 2 to row 1 and takes its precision of 3
    // along, and ROP becomes the last row.
    d.Data1->SelectRow(2);
    d.btnUpClick();  // Torque before ROP
    d.btnOkClick();
  });
  main->btnDataTableCurvesButtonClick();
  ASSERT_EQ(3u, t->Curves.size());
  EXPECT_EQ(3, t->CurveCount);
  EXPECT_EQ("Torque", t->Curves[1]->CurveTitle);
  // Ids are given out again by OK: Torque was added third but now stands second, so it gets 2.
  EXPECT_EQ(2, t->Curves[1]->id);
  EXPECT_EQ(3, t->Curves[2]->id);
  // A precision never chosen becomes precision 0.
  EXPECT_TRUE(t->Curves[0]->ApplyPrecision);
  EXPECT_EQ(0, t->Curves[0]->Precision);
  EXPECT_TRUE(t->Curves[1]->ApplyPrecision);
  EXPECT_EQ(3, t->Curves[1]->Precision);
  EXPECT_FALSE(t->Curves[2]->ApplyPrecision);
  EXPECT_EQ(QStringLiteral("3"), PageItem(editor::otDataTable, "txtDataTableCurvesCount"));
  EXPECT_EQ((QStringList{"Bit depth", "Torque", "ROP"}), captions());
  EXPECT_EQ(Qt::AlignCenter, grid->horizontalHeaderItem(0)->textAlignment());

  // Cancel: the record and the count stay; the grid is laid out again from them.
  grid->setColumnCount(0);
  Script<TDataTableCurves>([](TDataTableCurves& d) {
    EXPECT_EQ(QStringLiteral("no precision"), d.Data1->Text(2, "txtPrecision"));
    d.Data1->DeleteRow(0);
    // The key goes to the dialog itself, which must treat Esc as its Cancel button and set
    // Cancelled.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&d, &esc);
    EXPECT_TRUE(d.Cancelled);
  });
  main->btnDataTableCurvesButtonClick();
  EXPECT_EQ(3u, t->Curves.size());
  EXPECT_EQ((QStringList{"Bit depth", "Torque", "ROP"}), captions());

  // A row without a standard value keeps the dialog open with its message.
  Script<TDataTableCurves>([this](TDataTableCurves& d) {
    d.btnAddClick();
    // The dialog loaded three records as rows 0 to 2, so the added row is row 3. It gets a title
    // but no standard value.
    d.Data1->SetText(3, "TitleCol", QStringLiteral("no value"));
    d.btnOkClick();
    // The refused OK leaves the dialog open; Script's runner then rejects it, so the handler
    // returns and the three records stay.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(4, d.Data1->rowCount());
    // The whole list: without the message there is no last one to read.
    EXPECT_EQ(QStringList{QStringLiteral("Please, Make sure that you Enter Valid Data....")},
              prompter.MessageTexts());
  });
  main->btnDataTableCurvesButtonClick();
  EXPECT_EQ(3u, t->Curves.size());
}

// No Script here: the handler runs the dialog's own modal loop and does not return until the
// dialog closes, so the user's actions have to come from a timer inside that loop.
TEST_F(CurveButtonsTest, TheRealModalDialogTakesEnterAsOk) {
  Start();
  ScreenObject* g = Graph("  Time Based Graph");
  ASSERT_TRUE(g);
  bool seen = false;
  // Acts once the dialog runs modally (its start may run pending events).
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TGraph_Curves*>(QApplication::activeModalWidget());
    // The timer can fire before the dialog is modal, and again after the script has acted. Without
    // the second test another row would be added.
    if (!d || seen)
      return;
    seen = true;
    Row(*d->Data1, "Hook load", "Hook Load", 0x0000FF);
    // Sent to the dialog and not to a button, so OK has to be what Return means for the dialog as
    // a whole.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(d, &enter);
  });
  // Started before the handler is called, because that call blocks until the dialog is closed.
  poll.start(10);
  main->txtCurvesButtonClick();
  poll.stop();
  EXPECT_TRUE(seen);
  ASSERT_EQ(1u, g->Curves.size());
  EXPECT_EQ("Hook load", g->Curves[0]->CurveTitle);
}

// Follows edited curves the whole way: dialog, editor records, XML file, and the viewer's own
// reader and types.
TEST_F(CurveButtonsTest, TheSavedScreenCarriesTheEditedCurvesIntoTheViewer) {
  Start();
  ScreenObject* g = Graph("  Depth Based Graph");
  Script<TGraph_Curves>([](TGraph_Curves& d) {
    const int r = Row(*d.Data1, "Hook load", "Hook Load", 0x0000FF);
    d.Data1->SetNumber(r, "MinCol", 10);
    d.Data1->SetNumber(r, "MaximumCol", 500.5);
    d.Data1->SetText(r, "txtPrecision", QStringLiteral("2"));
    // The list leaves out one stored brush style, so position 5 is stored as 6; the reader's value
    // is checked against that. The curve style below is stored as its position, 2 as 2.
    d.Data1->SetPosition(r, "txtHasheringStyle", 5);
    d.Data1->SetPosition(r, "txtCurveStyle", 2);
    // Replaces the "Hole Depth" that Row filled in, so the file must show the chosen value.
    d.Data1->SetText(r, "DepthValueCol", QStringLiteral("Bit Depth"));
    // This row keeps Add's 0 to 100 beside the first row's 10 to 500.5, which is allowed because
    // the graph is not logarithmic.
    Row(*d.Data1, "WOB", "Weight on Bit", 0x00FF00);
    d.btnOkClick();
  });
  main->txtCurvesButtonClick();
  Drop(&Surface(), {500, 40}, "  Data Table");
  ScreenObject* t = nullptr;
  for (const auto& r : main->Model.ScreenObjects)
    if (r->type == editor::otDataTable)
      t = r.get();
  ASSERT_TRUE(g && t);
  main->ShowObjectProperties(t);
  Script<TDataTableCurves>([](TDataTableCurves& d) {
    d.btnAddClick();
    d.Data1->SetText(0, "TitleCol", QStringLiteral("Pit volume"));
    d.Data1->SetText(0, "StandardValueCol", QStringLiteral("Weight on Bit"));
    d.Data1->SetText(0, "txtPrecision", QStringLiteral("1"));
    d.btnOkClick();
  });
  main->btnDataTableCurvesButtonClick();

  const QString path = TempPath(QStringLiteral("curves.xml"));
  // Queued ahead, since Save As asks for its path during the call.
  prompter.PushPath(path);
  ASSERT_TRUE(main->btnSaveAsClick());
  viewer::ScreenObjectList read;
  ASSERT_NO_THROW(HelperAppManager::ReadScreenXml(path, read));
  const viewer::ScreenObject* graph = nullptr;
  const viewer::ScreenObject* table = nullptr;
  for (const auto& r : read) {
    if (r->type == editor::otDepthGraph)
      graph = r.get();
    if (r->type == editor::otDataTable)
      table = r.get();
  }
  ASSERT_TRUE(graph && table);
  ASSERT_EQ(2u, graph->Curves.size());
  const viewer::CurveObj& c = graph->Curves[0];
  EXPECT_EQ(1, c.id);
  EXPECT_EQ(QStringLiteral("Hook load"), c.CurveTitle);
  // The file holds the code of a standard value, not the text picked in the grid: "Hook Load" is
  // written as HKLA and "Bit Depth" as DEPBTMEAS.
  EXPECT_EQ(QStringLiteral("HKLA"), c.standardvalue);
  EXPECT_EQ(QStringLiteral("DEPBTMEAS"), c.Depthstandardvalue);
  EXPECT_FLOAT_EQ(10.0f, c.min);
  EXPECT_FLOAT_EQ(500.5f, c.max);
  EXPECT_EQ(0x0000FF, c.Color);
  EXPECT_TRUE(c.ApplyPrecision);
  EXPECT_EQ(2, c.Precision);
  EXPECT_EQ(6, c.Hashering_Style);
  EXPECT_EQ(2, c.Curve_Style);
  EXPECT_EQ(QStringLiteral("t"), c.Unit);
  // A curve that is no histogram is saved with an interval of -1.
  EXPECT_EQ(-1, c.XHistogramInterval);
  EXPECT_EQ(QStringLiteral("WOBA"), graph->Curves[1].standardvalue);
  EXPECT_EQ(2, graph->Curves[1].id);
  ASSERT_EQ(1u, table->Curves.size());
  EXPECT_EQ(QStringLiteral("Pit volume"), table->Curves[0].CurveTitle);
  EXPECT_EQ(QStringLiteral("WOBA"), table->Curves[0].standardvalue);
  EXPECT_TRUE(table->Curves[0].ApplyPrecision);
  EXPECT_EQ(1, table->Curves[0].Precision);
}

} // namespace

namespace {

// The inspector's own "..." items open the dialogs.
TEST_F(CurveButtonsTest, TheInspectorsButtonItemsOpenTheDialogs) {
  Start();
  ScreenObject* g = Graph("  Time Based Graph");
  ASSERT_TRUE(g);
  Script<TGraph_Curves>([](TGraph_Curves& d) {
    Row(*d.Data1, "Hook load", "Hook Load", 0x0000FF);
    d.btnOkClick();
  });
  // Goes through the inspector item instead of calling the handler, which shows that the item is
  // wired to the dialog.
  main->Inspector->ClickButton(editor::otTimeGraph, QStringLiteral("txtTimeGraphCurves"));
  EXPECT_EQ(1, shown);
  EXPECT_EQ(1u, g->Curves.size());
  EXPECT_EQ(QStringLiteral("1"), PageItem(editor::otTimeGraph, "txtTimeGraphCurvesCount"));

  Drop(&Surface(), {500, 40}, "  Data Table");
  ScreenObject* t = nullptr;
  for (const auto& r : main->Model.ScreenObjects)
    if (r->type == editor::otDataTable)
      t = r.get();
  ASSERT_TRUE(t);
  main->ShowObjectProperties(t);
  Script<TDataTableCurves>([](TDataTableCurves& d) {
    d.btnAddClick();
    d.Data1->SetText(0, "TitleCol", QStringLiteral("ROP"));
    d.Data1->SetText(0, "StandardValueCol", QStringLiteral("Hook Load"));
    d.btnOkClick();
  });
  main->Inspector->ClickButton(editor::otDataTable, QStringLiteral("btnDataTableCurves"));
  // Counts both runs of this test: one dialog from the graph page and one from the table page.
  EXPECT_EQ(2, shown);
  EXPECT_EQ(1u, t->Curves.size());
  EXPECT_EQ(QStringLiteral("1"), PageItem(editor::otDataTable, "txtDataTableCurvesCount"));
}

} // namespace
