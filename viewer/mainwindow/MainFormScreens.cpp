// The main window's side of the screen windows: opening a screen file,
// Run/Pause, refreshing the current screen and reopening a screen from a
// record; and the host through which screen windows reach the main window.
#include "viewer/mainwindow/MainForm.h"

#include "common/ErrorLog.h"
#include "platform/BusyCursor.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/TimeUtil.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/mainwindow/ScreenCommandHost.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHash>
#include <QProgressBar>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QDateTime>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <ctime>
#include <optional>

namespace {

class MainScreenHost : public screen::ScreenHost {
public:
  explicit MainScreenHost(TMainForm* main) : m(main) {}
  int RefreshControlsSec() const override { return m->RefreshControlsSec().load(); }
  int RefreshLithologyMin() const override { return m->RefreshLithologyMin().load(); }
  int GraphAutoScrollMin() const override { return m->GraphAutoScrollMin().load(); }
  QString RequestTemplatePath(const QString& fileName) const override {
    return m->XMLRequestsPath().isEmpty() ? ScreenHost::RequestTemplatePath(fileName)
                                        : platform::JoinPath(m->XMLRequestsPath(), fileName);
  }
  QString SelectedWellID() const override { return m->SelectedWellID(); }
  QString SelectedWellboreID() const override { return m->SelectedWellboreID(); }
  QString WellBoxText() const override { return m->txtWell()->currentText(); }
  void HideSwitchPanel() override { m->HideSwitchStrip(); }
  void StartToolBarTimer() override { m->ToolBarTimer()->start(); }
  void StopToolBarTimer() override { m->ToolBarTimer()->stop(); }
  void ShowCommunicationError() override { HelperAppManager::ShowCommunicationError(); }
  void SessionRefused(bool refused) override {
    // Once per refusal, not once a pass; queued, out of the refresh that
    // noticed it.
    if (refused && !m_refusalTold)
      QTimer::singleShot(0, m, [] {
        platform::GetPrompter().Message(
            nullptr, QStringLiteral("Morwick"),
            // What the program does from here on: the message requests
            // stop for the session, the value requests go on and show
            // their age while refused.
            QStringLiteral("The data server refused the session.\n"
                           "Messages are no longer fetched or sent in this session; exit the "
                           "viewer and log in again to have them back.\n"
                           "The values go on: while the server refuses them, each screen's title "
                           "shows \" - no data since \" and the time of its last data."),
            platform::MsgIcon::Warning, platform::mbOK);
      });
    m_refusalTold = refused;
  }
  Session* session() const override { return &m->session(); }
  void ShowHistoryProgress(float percent, const QString& status) override {
    // The bottom panel's own bar and percentage, the ones the switch strip
    // and the last close also set and hide.
    QLabel* line = m->lblHistoryScreenStatus();
    QProgressBar* bar = m->History_ScreenProgessBar();
    QLabel* shown = m->LblPercentage();
    bar->setVisible(percent >= 0);
    shown->setVisible(percent >= 0);
    if (percent >= 0) {
      bar->setValue(static_cast<int>(percent));
      shown->setText(QString::asprintf("%.2f %%", static_cast<double>(percent)));
    }
    line->setText(status);
    line->setVisible(!status.isEmpty());
    line->repaint();
  }
  void ShowLoading(TMDIForm* w) override {
    if (m_loading.contains(w))
      return;
    TFrmLoading* form = HelperAppManager::ShowLoadingForm(w);
    m_loading.insert(w, form);
    m->setEnabled(false);
    // The disabled main window disables the form it holds; its Cancel
    // stays live for the whole download.
    form->setEnabled(true);
    form->SetCancellable(true);
  }
  bool LoadingCancelled(TMDIForm* w) const override {
    const TFrmLoading* form = m_loading.value(w, nullptr);
    return form && form->Cancelled();
  }
  void CloseLoading(TMDIForm* w) override {
    if (!m_loading.contains(w))
      return;
    HelperAppManager::CloseLoadingForm(m_loading.take(w));
    if (m_loading.isEmpty())
      m->setEnabled(true);
  }
  LookUpEnd WaitForLookUp(TMDIForm* w, const std::function<bool()>& done, int boundMs) override {
    // Over the screen's own loading window when its download shows one.
    switch (HelperAppManager::WaitWithLoading(w, m_loading.value(w, nullptr), done, boundMs)) {
      case HelperAppManager::WaitEnd::Done: return LookUpEnd::Done;
      case HelperAppManager::WaitEnd::Cancelled: return LookUpEnd::Cancelled;
      case HelperAppManager::WaitEnd::TimedOut: return LookUpEnd::TimedOut;
      case HelperAppManager::WaitEnd::OwnerGone: return LookUpEnd::WindowGone;
    }
    return LookUpEnd::TimedOut;
  }
  void EnableBackOnline() override {
    m->btnBackOnline()->setEnabled(true);
    m->btnRun()->setEnabled(true);
  }
  void ShowWarning(const QString& text) override {
    platform::GetPrompter().Message(nullptr, QStringLiteral("Morwick"), text, platform::MsgIcon::Warning,
                                    platform::mbOK);
  }
  int OtherScreenWindows(const TMDIForm* w) const override {
    int n = 0;
    for (TMDIForm* f : m->ScreenWindows())
      n += f != w;
    return n;
  }
  bool AlarmSoundUnavailable() const override {
    return m->AlarmSoundUnavailable() || !m->AlarmSound();
  }
  bool AlarmMuted() const override { return m->AlarmMuted(); }
  bool AlarmPlaying() const override { return m->AlarmSound() && m->AlarmSound()->IsPlaying(); }
  void PlayAlarm() override {
    if (AlarmPlayer* p = m->AlarmSound())
      p->PlayAudible();
  }
  QLabel* TopPanelLabel(const QString& name) const override {
    if (name == QLatin1String("txtOperation"))
      return m->txtOperation();
    if (name == QLatin1String("txtDepth"))
      return m->txtDepth();
    if (name == QLatin1String("txtTVDDepth"))
      return m->txtTVDDepth();
    if (name == QLatin1String("txtBitDepth"))
      return m->txtBitDepth();
    if (name == QLatin1String("txtTime"))
      return m->txtTime();
    return nullptr;
  }

private:
  TMainForm* m;
  QHash<TMDIForm*, TFrmLoading*> m_loading;
  bool m_refusalTold = false;
};

bool NotBlank(const QString& s) { return !s.trimmed().isEmpty(); }

// The close box and the system menu of a screen's sub-window: the close
// goes through the main window's close path instead of the frame's own.
class ScreenCloseFilter : public QObject {
public:
  ScreenCloseFilter(TMainForm* main, TMDIForm* form) : QObject(form), m(main), w(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close || !w || w->property("closing").toBool())
      return QObject::eventFilter(watched, event);
    event->ignore();
    const int tag = w->ScreenId;
    QPointer<TMainForm> main(m);
    // Queued: the sub-window is deleted on that path.
    QTimer::singleShot(0, m, [main, tag] {
      if (main)
        main->CloseMenuItemClick(tag);
    });
    return true;
  }

private:
  TMainForm* m;
  QPointer<TMDIForm> w;
};

