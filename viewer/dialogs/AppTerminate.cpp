#include "viewer/dialogs/AppTerminate.h"

#include <QApplication>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace apptermination {

namespace {
std::atomic<bool> g_requested{false};
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
  g_requested.store(true);
  if (g_pipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &c, 1);
  }
}

// The termination's steps, while a modal window stays up.
QPointer<QTimer> g_steps;

// One step of the end: closes the modal window up, and ends the loop once
// none is. True when it ended the loop.
bool Step() {
  if (QWidget* modal = QApplication::activeModalWidget())
    modal->close();
  if (QApplication::activeModalWidget())
    return false;
  QCoreApplication::quit();
  return true;
}

// Closes the modal windows one after the other, then ends the loop. A
// window that waits on a worker closes only once its wait has ended, and
// the loop refuses to end while a modal window is up: the steps go on
// until none is.
void Act() {
  if (Step())
    return;
  if (!g_steps) {
    g_steps = new QTimer(qApp);
    g_steps->setInterval(50);
    QObject::connect(g_steps, &QTimer::timeout, [] {
      if (Step())
        g_steps->stop();
    });
  }
  g_steps->start();
}
} // namespace

void Install() {
  if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    Act();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
#ifndef QT_NO_SESSIONMANAGER
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, [](QSessionManager&) {
    g_requested.store(true);
    Act();
  });
#endif
}

void Request() {
  g_requested.store(true);
  // The loop ends as soon as it runs again, after the caller's handler
  // has finished, not in the middle of it.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

bool Requested() { return g_requested.load(); }

void ResetForTests() {
  g_requested.store(false);
  // Steps of a termination that a test's loop outlived end with it.
  if (g_steps)
    g_steps->stop();
}

} // namespace apptermination
