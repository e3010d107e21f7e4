#include "viewer/MainForm.h"

#include "common/ErrorLog.h"
#include "common/Tls.h"
#include "common/XmlRead.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Thread.h"
#include "viewer/AboutBox.h"
#include "viewer/AppTerminate.h"
#include "viewer/FrmLoading.h"
#include "viewer/HelperAppManager.h"
#include "viewer/Login.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadMapping.h"
#include "viewer/TimeZoneOffset.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <cstring>
#include <exception>

TMainForm* MainForm = nullptr;

namespace {
QToolButton* Command(QToolBar* bar, const QString& name, const QString& text,
                     const QString& hint, bool enabled) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setEnabled(enabled);
  bar->addWidget(b);
  return b;
}

QLabel* Value(QWidget* parent, QHBoxLayout* row, const QString& caption, const QString& name) {
  auto* cap = new QLabel(caption, parent);
  row->addWidget(cap);
  auto* v = new QLabel(parent);
  v->setObjectName(name);
  v->setMinimumWidth(90);
  QFont f = v->font();
  f.setBold(true);
  v->setFont(f);
  row->addWidget(v);
  return v;
}
} // namespace

TMainForm::TMainForm(QWidget* owner) : QMainWindow(owner) {
  MainForm = this;
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Morwick"));
  resize(1280, 800);

  createToolBar();
  createTopPanel();
  createCentre();
  createTimers();

  // Constructor steps: TLS, settings, alarm player, time zone.
  InitSSLLibrary();
  m_session.RefreshLithologyMin = 5;
  m_session.RefreshControlsSec = 1;
  m_session.GraphAutoScrollMin = 1;
  m_session.PrintShowDateHours = 12;
  AlarmMuted = false;
  try {
    AlarmSoundFile =
        platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Warnnig Alarms/danger_warning.mp3"));
    AlarmSound = CreateAlarmPlayer();
    if (!AlarmSound || !AlarmSound->Open(AlarmSoundFile))
      throw std::runtime_error("alarm sound unavailable");
    AlarmSoundUnavailable = false;
    btnMuteAlarm->setVisible(true);
  } catch (...) {
    AlarmSoundUnavailable = true;
    btnMuteAlarm->setVisible(false);
  }
  m_session.TimeZoneOffset = CurrentTimeZoneOffset();
}

void TMainForm::createToolBar() {
  ToolBar = addToolBar(QStringLiteral("ToolBar"));
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setMovable(false);
  // Commands whose windows come later are present and disabled.
  btnOpen = Command(ToolBar, "btnOpen", "Open", "Open Screen", false);
  btnRun = Command(ToolBar, "btnRun", "Run", "Run", false);
  btnRefreshCurrentScreen = Command(ToolBar, "btnRefreshCurrentScreen", "Refresh", "Refresh Screen", false);
  btnEditCurrentScreen = Command(ToolBar, "btnEditCurrentScreen", "Edit", "Edit Screen", false);
  btnSearch = Command(ToolBar, "btnSearch", "Search", "Search", false);
  btnBackOnline = Command(ToolBar, "btnBackOnline", "Back Online", "Back Online", false);
  btnPrint = Command(ToolBar, "btnPrint", "Print", "Print", false);
  btnExportTo = Command(ToolBar, "btnExportTo", "Export", "Export", false);
  btnSend_Msg = Command(ToolBar, "btnSend_Msg", "Message", "Send Message", false);
  btnSetting = Command(ToolBar, "btnSetting", "Settings", "Settings", false);
  ToolBar->addSeparator();
  btnMuteAlarm = Command(ToolBar, "btnMuteAlarm", "Mute", "Mute alarm sound", true);
  btnMuteAlarm->setCheckable(true);
  btnFullScreen = Command(ToolBar, "btnFullScreen", "Full Screen", "Full Screen", true);
  btnAbout = Command(ToolBar, "btnAbout", "About", "About Morwick", true);
  btnExit = Command(ToolBar, "btnExit", "Exit", "Exit", true);
  connect(btnFullScreen, &QToolButton::clicked, this, &TMainForm::btnFullScreenClick);
  connect(btnAbout, &QToolButton::clicked, this, &TMainForm::btnAboutClick);
  connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
  connect(btnMuteAlarm, &QToolButton::toggled, this, [this](bool on) {
    AlarmMuted = on;
    if (on && AlarmSound)
      AlarmSound->Stop();
  });
}

