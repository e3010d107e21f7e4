#pragma once
// Keeps one lithology column up to date while its screen runs: every few
// minutes (the session's lithology refresh) it asks the server for the
// geology intervals of the column's depth window and leaves them in the
// column's feed, from where the screen window's lithology timer draws them.
#include "viewer/threads/LithologyParser.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What a lithology thread shares with its screen window.
class TLithologyFeed {
public:
  // The intervals of the last pass; read and replaced only under
  // LithologyLock().
  std::vector<logLithologyInterval_Struct> Intervals;
  // False while a pass runs; true from its end to the start of the next.
  std::atomic<bool> PassReady{false};
  // True once the first pass has ended.
  std::atomic<bool> PassDone{false};
  // The thread has ended.
  std::atomic<bool> Finished{false};

  // Ends every wait of the thread.
  void Stop();
  bool Stopped() const;
  // Waits up to ms; false at once when stopped.
  bool Wait(int ms);
  // Set by Stop(): the thread's waits watch it.
  const platform::TWakeFlag& StopFlag() const { return m_stopFlag; }

private:
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopped = false;
  platform::TWakeFlag m_stopFlag;
};

class TLithologyThread : public TViewerJob {
public:
  TLithologyThread(Session& session, const QString& wellID, const QString& wellboreID,
                   const QString& mudLogID, const QString& startDepth, const QString& endDepth,
                   char lithologyType, const QString& objectName,
                   TFlagCell stopFlag, TFlagCell pauseFlag);

  const QString WellID, WellboreID, MudLogID, StartDepth, EndDepth;
  const char LithologyType;
  const QString ObjectName;
  const std::shared_ptr<TLithologyFeed> Feed = std::make_shared<TLithologyFeed>();
  // The rest between passes is slept through this, step by step (each step
  // one wait that only a stop cuts short); tests put a clock of their own
  // in. False ends the rest and the thread (a stop).
  std::function<bool(int ms)> RestSleep;
  // The refresh minutes, read anew at every step of the rest.
  std::function<int()> RefreshMinutes;

  // One exchange and its parse into intervals; false when the pass failed
  // (logged).
  bool SendLithologyRequest(std::vector<logLithologyInterval_Struct>& intervals);
  // One pass: the request, then the intervals handed over and the pass
  // marked ready.
  void Pass();

protected:
  void Execute() override;
  void Ended() override;

private:
  bool Stopped() const;

  // Passes come minutes apart: each resumes the kept TLS session instead
  // of a full hand-shake.
  TKeptTlsSession m_tls;
  TServerClient m_client;
  TFlagCell m_stop, m_pause;
  TLithologyParser m_parser;
};
