// The history download of a screen: one thread per mapped track curve,
// lithology column and comment box, one export request per data table;
// two timers take the windows in as they arrive, and once every download
// has delivered its last window everything is plotted and real time starts.
#include "viewer/screen/MDIScreenForm.h"

#include "platform/BusyCursor.h"
#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/document/RequestTemplate.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/HistoryThread.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>

using viewer::ScreenObject;

namespace {

QString Trimmed(const QString& s) { return s.trimmed(); }

// The number of a time-track row: its value text without thousands
// commas, read from the start (0 when it holds no number).
double RowNumber(const std::string& value) {
  std::string digits;
  digits.reserve(value.size());
  for (char c : value)
    if (c != ',')
      digits.push_back(c);
  return platform::LeadingDouble(digits);
}

QString ActivityText(int code) {
  try {
    return localdb::FindActivity(code).value_or(QString());
  } catch (const std::exception&) {
    return QString();
  }
}

// A scroll area's vertical position, for the one that holds w.
void ScrollParentTo(QWidget* w, int position) {
  for (QObject* p = w; p; p = p->parent())
    if (auto* s = qobject_cast<QScrollArea*>(p)) {
      s->verticalScrollBar()->setValue(position);
      return;
    }
}

// Rows of a later window that repeat the end of the earlier ones (windows
// share their boundary, and 24-hour windows overlap by 12 hours) are
// dropped, so every row is plotted once.
void AppendRows(std::vector<log_data>& to, std::vector<log_data>&& rows, bool time) {
  if (to.empty()) {
    to = std::move(rows);
    return;
  }
  const log_data last = to.back();
  to.reserve(to.size() + rows.size());
  for (log_data& r : rows)
    if (time ? r.Time > last.Time : r.Depth > last.Depth)
      to.push_back(std::move(r));
}

void AppendIntervals(std::vector<logLithologyInterval_Struct>& to,
                     std::vector<logLithologyInterval_Struct>&& from) {
  std::set<std::pair<QString, QString>> seen;
  for (const auto& i : to)
    seen.insert({i.MdTop, i.MdBottom});
  for (auto& i : from)
    if (seen.insert({i.MdTop, i.MdBottom}).second)
      to.push_back(std::move(i));
}

// The time of a row caption: the server's "YYYY-MM-DD hh:mm:ss" or the
// short "d/m/yyyy h:m:s" display form.
std::optional<int64_t> CaptionTime(const QString& caption) {
  const std::string text = caption.trimmed().toStdString();
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-')
    return GetEpicDateFromWitsmlDate(text);
  if (text.find('/') != std::string::npos && text.find_first_not_of("0123456789/: ") == std::string::npos)
    return GetEpicDateFromEgyptDate(text);
  return std::nullopt;
}

// Sorts the items of a list by key and keeps the first of each key (the
// rows already shown come first): a table holds each row once, in order,
// whatever its downloads covered. Items without a key keep their place at
// the end.
template <class Item, class KeyOf>
std::vector<Item> OrderedUnique(std::vector<Item> items, KeyOf keyOf) {
  using Key = typename std::invoke_result_t<KeyOf&, Item&>::value_type;
  std::vector<std::pair<Key, size_t>> keyed;
  std::vector<size_t> unkeyed;
  keyed.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (auto k = keyOf(items[i]))
      keyed.push_back({*k, i});
    else
      unkeyed.push_back(i);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Item> out;
  out.reserve(items.size());
  std::vector<bool> kept(items.size(), false);
  for (size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i - 1].first < keyed[i].first) {
      out.push_back(std::move(items[keyed[i].second]));
      kept[keyed[i].second] = true;
    }
  for (size_t i : unkeyed) {
    out.push_back(std::move(items[i]));
    kept[i] = true;
  }
  if constexpr (std::is_pointer_v<Item>)
    for (size_t i = 0; i < items.size(); ++i)
      if (!kept[i])
        delete items[i];
  return out;
}

// An object of a download given up ends without its history, told as one
// whose request got no answer.
void GaveUp(int& status, bool& complete) {
  constexpr int kNoAnswer = 120;  // the client's receive failure
  if (status == 200 || status < 0)
    status = kNoAnswer;
  complete = true;
}

// The objects a download left without history, for the warning at its
// end: one line each, in the words of the curves' lines.
struct NoHistory {
  QString lines;
  int withData = 0, refused = 0;
  // status: the object's last exchange (-1: none, all from the cache or
  // nothing to ask); gotData: rows, messages or intervals came.
  void Add(const QString& what, int status, bool gotData) {
    withData += gotData;
    if (status == 200 || status < 0)
      return;
    if (status == 401)
      ++refused;
    if (status >= 500 && status < 600)
      lines += what + QStringLiteral(" doesn't load beacause of Inernal Server Error\n");
    else
      lines += what + QStringLiteral(" doesn't load beacause of Error in Connection\n");
  }
  // Refused, and nothing came for any object.
  bool AllRefused() const { return refused > 0 && withData == 0; }
};

} // namespace

void TMDIForm::ConnectHistoryTimers() {
  connect(CheckLogThreadTimer, &QTimer::timeout, this, [this] { CheckLogThreadTimerTimer(); });
  connect(logValueTimer, &QTimer::timeout, this, [this] { logValueTimerTimer(); });
  connect(RealTimeLithologyTimer, &QTimer::timeout, this, [this] { RealTimeLithologyTimerTimer(); });
  connect(HistoryScroll_Timer, &QTimer::timeout, this, [this] { HistoryScroll_TimerTimer(); });
}

