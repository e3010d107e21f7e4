// The three pop-up menus as each control opens them, and their view
// commands: auto-scroll, log history, time and depth scale, zoom and
// precision, with the auto-scroll timer.
#include "CommandsRig.h"

#include "controls/DepthTrack.h"
#include "controls/Lithology.h"
#include "controls/TimeTrack.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Helpers shared by the menu tests. They find items and controls by name on each call, so Build()
// has to run first. The two graph tracks and the lithology control all sit in graph scroll 20, so
// a switch of that scroll set from one must show when another opens the menu.
class MenusTest : public CommandsTest {
protected:
  bool Checked(const char* n) const { return Item(n)->isChecked(); }
  bool Enabled(const char* n) const { return Item(n)->isEnabled(); }
  bool Visible(const char* n) const { return Item(n)->isVisible(); }
  TGraphicControl2* Time() { return Control<TGraphicControl2>("timeGraph20_21"); }
  TGraphicControl3* Depth() { return Control<TGraphicControl3>("depthGraph20_22"); }
  TLithologyControl* Litho() { return Control<TLithologyControl>("Lithology20_23"); }
  // Calls the window's handler directly instead of sending a mouse event, so these tests cover
  // what the handler does with a press, not how the press gets there.
  void Right(QWidget* w) { window->GraphMouseDown(w, Qt::RightButton, QPoint(5, 5)); }
};
} // namespace

TEST_F(MenusTest, TheGraphMenuShowsWhatTheTrackUnderTheMouseCanDo) {
  Build();
  // Stops the test on a missing control, before the handlers get a null widget and the lines below
  // dereference it.
  ASSERT_TRUE(Time() && Depth() && Litho());
  // A left press only remembers the control.
  window->GraphMouseDown(Time(), Qt::LeftButton, QPoint());
  EXPECT_EQ(window->GraphMenuControl(), Time());
  EXPECT_FALSE(window->PopupMenu1->isVisible());

  Right(Time());
  EXPECT_TRUE(window->PopupMenu1->isVisible());
  EXPECT_TRUE(Visible("TimeScale"));
  EXPECT_FALSE(Visible("DepthScale"));
  EXPECT_TRUE(Checked("Scale10MenuItem"));  // the graph's scale 10
  EXPECT_TRUE(Checked("GraphZoom1"));
  for (const char* n : {"Zoom1", "EditCurves_MenuItem", "ExportToExcel_MenuItem", "ExportToLAS_MenuItem"})
    EXPECT_TRUE(Enabled(n)) << n;
  EXPECT_TRUE(Checked("AutoScrollOn2MenuItem"));
  EXPECT_TRUE(Checked("LogOffMenuItem"));
  CloseMenus();

  // The graph scroll's switches as the menu last set them.
  Click("AutoScrollOffMenuItem");
  Click("LogOnMenuItem");
  EXPECT_FALSE(window->ScrollGraphs[0].AutoScroll);
  EXPECT_TRUE(window->ScrollGraphs[0].LogHistory);
  // Opened from the depth track, though the switches were set from the time track's menu: they are
  // kept per graph scroll, in ScrollGraphs, not per track.
  Right(Depth());
  EXPECT_TRUE(Checked("AutoScrollOffMenuItem"));
  EXPECT_TRUE(Checked("LogOnMenuItem"));
  // One popup serves every kind of track, so each opening has to hide the other kind's scale entry
  // as well as show its own.
  EXPECT_FALSE(Visible("TimeScale"));
  EXPECT_TRUE(Visible("DepthScale"));
  EXPECT_TRUE(Enabled("EditCurves_MenuItem"));
  // The first depth control (scale 0.5) matches no depth scale item.
  for (int i = 1; i <= 6; ++i)
    EXPECT_FALSE(Item(QString("DepthScale%1MenuItem").arg(i).toLatin1())->isChecked()) << i;
  CloseMenus();

  // The two openings before this one left these items enabled, so the menu must disable them
  // afresh for the lithology control.
  Right(Litho());
  for (const char* n : {"Zoom1", "EditCurves_MenuItem", "ExportToExcel_MenuItem", "ExportToLAS_MenuItem"})
    EXPECT_FALSE(Enabled(n)) << n;
  CloseMenus();
}

