#pragma once
// How the viewer's data threads meet the user-interface side.
//
// A thread is a platform::TThread owning a TViewerJob. The job reports in
// a shared ThreadOutcome (failed and its error text before finished, nothing
// after finished); its results go to the shared cells its window handed it.
// The user-interface side looks at both from a QTimer; where it must wait
// before going on, WaitModal runs a local event loop that takes no user
// input and ends when the window goes.
#include "platform/Thread.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ThreadOutcome {
public:
  // Worker side. Fail may come several times (the first text stays);
  // Finish comes once, last.
  void Fail(const std::string& error);
  void Finish();

  bool Finished() const;
  bool Failed() const;
  std::string Error() const;

private:
  mutable std::mutex m_lock;
  bool m_finished = false;
  bool m_failed = false;
  std::string m_error;
};

// A data thread's job: a log name for its failures, the outcome cell, and
// the stop flag its requests poll.
class TViewerJob : public platform::TThreadJob {
public:
  explicit TViewerJob(const char* unit);
  // The cell the creator keeps; it outlives whichever side ends last.
  std::shared_ptr<ThreadOutcome> Outcome() const { return m_outcome; }

protected:
  // Marks the run failed (the thread goes on to its end).
  void Fail(const std::string& error) { m_outcome->Fail(error); }
  // Logs what escaped Execute under the job's unit and marks the run failed.
  void Uncaught(const char* what, const std::exception* error) override;
  void Ended() override { m_outcome->Finish(); }
  const char* Unit() const { return m_unit; }

private:
  const char* m_unit;
  std::shared_ptr<ThreadOutcome> m_outcome = std::make_shared<ThreadOutcome>();
};

// A job that runs one function on the worker. The function gets the stop
// flag (for TServerClient::SetCancel); it reports through its own shared
// cells, never through the object that started it.
class TCallJob : public TViewerJob {
public:
  using Work = std::function<void(const std::atomic<bool>* stop)>;
  TCallJob(const char* unit, Work work) : TViewerJob(unit), m_work(std::move(work)) {}

protected:
  void Execute() override { m_work(StopFlag()); }

private:
  Work m_work;
};

// Starts job on a thread of its own and returns the thread, which stops,
// joins and deletes the job when it goes.
std::unique_ptr<platform::TThread> StartJob(std::unique_ptr<TViewerJob> job);

// Gives a worker up: it is told to stop (which cuts its request's
// connection) and is joined from the event loop once it has ended, so that
// no user-facing step waits for it.
void AbandonThread(std::unique_ptr<platform::TThread> thread);
// Workers given up that have not been joined yet.
size_t AbandonedThreads();
// Joins every worker given up; for the end of the session whose objects
// they use.
void JoinAbandonedThreads();

// Runs a local event loop, user input dropped, until done() is true
// (looked at every pollMs) or window is destroyed. Input to passInput (a
// Cancel button that done() listens to) and its children still arrives.
// True when done() ended it; false when the window went (the caller then
// touches nothing of it).
bool WaitModal(QObject* window, const std::function<bool()>& done, int pollMs = 20,
               QWidget* passInput = nullptr);
