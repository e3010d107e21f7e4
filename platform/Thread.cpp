#include "platform/Thread.h"

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <typeinfo>

#include <chrono>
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

TThread::TThread(std::unique_ptr<TThreadJob> job) : m_job(std::move(job)) {
  m_job->m_thread = this;
}

TThread::~TThread() {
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
  {
    std::lock_guard<std::mutex> l(m_sleepLock);
    m_terminated.store(true);
  }
  m_wake.notify_all();
  m_job->WakeForStop();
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
