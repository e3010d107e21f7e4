#pragma once
// The server dialog opened from the login dialog: the server address, and
// the saved screens of the user name typed there.
#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class TFrmEdit_Server : public QDialog {
  Q_OBJECT
public:
  explicit TFrmEdit_Server(QWidget* owner = nullptr);

  void FormCreate();
  void SettingTabChange(int index);
  void btnOkClick();
  void btnCancelClick();
  // Fills ListStartScreens from the saved screens file of the user name
  // typed in the login dialog.
  void Load_Screens();
  // Rewrites the saved screens file without the screens of these ids.
  bool Edit_ConfiguratinFile(const QList<int>& ids);
  void btnResetConfiguartionClick();
  void btnRemoveClick();

  QList<int> RemovedScreenIds;
  QString SavedScreensFile() const;

  QTabWidget* SettingTab;
  QLineEdit* txtServer;
  QPushButton* btnResetConfiguartion;
  QPushButton* btnRemove;
  QTreeWidget* ListStartScreens;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

extern TFrmEdit_Server* FrmEdit_Server;
