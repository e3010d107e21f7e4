#include "viewer/threads/HistoryThread.h"

#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/TimeUtil.h"
#include "viewer/document/RequestTemplate.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <utility>

// ---- hand-over -------------------------------------------------------------

bool THistoryHandOver::Deliver(THistoryWindow window) {
  {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_stopped)
      return false;
    m_window = std::move(window);
    m_ready = true;
    m_wake.notify_all();
  }
  if (m_notify)
    m_notify();
  std::unique_lock<std::mutex> l(m_lock);
  m_wake.wait(l, [&] { return !m_ready || m_stopped; });
  return !m_stopped;
}

bool THistoryHandOver::Wait(int ms) {
  std::unique_lock<std::mutex> l(m_lock);
  m_wake.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_stopped; });
  return !m_stopped;
}

void THistoryHandOver::MarkFinished() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_finished = true;
  }
  if (m_notify)
    m_notify();
}

bool THistoryHandOver::Ready() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_ready;
}

int THistoryHandOver::DeliveredStatus() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_ready ? m_window.Status : -1;
}

bool THistoryHandOver::Finished() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_finished;
}

THistoryWindow THistoryHandOver::Take() {
  std::lock_guard<std::mutex> l(m_lock);
  if (!m_ready)
    return {};
  THistoryWindow out = std::move(m_window);
  m_window = THistoryWindow();
  return out;
}

void THistoryHandOver::Release() {
  std::lock_guard<std::mutex> l(m_lock);
  m_ready = false;
  m_wake.notify_all();
}

void THistoryHandOver::Stop() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_stopped = true;
    m_wake.notify_all();
  }
  m_stopFlag = true;
}

bool THistoryHandOver::Stopped() const {
  std::lock_guard<std::mutex> l(m_lock);
  return m_stopped;
}

// ---- thread ----------------------------------------------------------------

namespace {
constexpr const char* kHistoryUnit = "TThreadScreen";
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

QString DepthPlus500(const QString& text) {
  return QString::fromStdString(platform::FormatShortest(platform::LeadingDouble(text) + 500.0));
}

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The server's row time. Rows carry "YYYY-MM-DDThh:mm:ss..." (or a blank
// for the T); that form is read directly, as GetEpicDateFromWitsmlDate
// reads it, and anything else goes to that reader.
int64_t RowTime(std::string_view t) {
  auto digits = [&](size_t at, size_t n, int& out) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      const char c = t[i];
      if (c < '0' || c > '9')
        return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    return true;
  };
  auto seconds = [&](int& se) {
    return t[16] == ':' && digits(17, 2, se) && (t.size() == 19 || t[19] < '0' || t[19] > '9');
  };
  // Rows follow each other by seconds: a row of the minute of the last row
  // read ("YYYY-MM-DDThh:mm", the same bytes) reads only its seconds.
  constexpr size_t kMinute = 16;
  thread_local char lastMinute[kMinute];
  thread_local int64_t lastMinuteStart = 0;
  thread_local bool known = false;
  int y, mo, d, h, mi, se;
  if (t.size() >= 19 && known && std::memcmp(t.data(), lastMinute, kMinute) == 0 && seconds(se))
    return lastMinuteStart + se;
  if (t.size() >= 19 && t[4] == '-' && t[7] == '-' && (t[10] == 'T' || t[10] == ' ') &&
      t[13] == ':' && digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) &&
      digits(11, 2, h) && digits(14, 2, mi) && y >= 1970 && mo >= 1 && mo <= 12 && d >= 1 &&
      seconds(se)) {
    lastMinuteStart = (DaysFromCivil(y, static_cast<unsigned>(mo), 1) + d - 1) * 86400 +
                      h * 3600 + mi * 60;
    std::memcpy(lastMinute, t.data(), kMinute);
    known = true;
    return lastMinuteStart + se;
  }
  return GetEpicDateFromWitsmlDate(t);
}

