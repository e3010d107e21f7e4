#pragma once
// The viewer's main window: the session of the logged-in user, the frame of
// the screen windows, the toolbar and the top panel.
#include "localdb/LocalTables.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/dialogs/WellChoice.h"
#include "viewer/mainwindow/ScreenConfig.h"
#include "viewer/sound/AlarmPlayer.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class TPageScroller;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class TFrmLoading;
class TMDIForm;
struct Alarm_struct;
namespace screen {
class ScreenHost;
}
namespace platform {
class TThread;
}
class TServerClient;
namespace pugi {
class xml_node;
}
namespace launchers {
struct LaunchState;
}

using localdb::StandardValue_Struct;

// The bounds and steps of the main window that a test replaces; left as
// they are, the window takes its own.
struct TMainFormSeams {
  // A wait the user asked for: a request's own receive time-out.
  int UserWaitBoundMs = 200000;
  // A look-up a step needs.
  int StepWaitBoundMs = 5000;
  // The clock CurrentStartTime reads (UTC epoch seconds).
  int64_t (*UtcClock)() = nullptr;
  // How the dialogs start one export and one message; the export and
  // message threads unless replaced.
  ExportRunnerFn ExportRunner;
  MessageSubmitterFn MessageSubmitter;
  // Ends the event loops without closing windows.
  std::function<void()> QuitApplication;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TMainForm(QWidget* owner = nullptr);
  ~TMainForm() override;

  // Runs the login loop and sets up the session; false when the application
  // was told to end while the login was not done (the process then ends
  // with exit code 1).
  bool FormCreate();
  void FormShow();
  void LoadTimerTimer();
  void btnFullScreenClick();

  // Well and wellbore choice. The loaders post on a worker and wait for it
  // with the loading window (its Cancel, and boundMs); a reply that parsed
  // becomes the session's list (the server's whole list, in place of one
  // that came meanwhile), any other leaves the list as it is; they throw
  // EXmlReplyError on a reply that is no XML, and say how the wait ended.
  // *listCame: the server gave a list (a wait that ended Done may still
  // have had another status or no reply).
  // A bound of 0 is the user's (Seams().UserWaitBoundMs).
  HelperAppManager::WaitEnd Load_Wells(int boundMs = 0, bool* listCame = nullptr);
  HelperAppManager::WaitEnd Load_Wellbores(const QString& wellID, int boundMs = 0,
                                           bool* listCame = nullptr);
  // What a test puts in place of the window's own bounds and steps.
  TMainFormSeams& Seams() { return m_seams; }
  void ParseWells(const pugi::xml_node& node);
  void ParseWellbores(const pugi::xml_node& node);
  // Empty the well list / wellbore list (their last indexes back to -1).
  void ClearWells();
  void ClearWellbores();
  // uid of the first well of WellList with exactly this name; empty if none.
  QString GetWellID(const QString& wellName) const;
  void txtWellDropDown();
  void FillWellCombo();
  void txtWellChange();
  void txtWellboreChange();
  void btnRefreshWellboreClick();
  // Mapping downloads started and not yet found finished (their threads are
  // given up once found finished or when the window goes, and reaped from
  // the event loop).
  int MappingThreadsRunning();
  // Whether the boxes wait for a list that an activation asked for.
  bool WindowWellPending() const { return m_windowWell.active; }
  // A well or wellbore list asked for an activation has not been taken yet.
  bool WellListOnItsWay() const { return m_list != nullptr; }

