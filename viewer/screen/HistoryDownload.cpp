// The history download's receiving side: two timers take the windows in as
// the threads deliver them, and once every download has delivered its last
// window everything is plotted and real time starts. HistoryStart.cpp starts
// and stops the downloads.
#include "viewer/screen/MDIScreenForm.h"

#include "platform/BusyCursor.h"
#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "controls/CurveHeader.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/HugePages.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "platform/TimeUtil.h"
#include "viewer/document/RequestTemplate.h"
#include "viewer/screen/ScreenCommands.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/HistoryThread.h"

#include <QApplication>
#include <QElapsedTimer>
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

// The number of a time-track row: its value text without thousands
// commas, read from the start (0 when it holds no number).
double RowNumber(const std::string& value) { return platform::LeadingDoubleNoCommas(value); }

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

// An export answer is a table: a heading line of the index and the
// columns, comma-separated, then the rows. An error text or page sent in
// its place is none, and its lines are no rows.
bool IsTableText(const QByteArray& text) {
  const QByteArray heading = text.left(text.indexOf('\n'));
  return text.isEmpty() || (heading.contains(',') && !text.trimmed().startsWith('<'));
}

// The start of an answer as the user may read it: one line, printable.
QString AnswerStart(const QByteArray& text) {
  QString start = QString::fromUtf8(text.left(80)).simplified();
  for (QChar& c : start)
    if (!c.isPrint())
      c = QLatin1Char('?');
  return text.size() > 80 ? start + QStringLiteral(" ...") : start;
}

} // namespace

namespace screen {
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
  // The server answered, with something else than what was asked.
  void AddUnreadable(const QString& what, const QString& answer) {
    ++withData;
    lines += what + QStringLiteral(" doesn't load beacause the server's answer is not a table: \"") +
             answer + QStringLiteral("\"\n");
  }
  // Refused, and nothing came for any object.
  bool AllRefused() const { return refused > 0 && withData == 0; }
};

TimeRowReading ReadTimeRow(const viewer::CurveObj& c, const log_data& row, bool logarithmic) {
  TimeRowReading r;
  double number = RowNumber(row.Value);
  switch (c.CurveType) {
    case 0:
      if (logarithmic && number < 0)
        number = c.min;
      break;
    case 1: r.text = ActivityText(platform::LeadingInt(row.Value)); break;
    case 2: r.text = QString::fromStdString(row.Value); break;
    default: break;
  }
  r.number = static_cast<float>(number);
  return r;
}

} // namespace screen
using screen::NoHistory;

void TMDIForm::TellLateMudLogFailed(std::vector<std::pair<QString, int>> columns) {
  if (columns.empty())
    return;
  // A download still running names them at its end: they stay in its list
  // of columns without a mud log, no longer awaited.
  if (Download.HistoryWindowsLeft >= 1 && !Download.Ending)
    return;
  if (Download.Ending) {
    // Not over the end's own box: once it has run.
    QTimer::singleShot(100, this, [this, columns = std::move(columns)]() mutable {
      TellLateMudLogFailed(std::move(columns));
    });
    return;
  }
  Download.Incomplete = true;
  NoHistory missing;
  for (const auto& [name, status] : columns)
    missing.Add(QStringLiteral("Lithology ") + name, status, false);
  if (!missing.lines.isEmpty())
    screen::Host().ShowWarning(missing.lines + QStringLiteral("Refresh the screen to load them again.\n"));
}

