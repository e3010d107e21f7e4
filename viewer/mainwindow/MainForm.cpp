#include "viewer/mainwindow/MainForm.h"

#include "common/ErrorLog.h"
#include "common/Tls.h"
#include "platform/BusyCursor.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Thread.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/FrmLoading.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/dialogs/Login.h"
#include "viewer/mainwindow/TimeZoneOffset.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/ServerClient.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>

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

// A button whose text or picture changes keeps the width of the widest of
// them (each state applied in turn, the last one left shown), so that the
// buttons right of it stay where the user aims.
void KeepWidestOf(QToolButton* b, std::initializer_list<std::function<void()>> states) {
  int widest = 0;
  for (const auto& apply : states) {
    apply();
    widest = std::max(widest, b->sizeHint().width());
  }
  b->setFixedWidth(widest);
}

// A label that can give up width when its row is short: it shows as much of
// its text as fits, ending in "...", and the whole text as its tip. It keeps
// its whole text up to keepWidth pixels, and never less than leastWidth.
class ElidedLabel : public QLabel {
public:
  explicit ElidedLabel(QWidget* parent, int keepWidth, int leastWidth = 0)
      : QLabel(parent), m_keepWidth(keepWidth), m_leastWidth(leastWidth) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize minimumSizeHint() const override {
    const int whole = sizeHint().width();
    return QSize(std::max(m_leastWidth, std::min(whole, m_keepWidth)),
                 QLabel::minimumSizeHint().height());
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    setToolTip(shown == text() ? QString() : text());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
  }

private:
  int m_keepWidth;
  int m_leastWidth;
};

QLabel* Value(QWidget* parent, QHBoxLayout* row, const QString& caption, const QString& name) {
  auto* cap = new QLabel(caption, parent);
  row->addWidget(cap);
  // The live values are what the panel is for: they keep their whole text
  // (a fixed minimum width would let them be cut first), and room for a
  // value that comes later.
  auto* v = new ElidedLabel(parent, 140, 40);
  v->setObjectName(name);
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
  // Not larger than the screen it opens on (a laptop's 1366 x 768).
  QSize start(1280, 800);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    start = start.boundedTo(screen->availableSize());
  resize(start);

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
  m_AlarmMuted = false;
  try {
    m_AlarmSoundFile =
        platform::JoinPath(platform::ProgramFolder(), QStringLiteral("Warnnig Alarms/danger_warning.mp3"));
    m_AlarmSound = CreateAlarmPlayer();
    if (!m_AlarmSound || !m_AlarmSound->Open(m_AlarmSoundFile))
      throw std::runtime_error("alarm sound unavailable");
    m_AlarmSoundUnavailable = false;
    m_btnMuteAlarm->setVisible(true);
  } catch (...) {
    m_AlarmSoundUnavailable = true;
    m_btnMuteAlarm->setVisible(false);
  }
  m_session.TimeZoneOffset = CurrentTimeZoneOffset();
  SetupScreenCommands();
  SetupCommands();
  KeepWidestOf(m_btnRun, {[this] { SetRunPicture(true); }, [this] { SetRunPicture(false); }});
  KeepWidestOf(m_btnMuteAlarm, {[this] { m_btnMuteAlarm->setText(QStringLiteral("Unmute")); },
                                [this] { m_btnMuteAlarm->setText(QStringLiteral("Mute")); }});
}

void TMainForm::createToolBar() {
  m_ToolBar = addToolBar(QStringLiteral("ToolBar"));
  m_ToolBar->setObjectName(QStringLiteral("ToolBar"));
  m_ToolBar->setMovable(false);
  // Commands whose windows come later are present and disabled.
  m_btnOpen = Command(m_ToolBar, "btnOpen", "Open", "Open New File", false);
  m_btnRun = Command(m_ToolBar, "btnRun", "Run", "Run", false);
  m_btnRefreshCurrentScreen = Command(m_ToolBar, "btnRefreshCurrentScreen", "Refresh", "Refresh Current Screen", false);
  m_btnEditCurrentScreen = Command(m_ToolBar, "btnEditCurrentScreen", "Edit", "Edit Current Screen", false);
  m_btnSearch = Command(m_ToolBar, "btnSearch", "Search", "Search Data", false);
  m_btnBackOnline = Command(m_ToolBar, "btnBackOnline", "Back Online", "Back to Online", false);
  m_btnPrint = Command(m_ToolBar, "btnPrint", "Print", "Print", false);
  m_btnExportTo = Command(m_ToolBar, "btnExportTo", "Export", "Export", false);
  m_btnSend_Msg = Command(m_ToolBar, "btnSend_Msg", "Message", "Send Message", false);
  m_btnSetting = Command(m_ToolBar, "btnSetting", "Settings", "Settings and Data Access", false);
  m_ToolBar->addSeparator();
  m_btnMuteAlarm = Command(m_ToolBar, "btnMuteAlarm", "Mute", "Mute alarm sound", true);
  m_btnMuteAlarm->setCheckable(true);
  m_btnFullScreen = Command(m_ToolBar, "btnFullScreen", "Full Screen", "Full Screen", true);
  m_btnAbout = Command(m_ToolBar, "btnAbout", "About", "About Morwick", true);
  m_btnExit = Command(m_ToolBar, "btnExit", "Exit", "Exit", true);
  connect(m_btnFullScreen, &QToolButton::clicked, this, &TMainForm::btnFullScreenClick);
  connect(m_btnAbout, &QToolButton::clicked, this, &TMainForm::btnAboutClick);
  connect(m_btnExit, &QToolButton::clicked, this, &TMainForm::btnExitClick);
}