  // The session: owned here, handed by reference to the server client and
  // to every thread. The accessors keep the names the other parts use.
  Session& session() { return m_session; }
  QString XMLRequestsPath() const { return m_session.XMLRequestsPath(); }
  QString UserName() const { return m_session.UserName(); }
  QString Password() const { return m_session.Password(); }
  QString ServerURL() const { return m_session.ServerURL(); }
  QString Token() const { return m_session.Token(); }
  std::mutex& RequestLock() { return m_session.RequestLock; }
  // "401" once a request was refused with 401; written by the data threads.
  QString TokenStatus() const { return m_session.TokenStatus(); }
  void SetTokenStatus(const QString& status) { m_session.SetTokenStatus(status); }
  std::atomic<int>& RefreshLithologyMin() { return m_session.RefreshLithologyMin; }
  std::atomic<int>& RefreshControlsSec() { return m_session.RefreshControlsSec; }
  std::atomic<int>& GraphAutoScrollMin() { return m_session.GraphAutoScrollMin; }
  std::atomic<int>& PrintShowDateHours() { return m_session.PrintShowDateHours; }
  int TimeZoneOffset() const { return m_session.TimeZoneOffset.load(); }

  // The well and wellbore chosen by the user.
  const QString& SelectedWellID() const { return m_SelectedWellID; }
  const QString& SelectedWellboreID() const { return m_SelectedWellboreID; }

  // The alarm sound: its file, the player (null when none could be made) and
  // whether it is muted or cannot be played.
  const QString& AlarmSoundFile() const { return m_AlarmSoundFile; }
  AlarmPlayer* AlarmSound() const { return m_AlarmSound.get(); }
  bool AlarmMuted() const { return m_AlarmMuted; }
  bool AlarmSoundUnavailable() const { return m_AlarmSoundUnavailable; }

  // The server's wells and wellbores as last listed, and the index of the
  // last entry of each list.
  const std::vector<well_struct>& WellList() const { return m_WellList; }
  const std::vector<wellbore_struct>& WellboreList() const { return m_WellboreList; }
  int WellLastIndex() const { return m_WellLastIndex; }
  int WellboreLastIndex() const { return m_WellboreLastIndex; }
  const std::vector<StandardValue_Struct>& StandardValueList() const { return m_StandardValueList; }

  // Screen windows (MainFormScreens.cpp).
  void btnOpenClick();
  void btnRunClick();
  void btnRefreshCurrentScreenClick();
  void ToolBarTimerTimer();
  // The exit question; true when the main window may close.
  bool FormCloseQuery();
  // Creates, builds and runs or stops one screen window from a record; the
  // alarm list becomes the window's.
  void Open_LoadedScreen(const ScreenConfig_struct& record, std::vector<Alarm_struct> alarms);
  // The frame's active screen window, or null.
  TMDIForm* ActiveScreen() const;
  QList<TMDIForm*> ScreenWindows() const;
  // Now, rounded down to whole ten minutes of the local clock (UTC epoch
  // seconds), by the seams' clock when a test pinned one.
  int64_t CurrentStartTime() const;
  // The screen window a sub-window of the frame shows, or null.
  static TMDIForm* ScreenOf(QMdiSubWindow* sub);
  // Closes and deletes a screen window (its threads are stopped and joined
  // first). Every close goes through here; a user's close (close box,
  // tile, close menu) also sets the main window for what is left.
  void CloseScreenWindow(TMDIForm* window);
  QTimer* ToolBarTimer() const { return m_ToolBarTimer; }
  // Tests and the wellbore box set the choice flag.
  void SetSelectionChanged(bool changed) { m_SelectionChanged = changed; }

  // Saved session state (MainFormSession.cpp). FormClose writes the user's
  // two saved files, then closes every screen window; when a save failed
  // and the user chose to stay, it closes nothing and returns false.
  // LoadUserConfig1 reads them at start-up and reopens the saved screens.
  bool FormClose();
  void CloseAllScreens();
  void LoadUserConfig1(const QString& userName);
  // Never waits: while a track of the screen in front paints, the hint
  // follows the screen window's PaintsDone.
  void FormResize();
  // Screen windows in the frame's child order: the active one first.
  QList<TMDIForm*> ScreenWindowsActiveFirst() const;

