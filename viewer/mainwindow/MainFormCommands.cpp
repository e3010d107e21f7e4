// The main window's remaining toolbar commands: print a graph scroll through
// the print program, edit the current screen in the editor, export by time
// or depth, send a message, settings, the alarm sound's mute and replay,
// help and about.
#include "viewer/mainwindow/MainForm.h"

#include "common/EpicDate.h"
#include "common/ErrorLog.h"
#include "controls/TimeTrack.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/TimeUtil.h"
#include "viewer/dialogs/AboutBox.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/FrmSetting.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/document/PrintJobWriter.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/threads/ExportFileThread.h"
#include "viewer/threads/Launchers.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/SubmitMessage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace {
void LogFailure(const char* method, const std::exception& e) {
  LogException("MainForm", method, e);
}

// The export dialogs and the message window run their request on a worker
// of their own and give it up (abandoned) when the user does; what the work
// needs is copied now.
ExportWorkFn ExportOn(Session& session, const ExportRequest& r) {
  // Only one of the two ranges is filled, chosen by ByDepth; the other keeps the defaults of
  // TExportParams. A depth range has no moment to look an offset up for, so it takes the session's
  // current one.
  TExportParams p;
  p.AsCsv = r.Csv;
  p.ByDepth = r.ByDepth;
  p.WellId = r.WellID;
  p.WellboreID = r.WellboreID;
  p.CurvesText = r.CurveText;
  if (r.ByDepth) {
    p.DepthFrom = r.StartDepth;
    p.DepthEnd = r.EndDepth;
    p.TimeZoneOffset = session.TimeZoneOffset.load();
  } else {
    p.DateFrom = r.StartTime;
    p.DateEnd = r.EndTime;
    // The offset of the chosen moment, not of today (another side of a
    // daylight-saving change).
    p.TimeZoneOffset = platform::TimeZoneOffsetAt(r.StartTime);
  }
  p.Interval = r.Interval;
  // The closure owns the prepared work, so it can outlive the request it was built from. The stop
  // flag arrives only when the worker calls it, and of the result just the reply text is handed
  // back.
  return [work = ExportWork(session, std::move(p))](const std::atomic<bool>* stop) {
    return work(stop).ReplyText;
  };
}
} // namespace

// Call this once, after the toolbar buttons and the bottom panel with its layout exist, since they
// are used without a check. A second call would connect each button again, so one click would run
// its command twice, and would add another help button.
void TMainForm::SetupCommands() {
  m_GraphListPopUpMenu = new QMenu(this);
  m_GraphListPopUpMenu->setObjectName(QStringLiteral("GraphListPopUpMenu"));
  m_btnPrint->setMenu(m_GraphListPopUpMenu);
  // With MenuButtonPopup only the arrow opens the menu by itself; a press on the button proper
  // arrives as clicked, which is why btnPrintClick is connected too. The export button below uses
  // InstantPopup, so any press opens its menu and it needs no click handler.
  m_btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
  connect(m_GraphListPopUpMenu, &QMenu::aboutToShow, this, &TMainForm::GraphListPopUpMenuPopup);
  connect(m_btnPrint, &QToolButton::clicked, this, &TMainForm::btnPrintClick);

  m_Export_PopUpMenu = new QMenu(this);
  m_Export_PopUpMenu->setObjectName(QStringLiteral("Export_PopUpMenu"));
  m_TimeExport_menuItem = m_Export_PopUpMenu->addAction(QStringLiteral("By Time"));
  m_TimeExport_menuItem->setObjectName(QStringLiteral("TimeExport_menuItem"));
  m_DepthExport_menuItem = m_Export_PopUpMenu->addAction(QStringLiteral("By Depth"));
  m_DepthExport_menuItem->setObjectName(QStringLiteral("DepthExport_menuItem"));
  // Both entries share one handler, which tells them apart by the object names set above. Renaming
  // an entry there without changing the handler would make it do nothing.
  for (QAction* item : {m_TimeExport_menuItem, m_DepthExport_menuItem})
    connect(item, &QAction::triggered, this, [this, item] { TimeExport_menuItemClick(item); });
  m_btnExportTo->setMenu(m_Export_PopUpMenu);
  m_btnExportTo->setPopupMode(QToolButton::InstantPopup);

  connect(m_btnSend_Msg, &QToolButton::clicked, this, &TMainForm::btnSend_MsgClick);
  m_btnSetting->setEnabled(true);
  m_btnSetting->setToolTip(QStringLiteral("Settings and Data Access"));
  connect(m_btnSetting, &QToolButton::clicked, this, &TMainForm::btnSettingClick);
  connect(m_btnMuteAlarm, &QToolButton::clicked, this, &TMainForm::btnMuteAlarmClick);
  connect(m_btnEditCurrentScreen, &QToolButton::clicked, this,
          &TMainForm::btnEditCurrentScreenClick);

  m_btnHelpAndDocumentation = new QPushButton(QStringLiteral("Help and Documentation"), m_pnlBottom);
  m_btnHelpAndDocumentation->setObjectName(QStringLiteral("btnHelpAndDocumentation"));
  m_pnlBottom->layout()->addWidget(m_btnHelpAndDocumentation);
  connect(m_btnHelpAndDocumentation, &QPushButton::clicked, this,
          &TMainForm::btnHelpAndDocumentationClick);

  if (m_AlarmSound) {
    // Records which file the player is taken to hold. Later code compares it with m_AlarmSoundFile
    // and reopens the player only when the two differ.
    m_AlarmPlayerFile = m_AlarmSoundFile;
    // Queued: the player reports from inside its own state change.
    m_AlarmSound->OnFinished = [this] {
      QTimer::singleShot(0, this, [this] {
        // The flag has to be set before the call, because Alarm_Sound_mediaNotify returns at once
        // while it is false. With the form as the timer's context, a pending call is dropped if
        // the form is destroyed first.
        m_AlarmPlayEnded = true;
        Alarm_Sound_mediaNotify();
      });
    };
  }
  // These three assignments overwrite whatever m_seams held, so a replacement must be set after
  // SetupCommands. The commands read them only when they run, so a later replacement takes effect
  // at the next use.
  m_seams.QuitApplication = [] { QCoreApplication::exit(0); };
  m_seams.ExportRunner = [this](const ExportRequest& r) { return ExportOn(m_session, r); };
  m_seams.MessageSubmitter = [this](const QString& well, const QString& wellbore,
                                    const QString& stamp, const QString& text) {
    return SubmitMessageWork(m_session, well, wellbore, stamp, text);
  };
}

