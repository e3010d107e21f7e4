#include "viewer/dialogs/Login.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/FrmEditServer.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"
#include "viewer/dialogs/FrmLoading.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <atomic>
#include <mutex>

#include <pugixml.hpp>

#include <exception>

TLogin* Login = nullptr;

int TLogin::LoginWaitBoundMs = 200000;

TLogin::TLogin(QWidget* owner, Session& session) : QDialog(owner), m_session(session) {
  setObjectName(QStringLiteral("Login"));
  setWindowTitle(QStringLiteral("Brennick Morwick _ Login"));
  // The close box is there and is Cancel, as Esc is.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(354, 144);

  lblUserName = new QLabel(QStringLiteral("Username"), this);
  lblUserName->move(24, 22);
  lblUserName->adjustSize();  // the error marker goes just right of the text
  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName(QStringLiteral("txtUserName"));
  txtUserName->setGeometry(100, 18, 200, 23);
  lblPassword = new QLabel(QStringLiteral("Password"), this);
  lblPassword->move(24, 54);
  lblPassword->adjustSize();
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setGeometry(100, 50, 200, 23);
  btnEditServer = new QToolButton(this);
  btnEditServer->setToolTip(QStringLiteral("Edit Server"));
  btnEditServer->setCursor(Qt::PointingHandCursor);
  btnEditServer->setIcon(QIcon(ViewerIconPath(QStringLiteral("edit-server.png"))));
  btnEditServer->setIconSize(QSize(24, 22));
  btnEditServer->setAutoRaise(true);
  btnEditServer->setGeometry(310, 18, 28, 26);
  chkRememberMe = new QCheckBox(QStringLiteral("Remember Me"), this);
  chkRememberMe->setGeometry(100, 80, 150, 21);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnOk->setGeometry(144, 108, 75, 25);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setGeometry(225, 108, 75, 25);
  err1 = new QLabel(this);
  err1->setPixmap(QPixmap(ViewerIconPath(QStringLiteral("error-marker.png"))));
  err1->resize(16, 16);
  err1->hide();

  connect(btnOk, &QPushButton::clicked, this, &TLogin::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TLogin::btnCancelClick);
  connect(btnEditServer, &QToolButton::clicked, this, &TLogin::btnEditServerClick);

  try {
    const localdb::StoredCredentials c = localdb::ReadCredentials();
    if (c.RememberMe == QLatin1String("true")) {
      txtUserName->setText(c.Username);
      txtPassword->setText(c.Password);
      chkRememberMe->setChecked(true);
    }
  } catch (const std::exception& e) {
    LogException("Login", "LoginForm Constructor (TLoginDialog)", e);
    HelperAppManager::ShowCommunicationError();
  }
  LoginDone = false;
}

QString TLogin::FailureText(int status) {
  if (status == 401)
    return QStringLiteral("Invalid Username or Password");
  if (status == 404 || status == 500)
    return QStringLiteral("Internal Error in Server");
  return QStringLiteral("Failed to connect to Server...");
}

bool TLogin::CheckInput() {
  err1->hide();
  auto mark = [this](const QString& hint, QLabel* label, QLineEdit* edit) {
    err1->setToolTip(hint);
    err1->move(label->geometry().right() + 1 + 2, label->geometry().top());
    err1->show();
    err1->raise();
    edit->setFocus();
    return false;
  };
  if (TrimBlanksAndControls(txtUserName->text()).isEmpty())
    return mark(QStringLiteral("Please Enter User Name"), lblUserName, txtUserName);
  if (TrimBlanksAndControls(txtPassword->text()).isEmpty())
    return mark(QStringLiteral("Please Enter Password"), lblPassword, txtPassword);
  return true;
}