void TMainForm::createTopPanel() {
  m_pnlTop = new QWidget(this);
  m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
  // What the panel shows never widens the window: a set minimum stands in
  // for the one its texts would ask, and a row too long for the window's
  // width cuts its longest labels (with "...") instead.
  m_pnlTop->setMinimumWidth(1);
  auto* top = new QHBoxLayout(m_pnlTop);
  top->setContentsMargins(6, 4, 6, 4);
  top->addWidget(new QLabel(QStringLiteral("Well :"), m_pnlTop));
  m_txtWell = new TDropDownCombo(m_pnlTop);
  m_txtWell->setObjectName(QStringLiteral("txtWell"));
  // Long well and wellbore names widen the lists' pop-ups, not the panel.
  m_txtWell->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_txtWell->setMinimumContentsLength(10);
  top->addWidget(m_txtWell);
  top->addWidget(new QLabel(QStringLiteral("Wellbore :"), m_pnlTop));
  m_txtWellbore = new QComboBox(m_pnlTop);
  m_txtWellbore->setObjectName(QStringLiteral("txtWellbore"));
  m_txtWellbore->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_txtWellbore->setMinimumContentsLength(10);
  top->addWidget(m_txtWellbore);
  m_btnRefreshWellbore = new QToolButton(m_pnlTop);
  m_btnRefreshWellbore->setObjectName(QStringLiteral("btnRefreshWellbore"));
  m_btnRefreshWellbore->setText(QStringLiteral("Refresh"));
  m_btnRefreshWellbore->setToolTip(QStringLiteral("Refresh Wells"));
  m_btnRefreshWellbore->setVisible(false);
  top->addWidget(m_btnRefreshWellbore);
  // activated: the user's pick only, as the lists' change events were;
  // selections set by the program call the handlers themselves.
  connect(m_txtWell, &TDropDownCombo::DropDown, this, &TMainForm::txtWellDropDown);
  connect(m_txtWell, &QComboBox::activated, this, &TMainForm::txtWellChange);
  connect(m_txtWellbore, &QComboBox::activated, this, &TMainForm::txtWellboreChange);
  connect(m_btnRefreshWellbore, &QToolButton::clicked, this, &TMainForm::btnRefreshWellboreClick);
  top->addSpacing(16);
  m_txtOperation = Value(m_pnlTop, top, QStringLiteral("Operation :"), "txtOperation");
  m_txtDepth = Value(m_pnlTop, top, QStringLiteral("Depth :"), "txtDepth");
  m_txtTVDDepth = Value(m_pnlTop, top, QStringLiteral("TVD :"), "txtTVDDepth");
  m_txtBitDepth = Value(m_pnlTop, top, QStringLiteral("Bit Depth :"), "txtBitDepth");
  top->addStretch(1);
  m_SecureImg = new QLabel(m_pnlTop);
  m_SecureImg->setObjectName(QStringLiteral("SecureImg"));
  m_SecureImg->setFixedSize(24, 24);
  m_SecureImg->setScaledContents(true);
  top->addWidget(m_SecureImg);
  // The address and user name stay the same all session: they give up
  // width before the live values do.
  m_txtServer = new ElidedLabel(m_pnlTop, 40);
  m_txtServer->setObjectName(QStringLiteral("txtServer"));
  top->addWidget(m_txtServer);
  top->addSpacing(12);
  m_txtUserName = new ElidedLabel(m_pnlTop, 60);
  m_txtUserName->setObjectName(QStringLiteral("txtUserName"));
  top->addWidget(m_txtUserName);
  top->addSpacing(12);
  // The time keeps its whole text, the note of a screen whose data stopped
  // too, where the row has room; longer texts are cut.
  m_txtTime = new ElidedLabel(
      m_pnlTop, m_pnlTop->fontMetrics().horizontalAdvance(QStringLiteral("no data since 30/12/2026 23:59:59")) + 4);
  m_txtTime->setObjectName(QStringLiteral("txtTime"));
  top->addWidget(m_txtTime);
}

