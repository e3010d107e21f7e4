/*
 * Builds the main window, takes the user through login and then handles the choice of a well and a
 * wellbore. FormCreate copies the login result into the session values that later requests use;
 * the first show event then leads to FormShow, which starts LoadTimer. Picking a well requests its
 * wellbores, and picking a wellbore starts the mapping downloads that are still needed on worker
 * threads. The window waits for them while it keeps handling events. Started threads stay in
 * m_mappingDownloads until they are found finished or the destructor joins them.
 */
#include "viewer/MainForm.h"

#include "common/ErrorLog.h"
#include "common/Tls.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/Thread.h"
#include "viewer/AboutBox.h"
#include "viewer/AppTerminate.h"
#include "viewer/FrmLoading.h"
#include "viewer/HelperAppManager.h"
#include "viewer/Login.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ServerPost.h"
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
#include <thread>

TMainForm* MainForm = nullptr;

namespace {
// The toolbar is the parent and frees the button; callers keep the returned pointer without owning
// it.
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

// A label that can give up width when its row is short: it shows as much of
// its text as fits, ending in "...", and the whole text as its tip. It keeps
// its whole text up to keepWidth pixels.
class ElidedLabel : public QLabel {
public:
  explicit ElidedLabel(QWidget* parent, int keepWidth) : QLabel(parent), m_keepWidth(keepWidth) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // The hint is the smaller of the whole text's width and m_keepWidth. With a keep width of 80, a
  // text 200 pixels wide reports 80 and one 50 pixels wide reports 50.
  QSize minimumSizeHint() const override {
    const int whole = sizeHint().width();
    return QSize(std::min(whole, m_keepWidth), QLabel::minimumSizeHint().height());
  }

protected:
  // Only the painted string is shortened, so text() still gives callers the whole value.
  // elidedText returns its input unchanged when it fits, and that equality decides whether a tip
  // is needed.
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
};

QLabel* Value(QWidget* parent, QHBoxLayout* row, const QString& caption, const QString& name) {
  auto* cap = new QLabel(caption, parent);
  row->addWidget(cap);
  auto* v = new ElidedLabel(parent, 60);
  v->setMinimumWidth(40);  // room for a value that comes later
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
  // boundedTo takes the smaller value in each direction: with 1366 x 728 available, the window
  // starts at 1280 x 728. Without a primary screen the size stays 1280 x 800.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    start = start.boundedTo(screen->availableSize());
  resize(start);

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
  // No window behind these yet: they stay disabled where a wellbore choice
  // would enable them, rather than offer a command that does nothing.
  btnExportTo->setProperty("noWindowYet", true);
  btnSend_Msg->setProperty("noWindowYet", true);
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
  // toggled also fires when the program changes the check state, so AlarmMuted follows the button
  // in both cases. AlarmSound is tested because the button exists before the player is created.
  // Unmuting does not restart a stopped sound.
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
  // This combo type is needed for its DropDown signal, which triggers the first loading of the
  // wells.
  txtWell = new TDropDownCombo(pnlTop);
  txtWell->setObjectName(QStringLiteral("txtWell"));
  // Long well and wellbore names widen the lists' pop-ups, not the panel.
  txtWell->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  txtWell->setMinimumContentsLength(14);
  top->addWidget(txtWell);
  top->addWidget(new QLabel(QStringLiteral("Wellbore :"), pnlTop));
  txtWellbore = new QComboBox(pnlTop);
  txtWellbore->setObjectName(QStringLiteral("txtWellbore"));
  txtWellbore->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  txtWellbore->setMinimumContentsLength(14);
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
  txtServer = new ElidedLabel(pnlTop, 80);
  txtServer->setObjectName(QStringLiteral("txtServer"));
  top->addWidget(txtServer);
  top->addSpacing(12);
  txtUserName = new ElidedLabel(pnlTop, 160);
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
  // Stretch 1 gives the MDI area all the width left beside the fixed 150 pixels of pnlSwitch.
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
  // The timer repeats, but LoadTimerTimer stops it at its first tick, so each start gives one call
  // after about 500 ms.
  LoadTimer->setSingleShot(false);
  connect(LoadTimer, &QTimer::timeout, this, &TMainForm::LoadTimerTimer);

  // Constructor steps: TLS, settings, alarm player, time zone.
  InitSSLLibrary();
  RefreshLithologyMin = 5;
  RefreshControlsSec = 1;
  GraphAutoScrollMin = 1;
  PrintShowDateHours = 12;
  AlarmMuted = false;
  // A missing player and a sound that cannot be opened end in the same catch, and the window is
  // still created. AlarmSound can be non-null after a failed Open, so AlarmSoundUnavailable is the
  // value to test, not the pointer. This step uses btnMuteAlarm and must come after the toolbar is
  // built.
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

// The body of a destructor runs before the members are destroyed, so the threads are joined while
// the data they read still exists.
TMainForm::~TMainForm() {
  // A download still running reads this window's session: stop and join it.
  for (MappingDownload& d : m_mappingDownloads)
    d.thread->StopAndWait();
  m_mappingDownloads.clear();
  // A window created later has already put itself into MainForm; that pointer must not be cleared
  // here.
  if (MainForm == this)
    MainForm = nullptr;
}

// The copy is made while the lock is held. Returning a reference would let a caller read the
// string while another thread replaces it.
QString TMainForm::TokenStatus() const {
  std::lock_guard<std::mutex> l(m_statusLock);
  return m_tokenStatus;
}

void TMainForm::SetTokenStatus(const QString& status) {
  std::lock_guard<std::mutex> l(m_statusLock);
  m_tokenStatus = status;
}

// Returns false only when termination was requested before the login was done. Errors in the steps
// after the dialog are logged and still lead to true.
bool TMainForm::FormCreate() {
  XMLRequestsPath = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("XMLRequests/"));
  Login = new TLogin(this);
  try {
    // A dialog that closes with LoginDone still false is shown again. The termination request is
    // tested before each round, so it takes effect once the running exec returns.
    while (!Login->LoginDone) {
      if (apptermination::Requested()) {
        delete Login;
        Login = nullptr;
        return false;
      }
      Login->exec();
    }
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "FormCreate::->LoginDialog", e.what(), ExceptionClassName(e).c_str());
  }
  try {
    // Everything needed from the dialog has to be copied before it is deleted below.
    txtUserName->setText(Login->txtUserName->text());
    UserName = Login->txtUserName->text();
    Password = Login->txtPassword->text();
    Token = Login->Token;
    // The address comes from the credentials stored in the local database, not from a field of the
    // dialog.
    ServerURL = localdb::ReadCredentials().URL;
    txtServer->setText(ServerURL);
    // The icon reflects only the scheme of the address. The first five characters are compared
    // with case: an address beginning "http:" differs from "https" in the fifth and gets the red
    // lock.
    const QString lock = ServerURL.left(5) == QLatin1String("https") ? "green-lock-icon.png"
                                                                      : "red-lock-icon.png";
    SecureImg->setPixmap(QPixmap(platform::JoinPath(platform::ProgramFolder(), "Icons/" + lock)));
    SecureImg->setProperty("lockIcon", lock);
    delete Login;
    Login = nullptr;
    // While the window is hidden this only turns FullScreen from false to true. The timer's call
    // after the first show turns it back to false and shows the window maximized, unless it was
    // toggled in between.
    btnFullScreenClick();
    SwitchPanelWidth = pnlSwitch->width();
    const QDateTime now = QDateTime::currentDateTime();
    txtTime->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat) + ' ' +
                     QLocale::system().toString(now.time(), QLocale::LongFormat));
    WellLastIndex = -1;
    WellboreLastIndex = -1;
    ScreenCounter = 0;
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "FormCreate::->AfterLoginDialog", e.what(),
             ExceptionClassName(e).c_str());
  }
  // Login is already null after a normal run, and deleting null does nothing. This covers an
  // exception thrown before the delete inside the try block.
  delete Login;
  Login = nullptr;
  QApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
  return true;
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window is shown again, but FormShow may run only once. The
  // flag is set before the call, so a show event arriving during FormShow does not start it again.
  if (!m_shown) {
    m_shown = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  if (apptermination::Requested())
    return;
  // Started before the database is read, so a failed read does not keep the timer from running.
  // StandardValueList is then left empty.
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
  // The flag changes even when the window is hidden and the method returns early, so each call
  // counts as one toggle.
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
// pugixml gives an empty string, not null, as the name of an empty node, so strcmp can be called
// without a check.
bool NameIs(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Hourglass for a long command; the default cursor again when it ends.
class BusyCursor {
public:
  BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the hourglass appear before the command blocks the thread. User input is dispatched
    // too, so other handlers can run here before the command's own steps begin.
    QCoreApplication::processEvents();
  }
  // Runs on every way out of the scope, early returns and exceptions included. Qt stacks override
  // cursors, so each instance must restore exactly once.
  ~BusyCursor() {
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Gives the class name for the log. Only these two types are told apart; a std::runtime_error, for
// example, is logged as "std::exception".
const char* ClassOf(const std::exception& e) {
  if (dynamic_cast<const serverpost::EXmlReplyError*>(&e))
    return serverpost::EXmlReplyError::ClassName;
  if (dynamic_cast<const localdb::EDatabaseError*>(&e))
    return localdb::EDatabaseError::ClassName;
  return "std::exception";
}
} // namespace

// Post hands the reply back directly, so the caller waits for the server. A reply without a body
// leaves WellList as it was and is not treated as an error; LoadReply runs before any entry is
// added, so an unreadable reply adds none.
void TMainForm::Load_Wells() {
  const serverpost::Session s = serverpost::SessionOf(this);
  const QString text = serverpost::BuildRequest(s, QStringLiteral("WellRequest.txt"),
                                                {reqtpl::Text("@Token", Token)});
  const serverpost::Reply reply = serverpost::Post(s, text);
  if (!reply.hasBody)
    return;
  pugi::xml_document doc;
  serverpost::LoadReply(doc, reply.body);
  ParseWells(doc.document_element());
}

void TMainForm::Load_Wellbores(const QString& wellID) {
  const serverpost::Session s = serverpost::SessionOf(this);
  QString text;
  // A blank id selects the template that is filled with the token alone. txtWellChange can get
  // here with an empty id when GetWellID finds no well of that name.
  if (!wellID.trimmed().isEmpty())
    text = serverpost::BuildRequest(
        s, QStringLiteral("WellboreRequest.txt"),
        {reqtpl::Text("@wellID", wellID), reqtpl::Text("@Token", Token)});
  else
    text = serverpost::BuildRequest(s, QStringLiteral("WellboreRequest_SettingForm.txt"),
                                    {reqtpl::Text("@Token", Token)});
  const serverpost::Reply reply = serverpost::Post(s, text);
  if (!reply.hasBody)
    return;
  pugi::xml_document doc;
  serverpost::LoadReply(doc, reply.body);
  ParseWellbores(doc.document_element());
}

// Values are written to WellList.back(), so this depends on a well being visited before its own
// children and before the next well.
void TMainForm::ParseWells(const pugi::xml_node& node) {
  serverpost::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (NameIs(c, "well")) {
      WellList.push_back({serverpost::AttrText(c, "uid"), {}, {}, {}});
      // Stays the index of the last entry: from -1 with an empty list, two wells bring it to 1.
      ++WellLastIndex;
      return;
    }
    // Only direct children of a well count. A name element nested deeper, inside some other
    // element of the well, must not overwrite the well's name.
    if (WellList.empty() || !NameIs(c.parent(), "well"))
      return;
    if (NameIs(c, "name"))
      WellList.back().name = serverpost::NodeText(c);
    else if (NameIs(c, "country"))
      WellList.back().country = serverpost::NodeText(c);
    else if (NameIs(c, "field"))
      WellList.back().field = serverpost::NodeText(c);
  });
}

