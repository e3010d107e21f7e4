// Starting the window's real-time thread, and the one-shot look-up of the
// latest value of one channel (the current depth of the well).
#include "viewer/screen/MDIScreenForm.h"

#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "common/ErrorLog.h"
#include "viewer/document/ScreenModel.h"
#include "platform/TimeUtil.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/RealTimeThread.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
template <class T>
TFlagCell Cell(const std::shared_ptr<T>& owner, const platform::TWakeFlag* flag) {
  // Keeps the owner alive for as long as the thread holds the flag.
  return TFlagCell(owner, flag);
}
} // namespace

void TMDIForm::DropThread(platform::TThread* thread) {
  auto it = std::find_if(m_threads.begin(), m_threads.end(),
                         [thread](const auto& t) { return t.get() == thread; });
  if (it == m_threads.end())
    return;
  // Given up, not waited for: its request's connection is cut and it is
  // joined once it has ended.
  std::unique_ptr<platform::TThread> dropped = std::move(*it);
  m_threads.erase(it);
  AbandonThread(std::move(dropped));
}

int64_t TMDIForm::LastGoodData() const {
  return RealTimeThread ? Shared->LastGoodReply.load() : m_lastGoodData;
}

void TMDIForm::TakeLastGoodData(int64_t utc) {
  m_lastGoodData = utc;
  // Real time already started without a good reply: it counts from there.
  int64_t untouched = m_realTimeStamp;
  if (RealTimeThread && utc > 0)
    Shared->LastGoodReply.compare_exchange_strong(untouched, utc);
}

void TMDIForm::StartRealTimeThread() {
  // One real-time thread per window: a restart replaces the running one.
  if (RealTimeThread) {
    DropThread(RealTimeThread);
    RealTimeThread = nullptr;
  }
  Session* session = screen::Host().session();
  if (!session || m_destroyed)
    return;
  TRealTimeFeed feed;
  feed.PauseFlag = Cell(Shared, &Shared->PauseFlag);
  feed.StopFlag = Cell(Shared, &Shared->StopFlag);
  feed.Gate = Cell(Shared, &Shared->RealTimeGate);
  feed.Values = std::shared_ptr<screen::LockedList<screen::real_data_struct>>(
      Shared, &Shared->RealTimeValues);
  feed.Messages = std::shared_ptr<screen::LockedList<screen::real_Message_struct>>(
      Shared, &Shared->RealTimeMessages);
  // No data yet: the screen counts as stale from its last good data on, or
  // from the start of real time when it never had any.
  m_realTimeStamp = m_lastGoodData > 0 ? m_lastGoodData : platform::UtcNow();
  Shared->LastGoodReply = m_realTimeStamp;
  feed.LastGoodReply = std::shared_ptr<std::atomic<int64_t>>(Shared, &Shared->LastGoodReply);
  auto thread = StartJob(std::make_unique<TRealTimeThreadScreen>(
      *session, WellID, WellboreID, RealTimeUID, RealTimeRequest, false, std::move(feed)));
  RealTimeThread = thread.get();
  AdoptThread(std::move(thread));
  if (m_realTimeAfterDownload)
    StartTopUps();
}

// One look-up in flight: a request and its answer on a worker of its own,
// sharing no cell with the window's real-time thread (neither its pause
// nor its gate). Whoever holds it last gives it up.
struct TMDIForm::DepthLookup {
  explicit DepthLookup(TAnswerJob<float>::Work work)
      : pending("RealTimeScreenThread", std::move(work)) {}
  TPendingAnswer<float> pending;
  std::optional<float> depth;
  bool Done() {
    // A request whose work failed answers no depth.
    if (!depth && pending.Finished())
      depth = pending.Take().value_or(0.0f);
    return depth.has_value();
  }
  float Depth() const { return depth.value_or(0.0f); }
};

std::shared_ptr<TMDIForm::DepthLookup> TMDIForm::StartDepthLookup(viewer::ScreenObject* object) {
  Session* session = screen::Host().session();
  if (!session || m_destroyed)
    return nullptr;
  const QString request = ObjectChannelRequest(object);
  QString uid;
  if (auto row = localdb::FindRealtimeMapping(WellID, WellboreID, object->standardvalue))
    uid = row->RealtimeUID;
  // Made here, so that it copies the session's credentials on this thread;
  // the worker only posts its one value request.
  auto once = std::make_shared<TRealTimeThreadScreen>(*session, WellID, WellboreID, uid, request,
                                                      true, TRealTimeFeed{});
  return std::make_shared<DepthLookup>([once](const std::atomic<bool>* stop) {
    // The whole part of the value the reply brought; 0 when none.
    const std::vector<screen::real_data_struct> v = once->AskValues(stop);
    if (v.empty())
      return 0.0f;
    return static_cast<float>(platform::ClampToInt(platform::LeadingDouble(v.front().value)));
  });
}

