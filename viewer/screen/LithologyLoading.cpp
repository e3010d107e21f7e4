// Lithology columns: the wellbore's mud log asked for once, the intervals
// of the history download and of the lithology threads drawn into the
// columns, one lithology thread per column while real time runs.
#include "viewer/screen/MDIScreenForm.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "controls/Lithology.h"
#include "platform/NumText.h"
#include "platform/Thread.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/LithologyThread.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

namespace {

// What a live pass over the depths from `from` to `to` makes of a column
// whose top depth is top: the intervals it brings, with the column's own
// that lie outside its window and overlap none of them, in depth order.
// The server's answer for the window stands; what the download drew below
// the window stays.
std::vector<logLithologyInterval_Struct> PassedColumn(
    const TLithologyControl& column, const std::vector<logLithologyInterval_Struct>& brought,
    int top, int from, int to) {
  std::vector<logLithologyInterval_Struct> all = brought;
  for (const TLithologyControl::Interval_Struct* iv : column.Intervals) {
    const int a = iv->StartDepth + top, b = iv->EndDepth + top;
    bool replaced = from <= a && b <= to;
    for (size_t i = 0; i < brought.size() && !replaced; ++i)
      replaced = a < platform::LeadingInt(brought[i].MdBottom) &&
                 platform::LeadingInt(brought[i].MdTop) < b;
    if (replaced)
      continue;
    logLithologyInterval_Struct kept;
    kept.MdTop = QString::number(a);
    kept.MdBottom = QString::number(b);
    for (const TLithologyControl::Lithology_Struct* p : iv->Pieces)
      kept.Lithologies.push_back({p->LithologyName, p->PicturePath, QString::number(p->Percentage)});
    all.push_back(std::move(kept));
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) {
    return platform::LeadingInt(x.MdTop) < platform::LeadingInt(y.MdTop);
  });
  return all;
}

// The mud-log look-up's answer.
struct MudLogAnswer {
  QString found;  // null: the reply named no mud log
  TServerResult result;
};

MudLogAnswer LookUpMudLog(TServerClient client, const QString& text, const std::atomic<bool>* stop) {
  // A stop (the wait given up, the window gone) ends the exchange soon.
  client.SetCancel(stop);
  MudLogAnswer answer;
  answer.result = client.Request(text, [&](const pugi::xml_node& root) {
    // The last "mudLog" of the reply wins.
    xmlread::WalkDescendants(root, [&](const pugi::xml_node& n) {
      if (xmlread::Named(n, "mudLog") && xmlread::ParentNamed(n, "mudLogs"))
        answer.found = xmlread::AttrText(n, "uid");
    });
  });
  return answer;
}

// What an answered look-up says: whether it came (mudLogID then holds the
// uid it named, if any), its status, and its fault logged.
bool TakeMudLogAnswer(const QString& unit, const std::optional<MudLogAnswer>& answer,
                      QString& mudLogID, int& status) {
  if (!answer)
    return false;
  const TServerResult& r = answer->result;
  status = r.status;
  if (!r.xmlError.empty()) {
    // The other downloads go on; only the columns go without history.
    ErrorLog(unit, QStringLiteral("RequestMudLogID"), QString::fromStdString(r.xmlError),
             QString::fromLatin1(EXmlReplyError::ClassName));
    return false;
  }
  if (r.status != 200)
    return false;
  if (!answer->found.isNull())
    mudLogID = answer->found;
  return true;
}

} // namespace

// A look-up in flight.
struct TMDIForm::MudLogLookUp {
  MudLogLookUp(const char* unit, TAnswerJob<MudLogAnswer>::Work work) : pending(unit, std::move(work)) {}
  TPendingAnswer<MudLogAnswer> pending;
};

