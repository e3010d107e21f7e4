#pragma once
// The viewer's main window: the session of the logged-in user, the frame of
// the screen windows, the toolbar and the top panel.
#include "localdb/LocalTables.h"
#include "viewer/AlarmPlayer.h"
#include "viewer/WellChoice.h"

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

  // The session. Set on the user-interface thread during start-up, read by
  // the data threads afterwards.
  QString XMLRequestsPath;
  QString UserName;
  QString Password;
  QString ServerURL;
  QString Token;
  QString SelectedWellID;
  QString SelectedWellboreID;
  // The one lock shared by every HTTP client.
  std::mutex RequestLock;

  // "401" once a request was refused with 401; written by the data threads.
  QString TokenStatus() const;
  void SetTokenStatus(const QString& status);

  std::atomic<int> RefreshLithologyMin{5};
  std::atomic<int> RefreshControlsSec{1};
  std::atomic<int> GraphAutoScrollMin{1};
  std::atomic<int> PrintShowDateHours{12};

  QString AlarmSoundFile;
  std::unique_ptr<AlarmPlayer> AlarmSound;
  bool AlarmMuted = false;
  bool AlarmSoundUnavailable = false;
  int TimeZoneOffset = 0;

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
  // One mapping download in flight: its thread and the cells it reports in.
  struct MappingDownload {
    int kind;  // HelperAppManager::MappingKind
    QString wellId, wellboreId;
    std::unique_ptr<platform::TThread> thread;
    std::shared_ptr<std::atomic<bool>> finished, failed;
  };
  void ReapMappingDownloads();
  std::vector<MappingDownload> m_mappingDownloads;

  mutable std::mutex m_statusLock;
  QString m_tokenStatus;
  bool m_shown = false;
};

extern TMainForm* MainForm;