void TMDIForm::StartHistoryDownload() {
  if (m_seams.StartHistoryDownload)
    return m_seams.StartHistoryDownload(this);
  // Without a server session there is no history to fetch.
  if (screen::Host().session()) {
    CreateThread();
    return;
  }
  CreateRealTimeThread();
  screen::Host().StartToolBarTimer();
}

void TMDIForm::StopHistoryThreads() {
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
  for (auto* list : {&HistoryThreads, &LithologyThreads}) {
    for (auto& t : *list)
      AbandonThread(std::move(t));
    list->clear();
  }
  // No thread is left that fills them, and nothing plots them any more.
  ++m_downloadGeneration;
  CheckLogThreadTimer->stop();
  logValueTimer->stop();
  RealTimeLithologyTimer->stop();
  HistoryEntries.clear();
  LithologyEntries.clear();
  DataTableEntries.clear();
}

// What every download job of one start shares.
struct TMDIForm::HistoryDownloadStart {
  Session& session;
  TFlagCell pause, stop;
  int64_t nowUtc = 0;
  int mostWindows = 1;  // of the longest download
};

void TMDIForm::CreateThread() {
  screen::ScreenHost& host = screen::Host();
  platform::TBusyCursor busy;
  // What the stop step kept (a scroll's download keeps the records it does
  // not cover); set once that step has run.
  std::optional<KeptDownloads> kept;
  try {
    Session* session = host.session();
    if (!session)
      throw std::runtime_error("no server session");
    HistoryWindowsLeft = 1;
    m_noMudLog.clear();
    // A look-up still awaited from the last download is not this one's.
    EndMudLogWait();
    m_mudLogAsked = m_mudLogAnswered = false;
    m_downloadGivenUp = m_lateColumnsOnly = false;
    StopHistoryKeepingUnscrolled();
    kept = {HistoryEntries.size(), LithologyEntries.size(), LithologyThreads.size()};
    ShowHistoryDownloadStarting();
    HistoryDownloadStart start{*session, {Shared, &Shared->PauseFlag}, {Shared, &Shared->StopFlag},
                               screen::Commands().UtcNow()};
    StartRecordDownloads(start);
    AwaitHistoryWindows(start.mostWindows);
  } catch (const std::exception& e) {
    if (kept)
      StopStartedDownloads(*kept);
    LogFailure("CreateThread", e);
    host.CloseLoading(this);
    host.ShowCommunicationError();
  }
  busy.Restore();
  emit RunStateChanged();
}

void TMDIForm::StopStartedDownloads(const KeptDownloads& kept) {
  // A start that failed half-way leaves no download behind that nothing
  // would collect; what it kept goes on as before.
  for (size_t i = kept.history; i < HistoryEntries.size(); ++i)
    if (HistoryEntries[i].Ready)
      HistoryEntries[i].Ready->Stop();
  for (size_t i = kept.lithology; i < LithologyEntries.size(); ++i)
    if (LithologyEntries[i].Ready)
      LithologyEntries[i].Ready->Stop();
  std::vector<std::unique_ptr<platform::TThread>> started = std::move(HistoryThreads);
  HistoryThreads.clear();
  for (size_t i = kept.lithologyThreads; i < LithologyThreads.size(); ++i)
    started.push_back(std::move(LithologyThreads[i]));
  LithologyThreads.resize(std::min(LithologyThreads.size(), kept.lithologyThreads));
  for (auto& t : started)
    AbandonThread(std::move(t));
  HistoryEntries.resize(std::min(HistoryEntries.size(), kept.history));
  LithologyEntries.resize(std::min(LithologyEntries.size(), kept.lithology));
  // Kept tables have no thread of their own; a new one's entry goes with it.
  std::erase_if(DataTableEntries, [](const auto& e) { return e.Pending != nullptr; });
}

void TMDIForm::StopHistoryKeepingUnscrolled() {
  using viewer::ObjectType::Lithology;
  // A scroll's download replaces only the records it covers: the others
  // keep their entries (and a live lithology column its thread), from
  // which the live refresh goes on.
  std::vector<screen::curveLogstruct> keptHistory;
  std::vector<screen::DataTableLog_Struct> keptTables;
  std::vector<screen::LithologyEntry> keptLithology;
  std::vector<std::unique_ptr<platform::TThread>> keptLithologyThreads;
  if (HistoryScrolled) {
    auto asks = [](const ScreenObject* r) { return r && r->LoadFlag; };
    for (auto& e : HistoryEntries)
      if (e.Plotted && !asks(e.Object))
        keptHistory.push_back(std::move(e));
    for (auto& e : DataTableEntries)
      if (e.Plotted && !asks(e.Object)) {
        e.Pending.reset();
        keptTables.push_back(std::move(e));
      }
    const bool lithologyAsks = std::any_of(
        ScreenObjects.begin(), ScreenObjects.end(),
        [&](const auto& r) { return r->type == Lithology && asks(r.get()); });
    const bool lithologyPlotted = std::all_of(LithologyEntries.begin(), LithologyEntries.end(),
                                              [](const auto& e) { return e.Plotted; });
    if (!lithologyAsks && lithologyPlotted) {
      keptLithology = std::move(LithologyEntries);
      keptLithologyThreads = std::move(LithologyThreads);
      LithologyEntries.clear();
      LithologyThreads.clear();
    }
  }
  // A download that still runs (a scroll while one was under way) ends
  // first, and so do the lithology threads that fed the entries that go.
  StopHistoryThreads();
  HistoryEntries = std::move(keptHistory);
  DataTableEntries = std::move(keptTables);
  LithologyEntries = std::move(keptLithology);
  LithologyThreads = std::move(keptLithologyThreads);
}