TEST_F(MenusTest, ZoomAndTimeScaleResizeTheTrackByTheirRatio) {
  Build();
  TGraphicControl2* t = Time();
  ASSERT_EQ(t->height(), 600);  // design height 400 + 200
  ASSERT_EQ(t->width(), 200);
  Right(t);
  Click("GraphZoom3");
  EXPECT_EQ(t->height(), 1800);
  EXPECT_EQ(t->width(), 600);
  // The zoom is held in the record and in the control, and the header has a width of its own. All
  // must change together, or the header no longer lines up with its track.
  EXPECT_EQ(Record("time")->Zoom, 3);
  EXPECT_EQ(Record("time")->HeaderControl->width(), 600);
  EXPECT_EQ(t->XZoom(), 3);
  // Zooming in stops the auto-scroll timer; going back to zoom 1 below starts it again.
  EXPECT_FALSE(window->GraphAutoScrollTimer->isActive());
  Right(t);
  EXPECT_TRUE(Checked("GraphZoom3"));
  // The size changes by new zoom over old zoom: 1800 * 1 / 3 is 600 again. Multiplying by the new
  // zoom alone would leave it at 1800.
  Click("GraphZoom1");
  EXPECT_EQ(t->height(), 600);
  EXPECT_EQ(t->width(), 200);
  EXPECT_TRUE(window->GraphAutoScrollTimer->isActive());

  // 60 -> 10 on 1000 rows gives 6000, 10 -> 30 on 6000 gives 2000.
  t->resize(t->width(), 1000);
  t->SetTimeScale(60);
  Right(t);
  EXPECT_TRUE(Checked("Scale60MenuItem"));
  Click("Scale10MenuItem");
  EXPECT_EQ(t->height(), 6000);
  EXPECT_EQ(t->TimeScale(), 10);
  EXPECT_EQ(Record("time")->scale, 10.0f);
  // No new press comes before this click: the command works on the control that the last press
  // remembered.
  Click("Scale30MenuItem");
  EXPECT_EQ(t->height(), 2000);
  EXPECT_TRUE(t->RebuildScale());
}

TEST_F(MenusTest, ATimeScaleChangeKeepsTheNewestRowsInView) {
  Build();
  window->show();
  auto* box = Control<QScrollArea>("graph_scroll20");
  TGraphicControl2* t = Time();
  t->SetTimeScale(10);
  t->resize(t->width(), 8640);  // a day at 10 s a pixel
  // Lets the scroll area take in the new height. Until then the bar's maximum is that of the old
  // height, and a larger value would be clamped to it.
  QCoreApplication::processEvents();
  // Following live data: the newest row near the end of the day.
  window->ScrollGraphs[0].NewestPosition = 8000;
  window->GraphAutoScrollTimerTimer();
  ASSERT_GT(box->verticalScrollBar()->value(), 7000);
  // The second pass starts from the result of the first. The newest row goes 8000, 2666, 1333
  // (whole-number division) while the track shrinks from 8640 to 2880 to 1440 rows.
  for (const char* item : {"Scale30MenuItem", "Scale60MenuItem"}) {
    SCOPED_TRACE(item);
    Right(t);
    Click(item);
    QCoreApplication::processEvents();
    // The newest row is at its place of the new scale and in view.
    const int newest = window->ScrollGraphs[0].NewestPosition;
    EXPECT_EQ(newest, 8000 * 10 / t->TimeScale());
    EXPECT_LT(newest, t->height());
    const int top = box->verticalScrollBar()->value();
    EXPECT_GE(newest, top);
    EXPECT_LT(newest, top + box->viewport()->height());
    // A tick after the change must hold the same view. If NewestPosition were still 8000, it would
    // aim past the end of a track of only 2880 rows.
    window->GraphAutoScrollTimerTimer();
    EXPECT_LT(box->verticalScrollBar()->value(), t->height());
    EXPECT_GT(box->verticalScrollBar()->value() + box->viewport()->height(), newest);
  }
}