void TMainForm::createTopPanel() {
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* top = new QHBoxLayout(pnlTop);
  top->setContentsMargins(6, 4, 6, 4);
  top->addWidget(new QLabel(QStringLiteral("Well :"), pnlTop));
  txtWell = new TDropDownCombo(pnlTop);
  txtWell->setObjectName(QStringLiteral("txtWell"));
  txtWell->setMinimumWidth(160);
  top->addWidget(txtWell);
  top->addWidget(new QLabel(QStringLiteral("Wellbore :"), pnlTop));
  txtWellbore = new QComboBox(pnlTop);
  txtWellbore->setObjectName(QStringLiteral("txtWellbore"));
  txtWellbore->setMinimumWidth(160);
  top->addWidget(txtWellbore);
  btnRefreshWellbore = new QToolButton(pnlTop);
  btnRefreshWellbore->setObjectName(QStringLiteral("btnRefreshWellbore"));
  btnRefreshWellbore->setText(QStringLiteral("Refresh"));
  btnRefreshWellbore->setToolTip(QStringLiteral("Refresh Wells"));
  btnRefreshWellbore->setVisible(false);
  top->addWidget(btnRefreshWellbore);
  // activated: the user's pick only, as the lists' change events were;
  // selections set by the program call the handlers themselves.
  connect(txtWell, &TDropDownCombo::DropDown, this, &TMainForm::txtWellDropDown);
  connect(txtWell, &QComboBox::activated, this, &TMainForm::txtWellChange);
  connect(txtWellbore, &QComboBox::activated, this, &TMainForm::txtWellboreChange);
  connect(btnRefreshWellbore, &QToolButton::clicked, this, &TMainForm::btnRefreshWellboreClick);
  top->addSpacing(16);
  txtOperation = Value(pnlTop, top, QStringLiteral("Operation :"), "txtOperation");
  txtDepth = Value(pnlTop, top, QStringLiteral("Depth :"), "txtDepth");
  txtTVDDepth = Value(pnlTop, top, QStringLiteral("TVD :"), "txtTVDDepth");
  txtBitDepth = Value(pnlTop, top, QStringLiteral("Bit Depth :"), "txtBitDepth");
  top->addStretch(1);
  SecureImg = new QLabel(pnlTop);
  SecureImg->setObjectName(QStringLiteral("SecureImg"));
  SecureImg->setFixedSize(24, 24);
  SecureImg->setScaledContents(true);
  top->addWidget(SecureImg);
  txtServer = new QLabel(pnlTop);
  txtServer->setObjectName(QStringLiteral("txtServer"));
  top->addWidget(txtServer);
  top->addSpacing(12);
  txtUserName = new QLabel(pnlTop);
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  top->addWidget(txtUserName);
  top->addSpacing(12);
  txtTime = new QLabel(pnlTop);
  txtTime->setObjectName(QStringLiteral("txtTime"));
  top->addWidget(txtTime);
}

void TMainForm::createCentre() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(pnlTop);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  pnlSwitch = new QWidget(central);
  pnlSwitch->setObjectName(QStringLiteral("pnlSwitch"));
  pnlSwitch->setFixedWidth(150);
  middle->addWidget(pnlSwitch);
  MDIArea = new QMdiArea(central);
  MDIArea->setObjectName(QStringLiteral("MDIArea"));
  middle->addWidget(MDIArea, 1);
  outer->addLayout(middle, 1);
  pnlBottom = new QWidget(central);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* bottom = new QHBoxLayout(pnlBottom);
  bottom->setContentsMargins(6, 2, 6, 2);
  lblHistoryScreenStatus = new QLabel(pnlBottom);
  lblHistoryScreenStatus->setObjectName(QStringLiteral("lblHistoryScreenStatus"));
  bottom->addWidget(lblHistoryScreenStatus);
  bottom->addStretch(1);
  outer->addWidget(pnlBottom);
  setCentralWidget(central);
}