// The character data of a leaf element without copying it.
std::string_view LeafText(const pugi::xml_node& n) {
  const pugi::xml_node c = n.first_child();
  if (!c || (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata))
    return {};
  if (!c.next_sibling())
    return c.value();
  return {};
}
} // namespace

TThreadScreen::TThreadScreen(Session& session, const QString& wellID, const QString& wellboreID,
                             const QString& logID, const QString& logHID,
                             const QString& mnemonic, int objectType, int64_t startTime,
                             bool historyMode, bool messagesHandled, bool hasCommentBox,
                             const QString& mudLogID, char lithologyType,
                             TFlagCell pauseFlag, TFlagCell stopFlag)
    : TViewerJob(kHistoryUnit), TimeZoneOffset(session.TimeZoneOffset.load()), WellID(wellID),
      WellboreID(wellboreID), LogID(logID), LogHID(logHID), Mnemonic(mnemonic),
      MudLogID(mudLogID), ObjectType(objectType), StartTime(startTime),
      HistoryMode(historyMode), MessagesHandled(messagesHandled), HasCommentBox(hasCommentBox),
      LithologyType(lithologyType), m_session(session), m_client(session),
      m_pause(std::move(pauseFlag)), m_stop(std::move(stopFlag)),
      m_mnemonic(mnemonic.toUtf8().toStdString()), m_lithology(lithologyType, QString()) {}

bool TThreadScreen::Stopped() const {
  return Terminated() || (m_stop && m_stop->load()) || WindowReady->Stopped();
}

bool TThreadScreen::WaitWhilePaused() {
  // Until the window resumes or stops the download: nothing else wakes it.
  if (m_pause && m_pause->load())
    WaitFor(-1, {m_pause.get(), m_stop.get(), &WindowReady->StopFlag()},
            [this] { return !m_pause->load() || Stopped(); });
  return !Stopped();
}

TThreadScreen::TimeSpan TThreadScreen::WindowOf(int64_t startUtc, bool historyMode,
                                                bool twelveHourWindows) {
  if (historyMode)
    return {startUtc, startUtc + 86400};
  if (twelveHourWindows)
    return {startUtc, startUtc + 43200};
  return {startUtc - 43200, startUtc + 600};
}

bool TThreadScreen::WindowCacheable(bool kind, int windowsLeft) const {
  // Message replies are asked with windowsLeft 1: never cached.
  if (windowsLeft == 1)
    return false;
  if (!kind)
    return true;
  if (ObjectType != 10) {
    // Depth windows: complete once the bit has passed their end.
    return ServerDepth > 0 && platform::LeadingDouble(EndDepth) <= ServerDepth;
  }
  const int64_t now = ServerNow > 0 ? ServerNow : platform::UtcNow();
  const int64_t end = WindowOf(StartTime, HistoryMode, TwelveHourWindows).to;
  return end + std::max(1, m_session.RefreshControlsSec.load()) <= now;
}

void TThreadScreen::AdvanceWindow() {
  StartTime += 43200;
  if (ObjectType != 10) {
    StartDepth = DepthPlus500(StartDepth);
    EndDepth = DepthPlus500(EndDepth);
  }
}

