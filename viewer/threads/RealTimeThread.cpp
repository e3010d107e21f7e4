#include "viewer/threads/RealTimeThread.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TimeUtil.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <exception>

namespace {
constexpr const char* kRealTimeUnit = "RealTimeScreenThread";
constexpr const char* kParseUnit = "TRealTimeThreadScreen";

} // namespace

TRealTimeThreadScreen::TRealTimeThreadScreen(Session& session, const QString& wellID,
                                             const QString& wellboreID, const QString& realtimeUID,
                                             const QString& request, bool oneShot,
                                             TRealTimeFeed feed)
    : TViewerJob(kRealTimeUnit), WellID(wellID), WellboreID(wellboreID), RealtimeUID(realtimeUID),
      Request(request), OneShot(oneShot), m_session(session), m_client(session),
      m_feed(std::move(feed)) {
  // The thread notes a refused token itself, once per refusal.
  m_client.SetMarkExpiredToken(false);
  m_client.SetKeptSession(&m_tls);
}

TRealTimeThreadScreen::~TRealTimeThreadScreen() = default;

bool TRealTimeThreadScreen::Stopping() const {
  return Terminated() || (m_feed.StopFlag && m_feed.StopFlag->load());
}

void TRealTimeThreadScreen::Pause(int ms) {
  // The window's stop flag wakes it too: it may be set without the thread
  // being told.
  if (ms > 0)
    WaitFor(ms, {m_feed.StopFlag.get()}, [this] { return Stopping(); });
}

void TRealTimeThreadScreen::Execute() {
  // A stop cuts a request in flight short: no full request after the
  // window has gone.
  m_client.SetCancel(StopFlag());
  try {
    while (!Stopping()) {
      // Paused, and while the gate is closed, the thread sleeps until the
      // window resumes it, opens the gate or stops it.
      if (m_feed.PauseFlag && m_feed.PauseFlag->load()) {
        m_held = RealTimeHold::Pause;
        WaitFor(-1, {m_feed.PauseFlag.get(), m_feed.StopFlag.get()},
                [this] { return !m_feed.PauseFlag->load() || Stopping(); });
        continue;
      }
      if (m_feed.Gate && !m_feed.Gate->load()) {
        m_held = RealTimeHold::Gate;
        WaitFor(-1, {m_feed.Gate.get(), m_feed.StopFlag.get(), m_feed.PauseFlag.get()},
                [this] {
                  return m_feed.Gate->load() || Stopping() ||
                         (m_feed.PauseFlag && m_feed.PauseFlag->load());
                });
        continue;
      }
      m_held = RealTimeHold::None;
      GetDataFromRealTime(1);
      Publish(1);
      if (!OneShot) {
        // The message list holds exactly what the latest message reply gave.
        m_messages.clear();
        if (!m_session.TokenExpired() && !Stopping())
          GetDataFromRealTime(2);
        Publish(2);
      }
      if (!m_parseFailed.load()) {
        m_passDone = true;
        if (m_feed.PassDone)
          *m_feed.PassDone = true;
      }
      if (OneShot) {
        Pause(1000);
        break;
      }
      if (!m_values.empty())
        m_firstPass = false;
      Pause(m_session.RefreshPauseMs());
    }
  } catch (const std::exception& e) {
    LogException(kRealTimeUnit, "Execute -- ErrorCode", e);
  }
  // No more requests: a fault that ran until now gets its closing entry.
  for (RequestState& s : m_state)
    s.fault.End();
  Pause(500);
}

std::vector<screen::real_data_struct> TRealTimeThreadScreen::AskValues(const std::atomic<bool>* stop) {
  m_client.SetCancel(stop);
  try {
    GetDataFromRealTime(1);
  } catch (const std::exception& e) {
    LogException(kRealTimeUnit, "Execute -- ErrorCode", e);
  }
  for (RequestState& s : m_state)
    s.fault.End();
  return m_values;
}

