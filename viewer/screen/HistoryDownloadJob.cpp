#include "viewer/screen/HistoryDownloadJob.h"

#include "common/HttpClient.h"
#include "platform/Thread.h"
#include "viewer/threads/ThreadProtocol.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace screen {

namespace {

void AppendIntervals(std::vector<logLithologyInterval_Struct>& to,
                     std::vector<logLithologyInterval_Struct>&& from) {
  std::set<std::pair<QString, QString>> seen;
  for (const auto& i : to)
    seen.insert({i.MdTop, i.MdBottom});
  for (auto& i : from)
    if (seen.insert({i.MdTop, i.MdBottom}).second)
      to.push_back(std::move(i));
}

// An object of a download given up ends without its history, told as one
// whose request got no answer.
void GaveUp(int& status, bool& complete) {
  if (status == 200 || status < 0)
    status = HTTP_STATUS_RECEIVE_ERROR;
  complete = true;
}

// Takes the window an entry's thread delivered (merged into the entry by
// merge), or marks the entry complete once its thread ended or the download
// was given up. Curves and lithology columns take their windows alike.
template <class Entry, class Merge>
void TakeEntryWindow(Entry& e, bool givenUp, std::vector<std::shared_ptr<THistoryHandOver>>& taken,
                     Merge merge) {
  if (!e.Ready) {
    e.Complete = true;
  } else if (!e.Complete && e.Ready->Ready()) {
    THistoryWindow w = e.Ready->Take();
    taken.push_back(e.Ready);
    e.Heard = false;
    merge(w);
    // A failed window stays reported after a later one that came.
    if (w.Status >= 0 && (e.Status == 200 || e.Status < 0))
      e.Status = w.Status;
    e.Complete = w.Last;
    if (!w.Last && givenUp)
      GaveUp(e.Status, e.Complete);
  } else if (!e.Complete && givenUp) {
    // Before its thread's end: a thread whose request was cut ends without
    // a window, and may have ended before this looks.
    GaveUp(e.Status, e.Complete);
  } else if (!e.Complete && e.Ready->Finished()) {
    e.Complete = true;
  }
}

// An entry's window counts as heard once, when it is first seen in, and
// only when its request got a reply (or it came from the cache).
template <class Entry> bool ArrivedHeard(Entry& e) {
  if (e.Complete || e.Heard || !e.Ready || !e.Ready->Ready())
    return false;
  e.Heard = true;
  return !NoReplyStatus(e.Ready->DeliveredStatus());
}

} // namespace

bool NoReplyStatus(int status) {
  return status == HTTP_STATUS_NOT_SENT || status == HTTP_STATUS_RECEIVE_ERROR || status == 0;
}

THistoryDownload::~THistoryDownload() { Stop(); }

void THistoryDownload::StartJob(std::unique_ptr<TThreadScreen> job, int windows,
                                std::function<void()> notify) {
  job->WindowCount = windows;
  job->WindowReady->SetNotify(std::move(notify));
  job->BytesSeen = m_bytesSeen;
  m_mostWindows = std::max(m_mostWindows, windows);
  HistoryThreads.push_back(::StartJob(std::move(job)));
}

void THistoryDownload::Begin(int mostWindows) {
  HistoryWindowsLeft = std::max(1, mostWindows);
  ProgressStep = 100.0f / static_cast<float>(HistoryWindowsLeft);
  m_givenUp = false;
  m_pauses.clear();
  const int64_t now = HttpNowMs();
  if (m_pausedAt >= 0)
    m_pausedAt = now;
  m_heardMs = now;
}

void THistoryDownload::Reset() {
  m_givenUp = false;
  LateColumnsOnly = false;
  m_mostWindows = 1;
}

void THistoryDownload::Pause() {
  if (m_pausedAt < 0)
    m_pausedAt = HttpNowMs();
}

void THistoryDownload::Resume() {
  if (m_pausedAt < 0)
    return;
  const int64_t now = HttpNowMs();
  m_pauses.push_back({m_pausedAt, now});
  m_pausedAt = -1;
}

int64_t THistoryDownload::PausedBetween(int64_t from, int64_t to) const {
  int64_t paused = 0;
  auto add = [&](int64_t a, int64_t b) {
    a = std::max(a, from);
    b = std::min(b, to);
    if (b > a)
      paused += b - a;
  };
  for (const auto& [a, b] : m_pauses)
    add(a, b);
  if (m_pausedAt >= 0)
    add(m_pausedAt, to);
  return paused;
}