QString TThreadScreen::BuildRequest(bool kind, bool twelveHourWindows) {
  using reqtpl::Text;
  QString name;
  std::vector<reqtpl::Placeholder> values;
  auto timeTexts = [&](QString& from, QString& to) {
    const TimeSpan w = WindowOf(StartTime, HistoryMode, twelveHourWindows);
    from = platform::QFormatUtc(w.from, kTimeFormat);
    to = platform::QFormatUtc(w.to, kTimeFormat);
  };
  if (!kind) {
    QString from, to;
    timeTexts(from, to);
    name = QStringLiteral("LogMessageRequest.txt");
    values = {Text("@wellID", WellID), Text("@wellboreID", WellboreID), Text("@timefrom", from),
              Text("@timeto", to)};
  } else if (ObjectType == 10 || ObjectType == 11) {
    name = QStringLiteral("LogInfoRequest.txt");
    values = {Text("@wellID", WellID), Text("@wellboreID", WellboreID), Text("@logID", LogID),
              Text("@logHID", LogHID), Text("@mnemonic", Mnemonic)};
    if (ObjectType == 10) {
      QString from, to;
      timeTexts(from, to);
      if (!FirstWindowStartSet) {
        FirstWindowStart = GetEpicDateFromWitsmlDate(from.toStdString());
        FirstWindowStartSet = true;
      }
      values.push_back(Text("@startValue", from));
      values.push_back(Text("@endValue", to));
      values.push_back(Text("@TimeOrDepth", QStringLiteral("DateTime")));
    } else {
      values.push_back(Text("@startValue", StartDepth));
      values.push_back(Text("@endValue", EndDepth));
      values.push_back(Text("@TimeOrDepth", TimeOrDepth));
    }
  } else if (ObjectType == 12) {
    const bool cuttings = LithologyType == 'C';
    name = cuttings ? QStringLiteral("LithologyCuttingsRequest.txt")
                    : QStringLiteral("LithologyInterpretedRequest.txt");
    values = {Text("@WellID", WellID),         Text("@WellboreID", WellboreID),
              Text("@MudLogID", MudLogID),     Text("@StartDepth", StartDepth),
              Text("@EndDepth", EndDepth),
              Text("@LithologyType", cuttings ? QStringLiteral("Cuttings")
                                              : QStringLiteral("Interpreted"))};
  } else {
    return QString();
  }
  const QString text = m_client.BuildRequest(name, values);
  return reqtpl::IsEmptyTemplate(text) ? QString() : text;
}

void TThreadScreen::SendLogCurveInfoRequest(bool kind, int windowsLeft, THistoryWindow& out) {
  try {
    const QString text = BuildRequest(kind, kind ? TwelveHourWindows : false);
    if (text.isEmpty() || Stopped())
      return;
    const std::string key = TReplyCache::KeyOf(text);
    const bool cacheable = WindowCacheable(kind, windowsLeft);
    if (cacheable) {
      if (std::optional<std::string> cached = Cache.Read(key)) {
        THistoryWindow parsed;
        try {
          ParseReply(cached->data(), cached->size(), kind, parsed);
          // Records of a good file only; a bad one is asked for again.
          for (auto& r : parsed.Rows)
            out.Rows.push_back(std::move(r));
          for (auto& m : parsed.Messages)
            out.Messages.push_back(std::move(m));
          for (auto& i : parsed.Intervals)
            out.Intervals.push_back(std::move(i));
          if (parsed.HasUnit) {
            out.Unit = parsed.Unit;
            out.HasUnit = true;
          }
          return;
        } catch (const EXmlReplyError& e) {
          ErrorLog(kHistoryUnit, "SendLogCurveInfoRequest",
                   (std::string("The cache file ") + key + " is no reply and is fetched again: " +
                    e.what())
                       .c_str(),
                   EXmlReplyError::ClassName);
          Cache.Remove(key);
        }
      }
    }
    // The server refused this download's token once: it would refuse the
    // rest too, and only the cache can still answer.
    if (m_tokenRefused)
      return;
    const QString posted = reqtpl::FillTemplate(
        text, {reqtpl::Text(QStringLiteral("@Token"), m_client.Credentials().token)});
    m_client.SetCancel(StopFlag());
    m_client.SetBytesSeen(BytesSeen.get());
    const TServerReply reply = m_client.Post(posted);
    // A curve's status is its own exchange's: the messages asked along with
    // it do not cover a failed curve.
    if (kind || out.Status < 0)
      out.Status = reply.status;
    if (reply.status == 401) {
      // The client marked the session; every further request would be
      // refused as well.
      m_tokenRefused = true;
      return;
    }
    if (Stopped())
      return;
    // The download's warning names the object by its status; the log says
    // what came back, and an error page is read as no data.
    if (const std::string cause = ServerFaultText(reply, "history request"); !cause.empty()) {
      ErrorLog(kHistoryUnit, "SendLogCurveInfoRequest",
               reply.hasBody ? cause + "\n   the reply: " + QuotedReply(reply.Body()) : cause,
               "EServerReply");
      return;
    }
    ParseReply(reply.data, reply.size, kind, out);
    if (cacheable && !Stopped())
      Cache.Write(key, reply.Body());
  } catch (const std::exception& e) {
    LogException(kHistoryUnit, "SendLogCurveInfoRequest", e);
  }
}