void TRealTimeThreadScreen::GetDataFromRealTime(int mode) {
  using reqtpl::Fragment;
  using reqtpl::Text;
  const QString token = m_client.Credentials().token;
  auto build = [&](const QString& tokenText) {
    if (mode == 1)
      return m_client.BuildRequest(QStringLiteral("RealTimeRequest.txt"),
                                   {Text("@wellID", WellID), Text("@wellboreID", WellboreID),
                                    Text("@realtimeID", RealtimeUID), Fragment("@request", Request),
                                    Text("@Token", tokenText)});
    return m_client.BuildRequest(QStringLiteral("RealtimeMessageRequest.txt"),
                                 {Text("@wellID", WellID), Text("@wellboreID", WellboreID),
                                  Text("@Token", tokenText)});
  };
  const QString text = build(token);
  if (reqtpl::IsEmptyTemplate(text))
    return;
  const TServerReply reply = m_client.Post(text);
  // A request the stop cut short tells nothing of the server.
  if (reply.status != 200 && m_client.Cancelled())
    return;
  // The value and the message request each keep their own state: a
  // refused message request beside good values is one change, not one
  // a pass.
  RequestState& state = m_state[mode == 1 ? 0 : 1];
  if (reply.status == 401) {
    if (!state.refused) {
      state.refused = true;
      m_session.SetTokenStatus(QStringLiteral("401"));
      NoteRefusedRequest(reply, mode);
      // The request kind is named and what the server said quoted; the
      // request as posted is in the diagnostic file.
      ErrorLog(kRealTimeUnit, mode == 1 ? "GetDataFromRealTime (value request)"
                                : "GetDataFromRealTime (message request)",
               reply.hasBody ? "Token Error\n   the reply: " + QuotedReply(reply.Body())
                             : std::string("Token Error (the reply had no body)"),
               "401");
    }
    return;
  }
  state.refused = false;
  // Only a reply the server stands by is read: an error page is no data.
  if (reply.status != 200 || !reply.hasBody) {
    const std::string cause = ServerFaultText(reply, mode == 1 ? "value request" : "message request");
    if (state.fault.Came(kRealTimeUnit, "GetDataFromRealTime", cause, "EServerReply"))
      ErrorLog(kRealTimeUnit, "GetDataFromRealTime", cause, "EServerReply");
    return;
  }
  // The screen is live only while replies bring values: a 200 that does
  // not parse, or holds no channel, leaves the last good time as it was.
  if (ParseRealTimeReply(reply, mode) && mode == 1 && m_feed.LastGoodReply)
    *m_feed.LastGoodReply = platform::UtcNow();
}

void TRealTimeThreadScreen::NoteRefusedRequest(const TServerReply& reply, int mode) {
  // The request as posted, less the token: the file is for a person
  // looking into the refusal, never a way to the session.
  QString body = mode == 1 ? m_client.BuildRequest(QStringLiteral("RealTimeRequest.txt"), {
                                 reqtpl::Text("@wellID", WellID),
                                 reqtpl::Text("@wellboreID", WellboreID),
                                 reqtpl::Text("@realtimeID", RealtimeUID),
                                 reqtpl::Fragment("@request", Request),
                                 reqtpl::Text("@Token", QString())})
                           : m_client.BuildRequest(QStringLiteral("RealtimeMessageRequest.txt"), {
                                 reqtpl::Text("@wellID", WellID),
                                 reqtpl::Text("@wellboreID", WellboreID),
                                 reqtpl::Text("@Token", QString())});
  const QString path =
      platform::JoinPath(platform::CommonDataFolder(), QString::fromLatin1(kResponseFile));
  QByteArray old;
  {
    QFile f(path);
    if (f.exists() && f.open(QIODevice::ReadOnly))
      old = f.readAll();
  }
  QDir().mkpath(platform::CommonDataFolder());
  const QByteArray add = QByteArray::number(reply.status) + "\n\n" + body.toUtf8();
  if (!platform::WriteFileAtomic(path, old + add))
    ErrorLog(kRealTimeUnit, "GetDataFromRealTime", ("cannot write " + path).toStdString().c_str(),
             "EFileError");
}

