// The main window: arguments, the size of new screens, type names and
// codes, the standard-value mapping and the object list.
#include "SelvaneFixture.h"

#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/LithologyLegend.h"
#include "controls/TimeTrack.h"
#include "controls/instruments/AnalogGauge.h"
#include "controls/instruments/LinearGauge.h"
#include "controls/instruments/Tank.h"
#include "editor/controls/DesignerWidgets.h"
#include "editor/windows/InspectorFrame.h"
#include "localdb/LocalTables.h"

#include <QComboBox>
#include <QDir>
#include <QSet>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// An empty list gives an empty string, and a path that arrived split at its blanks comes back
// whole. The joining knows nothing of quotes or file names.
TEST(MainScreenRules, ArgumentsAreJoinedBySingleBlanks) {
  EXPECT_EQ(QString(), TMainScreen::JoinArguments({}));
  EXPECT_EQ(QStringLiteral("a"), TMainScreen::JoinArguments({"a"}));
  EXPECT_EQ(QStringLiteral("a b c"), TMainScreen::JoinArguments({"a", "b", "c"}));
  EXPECT_EQ(QStringLiteral("/tmp/My Screens/Well 1.xml"),
            TMainScreen::JoinArguments({"/tmp/My", "Screens/Well", "1.xml"}));
}

// The expected sizes agree with width = first - second - 23 and height = width * (fourth - 150) /
// third, rounded: 1280 - 236 - 23 = 1021 and 1021 * 874 / 1280 = 697.15. The second row needs the
// rounding, since 1341 * 939 / 1600 is just under 787.
TEST(MainScreenRules, NewScreensTakeTheDisplaysProportions) {
  EXPECT_EQ(QSize(1021, 697), TMainScreen::DesignSize(1280, 236, 1280, 1024));
  EXPECT_EQ(QSize(1341, 787), TMainScreen::DesignSize(1600, 236, 1600, 1089));
  // The width is still computed, 0 - 236 - 23 = -259, so a caller can get a negative width back;
  // just the height falls to 0.
  EXPECT_EQ(QSize(-259, 0), TMainScreen::DesignSize(0, 236, 0, 0));  // no display: no division
}

// The names are compared letter for letter, so their spelling is part of the contract. Codes
// outside the known range, here -1 and 17, give the same "Error" as code 0.
TEST(MainScreenRules, ObjectTypeNames) {
  const std::pair<int, const char*> cases[] = {
      {0, "Error"},  {1, "Frame"},        {7, "AnalogGuage"}, {8, "LinearGuage"},
      {13, "Graph Scroll"}, {14, "Screen"}, {16, "CommentBox"}, {17, "Error"}, {-1, "Error"}};
  for (const auto& [code, name] : cases)
    EXPECT_EQ(QString::fromLatin1(name), TMainScreen::GetObjectTypeName(code)) << code;
}

