// The main window's well and wellbore choice: the two lists, fetched on a
// worker (the user's thread only waits, drawing, with Cancel and a bound),
// the mapping download after a wellbore choice, and the boxes following the
// screen window that comes to the front.
#include "viewer/mainwindow/MainForm.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "platform/BusyCursor.h"
#include "platform/Prompter.h"
#include "platform/Thread.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <pugixml.hpp>

#include <cstring>
#include <exception>

using HelperAppManager::WaitEnd;


namespace {

void ParseWellsInto(const pugi::xml_node& node, std::vector<well_struct>& list) {
  xmlread::WalkDescendants(node, [&list](const pugi::xml_node& c) {
    if (xmlread::Named(c, "well")) {
      list.push_back({xmlread::AttrText(c, "uid"), {}, {}, {}});
      return;
    }
    if (list.empty() || !xmlread::ParentNamed(c, "well"))
      return;
    if (xmlread::Named(c, "name"))
      list.back().name = xmlread::ElementText(c);
    else if (xmlread::Named(c, "country"))
      list.back().country = xmlread::ElementText(c);
    else if (xmlread::Named(c, "field"))
      list.back().field = xmlread::ElementText(c);
  });
}

void ParseWellboresInto(const pugi::xml_node& node, std::vector<wellbore_struct>& list) {
  xmlread::WalkDescendants(node, [&list](const pugi::xml_node& c) {
    if (xmlread::Named(c, "wellbore")) {
      list.push_back({xmlread::AttrText(c, "uid"), xmlread::AttrText(c, "uidWell"), {}});
      return;
    }
    if (!list.empty() && xmlread::Named(c, "name") && xmlread::ParentNamed(c, "wellbore"))
      list.back().name = xmlread::ElementText(c);
  });
}

} // namespace

TMainForm::WellListAnswer TMainForm::ListRequest::Fetch(TServerClient& client, ListKind kind,
                                                        const QString& wellId,
                                                        const std::atomic<bool>* stop) {
  client.SetCancel(stop);
  const QString token = client.Credentials().token;
  QString text;
  if (kind == ListKind::Wells)
    text = client.BuildRequest(QStringLiteral("WellRequest.txt"), {reqtpl::Text("@Token", token)});
  else if (!wellId.trimmed().isEmpty())
    text = client.BuildRequest(QStringLiteral("WellboreRequest.txt"),
                               {reqtpl::Text("@wellID", wellId), reqtpl::Text("@Token", token)});
  else
    text = client.BuildRequest(QStringLiteral("WellboreRequest_SettingForm.txt"),
                               {reqtpl::Text("@Token", token)});
  WellListAnswer answer;
  // Another status than 200 (a 401 marks the token) gives no list.
  const TServerResult r = client.Request(text, [&](const pugi::xml_node& root) {
    if (kind == ListKind::Wells)
      ParseWellsInto(root, answer.wells);
    else
      ParseWellboresInto(root, answer.wellbores);
  });
  answer.status = r.status;
  answer.xmlError = r.xmlError;
  if (!answer.Ok()) {
    answer.wells.clear();
    answer.wellbores.clear();
  }
  return answer;
}

TMainForm::ListRequest::ListRequest(Session& session, ListKind kind, const QString& wellId)
    : kind(kind), wellId(wellId),
      pending("TMainForm", [client = TServerClient(session), kind, wellId](
                               const std::atomic<bool>* stop) mutable {
        return Fetch(client, kind, wellId, stop);
      }) {}

// ---- waiting for a request --------------------------------------------------

QWidget* TMainForm::WaitOwner() {
  // Under a modal dialog (the settings) the loading window must be the
  // dialog's, or the dialog's modality would keep its Cancel from the user.
  if (QWidget* modal = QApplication::activeModalWidget())
    return modal;
  return this;
}

