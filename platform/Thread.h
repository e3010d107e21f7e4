#pragma once
// A worker with one Execute loop, in the manner of the data threads: a stop
// flag, sleeps that a stop cuts short, and a join before anything it uses
// is freed.
//
// The work is a TThreadJob owned by its TThread. The thread's destructor
// stops and joins the worker before it deletes the job, so a job's members
// never go while its Execute still runs, whatever the job's own class does.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class TThread;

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

private:
  friend class TThread;
  TThread* m_thread = nullptr;
};

class TThread {
public:
  explicit TThread(std::unique_ptr<TThreadJob> job);
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  // Stops and joins a worker still running, then deletes the job.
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

private:
  void Run();

  std::unique_ptr<TThreadJob> m_job;
  std::atomic<bool> m_terminated{false};
  std::atomic<bool> m_started{false};
  std::atomic<bool> m_finished{false};
  std::mutex m_sleepLock;
  std::condition_variable m_wake;
  std::mutex m_joinLock;
  std::thread m_thread;
};

} // namespace platform