// There is no fixture here, yet widgets are built, so the application object must exist before
// this test runs. The owner on the stack deletes the controls as its children.
TEST(MainScreenRules, ControlTypesFromClassAndName) {
  QWidget owner;
  // Returns the widget so that naming and tagging fit inside the table's initializer.
  auto named = [](QWidget* w, const char* name, int tag) {
    w->setObjectName(QString::fromLatin1(name));
    designer::SetTag(w, tag);
    return w;
  };
  // A TPanel is told apart by its name and tag, while the other controls are left unnamed and must
  // be known by class alone. A class or panel name without a type gives 0, even where the tag
  // matches the name's number, as with graph_Header4.
  struct Case {
    QWidget* control;
    int type;
  } cases[] = {
      {named(new TPanel(&owner), "frame5", 5), 1},
      {named(new TPanel(&owner), "frame5", 6), 0},  // the tag must be the name's number
      {named(new TPanel(&owner), "ValueBox3", 3), 4},
      {named(new TPanel(&owner), "CommentBox9", 9), 16},
      {named(new TPanel(&owner), "graph_Header4", 4), 0},
      {new TImage(&owner), 3},
      {new TLabel(&owner), 6},
      {new TEdit(&owner), 5},
      {new TLithologyHeaderControl(&owner), 2},
      {new TLithologyControl(&owner), 12},
      {new TGraphicControl2(&owner), 10},
      {new TGraphicControl3(&owner), 11},
      {new TGraphicControl1(&owner), 0},
      {new TScrollBox(&owner), 13},
      {new instruments::TAnalogGauge(&owner), 7},
      {new instruments::TLinearGauge(&owner), 8},
      {new instruments::TTank(&owner), 9},
      {new TNextGrid(&owner), 15},
      {new QWidget(&owner), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.type, TMainScreen::GetControlType(c.control))
        << c.control->metaObject()->className() << " " << c.control->objectName().toStdString();
  EXPECT_EQ(0, TMainScreen::GetControlType(nullptr));
}

// Adds nothing to SelvaneTest; the separate class gives these tests a suite name of their own.
class MainScreenTest : public SelvaneTest {};

TEST_F(MainScreenTest, StandardValuesMapBothWays) {
  TMainScreen& m = Start();
  // Set after Start, which fills the tables from the local database. Two codes share "Weight on
  // Bit", so a round trip can change the code: WOBX gives "Weight on Bit", which gives WOBA.
  m.Model.StandardValues.SetTables(
      {{"HKLA", "Hook Load"}, {"WOBA", "Weight on Bit"}, {"WOBX", "Weight on Bit"},
       {"TVA", "Pit Volume"}},
      {{"DEPHEMEAS", "Hole Depth"}, {"HKLA2", "Hook Load"}});
  const std::pair<const char*, const char*> toStandard[] = {
      {"Pit Volume", "TVA"},          // the last row
      {"Weight on Bit", "WOBA"},      // two rows: the first
      {"Hook Load", "HKLA"},          // the standard table before the depth table
      {"Hole Depth", "DEPHEMEAS"},    // only the depth table: kept, not lost as "Error"
      {"hook load", "Error"},         // case counts
      {"Nobody", "Error"},
      {"", "Error"}};
  for (const auto& [user, standard] : toStandard)
    EXPECT_EQ(standard, m.GetStandardValue(user)) << user;
  // In this direction a miss is an empty string, not "Error", so callers must test the two results
  // differently. Case counts here as well.
  const std::pair<const char*, const char*> toUser[] = {
      {"TVA", "Pit Volume"}, {"WOBX", "Weight on Bit"}, {"DEPHEMEAS", "Hole Depth"},
      {"tva", ""}, {"NOPE", ""}, {"", ""}};
  for (const auto& [standard, user] : toUser)
    EXPECT_EQ(user, m.GetUserValue(standard)) << standard;
}

TEST_F(MainScreenTest, FirstShowingFillsTheStandardValueItemsFromTheTables) {
  TMainScreen& m = Start();
  // Both tables are read again straight from the database, to have expected values that don't come
  // from the window.
  const auto rows = localdb::ReadStandardValues();
  const auto depthRows = localdb::ReadDepthStandardValues();
  // With empty tables the size comparisons would hold without proving anything, and rows.back()
  // below would be undefined.
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(depthRows.empty());
  EXPECT_EQ(rows.size(), m.Model.StandardValues.StandardValues().size());
  EXPECT_EQ(depthRows.size(), m.Model.StandardValues.DepthStandardValues().size());
  // Types 4 to 9 are filled from the standard table. The first entry is spelled std::pair so that
  // the compiler can deduce the list's element type; the others convert to it.
  for (auto [type, item] : {std::pair{4, "txtValueBoxStandardValue"}, {5, "txtTextBoxStandardValue"},
                            {6, "txtLblStandardValue"}, {7, "txtAngularGuageStandardValue"},
                            {8, "txtLinearGuageStandardValue"}, {9, "txtTankStandardValue"}}) {
    const QStringList lines = m.Inspector->ItemLines(type, QString::fromLatin1(item));
    // Stops here on a wrong count, so that lines.back() is not called on an empty list. The last
    // line matching the last row shows that the order is kept to the end.
    ASSERT_EQ(static_cast<int>(rows.size()), lines.size()) << item;
    EXPECT_EQ(rows.back().UserValue, lines.back()) << item;
  }
  // Types 11, 12 and 15 take the depth table instead.
  for (auto [type, item] : {std::pair{11, "txtDepthGraphDepthStandardValue"},
                            {12, "txtLithologyStandardValue"}, {15, "txtDataTableStandardValue"}})
    EXPECT_EQ(static_cast<int>(depthRows.size()),
              m.Inspector->ItemLines(type, QString::fromLatin1(item)).size())
        << item;
  // Found by name without regard to case.
  EXPECT_EQ(static_cast<int>(rows.size()), m.Inspector->ItemLines(4, "TXTVALUEBOXSTANDARDVALUE").size());
  EXPECT_TRUE(prompter.Records().empty());
  EXPECT_EQ(0, ErrorLogBlocks());
}

TEST_F(MainScreenTest, MissingTablesGiveOneEntryOneBoxAndAWorkingSurface) {
  // No installation rows in the program folder: the tables cannot be made.
  QDir(ProgramFolder() + QStringLiteral("/db")).removeRecursively();
  // Start must come after the folder is removed, because it is Start that reads the tables.
  TMainScreen& m = Start();
  EXPECT_EQ(1, ErrorLogBlocks());
  // An assertion, since the next line indexes the first record.
  ASSERT_EQ(1u, prompter.Records().size());
  EXPECT_TRUE(prompter.Records()[0].text.startsWith(QStringLiteral("Communication Error.")));
  EXPECT_TRUE(m.Model.StandardValues.StandardValues().empty());
  // The failed read must not stop the start: the surface and its screen record exist, and lookups
  // fall back to their answer for an unknown name.
  ASSERT_NE(nullptr, m.WorkSpace_Frm);
  EXPECT_EQ(1u, m.Model.ScreenObjects.size());
  EXPECT_EQ("Error", m.GetStandardValue("Hook Load"));
  EXPECT_TRUE(m.Inspector->ItemLines(4, "txtValueBoxStandardValue").isEmpty());
}

TEST_F(MainScreenTest, ANewScreenHasOneRecordAndOneListItemAndTheDesignSize) {
  TMainScreen& m = Start();
  EXPECT_FALSE(m.OpenedFromCommandLine);
  EXPECT_TRUE(m.ScreenFileName.isEmpty());
  ASSERT_EQ(1u, m.Model.ScreenObjects.size());
  const editor::ScreenObject& s = *m.Model.Screen();
  EXPECT_EQ("new screen", s.Name);
  EXPECT_EQ(editor::otScreen, s.type);
  EXPECT_EQ(QStringLiteral("new screen"), Surface().windowTitle());
  EXPECT_EQ(1, m.txtScreenObjects->count());
  EXPECT_EQ(QStringLiteral("WorkSpace_Frm"), m.txtScreenObjects->itemText(0));
  EXPECT_GT(m.DesignWidth, 0);
  EXPECT_GT(m.DesignHeight, 0);
  // One size is held by the window, the surface, the screen record and the inspector's page 14; a
  // change to one of them has to reach the others.
  EXPECT_EQ(QSize(m.DesignWidth, m.DesignHeight), Surface().size());
  EXPECT_EQ(m.DesignWidth, s.width);
  EXPECT_EQ(m.DesignHeight, s.height);
  EXPECT_EQ(QString::number(m.DesignWidth), m.Inspector->Item(14, "txtFormWidth"));
  EXPECT_EQ(QString::number(m.DesignHeight), m.Inspector->Item(14, "txtFormHeight"));
  EXPECT_EQ(14, m.Inspector->VisiblePage());
  // Building the screen must not count as an edit, and the surface uses up no object number, so
  // the first control gets 1.
  EXPECT_FALSE(Surface().Modified);
  EXPECT_EQ(1, Surface().NextObjectNumber);
}

// The design grid: a black point every ten pixels from the corner, the
// surface's colour everywhere else.
TEST_F(MainScreenTest, TheSurfaceShowsABlackPointEveryTenPixels) {
  Start();
  // The fixed format makes pixel() return opaque colours, which can be compared with qRgb values
  // directly.
  const QImage shot = Surface().grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(Surface().size(), shot.size());
  // The point (5, 5) lies between grid points, so it gives the background colour. It must not be
  // black, or a wholly black surface would pass.
  const QRgb face = shot.pixel(5, 5);
  ASSERT_NE(qRgb(0, 0, 0), face);
  int wrong = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      // Both coordinates must be multiples of ten: (10, 20) is black, (10, 5) is background.
      const QRgb want = (x % 10 == 0 && y % 10 == 0) ? qRgb(0, 0, 0) : face;
      // The count rises only for a differing pixel; all are counted, but just the first five are
      // reported, to keep the output short.
      if (shot.pixel(x, y) != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(0, wrong);
}

TEST_F(MainScreenTest, TheObjectListShowsPagesAndPicksControls) {
  TMainScreen& m = Start({Fixture("every_type.xml")});
  ASSERT_GT(m.txtScreenObjects->count(), 2);
  // Item 0 is the surface, then every record in the order it was built.
  EXPECT_EQ(QStringLiteral("WorkSpace_Frm"), m.txtScreenObjects->itemText(0));
  // A list index equals the record's index in ScreenObjects. The loop starts at 1 because item 0
  // shows the surface's name, not its record's.
  for (size_t i = 1; i < m.Model.ScreenObjects.size(); ++i)
    EXPECT_EQ(QString::fromStdString(m.Model.ScreenObjects[i]->Name),
              m.txtScreenObjects->itemText(static_cast<int>(i)));

  const int tank = m.txtScreenObjects->findText(QStringLiteral("Pit volume"));
  // findText gives -1 for a missing name and 0 would be the surface, so a real control must be
  // above 0.
  ASSERT_GT(tank, 0);
  m.txtScreenObjects->setCurrentIndex(tank);
  // The handler is called directly with the index just set. It must bring the selected index, the
  // inspector page and the surface's current control to the same record.
  m.txtScreenObjectsChange(tank);
  editor::ScreenObject* rec = editor::FindByName(m.Model.ScreenObjects, "Pit volume");
  EXPECT_EQ(rec, m.Model.ScreenObjects[m.SelectedIndex].get());
  EXPECT_EQ(editor::otTank, m.Inspector->VisiblePage());
  EXPECT_EQ(QStringLiteral("Pit volume"), m.Inspector->Item(9, "txtTankObjectName"));
  EXPECT_EQ(rec->DesignerControl, Surface().CurrentControl());
  // The flag must be down again once the handler has returned.
  EXPECT_FALSE(m.FillingInspector);

  m.txtScreenObjects->setCurrentIndex(0);
  m.txtScreenObjectsChange(0);
  EXPECT_EQ(0, m.SelectedIndex);
  EXPECT_EQ(editor::otScreen, m.Inspector->VisiblePage());
  EXPECT_EQ(QStringLiteral("Screen"), m.Inspector->Item(14, "txtFormObjectType"));
  EXPECT_EQ(QStringLiteral("false"), m.Inspector->Item(14, "chkFormHistoryScreen"));

  // Showing a record from code selects its name in the list.
  m.ShowObjectProperties(editor::FindByName(m.Model.ScreenObjects, "Messages"));
  EXPECT_EQ(QStringLiteral("Messages"), m.txtScreenObjects->currentText());
  EXPECT_EQ(editor::otCommentBox, m.Inspector->VisiblePage());
}

TEST_F(MainScreenTest, EveryPaletteItemHasAPictureOfItsOwn) {
  TMainScreen& m = Start();
  // Holds the pixel data of each picture met so far, as text, across all categories.
  QSet<QString> seen;
  int items = 0;
  for (int c = 0; c < m.CategoryObjects->topLevelItemCount(); ++c) {
    QTreeWidgetItem* category = m.CategoryObjects->topLevelItem(c);
    for (int i = 0; i < category->childCount(); ++i) {
      QTreeWidgetItem* item = category->child(i);
      const QImage img = item->icon(0).pixmap(24, 24).toImage();
      // A missing icon would give a null image with no bytes to compare, so the test stops and
      // names the item.
      ASSERT_FALSE(img.isNull()) << item->text(0).toStdString();
      QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), static_cast<int>(img.sizeInBytes()));
      // The value box and the parameter box share a shape, not a picture.
      EXPECT_FALSE(seen.contains(QString::fromLatin1(bytes.toBase64()))) << item->text(0).toStdString();
      seen.insert(QString::fromLatin1(bytes.toBase64()));
      ++items;
    }
  }
  // Without the count an empty palette would pass. Adding or removing an item means changing this
  // number.
  EXPECT_EQ(15, items);
}

} // namespace
