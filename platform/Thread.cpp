#include "platform/Thread.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <typeinfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace platform {

bool TThreadJob::Terminated() const { return m_thread != nullptr && m_thread->Terminated(); }

const std::atomic<bool>* TThreadJob::StopFlag() const {
  return m_thread != nullptr ? &m_thread->StopFlag() : nullptr;
}

bool TThreadJob::Sleep(int ms) {
  if (m_thread != nullptr)
    return m_thread->Sleep(ms);
  if (ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return true;
}

namespace {
// A wait of waiter that the stores of wakers poke while it lasts.
bool WatchAndWait(TWaiter& waiter, int ms, std::initializer_list<const TWakeFlag*> wakers,
                  const std::function<bool()>& done) {
  std::vector<std::unique_ptr<TWakeFlag::Watch>> watches;
  watches.reserve(wakers.size());
  for (const TWakeFlag* f : wakers)
    if (f)
      watches.push_back(std::make_unique<TWakeFlag::Watch>(f, &waiter));
  return waiter.Wait(ms, done);
}
} // namespace

bool TThreadJob::WaitFor(int ms, std::initializer_list<const TWakeFlag*> wakers,
                         const std::function<bool()>& done) {
  if (m_thread != nullptr)
    return m_thread->WaitFor(ms, wakers, done);
  TWaiter own;
  return WatchAndWait(own, ms, wakers, done);
}

// ---------------------------------------------------------------- waits

bool TWaiter::Wait(int ms, const std::function<bool()>& done) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
  std::unique_lock<std::mutex> l(m_lock);
  for (;;) {
    if (m_stopped.load())
      return false;
    if (done && done())
      return true;
    if (ms >= 0 && Clock::now() >= deadline)
      return true;
    const uint64_t seen = m_pokes;
    auto woken = [&] { return m_stopped.load() || m_pokes != seen; };
    if (ms < 0)
      m_wake.wait(l, woken);
    else
      m_wake.wait_until(l, deadline, woken);
    m_wakeUps.fetch_add(1, std::memory_order_relaxed);
  }
}

void TWaiter::Poke() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    ++m_pokes;
  }
  m_wake.notify_all();
}

void TWaiter::Stop() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_stopped.store(true);
  }
  m_wake.notify_all();
}

void TWakeFlag::store(bool value) {
  m_value.store(value);
  std::lock_guard<std::mutex> l(m_lock);
  for (TWaiter* w : m_waiters)
    w->Poke();
}

TWakeFlag::Watch::Watch(const TWakeFlag* flag, TWaiter* waiter) : m_flag(flag), m_waiter(waiter) {
  std::lock_guard<std::mutex> l(m_flag->m_lock);
  m_flag->m_waiters.push_back(m_waiter);
}

TWakeFlag::Watch::~Watch() {
  std::lock_guard<std::mutex> l(m_flag->m_lock);
  auto& w = m_flag->m_waiters;
  w.erase(std::find(w.begin(), w.end(), m_waiter));
}

namespace {
// "mw:" and the job's class name, cut to the 15 characters a thread name
// holds.
std::string ThreadName(const TThreadJob& job) {
  std::string cls = typeid(job).name();
  size_t from = 0;
  while (from < cls.size() && std::isdigit(static_cast<unsigned char>(cls[from])))
    ++from;
  std::string name = "mw:" + cls.substr(from);
  name.resize(std::min<size_t>(name.size(), 15));
  return name;
}
} // namespace

TThread::TThread(std::unique_ptr<TThreadJob> job) : m_job(std::move(job)) {
  m_job->m_thread = this;
}

TThread::~TThread() {
  if (m_started.load() && !m_finished.load()) {
    // A worker still running here is a fault of its owner: it must be given
    // up (abandoned, reaped once it ended) or waited for on purpose, never
    // joined by a destructor on the user's thread. The checked build stops
    // at once, naming the job; the plain build says so and still stops the
    // worker before its job goes, as a job's members must not go under it.
    std::fprintf(stderr, "a thread was destroyed while its worker (%s) still ran\n",
                 ThreadName(*m_job).c_str());
    std::fflush(stderr);
#ifndef NDEBUG
    std::abort();
#endif
  }
  StopAndWait();
  m_job.reset();
}

void TThread::Start() {
  bool expected = false;
  if (!m_started.compare_exchange_strong(expected, true))
    return;
  std::lock_guard<std::mutex> l(m_joinLock);
  m_thread = std::thread([this] { Run(); });
}

void TThread::Run() {
  // Named after its job, so that a debugger or top shows which threads are
  // ours and what each does.
  pthread_setname_np(pthread_self(), ThreadName(*m_job).c_str());
  // Nothing may escape a thread: the job hears of it and the worker ends.
  try {
    m_job->Execute();
  } catch (const std::exception& e) {
    m_job->Uncaught(e.what(), &e);
  } catch (...) {
    m_job->Uncaught("unknown exception", nullptr);
  }
  try {
    m_job->Ended();
  } catch (...) {
  }
  m_finished.store(true);
}

void TThread::Terminate() {
  m_terminated.store(true);
  m_waiter.Stop();
  m_job->WakeForStop();
}

void TThread::WaitFor() {
  std::lock_guard<std::mutex> l(m_joinLock);
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
    m_thread.join();
}

bool TThread::Sleep(int ms) { return m_waiter.Wait(std::max(ms, 0), nullptr); }

bool TThread::WaitFor(int ms, std::initializer_list<const TWakeFlag*> wakers,
                      const std::function<bool()>& done) {
  return WatchAndWait(m_waiter, ms, wakers, done);
}

} // namespace platform