WaitEnd TMainForm::RunListRequest(ListKind kind, const QString& wellId, int boundMs,
                                  bool* listCame, WellListAnswer& answer) {
  if (listCame)
    *listCame = false;
  ListRequest request(m_session, kind, wellId);
  QPointer<TMainForm> self(this);
  QWidget* owner = WaitOwner();
  QPointer<TFrmLoading> form(HelperAppManager::ShowLoadingForm(owner));
  const WaitEnd end = HelperAppManager::WaitWithLoading(
      owner, form, [&] { return request.pending.Finished(); }, boundMs);
  if (self.isNull()) {
    // Given up: its client shares the session, which outlives the window
    // for as long as the request runs.
    request.pending.GiveUp();
    return WaitEnd::OwnerGone;
  }
  if (!form.isNull())
    HelperAppManager::CloseLoadingForm(form);
  if (end != WaitEnd::Done) {
    // Given up (abandoned) as the request goes out of scope. A dialog that
    // went while its list was fetched gave the list up.
    return end == WaitEnd::OwnerGone ? WaitEnd::Cancelled : end;
  }
  // A request whose work failed answers nothing: no list, as a refusal.
  answer = request.pending.Take().value_or(WellListAnswer{});
  if (!answer.xmlError.empty())
    throw EXmlReplyError(answer.xmlError);
  if (listCame)
    *listCame = answer.Ok();
  return end;
}

WaitEnd TMainForm::Load_Wells(int boundMs, bool* listCame) {
  if (boundMs <= 0)
    boundMs = m_seams.UserWaitBoundMs;
  WellListAnswer answer;
  const WaitEnd end = RunListRequest(ListKind::Wells, QString(), boundMs, listCame, answer);
  if (end != WaitEnd::Done)
    return end;
  // A reply is the server's whole list; one that came for the stand-ins
  // while this one was awaited is older, and goes, or every well would be
  // listed twice.
  if (answer.Ok()) {
    m_WellList = std::move(answer.wells);
    m_WellLastIndex = static_cast<int>(m_WellList.size()) - 1;
  }
  return end;
}

WaitEnd TMainForm::Load_Wellbores(const QString& wellID, int boundMs, bool* listCame) {
  if (boundMs <= 0)
    boundMs = m_seams.UserWaitBoundMs;
  WellListAnswer answer;
  const WaitEnd end = RunListRequest(ListKind::Wellbores, wellID, boundMs, listCame, answer);
  if (end != WaitEnd::Done)
    return end;
  if (answer.Ok()) {
    m_WellboreList = std::move(answer.wellbores);
    m_WellboreLastIndex = static_cast<int>(m_WellboreList.size()) - 1;
  }
  return end;
}

void TMainForm::ParseWells(const pugi::xml_node& node) {
  ParseWellsInto(node, m_WellList);
  m_WellLastIndex = static_cast<int>(m_WellList.size()) - 1;
}

void TMainForm::ParseWellbores(const pugi::xml_node& node) {
  ParseWellboresInto(node, m_WellboreList);
  m_WellboreLastIndex = static_cast<int>(m_WellboreList.size()) - 1;
}

void TMainForm::ClearWells() {
  m_WellList.clear();
  m_WellLastIndex = -1;
}

void TMainForm::ClearWellbores() {
  m_WellboreList.clear();
  m_WellboreLastIndex = -1;
}

QString TMainForm::GetWellID(const QString& wellName) const {
  for (const well_struct& w : m_WellList)
    if (w.name == wellName)
      return w.uid;
  return QString();
}

void TMainForm::FillWellCombo() {
  // Each item keeps its well's uid, so wells of the same name stay apart.
  for (const well_struct& w : m_WellList)
    m_txtWell->addItem(w.name, w.uid);
  // Nothing is chosen until the user picks.
  m_txtWell->setCurrentIndex(-1);
}

void TMainForm::FillWellboreCombo() {
  m_txtWellbore->clear();
  for (const wellbore_struct& b : m_WellboreList)
    m_txtWellbore->addItem(b.name, QStringList{b.uid, b.uidWell});
  m_txtWellbore->setCurrentIndex(-1);
}

namespace {
// Marks an item that holds a window's uid in place of a name the server did
// not give; it goes once a list holding the name came.
constexpr int kStandInRole = Qt::UserRole + 1;
} // namespace

// ---- the user's picks -------------------------------------------------------

