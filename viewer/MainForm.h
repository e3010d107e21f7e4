#pragma once
// The viewer's main window: the session of the logged-in user, the frame of
// the screen windows, the toolbar and the top panel.
#include "localdb/LocalTables.h"
#include "viewer/AlarmPlayer.h"
#include "viewer/WellChoice.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QComboBox;
class QLabel;
class QMdiArea;
class QTimer;
class QToolBar;
class QToolButton;
class TFrmLoading;
namespace platform {
class TThread;
}
class TServerClient;
namespace pugi {
class xml_node;
}

using localdb::StandardValue_Struct;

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
  void btnAboutClick();

  // Well and wellbore choice. The loaders append to the session lists
  // (callers empty them first when they want a fresh list) and throw
  // serverpost::EXmlReplyError on a reply that is no XML.
  void Load_Wells();
  void Load_Wellbores(const QString& wellID);
  void ParseWells(const pugi::xml_node& node);
  void ParseWellbores(const pugi::xml_node& node);
  // uid of the first well of WellList with exactly this name; empty if none.
  QString GetWellID(const QString& wellName) const;
  void txtWellDropDown();
  void FillWellCombo();
  void txtWellChange();
  void txtWellboreChange();
  void btnRefreshWellboreClick();
  // Mapping downloads started and not yet found finished (threads are
  // joined when found finished and when the window goes).
  int MappingThreadsRunning();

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
  QString SelectedWellID;
  QString SelectedWellboreID;

  QString AlarmSoundFile;
  std::unique_ptr<AlarmPlayer> AlarmSound;
  bool AlarmMuted = false;
  bool AlarmSoundUnavailable = false;

  std::vector<well_struct> WellList;
  std::vector<wellbore_struct> WellboreList;
  int WellLastIndex = -1;
  int WellboreLastIndex = -1;
  std::vector<StandardValue_Struct> StandardValueList;
  int ScreenCounter = 0;
  int SwitchPanelWidth = 0;
  bool FullScreen = false;
  TFrmLoading* LoadingForm = nullptr;
  bool SelectionChanged = false;
  bool SwitchButtonDown = false;
  bool ReopeningScreen = false;
  bool BackOnline = false;
  bool Playing = false;

  // Components.
  QMdiArea* MDIArea;
  QToolBar* ToolBar;
  QWidget* pnlTop;
  QWidget* pnlSwitch;
  QWidget* pnlBottom;
  TDropDownCombo* txtWell;
  QComboBox* txtWellbore;
  QToolButton* btnRefreshWellbore;
  QLabel* txtUserName;
  QLabel* txtServer;
  QLabel* txtTime;
  QLabel* SecureImg;
  QLabel* txtOperation;
  QLabel* txtDepth;
  QLabel* txtTVDDepth;
  QLabel* txtBitDepth;
  QLabel* lblHistoryScreenStatus;
  QToolButton* btnOpen;
  QToolButton* btnRun;
  QToolButton* btnRefreshCurrentScreen;
  QToolButton* btnEditCurrentScreen;
  QToolButton* btnSearch;
  QToolButton* btnBackOnline;
  QToolButton* btnPrint;
  QToolButton* btnExportTo;
  QToolButton* btnSend_Msg;
  QToolButton* btnSetting;
  QToolButton* btnMuteAlarm;
  QToolButton* btnFullScreen;
  QToolButton* btnAbout;
  QToolButton* btnExit;
  QTimer* LoadTimer;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // First member: it outlives every thread and client below.
  Session m_session;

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
  // Joins downloads that outlived the wait once they end.
  QTimer* m_mappingPoll = nullptr;

  bool m_shown = false;
};

extern TMainForm* MainForm;
