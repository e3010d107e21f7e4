/*
 * Presents the viewer's settings in six tabs and applies them in two ways. Clearing the login or
 * the curve cache, resetting a mapping and checking the connection act at once, so a later Cancel
 * does not take them back. The server address, the refresh and printing values and the alarm sound
 * wait for OK, which stores the address first and writes the rest through m_ctx.Values. The
 * constructor fills the server, rate and sound tabs, while the DataBase and Screens tabs are read
 * each time they are opened. A change of saved screens asks the program to quit.
 */
#include "viewer/dialogs/FrmSetting.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/BusyCursor.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/dialogs/SavedScreensTab.h"
#include "viewer/document/SessionFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {
const QString kCaption = QStringLiteral("Morwick");
// Shown for a remembered password; never the password itself.
const QString kPasswordPlaceholder = QStringLiteral("**********");

// Returns the name of the first entry with this uid. A null list or an unknown uid gives an empty
// string, so a panel whose well is not listed shows a blank name.
template <typename List> QString NameOf(const List* list, const QString& uid) {
  if (list)
    for (const auto& w : *list)
      if (w.uid == uid)
        return w.name;
  return {};
}

// The spelling is part of the path on disk, and the full path is also compared with
// AlarmSoundFile, so changing it loses both the files and the stored choice.
QString AlarmFolder() {
  return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Warnnig Alarms"));
}

// The range also limits stored values: 30 loaded into the 1 to 20 box becomes 20, and OK then sees
// a difference from 30 and reports changed rates.
QSpinBox* RateBox(int min, int max) {
  auto* b = new QSpinBox;
  b->setRange(min, max);
  return b;
}

// The box and both labels become children of the row through its layout, so they are freed with
// it.
QWidget* RateRow(const QString& label, QSpinBox* box, const QString& unit) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  auto* lbl = new QLabel(label);
  lbl->setMinimumWidth(170);
  l->addWidget(lbl);
  box->setMinimumWidth(70);
  l->addWidget(box);
  l->addWidget(new QLabel(unit));
  l->addStretch(1);
  return w;
}

void LogFailure(const char* method, const std::exception& e) {
  LogException("FrmSetting", method, e);
}
} // namespace

