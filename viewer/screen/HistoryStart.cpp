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
  // Given up, never waited for: each one's request is cut and it is
  // joined from the event loop once it has ended. No thread is left that
  // fills the entries, and nothing plots them any more.
  Download.Stop();
  for (auto& t : LithologyThreads)
    AbandonThread(std::move(t));
  LithologyThreads.clear();
  CheckLogThreadTimer->stop();
  logValueTimer->stop();
  RealTimeLithologyTimer->stop();
}

// What every download job of one start shares.
struct TMDIForm::HistoryDownloadStart {
  Session& session;
  TFlagCell pause, stop;
  int64_t nowUtc = 0;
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
    Download.HistoryWindowsLeft = 1;
    Download.Reset();
    Download.NoMudLog.clear();
    // Rows asked for since the last download's end go with it.
    StopTopUps();
    // A look-up still awaited from the last download is not this one's.
    EndMudLogWait();
    m_mudLogAsked = m_mudLogAnswered = false;
    StopHistoryKeepingUnscrolled();
    kept = {Download.HistoryEntries.size(), Download.LithologyEntries.size(), LithologyThreads.size()};
    ShowHistoryDownloadStarting();
    HistoryDownloadStart start{*session, {Shared, &Shared->PauseFlag}, {Shared, &Shared->StopFlag},
                               screen::Commands().UtcNow()};
    Download.StartedUtc = start.nowUtc;
    StartRecordDownloads(start);
    AwaitHistoryWindows();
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
  for (size_t i = kept.history; i < Download.HistoryEntries.size(); ++i)
    if (Download.HistoryEntries[i].Ready)
      Download.HistoryEntries[i].Ready->Stop();
  for (size_t i = kept.lithology; i < Download.LithologyEntries.size(); ++i)
    if (Download.LithologyEntries[i].Ready)
      Download.LithologyEntries[i].Ready->Stop();
  std::vector<std::unique_ptr<platform::TThread>> started = std::move(Download.HistoryThreads);
  Download.HistoryThreads.clear();
  for (size_t i = kept.lithologyThreads; i < LithologyThreads.size(); ++i)
    started.push_back(std::move(LithologyThreads[i]));
  LithologyThreads.resize(std::min(LithologyThreads.size(), kept.lithologyThreads));
  for (auto& t : started)
    AbandonThread(std::move(t));
  Download.HistoryEntries.resize(std::min(Download.HistoryEntries.size(), kept.history));
  Download.LithologyEntries.resize(std::min(Download.LithologyEntries.size(), kept.lithology));
  // Kept tables have no thread of their own; a new one's entry goes with it.
  std::erase_if(Download.DataTableEntries, [](const auto& e) { return e.Pending != nullptr; });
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
    for (auto& e : Download.HistoryEntries)
      if (e.Plotted && !asks(e.Object))
        keptHistory.push_back(std::move(e));
    for (auto& e : Download.DataTableEntries)
      if (e.Plotted && !asks(e.Object)) {
        e.Pending.reset();
        keptTables.push_back(std::move(e));
      }
    const bool lithologyAsks = std::any_of(
        ScreenObjects.begin(), ScreenObjects.end(),
        [&](const auto& r) { return r->type == Lithology && asks(r.get()); });
    const bool lithologyPlotted = std::all_of(Download.LithologyEntries.begin(), Download.LithologyEntries.end(),
                                              [](const auto& e) { return e.Plotted; });
    if (!lithologyAsks && lithologyPlotted) {
      keptLithology = std::move(Download.LithologyEntries);
      keptLithologyThreads = std::move(LithologyThreads);
      Download.LithologyEntries.clear();
      LithologyThreads.clear();
    }
  }
  // A download that still runs (a scroll while one was under way) ends
  // first, and so do the lithology threads that fed the entries that go.
  StopHistoryThreads();
  Download.HistoryEntries = std::move(keptHistory);
  Download.DataTableEntries = std::move(keptTables);
  Download.LithologyEntries = std::move(keptLithology);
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