void TMainForm::createTimers() {
  LoadTimer = new QTimer(this);
  LoadTimer->setInterval(500);
  LoadTimer->setSingleShot(false);
  connect(LoadTimer, &QTimer::timeout, this, &TMainForm::LoadTimerTimer);
  m_mappingPoll = new QTimer(this);
  m_mappingPoll->setInterval(250);
  connect(m_mappingPoll, &QTimer::timeout, this, [this] {
    ReapMappingDownloads();
    if (m_mappingDownloads.empty())
      m_mappingPoll->stop();
  });
}

TMainForm::~TMainForm() {
  // A download still running reads this window's session: stop and join it.
  for (MappingDownload& d : m_mappingDownloads)
    d.thread->StopAndWait();
  m_mappingDownloads.clear();
  if (MainForm == this)
    MainForm = nullptr;
}

bool TMainForm::FormCreate() {
  m_session.SetXMLRequestsPath(
      platform::JoinPath(platform::ProgramFolder(), QStringLiteral("XMLRequests/")));
  Login = new TLogin(this, m_session);
  try {
    while (!Login->LoginDone) {
      if (apptermination::Requested()) {
        delete Login;
        Login = nullptr;
        return false;
      }
      Login->exec();
    }
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "FormCreate::->LoginDialog", e.what(), "Exception");
  }
  try {
    txtUserName->setText(Login->txtUserName->text());
    m_session.SetUserName(Login->txtUserName->text());
    m_session.SetPassword(Login->txtPassword->text());
    m_session.SetToken(Login->Token);
    const QString serverUrl = localdb::ReadCredentials().URL;
    m_session.SetServerURL(serverUrl);
    txtServer->setText(serverUrl);
    const QString lock = serverUrl.left(5) == QLatin1String("https") ? "green-lock-icon.png"
                                                                      : "red-lock-icon.png";
    SecureImg->setPixmap(QPixmap(platform::JoinPath(platform::ProgramFolder(), "Icons/" + lock)));
    SecureImg->setProperty("lockIcon", lock);
    delete Login;
    Login = nullptr;
    btnFullScreenClick();
    SwitchPanelWidth = pnlSwitch->width();
    txtTime->setText(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    WellLastIndex = -1;
    WellboreLastIndex = -1;
    ScreenCounter = 0;
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "FormCreate::->AfterLoginDialog", e.what(), "Exception");
  }
  delete Login;
  Login = nullptr;
  QApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
  return true;
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!m_shown) {
    m_shown = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  if (apptermination::Requested())
    return;
  LoadTimer->start();
  StandardValueList.clear();
  try {
    StandardValueList = localdb::ReadStandardValues();
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "FormShow", e.what(), localdb::EDatabaseError::ClassName);
  }
}

void TMainForm::LoadTimerTimer() {
  // The saved settings and screens are read here once the saved session
  // state is in place.
  LoadTimer->stop();
  btnFullScreenClick();
}

void TMainForm::btnFullScreenClick() {
  FullScreen = !FullScreen;
  if (!isVisible())
    return;
  if (FullScreen)
    showFullScreen();
  else
    showMaximized();
}

void TMainForm::btnAboutClick() {
  TAboutBox box(this);
  box.exec();
}

// ---- Well and wellbore choice -------------------------------------------