void TMDIForm::ShowHistoryDownloadStarting() {
  screen::ScreenHost& host = screen::Host();
  if (HistoryScreen) {
    DownloadProgress = 0;
    host.ShowHistoryProgress(0, QStringLiteral("Downloading ..."));
  } else if (HistoryScrolled) {
    // Scrolled into history: the user goes on working while it loads.
    host.ShowHistoryProgress(-1, QStringLiteral("Downloading ..."));
  } else {
    host.ShowLoading(this);
  }
}

void TMDIForm::StartRecordDownloads(HistoryDownloadStart& start) {
  using namespace viewer::ObjectType;
  for (const auto& rec : ScreenObjects) {
    ScreenObject* r = rec.get();
    if (HistoryScrolled && !r->LoadFlag)
      continue;
    // The mark says the record asked for this download; a later scroll
    // marks again only the records whose window it moves.
    if (r->type == TimeGraph || r->type == DepthGraph || r->type == Lithology ||
        r->type == DataTable || r->type == CommentBox)
      r->LoadFlag = false;
    switch (r->type) {
      case TimeGraph:
      case DepthGraph: StartCurveDownloads(start, r); break;
      case Lithology: StartLithologyDownload(start, r); break;
      case DataTable: StartDataTableDownload(start, r); break;
      case CommentBox: StartCommentBoxDownload(start, r); break;
      default: break;
    }
  }
}

int TMDIForm::SetDepthWindows(const ScreenObject* r, TThreadScreen& job) const {
  int windows = 1;
  job.ServerDepth = LastDepth;  // the windows below it still grow
  if (HistoryScreen) {
    windows = std::max(1, static_cast<int>(std::ceil(
                              (LastDepth + 60.0 - static_cast<double>(r->StartDepth)) * 0.002)));
    job.StartDepth = QString::number(r->StartDepth);
    job.EndDepth = QString::number(r->StartDepth + 500);
    job.TwelveHourWindows = true;
  } else {
    job.StartDepth = QString::number(r->StartDepth);
    job.EndDepth = QString::number(static_cast<int>(std::trunc(LastDepth + 60.0f)));
  }
  return windows;
}

void TMDIForm::StartHistoryJob(HistoryDownloadStart& start, std::unique_ptr<TThreadScreen> job,
                               int windows) {
  job->WindowCount = windows;
  job->TimeZoneOffset = TimeZoneOffset;
  job->WindowReady->SetNotify(TakeDeliveriesSoon());
  job->ServerNow = start.nowUtc;
  job->BytesSeen = m_historyBytesSeen;
  start.mostWindows = std::max(start.mostWindows, windows);
  HistoryThreads.push_back(StartJob(std::move(job)));
}

void TMDIForm::StartCurveDownloads(HistoryDownloadStart& start, ScreenObject* r) {
  const bool time = r->type == viewer::ObjectType::TimeGraph;
  bool messagesTaken = false;
  for (size_t ci = 0; ci < r->Curves.size(); ++ci) {
    viewer::CurveObj& c = r->Curves[ci];
    const auto row = localdb::FindLogMapping(time ? localdb::LogIndex::Time
                                                  : localdb::LogIndex::Depth,
                                             WellID, WellboreID, c.standardvalue);
    if (!row || Trimmed(row->WitsmlWellLogID).isEmpty() ||
        Trimmed(row->WitsmlLogHeaderID).isEmpty() || Trimmed(row->WellLogMnemonic).isEmpty())
      continue;
    const bool comments = time && r->showComments;
    auto job = std::make_unique<TThreadScreen>(
        start.session, WellID, WellboreID, row->WitsmlWellLogID, row->WitsmlLogHeaderID,
        row->WellLogMnemonic, r->type, r->WindowTime, HistoryMode, messagesTaken, comments,
        QString(), ' ', start.pause, start.stop);
    int windows = 1;
    if (time) {
      if (HistoryScreen) {
        windows = static_cast<int>((start.nowUtc + 7200 - r->WindowTime) / 43200) + 1;
        windows = std::max(1, windows);
        job->TwelveHourWindows = true;
      }
    } else {
      windows = SetDepthWindows(r, *job);
      job->TimeOrDepth = c.DepthRealtimeMnemonic;
    }
    if (comments)
      messagesTaken = true;
    screen::curveLogstruct e;
    e.Track = r->DisplayControl;
    e.Header = r->HeaderControl;
    e.ObjectType = r->type;
    e.Object = r;
    e.CurveIndex = static_cast<int>(ci);
    e.Logarithmic = r->logarithmic;
    e.DepthEnd = r->EndDepth;
    e.Ready = job->WindowReady;
    HistoryEntries.push_back(std::move(e));
    StartHistoryJob(start, std::move(job), windows);
  }
}