bool TMDIForm::RequestMudLogID() {
  m_mudLogStatus = 0;
  Session* session = screen::Host().session();
  if (!session)
    return false;
  TServerClient client(*session);
  const QString text = client.BuildRequest(
      QStringLiteral("LithologyMudLogRequest.txt"),
      {reqtpl::Text(QStringLiteral("@WellID"), WellID),
       reqtpl::Text(QStringLiteral("@WellboreID"), WellboreID),
       reqtpl::Text(QStringLiteral("@Token"), client.Credentials().token)});
  if (reqtpl::IsEmptyTemplate(text))
    return false;
  auto lookUp = std::make_shared<MudLogLookUp>(
      "LithologyLoading", [client, text](const std::atomic<bool>* stop) {
        return LookUpMudLog(client, text, stop);
      });
  const screen::ScreenHost::LookUpEnd end = screen::Host().WaitForLookUp(
      this, [&] { return lookUp->pending.Finished(); }, kLookUpWaitMs);
  if (end == screen::ScreenHost::LookUpEnd::WindowGone) {
    lookUp->pending.GiveUp();
    return false;
  }
  if (end == screen::ScreenHost::LookUpEnd::TimedOut) {
    ErrorLog(objectName(), QStringLiteral("RequestMudLogID"),
             QStringLiteral("the server gave no mud log in %1 s; the columns start when it comes")
                 .arg(kLookUpWaitMs / 1000),
             QStringLiteral("ETimeout"));
    // Kept, as a late depth is: the answer starts the columns that wait.
    m_mudLogPending = lookUp;
    m_mudLogLate = new QTimer(this);
    m_mudLogLate->setObjectName(QStringLiteral("MudLogLate"));
    m_mudLogLate->setInterval(100);
    connect(m_mudLogLate, &QTimer::timeout, this, &TMDIForm::TakeLateMudLog);
    m_mudLogLate->start();
    return false;
  }
  if (end == screen::ScreenHost::LookUpEnd::Cancelled) {
    lookUp->pending.GiveUp();
    ErrorLog(objectName(), QStringLiteral("RequestMudLogID"),
             QStringLiteral("the mud-log look-up was cancelled"), QStringLiteral("EAbort"));
    return false;
  }
  return TakeMudLogAnswer(objectName(), lookUp->pending.Take(), MudLogID, m_mudLogStatus);
}

void TMDIForm::EndMudLogWait() {
  m_mudLogColumns.clear();
  Download.LateColumnsWaiting.clear();
  if (m_mudLogPending)
    m_mudLogPending->pending.GiveUp();
  m_mudLogPending.reset();
  if (m_mudLogLate) {
    m_mudLogLate->stop();
    m_mudLogLate->deleteLater();
    m_mudLogLate = nullptr;
  }
}

void TMDIForm::TakeLateMudLog() {
  if (!m_mudLogPending || !m_mudLogPending->pending.Finished())
    return;
  const std::optional<MudLogAnswer> answer = m_mudLogPending->pending.Take();
  const std::vector<viewer::ScreenObject*> columns = m_mudLogColumns;
  EndMudLogWait();
  if (!TakeMudLogAnswer(objectName(), answer, MudLogID, m_mudLogStatus) ||
      MudLogID.trimmed().isEmpty()) {
    std::vector<std::pair<QString, int>> failed;
    for (const viewer::ScreenObject* r : columns)
      failed.push_back({r->Name, m_mudLogStatus == 200 ? 0 : m_mudLogStatus});
    TellLateMudLogFailed(std::move(failed));
    return;
  }
  StartLateColumns(columns);
}

bool TMDIForm::MudLogAwaited(const QString& columnName) const {
  auto named = [&](const std::vector<viewer::ScreenObject*>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const viewer::ScreenObject* r) { return r->Name == columnName; });
  };
  return (m_mudLogPending && named(m_mudLogColumns)) || named(Download.LateColumnsWaiting);
}

