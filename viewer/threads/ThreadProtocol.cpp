/*
 * Runs worker jobs and gets rid of them without stalling the event loop. A job reports through a
 * locked outcome cell; a worker no longer wanted is told to stop and parked in one process-wide
 * list, where a timer or an explicit call joins it after it has ended. That list has no lock, so
 * its functions belong on the one thread that runs the event loop. A modal wait keeps events
 * flowing while user input is held back.
 */
#include "viewer/threads/ThreadProtocol.h"

#include "common/ErrorLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

// The first error text is kept; later calls leave it in place.
void ThreadOutcome::Fail(const std::string& error) {
  std::lock_guard<std::mutex> l(m_lock);
  if (!m_failed)
    m_error = error;
  m_failed = true;
}

void ThreadOutcome::Finish() {
  std::lock_guard<std::mutex> l(m_lock);
  m_finished = true;
}

bool ThreadOutcome::Finished() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_finished;
}

bool ThreadOutcome::Failed() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_failed;
}

std::string ThreadOutcome::Error() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_error;
}

TViewerJob::TViewerJob(const char* unit) : m_unit(unit) {}

// With a null error the log gets the plain class name "Exception". If the job had already failed,
// the outcome keeps that earlier text.
void TViewerJob::Uncaught(const char* what, const std::exception* error) {
  ErrorLog(m_unit, "Execute", what, error ? ExceptionClassName(*error) : std::string("Exception"));
  m_outcome->Fail(what);
}

std::unique_ptr<platform::TThread> StartJob(std::unique_ptr<TViewerJob> job) {
  auto thread = std::make_unique<platform::TThread>(std::move(job));
  thread->Start();
  return thread;
}

namespace {
// The workers given up, joined from the event loop once they have ended.
struct AbandonedWorkers {
  std::vector<std::unique_ptr<platform::TThread>> threads;
  QPointer<QTimer> poll;
  // A running total that joins never lower, unlike the size of threads.
  size_t givenUp = 0;

  void Reap() {
    std::erase_if(threads, [](const std::unique_ptr<platform::TThread>& t) {
      if (!t->Finished())
        return false;
      t->WaitFor();  // ended: the join does not wait
      return true;
    });
    // The timer does not tick for an empty list; AbandonThread() starts it again.
    if (threads.empty() && poll)
      poll->stop();
  }
};

AbandonedWorkers& Abandoned() {
  static AbandonedWorkers workers;
  return workers;
}
} // namespace

void AbandonThread(std::unique_ptr<platform::TThread> thread) {
  if (!thread)
    return;
  thread->Terminate();
  AbandonedWorkers& a = Abandoned();
  ++a.givenUp;
  a.threads.push_back(std::move(thread));
  // Without an application there is no timer, and the list then waits for one of the calls below
  // that reap or join.
  if (!a.poll && QCoreApplication::instance()) {
    a.poll = new QTimer(QCoreApplication::instance());
    a.poll->setInterval(50);
    QObject::connect(a.poll, &QTimer::timeout, [] { Abandoned().Reap(); });
  }
  if (a.poll && !a.poll->isActive())
    a.poll->start();
}

size_t ThreadsGivenUp() { return Abandoned().givenUp; }

size_t AbandonedThreads() {
  Abandoned().Reap();
  return Abandoned().threads.size();
}

void JoinAbandonedThreads() {
  // Taken out first: a joined job's end may give up another worker.
  while (!Abandoned().threads.empty()) {
    std::vector<std::unique_ptr<platform::TThread>> threads = std::move(Abandoned().threads);
    Abandoned().threads.clear();
    for (const auto& t : threads)
      t->WaitFor();
    // Destroyed before the loop looks again, so a worker given up by a job's destructor is caught
    // too.
    threads.clear();
  }
  if (Abandoned().poll)
    Abandoned().poll->stop();
}

bool ReapAbandonedThreads(int boundMs) {
  using Clock = std::chrono::steady_clock;
  // A negative bound counts as 0, which still gives one pass over the list.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(boundMs, 0));
  AbandonedWorkers& a = Abandoned();
  for (;;) {
    a.Reap();
    if (a.threads.empty() || Clock::now() >= until)
      return a.threads.empty();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

namespace {
// Drops the user's input while a modal wait runs, also input that reaches
// the loop as a posted event.
class InputBlocker : public QObject {
public:
  explicit InputBlocker(QWidget* pass) : m_pass(pass) {}
  // True swallows the event, false lets it through.
  bool eventFilter(QObject* receiver, QEvent* e) override {
    if (!IsInput(e->type()))
      return false;
    // No pass widget, or one destroyed during the wait: all input is dropped.
    if (m_pass.isNull())
      return true;
    // A window hands its input on to a widget, which is looked at again.
    if (receiver->isWindowType())
      return false;
    // Only the pass widget and the widgets inside it get input; input to an object that is no
    // widget is dropped.
    auto* w = qobject_cast<QWidget*>(receiver);
    return !(w && (w == m_pass || m_pass->isAncestorOf(w)));
  }

private:
  static bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
    }
  }
  QPointer<QWidget> m_pass;
};
} // namespace

// True only when done() was seen true; false when the window died first. done() runs once up front
// and then every pollMs on the calling thread, so a slow one holds up the event loop.
bool WaitModal(QObject* window, const std::function<bool()>& done, int pollMs, QWidget* passInput) {
  if (done())
    return true;
  QPointer<QObject> guard(window);
  if (window != nullptr && guard.isNull())
    return false;
  QEventLoop loop;
  bool finished = false;
  QTimer poll;
  poll.setInterval(pollMs);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) {
      finished = true;
      loop.quit();
    }
  });
  QMetaObject::Connection gone;
  if (window != nullptr)
    gone = QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  InputBlocker blocker(passInput);
  // A filter on the application sees events before their receivers do.
  QCoreApplication::instance()->installEventFilter(&blocker);
  poll.start();
  // With a Cancel button the window system's input must be read, so that
  // its clicks come; the filter drops everything else.
  loop.exec(passInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  poll.stop();
  QCoreApplication::instance()->removeEventFilter(&blocker);
  // A destroyed window gives false even when done() came true in the same wait.
  if (guard.isNull() && window != nullptr)
    return false;
  QObject::disconnect(gone);
  return finished;
}