void TMDIForm::StartLithologyDownload(HistoryDownloadStart& start, ScreenObject* r) {
  if (Trimmed(MudLogID).isEmpty()) {
    // One look-up (and one wait) for all the columns of the download.
    if (!m_mudLogAsked) {
      m_mudLogAsked = true;
      m_mudLogAnswered = RequestMudLogID();
    }
    if (!m_mudLogAnswered) {
      // No answer: the column has no history, the user is told so when the
      // download ends, and the next download asks again; a look-up still
      // under way starts the column when its answer comes.
      m_noMudLog.push_back({r->Name, m_mudLogStatus == 200 ? 0 : m_mudLogStatus});
      if (m_mudLogPending)
        m_mudLogColumns.push_back(r);
      return;
    }
  }
  if (Trimmed(MudLogID).isEmpty())
    return;
  auto job = std::make_unique<TThreadScreen>(start.session, WellID, WellboreID, QString(),
                                             QString(), QString(), 12, r->WindowTime, HistoryMode,
                                             false, false, MudLogID, r->lithologyType, start.pause,
                                             start.stop);
  const int windows = SetDepthWindows(r, *job);
  job->TimeOrDepth = r->RealtimeMnemonic;
  job->ObjectName = r->Name;
  screen::LithologyEntry e;
  e.Column = r->DisplayControl;
  e.Ready = job->WindowReady;
  e.LithologyType = r->lithologyType;
  e.DepthEnd = r->EndDepth;
  LithologyEntries.push_back(std::move(e));
  StartHistoryJob(start, std::move(job), windows);
}

void TMDIForm::StartLateColumns(const std::vector<ScreenObject*>& columns) {
  if (m_downloadEnding) {
    // The download's end is under way (its box may be up, its threads are
    // being let go): the columns start a download of their own once it has
    // run, instead of joining one that has ended.
    for (ScreenObject* r : columns) {
      std::erase_if(m_noMudLog, [r](const auto& n) { return n.first == r->Name; });
      if (std::find(m_lateColumnsWaiting.begin(), m_lateColumnsWaiting.end(), r) ==
          m_lateColumnsWaiting.end())
        m_lateColumnsWaiting.push_back(r);
    }
    return;
  }
  // A paused screen keeps the uid for its next Refresh.
  Session* session = screen::Host().session();
  if (!session || Shared->PauseFlag || !(PlayingFlag || HistoryMode) || columns.empty())
    return;
  try {
    HistoryDownloadStart start{*session, {Shared, &Shared->PauseFlag}, {Shared, &Shared->StopFlag},
                               screen::Commands().UtcNow()};
    const bool rest = HistoryWindowsLeft >= 1;  // the rest of the download still comes
    for (ScreenObject* r : columns) {
      std::erase_if(m_noMudLog, [r](const auto& n) { return n.first == r->Name; });
      StartLithologyDownload(start, r);
    }
    if (rest) {
      HistoryWindowsLeft = std::max(HistoryWindowsLeft, start.mostWindows);
    } else {
      m_lateColumnsOnly = true;
      m_lateColumnObjects = columns;
      m_downloadGivenUp = false;
      AwaitHistoryWindows(start.mostWindows);
    }
  } catch (const std::exception& e) {
    LogFailure("StartLateColumns", e);
  }
}

void TMDIForm::TellLateMudLogFailed(std::vector<std::pair<QString, int>> columns) {
  if (columns.empty())
    return;
  // A download still running names them at its end: they stay in its list
  // of columns without a mud log, no longer awaited.
  if (HistoryWindowsLeft >= 1 && !m_downloadEnding)
    return;
  if (m_downloadEnding) {
    // Not over the end's own box: once it has run.
    QTimer::singleShot(100, this, [this, columns = std::move(columns)]() mutable {
      TellLateMudLogFailed(std::move(columns));
    });
    return;
  }
  m_historyIncomplete = true;
  NoHistory missing;
  for (const auto& [name, status] : columns)
    missing.Add(QStringLiteral("Lithology ") + name, status, false);
  if (!missing.lines.isEmpty())
    screen::Host().ShowWarning(missing.lines + QStringLiteral("Refresh the screen to load them again.\n"));
}

void TMDIForm::StartDataTableDownload(HistoryDownloadStart& start, ScreenObject* r) {
  QString curves;
  // Only a standard value that can name an element goes into the
  // request: the list is put in as a fragment.
  for (const viewer::CurveObj& c : r->Curves)
    if (reqtpl::IsXmlName(c.standardvalue))
      curves += QLatin1Char('<') + c.standardvalue + QStringLiteral("/>\n");
  const bool byDepth = r->Tabletype != 0;
  TExportParams job;
  job.AsCsv = true;
  job.ByDepth = byDepth;
  job.WellId = WellID;
  job.WellboreID = WellboreID;
  job.CurvesText = curves;
  if (!byDepth) {
    // A table has no time window of its own: it takes the screen's.
    const int64_t from = r->WindowTime != 0 ? r->WindowTime : StartTime;
    if (HistoryMode) {
      // The day the time tracks show from their start.
      job.DateFrom = from;
      job.DateEnd = std::min(from + 86400, start.nowUtc);
    } else {
      job.DateFrom = from - KeptHistorySeconds;
      job.DateEnd = start.nowUtc;
    }
    job.Interval = QString::number(r->TimeInterval);
  } else {
    job.DepthFrom = QStringLiteral("0");
    job.DepthEnd = QString::fromStdString(platform::FormatShortest(r->EndDepth));
    // Tenths of a unit as an int: a hand-made file's interval may be past it.
    const double tenths = std::floor(static_cast<double>(r->DepthInterval) * 10.0);
    job.Interval = QString::number(
        std::isnan(tenths) ? 0
                           : static_cast<int>(std::clamp(tenths, static_cast<double>(std::numeric_limits<int>::min()),
                                                         static_cast<double>(std::numeric_limits<int>::max()))));
  }
  job.TimeZoneOffset = TimeZoneOffset;
  screen::DataTableLog_Struct e;
  e.Grid = r->DisplayControl;
  e.IgnoreNullValues = r->IgnoreNullValues;
  e.Tabletype = r->Tabletype;
  e.Object = r;
  e.Pending = std::make_shared<TPendingAnswer<TExportAnswer>>(
      "TExportFileThread", ExportWork(start.session, std::move(job), start.stop));
  DataTableEntries.push_back(std::move(e));
}