void TMainForm::createCentre() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(m_pnlTop);

  m_MDIArea = new QMdiArea(central);
  m_MDIArea->setObjectName(QStringLiteral("MDIArea"));
  outer->addWidget(m_MDIArea, 1);
  m_pnlBottom = new QWidget(central);
  m_pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* bottom = new QHBoxLayout(m_pnlBottom);
  bottom->setContentsMargins(6, 2, 6, 2);
  m_lblHistoryScreenStatus = new QLabel(m_pnlBottom);
  m_lblHistoryScreenStatus->setObjectName(QStringLiteral("lblHistoryScreenStatus"));
  bottom->addWidget(m_lblHistoryScreenStatus);
  bottom->addStretch(1);
  outer->addWidget(m_pnlBottom);
  setCentralWidget(central);
  createSwitchPanel();
}

void TMainForm::createTimers() {
  m_LoadTimer = new QTimer(this);
  m_LoadTimer->setInterval(500);
  m_LoadTimer->setSingleShot(false);
  connect(m_LoadTimer, &QTimer::timeout, this, &TMainForm::LoadTimerTimer);
  m_mappingPoll = new QTimer(this);
  m_mappingPoll->setInterval(250);
  m_listPoll = new QTimer(this);
  m_listPoll->setInterval(20);
  connect(m_listPoll, &QTimer::timeout, this, &TMainForm::PollListRequests);
  m_standInTimer = new QTimer(this);
  m_standInTimer->setInterval(1000);
  connect(m_standInTimer, &QTimer::timeout, this, &TMainForm::RefreshStandIns);
  connect(m_mappingPoll, &QTimer::timeout, this, [this] {
    ReapMappingDownloads();
    if (m_mappingDownloads.empty())
      m_mappingPoll->stop();
  });
}

TMainForm::~TMainForm() {
  // Screen windows stop their threads before the session they read goes.
  for (TMDIForm* w : ScreenWindows())
    CloseScreenWindow(w);
  if (m_screenHost)
    screen::SetHost(nullptr);
  // A download still running reads this window's session and writes the
  // local tables: given up (its request cut) like every other worker.
  for (MappingDownload& d : m_mappingDownloads)
    AbandonThread(std::move(d.thread));
  m_mappingDownloads.clear();
  m_list.reset();
  // The window's end, and the program's: the workers given up end within
  // moments, and are reaped here within a bound, never waited for past it.
  // One still running holds the session (its server client shares it).
  ReapAbandonedThreads(kEndReapMs);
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
    LogException("MainForm", "FormCreate::->LoginDialog", e);
  }
  try {
    m_txtUserName->setText(Login->txtUserName->text());
    m_session.SetUserName(Login->txtUserName->text());
    m_session.SetPassword(Login->txtPassword->text());
    m_session.SetToken(Login->Token);
    const QString serverUrl = localdb::ReadCredentials().URL;
    m_session.SetServerURL(serverUrl);
    m_txtServer->setText(serverUrl);
    const QString lock = serverUrl.left(5) == QLatin1String("https") ? "green-lock-icon.png"
                                                                      : "red-lock-icon.png";
    m_SecureImg->setPixmap(QPixmap(platform::JoinPath(platform::ProgramFolder(), "Icons/" + lock)));
    m_SecureImg->setProperty("lockIcon", lock);
    delete Login;
    Login = nullptr;
    btnFullScreenClick();
    m_SwitchPanelWidth = m_pnlSwitch->width();
    const QDateTime now = QDateTime::currentDateTime();
    m_txtTime->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat) + ' ' +
                       QLocale::system().toString(now.time(), QLocale::LongFormat));
    m_WellLastIndex = -1;
    m_WellboreLastIndex = -1;
    m_ScreenCounter = 0;
  } catch (const std::exception& e) {
    LogException("MainForm", "FormCreate::->AfterLoginDialog", e);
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
  m_LoadTimer->start();
  m_StandardValueList.clear();
  try {
    m_StandardValueList = localdb::ReadStandardValues();
  } catch (const std::exception& e) {
    LogException("MainForm", "FormShow", e);
  }
}

void TMainForm::LoadTimerTimer() {
  LoadUserConfig1(UserName());
  m_LoadTimer->stop();
  btnFullScreenClick();
}

void TMainForm::btnFullScreenClick() {
  TMDIForm* active = ActiveScreen();
  m_FullScreen = !m_FullScreen;
  m_btnFullScreen->setToolTip(m_FullScreen ? QStringLiteral("Normal Screen")
                                           : QStringLiteral("Full Screen"));
  // Screen windows lose their frame in full screen and get it back after.
  for (QMdiSubWindow* sub : m_MDIArea->subWindowList()) {
    if (m_FullScreen)
      sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    else
      sub->setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    sub->showMaximized();
  }
  if (active && active->SubWindow())
    m_MDIArea->setActiveSubWindow(active->SubWindow());
  if (!isVisible())
    return;
  if (m_FullScreen)
    showFullScreen();
  else
    showMaximized();
}