std::optional<localdb::LogMappingRow> TMDIForm::CurveLogMapping(bool byTime,
                                                                const viewer::CurveObj& c) const {
  auto row = localdb::FindLogMapping(byTime ? localdb::LogIndex::Time : localdb::LogIndex::Depth,
                                     WellID, WellboreID, c.standardvalue);
  if (!row || Trimmed(row->WitsmlWellLogID).isEmpty() || Trimmed(row->WitsmlLogHeaderID).isEmpty() ||
      Trimmed(row->WellLogMnemonic).isEmpty())
    return std::nullopt;
  return row;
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
  job->TimeZoneOffset = TimeZoneOffset;
  job->ServerNow = start.nowUtc;
  Download.StartJob(std::move(job), windows, TakeDeliveriesSoon());
}

void TMDIForm::StartCurveDownloads(HistoryDownloadStart& start, ScreenObject* r) {
  const bool time = r->type == viewer::ObjectType::TimeGraph;
  bool messagesTaken = false;
  for (size_t ci = 0; ci < r->Curves.size(); ++ci) {
    viewer::CurveObj& c = r->Curves[ci];
    const auto row = CurveLogMapping(time, c);
    if (!row)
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
    Download.HistoryEntries.push_back(std::move(e));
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
      Download.NoMudLog.push_back({r->Name, m_mudLogStatus == 200 ? 0 : m_mudLogStatus});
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
  Download.LithologyEntries.push_back(std::move(e));
  StartHistoryJob(start, std::move(job), windows);
}

void TMDIForm::StartLateColumns(const std::vector<ScreenObject*>& columns) {
  if (Download.Ending) {
    // The download's end is under way (its box may be up, its threads are
    // being let go): the columns start a download of their own once it has
    // run, instead of joining one that has ended.
    for (ScreenObject* r : columns) {
      std::erase_if(Download.NoMudLog, [r](const auto& n) { return n.first == r->Name; });
      if (std::find(Download.LateColumnsWaiting.begin(), Download.LateColumnsWaiting.end(), r) ==
          Download.LateColumnsWaiting.end())
        Download.LateColumnsWaiting.push_back(r);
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
    const bool rest = Download.Running();  // the rest of the download still comes
    if (!rest)
      Download.Reset();
    for (ScreenObject* r : columns) {
      std::erase_if(Download.NoMudLog, [r](const auto& n) { return n.first == r->Name; });
      StartLithologyDownload(start, r);
    }
    if (rest) {
      Download.Join(Download.MostWindows());
    } else {
      Download.LateColumnsOnly = true;
      Download.LateColumnObjects = columns;
      AwaitHistoryWindows();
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
  job.BytesSeen = Download.BytesSeen();
  e.Pending = std::make_shared<TPendingAnswer<TExportAnswer>>(
      "TExportFileThread", ExportWork(start.session, std::move(job), start.stop));
  Download.DataTableEntries.push_back(std::move(e));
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
  Download.HistoryEntries.push_back(std::move(e));
  StartHistoryJob(start, std::move(job), 1);
}

void TMDIForm::AwaitHistoryWindows() {
  // The real-time refresh reads its download start from the first curve
  // entry: the comment box's goes last.
  std::stable_partition(Download.HistoryEntries.begin(), Download.HistoryEntries.end(),
                        [](const screen::curveLogstruct& e) {
                          return e.ObjectType != viewer::ObjectType::CommentBox;
                        });
  // Downloads of different lengths: the count is the longest one, and
  // each entry completes with its own last window.
  Download.WaitMs = HistoryWaitMs();
  Download.Begin(Download.MostWindows());
  // A screen paused before its download began holds it from the start.
  if (Shared->PauseFlag)
    Download.Pause();
  CheckLogThreadTimer->start();
}
