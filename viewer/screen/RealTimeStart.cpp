// Starting the window's real-time thread, and the one-shot look-up of the
// latest value of one channel (the current depth of the well).
#include "viewer/screen/MDIScreenForm.h"

#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/RealTimeThread.h"

#include <algorithm>

namespace {
template <class T>
std::shared_ptr<const std::atomic<bool>> Cell(const std::shared_ptr<T>& owner,
                                              const std::atomic<bool>* flag) {
  // Keeps the owner alive for as long as the thread holds the flag.
  return std::shared_ptr<const std::atomic<bool>>(owner, flag);
}
} // namespace

void TMDIForm::DropThread(platform::TThread* thread) {
  auto it = std::find_if(m_threads.begin(), m_threads.end(),
                         [thread](const auto& t) { return t.get() == thread; });
  if (it == m_threads.end())
    return;
  // Its requests and sleeps give up soon after the stop.
  (*it)->StopAndWait();
  m_threads.erase(it);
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
  // No data yet: the screen counts as stale from the start of real time on.
  Shared->LastGoodReply = platform::UtcNow();
  feed.LastGoodReply = std::shared_ptr<std::atomic<int64_t>>(Shared, &Shared->LastGoodReply);
  auto thread = StartJob(std::make_unique<TRealTimeThreadScreen>(
      *session, WellID, WellboreID, RealTimeUID, RealTimeRequest, false, std::move(feed)));
  RealTimeThread = thread.get();
  AdoptThread(std::move(thread));
}

float TMDIForm::LastDepthFromServer(viewer::ScreenObject* object) {
  Session* session = screen::Host().session();
  if (!session || m_destroyed)
    return 0;
  const QString request = ObjectChannelRequest(object);
  QString uid;
  if (auto row = localdb::FindRealtimeMapping(WellID, WellboreID, object->standardvalue))
    uid = row->RealtimeUID;

  // Cells of its own: the look-up neither clears the window's pause nor
  // waits for it, and shares no gate with the window's thread. The window's
  // stop still ends it, as it is one of the window's threads.
  struct OneShotCells {
    std::atomic<bool> pause{false}, stop{false}, gate{true};
    screen::LockedList<screen::real_data_struct> values;
  };
  auto cells = std::make_shared<OneShotCells>();
  TRealTimeFeed feed;
  feed.PauseFlag = Cell(cells, &cells->pause);
  feed.StopFlag = Cell(cells, &cells->stop);
  feed.Gate = Cell(cells, &cells->gate);
  feed.Values = std::shared_ptr<screen::LockedList<screen::real_data_struct>>(cells, &cells->values);
  feed.PassDone = std::make_shared<std::atomic<bool>>(false);
  const std::shared_ptr<std::atomic<bool>> passDone = feed.PassDone;

  auto job = std::make_unique<TRealTimeThreadScreen>(*session, WellID, WellboreID, uid, request,
                                                     true, std::move(feed));
  const std::shared_ptr<ThreadOutcome> outcome = job->Outcome();
  auto owned = StartJob(std::move(job));
  platform::TThread* thread = owned.get();
  AdoptThread(std::move(owned));

  // The window may close while it waits: its stop steps then join the
  // thread, and nothing of the thread is touched here afterwards.
  const bool done = WaitModal(this, [&] {
    return passDone->load() || outcome->Finished() || m_destroyed;
  });
  if (!done || m_destroyed)
    return 0;
  const std::vector<screen::real_data_struct> values = cells->values.Snapshot();
  // The result is in: the thread's closing sleeps serve nobody.
  DropThread(thread);
  if (values.empty())
    return 0;
  return static_cast<float>(platform::ClampToInt(platform::LeadingDouble(values.front().value)));
}
