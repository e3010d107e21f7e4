/*
 * Runs the repeated download for one lithology column: wait out a pause, do a pass, rest, start
 * over until stopped. A pass builds the request from a template, posts it, parses the reply into a
 * local list and then moves that list into the feed shared with the window. The lithology lock
 * guards the list, while atomic flags tell the window how far the thread is. A stop can come from
 * the job, the window's flag or the feed, and is tested between the steps.
 */
#include "viewer/threads/LithologyThread.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "viewer/document/RequestTemplate.h"

#include <algorithm>
#include <chrono>
#include <exception>

void TLithologyFeed::Stop() {
  {
    // Under the lock the change cannot fall between Wait's test of m_stopped and its sleep, where
    // the notification would be lost.
    std::lock_guard<std::mutex> l(m_lock);
    m_stopped = true;
    m_wake.notify_all();
  }
  // Set after m_stopped, so a wait that this flag wakes finds Stopped() already true.
  m_stopFlag = true;
}

bool TLithologyFeed::Stopped() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_stopped;
}

bool TLithologyFeed::Wait(int ms) {
  std::unique_lock<std::mutex> l(m_lock);
  // The predicate is tested first and after each wake: an earlier stop returns at once, and a
  // spurious wake goes on waiting.
  m_wake.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_stopped; });
  return !m_stopped;
}

namespace {
constexpr const char* kLithologyUnit = "TLithologyThread";
}

TLithologyThread::TLithologyThread(Session& session, const QString& wellID,
                                   const QString& wellboreID, const QString& mudLogID,
                                   const QString& startDepth, const QString& endDepth,
                                   char lithologyType, const QString& objectName,
                                   TFlagCell stopFlag, TFlagCell pauseFlag)
    : TViewerJob(kLithologyUnit), WellID(wellID), WellboreID(wellboreID), MudLogID(mudLogID),
      StartDepth(startDepth), EndDepth(endDepth), LithologyType(lithologyType),
      ObjectName(objectName), m_client(session),
      m_stop(std::move(stopFlag)), m_pause(std::move(pauseFlag)),
      m_parser(lithologyType, objectName) {
  // m_tls is declared before m_client, so it is built first and outlives the client that holds its
  // address.
  m_client.SetKeptSession(&m_tls);
  // Holds the session by reference, so the session must outlive this thread.
  RefreshMinutes = [&session] { return session.RefreshLithologyMin.load(); };
  RestSleep = [this](int ms) {
    // A stop from any side ends the rest at once.
    WaitFor(ms, {m_stop.get(), &Feed->StopFlag()}, [this] { return Stopped(); });
    return !Stopped();
  };
}

bool TLithologyThread::Stopped() const {
  return Terminated() || (m_stop && m_stop->load()) || Feed->Stopped();
}

bool TLithologyThread::SendLithologyRequest(std::vector<logLithologyInterval_Struct>& intervals) {
  using reqtpl::Text;
  try {
    const bool cuttings = LithologyType == 'C';
    const QString text = m_client.BuildRequest(
        cuttings ? QStringLiteral("LithologyCuttingsRequest.txt")
                 : QStringLiteral("LithologyInterpretedRequest.txt"),
        {Text("@WellID", WellID), Text("@WellboreID", WellboreID), Text("@MudLogID", MudLogID),
         Text("@StartDepth", StartDepth), Text("@EndDepth", EndDepth),
         Text("@LithologyType", cuttings ? QStringLiteral("Cuttings") : QStringLiteral("Interpreted")),
         Text("@Token", m_client.Credentials().token)});
    // A stop is no failure: the result is true with nothing added.
    if (Stopped())
      return true;
    m_client.SetCancel(StopFlag());
    const TServerReply reply = m_client.Post(text);
    // 401: the client marked the session; the pass ends empty.
    if (reply.status == 401 || !reply.hasBody)
      return true;
    pugi::xml_document doc;
    LoadXmlReply(doc, reply);
    // Taken only after the exchange and the XML load, so a slow server does not hold up others
    // that need the lock.
    std::lock_guard<std::mutex> l(LithologyLock());
    m_parser.ParseLithology(doc.document_element(), intervals);
    return true;
  } catch (const std::exception& e) {
    LogException(kLithologyUnit, "SendLithologyRequest", e);
  }
  return false;
}

void TLithologyThread::Pass() {
  // Lowered before the list is emptied, so that the window does not take the cleared list for a
  // finished pass.
  Feed->PassReady = false;
  {
    std::lock_guard<std::mutex> l(LithologyLock());
    Feed->Intervals.clear();
  }
  std::vector<logLithologyInterval_Struct> intervals;
  // A failed pass is logged and leaves the list empty; the next pass asks
  // again.
  SendLithologyRequest(intervals);
  // A stopped pass hands nothing over and leaves PassReady false.
  if (Stopped())
    return;
  {
    std::lock_guard<std::mutex> l(LithologyLock());
    Feed->Intervals = std::move(intervals);
  }
  // Both flags follow the list: whoever sees PassReady true finds the new intervals in place and
  // PassDone set.
  Feed->PassDone = true;
  Feed->PassReady = true;
}

void TLithologyThread::Execute() {
  while (!Stopped()) {
    Feed->PassReady = false;
    // Paused until the window resumes or stops it.
    if (m_pause && m_pause->load())
      WaitFor(-1, {m_pause.get(), m_stop.get(), &Feed->StopFlag()},
              [this] { return !m_pause->load() || Stopped(); });
    if (Stopped())
      return;
    Pass();
    // The rest: 10-second steps while the refresh period (read anew at
    // each step) is not yet over.
    long long waited = 0;
    // Since the test is >=, 0 minutes still rests one step, and 1 minute rests seven (waited 0 to
    // 60000).
    while (static_cast<long long>(RefreshMinutes()) * 60000 >= waited) {
      if (Stopped() || !RestSleep(10000))
        return;
      waited += 10000;
    }
  }
}

void TLithologyThread::Ended() {
  Feed->Finished = true;
  localdb::CloseThreadDatabase();
  TViewerJob::Ended();
}
