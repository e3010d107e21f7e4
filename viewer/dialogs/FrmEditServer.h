#pragma once
// The server dialog opened from the login dialog: the server address, and
// the saved screens of the user name typed there.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TSavedScreensTab;

class TFrmEdit_Server : public QDialog {
  Q_OBJECT
public:
  explicit TFrmEdit_Server(QWidget* owner = nullptr);

  void FormCreate();
  void SettingTabChange(int index);
  void btnOkClick();
  void btnCancelClick();
  // The saved screens file of the user name typed in the login dialog.
  QString SavedScreensFile() const;

  QTabWidget* SettingTab;
  QLineEdit* txtServer;
  TSavedScreensTab* Screens;
  QPushButton* btnResetConfiguartion;
  QPushButton* btnRemove;
  QTreeWidget* ListStartScreens;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

extern TFrmEdit_Server* FrmEdit_Server;
