// The switch strip: tile layout, the tiles built for the open screens, and
// the tile commands (bring to front, close, refresh) with the main window
// state they leave.
#include "SessionRig.h"

#include "controls/TimeTrack.h"
#include "support/MainThreadProbe.h"
#include "viewer/mainwindow/SwitchPanel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QToolButton>

#include <functional>

namespace {

QWidget* Tile(TMainForm* m, const QString& part, const QString& tag) {
  return m->pnlSwitch()->findChild<QWidget*>(part + "_" + tag, Qt::FindDirectChildrenOnly);
}
QStringList TileNames(TMainForm* m) {
  QStringList out;
  for (QWidget* w : m->pnlSwitch()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    out << w->objectName();
  out.sort();
  return out;
}

// Runs f on each event of watched before watched gets it; true drops it.
class SwitchTestEventFilter : public QObject {
public:
  SwitchTestEventFilter(QObject* watched, std::function<bool(QEvent*)> f)
      : m_watched(watched), m_f(std::move(f)) {
    watched->installEventFilter(this);
  }
  ~SwitchTestEventFilter() override {
    if (m_watched)
      m_watched->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override { return m_f(e); }

private:
  QPointer<QObject> m_watched;
  std::function<bool(QEvent*)> m_f;
};

} // namespace

TEST(SwitchTileGeometry, CellsFramesPicturesAndIcons) {
  using namespace switchpanel;
  // Two screens of 1200 x 800: cells of 300 x 200.
  const QSize cell = CellSize(true, QSize(1200, 800), QSize(1920, 1080));
  EXPECT_EQ(cell, QSize(300, 200));
  EXPECT_EQ(StripHeight(cell), 227);
  EXPECT_EQ(PanelHeight(cell), 225);
  EXPECT_EQ(CellSize(false, QSize(), QSize(1603, 904)), QSize(320, 180));
  const struct {
    int k;
    QRect frame, picture, close, refresh;
  } cases[] = {
      {0, {12, 9, 297, 202}, {15, 12, 290, 195}, {287, 14, 16, 16}, {267, 14, 16, 16}},
      {1, {312, 9, 297, 202}, {315, 12, 290, 195}, {587, 14, 16, 16}, {567, 14, 16, 16}},
      {2, {612, 9, 297, 202}, {615, 12, 290, 195}, {887, 14, 16, 16}, {867, 14, 16, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    const TileGeometry g = TileAt(c.k, cell);
    EXPECT_EQ(g.frame, c.frame);
    EXPECT_EQ(g.picture, c.picture);
    EXPECT_EQ(g.closeIcon, c.close);
    EXPECT_EQ(g.refreshIcon, c.refresh);
  }
}

TEST_F(SessionTest, WithoutScreensTheStripHoldsOnlyTheOpenTile) {
  EXPECT_TRUE(main->pnlSwitchParent()->isHidden());
  main->BtnSwitchMouseDown();
  main->BtnSwitchMouseUp();
  EXPECT_FALSE(main->pnlSwitchParent()->isHidden());
  EXPECT_EQ(TileNames(main.get()), (QStringList{"TileFrame_Open", "TilePicture_Open"}));
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(main->pnlSwitchParent()->height(), screen.height() / 5 + 27);
  EXPECT_EQ(Tile(main.get(), "TilePicture", "Open")->toolTip(), "Open New File");
  EXPECT_EQ(Tile(main.get(), "TilePicture", "Open")->property("Tag").toInt(), 1500);
  // The strip's lower edge meets the bottom panel.
  EXPECT_EQ(main->pnlSwitchParent()->geometry().bottom() + 1, main->pnlBottom()->y());
  EXPECT_EQ(main->pnlSwitchParent()->x(), 15);

  // The second press only hides it: the tiles stay as they were.
  QWidget* before = Tile(main.get(), "TileFrame", "Open");
  main->BtnSwitchMouseDown();
  EXPECT_TRUE(main->pnlSwitchParent()->isHidden());
  EXPECT_EQ(Tile(main.get(), "TileFrame", "Open"), before);
}

TEST_F(SessionTest, TilesShowEveryScreenAndBringTheChosenOneToTheFront) {
  TMDIForm* a = Open("DrillingOverview.xml");
  TMDIForm* b = Open("DepthScreen.xml");
  ASSERT_TRUE(a && b);
  a->HistoryMode = true;
  main->BtnSwitchMouseDown();
  EXPECT_EQ(TileNames(main.get()),
            (QStringList{"TileClose_0", "TileClose_1", "TileFrame_0", "TileFrame_1", "TileFrame_Open",
                         "TilePicture_0", "TilePicture_1", "TilePicture_Open", "TileRefresh_0",
                         "TileRefresh_1"}));
  // The active window takes the first screen tile.
  const QSize cell = switchpanel::CellSize(true, b->SubWindow()->size(), QSize());
  EXPECT_EQ(Tile(main.get(), "TileFrame", "1")->geometry(), switchpanel::TileAt(1, cell).frame);
  EXPECT_EQ(Tile(main.get(), "TileFrame", "0")->geometry(), switchpanel::TileAt(2, cell).frame);
  EXPECT_EQ(main->pnlSwitch()->width(), switchpanel::kPanelDesignWidth + 2 * (cell.width() - 3));
  auto* snap = qobject_cast<QLabel*>(Tile(main.get(), "TilePicture", "0"));
  ASSERT_TRUE(snap);
  EXPECT_FALSE(snap->pixmap().isNull());
  EXPECT_EQ(Tile(main.get(), "TileClose", "0")->toolTip(), "Close Screen");
  EXPECT_EQ(Tile(main.get(), "TileRefresh", "0")->toolTip(), "Refresh Screen");

  // Hover paints the frame of the same tag blue, leaving black again.
  auto* frame = qobject_cast<TTileShape*>(Tile(main.get(), "TileFrame", "0"));
  main->SwitchTileMouseMove(0);
  EXPECT_EQ(frame->PenColor(), QColor(0, 0, 255));
  main->SwitchTileMouseLeave(0);
  EXPECT_EQ(frame->PenColor(), QColor(Qt::black));

  // A paused screen chosen from its tile: boxes free, no print, back online
  // as the window's history mode says.
  main->btnPrint()->setEnabled(true);
  main->SwitchTileClick(0);
  EXPECT_EQ(main->ActiveScreen(), a);
  EXPECT_TRUE(main->pnlSwitchParent()->isHidden());
  EXPECT_TRUE(main->txtWell()->isEnabled());
  EXPECT_FALSE(main->btnPrint()->isEnabled());
  EXPECT_TRUE(main->btnBackOnline()->isEnabled());
  EXPECT_EQ(main->btnRun()->property("runPicture").toString(), "play2.bmp");
  // A running one: boxes locked, print as its tracks say.
  b->PlayingFlag = true;
  main->SwitchTileClick(1);
  EXPECT_EQ(main->ActiveScreen(), b);
  EXPECT_TRUE(main->Playing());
  EXPECT_FALSE(main->txtWell()->isEnabled());
  EXPECT_EQ(main->btnPrint()->isEnabled(), b->HasTracks);
  EXPECT_FALSE(main->btnBackOnline()->isEnabled());
  EXPECT_EQ(main->btnRun()->property("runPicture").toString(), "Pause2.bmp");
  // A tile whose window is gone only hides the strip.
  main->BtnSwitchMouseDown();
  main->SwitchTileClick(77);
  EXPECT_TRUE(main->pnlSwitchParent()->isHidden());
  EXPECT_EQ(main->ActiveScreen(), b);
}

TEST_F(SessionTest, ClosingThroughTilesAndTheTileMenu) {
  TMDIForm* a = Open("DrillingOverview.xml");
  TMDIForm* b = Open("DepthScreen.xml");
  a->PlayingFlag = true;
  QPointer<TMDIForm> gone = b;
  main->BtnSwitchMouseDown();
  // Right-click on a snapshot offers Close for that screen.
  main->SwitchTileMouseDown(1, Qt::RightButton, main->mapToGlobal(QPoint(300, 600)));
  EXPECT_TRUE(main->FrmPopUpMenu()->isVisible());
  main->FrmPopUpMenu()->hide();
  main->CloseMenuItem()->trigger();
  EXPECT_TRUE(gone.isNull());
  ASSERT_EQ(Windows(), 1);
  // The other one came to the front with its run state.
  EXPECT_EQ(main->ActiveScreen(), a);
  EXPECT_TRUE(main->Playing());
  EXPECT_FALSE(main->txtWell()->isEnabled());
  EXPECT_TRUE(TileNames(main.get()).isEmpty());
  EXPECT_TRUE(main->pnlSwitchParent()->isHidden());

  // Closing the last one resets the main window.
  main->txtDepth()->setText("1234.00 ft");
  main->txtOperation()->setText("Drilling");
  for (QToolButton* b : {main->btnSearch(), main->btnPrint(), main->btnRun()})
    b->setEnabled(true);
  main->BtnSwitchMouseDown();
  main->CloseMenuItemClick(0);
  EXPECT_EQ(Windows(), 0);
  for (QToolButton* b : {main->btnSearch(), main->btnPrint(), main->btnSend_Msg(), main->btnExportTo(),
                         main->btnRun(), main->btnEditCurrentScreen(), main->btnRefreshCurrentScreen()})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(main->txtWell()->isEnabled());
  EXPECT_EQ(main->txtWell()->currentIndex(), -1);
  EXPECT_FALSE(main->Playing());
  for (QLabel* l : {main->txtBitDepth(), main->txtDepth(), main->txtTVDDepth()})
    EXPECT_EQ(l->text(), "0.0 ft");
  EXPECT_EQ(main->txtOperation()->text(), "-");
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d (am|pm)$")
                  .match(main->txtTime()->text())
                  .hasMatch())
      << main->txtTime()->text().toStdString();
}

TEST_F(SessionTest, RefreshFromATileReopensThatScreenNotTheActiveOne) {
  TMDIForm* a = Open("DrillingOverview.xml");
  TMDIForm* b = Open("DepthScreen.xml");
  a->WellID = "W-001";
  a->WellboreID = "WB-001-1";
  a->AlarmList[0].max = 99;
  const size_t alarms = a->AlarmList.size();
  QPointer<TMDIForm> old = a;
  ASSERT_EQ(main->ActiveScreen(), b);
  main->BtnSwitchMouseDown();
  main->RefreshItemClick(0);
  EXPECT_TRUE(old.isNull());
  ASSERT_EQ(Windows(), 2);
  TMDIForm* n = main->ActiveScreen();
  ASSERT_NE(n, b);
  EXPECT_EQ(n->ScreenId, 2);
  EXPECT_EQ(n->ScreenFilePath, ProgramFolder() + "/Screens/DrillingOverview.xml");
  EXPECT_EQ(n->WellID, "W-001");
  EXPECT_EQ(n->WellboreID, "WB-001-1");
  EXPECT_TRUE(n->OpenedFromRecord);
  ASSERT_EQ(n->AlarmList.size(), alarms);
  EXPECT_EQ(n->AlarmList[0].max, 99);
  // It was not running: it comes back idle.
  EXPECT_FALSE(n->PlayingFlag);
  EXPECT_FALSE(n->PauseFlag());
  EXPECT_TRUE(main->ScreenWindows().contains(b));
  EXPECT_TRUE(TileNames(main.get()).isEmpty());
}

TEST_F(SessionTest, FullScreenTogglesTheHintAndTheWindowFrames) {
  Open("DepthScreen.xml");
  const bool before = main->FullScreen();
  main->btnFullScreenClick();
  EXPECT_NE(main->FullScreen(), before);
  EXPECT_EQ(main->btnFullScreen()->toolTip(), main->FullScreen() ? "Normal Screen" : "Full Screen");
  auto* sub = main->MDIArea()->subWindowList().at(0);
  EXPECT_EQ(bool(sub->windowFlags() & Qt::FramelessWindowHint), main->FullScreen());
  main->btnFullScreenClick();
  EXPECT_EQ(main->FullScreen(), before);
  EXPECT_EQ(bool(sub->windowFlags() & Qt::FramelessWindowHint), main->FullScreen());
  main->FormResize();
  EXPECT_EQ(main->btnFullScreen()->toolTip(), main->FullScreen() ? "Normal Screen" : "Full Screen");
}

// A resize of the minimised main window that comes while a track of the
// screen in front is being painted: the resize lets no event run and waits
// for nothing (a wait there would spin inside the paint); the hint follows
// once the paint is done. The track is zoomed in with a rebuild pending, so
// its paint's rebuild shows its zoom frame: the frame's first event comes
// while the track marks itself painting, and the resize comes there.
TEST_F(SessionTest, AResizeDuringAPaintWaitsForNothing) {
  TMDIForm* w = Open("DrillingOverview.xml");
  ASSERT_TRUE(w && w->HasTracks);
  auto* track = w->findChild<TGraphicControl2*>();
  ASSERT_TRUE(track && track->ZoomFrame());
  track->SetZoom(2);
  track->SetRebuildScale(true);
  main->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(main->isMinimized());
  main->btnFullScreen()->setToolTip(QString());
  bool resized = false, painting = false, tick = false, eventRanInside = false;
  QString hintInside;
  int worst = -1;
  SwitchTestEventFilter inPaint(track->ZoomFrame(), [&](QEvent*) {
    if (resized || track->PaintIdle())
      return false;
    resized = true;
    painting = w->Painting();
    QTimer::singleShot(0, main.get(), [&tick] { tick = true; });
    testenv::MainThreadProbe probe;
    main->FormResize();
    eventRanInside = tick;
    hintInside = main->btnFullScreen()->toolTip();
    probe.Stop();
    worst = probe.WorstMs();
    return false;
  });
  track->repaint();
  ASSERT_TRUE(resized) << "no event came inside the track's paint";
  ASSERT_TRUE(painting) << "the screen did not say its track was painting";
  EXPECT_FALSE(eventRanInside) << "the resize let events run inside the paint";
  EXPECT_TRUE(hintInside.isEmpty()) << "the hint was set inside the paint";
  EXPECT_LT(worst, testenv::kAnsweredMs);
  EXPECT_TRUE(track->PaintIdle());
  const QString hint = main->FullScreen() ? "Normal Screen" : "Full Screen";
  EXPECT_TRUE(testenv::WaitFor([&] { return main->btnFullScreen()->toolTip() == hint; }, 5000))
      << "the hint did not follow the paint";
  EXPECT_TRUE(tick);
  main->setWindowState(Qt::WindowNoState);
}

TEST_F(SessionTest, AReopenedRunningScreenKeepsItsOwnWellWhateverTheMainWindowChose) {
  // The main window has chosen W-001; the screen runs on W-002.
  main->txtWellDropDown();
  ASSERT_GE(main->txtWell()->findData("W-001"), 0);
  main->txtWell()->setCurrentIndex(main->txtWell()->findData("W-001"));
  main->txtWellChange();
  ASSERT_GT(main->txtWellbore()->count(), 0);
  main->txtWellbore()->setCurrentIndex(0);
  main->txtWellboreChange();
  ASSERT_EQ(main->SelectedWellID(), "W-001");
  TMDIForm* w = Open("DrillingOverview.xml");
  Open("DepthScreen.xml");
  w->WellID = "W-002";
  w->WellboreID = "WB-002-1";
  w->PlayingFlag = true;
  main->RefreshItemClick(w->ScreenId);
  TMDIForm* n = MDIForm;
  ASSERT_TRUE(n);
  EXPECT_EQ(n->ScreenFilePath, ProgramFolder() + "/Screens/DrillingOverview.xml");
  EXPECT_TRUE(n->PlayingFlag);
  EXPECT_EQ(n->WellID, "W-002");
  EXPECT_EQ(n->WellboreID, "WB-002-1");
}
