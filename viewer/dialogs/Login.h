#pragma once
// The login dialog: posts the login request and keeps the session token.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Session;
class TFrmEdit_Server;
namespace pugi { class xml_node; }

class TLogin : public QDialog {
  Q_OBJECT
public:
  // Posts through the session's request lock and template folder.
  TLogin(QWidget* owner, Session& session);

  void btnOkClick();
  void btnCancelClick();
  void btnEditServerClick();
  bool CheckInput();
  void SaveCredentials();
  // Searches below node, depth first, without recursion; the last "Token"
  // element wins.
  void GetTokenFromResponse(const pugi::xml_node& node);
  static QString TokenFromResponse(const pugi::xml_node& node);
  // Cancel, Esc and the close box all end the program.
  void reject() override;
  // The bound of the wait for the login reply (the request's own time-out).
  static int LoginWaitBoundMs;

  bool LoginDone = false;
  QString Token;

  QLabel* lblUserName;
  QLineEdit* txtUserName;
  QLabel* lblPassword;
  QLineEdit* txtPassword;
  QCheckBox* chkRememberMe;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QToolButton* btnEditServer;
  QLabel* err1;

  // The text shown for the status of a failed login.
  static QString FailureText(int status);

private:
  Session& m_session;
};

extern TLogin* Login;
