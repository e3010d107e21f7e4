// The main window's history search: by date on a screen whose first graph
// is a time track, by depth when it is a depth track or lithology column;
// the history window of a search, and the way back online.
#include "viewer/mainwindow/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/BusyCursor.h"
#include "viewer/dialogs/FrmSearch.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/mainwindow/SessionState.h"
#include "viewer/screen/MDIScreenForm.h"

#include <QComboBox>
#include <QToolButton>

#include <cmath>
#include <exception>

void TMainForm::btnSearchClick() {
  try {
    TMDIForm* active = ActiveScreen();
    if (!active) {
      m_btnBackOnline->setEnabled(true);
      return;
    }
    // Opened and not run yet, the screen has no well of its own: it is
    // searched on the well chosen in the boxes (its depth asked of it).
    active->TakeWellIfNone(m_SelectedWellID, m_SelectedWellboreID);
    m_SelectedWellID = active->WellID;
    m_SelectedWellboreID = active->WellboreID;
    using namespace viewer::ObjectType;
    viewer::ScreenObject* first = nullptr;
    for (const auto& r : active->ScreenObjects)
      if (r->type == TimeGraph || r->type == DepthGraph || r->type == Lithology) {
        first = r.get();
        break;
      }
    if (first && first->type == TimeGraph) {
      frmSearchData = new TfrmSearchData(this);
      frmSearchData->exec();
      const bool cancelled = frmSearchData->Cancelled;
      const QDate date = frmSearchData->SearchDate;
      const QTime time = frmSearchData->SearchTime;
      delete frmSearchData;
      frmSearchData = nullptr;
      if (!cancelled) {
        if (active->HistoryScreen) {
          // A history screen stays: its time tracks restart at the chosen
          // moment of their own (wall-clock) time base.
          active->RestartTimeTracksAt(searchtime::WallClock(date, time));
        } else {
          if (active->HasTracks)
            m_btnPrint->setEnabled(true);
          ScreenConfig_struct r = sessionstate::RecordOf(*active);
          r.StartTime = searchtime::LocalToUtc(date, time);
          r.Playing = 1;
          std::vector<Alarm_struct> alarms = active->AlarmList;  // a copy for the new window
          CloseScreenWindow(active);
          OpenSearchScreen(r, std::move(alarms));
        }
      }
    } else if (first) {
      frmSearchDepth = new TfrmSearchDepth(this);
      const float last = active->getLastDepth_ByStandardValue(first);
      frmSearchDepth->SetMaxDepth(static_cast<int>(std::trunc(last + 0.5f)));
      frmSearchDepth->exec();
      const bool cancelled = frmSearchDepth->Cancelled;
      const int depth = frmSearchDepth->SearchDepth;
      delete frmSearchDepth;
      frmSearchDepth = nullptr;
      if (!cancelled) {
        if (active->HistoryScreen) {
          // Depth tracks and lithology columns both start at the chosen depth.
          active->RestartDepthWindowsAt(depth);
        } else {
          if (active->HasTracks)
            m_btnPrint->setEnabled(true);
          // Time tracks of the search window start where the window's own
          // history starts.
          ScreenConfig_struct r = sessionstate::RecordOf(*active);
          r.StartDepth = depth;
          r.Playing = 1;
          std::vector<Alarm_struct> alarms = active->AlarmList;
          CloseScreenWindow(active);
          OpenSearchScreen(r, std::move(alarms));
        }
      }
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "SearchDateorDepthMethod", e);
    HelperAppManager::ShowCommunicationError();
  }
  m_btnBackOnline->setEnabled(true);
}

void TMainForm::OpenSearchScreen(const ScreenConfig_struct& r, std::vector<Alarm_struct> alarms) {
  try {
    // Depth windows ask for the well's latest depth.
    TMDIForm* w = CreateRecordWindow(r, std::move(alarms), true, r.StartTime, r.StartDepth, false);
    m_ScreenCounter += 1;
    m_Playing = false;
    m_txtWell->setEnabled(false);
    m_txtWellbore->setEnabled(false);
    SetRunPicture(false);
    w->PlayButtonRun(r.WellID, r.WellboreID);
    // The new window's activation greyed Print before its tracks were
    // built: a screen with tracks can be printed.
    m_btnPrint->setEnabled(w->HasTracks);
    FocusScreen(w);
    m_btnEditCurrentScreen->setEnabled(true);
    m_btnRefreshCurrentScreen->setEnabled(true);
  } catch (const std::exception& e) {
    LogException(objectName(), "TMainForm::OpenSearchScreen", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::btnBackOnlineClick() {
  platform::TBusyCursor busy;
  try {
    TMDIForm* active = ActiveScreen();
    if (!active)
      return;
    ScreenConfig_struct r = sessionstate::RecordOf(*active);
    r.HistoryFlag = 0;
    r.Playing = 1;
    std::vector<Alarm_struct> alarms = active->TakeAlarmList();
    CloseScreenWindow(active);
    m_BackOnline = true;
    Open_LoadedScreen(r, std::move(alarms));
    m_BackOnline = false;
    // Live again: nothing to come back from.
    m_btnBackOnline->setEnabled(false);
  } catch (const std::exception& e) {
    m_BackOnline = false;
    LogException(objectName(), "back to online", e);
    HelperAppManager::ShowCommunicationError();
  }
}