void TLogin::btnOkClick() {
  setCursor(Qt::WaitCursor);
  QCoreApplication::processEvents();
  const auto restore = [this] {
    unsetCursor();
    QCoreApplication::processEvents();
  };
  if (!CheckInput()) {
    restore();
    return;
  }
  // A later attempt must never succeed on an earlier attempt's token.
  Token.clear();
  QString url;
  try {
    url = localdb::ReadCredentials().URL;
  } catch (const std::exception& e) {
    LogException("Login", "btnOkClick", e);
  }
  SessionCredentials credentials;
  credentials.requestsPath = m_session.XMLRequestsPath();
  if (credentials.requestsPath.isEmpty())
    credentials.requestsPath = platform::JoinPath(platform::ProgramFolder(), "XMLRequests/");
  credentials.serverUrl = url;
  credentials.userName = txtUserName->text();
  credentials.password = txtPassword->text();
  TServerClient client(m_session, credentials);
  client.SetMarkExpiredToken(false);  // a refused login is no expired token
  // The template is posted as it stands: nothing in it is replaced.
  const std::string body = ReadFile_AsString(
      QFile::encodeName(credentials.requestsPath + QStringLiteral("LoginRequest.txt")).toStdString());
  // Posted on a worker: the dialog waits with the loading window, which
  // draws and offers Cancel (this attempt only). The answer never goes to
  // the dialog, which may go meanwhile.
  struct Reply {
    int status = 0;
    QString token;
  };
  TPendingAnswer<Reply> pending("Login", [client, body](const std::atomic<bool>* stop) mutable {
    client.SetCancel(stop);
    Reply reply;
    // A body that is not XML holds no token: the attempt fails like one
    // without a token.
    reply.status = client.RequestBody(body, [&reply](const pugi::xml_node& root) {
                             reply.token = TokenFromResponse(root);
                           }).status;
    return reply;
  });
  QPointer<TLogin> self(this);
  // Beside the dialog: the dialog's own buttons stay in sight.
  const HelperAppManager::WaitEnd end =
      HelperAppManager::WaitBeside(this, [&] { return pending.Finished(); }, LoginWaitBoundMs);
  if (end != HelperAppManager::WaitEnd::Done) {
    // The attempt is given up: its request is cut short and its worker is
    // joined once it has ended, never waited for here.
    pending.GiveUp();
    if (end == HelperAppManager::WaitEnd::OwnerGone || self.isNull())
      return;
    LoginDone = false;
    restore();
    if (end == HelperAppManager::WaitEnd::TimedOut)
      platform::GetPrompter().Message(nullptr, QStringLiteral("Morwick"), FailureText(0),
                                      platform::MsgIcon::Error, platform::mbOK);
    return;
  }
  const Reply reply = pending.Take().value_or(Reply{});
  Token = reply.token;
  const int status = reply.status;
  if (status == 200 && !Token.isEmpty()) {
    SaveCredentials();
    restore();
    LoginDone = true;
    accept();
    return;
  }
  LoginDone = false;
  restore();
  platform::GetPrompter().Message(nullptr, QStringLiteral("Morwick"), FailureText(status),
                                  platform::MsgIcon::Error, platform::mbOK);
}

QString TLogin::TokenFromResponse(const pugi::xml_node& node) {
  QString token;
  xmlread::WalkDescendants(node, [&token](const pugi::xml_node& child) {
    if (child.type() == pugi::node_element && xmlread::Named(child, "Token"))
      token = xmlread::ElementText(child);
  });
  return token;
}

void TLogin::GetTokenFromResponse(const pugi::xml_node& node) { Token = TokenFromResponse(node); }

void TLogin::SaveCredentials() {
  try {
    const bool remember = chkRememberMe->isChecked();
    localdb::SaveRememberedLogin(remember, txtUserName->text(), txtPassword->text());
    if (!remember) {
      const QString cache =
          platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("CacheCurves"));
      if (QDir(cache).exists())
        HelperAppManager::DeleteFolderContents(cache);
    }
  } catch (const std::exception& e) {
    LogException("Login", "RememberMe", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TLogin::btnCancelClick() { reject(); }

void TLogin::reject() {
  // Cancel, Esc and the close box: the program ends. A program told to end
  // from outside (a signal, the session's end) closes the dialog too; that
  // is no Cancel, and the login stays not done.
  if (!apptermination::Requested()) {
    apptermination::Request();
    LoginDone = true;
  }
  QDialog::reject();
}

void TLogin::btnEditServerClick() {
  FrmEdit_Server = new TFrmEdit_Server(this);
  FrmEdit_Server->exec();
}
