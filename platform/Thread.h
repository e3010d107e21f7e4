#pragma once
// A worker with one Execute loop, in the manner of the data threads: a stop
// flag, sleeps that a stop cuts short, and a join before anything it uses
// is freed.
//
// The work is a TThreadJob owned by its TThread. A thread is freed only
// once its worker has ended: its owner gives it up (abandons it, to be
// reaped once it ended) or waits for it on purpose. One freed while its
// worker still runs is a fault: the checked build stops there at once;
// the plain build reports it and stops and joins the worker before it
// deletes the job, so a job's members never go while its Execute runs.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class TThread;

// Where one thread sleeps: a stop, the time or a poke from a flag it
// watches wakes it.
class TWaiter {
public:
  // Sleeps until done() holds, ms pass (ms < 0: no time limit) or Stop();
  // a poke makes it look at done() again. done() runs under the waiter's
  // lock and only reads. False when stopped.
  bool Wait(int ms, const std::function<bool()>& done);
  void Poke();
  void Stop();
  bool Stopped() const { return m_stopped.load(); }
  // How often a wait woke up to look again (a stop, the time, a poke, or
  // the system's own spurious wake-up): a seam for tests.
  uint64_t WakeUps() const { return m_wakeUps.load(); }

private:
  std::mutex m_lock;
  std::condition_variable m_wake;
  uint64_t m_pokes = 0;
  std::atomic<bool> m_stopped{false};
  std::atomic<uint64_t> m_wakeUps{0};
};

// A flag that threads wait on: each store pokes every waiter watching it,
// so that a waiting thread sees the change at once instead of looking
// again now and then.
class TWakeFlag {
public:
  explicit TWakeFlag(bool value = false) : m_value(value) {}
  TWakeFlag(const TWakeFlag&) = delete;
  TWakeFlag& operator=(const TWakeFlag&) = delete;

  bool load() const { return m_value.load(); }
  operator bool() const { return load(); }
  void store(bool value);
  TWakeFlag& operator=(bool value) {
    store(value);
    return *this;
  }

  // While a watch lasts, stores of the flag poke its waiter.
  class Watch {
  public:
    Watch(const TWakeFlag* flag, TWaiter* waiter);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

  private:
    const TWakeFlag* m_flag;
    TWaiter* m_waiter;
  };

private:
  std::atomic<bool> m_value;
  mutable std::mutex m_lock;
  mutable std::vector<TWaiter*> m_waiters;
};

class TThreadJob {
public:
  TThreadJob() = default;
  TThreadJob(const TThreadJob&) = delete;
  TThreadJob& operator=(const TThreadJob&) = delete;
  virtual ~TThreadJob() = default;

  virtual void Execute() = 0;

protected:
  // On the worker, with the message of an exception that escaped Execute
  // and the exception itself (null when it was no std::exception).
  virtual void Uncaught(const char* /*what*/, const std::exception* /*error*/) {}
  // On the worker, last of all, after Execute and Uncaught.
  virtual void Ended() {}
  // On the thread that tells the worker to stop, right after the stop flag
  // is set: a job whose waits are not the thread's own sleeps wakes them
  // here, so that a stop ends every wait. Must not block.
  virtual void WakeForStop() {}

  // False while the job runs on no thread (a job called directly).
  bool Terminated() const;
  // The stop flag itself, for waits that poll it (a request in flight);
  // null while the job runs on no thread.
  const std::atomic<bool>* StopFlag() const;
  // Sleeps ms milliseconds; false at once when the thread is told to stop.
  bool Sleep(int ms);
  // Sleeps until done() holds, ms pass (ms < 0: no time limit) or the
  // thread is told to stop; a store of any flag in wakers makes it look at
  // done() again, so a window that stops or resumes its threads wakes them
  // at once and nothing else does. done() only reads. False when told to
  // stop. A job called directly waits on a waiter of its own.
  bool WaitFor(int ms, std::initializer_list<const TWakeFlag*> wakers,
               const std::function<bool()>& done);

private:
  friend class TThread;
  TThread* m_thread = nullptr;
};

class TThread {
public:
  explicit TThread(std::unique_ptr<TThreadJob> job);
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  // Deletes the job; the worker must have ended (see above).
  ~TThread();

  TThreadJob& Job() { return *m_job; }
  template <class T> T& JobAs() { return static_cast<T&>(*m_job); }

  // Starts Execute on a new thread; a second call does nothing.
  void Start();
  // Sets the stop flag and wakes any sleep.
  void Terminate();
  bool Terminated() const { return m_terminated.load(); }
  const std::atomic<bool>& StopFlag() const { return m_terminated; }
  // Joins the thread (returns at once when it was never started).
  void WaitFor();
  void StopAndWait() {
    Terminate();
    WaitFor();
  }
  bool Started() const { return m_started.load(); }
  // True once Execute has returned (or thrown).
  bool Finished() const { return m_finished.load(); }
  bool Sleep(int ms);
  bool WaitFor(int ms, std::initializer_list<const TWakeFlag*> wakers,
               const std::function<bool()>& done);
  // How often the thread woke up in its waits (a seam for tests).
  uint64_t WakeUps() const { return m_waiter.WakeUps(); }

private:
  void Run();

  std::unique_ptr<TThreadJob> m_job;
  std::atomic<bool> m_terminated{false};
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_finished{false};
  TWaiter m_waiter;
  std::mutex m_joinLock;
  std::thread m_thread;
};

} // namespace platform