TEST_F(MenusTest, DepthScaleResizesEveryDepthControlOfTheGraphScroll) {
  Build();
  TGraphicControl3* d = Depth();
  d->SetDepthScale(0.1f);
  d->resize(d->width(), 5000);
  TLithologyControl* l = Litho();
  // A scale unlike the depth track's, to show that each control is resized by its own ratio: 5000
  // * 0.1 / 1.0 is 500, but 300 * 2.0 / 1.0 is 600.
  l->Scale = 2.0f;
  l->resize(l->width(), 300);
  Right(d);
  EXPECT_FALSE(Checked("DepthScale4MenuItem"));
  EXPECT_TRUE(Checked("DepthScale1MenuItem"));  // 0.1: "1/5"
  Click("DepthScale4MenuItem");                   // "1/50": 1.0 per pixel
  EXPECT_EQ(d->height(), 500);
  EXPECT_EQ(d->DepthScale(), 1.0f);
  EXPECT_EQ(l->height(), 600);
  EXPECT_EQ(l->Scale, 1.0f);
  EXPECT_EQ(Record("depth")->scale, 1.0f);
  EXPECT_EQ(Record("litho")->scale, 1.0f);
  // The lithology control shows the new scale checked although the click was made from the depth
  // track's menu.
  Right(l);
  EXPECT_TRUE(Checked("DepthScale4MenuItem"));
  CloseMenus();
}

TEST_F(MenusTest, TheAutoScrollTimerKeepsTheNewestRowsInView) {
  Build();
  window->show();
  auto* box = Control<QScrollArea>("graph_scroll20");
  Time()->resize(Time()->width(), 5000);
  QCoreApplication::processEvents();
  window->ScrollGraphs[0].NewestPosition = 2000;
  window->GraphAutoScrollTimerTimer();
  // trunc(2000 - (trunc(500 * 1 * 3) + 0.5) * 0.25)
  EXPECT_EQ(box->verticalScrollBar()->value(), 1624);

  window->ScrollGraphs[0].AutoScroll = false;
  box->verticalScrollBar()->setValue(0);
  window->GraphAutoScrollTimerTimer();
  EXPECT_EQ(box->verticalScrollBar()->value(), 0);

  // A table with auto-scroll shows its last row.
  auto* list = Control<QTreeWidget>("DataTable10");
  for (int i = 0; i < 50; ++i)
    new QTreeWidgetItem(list, QStringList{QString::number(i)});
  // The graph scroll's auto-scroll is still off here; the table follows its own switch.
  window->GraphAutoScrollTimerTimer();
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(ErrorLogBlocks(), 0);
}