// Run button: the play picture while the active screen does not run.
void RunPicture(QToolButton* b, bool running) {
  const QString file = running ? QStringLiteral("Icons/Pause2.bmp") : QStringLiteral("Icons/play2.bmp");
  b->setIcon(QIcon(platform::JoinPath(platform::ProgramFolder(), file)));
  b->setText(running ? QStringLiteral("Pause") : QStringLiteral("Run"));
  b->setProperty("runPicture", running ? QStringLiteral("Pause2.bmp") : QStringLiteral("play2.bmp"));
}
} // namespace

void TMainForm::SetRunPicture(bool running) { RunPicture(m_btnRun, running); }

void TMainForm::SetupScreenCommands() {
  m_screenHost = std::make_unique<MainScreenHost>(this);
  screen::SetHost(m_screenHost.get());
  InstallScreenCommandHost(this);
  m_ToolBarTimer = new QTimer(this);
  m_ToolBarTimer->setObjectName(QStringLiteral("ToolBarTimer"));
  m_ToolBarTimer->setInterval(3000);
  connect(m_ToolBarTimer, &QTimer::timeout, this, &TMainForm::ToolBarTimerTimer);
  m_btnOpen->setEnabled(true);
  m_btnRun->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  RunPicture(m_btnRun, false);
  connect(m_btnOpen, &QToolButton::clicked, this, &TMainForm::btnOpenClick);
  connect(m_btnRun, &QToolButton::clicked, this, &TMainForm::btnRunClick);
  connect(m_btnRefreshCurrentScreen, &QToolButton::clicked, this,
          &TMainForm::btnRefreshCurrentScreenClick);
  m_MDIArea->setViewMode(QMdiArea::SubWindowView);
  m_txtWell->installEventFilter(this);
  m_txtWellbore->installEventFilter(this);
  // However a screen comes to the front (a click, Ctrl+Tab, a tile, a
  // close), the toolbar shows its state.
  connect(m_MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (m_closingScreen)
      return;
    // The frame activates its window again when the main window itself
    // comes back (from the file dialog, a message, another program): the
    // same screen is no activation, and the boxes keep what the user chose
    // meanwhile.
    if (TMDIForm* w = ScreenOf(sub); w && w != m_shownScreen)
      ShowScreenState(w, true);
  });
}