void TMDIForm::StartCommentBoxDownload(HistoryDownloadStart& start, ScreenObject* r) {
  // Scrolled back, the box asks for the whole day before its window.
  auto job = std::make_unique<TThreadScreen>(start.session, WellID, WellboreID, QString(),
                                             QString(), QString(), 10, r->WindowTime,
                                             HistoryMode || HistoryScrolled, false, true,
                                             QString(), ' ', start.pause, start.stop);
  screen::curveLogstruct e;
  e.Track = r->DisplayControl;
  e.ObjectType = viewer::ObjectType::CommentBox;
  e.Object = r;
  e.Ready = job->WindowReady;
  HistoryEntries.push_back(std::move(e));
  StartHistoryJob(start, std::move(job), 1);
}

void TMDIForm::AwaitHistoryWindows(int mostWindows) {
  // The real-time refresh reads its download start from the first curve
  // entry: the comment box's goes last.
  std::stable_partition(HistoryEntries.begin(), HistoryEntries.end(),
                        [](const screen::curveLogstruct& e) {
                          return e.ObjectType != viewer::ObjectType::CommentBox;
                        });
  // Downloads of different lengths: the count is the longest one, and
  // each entry completes with its own last window.
  HistoryWindowsLeft = mostWindows;
  ProgressStep = 100.0f / static_cast<float>(HistoryWindowsLeft);
  m_historyActivityMs = HttpNowMs();
  m_historyReadySeen = 0;
  CheckLogThreadTimer->start();
}

size_t TMDIForm::EntriesIn() const {
  size_t in = 0;
  for (const auto& e : HistoryEntries)
    in += e.Complete || e.Ready->Ready() || e.Ready->Finished();
  for (const auto& e : LithologyEntries)
    in += e.Complete || !e.Ready || e.Ready->Ready() || e.Ready->Finished();
  for (const auto& e : DataTableEntries)
    in += e.Complete || e.Done();
  return in;
}

bool TMDIForm::HistorySilentTooLong() {
  const size_t ready = EntriesIn();
  const int64_t now = HttpNowMs();
  // Windows come one entry at a time while the others' requests still run:
  // each one that came is heard from.
  if (ready > m_historyReadySeen)
    m_historyActivityMs = now;
  m_historyReadySeen = ready;
  const int64_t last = std::max(m_historyActivityMs, m_historyBytesSeen->load());
  return now - last >= HistoryWaitMs();
}

void TMDIForm::GiveUpHistoryDownload(bool cancelled) {
  m_downloadGivenUp = true;
  ErrorLog(objectName(), QStringLiteral("CheckLogThreadTimerTimer"),
           cancelled ? QStringLiteral("the history download was cancelled")
                     : QStringLiteral("the server sent no history in %1 s").arg(HistoryWaitMs() / 1000),
           cancelled ? QStringLiteral("EAbort") : QStringLiteral("ETimeout"));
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
  for (auto& t : HistoryThreads)
    AbandonThread(std::move(t));
  HistoryThreads.clear();
  logValueTimerTimer();
}

std::function<void()> TMDIForm::TakeDeliveriesSoon() {
  // A thread given up may still call after the window went: the call is
  // posted by the method's name while the target, under its lock, still
  // names the window, and a call queued for a window that went is dropped
  // with it. No data of the thread's goes with it to the window's thread.
  if (!m_deliveryTarget) {
    m_deliveryTarget = std::make_shared<TDeliveryTarget>();
    m_deliveryTarget->window = this;
  }
  return [target = m_deliveryTarget] {
    std::lock_guard<std::mutex> held(target->lock);
    if (target->window)
      QMetaObject::invokeMethod(target->window, "TakeDeliveries", Qt::QueuedConnection);
  };
}

void TMDIForm::TakeDeliveries() {
  if (CheckLogThreadTimer->isActive())
    CheckLogThreadTimerTimer();
}

