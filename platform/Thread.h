#pragma once
// A worker with one Execute loop, in the manner of the data threads: a stop
// flag, sleeps that a stop cuts short, and a join before it is freed.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class TThread {
public:
  TThread() = default;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  // Stops and joins a thread still running. A derived class whose Execute
  // uses its own members must call StopAndWait() in its own destructor,
  // since by the time this one runs those members are gone.
  virtual ~TThread();

  // Starts Execute on a new thread; a second call does nothing.
  void Start();
  // Sets the stop flag and wakes any sleep.
  void Terminate();
  bool Terminated() const { return m_terminated.load(); }
  // Joins the thread (returns at once when it was never started).
  void WaitFor();
  void StopAndWait() {
    Terminate();
    WaitFor();
  }
  bool Started() const { return m_started.load(); }
  // True once Execute has returned.
  bool Finished() const { return m_finished.load(); }

protected:
  virtual void Execute() = 0;
  // Sleeps ms milliseconds; returns false at once when the thread is told to
  // stop (before or during the sleep).
  bool Sleep(int ms);

private:
  void Run();

  std::atomic<bool> m_terminated{false};
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_finished{false};
  std::mutex m_sleepLock;
  std::condition_variable m_wake;
  std::mutex m_joinLock;
  std::thread m_thread;
};

} // namespace platform
