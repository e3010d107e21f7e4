// Real-time refresh of the objects that keep a history: time and depth
// tracks get the newest samples and messages, data tables a new row, the
// comment box the server's latest message. Called by the real-time refresh
// with the hand-over gate closed; only what is newer than the history is
// added.
#include "viewer/screen/MDIScreenForm.h"

#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "controls/DepthTrack.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/NumText.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/HistoryThread.h"
#include "viewer/threads/Session.h"

#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using viewer::ScreenObject;

namespace {

// Row index of a track position: rounded to the nearest row.
int RowIndexOf(double position, const ScreenObject* r) {
  const double rowHeight = static_cast<double>(r->Zoom) * r->scale;
  if (!(rowHeight > 0))
    return 0;
  return platform::ClampToInt(std::trunc(position / rowHeight + 0.5));
}

// The text-to-float conversion that fails on a text that is no number.
float StrictFloat(const QString& text) {
  const std::optional<double> v = platform::ParseDouble(text.trimmed());
  if (!v)
    throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
  return platform::ClampToFloat(*v);
}

QString ActivityOf(int code) {
  try {
    return localdb::FindActivity(code).value_or(QString());
  } catch (const std::exception&) {
    return QString();
  }
}

int64_t ServerTime(const QString& text) { return GetEpicDateFromWitsmlDate(text.toStdString()); }

// The time of a table row: rows of the export service read
// "YYYY-MM-DD hh:mm:ss", rows added here the display form.
std::optional<int64_t> TableRowTime(const QString& caption) {
  if (caption.size() >= 5 && caption[4] == QLatin1Char('-'))
    return ServerTime(caption);
  return GetEpicDateFromEgyptDate(caption.toStdString());
}

// The downloaded entry of a track (its first curve's), if any.
const screen::curveLogstruct* HistoryEntryOf(const std::vector<screen::curveLogstruct>& entries,
                                              const QWidget* track) {
  for (const auto& e : entries)
    if (e.Track && e.Track->objectName() == track->objectName())
      return &e;
  return nullptr;
}

// The record of the graph scroll a track sits in (its box's tag is the id).
TMDIForm::ScrollGraph* ScrollGraphOf(std::vector<TMDIForm::ScrollGraph>& graphs, const QWidget* track) {
  const int scrollId = track->parentWidget() ? track->parentWidget()->property("Tag").toInt() : -1;
  for (auto& g : graphs)
    if (g.GraphScrollId == scrollId)
      return &g;
  return nullptr;
}

} // namespace

void TMDIForm::FeedLiveValue(TGraphicControl2* track, const viewer::CurveObj& c,
                             const screen::real_data_struct& v, int& last, ScreenObject* r) {
  track->SetRealTimeStarted(true);
  const float value = StrictFloat(v.value);
  const int64_t offset = ServerTime(v.dTim) + TimeZoneOffset - track->StartTime();
  const int position = platform::ClampToInt(static_cast<double>(offset));
  last = RowIndexOf(static_cast<double>(offset), r);
  switch (c.CurveType) {
    case 0:
      track->SetXY(value, position, c.id, c.Unit, track->StartTime() + offset, KeepTrackHeight());
      break;
    case 1:
      track->SetXYTextCurve(value, ActivityOf(platform::LeadingInt(v.value)), position, c.id,
                            c.Unit, track->StartTime() + offset, KeepTrackHeight());
      break;
    case 2:
      track->SetXYTextCurve(value, v.value, position, c.id, c.Unit, track->StartTime() + offset,
                            KeepTrackHeight());
      break;
    default: break;
  }
}

void TMDIForm::FeedTopUpRow(TGraphicControl2* track, const viewer::CurveObj& c, const QString& unit,
                            const log_data& row, bool logarithmic) {
  // Read as the download's rows are, drawn as live values are.
  const int position = platform::ClampToInt(static_cast<double>(row.Time - track->StartTime()));
  const screen::TimeRowReading r = screen::ReadTimeRow(c, row, logarithmic);
  if (c.CurveType == 0)
    track->SetXY(r.number, position, c.id, unit, row.Time, KeepTrackHeight());
  else if (c.CurveType == 1 || c.CurveType == 2)
    track->SetXYTextCurve(r.number, r.text, position, c.id, unit, row.Time, KeepTrackHeight());
}