// ---- print -------------------------------------------------------------------

void TMainForm::GraphListPopUpMenuPopup() {
  // The list is rebuilt at each opening, because the active screen and its graphs may have changed
  // since the last one. Clearing also deletes the old actions, which belong to the menu, and their
  // connections with them. Without an active screen the menu stays empty.
  m_GraphListPopUpMenu->clear();
  TMDIForm* active = ActiveScreen();
  if (!active)
    return;
  for (const TMDIForm::ScrollGraph& g : active->ScrollGraphs) {
    QAction* item = m_GraphListPopUpMenu->addAction(g.ScrollBoxName);
    item->setProperty("Tag", g.GraphScrollId);
    connect(item, &QAction::triggered, this, [this, item] { PrintGraphItemClick(item); });
  }
}

// The menu is filled here first so that its emptiness can be tested before it is shown. Showing it
// fires aboutToShow and fills it once more, which does no harm since each fill starts by clearing.
void TMainForm::btnPrintClick() {
  GraphListPopUpMenuPopup();
  if (m_GraphListPopUpMenu->isEmpty())
    return;
  m_GraphListPopUpMenu->popup(m_btnPrint->mapToGlobal(QPoint(0, m_btnPrint->height())));
}

// Confirms the start time on a history screen, finds the chosen graph's record by its tag, writes
// the print job to a file and starts the print program on that file. With no active screen, or no
// matching graph, it ends silently.
void TMainForm::PrintGraphItemClick(QAction* item) {
  try {
    TMDIForm* active = ActiveScreen();
    if (!active || !item)
      return;
    // The graph scroll the item names; the screen record, whose tag is the
    // screen id, is never taken for it.
    const int tag = item->property("Tag").toInt();
    // The message box below runs an event loop in which the control may be destroyed; a QPointer
    // then turns null instead of dangling. The search stops at the first time graph, and if its
    // control is missing or of another class, track stays null and no question is asked.
    QPointer<const TGraphicControl2> track;
    for (const auto& r : active->ScreenObjects)
      if (r->type == viewer::ObjectType::TimeGraph) {
        track = qobject_cast<const TGraphicControl2*>(r->DisplayControl);
        break;
      }
    // The screen's timers run while the question is read, its auto-scroll
    // among them: a start that moved meanwhile is asked again, so that what
    // is printed is what the box named.
    const QPointer<TMDIForm> screen(active);
    // Example: the first pass reads start 1000 and asks. If the second pass reads 1000 again, the
    // loop ends and printing goes on; if it reads 1060, the box is shown again with 1060. The
    // asked flag is needed because a real start of 0 would equal the initial named and skip the
    // question.
    int64_t named = 0;
    for (bool asked = false; track && active->HistoryScreen;) {
      const int64_t t = HelperAppManager::HistoryPrintStart(*track);
      if (asked && t == named)
        break;
      named = t;
      asked = true;
      const QString text = QStringLiteral("This is a history screen, 24 Hours starts from :") +
                           QString::fromStdString(GetDateFromEpic(t)) +
                           QStringLiteral(" will be printed.");
      // Any answer but OK cancels the print. The two pointers are tested before active is used
      // again, since the screen may have been closed while the box was open.
      if (platform::GetPrompter().Message(this, QStringLiteral("Morwick"), text,
                                          platform::MsgIcon::Question,
                                          platform::mbOK | platform::mbCancel) != platform::mbOK ||
          !screen || !track)
        return;
    }

    // Looked up only after the question, because the result is a bare pointer into the screen's
    // own records and must not be held across the box's event loop.
    const viewer::ScreenObject* graphScroll = nullptr;
    for (const auto& r : active->ScreenObjects)
      if (r->type == viewer::ObjectType::PerformanceGraph && r->DisplayControl &&
          r->DisplayControl->property("Tag").toInt() == tag) {
        graphScroll = r.get();
        break;
      }
    if (!graphScroll)
      return;

    // Well names come from the form's boxes and the hours setting from the session, while mode,
    // start and time zone come from the screen being printed, which has its own.
    HelperAppManager::PrintJobWindow window;
    window.Well = m_txtWell->currentText();
    window.Wellbore = m_txtWellbore->currentText();
    window.PrintShowDateHours = m_session.PrintShowDateHours.load();
    window.HistoryMode = active->HistoryMode;
    window.SearchStartTime = active->StartTime;
    window.TimeZoneOffset = active->TimeZoneOffset;
    window.SearchStartDepth = active->StartDepth;
    // A depth job starts 500 below the bottom of the first column's window.
    if (!graphScroll->Children.empty())
      window.EndDepth = graphScroll->Children.front()->EndDepth;

    const QString path = HelperAppManager::PrintJobFilePath();
    const QString job = HelperAppManager::PrintJobXML(graphScroll, active->HistoryScreen, window);
    QString why;
    // The print program is given nothing but the path, so it is started only once the job is
    // completely written. On failure the user sees the path and the reason, and nothing is
    // launched.
    if (!HelperAppManager::WritePrintJobFile(job, path, &why)) {
      platform::ShowError(this, QStringLiteral("Morwick"),
                          QStringLiteral("Cannot write the print job \"%1\": %2").arg(path, why));
      return;
    }
    m_LastLaunch = launchers::PrintThread(path).Resume();
  } catch (const std::exception& e) {
    LogFailure("PrintGraphItemClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// Opens the active screen's file in the editor and does nothing without an active screen. Unlike
// the other commands, a failure here is only logged and no message is shown.
void TMainForm::btnEditCurrentScreenClick() {
  try {
    if (TMDIForm* active = ActiveScreen())
      m_LastLaunch = launchers::TEditorProcess(active->ScreenFilePath).Resume();
  } catch (const std::exception& e) {
    LogFailure("btnEditCurrentScreenClick", e);
  }
}

// ---- export and message --------------------------------------------------------

void TMainForm::TimeExport_menuItemClick(QObject* sender) {
  // Exceptions are caught inside the handler because Qt does not support letting them pass through
  // its signal delivery and event loop.
  try {
    if (!sender)
      return;
    TExportDialogBase* dialog = nullptr;
    if (sender->objectName() == QLatin1String("TimeExport_menuItem"))
      dialog = frm_ExportTime = new Tfrm_ExportTime(this);
    else if (sender->objectName() == QLatin1String("DepthExport_menuItem"))
      dialog = frm_ExportDepth = new Tfrm_ExportDepth(this);
    else
      return;
    // The export details and the runner must be set before exec, which returns only after the
    // dialog has closed.
    dialog->SetExportInfo(m_StandardValueList, m_txtWell->currentText(),
                          m_txtWellbore->currentText(), m_SelectedWellID, m_SelectedWellboreID,
                          m_session.UserName());
    dialog->Runner = m_seams.ExportRunner;
    dialog->exec();
  } catch (const std::exception& e) {
    LogFailure("TimeExport_menuItemClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::btnSend_MsgClick() {
  try {
    FrmSendMessage = new TFrmSendMessage(this);
    // The message is tied to the well and wellbore selected at the time of the click. As with the
    // export dialogs, everything is set before the blocking exec.
    FrmSendMessage->WellID = m_SelectedWellID;
    FrmSendMessage->WellboreID = m_SelectedWellboreID;
    FrmSendMessage->Submitter = m_seams.MessageSubmitter;
    FrmSendMessage->MainWindow = this;
    FrmSendMessage->exec();
  } catch (const std::exception& e) {
    LogFailure("btnSend_MsgClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// ---- settings ----------------------------------------------------------------

void TMainForm::btnSettingClick() {
  try {
    // A working copy that the dialog edits through c.Values. It must outlive the dialog, and the
    // session keeps its old settings until apply runs.
    TSettingValues values;
    values.RefreshControlsSec = m_session.RefreshControlsSec.load();
    values.RefreshLithologyMin = m_session.RefreshLithologyMin.load();
    values.GraphAutoScrollMin = m_session.GraphAutoScrollMin.load();
    values.PrintShowDateHours = m_session.PrintShowDateHours.load();
    values.AlarmSoundFile = m_AlarmSoundFile;
    // Captures values by reference, so each call copies what the dialog has written by then, not
    // what was there at the start. The alarm sound file is left out; it is taken over only when
    // the dialog is accepted.
    auto apply = [this, &values] {
      m_session.RefreshControlsSec = values.RefreshControlsSec;
      m_session.RefreshLithologyMin = values.RefreshLithologyMin;
      m_session.GraphAutoScrollMin = values.GraphAutoScrollMin;
      m_session.PrintShowDateHours = values.PrintShowDateHours;
    };

    TSettingContext c;
    c.UserName = m_session.UserName();
    c.Values = &values;
    c.WellList = &m_WellList;
    c.WellboreList = &m_WellboreList;
    c.LoadWells = [this] { Load_Wells(); };
    c.LoadWellbores = [this] { Load_Wellbores(QString()); };
    c.CheckConnection = [this](const QString& address) {
      // The new address goes into a local copy of the credentials, so testing it does not change
      // the server the session uses. The result is the status of the reply, 0 when none came, or
      // -1 when the wait was given up.
      SessionCredentials credentials = m_session.Credentials();
      credentials.serverUrl = address;
      TServerClient client(m_session, credentials);
      // A check against another address says nothing of this session's token.
      client.SetMarkExpiredToken(false);
      const QString text = client.BuildRequest(QStringLiteral("LoginRequest.txt"), {});
      // Posted on a worker; the dialog waits with the loading window beside
      // it, as the login does, so that its own buttons stay in sight.
      TPendingAnswer<int> pending("TFrmSetting", [client, text](const std::atomic<bool>* stop) mutable {
        client.SetCancel(stop);
        return client.Post(text).status;
      });
      const HelperAppManager::WaitEnd end = HelperAppManager::WaitBeside(
          WaitOwner(), [&] { return pending.Finished(); }, m_seams.UserWaitBoundMs);
      if (end != HelperAppManager::WaitEnd::Done) {
        pending.GiveUp();
        // Past the bound no status came; given up by the user (or the
        // dialog gone), none is awaited.
        return end == HelperAppManager::WaitEnd::TimedOut ? 0 : -1;
      }
      return pending.Take().value_or(0);
    };
    // Every open screen takes the new rates, not only the newest one.
    c.RefreshIntervalsChanged = [this, apply] {
      // The new rates go into the session before the windows are told to set their timers. This
      // happens while the dialog is still open, and a later cancel does not put the old rates
      // back.
      apply();
      for (TMDIForm* w : ScreenWindows())
        w->ApplyTimerIntervals();
    };
    bool quitting = false;
    c.QuitApplication = [this, &quitting] {
      // Both flags are set before the quit is requested, so code that runs because of it already
      // sees them. The local one also stops the lines after the dialog from storing the settings.
      quitting = true;
      m_QuitWithoutSaving = true;
      if (m_seams.QuitApplication)
        m_seams.QuitApplication();
    };
    // The dialog plays samples on a player of its own.
    std::shared_ptr<AlarmPlayer> sample;
    // The player is made at the first sample and reused for later ones. When alarm sound is
    // unavailable, PlaySample is left unset.
    if (!m_AlarmSoundUnavailable)
      c.PlaySample = [&sample](const QString& path) {
        if (!sample)
          sample = CreateAlarmPlayer();
        if (sample && sample->Open(path))
          sample->PlayAudible();
      };

    bool accepted = false;
    {
      // The inner block destroys the dialog, and with it the callbacks that refer to these locals,
      // before the sample player is released.
      TFrmSetting dialog(std::move(c), this);
      accepted = dialog.exec() == QDialog::Accepted;
    }
    sample.reset();
    if (quitting || !accepted)
      return;
    apply();
    m_AlarmSoundFile = values.AlarmSoundFile;

    // Another sound chosen while an alarm sounds: switch to it at once.
    if (!m_AlarmSoundUnavailable && m_AlarmSound && m_AlarmPlayerFile != m_AlarmSoundFile &&
        AnyAlarmActive() && (m_AlarmPlayEnded || m_AlarmSound->IsPlaying()) && !m_AlarmMuted) {
      // The old sound is stopped first, then the new name is recorded and the file opened, so the
      // later comparison in Alarm_Sound_mediaNotify finds no difference and does not open it a
      // second time.
      m_AlarmSound->Stop();
      m_AlarmPlayerFile = m_AlarmSoundFile;
      if (m_AlarmSound->Open(m_AlarmSoundFile))
        m_AlarmSound->PlayAudible();
    }
  } catch (const std::exception& e) {
    LogFailure("btnSettingClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// ---- alarm sound ---------------------------------------------------------------

bool TMainForm::AnyAlarmActive() const {
  // One screen in alarm is enough, whether or not it is the active one.
  for (TMDIForm* w : ScreenWindows())
    if (w->AlarmActive)
      return true;
  return false;
}

// Keeps the sound repeating while an alarm lasts: the end of a play sets m_AlarmPlayEnded, this
// call starts the next play and clears the flag, and so on. When the last alarm has cleared, the
// current play runs out and is not followed by another.
void TMainForm::Alarm_Sound_mediaNotify() {
  try {
    if (!m_AlarmSound || m_AlarmSoundUnavailable || !AnyAlarmActive() || !m_AlarmPlayEnded ||
        m_AlarmMuted)
      return;
    // A sound chosen since the last play is picked up here, at the next replay.
    if (m_AlarmPlayerFile != m_AlarmSoundFile) {
      m_AlarmPlayerFile = m_AlarmSoundFile;
      if (!m_AlarmSound->Open(m_AlarmSoundFile))
        return;
    }
    // The flag is cleared only if playing really began; otherwise it stays set, so a later call
    // can try again.
    if (m_AlarmSound->PlayAudible())
      m_AlarmPlayEnded = false;
  } catch (const std::exception& e) {
    LogFailure("Alarm_Sound_mediaNotify", e);
  }
}

void TMainForm::btnMuteAlarmClick() {
  m_AlarmMuted = !m_AlarmMuted;
  // The member decides the state and the button is made to follow it, whatever the click did to
  // its own check mark.
  m_btnMuteAlarm->setChecked(m_AlarmMuted);
  if (m_AlarmMuted) {
    m_btnMuteAlarm->setProperty("ImageIndex", 11);
    m_btnMuteAlarm->setText(QStringLiteral("Unmute"));
    m_btnMuteAlarm->setToolTip(QStringLiteral("Unmute alarm sound"));
    // Muting cuts off a sound in progress. Unmuting starts nothing itself; it only lets a later
    // Alarm_Sound_mediaNotify get past its mute test.
    if (m_AlarmSound && m_AlarmSound->IsPlaying())
      m_AlarmSound->Stop();
    m_AlarmPlayEnded = false;
  } else {
    m_btnMuteAlarm->setProperty("ImageIndex", 10);
    m_btnMuteAlarm->setText(QStringLiteral("Mute"));
    m_btnMuteAlarm->setToolTip(QStringLiteral("Mute alarm sound"));
  }
}

// ---- help and about ------------------------------------------------------------

void TMainForm::btnHelpAndDocumentationClick() {
  platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                  QStringLiteral("Morwick help file is not installed."),
                                  platform::MsgIcon::Information, platform::mbOK);
}

void TMainForm::btnAboutClick() {
  // The box can live on the stack because exec returns only once it has been closed.
  TAboutBox box(this);
  box.exec();
}
