#include "viewer/MainForm.h"

#include "common/ErrorLog.h"
#include "common/Tls.h"
#include "platform/Paths.h"
#include "viewer/AboutBox.h"
#include "viewer/AppTerminate.h"
#include "viewer/Login.h"
#include "viewer/TimeZoneOffset.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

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

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  pnlTop = new QWidget(central);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* top = new QHBoxLayout(pnlTop);
  top->setContentsMargins(6, 4, 6, 4);
  top->addWidget(new QLabel(QStringLiteral("Well :"), pnlTop));
  txtWell = new QComboBox(pnlTop);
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
  top->addWidget(btnRefreshWellbore);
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

  LoadTimer = new QTimer(this);
  LoadTimer->setInterval(500);
  LoadTimer->setSingleShot(false);
  connect(LoadTimer, &QTimer::timeout, this, &TMainForm::LoadTimerTimer);

  // Constructor steps: TLS, settings, alarm player, time zone.
  InitSSLLibrary();
  RefreshLithologyMin = 5;
  RefreshControlsSec = 1;
  GraphAutoScrollMin = 1;
  PrintShowDateHours = 12;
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
  TimeZoneOffset = CurrentTimeZoneOffset();
}

TMainForm::~TMainForm() {
  if (MainForm == this)
    MainForm = nullptr;
}

QString TMainForm::TokenStatus() const {
  std::lock_guard<std::mutex> l(m_statusLock);
  return m_tokenStatus;
}

void TMainForm::SetTokenStatus(const QString& status) {
  std::lock_guard<std::mutex> l(m_statusLock);
  m_tokenStatus = status;
}

bool TMainForm::FormCreate() {
  XMLRequestsPath = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("XMLRequests/"));
  Login = new TLogin(this);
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
    UserName = Login->txtUserName->text();
    Password = Login->txtPassword->text();
    Token = Login->Token;
    ServerURL = localdb::ReadCredentials().URL;
    txtServer->setText(ServerURL);
    const QString lock = ServerURL.left(5) == QLatin1String("https") ? "green-lock-icon.png"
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
