#pragma once
// The history download of one screen object: a curve of a time or depth
// track, a lithology column, or the messages of a comment box. The thread
// fetches the history window by window (12- or 24-hour time windows,
// 500-unit depth windows); replies of every window but the newest go to
// the reply cache and are read from it the next time.
//
// Each window is handed to the screen window through a THistoryHandOver:
// the thread moves the window's records into it, marks it ready and waits;
// the screen window takes the records and releases it, and the thread goes
// on. Nothing is owned by both sides at once.
//
// Times: the thread's StartTime is a UTC instant (the track's wall-clock
// start less the zone offset); the server's texts are UTC. Rows carry
// wall-clock seconds (UTC plus the zone offset), as the tracks do.
#include "viewer/threads/LithologyParser.h"
#include "viewer/threads/LogDataRows.h"
#include "viewer/threads/ReplyCache.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>
#include <pugixml.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One "data" row of a curve reply.
struct log_data {
  std::string Value;          // the value column (time rows keep the row's trailing comma)
  int64_t Time = 0;           // time rows: wall-clock seconds of the row
  float Depth = 0;            // depth rows
  int64_t DownloadStart = 0;  // time rows: wall-clock start of the download's first window
};

// One "message" of a message reply.
struct Log_Message_struct {
  int64_t Time = 0;  // wall-clock seconds
  QString Text;
  int64_t DownloadStart = 0;
};

// What one window delivered.
struct THistoryWindow {
  std::vector<log_data> Rows;
  std::vector<Log_Message_struct> Messages;
  std::vector<logLithologyInterval_Struct> Intervals;
  QString Unit;
  bool HasUnit = false;
  // Status of the window's last exchange with the server; -1 when every
  // reply came from the cache or nothing was asked.
  int Status = -1;
  // The thread has no window after this one.
  bool Last = false;
};

// The hand-over cell of one history thread.
class THistoryHandOver {
public:
  // Thread side. Moves the window in, marks it ready and waits until the
  // screen window released it; false when the download was stopped.
  bool Deliver(THistoryWindow window);
  // Waits up to ms; false at once when stopped.
  bool Wait(int ms);
  // The thread has ended (after its last window, a stop or a failure).
  void MarkFinished();

  // Screen-window side.
  bool Ready() const;
  // The delivered window's status (THistoryWindow::Status); -1 unless Ready.
  int DeliveredStatus() const;
  bool Finished() const;
  // The delivered window (empty unless Ready); stays ready until Release.
  THistoryWindow Take();
  void Release();
  // Ends every wait of the thread for good.
  void Stop();
  bool Stopped() const;
  // Set by Stop(): the thread's waits watch it.
  const platform::TWakeFlag& StopFlag() const { return m_stopFlag; }
  // Called on the thread's side (outside the lock) when a window was
  // delivered and when the thread has ended, so that the screen window
  // takes it at once; set before the thread starts.
  void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }

private:
  std::function<void()> m_notify;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_ready = false;
  bool m_finished = false;
  bool m_stopped = false;
  platform::TWakeFlag m_stopFlag;
  THistoryWindow m_window;
};

class TThreadScreen : public TViewerJob {
public:
  // objectType: 10 time-track curve or comment-box messages, 11 depth-track
  // curve, 12 lithology column. startTime: UTC epoch seconds. pause and
  // stop are the screen window's cells (either may be null).
  TThreadScreen(Session& session, const QString& wellID, const QString& wellboreID,
                const QString& logID, const QString& logHID, const QString& mnemonic,
                int objectType, int64_t startTime, bool historyMode, bool messagesHandled,
                bool hasCommentBox, const QString& mudLogID, char lithologyType,
                TFlagCell pauseFlag, TFlagCell stopFlag);

  // Set by the creator before the thread starts.
  int WindowCount = 1;
  bool TwelveHourWindows = false;
  QString StartDepth, EndDepth;  // the first depth window, decimal texts
  QString TimeOrDepth;           // "@TimeOrDepth" of depth requests
  QString ObjectName;            // lithology: copied into every interval
  int TimeZoneOffset;            // seconds east of UTC; the session's by default
  TReplyCache Cache;
  // The server's now (UTC) when the download began; 0: the wall clock. A
  // time window that ends later than RefreshControlsSec before it may still
  // grow, so it is neither cached nor read from the cache.
  int64_t ServerNow = 0;
  // The well's depth when the download starts (0 when unknown): a depth
  // window that reaches below it still grows and is neither cached nor read
  // from the cache.
  double ServerDepth = 0;

  // Stamped (HttpNowMs) whenever the socket of one of its requests reads
  // bytes; the download's give-up counts silence from it. Set before the thread starts; may stay
  // null.
  std::shared_ptr<std::atomic<int64_t>> BytesSeen;

  // Read by the screen window.
  const std::shared_ptr<THistoryHandOver> WindowReady = std::make_shared<THistoryHandOver>();

  // The request window of a time request.
  struct TimeSpan {
    int64_t from = 0, to = 0;  // UTC
  };
  static TimeSpan WindowOf(int64_t startUtc, bool historyMode, bool twelveHourWindows);
  // The current window's reply may be kept in the cache: not the newest
  // window, and (time windows) one that ended before the server's now.
  bool WindowCacheable(bool kind, int windowsLeft) const;

  // The request text of kind (true: curve or lithology, false: messages)
  // for the current window, the token not yet put in; empty when the
  // template is missing or empty.
  QString BuildRequest(bool kind, bool twelveHourWindows);
  // One request of the current window: from the cache when windowsLeft is
  // not 1 and a good cache file exists, else from the server.
  void SendLogCurveInfoRequest(bool kind, int windowsLeft, THistoryWindow& out);
  // Parses a reply, leaving its text as it came; throws EXmlReplyError
  // when it is no XML.
  void ParseReply(const char* text, size_t size, bool kind, THistoryWindow& out);
  // rows: the reply's logData rows taken from its text, if any.
  void ParseLogCurveInfo(const pugi::xml_node& root, THistoryWindow& out,
                         const TLogDataRows* rows = nullptr);
  void ParseMessages(const pugi::xml_node& root, THistoryWindow& out);

  const QString WellID, WellboreID, LogID, LogHID, Mnemonic, MudLogID;
  const int ObjectType;
  int64_t StartTime;
  const bool HistoryMode, MessagesHandled, HasCommentBox;
  const char LithologyType;
  int64_t FirstWindowStart = 0;
  bool FirstWindowStartSet = false;

protected:
  void Execute() override;
  void Ended() override;
  // A stop wakes the hand-over too: a thread waiting for the window to take
  // its window ends at once instead of holding whoever joins it.
  void WakeForStop() override { WindowReady->Stop(); }

private:
  bool Stopped() const;
  bool WaitWhilePaused();
  void AdvanceWindow();

  Session& m_session;
  TServerClient m_client;
  TFlagCell m_pause, m_stop;
  // Parse contexts; they carry over from one window to the next.
  std::string m_mnemonic;  // Mnemonic as the reply spells it
  std::string m_lastCurveMnemonic;
  bool m_mnemonicMatched = false;
  TLithologyParser m_lithology;
  bool m_tokenRefused = false;
};
