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
#include <optional>
#include <string>
#include <utility>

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
// A window's flag that its threads wait on (pause, stop, gate): its stores
// wake them.
using TFlagCell = std::shared_ptr<const platform::TWakeFlag>;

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

// Starts job on a thread of its own and returns the thread. It is freed
// only once its worker ended: given up (AbandonThread) or waited for.
std::unique_ptr<platform::TThread> StartJob(std::unique_ptr<TViewerJob> job);

// Gives a worker up: it is told to stop (which cuts its request's
// connection) and is joined from the event loop once it has ended, so that
// no user-facing step waits for it.
void AbandonThread(std::unique_ptr<platform::TThread> thread);
// Workers given up that have not been joined yet.
size_t AbandonedThreads();
// Workers given up since the program started, joined or not: a step that
// must give one up shows it here however soon the worker then ends.
size_t ThreadsGivenUp();
// Joins every worker given up, however long each takes: for a test's end,
// whose session and folders the workers use.
void JoinAbandonedThreads();
// Waits at most boundMs for the workers given up to end, and joins each one
// that has (a join that does not wait). True when none is left. For the
// end of a window or of the program: the workers were told to stop and
// their requests cut, so they end within moments; one still running past
// the bound holds what it reads (its server client shares the session).
bool ReapAbandonedThreads(int boundMs);
// How long the end of the main window and of the program waits for them.
inline constexpr int kEndReapMs = 1000;

// One request and its answer on a worker, the one shape every worker of a
// window uses: work runs on the worker (given the stop flag, for
// TServerClient::SetCancel) and returns the answer; the caller takes it
// once the request has finished. The answer's cell is shared, so that a
// request given up answers into it harmlessly.
template <class Answer>
class TAnswerJob : public TViewerJob {
public:
  using Work = std::function<Answer(const std::atomic<bool>* stop)>;
  struct Cell {
    std::mutex lock;
    std::optional<Answer> answer;
  };
  TAnswerJob(const char* unit, Work work) : TViewerJob(unit), m_work(std::move(work)) {}
  std::shared_ptr<Cell> AnswerCell() const { return m_cell; }

protected:
  void Execute() override {
    Answer answer = m_work(StopFlag());
    std::lock_guard<std::mutex> l(m_cell->lock);
    m_cell->answer = std::move(answer);
  }

private:
  Work m_work;
  std::shared_ptr<Cell> m_cell = std::make_shared<Cell>();
};

// The caller's side of one request: started at once on a worker of its own;
// a request still running when this goes (or is given up) is abandoned,
// never waited for.
template <class Answer>
class TPendingAnswer {
public:
  TPendingAnswer(const char* unit, typename TAnswerJob<Answer>::Work work) {
    auto job = std::make_unique<TAnswerJob<Answer>>(unit, std::move(work));
    m_outcome = job->Outcome();
    m_cell = job->AnswerCell();
    m_thread = StartJob(std::move(job));
  }
  TPendingAnswer(const TPendingAnswer&) = delete;
  TPendingAnswer& operator=(const TPendingAnswer&) = delete;
  ~TPendingAnswer() { GiveUp(); }
  bool Finished() const { return m_outcome->Finished(); }
  // The answer once the request finished; none before, or when its work
  // failed.
  std::optional<Answer> Take() {
    if (!Finished())
      return std::nullopt;
    std::lock_guard<std::mutex> l(m_cell->lock);
    return std::exchange(m_cell->answer, std::nullopt);
  }
  void GiveUp() { AbandonThread(std::move(m_thread)); }

private:
  std::unique_ptr<platform::TThread> m_thread;
  std::shared_ptr<ThreadOutcome> m_outcome;
  std::shared_ptr<typename TAnswerJob<Answer>::Cell> m_cell;
};

// Runs a local event loop, user input dropped, until done() is true
// (looked at every pollMs) or window is destroyed. Input to passInput (a
// Cancel button that done() listens to) and its children still arrives.
// True when done() ended it; false when the window went (the caller then
// touches nothing of it).
bool WaitModal(QObject* window, const std::function<bool()>& done, int pollMs = 20,
               QWidget* passInput = nullptr);