void TMDIForm::TakeTopUps() {
  for (size_t i = 0; i < m_topUps.size();) {
    TopUp& u = m_topUps[i];
    const bool answered = u.ready->Ready();
    if (!answered && !u.ready->Finished() && u.since.elapsed() < kTopUpWaitMs) {
      ++i;
      continue;
    }
    THistoryWindow w;
    if (answered) {
      w = u.ready->Take();
      u.ready->Release();
    } else {
      u.ready->Stop();
    }
    auto* track = qobject_cast<TGraphicControl2*>(u.track.data());
    const viewer::CurveObj* c = nullptr;
    if (track && u.object)
      for (const viewer::CurveObj& k : u.object->Curves)
        if (k.id == u.curveId)
          c = &k;
    if (c) {
      try {
        // Rows after the newest drawn and before the first live value held:
        // live values that came meanwhile are newer than what the answer
        // could hold only from their own time on.
        const int64_t newest = NewestCurveTime(*track, c->id);
        const int64_t before = u.held.empty()
                                   ? std::numeric_limits<int64_t>::max()
                                   : ServerTime(u.held.front().dTim) + TimeZoneOffset;
        const QString unit = w.HasUnit ? w.Unit : c->Unit;
        for (const log_data& row : w.Rows)
          if (row.Time > newest && row.Time < before)
            FeedTopUpRow(track, *c, unit, row, u.object->logarithmic);
        ScrollGraph* scroll = ScrollGraphOf(ScrollGraphs, track);
        int last = scroll ? scroll->NewestPosition : 0;
        for (const screen::real_data_struct& v : u.held)
          FeedLiveValue(track, *c, v, last, u.object);
        if (scroll && scroll->NewestPosition < last)
          scroll->NewestPosition = last;
        if (track->FullRedrawPending())
          track->SetRebuildScale(true);
      } catch (const std::exception& e) {
        LogException(objectName(), "RealTimeTimerTimer", e);
      }
    }
    m_topUps.erase(m_topUps.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void TMDIForm::RefreshTimeTrack(ScreenObject* r) {
  auto* track = qobject_cast<TGraphicControl2*>(r->DisplayControl);
  if (!track || HistoryMode || Download.HistoryEntries.empty())
    return;
  const screen::curveLogstruct* entry = HistoryEntryOf(Download.HistoryEntries, track);
  // Samples follow only once the history arrived.
  if (!entry || entry->Rows.empty())
    return;
  ScrollGraph* scroll = ScrollGraphOf(ScrollGraphs, track);
  if (scroll) {
    int last = scroll->NewestPosition;
    for (const screen::real_data_struct& v : Shared->RealTimeValues.Snapshot()) {
      for (const viewer::CurveObj& c : r->Curves) {
        if (c.RealtimeMnemonic != v.mnemonic)
          continue;
        // A curve whose rows since the download are still asked for keeps
        // its live values until they are in.
        auto waiting = std::find_if(m_topUps.begin(), m_topUps.end(), [&](const TopUp& u) {
          return u.track == track && u.curveId == c.id;
        });
        if (waiting != m_topUps.end())
          waiting->held.push_back(v);
        else
          FeedLiveValue(track, c, v, last, r);
      }
    }
    if (track->FullRedrawPending())
      track->SetRebuildScale(true);
    if (scroll->NewestPosition < last)
      scroll->NewestPosition = last;
  }
  if (r->showComments) {
    const std::vector<screen::real_Message_struct> messages = Shared->RealTimeMessages.Snapshot();
    if (messages.empty())
      return;
    const screen::curveLogstruct& first = Download.HistoryEntries.front();
    if (first.ObjectType == 16 || first.Rows.empty())
      throw std::runtime_error("the first history entry has no row for the comments");
    for (const screen::real_Message_struct& m : messages) {
      const int64_t offset = ServerTime(m.dTim) + TimeZoneOffset - track->StartTime();
      track->AddComment(platform::ClampToInt(static_cast<double>(offset)), m.messageText,
                        first.Rows.front().DownloadStart + offset);
    }
  }
}

void TMDIForm::RefreshDepthTrack(ScreenObject* r) {
  auto* track = qobject_cast<TGraphicControl3*>(r->DisplayControl);
  if (!track || HistoryMode || Download.HistoryEntries.empty())
    return;
  const screen::curveLogstruct* entry = HistoryEntryOf(Download.HistoryEntries, track);
  if (!entry || entry->Rows.empty())
    return;
  ScrollGraph* scroll = ScrollGraphOf(ScrollGraphs, track);
  if (!scroll)
    return;
  int last = scroll->NewestPosition;
  float depth = 0;
  const std::vector<screen::real_data_struct> values = Shared->RealTimeValues.Snapshot();
  for (const screen::real_data_struct& v : values) {
    for (const viewer::CurveObj& c : r->Curves) {
      if (c.RealtimeMnemonic != v.mnemonic)
        continue;
      for (const screen::real_data_struct& d : values)
        if (d.mnemonic == c.DepthRealtimeMnemonic) {
          depth = platform::ClampToFloat(platform::LeadingDouble(d.value));
          break;
        }
      // Depth tracks plot a channel's depth-indexed value.
      const float value = platform::ClampToFloat(platform::LeadingDouble(v.valuedepth));
      const float position = HistoryScreen ? depth - track->TopDepth() : depth - r->EndDepth + 500.0f;
      last = std::max(last, RowIndexOf(position, r));
      track->SetXY(value, position, c.id, c.Unit);
    }
  }
  if (scroll->NewestPosition < last)
    scroll->NewestPosition = last;
}

void TMDIForm::RefreshDataTable(ScreenObject* r) {
  auto* view = qobject_cast<QTreeWidget*>(r->DisplayControl);
  if (!view)
    return;
  const std::vector<screen::real_data_struct> values = Shared->RealTimeValues.Snapshot();
  const bool timeTable = r->Tabletype == 0;
  QTreeWidgetItem* lastRow =
      view->topLevelItemCount() > 0 ? view->topLevelItem(view->topLevelItemCount() - 1) : nullptr;
  // A table without rows takes its first row from whatever comes.
  std::optional<int64_t> lastTime;
  if (timeTable && lastRow)
    lastTime = TableRowTime(lastRow->text(0));
  const QString lastText = lastRow ? lastRow->text(0) : QString();
  QTreeWidgetItem* added = nullptr;
  for (size_t k = 0; k < r->Curves.size(); ++k) {
    viewer::CurveObj& c = r->Curves[k];
    const int column = static_cast<int>(k) + 1;
    for (const screen::real_data_struct& v : values) {
      if (v.mnemonic != c.RealtimeMnemonic)
        continue;
      c.Unit = v.uom.left(19);
      QString caption;
      if (timeTable) {
        const int64_t t = ServerTime(v.dTim) + TimeZoneOffset;
        if (lastRow && (!lastTime || t <= *lastTime))
          continue;
        caption = QString::fromStdString(GetDateFromEpic(t));
      } else {
        if (lastRow && v.md == lastText)
          continue;
        caption = v.md;
      }
      if (!added) {
        added = new QTreeWidgetItem;
        added->setText(0, caption);
        view->addTopLevelItem(added);
      }
      // Columns without a newer value repeat the row before.
      for (int j = 1; j < column; ++j)
        if (added->text(j).isEmpty() && lastRow)
          added->setText(j, lastRow->text(j));
      const QString& raw = timeTable ? v.value : v.valuedepth;
      added->setText(column, c.ApplyPrecision
                                 ? platform::QFormatFixed(platform::LeadingDouble(raw),
                                                          std::clamp(c.Precision, 0, 20))
                                 : raw);
    }
    if (!values.empty() && view->headerItem())
      view->headerItem()->setText(column, c.CurveTitle + QStringLiteral(" [ ") + c.Unit +
                                              QStringLiteral(" ]"));
  }
  if (added)
    DropOldTableRows(view, timeTable);
}

int64_t TMDIForm::KeptSeconds() const {
  const Session* session = screen::Host().session();
  const int64_t printHours = session ? std::max(session->PrintShowDateHours.load(), 0) : 0;
  return std::max(KeptHistorySeconds, printHours * 3600);
}

void TMDIForm::DropOldTableRows(QWidget* table, bool timeTable) {
  auto* view = qobject_cast<QTreeWidget*>(table);
  if (!view || HistoryMode || HistoryScreen || view->topLevelItemCount() < 2)
    return;
  const int64_t kept = KeptSeconds();
  int drop = 0;
  const int rows = view->topLevelItemCount();
  if (timeTable) {
    const std::optional<int64_t> newest = TableRowTime(view->topLevelItem(rows - 1)->text(0));
    const std::optional<int64_t> oldest = TableRowTime(view->topLevelItem(0)->text(0));
    // Rows go in batches, once the oldest is an eighth of the span past
    // it: the download reaches a little further back than the span (the
    // window starts on whole ten minutes), and those rows stay at first.
    if (!newest || !oldest || *oldest >= *newest - kept - kept / 8)
      return;
    while (drop < rows - 1) {
      const std::optional<int64_t> t = TableRowTime(view->topLevelItem(drop)->text(0));
      if (!t || *t >= *newest - kept)
        break;
      ++drop;
    }
  } else {
    const int perRefresh = std::max(screen::Host().RefreshControlsSec(), 1);
    const int64_t keptRows =
        std::max<int64_t>(view->property("HistoryRows").toLongLong(), kept / perRefresh);
    drop = static_cast<int>(std::max<int64_t>(rows - keptRows, 0));
  }
  for (int i = 0; i < drop; ++i)
    delete view->takeTopLevelItem(0);
}

void TMDIForm::RefreshCommentBox(ScreenObject* r) {
  if (!r->DisplayControl)
    return;
  const std::vector<screen::real_Message_struct> messages = Shared->RealTimeMessages.Snapshot();
  for (QTableWidget* grid : r->DisplayControl->findChildren<QTableWidget*>()) {
    // The builder's place-holder rows go at the first refresh.
    const int rows = grid->rowCount();
    if (rows > 0 && grid->item(rows - 1, 0) && grid->item(rows - 1, 0)->text() == QLatin1String("time"))
      grid->setRowCount(0);
    if (messages.empty())
      continue;
    const screen::real_Message_struct& m = messages.front();
    const QString t = QString::fromStdString(GetDateFromEpic(ServerTime(m.dTim) + TimeZoneOffset));
    const int n = grid->rowCount();
    if (n == 0 || !grid->item(n - 1, 0) || grid->item(n - 1, 0)->text() != t) {
      grid->insertRow(n);
      grid->setItem(n, 0, new QTableWidgetItem(t));
      grid->setItem(n, 1, new QTableWidgetItem(m.messageText));
      grid->resizeRowToContents(n);
    }
  }
}