  // Switch strip and window commands (MainFormSwitch.cpp). Tile handlers
  // take the tile's tag: the screen id of its window.
  void BtnSwitchMouseDown();
  void BtnSwitchMouseUp();
  void BtnSwitchMouseMove();
  void BtnSwitchMouseLeave();
  void SwitchTileMouseMove(int tag);
  void SwitchTileMouseLeave(int tag);
  void SwitchTileMouseDown(int tag, Qt::MouseButton button, QPoint globalPos);
  void SwitchTileClick(int tag);
  void CloseMenuItemClick(int tag);
  void RefreshItemClick(int tag);
  void btnExitClick();
  void HideSwitchStrip();
  TMDIForm* ScreenWindowByTag(int tag) const;
  TPageScroller* pnlSwitchParent() const { return m_pnlSwitchParent; }
  QLabel* BtnSwitch() const { return m_BtnSwitch; }
  QMenu* FrmPopUpMenu() const { return m_FrmPopUpMenu; }
  QAction* CloseMenuItem() const { return m_CloseMenuItem; }
  QProgressBar* History_ScreenProgessBar() const { return m_History_ScreenProgessBar; }
  QLabel* LblPercentage() const { return m_LblPercentage; }

  // History search (MainFormSearch.cpp).
  void btnSearchClick();
  void OpenSearchScreen(const ScreenConfig_struct& record, std::vector<Alarm_struct> alarms);
  void btnBackOnlineClick();

  int ScreenCounter() const { return m_ScreenCounter; }
  int SwitchPanelWidth() const { return m_SwitchPanelWidth; }
  bool FullScreen() const { return m_FullScreen; }
  TFrmLoading* LoadingForm() const { return m_LoadingForm; }
  bool SelectionChanged() const { return m_SelectionChanged; }
  bool SwitchButtonDown() const { return m_SwitchButtonDown; }
  bool ReopeningScreen() const { return m_ReopeningScreen; }
  bool BackOnline() const { return m_BackOnline; }
  bool Playing() const { return m_Playing; }

  // Components, under the names the screen window and the dialogs use.
  QMdiArea* MDIArea() const { return m_MDIArea; }
  QToolBar* ToolBar() const { return m_ToolBar; }
  QWidget* pnlTop() const { return m_pnlTop; }
  QWidget* pnlSwitch() const { return m_pnlSwitch; }
  QWidget* pnlBottom() const { return m_pnlBottom; }
  TDropDownCombo* txtWell() const { return m_txtWell; }
  QComboBox* txtWellbore() const { return m_txtWellbore; }
  QToolButton* btnRefreshWellbore() const { return m_btnRefreshWellbore; }
  QLabel* txtUserName() const { return m_txtUserName; }
  QLabel* txtServer() const { return m_txtServer; }
  QLabel* txtTime() const { return m_txtTime; }
  QLabel* SecureImg() const { return m_SecureImg; }
  QLabel* txtOperation() const { return m_txtOperation; }
  QLabel* txtDepth() const { return m_txtDepth; }
  QLabel* txtTVDDepth() const { return m_txtTVDDepth; }
  QLabel* txtBitDepth() const { return m_txtBitDepth; }
  QLabel* lblHistoryScreenStatus() const { return m_lblHistoryScreenStatus; }
  QToolButton* btnOpen() const { return m_btnOpen; }
  QToolButton* btnRun() const { return m_btnRun; }
  QToolButton* btnRefreshCurrentScreen() const { return m_btnRefreshCurrentScreen; }
  QToolButton* btnEditCurrentScreen() const { return m_btnEditCurrentScreen; }
  QToolButton* btnSearch() const { return m_btnSearch; }
  QToolButton* btnBackOnline() const { return m_btnBackOnline; }
  QToolButton* btnPrint() const { return m_btnPrint; }
  QToolButton* btnExportTo() const { return m_btnExportTo; }
  QToolButton* btnSend_Msg() const { return m_btnSend_Msg; }
  QToolButton* btnSetting() const { return m_btnSetting; }
  QToolButton* btnMuteAlarm() const { return m_btnMuteAlarm; }
  QToolButton* btnFullScreen() const { return m_btnFullScreen; }
  QToolButton* btnAbout() const { return m_btnAbout; }
  QToolButton* btnExit() const { return m_btnExit; }
  QTimer* LoadTimer() const { return m_LoadTimer; }

