// The history download of a screen, its start and its stop: one thread per
// mapped track curve, lithology column and comment box, one export request
// per data table. HistoryDownload.cpp takes their windows in.
#include "viewer/screen/MDIScreenForm.h"

#include "platform/BusyCursor.h"
#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "viewer/document/RequestTemplate.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/HistoryThread.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

using viewer::ScreenObject;

namespace {

QString Trimmed(const QString& s) { return s.trimmed(); }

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
