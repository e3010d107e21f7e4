#include "support/MainThreadProbe.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using HelperAppManager::WaitEnd;

namespace {


} // namespace

TEST(MainThreadProbe, SeesABlockedMainThreadAndNotAnIdleOne) {
  {
    testenv::MainThreadProbe probe;
    testenv::WaitFor([&] { return probe.Handled() >= 10; });
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
  }
  {
    // A block that lasts to the end of the step counts too.
    testenv::MainThreadProbe probe;
    testenv::WaitFor([&] { return probe.Handled() >= 2; });
    QThread::msleep(400);
    EXPECT_GE(probe.WorstMs(), 350);
    probe.Stop();
    EXPECT_GE(probe.WorstMs(), 350);
  }
}

// Every way a wait with the loading window ends: the user's thread answers
// throughout, the window animates, only its Cancel takes input (also with
// the owner disabled, as a window waiting on the server is), and the wait
// ends within its bound.
TEST(LoadingWait, EndsForEachReasonWithinItsBoundAndStaysLive) {
  struct Case {
    const char* name;
    WaitEnd expected;
    bool ownForm;       // the caller shows the loading window itself
    bool disableOwner;
  };
  const Case cases[] = {
      {"worker finishes", WaitEnd::Done, true, true},
      {"user clicks Cancel", WaitEnd::Cancelled, true, true},
      {"user clicks Cancel, wait shows its window", WaitEnd::Cancelled, false, false},
      {"server never answers", WaitEnd::TimedOut, false, true},
      {"owner closed meanwhile", WaitEnd::OwnerGone, true, false},
  };
  constexpr int bound = 1500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* owner = new QWidget;
    QPointer<QWidget> ownerGuard(owner);
    auto* box = new QLineEdit(owner);
    owner->resize(300, 200);
    owner->show();
    TFrmLoading* form = c.ownForm ? HelperAppManager::ShowLoadingForm(owner) : nullptr;
    if (c.disableOwner)
      owner->setEnabled(false);

    std::atomic<bool> finished{false};
    std::thread worker;
    if (c.expected == WaitEnd::Done)
      worker = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        finished = true;
      });
    int firstFrame = -1, lastFrame = -1;
    bool cancelShown = false;
    QTimer::singleShot(100, [&] {
      auto* shown = owner->findChild<TFrmLoading*>();
      if (!shown)
        return;
      cancelShown = shown->btnCancel->isVisible() && shown->btnCancel->isEnabled();
      firstFrame = shown->loadingAnimation->Frame();
      QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    QTimer::singleShot(600, [&] {
      if (ownerGuard.isNull())
        return;
      if (auto* shown = owner->findChild<TFrmLoading*>())
        lastFrame = shown->loadingAnimation->Frame();
      if (c.expected == WaitEnd::Cancelled)
        testenv::PostClick(owner->findChild<TFrmLoading*>()->btnCancel);
      if (c.expected == WaitEnd::OwnerGone)
        delete owner;
    });

    testenv::MainThreadProbe probe;
    QElapsedTimer clock;
    clock.start();
    const WaitEnd end =
        HelperAppManager::WaitWithLoading(owner, form, [&] { return finished.load(); }, bound);
    const qint64 took = clock.elapsed();
    probe.Stop();
    if (worker.joinable())
      worker.join();

    EXPECT_EQ(HelperAppManager::WaitEndName(end), std::string(HelperAppManager::WaitEndName(c.expected)));
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
    EXPECT_LT(took, bound + 250);
    if (c.expected == WaitEnd::TimedOut) {
      EXPECT_GE(took, bound);
    } else {
      EXPECT_LT(took, bound);
    }
    EXPECT_TRUE(cancelShown);
    EXPECT_NE(firstFrame, lastFrame) << "the animation stood still";
    if (c.expected == WaitEnd::OwnerGone) {
      EXPECT_TRUE(ownerGuard.isNull());
      continue;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), "") << "input reached the owner during the wait";
    // A window the caller showed stays up, its Cancel hidden again; one the
    // wait showed is gone.
    if (c.ownForm) {
      ASSERT_NE(owner->findChild<TFrmLoading*>(), nullptr);
      EXPECT_FALSE(form->btnCancel->isVisible());
      EXPECT_EQ(form->size(), QSize(154, 150));
      HelperAppManager::CloseLoadingForm(form);
    } else {
      EXPECT_EQ(owner->findChild<TFrmLoading*>(), nullptr);
    }
    delete owner;
  }
}