  // Print, edit, export, message, settings, alarm sound, help and about
  // (MainFormCommands.cpp).
  void btnPrintClick();
  void GraphListPopUpMenuPopup();
  void PrintGraphItemClick(QAction* item);
  void btnEditCurrentScreenClick();
  void TimeExport_menuItemClick(QObject* sender);
  void btnSend_MsgClick();
  void btnSettingClick();
  void Alarm_Sound_mediaNotify();
  void btnMuteAlarmClick();
  void btnHelpAndDocumentationClick();
  void btnAboutClick();
  QMenu* GraphListPopUpMenu() const { return m_GraphListPopUpMenu; }
  QMenu* Export_PopUpMenu() const { return m_Export_PopUpMenu; }
  QAction* TimeExport_menuItem() const { return m_TimeExport_menuItem; }
  QAction* DepthExport_menuItem() const { return m_DepthExport_menuItem; }
  QPushButton* btnHelpAndDocumentation() const { return m_btnHelpAndDocumentation; }
  // Whether any screen window has a value outside its alarm limits.
  bool AnyAlarmActive() const;
  // Set when the settings end the program after removing saved screens:
  // the program then ends without the exit question and without writing
  // the saved screens again.
  bool QuitWithoutSaving() const { return m_QuitWithoutSaving; }
  // The last program started by print or edit.
  std::shared_ptr<const launchers::LaunchState> LastLaunch() const { return m_LastLaunch; }

protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Ctrl+Tab in the well boxes goes on to the screens.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // First members: the session outlives every thread and client below, and
  // a worker given up holds it (its server client shares it) for as long as
  // it runs, also past the window's end.
  std::shared_ptr<Session> m_sharedSession = std::make_shared<Session>();
  Session& m_session = *m_sharedSession;
  TMainFormSeams m_seams;

  // State of the well choice and the window.
  QString m_SelectedWellID;
  QString m_SelectedWellboreID;
  QString m_AlarmSoundFile;
  std::unique_ptr<AlarmPlayer> m_AlarmSound;
  bool m_AlarmMuted = false;
  bool m_AlarmSoundUnavailable = false;
  std::vector<well_struct> m_WellList;
  std::vector<wellbore_struct> m_WellboreList;
  int m_WellLastIndex = -1;
  int m_WellboreLastIndex = -1;
  std::vector<StandardValue_Struct> m_StandardValueList;
  int m_ScreenCounter = 0;
  int m_SwitchPanelWidth = 0;
  bool m_FullScreen = false;
  TFrmLoading* m_LoadingForm = nullptr;
  bool m_SelectionChanged = false;
  bool m_SwitchButtonDown = false;
  bool m_ReopeningScreen = false;
  bool m_BackOnline = false;
  bool m_Playing = false;

  // Components.
  QMdiArea* m_MDIArea = nullptr;
  QToolBar* m_ToolBar = nullptr;
  QWidget* m_pnlTop = nullptr;
  QWidget* m_pnlSwitch = nullptr;
  QWidget* m_pnlBottom = nullptr;
  TDropDownCombo* m_txtWell = nullptr;
  QComboBox* m_txtWellbore = nullptr;
  QToolButton* m_btnRefreshWellbore = nullptr;
  QLabel* m_txtUserName = nullptr;
  QLabel* m_txtServer = nullptr;
  QLabel* m_txtTime = nullptr;
  QLabel* m_SecureImg = nullptr;
  QLabel* m_txtOperation = nullptr;
  QLabel* m_txtDepth = nullptr;
  QLabel* m_txtTVDDepth = nullptr;
  QLabel* m_txtBitDepth = nullptr;
  QLabel* m_lblHistoryScreenStatus = nullptr;
  QToolButton* m_btnOpen = nullptr;
  QToolButton* m_btnRun = nullptr;
  QToolButton* m_btnRefreshCurrentScreen = nullptr;
  QToolButton* m_btnEditCurrentScreen = nullptr;
  QToolButton* m_btnSearch = nullptr;
  QToolButton* m_btnBackOnline = nullptr;
  QToolButton* m_btnPrint = nullptr;
  QToolButton* m_btnExportTo = nullptr;
  QToolButton* m_btnSend_Msg = nullptr;
  QToolButton* m_btnSetting = nullptr;
  QToolButton* m_btnMuteAlarm = nullptr;
  QToolButton* m_btnFullScreen = nullptr;
  QToolButton* m_btnAbout = nullptr;
  QToolButton* m_btnExit = nullptr;
  QTimer* m_LoadTimer = nullptr;
  QTimer* m_ToolBarTimer = nullptr;

