// The main window's top and bottom panels as a running screen leaves them:
// the live values readable at the window's start size, and one history
// progress bar.
#include "SessionRig.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

namespace {
// The main window at its start size, with the live values of a deep well
// and the login's address and user in the top panel.
void ShowDeepWellValues(TMainForm& main) {
  main.showNormal();
  main.resize(1280, 800);
  main.txtOperation()->setText("Tripping Out");
  main.txtDepth()->setText("12478.46 ft");
  main.txtTVDDepth()->setText("11944.02 ft");
  main.txtBitDepth()->setText("12476.38 ft");
  main.txtServer()->setText("https://localhost:18543/WMLS/Store");
  main.txtUserName()->setText("morwick");
}
} // namespace

TEST_F(SessionTest, AHistoryDownloadShowsItsProgressInTheBottomPanelsOneBar) {
  const QString path = ScreenCopy("DrillingOverview.xml", "<HistoryScreen>false",
                                  "<HistoryScreen>true", "history.xml");
  TMDIForm* w = Open(path);
  ASSERT_TRUE(w && w->HistoryScreen);
  QProgressBar* bar = main->History_ScreenProgessBar();
  w->PlayButtonRun("W-001", "WB-001-1");
  bool seen = false;
  int most = 0;
  QElapsedTimer t;
  t.start();
  while (w->Download.HistoryWindowsLeft > 0 && t.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    seen = seen || bar->isVisible();
    most = std::max(most, bar->value());
  }
  ASSERT_EQ(w->Download.HistoryWindowsLeft, 0);
  EXPECT_TRUE(seen);
  EXPECT_GT(most, 0);
  EXPECT_EQ(main->findChildren<QProgressBar*>("History_ScreenProgessBar").size(), 1);
  EXPECT_EQ(main->findChildren<QLabel*>("LblPercentage").size(), 1);
  // Done: the bar and its percentage are put away.
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(main->LblPercentage()->isVisible());
}

TEST_F(SessionTest, TheTopPanelShowsTheLiveValuesWholeAtTheStartSize) {
  // As the login leaves them: the address, the lock beside it and the user.
  ShowDeepWellValues(*main);
  main->txtTime()->setText("15/12/2026 13:40:52");
  QCoreApplication::processEvents();
  for (QLabel* l : {main->txtOperation(), main->txtDepth(), main->txtTVDDepth(),
                    main->txtBitDepth(), main->txtTime()}) {
    SCOPED_TRACE(l->objectName().toStdString());
    EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()));
    EXPECT_LE(l->geometry().right(), l->parentWidget()->width());
  }
}

// The time's place shows the note of a screen whose data stopped: a text
// longer than its place is cut, and the window keeps the width it has.
TEST_F(SessionTest, TheWindowKeepsItsWidthWhateverTheTopPanelShows) {
  ShowDeepWellValues(*main);
  for (const char* text : {"15/12/2026 13:40:52", "no data since 15/12/2026 13:40:52",
                           "no data since 15/12/2026 13:40:52 and a much longer note beside it"}) {
    SCOPED_TRACE(text);
    main->txtTime()->setText(text);
    testenv::WaitFor([] { return false; }, 200);
    EXPECT_EQ(main->width(), 1280);
    EXPECT_LE(main->txtTime()->geometry().right(), main->pnlTop()->width());
  }
}
