// The main window's saved session state: writing the user's saved screens
// and settings when the window closes, reading them back and reopening the
// screens at start-up, and the resize handler that keeps the full-screen
// hint in step.
#include "viewer/mainwindow/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/BusyCursor.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/mainwindow/SessionState.h"
#include "viewer/screen/MDIScreenForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include <exception>

QList<TMDIForm*> TMainForm::ScreenWindowsActiveFirst() const {
  // The frame's child order: the window in front first, then down the stack.
  QList<TMDIForm*> out;
  const QList<QMdiSubWindow*> stack = m_MDIArea->subWindowList(QMdiArea::StackingOrder);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (TMDIForm* f = ScreenOf(*it))
      out.push_back(f);
  return out;
}

void TMainForm::CloseAllScreens() {
  const QList<TMDIForm*> windows = ScreenWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    CloseScreenWindow(*it);
}

bool TMainForm::FormClose() {
  platform::TBusyCursor busy;
  m_LoadingForm = HelperAppManager::ShowLoadingForm(this);
  bool closeScreens = true;
  // What could not be saved, each with the save helper's reason.
  QStringList unsaved;
  try {
    std::vector<sessionfile::SavedScreen> screens;
    for (TMDIForm* w : ScreenWindowsActiveFirst()) {
      sessionfile::SavedScreen s;
      s.Record = sessionstate::RecordOf(*w);
      s.Alarms = sessionstate::SavedAlarms(w->AlarmList);
      screens.push_back(std::move(s));
    }
    const QString user = UserName();
    QString why;
    const QString screensPath = sessionfile::SavedScreensPath(user);
    if (!sessionfile::WriteSavedScreens(screensPath, user, screens, &why))
      unsaved << QStringLiteral("The open screens and their alarm limits (%1): %2")
                     .arg(screensPath, why);
    sessionfile::Setting_struct set;
    set.RefreshControlsSec = m_session.RefreshControlsSec.load();
    set.RefreshLithologyMin = m_session.RefreshLithologyMin.load();
    set.GraphAutoScrollMin = m_session.GraphAutoScrollMin.load();
    set.PrintShowDateHours = m_session.PrintShowDateHours.load();
    set.AlarmSoundFile = m_AlarmSoundFile;
    set.NotFullScreen = m_FullScreen ? 0 : 1;
    const QString settingsPath = sessionfile::SavedSettingsPath(user);
    if (!sessionfile::WriteSettings(settingsPath, set, &why))
      unsaved << QStringLiteral("The settings (%1): %2").arg(settingsPath, why);
  } catch (const std::exception& e) {
    closeScreens = false;
    HelperAppManager::CloseLoadingForm(m_LoadingForm);
    m_LoadingForm = nullptr;
    LogException(objectName(), "FormClose", e);
    HelperAppManager::ShowCommunicationError();
  }
  // A failed save is told, and the user may stay to make room and exit
  // again. A program told to end does not wait for an answer: the log has
  // the failure.
  if (closeScreens && !unsaved.isEmpty() && !apptermination::Requested()) {
    HelperAppManager::CloseLoadingForm(m_LoadingForm);
    m_LoadingForm = nullptr;
    const QString text = QStringLiteral("The session could not be saved.\n") +
                         unsaved.join(QLatin1Char('\n')) +
                         QStringLiteral("\n\nExit anyway? What could not be saved is lost; the "
                                        "copy saved last time stays as it was.");
    if (platform::GetPrompter().Message(this, QStringLiteral("Morwick"), text,
                                        platform::MsgIcon::Warning,
                                        platform::mbYes | platform::mbNo) != platform::mbYes)
      return false;
  }
  if (closeScreens) {
    CloseAllScreens();
    HelperAppManager::CloseLoadingForm(m_LoadingForm);
    m_LoadingForm = nullptr;
  }
  return true;
}

void TMainForm::LoadUserConfig1(const QString& userName) {
  m_LoadTimer->stop();
  try {
    if (const auto set = sessionfile::ReadSettings(sessionfile::SavedSettingsPath(userName))) {
      m_session.RefreshControlsSec = set->RefreshControlsSec;
      m_session.RefreshLithologyMin = set->RefreshLithologyMin;
      m_session.GraphAutoScrollMin = set->GraphAutoScrollMin;
      m_session.PrintShowDateHours = set->PrintShowDateHours;
      m_FullScreen = set->NotFullScreen != 0;
      m_AlarmSoundFile = set->AlarmSoundFile;
      if (m_AlarmSoundFile.trimmed().size() < 8)
        m_AlarmSoundFile = platform::JoinPath(platform::ProgramFolder(),
                                              QStringLiteral("Warnnig Alarms/danger_warning.mp3"));
      // The player now holds the saved sound: a later settings OK that
      // keeps it must not take it for a new choice.
      if (!m_AlarmSoundUnavailable && m_AlarmSound) {
        m_AlarmSound->Open(m_AlarmSoundFile);
        m_AlarmPlayerFile = m_AlarmSoundFile;
      }
    }
  } catch (const std::exception& e) {
    LogException(objectName(), "TMainForm::LoadUserConfig1", e);
  }

  const auto saved = sessionfile::ReadSavedScreens(sessionfile::SavedScreensPath(userName));
  if (!saved)
    return;
  for (const sessionfile::SavedScreen& s : saved->Screens) {
    // A screen whose file is gone is skipped with its alarms.
    if (!QFileInfo(s.Record.ScreenFilePath).isFile())
      continue;
    ScreenConfig_struct r = s.Record;
    r.HistoryFlag = 0;
    Open_LoadedScreen(r, sessionstate::WindowAlarms(s.Alarms));
  }
  TMDIForm* active = ActiveScreen();
  if (!active)
    return;
  // The last screen opened is in front: the well boxes show its well and
  // wellbore, found by uid, the lists fetched on a worker.
  if (active->WellID.isEmpty())
    return;
  SelectWindowWell(active);
  m_btnSend_Msg->setEnabled(!m_btnSend_Msg->property("noWindowYet").toBool());
  m_btnExportTo->setEnabled(!m_btnExportTo->property("noWindowYet").toBool());
  m_btnRun->setEnabled(true);
}

void TMainForm::FormResize() {
  TMDIForm* active = ActiveScreen();
  if (isMinimized() && active && active->HasTracks && active->Painting()) {
    // A track of the screen in front is in the middle of its paint: the
    // hint follows once the screen window says its paints are done;
    // nothing waits for it here.
    if (!m_hintAfterPaint) {
      m_hintAfterPaint = connect(active, &TMDIForm::PaintsDone, this, [this] {
        disconnect(m_hintAfterPaint);
        m_hintAfterPaint = {};
        SetFullScreenHint();
      });
      active->AskPaintsDone();
    }
    return;
  }
  SetFullScreenHint();
}

void TMainForm::SetFullScreenHint() {
  m_btnFullScreen->setToolTip(m_FullScreen ? QStringLiteral("Normal Screen")
                                           : QStringLiteral("Full Screen"));
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}