  // Switch strip components and state.
  TPageScroller* m_pnlSwitchParent = nullptr;
  QLabel* m_BtnSwitch = nullptr;
  QMenu* m_FrmPopUpMenu = nullptr;
  QAction* m_CloseMenuItem = nullptr;
  QProgressBar* m_History_ScreenProgessBar = nullptr;
  QLabel* m_LblPercentage = nullptr;
  int m_closeMenuTag = 0;
  bool m_toolBarBusy = false;
  void createSwitchPanel();
  void DestroyTiles();
  void AddTile(int k, QSize cell, TMDIForm* window);
  void FrontAndRunState(TMDIForm* w, bool runState);
  // The toolbar, well boxes and progress as the window w stands (null: no
  // screen left). activated: w just came to the front, so its well is
  // shown in the boxes and Print follows its run state.
  void ShowScreenState(TMDIForm* w, bool activated);
  void ResetWithoutScreens();
  // While set, activations of the frame are the closing code's own.
  bool m_closingScreen = false;
  // With two screens or more: brings one other than the screen of tag to the front.
  void FrontFirstOther(int tag, bool runState);
  // The run button's picture: pause while the active screen runs.
  void SetRunPicture(bool running);
  // Shows w's own well and wellbore in the boxes and makes them the choice,
  // from the lists held; a list not held is fetched on a worker, the boxes
  // disabled until it comes. A missing mapping is downloaded, not waited for.
  void SelectWindowWell(TMDIForm* w);
  // The screen whose state the main window shows since its activation.
  QPointer<TMDIForm> m_shownScreen;
  void FocusScreen(TMDIForm* w);
  // The window back in front (a dialog, a message or the loading window
  // went) with the keys outside the screen area: they go to the screen.
  void FocusScreenIfLost();
  void ContinueWindowWell();
  void PutWindowWellInBoxes(bool wellbores);
  // Whether the boxes show w's own well and wellbore by their names (not
  // by a stand-in) and they are the choice.
  bool BoxesShowWindowWell(const TMDIForm* w) const;
  struct WindowWell {
    bool active = false;
    QString wellId, wellboreId;
    bool wellsFailed = false, wellboresFailed = false;
    // Asked in this activation already: a list held that lacks the window's
    // well or wellbore (one added since) is asked for once again.
    bool wellsAsked = false, wellboresAsked = false;
  } m_windowWell;
  // Stand-ins in the boxes are replaced by the names once a list holding
  // them came: a list request goes on past the activation's 5 s, and while
  // stand-ins are shown this timer asks again whenever none is on its way.
  QTimer* m_standInTimer = nullptr;
  void RefreshStandIns();
  // Asks for stand-ins that a list did not name back off (a well gone from
  // the server is not asked for every second of the run).
  QElapsedTimer m_standInAsked;
  int m_standInBackoffMs = 1000;
  // The list request on its way is no longer awaited by an activation; it
  // is kept for the stand-ins.
  bool m_listLate = false;
  // A list request's answer: the list of a reply that parsed (none else),
  // its status and what kept it from parsing.
  struct WellListAnswer {
    int status = 0;
    std::string xmlError;
    std::vector<well_struct> wells;
    std::vector<wellbore_struct> wellbores;
    bool Ok() const { return status == 200 && xmlError.empty(); }
  };
  enum class ListKind { Wells, Wellbores };
  // One list request on its worker (the wellbores of wellId, or all the
  // wellbores when it is blank).
  struct ListRequest {
    ListRequest(Session& session, ListKind kind, const QString& wellId);
    const ListKind kind;
    const QString wellId;
    TPendingAnswer<WellListAnswer> pending;
    // The request's work, on its worker: the client carries the
    // credentials copied when the request was made.
    static WellListAnswer Fetch(TServerClient& client, ListKind kind, const QString& wellId,
                                const std::atomic<bool>* stop);
  };
  void StartListRequest(ListKind kind, const QString& wellId, bool late);
  // The wellbore lists held, by well uid (each as its well change last got it).
  QHash<QString, std::vector<wellbore_struct>> m_wellboreLists;
  // A list request running for an activation or for the stand-ins; null
  // when none. One given up (superseded) is abandoned, never waited for.
  std::unique_ptr<ListRequest> m_list;
  // Looks at the running list request.
  QTimer* m_listPoll = nullptr;
  QElapsedTimer m_listClock;
  void PollListRequests();
  QWidget* WaitOwner();
  // The wait of a list request (see Load_Wells): once Done, answer holds
  // its answer and *listCame whether its reply held a list; a reply that
  // is not XML throws EXmlReplyError.
  HelperAppManager::WaitEnd RunListRequest(ListKind kind, const QString& wellId, int boundMs,
                                           bool* listCame, WellListAnswer& answer);
  // The well list asked for again with the user's bound: the list held
  // stays until a new one came (or one that came meanwhile for the
  // stand-ins, which is newer), whatever ended the wait, a throw included.
  // OwnerGone: the window went while it waited.
  HelperAppManager::WaitEnd ReloadWells(bool& listCame);
  void FillWellboreCombo();
  void WellChange(int boundMs);
  void WellboreChange(int boundMs);
  // Starts (or finds running) the mapping download of kind for the ids.
  std::shared_ptr<ThreadOutcome> StartMappingDownload(int kind, const QString& wellId,
                                                      const QString& wellboreId);