HelperAppManager::WaitEnd TMainForm::ReloadWells(bool& listCame) {
  QPointer<TMainForm> self(this);
  std::vector<well_struct> old = std::exchange(m_WellList, {});
  ClearWells();
  const auto keepOld = [&] {
    if (m_WellList.empty()) {
      m_WellList = std::move(old);
      m_WellLastIndex = static_cast<int>(m_WellList.size()) - 1;
    }
  };
  listCame = false;
  WaitEnd end = WaitEnd::OwnerGone;
  try {
    end = Load_Wells(m_seams.UserWaitBoundMs, &listCame);
  } catch (...) {
    if (!self.isNull())
      keepOld();
    throw;
  }
  if (end == WaitEnd::OwnerGone || self.isNull())
    return WaitEnd::OwnerGone;
  if (end != WaitEnd::Done || !listCame)
    keepOld();
  return end;
}

void TMainForm::txtWellDropDown() {
  platform::TBusyCursor busy;
  // A box that holds a window's uid in place of its name asks the server
  // again: the user is about to pick from it.
  bool standIn = false;
  for (int i = 0; i < m_txtWell->count() && !standIn; ++i)
    standIn = m_txtWell->itemData(i, kStandInRole).toBool();
  try {
    if (m_txtWell->count() == 0 || standIn) {
      if (m_WellList.empty() || standIn) {
        bool listCame = false;
        const WaitEnd end = ReloadWells(listCame);
        if (end == WaitEnd::OwnerGone)
          return;
        if ((end != WaitEnd::Done || !listCame) && m_txtWell->count() != 0)
          return;  // the box keeps what it showed
      }
      // The well shown stays shown, by its name once the list has it.
      const QString shown = m_txtWell->currentData().toString();
      m_txtWell->clear();
      FillWellCombo();
      if (!shown.isEmpty()) {
        const int i = m_txtWell->findData(shown);
        if (i >= 0) {
          m_txtWell->setCurrentIndex(i);
        } else {
          m_txtWell->addItem(shown, shown);
          m_txtWell->setItemData(m_txtWell->count() - 1, true, kStandInRole);
          m_txtWell->setCurrentIndex(m_txtWell->count() - 1);
        }
      }
      RefreshStandIns();
    }
  } catch (const std::exception& e) {
    LogException("MainForm", "TMainForm::txtWellEnter", e);
  }
}

