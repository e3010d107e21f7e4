#include "viewer/dialogs/FrmEditServer.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/DialogParts.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/dialogs/Login.h"
#include "viewer/document/SessionFiles.h"

#include <QFile>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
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

  auto* screens = new QWidget;
  auto* scl = new QVBoxLayout(screens);
  scl->addWidget(new QLabel(QStringLiteral("Screens loaded at startup :")));
  ListStartScreens = new QTreeWidget;
  ListStartScreens->setRootIsDecorated(false);
  ListStartScreens->setHeaderLabels({QStringLiteral("Screen Name"), QStringLiteral("ID")});
  ListStartScreens->setContextMenuPolicy(Qt::NoContextMenu);
  scl->addWidget(ListStartScreens, 1);
  auto* buttons = new QHBoxLayout;
  btnResetConfiguartion = new QPushButton(QStringLiteral("Reset Configuartion"));
  btnRemove = new QPushButton(QStringLiteral("Remove"));
  buttons->addWidget(btnResetConfiguartion);
  buttons->addWidget(btnRemove);
  buttons->addStretch(1);
  scl->addLayout(buttons);
  SettingTab->addTab(screens, QStringLiteral("Screens  "));

  AddOkCancelRow(layout, btnOk, btnCancel);

  connect(btnOk, &QPushButton::clicked, this, &TFrmEdit_Server::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TFrmEdit_Server::btnCancelClick);
  connect(btnResetConfiguartion, &QPushButton::clicked, this, &TFrmEdit_Server::btnResetConfiguartionClick);
  connect(btnRemove, &QPushButton::clicked, this, &TFrmEdit_Server::btnRemoveClick);
  connect(SettingTab, &QTabWidget::currentChanged, this, &TFrmEdit_Server::SettingTabChange);
  FormCreate();
}

namespace {
void LogFailure(const char* method, const std::exception& e) {
  LogException("FrmEdit_Server", method, e);
}
} // namespace

void TFrmEdit_Server::FormCreate() {
  try {
    SettingTabChange(SettingTab->currentIndex());
  } catch (const std::exception& e) {
    LogFailure("TFrmEdit_Server::FormCreate", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TFrmEdit_Server::SettingTabChange(int index) {
  if (index == 0) {
    try {
      txtServer->setText(localdb::ReadCredentials().URL);
    } catch (const std::exception& e) {
      LogFailure("SettingTabsChange", e);
    }
  } else if (index == 1) {
    const QString user = Login ? Login->txtUserName->text().trimmed() : QString();
    if (user.isEmpty()) {
      platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                      QStringLiteral("you should fill Username field in Login dialog first."),
                                      platform::MsgIcon::Information, platform::mbOK);
      return;
    }
    ListStartScreens->clear();
    Load_Screens();
  }
}

QString TFrmEdit_Server::SavedScreensFile() const {
  // The user name as typed in the login dialog, not trimmed.
  return sessionfile::SavedScreensPath(Login ? Login->txtUserName->text() : QString());
}

void TFrmEdit_Server::Load_Screens() {
  try {
    const auto saved = sessionfile::ReadSavedScreens(SavedScreensFile());
    if (!saved)
      return;
    for (const sessionfile::SavedScreen& s : saved->Screens) {
      auto* item = new QTreeWidgetItem(ListStartScreens);
      item->setText(0, s.Record.Caption);
      item->setText(1, QString::number(s.Record.ScreenId));
      item->setData(1, Qt::UserRole, s.Record.ScreenId);
      item->setCheckState(0, Qt::Unchecked);
    }
  } catch (const std::exception& e) {
    LogFailure("TFrmEditServer::Load_Screens", e);
    HelperAppManager::ShowCommunicationError();
  }
}

bool TFrmEdit_Server::Edit_ConfiguratinFile(const QList<int>& ids) {
  // A failed rewrite keeps the old file.
  if (sessionfile::RemoveSavedScreens(SavedScreensFile(), ids))
    return true;
  ErrorLog("FrmEdit_Server", "TFrmEdit_Server::Edit_ConfiguratinFile",
           "Cannot rewrite the saved screens file", "EInOutError");
  HelperAppManager::ShowCommunicationError();
  return false;
}

void TFrmEdit_Server::btnResetConfiguartionClick() {
  if (ListStartScreens->topLevelItemCount() == 0)
    return;
  if (!platform::AskYesNo(this, QStringLiteral("Morwick"),
                          QStringLiteral("Are you sure you want to delete the configuration file ?")))
    return;
  const QString path = SavedScreensFile();
  if (!path.isEmpty() && QFile::exists(path)) {
    if (!QFile::remove(path)) {
      ErrorLog("FrmEdit_Server", "TFrmEdit_Server::btnResetConfigurationClick",
               "Cannot delete the saved screens file", "EInOutError");
      HelperAppManager::ShowCommunicationError();
      return;
    }
    ListStartScreens->clear();
  }
}

void TFrmEdit_Server::btnRemoveClick() {
  QList<QTreeWidgetItem*> checked;
  for (int i = 0; i < ListStartScreens->topLevelItemCount(); ++i)
    if (ListStartScreens->topLevelItem(i)->checkState(0) == Qt::Checked)
      checked << ListStartScreens->topLevelItem(i);
  if (checked.isEmpty())
    return;
  if (!platform::AskYesNo(this, QStringLiteral("Morwick"),
                          QStringLiteral("Are you sure you want to delete selected Screens ?")))
    return;
  try {
    for (auto it = checked.rbegin(); it != checked.rend(); ++it) {
      RemovedScreenIds << (*it)->data(1, Qt::UserRole).toInt();
      delete *it;
    }
    Edit_ConfiguratinFile(RemovedScreenIds);
  } catch (const std::exception& e) {
    LogFailure("TFrmEdit_Server::btnRemoveClick", e);
    HelperAppManager::ShowCommunicationError();
  }
}

void TFrmEdit_Server::btnOkClick() {
  const QString address = txtServer->text().trimmed();
  if (address.isEmpty()) {
    platform::GetPrompter().Message(this, QStringLiteral("Morwick"),
                                    QStringLiteral("Server cannot be Empty"),
                                    platform::MsgIcon::Error, platform::mbOK);
    txtServer->setFocus();
    return;
  }
  try {
    localdb::SaveServerURL(address);
  } catch (const std::exception& e) {
    LogFailure("TFrmEdit_Server::btnOkClick", e);
    HelperAppManager::ShowCommunicationError();
    reject();
    return;
  }
  accept();
}

void TFrmEdit_Server::btnCancelClick() { reject(); }
