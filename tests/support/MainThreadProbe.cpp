#include "support/MainThreadProbe.h"

#include <QMetaObject>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testenv {

namespace {

// How long thread tid has stood ready to run without a core, in ns, as the
// scheduler counts it (the second figure of its schedstat); 0 where the
// kernel does not say, which leaves the wall-clock wait as it is. The
// figure grows when the thread gets a core, so it is read on the thread
// itself, or for a thread that sleeps.
long long RunDelayNs(int tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0)
    return 0;
  const char* end = text + n;
  const char* at = std::find(static_cast<const char*>(text), end, ' ');
  long long delay = 0;
  if (at == end || std::from_chars(at + 1, end, delay).ec != std::errc())
    return 0;
  return delay;
}

} // namespace

void MainThreadProbeReceiver::Ping() {
  // Read before the lock: a wait for the lock is none of the program's.
  const auto now = std::chrono::steady_clock::now();
  m_probe.TakePing(now, RunDelayNs(m_probe.m_tid));
}

long long MainThreadProbe::WaitedMs(Clock::time_point now, long long delayNs) const {
  const long long wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_postedAt).count();
  return std::max<long long>(0, wallNs - std::max<long long>(0, delayNs - m_delayAtPost)) / 1000000;
}

void MainThreadProbe::TakePing(Clock::time_point now, long long delayNs) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_pending)
    return;
  m_pending = false;
  ++m_handled;
  m_worstMs = std::max(m_worstMs, WaitedMs(now, delayNs));
  m_wake.notify_all();
}

MainThreadProbe::MainThreadProbe(Condition onlyWhile)
    : m_onlyWhile(std::move(onlyWhile)), m_tid(static_cast<int>(::syscall(SYS_gettid))) {
  m_thread = std::thread([this] { Run(); });
}

MainThreadProbe::~MainThreadProbe() { Stop(); }

void MainThreadProbe::Stop() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_pending)
      m_worstMs = std::max(m_worstMs, WaitedMs(Clock::now(), RunDelayNs(m_tid)));
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable())
    m_thread.join();
}

int MainThreadProbe::WorstMs() const {
  std::lock_guard<std::mutex> l(m_lock);
  long long worst = m_worstMs;
  if (m_pending && !m_stop)
    worst = std::max(worst, WaitedMs(Clock::now(), RunDelayNs(m_tid)));
  return static_cast<int>(worst);
}

int MainThreadProbe::Handled() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_handled;
}

void MainThreadProbe::Run() {
  std::unique_lock<std::mutex> l(m_lock);
  while (!m_stop) {
    if (m_onlyWhile && !m_onlyWhile()) {
      m_wake.wait_for(l, std::chrono::milliseconds(5), [this] { return m_stop; });
      continue;
    }
    m_pending = true;
    m_delayAtPost = RunDelayNs(m_tid);
    m_postedAt = Clock::now();
    l.unlock();
    QMetaObject::invokeMethod(&m_receiver, "Ping", Qt::QueuedConnection);
    l.lock();
    m_wake.wait(l, [this] { return m_stop || !m_pending; });
    if (m_stop)
      break;
    m_wake.wait_for(l, std::chrono::milliseconds(20), [this] { return m_stop; });
  }
}

FreezeWatch::FreezeWatch(int limitMs) {
  m_thread = std::thread([this, limitMs] {
    std::unique_lock<std::mutex> l(m_lock);
    while (!m_wake.wait_for(l, std::chrono::milliseconds(100), [this] { return m_stop; }))
      if (m_probe.WorstMs() > limitMs) {
        std::fprintf(stderr, "FreezeWatch: the main thread handled no event for %d ms: the program froze\n",
                     m_probe.WorstMs());
        std::fflush(stderr);
        std::_Exit(1);
      }
  });
}

FreezeWatch::~FreezeWatch() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

} // namespace testenv