float TMDIForm::LastDepthFromServer(viewer::ScreenObject* object) {
  // A look-up that timed out in this build is still on its way: the other
  // depth objects do not wait for it again.
  if (m_depthLate)
    return 0;
  const std::shared_ptr<DepthLookup> lookup = StartDepthLookup(object);
  if (!lookup)
    return 0;
  // The window may go while it waits: nothing of it is touched here
  // afterwards, and the look-up is given up as it goes. A server that does
  // not answer holds the step no longer than the depth wait, and the user
  // may give it up sooner: the depth windows then start without it.
  const screen::ScreenHost::LookUpEnd end = screen::Host().WaitForLookUp(
      this, [&] { return lookup->Done() || m_destroyed; }, DepthWaitMs());
  if (end == screen::ScreenHost::LookUpEnd::WindowGone || m_destroyed)
    return 0;
  const bool answered = end == screen::ScreenHost::LookUpEnd::Done && lookup->Done();
  const float depth = answered ? lookup->Depth() : 0.0f;
  // Timed out, the answer is still worth having: once the screen runs it is
  // laid out again for it, as after Run.
  if (end == screen::ScreenHost::LookUpEnd::TimedOut)
    FollowLateDepth(lookup);
  if (!answered)
    ErrorLog(objectName(), QStringLiteral("getLastDepth_ByStandardValue"),
             end == screen::ScreenHost::LookUpEnd::Cancelled
                 ? QStringLiteral("the depth look-up was cancelled")
                 : QStringLiteral("the server gave no depth in %1 s").arg(DepthWaitMs() / 1000),
             end == screen::ScreenHost::LookUpEnd::Cancelled ? QStringLiteral("EAbort")
                                                             : QStringLiteral("ETimeout"));
  // In or given up: a request still on its way serves nobody, and goes
  // with the look-up.
  return depth;
}

viewer::ScreenObject* TMDIForm::DepthLookupObject() const {
  using namespace viewer::ObjectType;
  for (const auto& r : ScreenObjects)
    if ((r->type == DepthGraph || r->type == Lithology ||
         (r->type == DataTable && r->Tabletype != 0)) &&
        viewer::HasStandardValue(r->standardvalue.trimmed()))
      return r.get();
  return nullptr;
}

void TMDIForm::RelayOutForDepth(float depth, const QString& wellID, const QString& wellboreID) {
  LastDepthKnown = false;
  m_prefetchedDepth = depth;
  Rebuild(std::nullopt);
  m_prefetchedDepth.reset();
  PlayButtonRun(wellID, wellboreID);
}

void TMDIForm::FollowLateDepth(std::shared_ptr<DepthLookup> lookup) {
  EndDepthWait();
  m_depthLookup = std::move(lookup);
  m_depthWait = new QTimer(this);
  m_depthWait->setObjectName(QStringLiteral("DepthWait"));
  m_depthWait->setInterval(20);
  m_depthLate = true;
  connect(m_depthWait, &QTimer::timeout, this, [this] {
    if (m_destroyed || !m_depthLookup)
      return EndDepthWait();
    if (!m_depthLookup->Done())
      return;
    const float depth = m_depthLookup->Depth();
    EndDepthWait();
    if (RunState() == ScreenRunState::Running && depth > 0)
      RelayOutForDepth(depth, WellID, WellboreID);
  });
  m_depthWait->start();
}

void TMDIForm::EndDepthWait() {
  m_depthLate = false;
  // A look-up still on its way is given up: its request is cut.
  m_depthLookup.reset();
  if (!m_depthWait)
    return;
  m_depthWait->stop();
  m_depthWait->deleteLater();
  m_depthWait = nullptr;
}

void TMDIForm::RunAfresh(int64_t startTime, const QString& wellID, const QString& wellboreID) {
  EndDepthWait();
  if (!NeedsHistory()) {
    PlayButtonRun(wellID, wellboreID);
    return;
  }
  viewer::ScreenObject* depthObject = DepthLookupObject();
  std::shared_ptr<DepthLookup> lookup =
      depthObject && !m_seams.LastDepthLookup ? StartDepthLookup(depthObject) : nullptr;
  if (!lookup) {
    Rebuild(startTime);
    PlayButtonRun(wellID, wellboreID);
    return;
  }
  // The program goes on taking input while the server is asked; the screen
  // is built and runs once the depth is in, or without it after the wait.
  auto build = [this, startTime, wellID, wellboreID](std::optional<float> depth) {
    LastDepthKnown = false;
    m_prefetchedDepth = depth.value_or(0.0f);
    Rebuild(startTime);
    m_prefetchedDepth.reset();
    PlayButtonRun(wellID, wellboreID);
  };
  m_depthLookup = std::move(lookup);
  m_depthWait = new QTimer(this);
  m_depthWait->setObjectName(QStringLiteral("DepthWait"));
  m_depthWait->setInterval(20);
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  auto built = std::make_shared<bool>(false);
  connect(m_depthWait, &QTimer::timeout, this, [this, waited, built, build, wellID, wellboreID] {
    if (m_destroyed || !m_depthLookup)
      return EndDepthWait();
    if (m_depthLookup->Done()) {
      const float depth = m_depthLookup->Depth();
      EndDepthWait();
      if (!*built) {
        build(depth);
      } else if (RunState() == ScreenRunState::Running && depth > 0) {
        // Late: the running screen is laid out again for the real depth.
        RelayOutForDepth(depth, wellID, wellboreID);
      }
      return;
    }
    if (!*built && waited->elapsed() >= DepthWaitMs()) {
      *built = true;
      ErrorLog(objectName(), QStringLiteral("getLastDepth_ByStandardValue"),
               QStringLiteral("the server gave no depth in %1 s; the depth windows start without it")
                   .arg(DepthWaitMs() / 1000),
               QStringLiteral("ETimeout"));
      // The look-up goes on past this build: it and this wait stay out of
      // the stop steps the build runs, so that a late depth still lays the
      // running screen out again.
      std::shared_ptr<DepthLookup> going = std::exchange(m_depthLookup, nullptr);
      QTimer* wait = std::exchange(m_depthWait, nullptr);
      wait->stop();
      build(std::nullopt);
      // Building ran the events: the window may have gone or moved on. The
      // look-up is then given up as this returns.
      if (m_destroyed || RunState() != ScreenRunState::Running || m_depthWait) {
        wait->deleteLater();
        return;
      }
      m_depthLookup = std::move(going);
      m_depthWait = wait;
      m_depthLate = true;
      wait->start();
    }
  });
  m_depthWait->start();
}
