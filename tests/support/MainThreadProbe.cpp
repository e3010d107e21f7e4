#include "support/MainThreadProbe.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace testenv {

void MainThreadProbeReceiver::Ping() { m_probe.TakePing(std::chrono::steady_clock::now()); }

void MainThreadProbe::TakePing(Clock::time_point now) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_pending)
    return;
  m_pending = false;
  ++m_handled;
  m_worstMs = std::max<long long>(
      m_worstMs, std::chrono::duration_cast<std::chrono::milliseconds>(now - m_postedAt).count());
  m_wake.notify_all();
}

MainThreadProbe::MainThreadProbe(Condition onlyWhile)
    : m_onlyWhile(std::move(onlyWhile)) {
  m_thread = std::thread([this] { Run(); });
}

MainThreadProbe::~MainThreadProbe() { Stop(); }

void MainThreadProbe::Stop() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_pending)
      m_worstMs = std::max<long long>(
          m_worstMs,
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_postedAt).count());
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
    worst = std::max<long long>(
        worst,
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_postedAt).count());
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