TMDIForm* TMainForm::ScreenOf(QMdiSubWindow* sub) {
  if (!sub)
    return nullptr;
  if (auto* f = qobject_cast<TMDIForm*>(sub->widget()))
    return f;
  if (auto* scroll = qobject_cast<QScrollArea*>(sub->widget()))
    return qobject_cast<TMDIForm*>(scroll->widget());
  return nullptr;
}

void TMainForm::ShowScreenState(TMDIForm* w, bool activated) {
  if (!w) {
    m_shownScreen = nullptr;
    ResetWithoutScreens();
    return;
  }
  if (activated)
    m_shownScreen = w;
  // What the boxes show decides, not the last choice: a well picked without
  // its wellbore, or a stand-in for a name, is not the window's well.
  if (activated && !w->WellUid().isEmpty() && !BoxesShowWindowWell(w))
    SelectWindowWell(w);
  // A screen whose Run waits for its depth runs as far as the toolbar goes.
  m_Playing = w->PlayingFlag || w->StartPending();
  // Boxes waiting for a list stay disabled until it came.
  m_txtWell->setEnabled(!m_Playing && !m_windowWell.active);
  m_txtWellbore->setEnabled(!m_Playing && !m_windowWell.active);
  SetRunPicture(m_Playing);
  m_btnBackOnline->setEnabled(w->HistoryMode);
  // A screen that runs (or starts to) can be printed when it has tracks;
  // one that stops keeps Print as it was unless it just came to the front.
  if (activated || m_Playing)
    m_btnPrint->setEnabled(m_Playing && w->HasTracks);
  const bool downloading = w->HistoryScreen && w->HistoryDownloadRunning();
  if (downloading) {
    m_History_ScreenProgessBar->setValue(static_cast<int>(w->DownloadProgress));
    m_LblPercentage->setText(QString::asprintf("%.2f", static_cast<double>(w->DownloadProgress)) +
                             QStringLiteral(" %"));
  }
  if (m_Playing || !w->HistoryDownloadRunning()) {
    m_History_ScreenProgessBar->setVisible(downloading);
    m_LblPercentage->setVisible(downloading);
    if (!w->HistoryDownloadRunning())
      m_lblHistoryScreenStatus->setVisible(false);
  }
}