void TMDIForm::CheckLogThreadTimerTimer() {
  OwnMethod own(*this);
  CheckLogThreadTimer->stop();
  try {
    if (HistoryWindowsLeft >= 1 && !m_downloadGivenUp && m_historyActivityMs > 0) {
      const bool cancelled = screen::Host().LoadingCancelled(this);
      if (cancelled || HistorySilentTooLong())
        return GiveUpHistoryDownload(cancelled);
    }
    if (HistoryWindowsLeft >= 1) {
      for (auto& e : DataTableEntries)
        if (!e.Complete)
          e.TakeAnswer();
      const bool complete =
          EntriesIn() == HistoryEntries.size() + LithologyEntries.size() + DataTableEntries.size();
      if (complete) {
        // Plotted on the next turn of the event loop; the timer stands for
        // the pending plot until then.
        logValueTimer->start();
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (logValueTimer->isActive())
                logValueTimerTimer();
            },
            Qt::QueuedConnection);
      } else {
        CheckLogThreadTimer->start();
      }
    } else {
      // The last window was taken: every thread has ended or ends now,
      // and is reaped once it has.
      for (auto& t : HistoryThreads)
        AbandonThread(std::move(t));
      HistoryThreads.clear();
      for (auto& e : DataTableEntries)
        e.Pending.reset();
    }
  } catch (const std::exception& e) {
    LogFailure("CheckLogThreadTimerTimer", e);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMDIForm::logValueTimerTimer() {
  OwnMethod own(*this);
  logValueTimer->stop();
  if (HistoryWindowsLeft < 1)
    return;
  screen::ScreenHost& host = screen::Host();
  try {
    // Take what every entry delivered for this window.
    std::vector<std::shared_ptr<THistoryHandOver>> taken;
    // A box shown while plotting lets events run; a rebuild or close among
    // them ends this download and its entries.
    const uint64_t generation = m_downloadGeneration;
    bool all = true;
    for (auto& e : HistoryEntries) {
      if (!e.Complete && e.Ready->Ready()) {
        THistoryWindow w = e.Ready->Take();
        taken.push_back(e.Ready);
        AppendRows(e.Rows, std::move(w.Rows), e.ObjectType != 11);
        if (!w.Messages.empty() || e.ObjectType == 16)
          e.Messages = std::move(w.Messages);
        if (w.HasUnit) {
          e.Unit = w.Unit;
          e.HasUnit = true;
        }
        // A failed window stays reported after a later one that came.
        if (w.Status >= 0 && (e.Status == 200 || e.Status < 0))
          e.Status = w.Status;
        e.Complete = w.Last;
        if (!w.Last && m_downloadGivenUp)
          GaveUp(e.Status, e.Complete);
      } else if (!e.Complete && e.Ready->Finished()) {
        e.Complete = true;
      } else if (!e.Complete && m_downloadGivenUp) {
        GaveUp(e.Status, e.Complete);
      }
      all = all && e.Complete;
    }
    for (auto& e : LithologyEntries) {
      if (!e.Ready) {
        e.Complete = true;
      } else if (!e.Complete && e.Ready->Ready()) {
        THistoryWindow w = e.Ready->Take();
        taken.push_back(e.Ready);
        AppendIntervals(e.Intervals, std::move(w.Intervals));
        if (w.Status >= 0 && (e.Status == 200 || e.Status < 0))
          e.Status = w.Status;
        e.Complete = w.Last;
        if (!w.Last && m_downloadGivenUp)
          GaveUp(e.Status, e.Complete);
      } else if (!e.Complete && e.Ready->Finished()) {
        e.Complete = true;
      } else if (!e.Complete && m_downloadGivenUp) {
        GaveUp(e.Status, e.Complete);
      }
      all = all && e.Complete;
    }
    for (auto& e : DataTableEntries) {
      if (!e.Complete)
        e.TakeAnswer();
      if (!e.Complete && !e.Done() && m_downloadGivenUp)
        GaveUp(e.Status, e.Complete);
      e.Complete = e.Complete || e.Done();
      all = all && e.Complete;
    }
    if (!taken.empty()) {
      m_historyActivityMs = HttpNowMs();
      m_historyReadySeen = 0;
    }

    // From here until this returns the download's end runs: an answer that
    // comes meanwhile (under its box) waits for it (StartLateColumns).
    struct EndMark {
      explicit EndMark(bool& f) : ending(f) { ending = true; }
      EndMark(const EndMark&) = delete;
      ~EndMark() { ending = false; }
      bool& ending;
    };
    std::optional<EndMark> endMark;
    if (all) {
      endMark.emplace(m_downloadEnding);
      const int64_t endTime = screen::Commands().UtcNow();
      NoHistory missing;
      for (size_t i = 0; i < HistoryEntries.size() && generation == m_downloadGeneration; ++i) {
        screen::curveLogstruct& e = HistoryEntries[i];
        if (e.Plotted)
          continue;
        e.Plotted = true;
        if (e.ObjectType == 16) {
          const bool gotData = !e.Messages.empty();
          ReadDataFile(e, QString(), endTime);
          missing.Add(QStringLiteral("Messages of ") + (e.Object ? e.Object->Name : QString()),
                      e.Status, gotData);
          continue;
        }
        viewer::CurveObj* c = e.Curve();
        if (!c)
          continue;
        // A curve whose download brought no unit keeps the one it shows.
        const QString unit = (c->AutomaticUnit && e.HasUnit ? e.Unit : c->Unit).left(19);
        c->Unit = unit;
        if (auto* header = qobject_cast<TGraphicControl1*>(e.Header.data())) {
          header->ReplaceLine(c->id, c->CurveTitle, c->Color, c->min, c->max, c->LineThickness,
                              c->HideCurve, unit, c->AutomaticUnit, true, c->IsReversed,
                              c->HideValues, c->HideQuarterValues, c->Curve_Style);
          header->update();
        }
        host.ShowHistoryProgress(HistoryScreen ? DownloadProgress : -1,
                                 QStringLiteral("Plotting ..."));
        const bool gotData = !e.Rows.empty();
        ReadDataFile(e, unit, endTime);
        missing.Add(QStringLiteral("Curve ") + c->CurveTitle, e.Status, gotData);
      }
      if (generation != m_downloadGeneration)
        return;
      for (const auto& e : LithologyEntries)
        if (!e.Plotted && e.Column)
          missing.Add(QStringLiteral("Lithology ") + e.Column->objectName(), e.Status,
                      !e.Intervals.empty());
      for (const auto& e : DataTableEntries)
        if (!e.Plotted && e.Object)
          missing.Add(QStringLiteral("Table ") + e.Object->Name, e.Status, !e.Text.isEmpty());
      // Columns started late by their mud log end on their own: what the
      // first end named beside them stays missing.
      m_incompleteBesideMudLog = !missing.lines.isEmpty() || (m_lateColumnsOnly && m_incompleteBesideMudLog);
      for (const auto& [name, status] : m_noMudLog)
        if (!MudLogAwaited(name))
          missing.Add(QStringLiteral("Lithology ") + name, status, false);
      // Whatever has no history is asked for again by the next Refresh.
      m_historyIncomplete = m_incompleteBesideMudLog || !missing.lines.isEmpty();
      if (missing.AllRefused()) {
        // Nothing came: the screen is not shown as if it had its history.
        host.ShowCommunicationError();
      } else if (!missing.lines.isEmpty()) {
        host.ShowWarning(missing.lines + QStringLiteral("Refresh the screen to load them again.\n"));
      }
      for (size_t i = 0; i < LithologyEntries.size() && generation == m_downloadGeneration; ++i)
        if (!std::exchange(LithologyEntries[i].Plotted, true))
          ReadDataFileLithology(LithologyEntries[i]);
      for (size_t i = 0; i < DataTableEntries.size() && generation == m_downloadGeneration; ++i)
        if (!std::exchange(DataTableEntries[i].Plotted, true))
          ReadDataFileDataTable(DataTableEntries[i]);
      if (generation != m_downloadGeneration)
        return;
    }

    if (HistoryScreen) {
      DownloadProgress = all ? 100.0f : std::min(100.0f, DownloadProgress + ProgressStep);
      host.ShowHistoryProgress(DownloadProgress, all ? QString() : QStringLiteral("Downloading ..."));
    } else {
      host.CloseLoading(this);
    }
    HistoryWindowsLeft = all ? 0 : std::max(1, HistoryWindowsLeft - 1);
    if (HistoryWindowsLeft == 1 && HistoryScreen)
      host.ShowHistoryProgress(DownloadProgress, QStringLiteral("Plotting ..."));
    CheckLogThreadTimer->start();
    if (HistoryWindowsLeft == 0) {
      host.ShowHistoryProgress(-1, QString());
      // Late columns join a screen that runs already.
      const bool lateColumns = std::exchange(m_lateColumnsOnly, false);
      if (!lateColumns && (!HistoryScrolled || Shared->RealTimeValues.Size() == 0)) {
        CreateRealTimeThread();
        host.StartToolBarTimer();
        HistoryScroll_Timer->start();
        if (!HistoryMode)
          GraphAutoScrollTimer->start();
      } else if (lateColumns && RealTimeThread && !HistoryMode) {
        // Real time started without them: their live refresh starts now,
        // with the mud log that came.
        for (ScreenObject* r : std::exchange(m_lateColumnObjects, {}))
          CreateLithologyRealtimeRequest(r);
      }
      m_lateColumnObjects.clear();
    }
    if (HistoryWindowsLeft == 0)
      emit RunStateChanged();
    // The threads go on with their next window (or end).
    for (const auto& h : taken)
      h->Release();
    if (HistoryWindowsLeft == 0 && !m_lateColumnsWaiting.empty())
      QTimer::singleShot(0, this, [this] {
        if (!m_downloadEnding)
          StartLateColumns(std::exchange(m_lateColumnsWaiting, {}));
      });
  } catch (const std::exception& e) {
    LogFailure("logValueTimerTimer", e);
  }
}

void TMDIForm::ReadDataFile(screen::curveLogstruct& e, const QString& unit, int64_t endTime) {
  try {
    if (e.ObjectType == 16) {
      if (e.Messages.empty() || !e.Track)
        return;
      for (QTableWidget* grid : e.Track->findChildren<QTableWidget*>()) {
        // Older messages of a scroll join the ones shown: each once, in
        // time order.
        struct Row {
          QString time, text;
          std::optional<int64_t> at;
        };
        std::vector<Row> rows;
        for (int i = 0; i < grid->rowCount(); ++i) {
          const QTableWidgetItem* t = grid->item(i, 0);
          const QTableWidgetItem* m = grid->item(i, 1);
          // Only rows of a message: not the new grid's heading row.
          const std::optional<int64_t> at = t ? CaptionTime(t->text()) : std::nullopt;
          if (at)
            rows.push_back({t->text(), m ? m->text() : QString(), at});
        }
        for (const Log_Message_struct& m : e.Messages)
          rows.push_back({QString::fromStdString(GetDateFromEpic(m.Time)), m.Text, m.Time});
        rows = OrderedUnique(std::move(rows), [](const Row& r) {
          return r.at ? std::optional<std::pair<int64_t, QString>>({*r.at, r.text}) : std::nullopt;
        });
        grid->setRowCount(0);
        for (const Row& m : rows) {
          const int row = grid->rowCount();
          grid->insertRow(row);
          grid->setItem(row, 0, new QTableWidgetItem(m.time));
          grid->setItem(row, 1, new QTableWidgetItem(m.text));
          grid->resizeRowToContents(row);
        }
      }
      return;
    }
    viewer::CurveObj* c = e.Curve();
    if (!c)
      return;
    if (e.ObjectType == 10) {
      auto* track = qobject_cast<TGraphicControl2*>(e.Track.data());
      if (!track)
        return;
      const int64_t start = track->StartTime();
      // A line curve's rows go in as one batch: the rebuild below draws them.
      std::vector<TGraphicControl2::Sample> samples;
      if (c->CurveType == 0)
        samples.reserve(e.Rows.size());
      for (const log_data& row : e.Rows) {
        const int y = platform::ClampToInt(static_cast<double>(row.Time - start));
        double number = RowNumber(row.Value);
        switch (c->CurveType) {
          case 0:
            if (e.Logarithmic && number < 0)
              number = c->min;
            samples.push_back({static_cast<float>(number), y, row.Time});
            break;
          case 1:
            track->SetXYTextCurve(static_cast<float>(number),
                                  ActivityText(platform::LeadingInt(row.Value)), y, c->id, unit,
                                  row.Time, KeepTrackHeight());
            break;
          case 2:
            track->SetXYTextCurve(static_cast<float>(number), QString::fromStdString(row.Value), y,
                                  c->id, unit, row.Time, KeepTrackHeight());
            break;
          default: break;
        }
      }
      if (!samples.empty())
        track->AppendSamples(c->id, samples, unit, KeepTrackHeight());
      for (const Log_Message_struct& m : e.Messages)
        track->AddComment(platform::ClampToInt(static_cast<double>(m.Time - start)), m.Text, m.Time);
      if (HistoryScreen) {
        // A history screen's track spans a week from its start.
        int64_t t = StartTimeIndex + TimeZoneOffset;
        if (!e.Rows.empty() && e.Rows.back().Time - 518400 > StartTimeIndex + TimeZoneOffset)
          t = endTime + TimeZoneOffset - 518400;
        t -= ((t % 60) + 60) % 60;
        const int64_t minutes = ((t / 60) % 60 + 60) % 60;
        t -= (minutes % 10) * 60;
        track->SetStartTime(t);
        ScrollParentTo(track, 200);
      }
      track->SetRebuildScale(true);
      track->update();
    } else if (e.ObjectType == 11) {
      auto* track = qobject_cast<TGraphicControl3*>(e.Track.data());
      if (!track)
        return;
      // The rows go in as one batch, those before a row that does not read
      // included: the rebuild below draws them.
      std::vector<TGraphicControl3::Sample> samples;
      samples.reserve(e.Rows.size());
      for (const log_data& row : e.Rows) {
        const std::optional<double> parsed = platform::ParseDouble(row.Value);
        if (!parsed) {
          track->AppendSamples(c->id, samples, unit);
          track->SetRebuildScale(true);
          track->update();
          throw std::runtime_error("'" + row.Value + "' is not a valid floating point value");
        }
        double number = *parsed;
        const float position = HistoryMode || HistoryScreen
                                   ? row.Depth - static_cast<float>(StartDepth)
                                   : row.Depth - e.DepthEnd + 500.0f;
        if (e.Logarithmic && number <= 0)
          number = c->min;
        samples.push_back({static_cast<float>(number), position});
      }
      track->AppendSamples(c->id, samples, unit);
      track->SetRebuildScale(true);
      track->update();
    }
  } catch (const std::exception& ex) {
    LogFailure("ReadDataFile--> TimeGraph", ex, "EConvertError");
    screen::Host().ShowCommunicationError();
  }
  // The real-time refresh needs only the first row: it says the history
  // came, and when the download started.
  if (e.Rows.size() > 1) {
    e.Rows.resize(1);
    e.Rows.shrink_to_fit();
  }
}

void TMDIForm::ReadDataFileDataTable(screen::DataTableLog_Struct& e) {
  auto* view = qobject_cast<QTreeWidget*>(e.Grid.data());
  if (!view || !e.Object)
    return;
  try {
    const std::vector<viewer::CurveObj>& columns = e.Object->Curves;
    const QByteArray& text = e.Text;
    qsizetype pos = text.indexOf('\n');
    pos = pos < 0 ? text.size() : pos + 1;
    QList<QTreeWidgetItem*> items;
    while (pos < text.size()) {
      qsizetype eol = text.indexOf('\n', pos);
      if (eol < 0)
        eol = text.size();
      QByteArray line = text.mid(pos, eol - pos);
      if (line.endsWith('\r'))
        line.chop(1);
      pos = eol + 1;
      const QList<QByteArray> fields = line.split(',');
      auto* item = new QTreeWidgetItem;
      // The export gives "YYYY-MM-DD hh:mm:ss"; the table's rows all read
      // as its live rows do.
      const QByteArray first = fields.value(0);
      item->setText(0, e.Tabletype == 0 && first.size() >= 10 && first[4] == '-'
                           ? QString::fromStdString(
                                 GetDateFromEpic(GetEpicDateFromWitsmlDate(first.toStdString())))
                           : QString::fromUtf8(first));
      bool skip = false;
      for (size_t k = 0; k < columns.size(); ++k) {
        const QByteArray field = fields.value(static_cast<qsizetype>(k) + 1);
        if (e.IgnoreNullValues && field == "-9999") {
          skip = true;
          break;
        }
        const viewer::CurveObj& c = columns[k];
        item->setText(static_cast<int>(k) + 1,
                      c.ApplyPrecision
                          ? platform::QFormatFixed(platform::LeadingDouble(field.toStdString()),
                                                   std::clamp(c.Precision, 0, 20))
                          : QString::fromUtf8(field));
      }
      if (skip)
        delete item;
      else
        items.push_back(item);
    }
    // The rows shown and the rows that came, each once, in order.
    std::vector<QTreeWidgetItem*> all;
    for (QTreeWidgetItem* item : view->invisibleRootItem()->takeChildren())
      all.push_back(item);
    for (QTreeWidgetItem* item : items)
      all.push_back(item);
    const bool byDepth = e.Tabletype != 0;
    all = OrderedUnique(std::move(all), [byDepth](QTreeWidgetItem* item) -> std::optional<double> {
      const QString caption = item->text(0);
      if (byDepth)
        return platform::ParseDouble(caption.trimmed().toStdString());
      if (const std::optional<int64_t> t = CaptionTime(caption))
        return static_cast<double>(*t);
      return std::nullopt;
    });
    view->addTopLevelItems(QList<QTreeWidgetItem*>(all.begin(), all.end()));
    // A depth table keeps at least what its history gave it.
    view->setProperty("HistoryRows", view->topLevelItemCount());
  } catch (const std::exception& ex) {
    LogFailure("ReadDataFileDataTable", ex);
  }
}