void TMainForm::ParseWellbores(const pugi::xml_node& node) {
  serverpost::WalkDescendants(node, [this](const pugi::xml_node& c) {
    if (NameIs(c, "wellbore")) {
      // The parent well's uid is stored with each wellbore, so one picked entry supplies both ids
      // of the selection.
      WellboreList.push_back(
          {serverpost::AttrText(c, "uid"), serverpost::AttrText(c, "uidWell"), {}});
      ++WellboreLastIndex;
      return;
    }
    if (!WellboreList.empty() && NameIs(c, "name") && NameIs(c.parent(), "wellbore"))
      WellboreList.back().name = serverpost::NodeText(c);
  });
}

QString TMainForm::GetWellID(const QString& wellName) const {
  for (const well_struct& w : WellList)
    if (w.name == wellName)
      return w.uid;
  return QString();
}

// Appends, so callers make sure the combo is empty. Qt selects the first item added to an empty
// combo, hence the reset to -1 at the end; neither step emits activated, so txtWellChange does not
// run.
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
    // Wells are requested only when both the combo and WellList are empty. After a failed load
    // both are still empty, and opening the list again makes a new attempt. The failure is only
    // logged here, with no message to the user.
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
    // The loader and FillWellCombo both append, so combo and list are emptied first or each well
    // would appear twice. If the request fails they stay empty, and the next drop-down loads them
    // again.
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
    // The old wellbores go before the request, so a failed load cannot leave those of another well
    // on offer. SelectedWellID and SelectedWellboreID keep their values until a wellbore is
    // picked.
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
    // The order of the pair matters: txtWellboreChange reads element 0 as the wellbore's uid and
    // element 1 as the well's.
    for (const wellbore_struct& b : WellboreList)
      txtWellbore->addItem(b.name, QStringList{b.uid, b.uidWell});
    txtWellbore->setCurrentIndex(-1);
  } catch (const std::exception& e) {
    ErrorLog("MainForm", "txtWellChange", e.what(), ClassOf(e));
    HelperAppManager::ShowCommunicationError();
  }
}