namespace {

// Hourglass for a long command; the default cursor again when it ends.
class BusyCursor {
public:
  BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
  }
  ~BusyCursor() {
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

const char* ClassOf(const std::exception& e) {
  if (dynamic_cast<const EXmlReplyError*>(&e))
    return EXmlReplyError::ClassName;
  if (dynamic_cast<const localdb::EDatabaseError*>(&e))
    return localdb::EDatabaseError::ClassName;
  return "std::exception";
}
} // namespace

namespace {
// A reply the loaders cannot read is a failure of the handler that asked.
void ThrowOnXmlError(const TServerResult& r) {
  if (!r.xmlError.empty())
    throw EXmlReplyError(r.xmlError);
}
} // namespace

void TMainForm::Load_Wells() {
  TServerClient client(m_session);
  const QString text = client.BuildRequest(QStringLiteral("WellRequest.txt"),
                                           {reqtpl::Text("@Token", client.Credentials().token)});
  // Another status than 200 (a 401 marks the token) leaves the list as it was.
  ThrowOnXmlError(client.Request(text, [this](const pugi::xml_node& root) { ParseWells(root); }));
}

void TMainForm::Load_Wellbores(const QString& wellID) {
  TServerClient client(m_session);
  const QString token = client.Credentials().token;
  QString text;
  if (!wellID.trimmed().isEmpty())
    text = client.BuildRequest(QStringLiteral("WellboreRequest.txt"),
                               {reqtpl::Text("@wellID", wellID), reqtpl::Text("@Token", token)});
  else
    text = client.BuildRequest(QStringLiteral("WellboreRequest_SettingForm.txt"),
                               {reqtpl::Text("@Token", token)});
  ThrowOnXmlError(
      client.Request(text, [this](const pugi::xml_node& root) { ParseWellbores(root); }));
}

void TMainForm::ParseWells(const pugi::xml_node& node) {
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "well")) {
      WellList.push_back({xmlread::AttrText(c, "uid"), {}, {}, {}});
      ++WellLastIndex;
      return;
    }
    if (WellList.empty() || !xmlread::ParentNamed(c, "well"))
      return;
    if (xmlread::Named(c, "name"))
      WellList.back().name = xmlread::ElementText(c);
    else if (xmlread::Named(c, "country"))
      WellList.back().country = xmlread::ElementText(c);
    else if (xmlread::Named(c, "field"))
      WellList.back().field = xmlread::ElementText(c);
  });
}

void TMainForm::ParseWellbores(const pugi::xml_node& node) {
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (xmlread::Named(c, "wellbore")) {
      WellboreList.push_back(
          {xmlread::AttrText(c, "uid"), xmlread::AttrText(c, "uidWell"), {}});
      ++WellboreLastIndex;
      return;
    }
    if (!WellboreList.empty() && xmlread::Named(c, "name") && xmlread::ParentNamed(c, "wellbore"))
      WellboreList.back().name = xmlread::ElementText(c);
  });
}

QString TMainForm::GetWellID(const QString& wellName) const {
  for (const well_struct& w : WellList)
    if (w.name == wellName)
      return w.uid;
  return QString();
}

void TMainForm::FillWellCombo() {
  // Each item keeps its well's uid, so wells of the same name stay apart.
  for (const well_struct& w : WellList)
    txtWell->addItem(w.name, w.uid);
  // Nothing is chosen until the user picks.
  txtWell->setCurrentIndex(-1);
}

void TMainForm::txtWellDropDown() {
  BusyCursor busy;
  try {
    if (txtWell->count() == 0) {
      if (WellList.empty())
        Load_Wells();
      FillWellCombo();
    }
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "TMainForm::txtWellEnter", e.what(), ClassOf(e));
  }
}

void TMainForm::btnRefreshWellboreClick() {
  BusyCursor busy;
  try {
    txtWell->clear();
    WellList.clear();
    WellLastIndex = -1;
    Load_Wells();
    FillWellCombo();
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "btnRefreshWellboreClick", e.what(), ClassOf(e));
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::txtWellChange() {
  BusyCursor busy;
  try {
    txtWellbore->clear();
    btnSearch->setEnabled(false);
    btnPrint->setEnabled(false);
    WellboreLastIndex = -1;
    WellboreList.clear();
    // The picked item's own uid; an item put in without one goes by name.
    const QVariant uid = txtWell->currentData();
    const QString wellId =
        uid.isValid() ? uid.toString() : GetWellID(txtWell->currentText());
    Load_Wellbores(wellId);
    for (const wellbore_struct& b : WellboreList)
      txtWellbore->addItem(b.name, QStringList{b.uid, b.uidWell});
    txtWellbore->setCurrentIndex(-1);
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "txtWellChange", e.what(), ClassOf(e));
    HelperAppManager::ShowCommunicationError();
  }
}

