#include "support/MainThreadProbe.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>

using HelperAppManager::WaitEnd;

namespace {

// The centres of the ring's twelve dots, a little inside the widget,
// clockwise from the top.
std::vector<QPointF> BusyRingCentres(QSize size) {
  const QPointF centre(size.width() / 2.0, size.height() / 2.0);
  const double radius = std::min(size.width(), size.height()) * 0.32;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<QPointF> centres;
  for (int i = 0; i < 12; ++i) {
    const double angle = 2.0 * kPi * i / 12 - kPi / 2.0;
    centres.push_back(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)));
  }
  return centres;
}

// The ring as the painter draws it: antialiased dots, the head dot solid,
// the others fading behind it.
QImage PaintedBusyRing(QSize size, int head) {
  QImage ring(size, QImage::Format_ARGB32_Premultiplied);
  ring.fill(Qt::transparent);
  QPainter p(&ring);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double dot = std::max(3.0, std::min(size.width(), size.height()) * 0.32 * 0.22);
  const std::vector<QPointF> centres = BusyRingCentres(size);
  for (int i = 0; i < 12; ++i) {
    QColor c(0x1E, 0x64, 0xB4);
    c.setAlphaF(1.0 - 0.8 * ((head - i + 12) % 12) / 11);
    p.setBrush(c);
    p.drawEllipse(centres[static_cast<size_t>(i)], dot, dot);
  }
  return ring;
}

// The largest difference of any channel of any pixel.
int LargestChannelGap(const QImage& a, const QImage& b) {
  int gap = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      gap = std::max({gap, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return gap;
}

// The pool's threads held by the ring case. Its tasks capture nothing and
// reach this through a function-local static: Qt hands a task to its thread
// in code the thread checker does not see, so a captured reference read on
// the pool's thread would be reported as a race.
struct RingPoolHold {
  std::mutex lock;
  std::condition_variable wake;
  int holding = 0;
  bool letGo = false;
  bool drawn = false;
};
RingPoolHold& TheRingPoolHold() {
  static RingPoolHold hold;
  return hold;
}
void HoldRingPoolThread() {
  RingPoolHold& h = TheRingPoolHold();
  std::unique_lock<std::mutex> l(h.lock);
  ++h.holding;
  h.wake.notify_all();
  h.wake.wait(l, [&h] { return h.letGo; });
}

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
  {
    // Work on the main thread holds its events back as much as a sleep:
    // 400 ms of its own processor time, however long the wall clock takes
    // on a loaded machine.
    testenv::MainThreadProbe probe;
    testenv::WaitFor([&] { return probe.Handled() >= 2; });
    const auto ranMs = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
    };
    const long long from = ranMs();
    volatile unsigned spin = 0;
    while (ranMs() - from < 400)
      spin = spin + 1;
    QCoreApplication::processEvents();
    EXPECT_GE(probe.WorstMs(), 350);
  }
}

