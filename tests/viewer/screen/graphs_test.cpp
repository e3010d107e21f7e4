// Graph scrolls: header band, tracks and their windows in time and depth.
#include "ScreenRig.h"

#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"
#include "controls/ValuesPanel.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>

#include "viewer/document/ScreenReader.h"
#include <QDir>

namespace {

// Writes a copy of the graph fixture into dir with its history flag turned on and returns the
// path. The replacement matches the exact tag text, so a fixture that spells the flag differently
// would be copied unchanged. Failed checks here do not stop the test, and the path is returned
// even then.
QString HistoryCopy(const QString& dir) {
  QFile f(testenv::FixturePath("screens/window_graphs.xml"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  text.replace("<HistoryScreen>false</HistoryScreen>", "<HistoryScreen>true</HistoryScreen>");
  const QString path = dir + "/history_graphs.xml";
  EXPECT_TRUE(testenv::WriteTextFile(path, text));
  return path;
}

// Control names are put together from the scroll's id and the object's id, so "timeGraph20_21" is
// object 21 inside scroll 20. Headers live in the band above, while the tracks live in the scroll
// area's content widget.
TEST_F(ScreenTest, GraphScrollBuildsItsBandAndNamedControls) {
  TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600);
  auto* scroll = w->findChild<QScrollArea*>("graph_scroll20");
  auto* band = w->findChild<QFrame*>("graph_Header20");
  ASSERT_TRUE(scroll && band);
  // HeaderTop 20 and top 60 at ScaleY 1: the band fills the 38 rows between.
  EXPECT_EQ(band->geometry(), QRect(10, 20, 700, 38));
  EXPECT_EQ(scroll->geometry(), QRect(10, 60, 700, 500));
  EXPECT_TRUE(band->findChild<QScrollBar*>("ScrlBar20"));
  EXPECT_TRUE(band->findChild<QScrollBar*>("ScrlBar20")->isHidden());
  ASSERT_EQ(w->ScrollGraphs.size(), 1u);
  EXPECT_EQ(w->ScrollGraphs[0].GraphScrollId, 20);
  EXPECT_EQ(w->ScrollGraphs[0].ScrollBoxName, "graph_scroll20");
  EXPECT_TRUE(w->ScrollGraphs[0].AutoScroll);
  EXPECT_FALSE(w->ScrollGraphs[0].LogHistory);

  const char* names[] = {"GraphHeader20_21", "timeGraph20_21", "pnlValues20_21",
                         "GraphHeader20_22", "depthGraph20_22", "Lithologyimg20_23",
                         "Lithology20_23", "depthGraph20_24"};
  for (const char* n : names)
    EXPECT_TRUE(w->findChild<QWidget*>(n)) << n;
  auto* header = w->findChild<TGraphicControl1*>("GraphHeader20_21");
  EXPECT_EQ(header->parentWidget(), band);
  EXPECT_EQ(header->height(), 38);
  EXPECT_EQ(header->Lines.size(), 2);
  EXPECT_EQ(header->CurveSpace, 20);
  auto* time = w->findChild<TGraphicControl2*>("timeGraph20_21");
  EXPECT_EQ(time->parentWidget(), scroll->widget());
  // Tag holds the id of the enclosing scroll, 20, and not the track's own 21.
  EXPECT_EQ(time->property("Tag").toInt(), 20);
  EXPECT_EQ(time->ValuesPanel(), w->findChild<TValuesPanel*>("pnlValues20_21"));
  EXPECT_TRUE(w->findChild<TValuesPanel*>("pnlValues20_21")->isHidden());
  EXPECT_TRUE(w->HasTracks);
  EXPECT_TRUE(w->HasDepthTracks);
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(ScreenTest, TimeTrackHeightAndStartForLiveAndHistoryScreens) {
  // The design height plus 200 at any window size.
  for (QSize size : {QSize(800, 600), QSize(1600, 900)}) {
    // The width follows the window's scale but the height does not: a design height of 400 plus
    // 200 gives 600 at both sizes.
    TMDIForm* w = BuildFixture("window_graphs.xml", size.width(), size.height());
    auto* time = w->findChild<TGraphicControl2*>("timeGraph20_21");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->height(), 600);
    EXPECT_EQ(time->width(), w->ScaledX(200));
    // A live screen opens half a day before its start, on the wall clock.
    EXPECT_EQ(time->StartTime(), kStart + w->TimeZoneOffset - 43200);
    EXPECT_FALSE(time->HistoryView());
    // The record keeps the plain start time. The zone offset and the half day (43200 seconds) go
    // only into the track's own start.
    EXPECT_EQ(Record(w, 21)->WindowTime, kStart);
    EXPECT_EQ(Record(w, 21)->CurveCount, 2);
    EXPECT_EQ(time->CurveList().size(), 2u);
    EXPECT_EQ(time->CurveList()[1]->CurveType, 1);
  }
  QDir().mkpath(TempPath(""));
  const QString history = HistoryCopy(TempPath(""));
  // The history screen opens exactly at StartTimeIndex, here a day before kStart, with the zone
  // offset added but without the half-day lead of a live screen.
  TMDIForm* h = Build(history, 800, 600, [](TMDIForm* f) { f->StartTimeIndex = kStart - 86400; });
  auto* time = h->findChild<TGraphicControl2*>("timeGraph20_21");
  EXPECT_EQ(time->StartTime(), kStart - 86400 + h->TimeZoneOffset);
  EXPECT_TRUE(time->HistoryView());
  EXPECT_TRUE(time->HistoryScreen());
  EXPECT_TRUE(h->ScrollGraphs[0].LogHistory);
}

TEST_F(ScreenTest, DepthWindowWithTheLookUpSkipped) {
  int asked = 0;
  // The look-up would answer 1234, so a call made by mistake would show in the counter as well as
  // in the end depths. With it skipped, the window is 0 to 500 for both tracks and the column.
  TMDIForm* w = BuildFixture("window_graphs.xml", 1600, 900, [&](TMDIForm* f) {
    f->Seams().LastDepthLookup = [&](TMDIForm*, viewer::ScreenObject*) {
      ++asked;
      return 1234.0f;
    };
  });
  EXPECT_EQ(asked, 0);
  for (int id : {22, 23, 24}) {
    SCOPED_TRACE(id);
    EXPECT_FLOAT_EQ(Record(w, id)->EndDepth, 500.0f);
    EXPECT_EQ(Record(w, id)->StartDepth, 0);
  }
  // The design height, not scaled.
  EXPECT_EQ(w->findChild<TGraphicControl3*>("depthGraph20_22")->height(), 400);
  EXPECT_EQ(w->findChild<TLithologyControl*>("Lithology20_23")->height(), 300);
  EXPECT_EQ(w->findChild<TLithologyControl*>("Lithology20_23")->y(), 5);
  // Depth curves draw as lines whatever their type.
  EXPECT_EQ(w->findChild<TGraphicControl3*>("depthGraph20_24")->CurveList()[0]->CurveType, 0);
}

// One row of the depth window table: what the look-up answers and the mode, then the window
// expected for the tracks (objects 22 and 24) and for the lithology column (object 23).
struct DepthCase {
  float latest;
  bool historyMode;
  float trackEnd, columnEnd;
  int trackHeight;  // scale 0.5
  int trackStart;
};

TEST_F(ScreenTest, DepthWindowFromTheLatestDepth) {
  // In live mode the window is 500 long: 1230 - 500 = 730 and 530 - 500 = 30. In history mode it
  // starts at StartDepth, and 3300 - 2000 = 1300 at scale 0.5 gives the height of 2600.
  const DepthCase cases[] = {
      {1234.5f, false, 1230, 1230, 1600, 730},
      {420.0f, false, 530, 530, 1600, 30},  // the first object sets the end
      {0.0f, false, 530, 530, 1600, 30},    // no depth from the server
      {1234.5f, true, 3300, 3300, 2600, 2000},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.latest);
    int asked = 0;
    // These settings have to be in place before the objects are built, since the look-up happens
    // during the build. StartDepth is 2000 in each row, yet the live rows start at 730 or 30, so
    // it counts only in history mode.
    TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600, [&](TMDIForm* f) {
      f->SkipLastDepthLookup = false;
      f->HistoryMode = c.historyMode;
      f->StartDepth = 2000;
      f->Seams().LastDepthLookup = [&](TMDIForm*, viewer::ScreenObject*) {
        ++asked;
        return c.latest;
      };
    });
    // Two depth tracks and a column ask once.
    EXPECT_EQ(asked, 1);
    // Both tracks and the column must agree on the end, or curves and lithology would not line up
    // at the same depth.
    EXPECT_FLOAT_EQ(Record(w, 22)->EndDepth, c.trackEnd);
    EXPECT_FLOAT_EQ(Record(w, 24)->EndDepth, c.trackEnd);
    EXPECT_FLOAT_EQ(Record(w, 23)->EndDepth, c.columnEnd);
    EXPECT_EQ(Record(w, 22)->StartDepth, c.trackStart);
    EXPECT_EQ(w->findChild<TGraphicControl3*>("depthGraph20_22")->height(), c.trackHeight);
  }
}