int64_t THistoryDownload::HeardAtMs() const { return std::max(m_heardMs, m_bytesSeen->load()); }

void THistoryDownload::NoteArrivals() {
  const int64_t now = HttpNowMs();
  for (auto& e : HistoryEntries)
    if (ArrivedHeard(e))
      Hear(now);
  for (auto& e : LithologyEntries)
    if (ArrivedHeard(e))
      Hear(now);
  for (auto& e : DataTableEntries) {
    if (!e.Complete)
      e.TakeAnswer();
    if (e.Answered && !std::exchange(e.Heard, true) && !NoReplyStatus(e.Status))
      Hear(now);
  }
}

int64_t THistoryDownload::SilentMs() {
  NoteArrivals();
  const int64_t now = HttpNowMs();
  const int64_t last = HeardAtMs();
  // Pauses that ended before the last thing heard count for nothing now.
  std::erase_if(m_pauses, [last](const auto& p) { return p.second <= last; });
  return now - last - PausedBetween(last, now);
}

bool THistoryDownload::SilentTooLong() { return SilentMs() >= WaitMs; }

bool THistoryDownload::WindowComplete() {
  NoteArrivals();
  size_t in = 0;
  for (const auto& e : HistoryEntries)
    in += e.Complete || e.Ready->Ready() || e.Ready->Finished();
  for (const auto& e : LithologyEntries)
    in += e.Complete || !e.Ready || e.Ready->Ready() || e.Ready->Finished();
  for (const auto& e : DataTableEntries)
    in += e.Complete || e.Done();
  return in == HistoryEntries.size() + LithologyEntries.size() + DataTableEntries.size();
}

void THistoryDownload::GiveUp() {
  m_givenUp = true;
  // A table that came keeps its rows; the others go without.
  for (auto& e : DataTableEntries) {
    if (!e.Complete)
      e.TakeAnswer();
    e.Pending.reset();
  }
  // The threads are given up, not waited for: each one's request is cut and
  // it is joined once it has ended. A window one delivered is still taken.
  for (auto& e : HistoryEntries)
    if (!e.Complete && e.Ready && !e.Ready->Ready())
      e.Ready->Stop();
  for (auto& e : LithologyEntries)
    if (!e.Complete && e.Ready && !e.Ready->Ready())
      e.Ready->Stop();
  LetThreadsGo();
}

bool THistoryDownload::TakeDeliveredWindows(std::vector<std::shared_ptr<THistoryHandOver>>& taken) {
  bool all = true;
  for (auto& e : HistoryEntries) {
    TakeEntryWindow(e, m_givenUp, taken, [&e](THistoryWindow& w) {
      e.Rows.AppendWindow(std::move(w.Rows), e.ObjectType != 11);
      if (!w.Messages.empty() || e.ObjectType == 16)
        e.Messages = std::move(w.Messages);
      if (w.HasUnit) {
        e.Unit = w.Unit;
        e.HasUnit = true;
      }
    });
    all = all && e.Complete;
  }
  for (auto& e : LithologyEntries) {
    TakeEntryWindow(e, m_givenUp, taken, [&e](THistoryWindow& w) {
      AppendIntervals(e.Intervals, std::move(w.Intervals));
    });
    all = all && e.Complete;
  }
  for (auto& e : DataTableEntries) {
    if (!e.Complete)
      e.TakeAnswer();
    if (!e.Complete && !e.Done() && m_givenUp)
      GaveUp(e.Status, e.Complete);
    e.Complete = e.Complete || e.Done();
    all = all && e.Complete;
  }
  return all;
}

void THistoryDownload::LetThreadsGo() {
  for (auto& t : HistoryThreads)
    AbandonThread(std::move(t));
  HistoryThreads.clear();
}

void THistoryDownload::Stop() {
  for (auto& e : HistoryEntries)
    if (e.Ready)
      e.Ready->Stop();
  for (auto& e : LithologyEntries) {
    if (e.Ready)
      e.Ready->Stop();
    if (e.Feed)
      e.Feed->Stop();
  }
  // Given up, never waited for: each one's request is cut and it is
  // joined from the event loop once it has ended.
  LetThreadsGo();
  ++Generation;
  HistoryEntries.clear();
  LithologyEntries.clear();
  DataTableEntries.clear();
}

} // namespace screen
