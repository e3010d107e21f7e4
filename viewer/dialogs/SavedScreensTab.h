#pragma once
// The "Screens" tab of the server dialog and of the settings dialog: the
// screens the user's next start reopens, each with a box to tick, and the
// buttons that remove the ticked ones or the whole file.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;
class QTreeWidget;

class TSavedScreensTab : public QWidget {
  Q_OBJECT
public:
  struct Options {
    // The error log's unit and the class its methods are logged under.
    QString unit, owner;
    // The saved screens file, asked afresh each time: the user name may change.
    std::function<QString()> file;
    // A screen's well and wellbore names by uid; without it the list has no
    // well columns.
    std::function<QString(const QString& wellUid, const QString& wellboreUid, bool wellbore)> name;
    // A context menu that ticks or clears every row.
    bool selectAllMenu = false;
  };
  explicit TSavedScreensTab(Options options, QWidget* parent = nullptr);

  // Fills the list afresh from the saved screens file.
  void Load_Screens();
  // Rewrites the saved screens file without the screens of these ids.
  bool Edit_ConfiguratinFile(const QList<int>& ids);
  void SelectAll_MenuItemClick();
  void UnSelectAll_MenuItemClick();
  // True when the file was removed or rewritten (and the list shows it).
  bool btnResetConfiguartionClick();
  bool btnRemoveClick();

  QList<int> RemovedScreenIds;
  QTreeWidget* ListStartScreens;
  QPushButton* btnResetConfiguartion;
  QPushButton* btnRemove;
  QMenu* Menu_SelectAll = nullptr;  // only with selectAllMenu

signals:
  // After a button changed the file.
  void ScreensChanged();

private:
  int IdColumn() const;
  Options m_options;
};
