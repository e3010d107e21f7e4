/*
 * The settings dialog with two tabs: the data server's address and the user's saved screens.
 * Showing a tab loads its content through SettingTabChange, from the local credentials or through
 * the saved-screens widget. The saved screens depend on the user name typed in the login dialog,
 * which is read through the global Login. OK stores the address and closes the dialog; Cancel
 * stores nothing.
 */
#include "viewer/dialogs/FrmEditServer.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/dialogs/Login.h"
#include "viewer/dialogs/SavedScreensTab.h"
#include "viewer/document/SessionFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

TFrmEdit_Server* FrmEdit_Server = nullptr;

TFrmEdit_Server::TFrmEdit_Server(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmEdit_Server"));
  setWindowTitle(QStringLiteral("Setting"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(455, 259);
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* layout = new QVBoxLayout(this);
  SettingTab = new QTabWidget(this);
  layout->addWidget(SettingTab);

  auto* server = new QWidget;
  auto* sl = new QHBoxLayout(server);
  sl->addWidget(new QLabel(QStringLiteral("Server Address :")));
  txtServer = new QLineEdit;
  txtServer->setObjectName(QStringLiteral("txtServer"));
  sl->addWidget(txtServer, 1);
  auto* serverPage = new QWidget;
  auto* sp = new QVBoxLayout(serverPage);
  sp->addWidget(server);
  sp->addStretch(1);
  SettingTab->addTab(serverPage, QStringLiteral("Server  "));

  TSavedScreensTab::Options screens;
  screens.unit = QStringLiteral("FrmEdit_Server");
  screens.owner = QStringLiteral("TFrmEdit_Server");
  // The path is worked out when the tab asks for it, so a user name changed in the login dialog
  // since construction is taken into account.
  screens.file = [this] { return SavedScreensFile(); };
  Screens = new TSavedScreensTab(std::move(screens));
  // These members point at widgets that belong to Screens; they are shortcuts and must not be
  // deleted here.
  ListStartScreens = Screens->ListStartScreens;
  btnResetConfiguartion = Screens->btnResetConfiguartion;
  btnRemove = Screens->btnRemove;
  SettingTab->addTab(Screens, QStringLiteral("Screens  "));

  AddOkCancelRow(layout, btnOk, btnCancel);

  connect(btnOk, &QPushButton::clicked, this, &TFrmEdit_Server::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFrmEdit_Server::btnCancelClick);
  // Connected after the tabs were added, because adding the first one already emits
  // currentChanged. FormCreate then makes the first load itself.
  connect(SettingTab, &QTabWidget::currentChanged, this, &TFrmEdit_Server::SettingTabChange);
  FormCreate();
}

namespace {
void LogServerFailure(const char* method, const std::exception& e) {
  LogException("FrmEdit_Server", method, e);
}
} // namespace

void TFrmEdit_Server::FormCreate() {
  try {
    SettingTabChange(SettingTab->currentIndex());
  } catch (const std::exception& e) {
    LogServerFailure("TFrmEdit_Server::FormCreate", e);
    HelperAppManager::ShowCommunicationError();
  }
}

// The indexes follow the order of the addTab calls in the constructor: 0 is the server, 1 the
// screens. Inserting a tab before them means changing the numbers here.
void TFrmEdit_Server::SettingTabChange(int index) {
  if (index == 0) {
    try {
      txtServer->setText(localdb::ReadCredentials().URL);
    } catch (const std::exception& e) {
      // A failed read is logged without a message and the box keeps its text, so the user can
      // still type an address.
      LogServerFailure("SettingTabsChange", e);
    }
  } else if (index == 1) {
    // A missing login dialog counts as an empty name. A name of blanks is refused here too, and
    // the list is then not loaded.
    const QString user = Login ? Login->txtUserName->text().trimmed() : QString();
    if (user.isEmpty()) {
      platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                      QStringLiteral("you should fill Username field in Login dialog first."),
                                      platform::MsgIcon::Information, platform::mbOK);
      return;
    }
    Screens->Load_Screens();
  }
}

QString TFrmEdit_Server::SavedScreensFile() const {
  // The user name as typed in the login dialog, not trimmed.
  return sessionfile::SavedScreensPath(Login ? Login->txtUserName->text() : QString());
}

// The dialog is accepted only after the address has been saved. A failed save shows the error and
// rejects, so the caller can take an accepted result to mean that the new address is stored.
void TFrmEdit_Server::btnOkClick() {
  const QString address = txtServer->text().trimmed();
  if (address.isEmpty()) {
    platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                    QStringLiteral("Server cannot be Empty"),
                                    platform::MsgIcon::Error, platform::mbOK);
    // An empty address keeps the dialog open, with the cursor back in the box to fill.
    txtServer->setFocus();
    return;
  }
  try {
    localdb::SaveServerURL(address);
  } catch (const std::exception& e) {
    LogServerFailure("TFrmEdit_Server::btnOkClick", e);
    HelperAppManager::ShowCommunicationError();
    reject();
    return;
  }
  accept();
}

void TFrmEdit_Server::btnCancelClick() { reject(); }