// Joins and drops the downloads whose finished flag is set and leaves running ones alone, so it
// does not wait for a transfer. erase returns the next element, so the iterator is advanced only
// in the other branch.
void TMainForm::ReapMappingDownloads() {
  for (auto it = m_mappingDownloads.begin(); it != m_mappingDownloads.end();) {
    if (it->finished->load()) {
      it->thread->WaitFor();
      it = m_mappingDownloads.erase(it);
    } else {
      ++it;
    }
  }
}

// Reaps first, so downloads that have ended since the last call are not counted.
int TMainForm::MappingThreadsRunning() {
  ReapMappingDownloads();
  return static_cast<int>(m_mappingDownloads.size());
}

// Sets the selection, starts or joins the downloads of missing mappings, and waits until all have
// finished or one has failed. The wait handles events, so the window is disabled meanwhile to keep
// the user from picking another wellbore. A blank choice returns before anything changes.
void TMainForm::txtWellboreChange() {
  BusyCursor busy;
  if (txtWellbore->currentText().trimmed().isEmpty())
    return;
  // Makes the loading form appear and the window go disabled once, even if both mappings have to
  // be fetched.
  bool disabled = false;
  try {
    const QStringList ids = txtWellbore->currentData().toStringList();
    if (ids.size() == 2) {
      SelectedWellboreID = ids[0];
      SelectedWellID = ids[1];
    } else {
      // Items without the pair of ids are looked up by name; among wellbores of the same name the
      // first one wins.
      for (const wellbore_struct& b : WellboreList)
        if (b.name == txtWellbore->currentText()) {
          SelectedWellboreID = b.uid;
          SelectedWellID = b.uidWell;
          break;
        }
    }

    // Has to come before startOrJoin. A download that already ended in failure would otherwise
    // still match, and its old failed flag would end the new wait instead of a fresh download
    // being started.
    ReapMappingDownloads();
    struct Cells {
      // The flags are shared by the thread, its entry in m_mappingDownloads and this wait. Events
      // handled during the wait may reap the entry, and the flags must stay valid then.
      std::shared_ptr<std::atomic<bool>> finished, failed;
    };
    std::vector<Cells> started;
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
          started.push_back({d.finished, d.failed});
          return;
        }
      MappingDownload d{kind, SelectedWellID, SelectedWellboreID, nullptr,
                        std::make_shared<std::atomic<bool>>(false),
                        std::make_shared<std::atomic<bool>>(false)};
      if (kind == HelperAppManager::LogMapping) {
        auto t = std::make_unique<TThreadMapping>(true, SelectedWellID, SelectedWellboreID);
        t->FinishedFlag = d.finished;
        t->FailedFlag = d.failed;
        d.thread = std::move(t);
      } else {
        auto t = std::make_unique<TRealThreadMapping>(true, SelectedWellID, SelectedWellboreID);
        t->FinishedFlag = d.finished;
        t->FailedFlag = d.failed;
        d.thread = std::move(t);
      }
      // The flags are attached before the start, because the thread may finish at once.
      d.thread->Start();
      // Must precede the move below, which leaves the shared pointers in d empty.
      started.push_back({d.finished, d.failed});
      m_mappingDownloads.push_back(std::move(d));
    };
    // If both mappings already exist, nothing is added to started and the waiting part is skipped.
    if (!HelperAppManager::CheckExistMapping(HelperAppManager::LogMapping, SelectedWellID,
                                             SelectedWellboreID))
      startOrJoin(HelperAppManager::LogMapping);
    if (!HelperAppManager::CheckExistMapping(HelperAppManager::RealtimeMapping, SelectedWellID,
                                             SelectedWellboreID))
      startOrJoin(HelperAppManager::RealtimeMapping);

    // The buttons are set before the wait, while downloads may still be running. Search is
    // switched off first and comes back only if the active window holds one of the controls named
    // below.
    if (!MDIArea->subWindowList().isEmpty()) {
      btnRun->setEnabled(true);
      btnSearch->setEnabled(false);
      btnPrint->setEnabled(false);
      if (QMdiSubWindow* active = MDIArea->activeSubWindow()) {
        for (const QWidget* w : active->findChildren<QWidget*>()) {
          // The comparison needs no headers of these controls, but it is exact: a subclass with
          // its own Q_OBJECT does not match, and renaming a control means changing the string
          // here.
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
      bool failed = false;
      for (;;) {
        // One failure ends the wait even if the other download is still running. That one stays in
        // m_mappingDownloads, where a later choice of the same wellbore can join it.
        for (const Cells& c : started)
          failed = failed || c.failed->load();
        if (failed)
          break;
        // With one download finished and the other not, all becomes false and the loop goes round
        // again.
        bool all = true;
        for (const Cells& c : started)
          all = all && c.finished->load();
        if (all)
          break;
        // Up to 20 ms of event handling followed by a 5 ms sleep keeps the loading form painted
        // without occupying a processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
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
    // The exception may come after startOrJoin has disabled the window, which would then stay
    // locked without this line.
    setEnabled(true);
    HelperAppManager::CloseLoadingForm(LoadingForm);
    LoadingForm = nullptr;
    HelperAppManager::ShowCommunicationError();
  }
  // Reached after success and after a caught error alike. Both buttons carry noWindowYet as true,
  // so they stay disabled; a button without the property reads as false and would be enabled.
  for (QToolButton* b : {btnSend_Msg, btnExportTo})
    b->setEnabled(!b->property("noWindowYet").toBool());
}