  void SetupScreenCommands();
  void SetupCommands();
  QMenu* m_GraphListPopUpMenu = nullptr;
  QMenu* m_Export_PopUpMenu = nullptr;
  QAction* m_TimeExport_menuItem = nullptr;
  QAction* m_DepthExport_menuItem = nullptr;
  QPushButton* m_btnHelpAndDocumentation = nullptr;
  QString m_AlarmPlayerFile;     // the file the alarm player was opened with
  bool m_AlarmPlayEnded = false; // the player's last play ran to its end
  bool m_QuitWithoutSaving = false;
  std::shared_ptr<const launchers::LaunchState> m_LastLaunch;
  TMDIForm* CreateScreenWindow(const QString& path);
  // A window for a saved or searched screen: its file, well, wellbore and alarms.
  TMDIForm* CreateRecordWindow(const ScreenConfig_struct& record, std::vector<Alarm_struct> alarms,
                               bool historyMode, int64_t startTime, int32_t startDepth,
                               bool skipLastDepthLookup);
  std::unique_ptr<screen::ScreenHost> m_screenHost;

  // Window chrome, built once by the constructor.
  void createToolBar();
  void createTopPanel();
  void createCentre();
  void createTimers();

  // One mapping download in flight: its thread (which owns the job) and the
  // job's outcome cell.
  struct MappingDownload {
    int kind;  // HelperAppManager::MappingKind
    QString wellId, wellboreId;
    std::unique_ptr<platform::TThread> thread;
    std::shared_ptr<ThreadOutcome> outcome;
  };
  void ReapMappingDownloads();
  std::vector<MappingDownload> m_mappingDownloads;
  // Lets go of downloads that outlived the wait once they end.
  QTimer* m_mappingPoll = nullptr;

  bool m_shown = false;
  void SetFullScreenHint();
  // The hint waiting for the active screen's paints to end.
  QMetaObject::Connection m_hintAfterPaint;
};

extern TMainForm* MainForm;