TEST_F(MenusTest, TheValueMenuOpensOnNamedControlsAndRemembersPrecision) {
  Build();
  // One entry flagged true and one false, so that the menu can be seen with the alarm on
  // (ValueBox3) and off (AnalogGuage7).
  window->AlarmList = {{"WOBA", 0, 0, true}, {"SPPA", 0, 5, false}};
  QWidget* vb = Control("ValueBox3");
  ASSERT_TRUE(vb);
  window->ValueControlMouseDown(vb, Qt::RightButton, QPoint());
  EXPECT_TRUE(window->Precision_Menu->isVisible());
  EXPECT_EQ(window->MenuTarget, Record("ValueBox3"));
  EXPECT_TRUE(Enabled("Precision_MenuItem"));
  EXPECT_TRUE(Checked("prec_none"));
  EXPECT_TRUE(Checked("AlarmOn_MenuItem"));
  Click("prec_2");
  EXPECT_TRUE(Record("ValueBox3")->ApplyPrecision);
  EXPECT_EQ(Record("ValueBox3")->Precision, 2);
  window->ValueControlMouseDown(vb, Qt::RightButton, QPoint());
  EXPECT_TRUE(Checked("prec_2"));
  // Turning precision off clears only the flag and keeps the 2 digits. The menu must therefore
  // look at ApplyPrecision first, since Precision alone would still check prec_2.
  Click("prec_none");
  EXPECT_FALSE(Record("ValueBox3")->ApplyPrecision);
  EXPECT_EQ(Record("ValueBox3")->Precision, 2);
  window->ValueControlMouseDown(vb, Qt::RightButton, QPoint());
  EXPECT_TRUE(Checked("prec_none"));
  CloseMenus();

  // Shown as a gauge (ShowAs 1), or named otherwise than its id: no menu.
  window->ValueControlMouseDown(Control("ValueBox4"), Qt::RightButton, QPoint());
  EXPECT_FALSE(window->Precision_Menu->isVisible());
  // The press sets the target even where the menu stays shut, so a set MenuTarget does not mean
  // that a menu is open.
  EXPECT_EQ(window->MenuTarget, Record("ValueBox4"));
  // Cleared so that the check below can tell a press that sets no target from one left over from
  // ValueBox4.
  window->MenuTarget = nullptr;
  window->ValueControlMouseDown(Control("Speed"), Qt::RightButton, QPoint());
  EXPECT_FALSE(window->Precision_Menu->isVisible());
  EXPECT_EQ(window->MenuTarget, nullptr);

  // A gauge has no precision; its alarm state shows.
  window->ValueControlMouseDown(Control("AnalogGuage7"), Qt::RightButton, QPoint());
  EXPECT_TRUE(window->Precision_Menu->isVisible());
  EXPECT_FALSE(Enabled("Precision_MenuItem"));
  EXPECT_TRUE(Checked("AlarmOff_MenuItem"));
  EXPECT_EQ(window->MenuTarget, Record("AnalogGuage7"));
  CloseMenus();
}

TEST_F(MenusTest, TheTableMenuFollowsTablesAndMessageGrids) {
  Build();
  auto* list = Control<QTreeWidget>("DataTable10");
  window->DataTableMouseDown(list, Qt::RightButton, QPoint());
  EXPECT_TRUE(window->DTable_PopupMenu->isVisible());
  EXPECT_TRUE(Visible("DTableCSVMenuItem"));
  EXPECT_TRUE(Visible("DTableLasMenuItem"));
  EXPECT_TRUE(Checked("DTableOnAutoScrollMenuItem"));
  Click("DTableOffAutoScrollMenuItem");
  EXPECT_FALSE(Record("DataTable10")->AutoScroll);

  auto* grid = Control<QTableWidget>("DataMsg12");
  ASSERT_TRUE(grid);
  window->MessageGridMouseDown(grid, Qt::RightButton, QPoint());
  EXPECT_FALSE(Visible("DTableCSVMenuItem"));
  EXPECT_FALSE(Visible("DTableLasMenuItem"));
  EXPECT_TRUE(Checked("DTableOnAutoScrollMenuItem"));
  Click("DTableOffAutoScrollMenuItem");
  // The grid is named DataMsg12, but its switch is kept in the record CommentBox12; the two are
  // linked by the id.
  EXPECT_FALSE(Record("CommentBox12")->AutoScroll);
  window->GraphAutoScrollTimerTimer();
  EXPECT_FALSE(grid->property("AutoScroll").toBool());

  // A box named otherwise than "CommentBox" and its id checks nothing.
  window->MessageGridMouseDown(Control<QTableWidget>("DataMsg14"), Qt::RightButton, QPoint());
  // The last opening checked an item, so finding no record must clear both rather than leave the
  // old state.
  EXPECT_FALSE(Checked("DTableOnAutoScrollMenuItem"));
  EXPECT_FALSE(Checked("DTableOffAutoScrollMenuItem"));
  CloseMenus();

  // The press reaches the menu through the grid's own viewport.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so the result can be read at once. The last menu was
  // opened for DataMsg14, so finding this grid proves that the press arrived.
  QCoreApplication::sendEvent(grid->viewport(), &press);
  EXPECT_EQ(window->TableMenuControl(), grid);
  CloseMenus();
}