void TThreadScreen::ParseReply(const char* text, size_t size, bool kind, THistoryWindow& out) {
  // The text is left as it came: the cache writes it once it parsed.
  std::string copy;  // outlives doc, which may read it in place
  pugi::xml_document doc;
  const bool logRows = kind && (ObjectType == 10 || ObjectType == 11);
  TLogDataRows rows;
  if (logRows)
    rows.Scan(text, size);
  if (rows.Taken()) {
    TServerReply envelope;
    envelope.data = rows.Envelope();
    envelope.size = rows.EnvelopeSize();
    LoadXmlReply(doc, envelope, [&](ptrdiff_t at) { return rows.OriginalOffset(at); });
    if (!rows.ParsedInPlace(doc.document_element().name())) {
      // The parser read a converted copy: the rows are its to read.
      rows.Clear();
      doc.reset();
    }
  }
  if (!rows.Taken()) {
    // Read in place, as the envelope is: a copying load tells an error at
    // the reply's end one byte later than the in-place one.
    copy.assign(text, size);
    TServerReply whole;
    whole.data = copy.data();
    whole.size = copy.size();
    LoadXmlReply(doc, whole);
  }
  const pugi::xml_node root = doc.document_element();
  if (!kind) {
    ParseMessages(root, out);
  } else if (ObjectType == 10 || ObjectType == 11) {
    ParseLogCurveInfo(root, out, &rows);
  } else if (ObjectType == 12) {
    std::lock_guard<std::mutex> l(LithologyLock());
    m_lithology.ObjectName = ObjectName;
    m_lithology.ParseLithology(root, out.Intervals);
  }
}

void TThreadScreen::ParseLogCurveInfo(const pugi::xml_node& root, THistoryWindow& out,
                                      const TLogDataRows* rows) {
  const int64_t downloadStart = FirstWindowStart + TimeZoneOffset;
  const bool timeRows = ObjectType == 10;
  auto addRowText = [&](std::string_view row) {
    const size_t comma = row.find(',');
    log_data& d = out.Rows.emplace_back();
    if (timeRows) {
      // The date is read from the start of the text; the rest is the value.
      if (comma != std::string_view::npos)
        d.Value.assign(row.substr(comma + 1));
      d.Time = RowTime(row) + TimeZoneOffset;
      d.DownloadStart = downloadStart;
      return;
    }
    const std::string_view first = row.substr(0, comma);
    std::string_view second =
        comma == std::string_view::npos ? std::string_view() : row.substr(comma + 1);
    // Rows end with a separator after the last column.
    if (!second.empty())
      second.remove_suffix(1);
    // The column order follows the last described curve: the value comes
    // first when that is the requested one.
    if (m_mnemonicMatched) {
      d.Value.assign(first);
      d.Depth = platform::ClampToFloat(platform::LeadingDouble(second));
    } else {
      d.Depth = platform::ClampToFloat(platform::LeadingDouble(first));
      d.Value.assign(second);
    }
    if (d.Value.empty())
      d.Value = "0.0";
  };
  auto addRow = [&](const pugi::xml_node& n) {
    std::string scratch;
    std::string_view row = LeafText(n);
    if (row.empty() && n.first_child()) {
      scratch = xmlread::ElementBytes(n);
      row = scratch;
    }
    addRowText(row);
  };
  auto visit = [&](const pugi::xml_node& n) {
    const char* name = n.name();
    if (std::strcmp(name, "mnemonic") == 0 && std::strcmp(n.parent().name(), "logCurveInfo") == 0) {
      m_lastCurveMnemonic = xmlread::ElementBytes(n);
      m_mnemonicMatched = m_lastCurveMnemonic == m_mnemonic;
    } else if (std::strcmp(name, "unit") == 0 &&
               std::strcmp(n.parent().name(), "logCurveInfo") == 0 &&
               m_lastCurveMnemonic == m_mnemonic) {
      out.Unit = xmlread::ElementText(n);
      out.HasUnit = true;
    }
  };
  // Document order without recursion. The rows of a "logData" (tens of
  // thousands) were read from the text when it held plain rows only, else
  // they are taken in one loop over its children; what else it holds is
  // walked as any other element.
  pugi::xml_node node = root.first_child();
  int level = 2;
  while (node) {
    bool descend = false;
    if (node.type() == pugi::node_element) {
      if (level > xmlread::kMaxNesting)
        throw EXmlReplyError("elements are nested more than " +
                             std::to_string(xmlread::kMaxNesting) + " levels deep");
      if (std::strcmp(node.name(), "logData") == 0) {
        // Rows taken from the text are all it held; the parser has the
        // rows of any other.
        if (rows && rows->RowCount(node.name()) > 0)
          out.Rows.reserve(out.Rows.size() + rows->RowCount(node.name()));
        if (!rows || !rows->ForRows(node.name(), addRowText)) {
          for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
              continue;
            const char* nm = c.name();
            if (nm[0] == 'd' && nm[1] == 'a' && nm[2] == 't' && nm[3] == 'a' && nm[4] == 0)
              addRow(c);
            else
              visit(c);
            if (c.first_child())
              xmlread::ForEachElementBounded(
                  c, [&](const pugi::xml_node& e) { visit(e); },
                  [](const std::string& message) { throw EXmlReplyError(message); });
          }
        }
      } else {
        visit(node);
        descend = static_cast<bool>(node.first_child());
      }
    }
    if (descend) {
      node = node.first_child();
      ++level;
      continue;
    }
    while (node != root && !node.next_sibling()) {
      node = node.parent();
      --level;
    }
    if (node == root)
      break;
    node = node.next_sibling();
  }
}