void TMDIForm::ReadDataFileLithology(screen::LithologyEntry& entry) {
  auto* column = qobject_cast<TLithologyControl*>(entry.Column.data());
  if (!column)
    return;
  try {
    const bool live = !HistoryMode && !HistoryScreen;
    std::lock_guard<std::mutex> l(LithologyLock());
    const std::vector<logLithologyInterval_Struct>& list =
        entry.Feed ? entry.Feed->Intervals : entry.Intervals;
    // A live pass brings the window above the column's end; what the
    // history download drew outside it (down to the depth it reached)
    // stays. The download itself loads the column afresh.
    std::vector<logLithologyInterval_Struct> passed;
    const std::vector<logLithologyInterval_Struct>* load = &list;
    if (live) {
      const int top = static_cast<int>(std::trunc(entry.DepthEnd - 500.0f));
      if (entry.Feed && column->TopDepth == top) {
        passed = PassedColumn(*column, list, top, top, top + 500);
        load = &passed;
      }
      column->TopDepth = top;
      column->ClearAllLithology();
    } else {
      column->TopDepth = StartDepth;
    }
    // A column that is not cleared shows each interval once, however often
    // its list is loaded.
    std::set<std::pair<int, int>> shown;
    if (!live)
      for (const auto* iv : column->Intervals)
        shown.insert({iv->StartDepth + column->TopDepth, iv->EndDepth + column->TopDepth});
    for (const logLithologyInterval_Struct& iv : *load) {
      const int from = platform::LeadingInt(iv.MdTop);
      const int to = platform::LeadingInt(iv.MdBottom);
      if (!shown.insert({from, to}).second)
        continue;
      const int id = column->AddInterval(from, to);
      for (const Lithology_Struct& s : iv.Lithologies)
        column->AddLithology(id, platform::LeadingInt(s.Percent), s.Picture, s.Name);
    }
  } catch (const std::exception& e) {
    LogFailure("ReadDataFileLithology", e);
  }
}

void TMDIForm::ReadAllLithology() {
  for (auto& e : Download.LithologyEntries) {
    bool any = false;
    {
      std::lock_guard<std::mutex> l(LithologyLock());
      any = e.Feed ? !e.Feed->Intervals.empty() : !e.Intervals.empty();
    }
    if (any)
      ReadDataFileLithology(e);
  }
}

void TMDIForm::CreateLithologyRealtimeRequest(viewer::ScreenObject* object) {
  if (!object)
    return;
  try {
    Session* session = screen::Host().session();
    if (!session)
      throw std::runtime_error("no server session");
    {
      std::lock_guard<std::mutex> l(LithologyLock());
      for (auto& e : Download.LithologyEntries)
        e.Intervals.clear();
    }
    Shared->StopFlag = false;
    const int end = static_cast<int>(std::trunc(object->EndDepth));
    const int start = HistoryScreen ? StartDepth : end - 500;
    screen::LithologyEntry* entry = nullptr;
    // The column built for the object; a column inside a graph scroll is
    // named after the scroll, so the name alone would never find it.
    for (auto& e : Download.LithologyEntries)
      if (e.Column && (e.Column == object->DisplayControl || e.Column->objectName() == object->Name))
        entry = &e;
    if (!entry)
      return;
    const TFlagCell stop(Shared, &Shared->StopFlag);
    const TFlagCell pause(Shared, &Shared->PauseFlag);
    auto job = std::make_unique<TLithologyThread>(*session, WellID, WellboreID, MudLogID,
                                                  QString::number(start), QString::number(end),
                                                  object->lithologyType, object->Name, stop, pause);
    // A column gets one thread: a second start replaces the first.
    if (entry->Feed)
      entry->Feed->Stop();
    entry->Feed = job->Feed;
    LithologyThreads.push_back(StartJob(std::move(job)));
    RealTimeLithologyTimer->start();
  } catch (const std::exception& e) {
    LogFailure("CreateLithologyRealtimeRequest", e);
    screen::Host().ShowCommunicationError();
  }
}

void TMDIForm::RealTimeLithologyTimerTimer() {
  RealTimeLithologyTimer->stop();
  if (HistoryMode)
    return;
  bool ready = true;
  for (const auto& e : Download.LithologyEntries)
    if (e.Feed && !e.Feed->Finished && !e.Feed->PassReady)
      ready = false;
  if (ready) {
    ReadAllLithology();
    RealTimeLithologyTimer->start();
  } else {
    // A pass is still under way: look again shortly, without blocking.
    QTimer::singleShot(2000, this, [this] {
      if (!StopFlag())
        RealTimeLithologyTimerTimer();
    });
  }
}