void TMainForm::ReapMappingDownloads() {
  for (auto it = m_mappingDownloads.begin(); it != m_mappingDownloads.end();) {
    if (it->outcome->Finished()) {
      it->thread->WaitFor();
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

void TMainForm::txtWellboreChange() {
  BusyCursor busy;
  if (txtWellbore->currentText().trimmed().isEmpty())
    return;
  bool disabled = false;
  try {
    const QStringList ids = txtWellbore->currentData().toStringList();
    if (ids.size() == 2) {
      SelectedWellboreID = ids[0];
      SelectedWellID = ids[1];
    } else {
      for (const wellbore_struct& b : WellboreList)
        if (b.name == txtWellbore->currentText()) {
          SelectedWellboreID = b.uid;
          SelectedWellID = b.uidWell;
          break;
        }
    }

    ReapMappingDownloads();
    std::vector<std::shared_ptr<ThreadOutcome>> started;
    auto startOrJoin = [&](int kind) {
      if (!disabled) {
        LoadingForm = HelperAppManager::ShowLoadingForm(this);
        setEnabled(false);
        disabled = true;
      }
      // A download of the same mapping still running (its first waiter gave
      // up on the other thread's error) is waited for, not started twice:
      // two downloads would write the mapping twice.
      for (const MappingDownload& d : m_mappingDownloads)
        if (d.kind == kind && d.wellId == SelectedWellID && d.wellboreId == SelectedWellboreID) {
          started.push_back(d.outcome);
          return;
        }
      std::unique_ptr<TViewerJob> job;
      if (kind == HelperAppManager::LogMapping)
        job = std::make_unique<TThreadMapping>(m_session, SelectedWellID, SelectedWellboreID);
      else
        job = std::make_unique<TRealThreadMapping>(m_session, SelectedWellID, SelectedWellboreID);
      MappingDownload d{kind, SelectedWellID, SelectedWellboreID, nullptr, job->Outcome()};
      d.thread = StartJob(std::move(job));
      started.push_back(d.outcome);
      m_mappingDownloads.push_back(std::move(d));
      m_mappingPoll->start();
    };
    if (!HelperAppManager::CheckExistMapping(HelperAppManager::LogMapping, SelectedWellID,
                                             SelectedWellboreID))
      startOrJoin(HelperAppManager::LogMapping);
    if (!HelperAppManager::CheckExistMapping(HelperAppManager::RealtimeMapping, SelectedWellID,
                                             SelectedWellboreID))
      startOrJoin(HelperAppManager::RealtimeMapping);

    if (!MDIArea->subWindowList().isEmpty()) {
      btnRun->setEnabled(true);
      btnSearch->setEnabled(false);
      btnPrint->setEnabled(false);
      if (QMdiSubWindow* active = MDIArea->activeSubWindow()) {
        for (const QWidget* w : active->findChildren<QWidget*>()) {
          const char* cls = w->metaObject()->className();
          if (!std::strcmp(cls, "TGraphicControl2") || !std::strcmp(cls, "TGraphicControl3") ||
              !std::strcmp(cls, "TLithologyControl")) {
            btnSearch->setEnabled(true);
            break;
          }
        }
      }
    }

    if (!started.empty()) {
      // A failure ends the wait at once; otherwise every download ends it.
      bool failed = false;
      const bool stayed = WaitModal(this, [&] {
        for (const auto& o : started)
          failed = failed || o->Failed();
        if (failed)
          return true;
        for (const auto& o : started)
          if (!o->Finished())
            return false;
        return true;
      });
      if (!stayed)
        return;  // the window went during the wait
      if (failed)
        platform::GetPrompter().Message(
            nullptr, QStringLiteral("Morwick"),
            QStringLiteral("There's been a connection error while downloading the mapping "
                           "values. \nPlease try again later."),
            platform::MsgIcon::Error, platform::mbOK);
      HelperAppManager::CloseLoadingForm(LoadingForm);
      LoadingForm = nullptr;
    }
    setEnabled(true);
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "txtWellboreChange", e.what(), ClassOf(e));
    setEnabled(true);
    HelperAppManager::CloseLoadingForm(LoadingForm);
    LoadingForm = nullptr;
    HelperAppManager::ShowCommunicationError();
  }
  btnSend_Msg->setEnabled(true);
  btnExportTo->setEnabled(true);
}