void TMainForm::ResetWithoutScreens() {
  // No window left to follow: a list still on its way fills its box only.
  m_windowWell.active = false;
  for (QToolButton* b : {m_btnSearch, m_btnPrint, m_btnSend_Msg, m_btnExportTo, m_btnRun,
                         m_btnEditCurrentScreen, m_btnRefreshCurrentScreen, m_btnBackOnline})
    b->setEnabled(false);
  m_txtWell->setEnabled(true);
  m_txtWellbore->setEnabled(true);
  m_txtWellbore->setCurrentIndex(-1);
  m_txtWell->setCurrentIndex(-1);
  m_lblHistoryScreenStatus->hide();
  m_LblPercentage->hide();
  m_History_ScreenProgessBar->hide();
  m_Playing = false;
  SetRunPicture(false);
  for (QLabel* l : {m_txtBitDepth, m_txtDepth, m_txtTVDDepth})
    l->setText(QStringLiteral("0.0 ft"));
  m_txtOperation->setText(QStringLiteral("-"));
  m_txtTime->setText(
      QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yy hh:mm:ss ap")));
}

QList<TMDIForm*> TMainForm::ScreenWindows() const {
  QList<TMDIForm*> out;
  for (QMdiSubWindow* s : m_MDIArea->subWindowList())
    if (TMDIForm* f = ScreenOf(s))
      out.push_back(f);
  return out;
}

TMDIForm* TMainForm::ActiveScreen() const {
  if (TMDIForm* f = ScreenOf(m_MDIArea->activeSubWindow()))
    return f;
  // No window has the focus (another program is in front): the frame's
  // newest one is still the current screen.
  const QList<QMdiSubWindow*> list = m_MDIArea->subWindowList(QMdiArea::ActivationHistoryOrder);
  if (!list.isEmpty())
    return ScreenOf(list.back());
  return nullptr;
}

int64_t TMainForm::CurrentStartTime() const {
  // Whole ten minutes of the local clock (a zone may be 45 minutes off
  // UTC), given back as UTC.
  const int64_t utc = m_seams.UtcClock ? m_seams.UtcClock() : platform::UtcNow();
  const int offset = platform::TimeZoneOffsetAt(utc);
  int64_t local = utc + offset;
  local -= local % 60;
  const int minutes = static_cast<int>((local / 60) % 60);
  local -= static_cast<int64_t>(minutes - HelperAppManager::RoundUpDown_Ten(minutes)) * 60;
  return local - offset;
}

TMDIForm* TMainForm::CreateScreenWindow(const QString& path) {
  auto* form = new TMDIForm(nullptr, path, m_ScreenCounter);
  // The screen is laid out for the size it opens at; a smaller frame later
  // shows scroll bars instead of cutting it off.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ScreenScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(form);
  QMdiSubWindow* sub = m_MDIArea->addSubWindow(scroll);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->installEventFilter(new ScreenCloseFilter(this, form));
  connect(form, &TMDIForm::RunStateChanged, this, [this, form] {
    if (form == ActiveScreen())
      ShowScreenState(form, false);
  });
  sub->setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                      Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  MDIForm = form;
  form->FormCreate();
  // The frame restores the window it leaves when another maximised one
  // comes to the front: restored, it still fills the frame.
  sub->resize(m_MDIArea->viewport()->size());
  // Built at the size it is shown at: the screen scales to the frame.
  sub->showMaximized();
  // Let the frame settle (a maximised child changes the frame's chrome)
  // before the screen takes its scale from the window's size.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return form;
}

TMDIForm* TMainForm::CreateRecordWindow(const ScreenConfig_struct& r,
                                        std::vector<Alarm_struct> alarms, bool historyMode,
                                        int64_t startTime, int32_t startDepth,
                                        bool skipLastDepthLookup) {
  TMDIForm* w = CreateScreenWindow(r.ScreenFilePath);
  ScreenRecordOpen open;
  open.WellID = r.WellID;
  open.WellboreID = r.WellboreID;
  open.Alarms = std::move(alarms);
  open.HistoryMode = historyMode;
  open.StartTime = startTime;
  open.StartDepth = startDepth;
  open.SkipLastDepthLookup = skipLastDepthLookup;
  w->OpenFromRecord(std::move(open));
  return w;
}

void TMainForm::CloseScreenWindow(TMDIForm* window) {
  if (!window)
    return;
  if (window->InOwnMethod()) {
    // One of its methods let events run and is still under way: the window
    // goes once that method returned.
    QPointer<TMainForm> self(this);
    QPointer<TMDIForm> w(window);
    window->AfterOwnMethod([self, w] {
      if (self && w)
        self->CloseScreenWindow(w);
    });
    return;
  }
  QMdiSubWindow* sub = window->SubWindow();
  // The frame activates another window as this one goes: the caller says
  // what the main window shows next.
  const bool wasClosing = m_closingScreen;
  m_closingScreen = true;
  window->setProperty("closing", true);
  window->FormDestroy();
  if (sub) {
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->close();
    m_MDIArea->removeSubWindow(sub);
    delete sub;
  } else {
    delete window;
  }
  m_closingScreen = wasClosing;
}

void TMainForm::btnOpenClick() {
  const QString path = platform::GetPrompter().OpenFileName(
      this, QStringLiteral("Open"),
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Screens")),
      QStringLiteral("XML files (*.xml *.XML)"));
  if (!path.isEmpty()) {
    platform::TBusyCursor busy;
    // The status line goes first: the frame keeps the height the screen
    // is scaled to.
    m_lblHistoryScreenStatus->hide();
    m_History_ScreenProgessBar->hide();
    m_LblPercentage->hide();
    TMDIForm* form = CreateScreenWindow(path);
    m_btnBackOnline->setEnabled(false);
    form->OpenFromFile(CurrentStartTime());
    m_ScreenCounter += 1;
    m_btnEditCurrentScreen->setEnabled(true);
    m_btnRefreshCurrentScreen->setEnabled(true);
    m_txtWell->setEnabled(true);
    m_txtWellbore->setEnabled(true);
    if (!m_btnRun->isEnabled() && NotBlank(m_txtWell->currentText()) &&
        NotBlank(m_txtWellbore->currentText())) {
      m_btnRun->setEnabled(true);
      for (const auto& r : form->ScreenObjects)
        if (r->type == viewer::ObjectType::TimeGraph || r->type == viewer::ObjectType::DepthGraph ||
            r->type == viewer::ObjectType::Lithology) {
          m_btnSearch->setEnabled(true);
          break;
        }
    }
    RunPicture(m_btnRun, false);
    m_Playing = false;
    FocusScreen(form);
  }
  HideSwitchStrip();
}

void TMainForm::FocusScreen(TMDIForm* w) {
  // The screen area takes the keys (Ctrl+Tab among the screens) at once,
  // not only after a click into it.
  if (w && w->SubWindow() && w->SubWindow()->widget())
    w->SubWindow()->widget()->setFocus(Qt::OtherFocusReason);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The frame switches its windows on keys that reach a widget inside it:
  // after a pick the keys are in a well box, which keeps them for its own
  // use (Down picks the next well), so Ctrl+Tab is handed to the screen.
  if (event->type() != QEvent::KeyPress || (watched != m_txtWell && watched != m_txtWellbore))
    return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (!(key->modifiers() & Qt::ControlModifier) ||
      (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
    return QMainWindow::eventFilter(watched, event);
  FocusScreen(m_shownScreen ? m_shownScreen.data() : ScreenOf(m_MDIArea->activeSubWindow()));
  QWidget* to = QApplication::focusWidget();
  if (!to || !m_MDIArea->isAncestorOf(to))
    return QMainWindow::eventFilter(watched, event);
  QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                  key->count());
  QCoreApplication::sendEvent(to, &again);
  return true;
}

bool TMainForm::event(QEvent* event) {
  // A modal dialog or message went: the keys come back to the screen.
  if (event->type() == QEvent::WindowUnblocked)
    QTimer::singleShot(0, this, [self = QPointer<TMainForm>(this)] {
      if (self)
        self->FocusScreenIfLost();
    });
  return QMainWindow::event(event);
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The window enabled again (the loading window went) or back in front.
  // Queued: the window system gives the focus back after the change.
  if ((event->type() == QEvent::ActivationChange && isActiveWindow()) ||
      (event->type() == QEvent::EnabledChange && isEnabled()))
    QTimer::singleShot(0, this, [self = QPointer<TMainForm>(this)] {
      if (self)
        self->FocusScreenIfLost();
    });
}

void TMainForm::FocusScreenIfLost() {
  if (!isVisible() || isMinimized() || !isEnabled() || QApplication::activeModalWidget() ||
      ScreenWindows().isEmpty())
    return;
  // The window that went left no window of the program with the keys (a
  // window system without a window manager gives them to nobody): the
  // main window takes them, its screen area with them.
  if (!QGuiApplication::focusWindow())
    activateWindow();
  QWidget* f = focusWidget();
  if (f && m_MDIArea->isAncestorOf(f))
    return;
  // The screen the toolbar shows: focusing another would bring it to the
  // front behind the user's back.
  FocusScreen(m_shownScreen ? m_shownScreen.data() : ScreenOf(m_MDIArea->activeSubWindow()));
}

void TMainForm::btnRunClick() {
  platform::TBusyCursor busy;
  try {
    TMDIForm* active = ActiveScreen();
    if (!active)
      return;
    // A running screen is paused whatever the boxes show; Run needs a well
    // and a wellbore in them.
    if (!m_Playing && (!NotBlank(m_txtWell->currentText()) || !NotBlank(m_txtWellbore->currentText())))
      return;
    m_Playing = !m_Playing;
    if (!m_Playing) {
      m_txtWell->setEnabled(true);
      m_txtWellbore->setEnabled(true);
      RunPicture(m_btnRun, false);
      active->PauseButton();
    } else if (!m_SelectionChanged) {
      m_txtWell->setEnabled(false);
      m_txtWellbore->setEnabled(false);
      RunPicture(m_btnRun, true);
      if (active->HasTracks)
        m_btnPrint->setEnabled(true);
      // A paused window is only resumed; any other starts afresh.
      if (active->RunState() != ScreenRunState::Paused) {
        active->SetScreenStartIndex();
        active->RunAfresh(CurrentStartTime(), m_SelectedWellID, m_SelectedWellboreID);
      } else {
        active->PlayButtonRun(m_SelectedWellID, m_SelectedWellboreID);
      }
      m_btnBackOnline->setEnabled(false);
    } else {
      ScreenConfig_struct r;
      r.ScreenFilePath = active->ScreenFilePath;
      r.Caption = active->ScreenCaption();
      r.WellID = m_SelectedWellID;
      r.WellboreID = m_SelectedWellboreID;
      r.ScreenId = active->ScreenId;
      r.HistoryFlag = active->HistoryMode ? 1 : 0;
      r.StartTime = active->StartTime;
      r.StartDepth = active->StartDepth;
      r.Playing = 1;
      std::vector<Alarm_struct> alarms = active->TakeAlarmList();
      CloseScreenWindow(active);
      m_ReopeningScreen = true;
      Open_LoadedScreen(r, std::move(alarms));
      m_ReopeningScreen = false;
      m_btnBackOnline->setEnabled(false);
    }
    m_SelectionChanged = false;
    FocusScreen(ActiveScreen());
  } catch (const std::exception& e) {
    LogException(objectName(), QString(), e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::btnRefreshCurrentScreenClick() {
  TMDIForm* active = ActiveScreen();
  if (!active)
    return;
  platform::TBusyCursor busy;
  ScreenConfig_struct r;
  r.ScreenFilePath = active->ScreenFilePath;
  r.Caption = active->ScreenCaption();
  r.WellID = active->WellID;
  r.WellboreID = active->WellboreID;
  r.ScreenId = active->ScreenId;
  r.HistoryFlag = 0;
  r.StartTime = active->StartTime;
  r.StartDepth = active->StartDepth;
  r.Playing = active->PlayingFlag ? 1 : 0;
  if (active->HasDepthTracks && !active->HistoryScreen && !active->HistoryMode)
    r.StartDepth = static_cast<int32_t>(std::trunc(active->LastMeasuredDepth - 500.0f));
  std::vector<Alarm_struct> alarms = active->TakeAlarmList();
  const int64_t lastGood = active->LastGoodData();
  CloseScreenWindow(active);
  m_ReopeningScreen = true;
  Open_LoadedScreen(r, std::move(alarms));
  m_ReopeningScreen = false;
  if (TMDIForm* w = ActiveScreen())
    w->TakeLastGoodData(lastGood);
}

void TMainForm::Open_LoadedScreen(const ScreenConfig_struct& r, std::vector<Alarm_struct> alarms) {
  try {
    TMDIForm* w = CreateRecordWindow(r, std::move(alarms), r.HistoryFlag == 1,
                                     r.HistoryFlag == 1 ? r.StartTime : CurrentStartTime(),
                                     r.StartDepth, true);
    if (m_ScreenCounter == 0) {
      // The first screen of the run takes a fresh well list: the one held
      // goes, and the next look-up (the boxes following the window in
      // front, or the drop-down) fetches it on a worker.
      m_txtWell->clear();
      ClearWells();
      ClearWellbores();
      m_wellboreLists.clear();
    }
    m_ScreenCounter += 1;
    if (r.Playing == 1) {
      if (m_ReopeningScreen || m_BackOnline) {
        if (w->HasTracks) {
          // The record's own well and wellbore, not the main window's choice.
          w->SetScreenStartIndex(r.WellID, r.WellboreID);
          w->Rebuild(w->HistoryScreen ? std::optional<int64_t>(CurrentStartTime()) : std::nullopt);
        }
        m_Playing = true;
        m_txtWell->setEnabled(false);
        m_txtWellbore->setEnabled(false);
        RunPicture(m_btnRun, true);
        w->PlayButtonRun(r.WellID, r.WellboreID);
        // Running again (Refresh, Run on another well, Back Online): a
        // screen with tracks can be printed.
        m_btnPrint->setEnabled(w->HasTracks);
      }
    } else {
      m_txtWell->setEnabled(true);
      m_txtWellbore->setEnabled(true);
      m_Playing = false;
      RunPicture(m_btnRun, false);
      w->SetIdle();
    }
    m_btnEditCurrentScreen->setEnabled(true);
    m_btnRefreshCurrentScreen->setEnabled(true);
  } catch (const std::exception& e) {
    LogException(objectName(), "TMainForm::Open_LoadedScreen", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::ToolBarTimerTimer() {
  // The timer is off while a tick works, and a tick that finds another one
  // still working (it let events run) leaves at once: ticks never overlap.
  if (m_toolBarBusy)
    return;
  m_toolBarBusy = true;
  m_ToolBarTimer->stop();
  // The active window's values (a window being destroyed is left alone).
  TMDIForm* active = ActiveScreen();
  if (active && !active->StopFlag())
    active->UpdateMainInterfaceToolbar();
  m_toolBarBusy = false;
  m_ToolBarTimer->start();
}

bool TMainForm::FormCloseQuery() {
  // A program told to end (signal, session end, the settings after removing
  // saved screens) does not ask.
  if (!apptermination::Requested() && !m_QuitWithoutSaving &&
      !platform::AskYesNo(this, QStringLiteral("Morwick"),
                          QStringLiteral("Are you Sure You Want to exit?")))
    return false;
  return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // The session is saved, then the screen windows stop their threads while
  // the session is still whole. After the settings removed saved screens
  // the file they rewrote stays as it is.
  if (m_QuitWithoutSaving) {
    for (TMDIForm* w : ScreenWindows())
      CloseScreenWindow(w);
  } else if (!FormClose()) {
    event->ignore();  // the save failed and the user stays
    return;
  }
  event->accept();
}