void TThreadScreen::ParseMessages(const pugi::xml_node& root, THistoryWindow& out) {
  const int64_t downloadStart = FirstWindowStart + TimeZoneOffset;
  xmlread::ForEachElementBounded(
      root,
      [&](const pugi::xml_node& n) {
        using xmlread::Named;
        using xmlread::ParentNamed;
        if (Named(n, "message") && ParentNamed(n, "messages")) {
          Log_Message_struct m;
          m.DownloadStart = downloadStart;
          out.Messages.push_back(std::move(m));
        } else if (Named(n, "dTim") && ParentNamed(n, "message")) {
          if (!out.Messages.empty())
            out.Messages.back().Time =
                GetEpicDateFromWitsmlDate(xmlread::ElementBytes(n)) + TimeZoneOffset;
        } else if (Named(n, "messageText") && ParentNamed(n, "message")) {
          if (!out.Messages.empty())
            out.Messages.back().Text = xmlread::ElementText(n);
        }
      },
      [](const std::string& message) { throw EXmlReplyError(message); });
}

void TThreadScreen::Execute() {
  Cache.EnsureFolder();
  int left = WindowCount;
  if (left < 1)
    return;
  for (;;) {
    if (!WaitWhilePaused())
      return;
    if (left < WindowCount)
      AdvanceWindow();
    THistoryWindow w;
    // A refused token still leaves the cache to read.
    if (!Mnemonic.isEmpty() || ObjectType == 12)
      SendLogCurveInfoRequest(true, left, w);
    if (Stopped())
      return;
    if (!MessagesHandled && HasCommentBox && !m_session.TokenExpired())
      SendLogCurveInfoRequest(false, 1, w);
    if (Stopped())
      return;
    w.Last = left == 1;
    const bool last = w.Last;
    if (!WindowReady->Deliver(std::move(w)) || last)
      return;
    --left;
  }
}

void TThreadScreen::Ended() {
  WindowReady->MarkFinished();
  localdb::CloseThreadDatabase();
  TViewerJob::Ended();
}