// Tab positions are used as plain numbers elsewhere: 0 Server, 1 DataBase, 2 Screens, 5 Alarm
// Sounds. Inserting or moving a tab means changing SettingTabsChange, SaveServerTab and the
// setTabVisible call too. Signals are connected before the values are loaded, so loading already
// runs the textChanged handler.
TFrmSetting::TFrmSetting(TSettingContext context, QWidget* owner)
    : QDialog(owner), m_ctx(std::move(context)) {
  setObjectName(QStringLiteral("FrmSetting"));
  setWindowTitle(QStringLiteral("Setting"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  SettingTabs = new QTabWidget;
  layout->addWidget(SettingTabs, 1);

  // Server
  auto* server = new QWidget;
  auto* sl = new QVBoxLayout(server);
  auto* auth = new QGroupBox(QStringLiteral("Authorization"));
  auto* al = new QGridLayout(auth);
  al->addWidget(new QLabel(QStringLiteral("Username :")), 0, 0);
  txtUsername = new QLineEdit;
  al->addWidget(txtUsername, 0, 1);
  al->addWidget(new QLabel(QStringLiteral("Password:")), 1, 0);
  txtPassword = new QLineEdit;
  txtPassword->setEchoMode(QLineEdit::Password);
  al->addWidget(txtPassword, 1, 1);
  btnClearAuthorizationData = new QPushButton(QStringLiteral("Clear Authorization Data..."));
  btnClearAuthorizationData->setEnabled(false);
  al->addWidget(btnClearAuthorizationData, 0, 2, 2, 1);
  sl->addWidget(auth);
  auto* witsml = new QGroupBox(QStringLiteral("Witsml Server"));
  auto* wl = new QHBoxLayout(witsml);
  wl->addWidget(new QLabel(QStringLiteral("Server :")));
  txtServer = new QLineEdit;
  txtServer->setObjectName(QStringLiteral("txtServer"));
  wl->addWidget(txtServer, 1);
  btnCheckConnection = new QToolButton;
  btnCheckConnection->setIcon(QIcon(ViewerIconPath(QStringLiteral("green-lock-icon.png"))));
  btnCheckConnection->setToolTip(QStringLiteral("Check Connection"));
  btnCheckConnection->setEnabled(false);
  wl->addWidget(btnCheckConnection);
  sl->addWidget(witsml);
  auto* cache = new QGroupBox(QStringLiteral("Cached Curves"));
  auto* cl = new QHBoxLayout(cache);
  btnClearCashedCurves = new QPushButton(QStringLiteral("Clear Cached Curves..."));
  cl->addWidget(btnClearCashedCurves);
  cl->addStretch(1);
  sl->addWidget(cache);
  sl->addStretch(1);
  SettingTabs->addTab(server, QStringLiteral("Server  "));

  // DataBase
  scrollboxMapping = new QScrollArea;
  scrollboxMapping->setWidgetResizable(true);
  SettingTabs->addTab(scrollboxMapping, QStringLiteral("DataBase  "));

  // Screens
  TSavedScreensTab::Options screens;
  screens.unit = QStringLiteral("FrmSetting");
  screens.owner = QStringLiteral("TFrmSetting");
  // Both callbacks read m_ctx when they are called, so names that LoadWellLists brings in later
  // are found.
  screens.file = [this] { return sessionfile::SavedScreensPath(m_ctx.UserName); };
  screens.name = [this](const QString& well, const QString& wellbore, bool ofWellbore) {
    return ofWellbore ? NameOf(m_ctx.WellboreList, wellbore) : NameOf(m_ctx.WellList, well);
  };
  screens.selectAllMenu = true;
  Screens = new TSavedScreensTab(std::move(screens));
  // These members only point at widgets that the Screens tab has created.
  ListStartScreens = Screens->ListStartScreens;
  btnResetConfiguartion = Screens->btnResetConfiguartion;
  btnRemove = Screens->btnRemove;
  Menu_SelectAll = Screens->Menu_SelectAll;
  // What the next start reopens has changed: the viewer must start again.
  connect(Screens, &TSavedScreensTab::ScreensChanged, this, &TFrmSetting::EndApplication);
  SettingTabs->addTab(Screens, QStringLiteral("Screens  "));

  // Refresh rates and printing
  auto* rates = new QWidget;
  auto* rl = new QVBoxLayout(rates);
  txtRefreshControls = RateBox(1, 20);
  txtRefreshLithology = RateBox(1, 10);
  txtGraphAutoScroll = RateBox(1, 10);
  rl->addWidget(RateRow(QStringLiteral("Controls refresh rate:"), txtRefreshControls, QStringLiteral("Seconds.")));
  rl->addWidget(RateRow(QStringLiteral("Lithology refresh rate :"), txtRefreshLithology, QStringLiteral("Minutes.")));
  rl->addWidget(RateRow(QStringLiteral("Graph AutoScroll :"), txtGraphAutoScroll, QStringLiteral("Minutes.")));
  rl->addStretch(1);
  SettingTabs->addTab(rates, QStringLiteral("Controls refresh rate  "));
  auto* printing = new QWidget;
  auto* pl = new QVBoxLayout(printing);
  txt_printingShowDate = RateBox(1, 24);
  pl->addWidget(RateRow(QStringLiteral("Show date every:"), txt_printingShowDate, QStringLiteral("Hours.")));
  pl->addStretch(1);
  SettingTabs->addTab(printing, QStringLiteral("Printing"));

  // Alarm sounds
  auto* sounds = new QGroupBox(QStringLiteral("Alarms Sound"));
  txtAlarmSounds = sounds;
  m_soundLayout = new QGridLayout(sounds);
  // A button's id is its index in m_soundNames. The group does not own its buttons, which is why
  // Load_AlarmSounds deletes them itself.
  AlarmSoundGroup = new QButtonGroup(this);
  auto* soundScroll = new QScrollArea;
  soundScroll->setWidgetResizable(true);
  soundScroll->setWidget(sounds);
  SettingTabs->addTab(soundScroll, QStringLiteral("Alarm Sounds  "));
  // Without PlaySample the tab is hidden and the constructor does not fill it, so no sound is
  // checked and OK keeps the stored file.
  SettingTabs->setTabVisible(5, static_cast<bool>(m_ctx.PlaySample));

  AddOkCancelRow(layout, btnOk, btnCancel);
  // Every tab caption shows in full, never behind scroll arrows: where this
  // machine's fonts need more than the designed size, the dialog grows.
  SettingTabs->setUsesScrollButtons(false);
  SettingTabs->setElideMode(Qt::ElideNone);
  // The style and its fonts must be applied before measuring. Width and height grow separately: a
  // minimum of 560 by 300 gives 560 by 330.
  ensurePolished();
  setFixedSize(QSize(508, 330).expandedTo(layout->totalMinimumSize()));

  // textEdited fires for typing only, so the setText in Load_ServerTab does not mark the address
  // as changed. The login boxes use textChanged, which also fires for setText and clear and keeps
  // the clear button in step with them.
  connect(txtServer, &QLineEdit::textEdited, this, &TFrmSetting::txtServerChange);
  connect(txtUsername, &QLineEdit::textChanged, this, &TFrmSetting::txtUsernameChange);
  connect(txtPassword, &QLineEdit::textChanged, this, &TFrmSetting::txtUsernameChange);
  connect(btnClearAuthorizationData, &QPushButton::clicked, this, &TFrmSetting::btnClearAuthorizationDataClick);
  connect(btnCheckConnection, &QToolButton::clicked, this, &TFrmSetting::btnCheckConnectionClick);
  connect(btnClearCashedCurves, &QPushButton::clicked, this, &TFrmSetting::btnClearCashedCurvesClick);
  connect(AlarmSoundGroup, &QButtonGroup::idClicked, this, &TFrmSetting::txtAlarmSoundsClick);
  connect(btnOk, &QPushButton::clicked, this, &TFrmSetting::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(SettingTabs, &QTabWidget::currentChanged, this, &TFrmSetting::SettingTabsChange);

  // Every box is loaded now, so that OK applies exactly what is shown.
  Load_ServerTab();
  if (m_ctx.Values) {
    txtRefreshControls->setValue(m_ctx.Values->RefreshControlsSec);
    txtRefreshLithology->setValue(m_ctx.Values->RefreshLithologyMin);
    txtGraphAutoScroll->setValue(m_ctx.Values->GraphAutoScrollMin);
    txt_printingShowDate->setValue(m_ctx.Values->PrintShowDateHours);
  }
  if (m_ctx.PlaySample)
    Load_AlarmSounds();
  ServerChanged = false;
}

bool TFrmSetting::Ask(const QString& text) {
  return platform::GetPrompter().Message(this, kCaption, text, platform::MsgIcon::Question,
                                         platform::mbYes | platform::mbNo) == platform::mbYes;
}

// The DataBase and Screens tabs are reloaded at every visit, names first, because they are looked
// up while the entries are drawn. An exception is logged and does not leave the slot.
void TFrmSetting::SettingTabsChange(int index) {
  platform::TBusyCursor busy(false);
  try {
    if (index == 1) {
      LoadWellLists();
      Load_Mapping();
    } else if (index == 2) {
      LoadWellLists();
      Screens->Load_Screens();
    }
  } catch (const std::exception& e) {
    LogFailure("SettingTabsChange", e);
  }
}

void TFrmSetting::Load_ServerTab() {
  try {
    const localdb::StoredCredentials c = localdb::ReadCredentials();
    txtServer->setText(c.URL);
    // The flag is stored as text and only the exact "true" counts; otherwise both login boxes stay
    // empty.
    if (c.RememberMe == QLatin1String("true")) {
      txtUsername->setText(c.Username);
      txtPassword->setText(kPasswordPlaceholder);
      btnClearAuthorizationData->setEnabled(true);
    }
    // setText does not emit textEdited, so txtServerChange has not run and the button state is set
    // here.
    btnCheckConnection->setEnabled(!txtServer->text().trimmed().isEmpty());
  } catch (const std::exception& e) {
    LogFailure("TFrmSetting::Load_ServerTab", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TFrmSetting::LoadWellLists() {
  if (m_wellListsLoaded)
    return;
  // Set before loading, so a load that throws is not repeated at each tab change; names it did not
  // bring show blank. A list that already has entries is used as it is.
  m_wellListsLoaded = true;
  if (m_ctx.WellList && m_ctx.WellList->empty() && m_ctx.LoadWells)
    m_ctx.LoadWells();
  if (m_ctx.WellboreList && m_ctx.WellboreList->empty() && m_ctx.LoadWellbores)
    m_ctx.LoadWellbores();
}

// Numbers the records from 1 in the order read. When the read fails the list stays empty, and
// drawing still runs so that no old panel remains with a button for a record that is gone from the
// list.
void TFrmSetting::Load_Mapping() {
  MappingList.clear();
  try {
    int no = 0;
    for (const auto& [well, wellbore] : localdb::MappedWellbores())
      MappingList.push_back({++no, well, wellbore});
  } catch (const std::exception& e) {
    LogFailure("Load_Mapping", e);
  }
  Draw_MappingPnls();
}

// Builds a complete new page from MappingList; the old one stays in the scroll area until
// setWidget replaces it at the end.
void TFrmSetting::Draw_MappingPnls() {
  m_mappingPanels = new QWidget;
  m_mappingLayout = new QVBoxLayout(m_mappingPanels);
  // Labels and buttons of every panel; a missing face falls back to the default.
  QFont mappingFont(QStringLiteral("Microsoft San Serf"));
  mappingFont.setPixelSize(12);  // 9 points at 96 dpi
  for (const DBMapping_struct& m : MappingList) {
    auto* pnl = new QFrame;
    pnl->setFont(mappingFont);
    pnl->setFrameShape(QFrame::StyledPanel);
    pnl->setFixedHeight(65);
    pnl->setProperty("RecordNo", m.RecordNo);
    auto* g = new QGridLayout(pnl);
    g->addWidget(new QLabel(QStringLiteral("Well:")), 0, 0);
    g->addWidget(new QLabel(NameOf(m_ctx.WellList, m.WitsmlWellID)), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Wellbore:")), 1, 0);
    g->addWidget(new QLabel(NameOf(m_ctx.WellboreList, m.WitsmlWellboreID)), 1, 1);
    auto* btn = new QPushButton(QIcon(ViewerIconPath(QStringLiteral("Refresh-icon.bmp"))),
                                QStringLiteral("Reset Mapping?"));
    btn->setFixedWidth(120);
    g->addWidget(btn, 0, 2, 2, 1);
    g->setColumnStretch(1, 1);
    // Copied, since m refers into MappingList, which the next Load_Mapping clears.
    const int no = m.RecordNo;
    connect(btn, &QPushButton::clicked, this, [this, no] { btnResetMappingClick(no); });
    m_mappingLayout->addWidget(pnl);
  }
  m_mappingLayout->addStretch(1);
  scrollboxMapping->setWidget(m_mappingPanels);  // frees the panels shown before
}

// The button passes only its record number, so the mapping is looked up after the question; a
// number no longer listed is ignored.
void TFrmSetting::btnResetMappingClick(int recordNo) {
  if (!Ask(QStringLiteral("Are you sure you want to Reset this Mapping ?")))
    return;
  const auto it = std::find_if(MappingList.begin(), MappingList.end(),
                               [recordNo](const DBMapping_struct& m) { return m.RecordNo == recordNo; });
  if (it == MappingList.end())
    return;
  try {
    localdb::DeleteMapping(it->WitsmlWellID, it->WitsmlWellboreID);
  } catch (const std::exception& e) {
    LogFailure("TFrmSetting::btnResetMappingClick", e);
    HelperAppManager::ShowCommunicationError();
  }
  // Reloaded after a failed delete as well, so the tab follows the database. Numbers start over:
  // with 1, 2 and 3 listed, removing 2 turns the former 3 into 2 if the read order stays the same.
  // The iterator is invalid after this call.
  Load_Mapping();
}

void TFrmSetting::Load_AlarmSounds() {
  // buttons() returns its own list, so taking buttons out of the group does not disturb the loop.
  for (QAbstractButton* b : AlarmSoundGroup->buttons()) {
    AlarmSoundGroup->removeButton(b);
    delete b;
  }
  m_soundNames = QDir(AlarmFolder()).entryList(QDir::Files, QDir::Name);
  int selected = -1;
  for (int i = 0; i < m_soundNames.size(); ++i) {
    auto* rb = new QRadioButton(m_soundNames[i]);
    AlarmSoundGroup->addButton(rb, i);
    // Two columns filled row by row: index 3 lands in row 1, column 1.
    m_soundLayout->addWidget(rb, i / 2, i % 2);
    if (selected < 0 && platform::JoinPath(AlarmFolder(), m_soundNames[i]) ==
                            (m_ctx.Values ? m_ctx.Values->AlarmSoundFile : QString()))
      selected = i;
  }
  // When the stored file is not in the folder, the last one is taken, index 3 of 4, and OK will
  // store it. An empty or missing folder gives -1 and nothing is checked.
  if (selected < 0)
    selected = static_cast<int>(m_soundNames.size()) - 1;
  if (selected >= 0)
    AlarmSoundGroup->button(selected)->setChecked(true);
  // setChecked does not emit idClicked, so the selection above plays no sample; the flag is
  // cleared so that the next real click counts.
  SuppressAlarmClick = false;
}

// Gives -1 when no button is checked, in which case btnOkClick keeps the stored file.
int TFrmSetting::SelectedAlarmSound() const { return AlarmSoundGroup->checkedId(); }

// Only plays the clicked file; the choice itself is read from the group on OK. SuppressAlarmClick
// swallows one click and resets itself.
void TFrmSetting::txtAlarmSoundsClick(int index) {
  if (SuppressAlarmClick) {
    SuppressAlarmClick = false;
    return;
  }
  if (index < 0 || index >= m_soundNames.size() || !m_ctx.PlaySample)
    return;
  const QString path = platform::JoinPath(AlarmFolder(), m_soundNames[index]);
  // The sound already stored is not played, and a file removed since the list was built is
  // skipped. Without Values there is nothing to compare with, so any existing file plays.
  if (QFile::exists(path) && (!m_ctx.Values || path != m_ctx.Values->AlarmSoundFile))
    m_ctx.PlaySample(path);
}

void TFrmSetting::txtServerChange() {
  btnCheckConnection->setEnabled(!txtServer->text().trimmed().isEmpty());
  // Set by any typing, even when the old address is typed back; SaveServerTab then checks and
  // stores it.
  ServerChanged = true;
}

// Serves both login boxes. Blanks count as empty, and one filled box is enough to enable clearing.
void TFrmSetting::txtUsernameChange() {
  btnClearAuthorizationData->setEnabled(!(txtUsername->text().trimmed().isEmpty() &&
                                          txtPassword->text().trimmed().isEmpty()));
}

void TFrmSetting::btnClearAuthorizationDataClick() {
  if (!Ask(QStringLiteral("Are you sure you want to clear your data ?")))
    return;
  try {
    // Stored first, cleared second: if saving throws, the boxes keep their text. Clearing them
    // disables the button through txtUsernameChange.
    localdb::SaveRememberedLogin(false, QString(), QString());
    txtUsername->clear();
    txtPassword->clear();
  } catch (const std::exception& e) {
    LogFailure("TFrmSetting::btnClearAuthorizationDataClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TFrmSetting::btnCheckConnectionClick() {
  platform::TBusyCursor busy(false);
  try {
    // Read before the check, because the dialog can be destroyed while it waits; self tells
    // whether members may still be used afterwards.
    const QString address = txtServer->text().trimmed();
    QPointer<TFrmSetting> self(this);
    // Without a checker the status is 0, which is reported as a failed connection.
    const int status = m_ctx.CheckConnection ? m_ctx.CheckConnection(address) : 0;
    // The dialog went while the check waited, or the program is ending.
    if (self.isNull() || (status < 0 && apptermination::Requested()))
      return;
    // The busy cursor goes before the message box, which waits for the user.
    busy.Restore();
    // A check given up (status < 0) did not succeed either: the user is
    // told so, as for any answer but 200.
    if (status == 200)
      platform::GetPrompter().Message(this, kCaption, QStringLiteral("Connected to Server succefully..."),
                                      platform::MsgIcon::Information, platform::mbOK);
    else
      platform::GetPrompter().Message(this, kCaption, QStringLiteral("Failed to connect to Server..."),
                                      platform::MsgIcon::Error, platform::mbOK);
    // Kept whatever the result, for the next login.
    localdb::SaveServerURL(address);
    // Reached only when saving did not throw; otherwise the flag keeps its value and OK can still
    // store an edited address.
    ServerChanged = false;
  } catch (const std::exception& e) {
    busy.Restore();
    LogFailure("btnOkClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TFrmSetting::btnClearCashedCurvesClick() {
  if (!Ask(QStringLiteral("Are you sure you want to clear Cached Curves ?")))
    return;
  try {
    HelperAppManager::DeleteFolderContents(
        platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("CacheCurves")));
  } catch (const std::exception& e) {
    LogFailure("TFrmSetting::btnClearCashedCurvesClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// Tells the user first, then asks the program to quit and closes as rejected, so values edited on
// the other tabs are not applied.
void TFrmSetting::EndApplication() {
  platform::GetPrompter().Message(
      this, kCaption, QStringLiteral("Apllication Must Be Close to Configure this Update and you can run it again"),
      platform::MsgIcon::Information, platform::mbOK);
  if (m_ctx.QuitApplication)
    m_ctx.QuitApplication();
  reject();
}

// True lets OK go on, false keeps the dialog open. An address that was not edited is neither
// checked nor saved. A failed save throws to btnOkClick.
bool TFrmSetting::SaveServerTab() {
  if (!ServerChanged)
    return true;
  if (txtServer->text().trimmed().isEmpty()) {
    platform::GetPrompter().Message(this, kCaption, QStringLiteral("Server cannot be Empty"),
                                    platform::MsgIcon::Error, platform::mbOK);
    // Brings the Server tab forward so that the focus lands in a visible box.
    if (SettingTabs->currentIndex() != 0) {
      SettingTabs->setCurrentIndex(0);
      txtServer->clear();
    }
    txtServer->setFocus();
    return false;
  }
  localdb::SaveServerURL(txtServer->text().trimmed());
  return true;
}

// The address goes first: if it is refused or cannot be saved, the dialog stays open and Values is
// untouched. Without Values only the address is saved.
void TFrmSetting::btnOkClick() {
  try {
    if (!SaveServerTab())
      return;
  } catch (const std::exception& e) {
    LogFailure("TFrmSetting::SaveServerTab", e);
    HelperAppManager::ShowCommunicationError();
    return;
  }
  if (TSettingValues* v = m_ctx.Values) {
    // Takes in text typed but not yet committed, so that value() matches what is shown.
    for (QSpinBox* b : {txtRefreshControls, txtRefreshLithology, txtGraphAutoScroll, txt_printingShowDate})
      b->interpretText();
    // Compared before the assignments below overwrite the old values. The printing interval is not
    // part of it: going from 4 to 6 hours alone raises no notice.
    const bool ratesChanged = v->RefreshControlsSec != txtRefreshControls->value() ||
                              v->RefreshLithologyMin != txtRefreshLithology->value() ||
                              v->GraphAutoScrollMin != txtGraphAutoScroll->value();
    v->RefreshControlsSec = txtRefreshControls->value();
    v->RefreshLithologyMin = txtRefreshLithology->value();
    v->GraphAutoScrollMin = txtGraphAutoScroll->value();
    v->PrintShowDateHours = txt_printingShowDate->value();
    const int sound = SelectedAlarmSound();
    if (m_ctx.PlaySample && sound >= 0)
      v->AlarmSoundFile = platform::JoinPath(AlarmFolder(), m_soundNames[sound]);
    // Called after the new values are written, so the receiver can read them from Values.
    if (ratesChanged && m_ctx.RefreshIntervalsChanged)
      m_ctx.RefreshIntervalsChanged();
  }
  accept();
}
