#include "platform/Thread.h"

#include <chrono>

namespace platform {

TThread::~TThread() { StopAndWait(); }

void TThread::Start() {
  bool expected = false;
  if (!m_started.compare_exchange_strong(expected, true))
    return;
  std::lock_guard<std::mutex> l(m_joinLock);
  m_thread = std::thread([this] { Run(); });
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    // Execute catches and logs its own failures; nothing may escape a thread.
  }
  m_finished.store(true);
}

void TThread::Terminate() {
  {
    std::lock_guard<std::mutex> l(m_sleepLock);
    m_terminated.store(true);
  }
  m_wake.notify_all();
}

void TThread::WaitFor() {
  std::lock_guard<std::mutex> l(m_joinLock);
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
    m_thread.join();
}

bool TThread::Sleep(int ms) {
  std::unique_lock<std::mutex> l(m_sleepLock);
  if (m_terminated.load())
    return false;
  if (ms <= 0)
    return true;
  m_wake.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_terminated.load(); });
  return !m_terminated.load();
}

} // namespace platform