bool TRealTimeThreadScreen::ParseRealTimeReply(const std::string& text, int mode) {
  TRepeatedFault& fault = m_state[mode == 1 ? 0 : 1].fault;
  if (QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().isEmpty()) {
    fault.End();
    return false;
  }
  try {
    pugi::xml_document doc;
    LoadXmlReply(doc, text);
    fault.End();
    if (mode == 1)
      return ReadChannels(doc.document_element()) > 0;
    ReadLastMessages(doc.document_element());
    return true;
  } catch (const std::exception& e) {
    // The first reply of the fault is quoted; its repeats are counted.
    if (fault.Came(kParseUnit, "GetDataFromRealTime --- errorcode:", e.what(), ExceptionClassName(e))) {
      LogException(kParseUnit, "GetDataFromRealTime --- errorcode:", e);
      ErrorLog(kParseUnit, "GetDataFromRealTime", QuotedReply(text), "Xml Returned From Server");
    }
    m_parseFailed = true;
  }
  return false;
}

bool TRealTimeThreadScreen::ParseRealTimeReply(const TServerReply& reply, int mode) {
  // The text is kept for the log: a reply that fails to parse is quoted
  // there as it came.
  return ParseRealTimeReply(std::string(reply.Body()), mode);
}

void TRealTimeThreadScreen::Publish(int mode) {
  // A thread given up (a new start replaced it, the window went) publishes
  // nothing, not even what it had before its request was cut.
  const auto stale = [this] { return Stopping(); };
  if (mode == 1) {
    if (m_feed.Values)
      m_feed.Values->ReplaceUnless(m_values, stale);
  } else if (m_feed.Messages) {
    m_feed.Messages->ReplaceUnless(m_messages, stale);
  }
}

int TRealTimeThreadScreen::ReadChannels(const pugi::xml_node& root) {
  int withValue = 0;
  xmlread::WalkDescendants(root, [this, &withValue](const pugi::xml_node& c) {
    if (!xmlread::Named(c, "channel") || !xmlread::ParentNamed(c, "realtime"))
      return;
    screen::real_data_struct rec;
    bool hasMnemonic = false;
    bool seen[5] = {};
    for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling()) {
      if (f.type() != pugi::node_element)
        continue;
      if (xmlread::Named(f, "mnemonic")) {
        rec.mnemonic = xmlread::ElementText(f);
        hasMnemonic = true;
      } else if (xmlread::Named(f, "dTim")) {
        rec.dTim = xmlread::ElementText(f);
        seen[0] = true;
      } else if (xmlread::Named(f, "md")) {
        rec.md = xmlread::ElementText(f);
        seen[1] = true;
      } else if (xmlread::Named(f, "value")) {
        rec.value = xmlread::ElementText(f);
        rec.uom = xmlread::AttrText(f, "uom");
        seen[2] = seen[3] = true;
      } else if (xmlread::Named(f, "valuedepth")) {
        rec.valuedepth = xmlread::ElementText(f);
        seen[4] = true;
      }
    }
    if (!hasMnemonic || rec.mnemonic.isEmpty())
      return;
    if (seen[2])
      ++withValue;
    auto it = std::find_if(m_values.begin(), m_values.end(), [&](const auto& v) {
      return v.mnemonic == rec.mnemonic;
    });
    if (it == m_values.end()) {
      m_values.push_back(std::move(rec));
      return;
    }
    // A field the channel leaves out keeps its last text.
    if (seen[0])
      it->dTim = rec.dTim;
    if (seen[1])
      it->md = rec.md;
    if (seen[2])
      it->value = rec.value;
    if (seen[3])
      it->uom = rec.uom;
    if (seen[4])
      it->valuedepth = rec.valuedepth;
  });
  return withValue;
}

void TRealTimeThreadScreen::ReadLastMessages(const pugi::xml_node& root) {
  xmlread::WalkDescendants(root, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "lastMessage") && xmlread::ParentNamed(c, "lastMessages")) {
      m_messages.emplace_back();
      return;
    }
    if (m_messages.empty() || !xmlread::ParentNamed(c, "lastMessage"))
      return;
    if (xmlread::Named(c, "dTim"))
      m_messages.back().dTim = xmlread::ElementText(c);
    else if (xmlread::Named(c, "messageText"))
      m_messages.back().messageText = xmlread::ElementText(c);
  });
}
