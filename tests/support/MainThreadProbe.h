#pragma once
// Measures how long an event posted to the main thread waits before it is
// handled, while a step runs: a side thread posts one ping at a time (the
// next 20 ms after the last was handled) and keeps the worst wait seen. A
// ping still waiting counts with its age so far, so a step that blocks the
// main thread to its very end is caught too. Given a condition, it pings
// only while that holds (for example while the server holds a request
// back), so the program's own work around the wait does not count.
//
// A wait counts the time the main thread ran or slept meanwhile (the
// program's work, a blocking call), not the time it stood ready on the run
// queue while other programs had the cores: the scheduler counts the
// latter for each thread (its run delay, /proc/self/task/<tid>/schedstat),
// and the probe takes it off the wall-clock wait. On a loaded machine a
// ping that waited out the scheduler then counts as handled at once,
// while a freeze of the user's thread counts in full, loaded or not.
//
//   testenv::MainThreadProbe probe;
//   step();
//   EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testenv {

// How long a posted event may wait and the program still counts as
// answering: 250 ms, as a user feels it. The time the thread stood ready
// without a core is not counted (above), but the sanitizer builds run the
// program's own work several times slower (a history plot among it), so
// there it is 3 s: still well below the shortest hold of the server that
// the tests make (5 s), which is what a request on the user's thread would
// show.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kAnsweredMs = 3000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kAnsweredMs = 3000;
#else
inline constexpr int kAnsweredMs = 250;
#endif
#else
inline constexpr int kAnsweredMs = 250;
#endif

class MainThreadProbe;

// Takes the pings on the main thread. They are invoked by name, so that no
// data of the probe's thread (a captured functor) crosses to the main
// thread outside Qt's own queue.
class MainThreadProbeReceiver : public QObject {
  Q_OBJECT
public:
  explicit MainThreadProbeReceiver(MainThreadProbe& probe) : m_probe(probe) {}
  Q_INVOKABLE void Ping();

private:
  MainThreadProbe& m_probe;
};

class MainThreadProbe {
public:
  using Condition = std::function<bool()>;
  // Starts at once; construct it on the main thread. onlyWhile is asked on
  // the probe's own thread.
  explicit MainThreadProbe(Condition onlyWhile = {});
  ~MainThreadProbe();
  MainThreadProbe(const MainThreadProbe&) = delete;
  MainThreadProbe& operator=(const MainThreadProbe&) = delete;

  // The longest a ping waited (or has waited so far), in ms.
  int WorstMs() const;
  // Number of pings handled so far.
  int Handled() const;
  // Ends the pings; WorstMs keeps its value.
  void Stop();

private:
  using Clock = std::chrono::steady_clock;
  friend class MainThreadProbeReceiver;
  // On the main thread: the ping in flight is handled.
  void TakePing(Clock::time_point now, long long delayNs);
  void Run();
  // The wait of the ping in flight at now; m_lock held.
  long long WaitedMs(Clock::time_point now, long long delayNs) const;

  Condition m_onlyWhile;
  MainThreadProbeReceiver m_receiver{*this};
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  bool m_pending = false;
  Clock::time_point m_postedAt;
  // The main thread's run delay when the ping was posted, in ns.
  long long m_delayAtPost = 0;
  // The thread the probe was made on, the one it pings.
  int m_tid = 0;
  long long m_worstMs = 0;
  int m_handled = 0;
};

// Ends the test program with a message when the main thread stops handling
// events for limitMs: a step that freezes the program for good would
// otherwise hang the test until CTest's own time-out, with nothing said.
class FreezeWatch {
public:
  explicit FreezeWatch(int limitMs = 30000);
  ~FreezeWatch();
  FreezeWatch(const FreezeWatch&) = delete;
  FreezeWatch& operator=(const FreezeWatch&) = delete;

private:
  MainThreadProbe m_probe;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};

} // namespace testenv