void TMainForm::btnRefreshWellboreClick() {
  platform::TBusyCursor busy;
  try {
    bool listCame = false;
    const WaitEnd end = ReloadWells(listCame);
    if (end == WaitEnd::OwnerGone)
      return;
    if (end != WaitEnd::Done || !listCame) {
      // A server that refused or went away gave no list: not an empty one.
      if (end != WaitEnd::Cancelled)
        HelperAppManager::ShowCommunicationError();
      return;
    }
    m_txtWell->clear();
    m_wellboreLists.clear();
    FillWellCombo();
  } catch (const std::exception& e) {
    LogException("MainForm", "btnRefreshWellboreClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::txtWellChange() { WellChange(m_seams.UserWaitBoundMs); }

void TMainForm::WellChange(int boundMs) {
  platform::TBusyCursor busy;
  // The user's pick ends what an activation was still putting in the
  // boxes: a list it waits for is kept when it comes, the boxes left alone.
  m_windowWell.active = false;
  try {
    m_txtWellbore->clear();
    m_btnSearch->setEnabled(false);
    m_btnPrint->setEnabled(false);
    ClearWellbores();
    // The picked item's own uid; an item put in without one goes by name.
    const QVariant uid = m_txtWell->currentData();
    const QString wellId = uid.isValid() ? uid.toString() : GetWellID(m_txtWell->currentText());
    QPointer<TMainForm> self(this);
    bool listCame = false;
    const WaitEnd end = Load_Wellbores(wellId, boundMs, &listCame);
    if (end == WaitEnd::OwnerGone || self.isNull())
      return;
    // No list is not an empty list: it is not held as the well's either.
    if (end == WaitEnd::TimedOut || (end == WaitEnd::Done && !listCame))
      HelperAppManager::ShowCommunicationError();
    if (end != WaitEnd::Done || !listCame)
      return;
    if (!wellId.trimmed().isEmpty())
      m_wellboreLists.insert(wellId, m_WellboreList);
    FillWellboreCombo();
  } catch (const std::exception& e) {
    LogException("MainForm", "txtWellChange", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::ReapMappingDownloads() {
  for (auto it = m_mappingDownloads.begin(); it != m_mappingDownloads.end();) {
    if (it->outcome->Finished()) {
      // Its job has ended, its thread may not have yet: reaped later, not
      // joined here.
      AbandonThread(std::move(it->thread));
      it = m_mappingDownloads.erase(it);
    } else {
      ++it;
    }
  }
}

int TMainForm::MappingThreadsRunning() {
  ReapMappingDownloads();
  return static_cast<int>(m_mappingDownloads.size());
}

std::shared_ptr<ThreadOutcome> TMainForm::StartMappingDownload(int kind, const QString& wellId,
                                                               const QString& wellboreId) {
  ReapMappingDownloads();
  // A download of the same mapping still running (an earlier wait gave up
  // on it) is waited for, not started twice: two would write it twice.
  for (const MappingDownload& d : m_mappingDownloads)
    if (d.kind == kind && d.wellId == wellId && d.wellboreId == wellboreId)
      return d.outcome;
  std::unique_ptr<TViewerJob> job;
  if (kind == HelperAppManager::LogMapping)
    job = std::make_unique<TThreadMapping>(m_session, wellId, wellboreId);
  else
    job = std::make_unique<TRealThreadMapping>(m_session, wellId, wellboreId);
  MappingDownload d{kind, wellId, wellboreId, nullptr, job->Outcome()};
  d.thread = StartJob(std::move(job));
  std::shared_ptr<ThreadOutcome> outcome = d.outcome;
  m_mappingDownloads.push_back(std::move(d));
  m_mappingPoll->start();
  return outcome;
}

void TMainForm::txtWellboreChange() { WellboreChange(m_seams.UserWaitBoundMs); }

void TMainForm::WellboreChange(int boundMs) {
  platform::TBusyCursor busy;
  if (m_txtWellbore->currentText().trimmed().isEmpty())
    return;
  m_windowWell.active = false;
  bool disabled = false;
  try {
    const QStringList ids = m_txtWellbore->currentData().toStringList();
    if (ids.size() == 2) {
      m_SelectedWellboreID = ids[0];
      m_SelectedWellID = ids[1];
    } else {
      for (const wellbore_struct& b : m_WellboreList)
        if (b.name == m_txtWellbore->currentText()) {
          m_SelectedWellboreID = b.uid;
          m_SelectedWellID = b.uidWell;
          break;
        }
    }

    std::vector<std::shared_ptr<ThreadOutcome>> started;
    for (const int kind : {int(HelperAppManager::LogMapping), int(HelperAppManager::RealtimeMapping)}) {
      if (HelperAppManager::CheckExistMapping(kind, m_SelectedWellID, m_SelectedWellboreID))
        continue;
      if (!disabled) {
        m_LoadingForm = HelperAppManager::ShowLoadingForm(this);
        setEnabled(false);
        disabled = true;
      }
      started.push_back(StartMappingDownload(kind, m_SelectedWellID, m_SelectedWellboreID));
    }

    if (TMDIForm* active = ActiveScreen(); active && !active->WellID.trimmed().isEmpty())
      m_SelectionChanged =
          active->WellID != m_SelectedWellID || active->WellboreID != m_SelectedWellboreID;
    if (!m_MDIArea->subWindowList().isEmpty()) {
      m_btnRun->setEnabled(true);
      m_btnSearch->setEnabled(false);
      m_btnPrint->setEnabled(false);
      if (QMdiSubWindow* active = m_MDIArea->activeSubWindow()) {
        for (const QWidget* w : active->findChildren<QWidget*>()) {
          const char* cls = w->metaObject()->className();
          if (!std::strcmp(cls, "TGraphicControl2") || !std::strcmp(cls, "TGraphicControl3") ||
              !std::strcmp(cls, "TLithologyControl")) {
            m_btnSearch->setEnabled(true);
            break;
          }
        }
      }
    }

    if (!started.empty()) {
      // A failure ends the wait at once; otherwise every download ends it.
      // Downloads that outlive a Cancel or the bound run on to their end.
      bool failed = false;
      const WaitEnd end = HelperAppManager::WaitWithLoading(
          this, m_LoadingForm,
          [&] {
            for (const auto& o : started)
              failed = failed || o->Failed();
            if (failed)
              return true;
            for (const auto& o : started)
              if (!o->Finished())
                return false;
            return true;
          },
          boundMs);
      if (end == WaitEnd::OwnerGone)
        return;  // the window went during the wait
      if (failed || end == WaitEnd::TimedOut)
        platform::GetPrompter().Message(
            nullptr, QStringLiteral("Morwick"),
            QStringLiteral("There's been a connection error while downloading the mapping "
                           "values. \nPlease try again later."),
            platform::MsgIcon::Error, platform::mbOK);
      HelperAppManager::CloseLoadingForm(m_LoadingForm);
      m_LoadingForm = nullptr;
    }
    setEnabled(true);
  } catch (const std::exception& e) {
    LogException("MainForm", "txtWellboreChange", e);
    setEnabled(true);
    HelperAppManager::CloseLoadingForm(m_LoadingForm);
    m_LoadingForm = nullptr;
    HelperAppManager::ShowCommunicationError();
  }
  m_btnSend_Msg->setEnabled(true);
  m_btnExportTo->setEnabled(true);
}

// ---- the boxes follow the window in front -----------------------------------

namespace {
bool IsStandIn(const QComboBox* box, int i) {
  return i >= 0 && box->itemData(i, kStandInRole).toBool();
}

// Stand-ins go, but for the one shown when keepShown.
void RemoveStandIns(QComboBox* box, bool keepShown = false) {
  for (int i = box->count() - 1; i >= 0; --i)
    if (IsStandIn(box, i) && !(keepShown && i == box->currentIndex()))
      box->removeItem(i);
}

int FindWellbore(const QComboBox* box, const QStringList& ids) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemData(i).toStringList() == ids)
      return i;
  return -1;
}

bool HoldsWell(const std::vector<well_struct>& list, const QString& uid) {
  for (const well_struct& w : list)
    if (w.uid == uid)
      return true;
  return false;
}

bool HoldsWellbore(const std::vector<wellbore_struct>& list, const QString& uid) {
  for (const wellbore_struct& b : list)
    if (b.uid == uid)
      return true;
  return false;
}
} // namespace

bool TMainForm::BoxesShowWindowWell(const TMDIForm* w) const {
  const int well = m_txtWell->currentIndex();
  const int bore = m_txtWellbore->currentIndex();
  return m_SelectedWellID == w->WellUid() && m_SelectedWellboreID == w->WellboreUid() &&
         well >= 0 && !IsStandIn(m_txtWell, well) && m_txtWell->currentData().toString() == w->WellUid() &&
         bore >= 0 && !IsStandIn(m_txtWellbore, bore) &&
         m_txtWellbore->currentData().toStringList() == QStringList{w->WellboreUid(), w->WellUid()};
}

void TMainForm::StartListRequest(ListKind kind, const QString& wellId, bool late) {
  // One on its way is given up (abandoned) as it is replaced.
  m_list = std::make_unique<ListRequest>(m_session, kind, wellId);
  m_listLate = late;
  m_listClock.start();
  m_listPoll->start();
}

void TMainForm::SelectWindowWell(TMDIForm* w) {
  // The window's own uids are the choice at once: Pause and Run act on its
  // well whatever the lists do.
  m_SelectedWellID = w->WellID;
  m_SelectedWellboreID = w->WellboreID;
  m_SelectionChanged = false;
  m_windowWell = WindowWell{true, w->WellID, w->WellboreID};
  RemoveStandIns(m_txtWell);
  RemoveStandIns(m_txtWellbore);
  // A wellbore list of another well on its way is no longer wanted here.
  if (m_list && m_list->kind == ListKind::Wellbores && m_list->wellId != w->WellID)
    m_list.reset();
  ContinueWindowWell();
}

void TMainForm::PutWindowWellInBoxes(bool wellbores) {
  // A list that could not be had: the window's uid stands in for the name.
  if (!wellbores) {
    int well = m_txtWell->findData(m_windowWell.wellId);
    if (well < 0) {
      m_txtWell->addItem(m_windowWell.wellId, m_windowWell.wellId);
      well = m_txtWell->count() - 1;
      m_txtWell->setItemData(well, true, kStandInRole);
      m_standInTimer->start();
    }
    m_txtWell->setCurrentIndex(well);
    return;
  }
  const QStringList ids{m_windowWell.wellboreId, m_windowWell.wellId};
  int bore = FindWellbore(m_txtWellbore, ids);
  if (bore < 0) {
    m_txtWellbore->addItem(m_windowWell.wellboreId, ids);
    bore = m_txtWellbore->count() - 1;
    m_txtWellbore->setItemData(bore, true, kStandInRole);
    m_standInTimer->start();
  }
  m_txtWellbore->setCurrentIndex(bore);
}

void TMainForm::ContinueWindowWell() {
  WindowWell& want = m_windowWell;
  if (!want.active)
    return;
  m_txtWell->setEnabled(false);
  m_txtWellbore->setEnabled(false);
  if (m_list && !m_listLate)
    return;  // a list is on its way; this goes on when it came
  // A list asked for before and still on its way past its 5 s: the server
  // is slow, so the boxes show stand-ins at once and the list replaces them
  // when it comes.
  auto fetch = [this](ListKind kind, const QString& wellId) {
    if (m_list)
      return false;
    StartListRequest(kind, wellId, false);
    return true;
  };

  // The well: from the list held, fetched when none is or it lacks the
  // window's well (one added since it came).
  int well = m_txtWell->findData(want.wellId);
  if (well < 0 && HoldsWell(m_WellList, want.wellId)) {
    m_txtWell->clear();
    FillWellCombo();
    well = m_txtWell->findData(want.wellId);
  } else if (well < 0 && m_txtWell->count() == 0 && !m_WellList.empty()) {
    FillWellCombo();
  }
  if (well < 0 && !want.wellsAsked && !want.wellsFailed) {
    want.wellsAsked = true;
    if (fetch(ListKind::Wells, QString()))
      return;
  }
  if (m_txtWell->currentIndex() != well || well < 0) {
    PutWindowWellInBoxes(false);
    // The wellbores shown belonged to the well shown before.
    m_txtWellbore->clear();
  }

  // The wellbore: shown already, from the list held for the well, or
  // fetched (also when the list held lacks it: a sidetrack added since).
  const QStringList ids{want.wellboreId, want.wellId};
  if (FindWellbore(m_txtWellbore, ids) < 0) {
    const auto held = m_wellboreLists.constFind(want.wellId);
    const bool holds = held != m_wellboreLists.constEnd() && HoldsWellbore(*held, want.wellboreId);
    if (!holds && !want.wellboresAsked && !want.wellboresFailed) {
      want.wellboresAsked = true;
      if (fetch(ListKind::Wellbores, want.wellId))
        return;
    }
    if (held != m_wellboreLists.constEnd()) {
      m_WellboreList = *held;
      m_WellboreLastIndex = static_cast<int>(m_WellboreList.size()) - 1;
      FillWellboreCombo();
    }
  }
  PutWindowWellInBoxes(true);

  // A mapping missing here is downloaded on a worker; nothing waits for it.
  for (const int kind : {int(HelperAppManager::LogMapping), int(HelperAppManager::RealtimeMapping)})
    if (!HelperAppManager::CheckExistMapping(kind, want.wellId, want.wellboreId))
      StartMappingDownload(kind, want.wellId, want.wellboreId);
  want.active = false;
  m_txtWell->setEnabled(!m_Playing);
  m_txtWellbore->setEnabled(!m_Playing);
}

void TMainForm::RefreshStandIns() {
  // An activation under way puts names or stand-ins itself.
  if (m_windowWell.active)
    return;
  // Stand-ins not shown (the user picked since) are of no use.
  RemoveStandIns(m_txtWell, true);
  RemoveStandIns(m_txtWellbore, true);
  bool wellStandIn = IsStandIn(m_txtWell, m_txtWell->currentIndex());
  bool boreStandIn = IsStandIn(m_txtWellbore, m_txtWellbore->currentIndex());
  const QStringList boreIds = m_txtWellbore->currentData().toStringList();
  const QString wellId = boreStandIn && boreIds.size() == 2 ? boreIds[1]
                                                            : m_txtWell->currentData().toString();
  bool named = false;
  if (wellStandIn && HoldsWell(m_WellList, wellId)) {
    m_txtWell->clear();
    FillWellCombo();
    m_txtWell->setCurrentIndex(m_txtWell->findData(wellId));
    wellStandIn = false;
    named = true;
  }
  if (boreStandIn && boreIds.size() == 2) {
    const auto held = m_wellboreLists.constFind(boreIds[1]);
    if (held != m_wellboreLists.constEnd() && HoldsWellbore(*held, boreIds[0])) {
      m_WellboreList = *held;
      m_WellboreLastIndex = static_cast<int>(m_WellboreList.size()) - 1;
      FillWellboreCombo();
      m_txtWellbore->setCurrentIndex(FindWellbore(m_txtWellbore, boreIds));
      boreStandIn = false;
      named = true;
    }
  }
  if (named) {
    // A name came: what is still missing is asked for at once.
    m_standInAsked.invalidate();
    m_standInBackoffMs = 1000;
  }
  if (!wellStandIn && !boreStandIn) {
    m_standInTimer->stop();
    return;
  }
  // Asked again on a worker, with no bound of its own but the request's:
  // nothing waits for it. One on its way comes back here when it came.
  if (m_list || (m_standInAsked.isValid() && m_standInAsked.elapsed() < m_standInBackoffMs))
    return;
  if (m_standInAsked.isValid())
    m_standInBackoffMs = std::min(m_standInBackoffMs * 2, 60000);
  m_standInAsked.start();
  StartListRequest(wellStandIn ? ListKind::Wells : ListKind::Wellbores, wellId, true);
}

void TMainForm::PollListRequests() {
  if (m_list) {
    if (m_list->pending.Finished()) {
      const std::unique_ptr<ListRequest> request = std::move(m_list);
      const bool late = m_listLate;
      m_listLate = false;
      // A request whose work failed answers nothing: no list.
      WellListAnswer answer = request->pending.Take().value_or(WellListAnswer{});
      const bool ok = answer.Ok();
      if (!answer.xmlError.empty())
        ErrorLog("MainForm", "SelectWindowWell", answer.xmlError.c_str(), EXmlReplyError::ClassName);
      if (ok && request->kind == ListKind::Wells) {
        // Once the user picked meanwhile, the box is the user's; the list
        // still serves the stand-ins.
        if (m_windowWell.active || late || m_WellList.empty()) {
          ClearWells();
          m_WellList = std::move(answer.wells);
          m_WellLastIndex = static_cast<int>(m_WellList.size()) - 1;
        }
        if (m_windowWell.active) {
          m_txtWell->clear();
          FillWellCombo();
        }
      } else if (ok) {
        m_wellboreLists.insert(request->wellId, std::move(answer.wellbores));
      }
      if (!ok && !late) {
        // No well list: the server is not answering, and the wellbores are
        // not asked for in this activation either.
        m_windowWell.wellboresFailed = true;
        if (request->kind == ListKind::Wells)
          m_windowWell.wellsFailed = true;
      }
      ContinueWindowWell();
      RefreshStandIns();
    } else if (!m_listLate && m_listClock.elapsed() >= m_seams.StepWaitBoundMs) {
      // A look-up the activation needs: the boxes wait 5 s at most, then
      // show stand-ins; the request goes on for them.
      m_listLate = true;
      m_windowWell.wellboresFailed = true;
      if (m_list->kind == ListKind::Wells)
        m_windowWell.wellsFailed = true;
      ContinueWindowWell();
    }
  }
  if (!m_list)
    m_listPoll->stop();
}