void TMDIForm::GiveUpHistoryDownload(bool cancelled) {
  ErrorLog(objectName(), QStringLiteral("CheckLogThreadTimerTimer"),
           cancelled ? QStringLiteral("the history download was cancelled")
                     : QStringLiteral("the server sent no history in %1 s").arg(Download.WaitMs / 1000),
           cancelled ? QStringLiteral("EAbort") : QStringLiteral("ETimeout"));
  Download.GiveUp();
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
    if (Download.Running() && !Download.GivenUp()) {
      Download.WaitMs = HistoryWaitMs();
      const bool cancelled = screen::Host().LoadingCancelled(this);
      if (cancelled || Download.SilentTooLong())
        return GiveUpHistoryDownload(cancelled);
    }
    if (Download.Running()) {
      if (Download.WindowComplete()) {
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
      Download.LetThreadsGo();
      for (auto& e : Download.DataTableEntries)
        e.Pending.reset();
    }
  } catch (const std::exception& e) {
    LogFailure("CheckLogThreadTimerTimer", e);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}


// A plot at the download's end, from its first step to its last.
struct TMDIForm::THistoryPlot {
  uint64_t generation = 0;
  int64_t endTime = 0;
  size_t next = 0;  // the first entry not yet looked at
  bool progressShown = false;
  NoHistory missing;
  // Tracks that do not paint until the last of their curves is in.
  std::vector<QPointer<QWidget>> heldBack;
  // Tracks whose last curve is in: the next step paints them, and only them.
  std::vector<QPointer<QWidget>> drawing;
  QElapsedTimer clock;
  // The hand-overs taken with the last window: released once it is plotted.
  std::vector<std::shared_ptr<THistoryHandOver>> taken;
};

namespace {

// How long one step of the plot goes on before it lets events run; a
// step plots one curve at least.
constexpr int64_t kPlotStepMs = 40;

} // namespace

bool TMDIForm::PlotHistoryEntries(THistoryPlot& plot) {
  screen::ScreenHost& host = screen::Host();
  QElapsedTimer step;
  step.start();
  auto& entries = Download.HistoryEntries;
  while (plot.next < entries.size() && plot.generation == Download.Generation) {
    if (step.elapsed() >= kPlotStepMs)
      return false;
    screen::curveLogstruct& e = entries[plot.next++];
    if (e.Plotted)
      continue;
    e.Plotted = true;
    if (e.ObjectType == 16) {
      const bool gotData = !e.Messages.empty();
      ReadDataFile(e, QString(), plot.endTime);
      plot.missing.Add(QStringLiteral("Messages of ") + (e.Object ? e.Object->Name : QString()),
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
    // Once: the text stays while the plot runs, and each of its repaints
    // would paint every track the plot has touched so far.
    if (!std::exchange(plot.progressShown, true))
      host.ShowHistoryProgress(HistoryScreen ? DownloadProgress : -1,
                               QStringLiteral("Plotting ..."));
    // The track is drawn once, after the last of its curves, in a turn of
    // its own: until then it does not paint.
    const bool more = e.Track && std::any_of(entries.begin() + static_cast<ptrdiff_t>(plot.next),
                                             entries.end(), [&e](const screen::curveLogstruct& o) {
                                               return !o.Plotted && o.Track == e.Track;
                                             });
    if (e.Track && e.Track->updatesEnabled()) {
      e.Track->setUpdatesEnabled(false);
      plot.heldBack.push_back(e.Track);
    }
    const bool gotData = !e.Rows.empty();
    ReadDataFile(e, unit, plot.endTime);
    plot.missing.Add(QStringLiteral("Curve ") + c->CurveTitle, e.Status, gotData);
    if (e.Track && !more) {
      plot.drawing.push_back(e.Track);
      return false;
    }
  }
  return true;
}

bool TMDIForm::PlotPaintsTracks(THistoryPlot& plot) {
  bool painted = false;
  for (const QPointer<QWidget>& t : std::exchange(plot.drawing, {})) {
    if (!t)
      continue;
    t->setUpdatesEnabled(true);
    // A track out of sight paints when it is shown.
    if (!t->visibleRegion().isEmpty()) {
      t->repaint();
      painted = true;
    }
  }
  return painted;
}

bool TMDIForm::FinishHistoryPlot(THistoryPlot& plot) {
  screen::ScreenHost& host = screen::Host();
  const uint64_t generation = plot.generation;
  if (generation != Download.Generation)
    return false;
  NoHistory& missing = plot.missing;
  for (const auto& e : Download.LithologyEntries)
    if (!e.Plotted && e.Column)
      missing.Add(QStringLiteral("Lithology ") + e.Column->objectName(), e.Status,
                  !e.Intervals.empty());
  for (auto& e : Download.DataTableEntries) {
    if (e.Plotted || !e.Object)
      continue;
    if (e.Status == 200 && !IsTableText(e.Text)) {
      ErrorLog(objectName(), QStringLiteral("ReadDataFileDataTable"),
               QStringLiteral("The export answer of table ") + e.Object->Name +
                   QStringLiteral(" is not a table: ") + AnswerStart(e.Text),
               QStringLiteral("EServerReply"));
      missing.AddUnreadable(QStringLiteral("Table ") + e.Object->Name, AnswerStart(e.Text));
      e.Text.clear();
      continue;
    }
    missing.Add(QStringLiteral("Table ") + e.Object->Name, e.Status, !e.Text.isEmpty());
  }
  // Columns started late by their mud log end on their own: what the
  // first end named beside them stays missing.
  Download.IncompleteBesideMudLog = !missing.lines.isEmpty() || (Download.LateColumnsOnly && Download.IncompleteBesideMudLog);
  for (const auto& [name, status] : Download.NoMudLog)
    if (!MudLogAwaited(name))
      missing.Add(QStringLiteral("Lithology ") + name, status, false);
  // Whatever has no history is asked for again by the next Refresh.
  Download.Incomplete = Download.IncompleteBesideMudLog || !missing.lines.isEmpty();
  if (missing.AllRefused()) {
    // Nothing came: the screen is not shown as if it had its history.
    host.ShowCommunicationError();
  } else if (!missing.lines.isEmpty()) {
    host.ShowWarning(missing.lines + QStringLiteral("Refresh the screen to load them again.\n"));
  }
  for (size_t i = 0; i < Download.LithologyEntries.size() && generation == Download.Generation; ++i)
    if (!std::exchange(Download.LithologyEntries[i].Plotted, true))
      ReadDataFileLithology(Download.LithologyEntries[i]);
  for (size_t i = 0; i < Download.DataTableEntries.size() && generation == Download.Generation; ++i)
    if (!std::exchange(Download.DataTableEntries[i].Plotted, true))
      ReadDataFileDataTable(Download.DataTableEntries[i]);
  return generation == Download.Generation;
}

void TMDIForm::EndPlot(const THistoryPlot& plot) {
  // A later download's plot may run by now (one started under this one's
  // box): its end is its own.
  const std::shared_ptr<THistoryPlot> running = m_plot.lock();
  if (!running || running.get() == &plot) {
    Download.Ending = false;
    m_plot.reset();
  }
}

void TMDIForm::PlotHistoryStep(const std::shared_ptr<THistoryPlot>& plot) {
  OwnMethod own(*this);
  // Every track the plot held back paints again, whatever ends the plot.
  auto showTracks = [plot] {
    for (const QPointer<QWidget>& t : std::exchange(plot->heldBack, {}))
      if (t && !t->updatesEnabled())
        t->setUpdatesEnabled(true);
  };
  try {
    if (plot->generation != Download.Generation) {
      // A rebuild or close ended the download between two steps.
      showTracks();
      EndPlot(*plot);
      return;
    }
    if (PlotPaintsTracks(*plot) || !PlotHistoryEntries(*plot)) {
      if (plot->generation != Download.Generation) {
        showTracks();
        EndPlot(*plot);
        return;
      }
      // Events run, then the plot goes on.
      QTimer::singleShot(0, this, [this, plot] { PlotHistoryStep(plot); });
      return;
    }
    PlotPaintsTracks(*plot);
    showTracks();
    if (!FinishHistoryPlot(*plot)) {
      EndPlot(*plot);
      return;
    }
    EndDownloadWindow(true);
    // The threads end (their last window was taken).
    for (const auto& h : plot->taken)
      h->Release();
    if (!Download.LateColumnsWaiting.empty())
      QTimer::singleShot(0, this, [this] {
        if (!Download.Ending)
          StartLateColumns(std::exchange(Download.LateColumnsWaiting, {}));
      });
  } catch (const std::exception& e) {
    showTracks();
    LogFailure("logValueTimerTimer", e);
  }
  EndPlot(*plot);
}

void TMDIForm::EndDownloadWindow(bool all) {
  screen::ScreenHost& host = screen::Host();
  if (HistoryScreen) {
    DownloadProgress = all ? 100.0f : std::min(100.0f, DownloadProgress + Download.ProgressStep);
    host.ShowHistoryProgress(DownloadProgress, all ? QString() : QStringLiteral("Downloading ..."));
  } else {
    host.CloseLoading(this);
  }
  Download.HistoryWindowsLeft = all ? 0 : std::max(1, Download.HistoryWindowsLeft - 1);
  if (Download.HistoryWindowsLeft == 1 && HistoryScreen)
    host.ShowHistoryProgress(DownloadProgress, QStringLiteral("Plotting ..."));
  CheckLogThreadTimer->start();
  if (Download.HistoryWindowsLeft != 0)
    return;
  host.ShowHistoryProgress(-1, QString());
  // Late columns join a screen that runs already.
  const bool lateColumns = std::exchange(Download.LateColumnsOnly, false);
  if (!lateColumns && (!HistoryScrolled || Shared->RealTimeValues.Size() == 0)) {
    m_realTimeAfterDownload = true;
    CreateRealTimeThread();
    m_realTimeAfterDownload = false;
    host.StartToolBarTimer();
    HistoryScroll_Timer->start();
    if (!HistoryMode)
      GraphAutoScrollTimer->start();
  } else if (lateColumns && RealTimeThread && !HistoryMode) {
    // Real time started without them: their live refresh starts now,
    // with the mud log that came.
    for (ScreenObject* r : std::exchange(Download.LateColumnObjects, {}))
      CreateLithologyRealtimeRequest(r);
  }
  Download.LateColumnObjects.clear();
  emit RunStateChanged();
}

void TMDIForm::logValueTimerTimer() {
  OwnMethod own(*this);
  logValueTimer->stop();
  if (Download.HistoryWindowsLeft < 1)
    return;
  try {
    // Take what every entry delivered for this window.
    std::vector<std::shared_ptr<THistoryHandOver>> taken;
    const bool all = Download.TakeDeliveredWindows(taken);
    if (all) {
      // The last window: plotted in steps between events (a week is
      // millions of rows). A box shown or a rebuild or close meanwhile
      // ends this download and its entries; the steps see it by the
      // generation they started with.
      auto plot = std::make_shared<THistoryPlot>();
      plot->clock.start();
      plot->generation = Download.Generation;
      plot->endTime = screen::Commands().UtcNow();
      plot->taken = std::move(taken);
      Download.Ending = true;
      m_plot = plot;
      PlotHistoryStep(plot);
      return;
    }
    EndDownloadWindow(false);
    // The threads go on with their next window.
    for (const auto& h : taken)
      h->Release();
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
      if (c->CurveType == 0) {
        samples.reserve(e.Rows.size());
        platform::AdviseHugePages(samples.data(), samples.capacity() * sizeof(samples[0]));
      }
      for (const log_data& row : e.Rows) {
        const int y = platform::ClampToInt(static_cast<double>(row.Time - start));
        const screen::TimeRowReading r = screen::ReadTimeRow(*c, row, e.Logarithmic);
        if (c->CurveType == 0)
          samples.push_back({r.number, y, row.Time});
        else if (c->CurveType == 1 || c->CurveType == 2)
          track->SetXYTextCurve(r.number, r.text, y, c->id, unit, row.Time, KeepTrackHeight());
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
  e.Rows.KeepFirst();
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
