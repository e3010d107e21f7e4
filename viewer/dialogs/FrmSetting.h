#pragma once
// The settings dialog: server address and stored credentials, the local
// mnemonic mappings, the saved screens, the refresh rates, printing and the
// alarm sound. Every box is loaded when the dialog is made; OK applies them.
//
// Caller: fill a TSettingContext (below) and exec(). Buttons that act on
// stored data (clear credentials, connection check, clear cache, reset a
// mapping, reset/remove saved screens) take effect at once.
#include "viewer/dialogs/WellChoice.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TSavedScreensTab;

// The settings the dialog reads and, on OK, writes.
struct TSettingValues {
  int RefreshControlsSec = 5;
  int RefreshLithologyMin = 5;
  int GraphAutoScrollMin = 5;
  int PrintShowDateHours = 1;
  QString AlarmSoundFile;
};

struct TSettingContext {
  QString UserName;                  // whose saved screens are listed
  TSettingValues* Values = nullptr;  // required
  // The main window's lists, borrowed; filled through the loaders when
  // empty (either loader may be left unset).
  std::vector<well_struct>* WellList = nullptr;
  std::vector<wellbore_struct>* WellboreList = nullptr;
  std::function<void()> LoadWells;
  std::function<void()> LoadWellbores;  // all wellbores
  // Posts the login request to address; the HTTP status.
  std::function<int(const QString& address)> CheckConnection;
  // Called after OK changed the refresh rates: re-time every open screen.
  std::function<void()> RefreshIntervalsChanged;
  // Ends the application without the exit question and without writing
  // the saved screens again.
  std::function<void()> QuitApplication;
  // Plays an alarm sound once; unset when no player is available (the
  // Alarm Sounds tab is then hidden).
  std::function<void(const QString& path)> PlaySample;
};

class TFrmSetting : public QDialog {
  Q_OBJECT
public:
  explicit TFrmSetting(TSettingContext context, QWidget* owner = nullptr);

  bool ServerChanged = false;
  bool SuppressAlarmClick = true;
  struct DBMapping_struct {
    int RecordNo = 0;
    QString WitsmlWellID;
    QString WitsmlWellboreID;
  };
  std::vector<DBMapping_struct> MappingList;

  void SettingTabsChange(int index);
  void Load_ServerTab();
  void LoadWellLists();
  void Load_Mapping();
  void Draw_MappingPnls();
  void Load_AlarmSounds();
  bool SaveServerTab();
  void txtServerChange();
  void txtUsernameChange();
  void btnClearAuthorizationDataClick();
  void btnCheckConnectionClick();
  void btnClearCashedCurvesClick();
  void btnResetMappingClick(int recordNo);
  void txtAlarmSoundsClick(int index);
  void btnOkClick();
  // The alarm sound entries in list order; the selected one (-1: none).
  QStringList AlarmSoundNames() const { return m_soundNames; }
  int SelectedAlarmSound() const;

  QTabWidget* SettingTabs;
  QLineEdit* txtUsername;
  QLineEdit* txtPassword;
  QPushButton* btnClearAuthorizationData;
  QLineEdit* txtServer;
  QToolButton* btnCheckConnection;
  QPushButton* btnClearCashedCurves;
  QScrollArea* scrollboxMapping;
  TSavedScreensTab* Screens;
  QTreeWidget* ListStartScreens;
  QPushButton* btnResetConfiguartion;
  QPushButton* btnRemove;
  QMenu* Menu_SelectAll;
  QSpinBox* txtRefreshControls;
  QSpinBox* txtRefreshLithology;
  QSpinBox* txtGraphAutoScroll;
  QSpinBox* txt_printingShowDate;
  QWidget* txtAlarmSounds;
  QButtonGroup* AlarmSoundGroup;
  QPushButton* btnOk;
  QPushButton* btnCancel;

private:
  bool Ask(const QString& text);
  void EndApplication();
  TSettingContext m_ctx;
  bool m_wellListsLoaded = false;
  QWidget* m_mappingPanels = nullptr;
  QVBoxLayout* m_mappingLayout = nullptr;
  QGridLayout* m_soundLayout = nullptr;
  QStringList m_soundNames;
};
