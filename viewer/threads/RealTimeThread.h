#pragma once
#include "common/ErrorLog.h"
// Follows real time for one screen window: in a loop it posts the real-time
// request of the window's well and wellbore, keeps the latest value of every
// channel, posts the last-messages request, publishes both lists to the
// window and sleeps for the controls-refresh period. It never touches a
// control; the window's refresh timer reads the lists.
//
// The same job also runs once, in one-shot mode, into a list of its own;
// the window's look-up of the well's current depth makes one value
// exchange of it (AskValues) as the work of a worker of its own.
#include "viewer/threads/RealTimeLists.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>
#include <pugixml.hpp>

#include <atomic>
#include <memory>
#include <vector>

// The cells a real-time job shares with whoever started it. Each pointer
// keeps its owner alive, so the job never writes into freed memory.
struct TRealTimeFeed {
  TFlagCell PauseFlag;  // wait while set
  TFlagCell StopFlag;   // leave the loop
  TFlagCell Gate;       // open: a pass may start
  std::shared_ptr<screen::LockedList<screen::real_data_struct>> Values;
  // Not used in one-shot mode.
  std::shared_ptr<screen::LockedList<screen::real_Message_struct>> Messages;
  // Set with the job's own flag once a pass has completed without a parse
  // failure (optional).
  std::shared_ptr<std::atomic<bool>> PassDone;
  // Set to now at every value reply that parsed and held a channel value
  // (optional).
  std::shared_ptr<std::atomic<int64_t>> LastGoodReply;
};

// What holds the real-time loop before its next pass.
enum class RealTimeHold { None, Pause, Gate };

class TRealTimeThreadScreen : public TViewerJob {
public:
  // Copies the session's credentials now; the token status, the request
  // lock and the refresh period stay the session's and are read live.
  TRealTimeThreadScreen(Session& session, const QString& WellID, const QString& WellboreID,
                        const QString& RealtimeUID, const QString& Request, bool OneShot,
                        TRealTimeFeed feed);
  ~TRealTimeThreadScreen() override;

  const QString WellID, WellboreID, RealtimeUID, Request;
  const bool OneShot;

  // One exchange: mode 1 the real-time values, mode 2 the last messages.
  void GetDataFromRealTime(int mode);
  // One value exchange on the calling thread, for a job that is never
  // started (a one-shot look-up run as the work of a worker of its own);
  // stop cuts its request short. The values as the reply left them.
  std::vector<screen::real_data_struct> AskValues(const std::atomic<bool>* stop);
  // Loads a reply and walks it into the lists (mode as above); a reply that
  // is no XML is logged and sets ParseFailed. True when the reply parsed
  // and, for values, held at least one channel with a value.
  bool ParseRealTimeReply(const std::string& text, int mode);
  bool ParseRealTimeReply(const TServerReply& reply, int mode);
  // The walks. A channel is recognised by its mnemonic wherever its fields
  // stand: it updates the record of that mnemonic, or becomes a new record
  // at the end when the list has none yet. Channels without a mnemonic are
  // left out. The message walk rebuilds the message list. Returns how many
  // channels of this reply carried a value.
  int ReadChannels(const pugi::xml_node& root);
  void ReadLastMessages(const pugi::xml_node& root);

  // The values as the last walk left them (the job's own copy; the feed
  // gets a copy after every exchange).
  const std::vector<screen::real_data_struct>& Values() const { return m_values; }
  const std::vector<screen::real_Message_struct>& Messages() const { return m_messages; }

  // Read by the window from the user-interface thread.
  // A pass has completed without a parse failure.
  const std::atomic<bool>& PassDone() const { return m_passDone; }
  // Some reply failed to parse; never cleared.
  const std::atomic<bool>& ParseFailed() const { return m_parseFailed; }
  // Pause or Gate while the loop waits on the window's flag of that name:
  // no pass starts then.
  RealTimeHold Held() const { return m_held.load(); }
  // True until a pass has left at least one value record.
  bool FirstPass() const { return m_firstPass; }

  // Name of the diagnostic file of refused requests, in the data folder.
  static constexpr const char* kResponseFile = "RealTimeResponse.txt";

protected:
  void Execute() override;

private:
  bool Stopping() const;
  // Sleeps ms, or less when the window or the thread stops it.
  void Pause(int ms);
  void Publish(int mode);
  void NoteRefusedRequest(const TServerReply& reply, int mode);

  Session& m_session;
  TServerClient m_client;
  TRealTimeFeed m_feed;
  TKeptTlsSession m_tls;
  std::vector<screen::real_data_struct> m_values;
  std::vector<screen::real_Message_struct> m_messages;
  bool m_firstPass = true;
  // Per request kind (0 values, 1 messages).
  struct RequestState {
    // The last exchange was refused with 401: the next refusal is the same
    // one and is not noted again.
    bool refused = false;
    // A bad status or a reply that does not parse, pass after pass: logged
    // when it starts and when it ends, not on every pass.
    TRepeatedFault fault;
  };
  RequestState m_state[2];
  std::atomic<bool> m_passDone{false};
  std::atomic<bool> m_parseFailed{false};
  std::atomic<RealTimeHold> m_held{RealTimeHold::None};
};