// With a depth track first, a latest depth of 420 gives the column the track's end of 530. With no
// depth track on the screen, the same 420 gives 0 to 500.
TEST_F(ScreenTest, LithologyAloneUses500WithoutADepth) {
  QDir().mkpath(TempPath(""));
  QFile f(testenv::FixturePath("screens/window_graphs.xml"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  // Only the lithology column is a depth object now.
  text.replace("<type>DepthGraph</type>", "<type>TimeGraph</type>");
  ASSERT_TRUE(testenv::WriteTextFile(TempPath("litho.xml"), text));
  TMDIForm* w = Build(TempPath("litho.xml"), 800, 600, [](TMDIForm* f) {
    f->SkipLastDepthLookup = false;
    f->Seams().LastDepthLookup = [](TMDIForm*, viewer::ScreenObject*) { return 420.0f; };
  });
  EXPECT_FLOAT_EQ(Record(w, 23)->EndDepth, 500.0f);
  EXPECT_EQ(Record(w, 23)->StartDepth, 0);
}

// Clears the built window, reads the screen again, takes the load flag off the scroll alone and
// draws. Neither the scroll nor the tracks inside it may appear, so skipping a container skips its
// contents too.
TEST_F(ScreenTest, UnmarkedGraphScrollBuildsNothingInside) {
  TMDIForm* w = BuildFixture("window_graphs.xml", 800, 600);
  w->ClearBuiltControls();
  EXPECT_FALSE(w->findChild<QScrollArea*>());
  HelperAppManager::ReadScreenXml(testenv::FixturePath("screens/window_graphs.xml"),
                                  w->ScreenObjects);
  for (auto& r : w->ScreenObjects)
    if (r->id == 20)
      r->LoadFlag = false;
  // Drawing starts from the first record, and here the test itself ties that record to the window.
  w->ScreenObjects.front()->DisplayControl = w;
  w->DrawScreenObjects(w->ScreenObjects.front().get());
  EXPECT_FALSE(w->findChild<QScrollArea*>());
  EXPECT_FALSE(w->findChild<TGraphicControl2*>());
  EXPECT_TRUE(w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <= 3u);
}

} // namespace

namespace {

TEST_F(ScreenTest, ALithologyColumnBesideTimeTracksStaysInViewAsTheBoxScrolls) {
  InstallProgramData();
  TMDIForm* w = Build(ProgramFolder() + "/Screens/DrillingOverview.xml", 1280, 700);
  auto* column = w->findChild<TLithologyControl*>();
  ASSERT_TRUE(column);
  QWidget* content = column->parentWidget();
  // Qt puts the content widget inside a viewport and the viewport inside the scroll area, so the
  // box is two parents up from the content.
  auto* box = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
  ASSERT_TRUE(box);
  TGraphicControl2* track = content->findChild<TGraphicControl2*>();
  ASSERT_TRUE(track);
  w->show();
  // A day of rows: the box scrolls far below the column's own height.
  track->resize(track->width(), 8640);
  // Resizing the track reaches the content's size and the scroll bar's range through events, so
  // they have to be processed before the bar is moved.
  QCoreApplication::processEvents();
  const int top = column->y();
  // With content 8640 high this is the lowest scroll position. The bar limits a value to its
  // range, so the check below uses the bar's actual value instead of this one.
  const int far = 8640 - box->viewport()->height();
  box->verticalScrollBar()->setValue(far);
  QCoreApplication::processEvents();
  EXPECT_EQ(column->y(), top + box->verticalScrollBar()->value());
  // The visible part in the content's coordinates, the same ones the column's geometry uses, so
  // the two rectangles can be compared directly.
  const QRect shown(QPoint(0, box->verticalScrollBar()->value()), box->viewport()->size());
  EXPECT_TRUE(shown.intersects(column->geometry()));
  // The column does not make the box longer than its tracks, but the box
  // stays as wide as the column, or the column is cut off.
  EXPECT_EQ(content->height(), track->geometry().bottom() + 1);
  // QRect's right() and bottom() give the last pixel inside the rectangle, so the size is one
  // more.
  EXPECT_EQ(content->width(), column->geometry().right() + 1);
  box->verticalScrollBar()->setValue(0);
  // Scrolling back must restore the first position exactly; an offset added up from step to step
  // could drift.
  EXPECT_EQ(column->y(), top);
}

} // namespace