// A thread the machine keeps off its core (here the lowest scheduling class
// on one core that busy threads fill) handles its events late through no
// fault of its own: the probe does not count that wait, where a blocked
// thread, above, counts in full. A ping handled once the thread has its
// core again takes a few ms at most.
TEST(MainThreadProbe, DoesNotCountAWaitForACore) {
  constexpr int kStarveMs = 2500, kHandledMs = 250;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int core = 0;
  while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed))
    ++core;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);

  // The probed thread: its own event loop, on one core at the lowest class.
  // The probe is made, read and ended on it.
  std::atomic<testenv::MainThreadProbe*> probe{nullptr};
  std::atomic<int> handled{0}, worst{-1};
  std::atomic<bool> stop{false};
  std::thread probed([&] {
    QEventLoop loop;
    // Made first: the probe's own thread keeps the usual scheduling.
    auto* mine = new testenv::MainThreadProbe;
    sched_setaffinity(0, sizeof one, &one);
    sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
    probe = mine;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (stop)
        loop.quit();
    });
    poll.start(5);
    loop.exec();
    probe = nullptr;
    mine->Stop();
    worst = mine->WorstMs();
    handled = mine->Handled();
    delete mine;
  });
  const bool made = testenv::WaitFor([&] { return probe.load() != nullptr; });
  qint64 longest = 0;
  if (made) {
    // Busy threads fill the core; the longest the pings stood still meanwhile,
    // as a clock on the wall sees it.
    std::atomic<bool> hogsDone{false};
    std::vector<std::thread> hogs;
    for (int i = 0; i < 4; ++i)
      hogs.emplace_back([&] {
        sched_setaffinity(0, sizeof one, &one);
        while (!hogsDone) {
        }
      });
    QElapsedTimer clock, since;
    clock.start();
    since.start();
    int seen = -1;
    while (clock.elapsed() < kStarveMs) {
      const int now = probe.load()->Handled();
      if (now != seen) {
        seen = now;
        since.restart();
      }
      longest = std::max(longest, since.elapsed());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    hogsDone = true;
    for (std::thread& h : hogs)
      h.join();
    // A few pings once the core is free again.
    const int before = probe.load()->Handled();
    testenv::WaitFor([&] { return probe.load()->Handled() >= before + 3; });
  }
  stop = true;
  probed.join();
  ASSERT_TRUE(made);
  if (longest < 4 * kHandledMs)
    GTEST_SKIP() << "the busy threads left the probed thread its core (longest gap " << longest << " ms)";
  EXPECT_GT(handled.load(), 0);
  EXPECT_LT(worst.load(), kHandledMs) << "a wait for a core was counted: " << longest << " ms on the wall";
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

// The ring is drawn on the user's thread alone. The painter may split a
// large enough blended fill over the shared thread pool and wait for it;
// on a loaded machine those threads wait for a core while the user's thread
// sleeps, and every frame stalls. With every pool thread held here, a frame
// that needs the pool cannot end before they are let go (after 10 s).
TEST(LoadingWindow, DrawsItsRingWhileEveryPoolThreadIsHeld) {
  auto* owner = new QWidget;
  owner->resize(300, 200);
  owner->show();
  TFrmLoading* form = HelperAppManager::ShowLoadingForm(owner);
  ASSERT_TRUE(testenv::WaitFor([&] { return form->loadingAnimation->isVisible(); }));

  QThreadPool* pool = QThreadPool::globalInstance();
  RingPoolHold& hold = TheRingPoolHold();
  {
    std::lock_guard<std::mutex> l(hold.lock);
    hold.holding = 0;
    hold.letGo = hold.drawn = false;
  }
  const int threads = pool->maxThreadCount();
  for (int i = 0; i < threads; ++i)
    pool->start(&HoldRingPoolThread);
  {
    std::unique_lock<std::mutex> l(hold.lock);
    ASSERT_TRUE(hold.wake.wait_for(l, std::chrono::seconds(30), [&] { return hold.holding == threads; }));
  }
  std::thread releaser([&hold] {
    std::unique_lock<std::mutex> l(hold.lock);
    hold.wake.wait_for(l, std::chrono::seconds(10), [&] { return hold.drawn; });
    hold.letGo = true;
    hold.wake.notify_all();
  });
  // Every frame of a turn, each painted as the window shows it.
  std::set<int> frames;
  QElapsedTimer clock;
  clock.start();
  while (static_cast<int>(frames.size()) < TBusyAnimation::FrameCount && clock.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (frames.insert(form->loadingAnimation->Frame()).second)
      form->loadingAnimation->repaint();
  }
  bool drawnFirst = false;
  {
    std::lock_guard<std::mutex> l(hold.lock);
    drawnFirst = !hold.letGo;
    hold.drawn = true;
  }
  hold.wake.notify_all();
  releaser.join();
  pool->waitForDone();
  EXPECT_EQ(static_cast<int>(frames.size()), TBusyAnimation::FrameCount);
  EXPECT_TRUE(drawnFirst) << "a frame of the ring waited for the thread pool";
  HelperAppManager::CloseLoadingForm(form);
  delete owner;
}

// Each head of the turn, at the form's size and at a size where the dots
// overlap, looks as the painter would draw it: every dot in its place, its
// colour and its fade, the edges smooth.
TEST(LoadingWindow, DrawsEachFrameOfItsRingAsThePainterWould) {
  for (const QSize size : {QSize(146, 142), QSize(30, 34)}) {
    SCOPED_TRACE(size.width());
    TBusyAnimation ring;
    ring.resize(size);
    ring.Start();
    std::set<int> heads;
    QElapsedTimer clock;
    clock.start();
    while (heads.size() < 12 && clock.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const int head = ring.Frame() * 12 / TBusyAnimation::FrameCount;
      if (!heads.insert(head).second)
        continue;
      QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      ring.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
      const QImage painted = PaintedBusyRing(size, head);
      EXPECT_LE(LargestChannelGap(drawn, painted), 24) << "head " << head;
      // Inside each dot, where both cover the pixel whole, its fade is exact.
      for (const QPointF at : BusyRingCentres(size)) {
        const QPoint px(static_cast<int>(at.x()), static_cast<int>(at.y()));
        EXPECT_LE(LargestChannelGap(drawn.copy(QRect(px, QSize(1, 1))), painted.copy(QRect(px, QSize(1, 1)))), 2)
            << "head " << head << " at " << px.x() << "," << px.y();
      }
    }
    EXPECT_EQ(heads.size(), 12u);
  }
}
