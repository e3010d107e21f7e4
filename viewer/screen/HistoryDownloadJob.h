#pragma once
// One history download of a screen window, as an object of its own: its
// entries and the threads that fill them, the window-by-window hand-over,
// the silence clock and the give-up, the lithology columns that join late,
// and its end. The window starts it (adding a job per object), pauses,
// resumes and cancels it, polls it on its timers and takes from it what to
// plot; what the screen shows stays with the window.
#include "viewer/screen/HistoryEntries.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class TThread;
}

namespace screen {

class THistoryDownload {
public:
  THistoryDownload() = default;
  THistoryDownload(const THistoryDownload&) = delete;
  THistoryDownload& operator=(const THistoryDownload&) = delete;
  ~THistoryDownload();

  // ---- entries (the window's table names them; they live here) --------
  std::vector<curveLogstruct> HistoryEntries;
  std::vector<LithologyEntry> LithologyEntries;
  std::vector<DataTableLog_Struct> DataTableEntries;
  std::vector<std::unique_ptr<platform::TThread>> HistoryThreads;
  // Windows still to take (1 while idle); the longest job's count.
  int32_t HistoryWindowsLeft = 1;
  float ProgressStep = 0;

  // ---- the give-up bound ---------------------------------------------------
  // A download that hears nothing for this long (the server's request
  // time-out) is given up. Heard: every byte read from the socket of any of
  // its requests, and every window that came; not a request that failed.
  // The clock stands still while the download is paused.
  static constexpr int kHistoryWaitMs = 200000;
  int WaitMs = kHistoryWaitMs;

  // ---- starting ------------------------------------------------------------
  // Wires a track's, column's or comment box's job to the download (its
  // bytes heard, its hand-over calling notify) and starts it.
  void StartJob(std::unique_ptr<TThreadScreen> job, int windows, std::function<void()> notify);
  // The cell a table's export stamps its socket reads in.
  std::shared_ptr<std::atomic<int64_t>> BytesSeen() const { return m_bytesSeen; }
  // Every job is in: windows are awaited from now, the clock starts.
  void Begin(int mostWindows);
  // The longest job started since Reset.
  int MostWindows() const { return m_mostWindows; }
  // A column that joins a running download.
  void Join(int windows) { HistoryWindowsLeft = std::max(HistoryWindowsLeft, windows); }

  // ---- while it runs -------------------------------------------------------
  bool Running() const { return HistoryWindowsLeft >= 1; }
  void Pause();
  void Resume();
  bool Paused() const { return m_pausedAt >= 0; }
  // Milliseconds since the download last heard something, paused time left
  // out.
  int64_t SilentMs();
  // Notes what came since the last look; true once the download has heard
  // nothing for its bound.
  bool SilentTooLong();
  // Every entry has its window in (or its download ended).
  bool WindowComplete();
  // Cuts what still runs: what came is still taken and plotted, the rest
  // ends without its history.
  void GiveUp();
  bool GivenUp() const { return m_givenUp; }
  // Takes the windows delivered into the entries (their threads released
  // into taken, to go on once the window was taken); true once every
  // entry is complete.
  bool TakeDeliveredWindows(std::vector<std::shared_ptr<THistoryHandOver>>& taken);
  // The last window was taken: the threads have ended or end now, and are
  // reaped once they have.
  void LetThreadsGo();
  // Stops every job and forgets the entries; nothing plots them any more.
  void Stop();

  // ---- its end --------------------------------------------------------------
  // Counts the ends of downloads: a plotting pass that let events run sees
  // whether its entries are still the ones it took.
  uint64_t Generation = 0;
  // The server's now (UTC) when the download started: its newest windows
  // end about there.
  int64_t StartedUtc = 0;
  // The end is running (between its last window and its return).
  bool Ending = false;
  // Lithology columns without a mud log, with the look-up's status (0:
  // none came in time).
  std::vector<std::pair<QString, int>> NoMudLog;
  // Columns whose late mud log came while the end ran: started after it.
  std::vector<viewer::ScreenObject*> LateColumnsWaiting;
  // The columns of the running late-columns download, and whether that
  // download holds them alone (real time runs on).
  std::vector<viewer::ScreenObject*> LateColumnObjects;
  bool LateColumnsOnly = false;
  // The last download left objects without their history; and something
  // beside the lithology columns did.
  bool Incomplete = false;
  bool IncompleteBesideMudLog = false;
  // A fresh download (or late columns that start one): the last one's
  // give-up and longest job are forgotten.
  void Reset();

  // When the clock last heard something (HttpNowMs; 0: never).
  int64_t HeardAtMs() const;

private:
  // Paused time between from and to (HttpNowMs).
  int64_t PausedBetween(int64_t from, int64_t to) const;
  void Hear(int64_t at) { m_heardMs = std::max(m_heardMs, at); }
  // Notes each entry's window or answer that came since the last look.
  void NoteArrivals();

  std::shared_ptr<std::atomic<int64_t>> m_bytesSeen = std::make_shared<std::atomic<int64_t>>(0);
  int64_t m_heardMs = 0;
  int64_t m_pausedAt = -1;
  std::vector<std::pair<int64_t, int64_t>> m_pauses;  // ended pauses, from and to
  bool m_givenUp = false;
  int m_mostWindows = 1;
};

// Whether an exchange's status says no reply came (the client's 90 and
// 120): such a request is not heard.
bool NoReplyStatus(int status);

} // namespace screen
