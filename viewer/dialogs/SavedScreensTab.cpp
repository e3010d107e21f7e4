/*
 * Shows the screens stored in the saved screens file as a checkable list and lets the user delete
 * the whole file or just the checked entries. The constructor builds the widgets but leaves the
 * list empty; Load_Screens fills it and can be called again to refresh it. The options supply the
 * file path, the optional well name look-up and the names used in log entries. Both buttons ask
 * first, and ScreensChanged is emitted only when their handler returns true.
 */
#include "viewer/dialogs/SavedScreensTab.h"

#include "common/ErrorLog.h"
#include "platform/Prompter.h"
#include "viewer/dialogs/HelperAppManager.h"
#include "viewer/document/SessionFiles.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

// The widgets are created without a parent; the layout installed on this tab adopts them, so they
// are freed with it.
TSavedScreensTab::TSavedScreensTab(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Screens loaded at startup :")));
  ListStartScreens = new QTreeWidget;
  ListStartScreens->setRootIsDecorated(false);
  // The name look-up decides the column set, and IdColumn must agree with the headers chosen here.
  if (m_options.name) {
    ListStartScreens->setHeaderLabels({QStringLiteral("Screen Name"), QStringLiteral("Well"),
                                       QStringLiteral("Wellbore"), QStringLiteral("ID")});
    ListStartScreens->setColumnWidth(0, 170);
    ListStartScreens->setColumnWidth(1, 120);
    ListStartScreens->setColumnWidth(2, 120);
    ListStartScreens->setColumnWidth(3, 4);
  } else {
    ListStartScreens->setHeaderLabels({QStringLiteral("Screen Name"), QStringLiteral("ID")});
  }
  layout->addWidget(ListStartScreens, 1);
  auto* buttons = new QHBoxLayout;
  btnResetConfiguartion = new QPushButton(QStringLiteral("Reset Configuartion"));
  btnRemove = new QPushButton(QStringLiteral("Remove"));
  buttons->addWidget(btnResetConfiguartion);
  buttons->addWidget(btnRemove);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  if (m_options.selectAllMenu) {
    ListStartScreens->setContextMenuPolicy(Qt::CustomContextMenu);
    Menu_SelectAll = new QMenu(this);
    Menu_SelectAll->addAction(QStringLiteral("Select All"), this,
                              &TSavedScreensTab::SelectAll_MenuItemClick);
    Menu_SelectAll->addAction(QStringLiteral("UnSelect All"), this,
                              &TSavedScreensTab::UnSelectAll_MenuItemClick);
    // The position arrives in viewport coordinates, so it is mapped through the viewport and not
    // the tree itself. An empty list opens no menu.
    connect(ListStartScreens, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
      if (ListStartScreens->topLevelItemCount() > 0)
        Menu_SelectAll->popup(ListStartScreens->viewport()->mapToGlobal(p));
    });
  } else {
    ListStartScreens->setContextMenuPolicy(Qt::NoContextMenu);
  }
  connect(btnResetConfiguartion, &QPushButton::clicked, this, [this] {
    if (btnResetConfiguartionClick())
      emit ScreensChanged();
  });
  connect(btnRemove, &QPushButton::clicked, this, [this] {
    if (btnRemoveClick())
      emit ScreensChanged();
  });
}

// The ID is the last column: index 3 behind name, well and wellbore, or index 1 behind the name
// alone. Loading and removing both go through this, so they address the same cell.
int TSavedScreensTab::IdColumn() const { return m_options.name ? 3 : 1; }

void TSavedScreensTab::Load_Screens() {
  ListStartScreens->clear();
  try {
    // No result leaves the list empty without a message; only an exception is logged and reported,
    // and rows added before it stay.
    const auto saved = sessionfile::ReadSavedScreens(m_options.file());
    if (!saved)
      return;
    const int id = IdColumn();
    for (const sessionfile::SavedScreen& s : saved->Screens) {
      // Constructing the item with the tree as parent appends it and hands over ownership.
      auto* item = new QTreeWidgetItem(ListStartScreens);
      item->setText(0, s.Record.Caption);
      if (m_options.name) {
        // A screen without a well ID is not looked up and shows "-" in both columns, as does a
        // look-up that returns empty text.
        const bool known = !s.Record.WellID.isEmpty();
        const QString well = known ? m_options.name(s.Record.WellID, s.Record.WellboreID, false) : QString();
        const QString wellbore = known ? m_options.name(s.Record.WellID, s.Record.WellboreID, true) : QString();
        item->setText(1, well.isEmpty() ? QStringLiteral("-") : well);
        item->setText(2, wellbore.isEmpty() ? QStringLiteral("-") : wellbore);
      }
      item->setText(id, QString::number(s.Record.ScreenId));
      // btnRemoveClick reads the ID back from this role as a number, independent of the displayed
      // text.
      item->setData(id, Qt::UserRole, s.Record.ScreenId);
      // Setting a state, even unchecked, is what gives the row its check box.
      item->setCheckState(0, Qt::Unchecked);
    }
  } catch (const std::exception& e) {
    LogException(m_options.unit, m_options.owner + QStringLiteral("::Load_Screens"), e);
    HelperAppManager::ShowCommunicationError();
  }
}

bool TSavedScreensTab::Edit_ConfiguratinFile(const QList<int>& ids) {
  // A failed rewrite keeps the old file; the viewer goes on as it was.
  if (sessionfile::RemoveSavedScreens(m_options.file(), ids))
    return true;
  ErrorLog(m_options.unit, m_options.owner + QStringLiteral("::Edit_ConfiguratinFile"),
           QStringLiteral("Cannot rewrite the saved screens file"), QStringLiteral("EInOutError"));
  HelperAppManager::ShowCommunicationError();
  return false;
}

void TSavedScreensTab::SelectAll_MenuItemClick() {
  for (int i = 0; i < ListStartScreens->topLevelItemCount(); ++i)
    ListStartScreens->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TSavedScreensTab::UnSelectAll_MenuItemClick() {
  for (int i = 0; i < ListStartScreens->topLevelItemCount(); ++i)
    ListStartScreens->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

bool TSavedScreensTab::btnResetConfiguartionClick() {
  if (ListStartScreens->topLevelItemCount() == 0)
    return false;
  if (!platform::AskYesNo(this, QStringLiteral("Morwick"),
                          QStringLiteral("Are you sure you want to delete the configuration file ?")))
    return false;
  const QString path = m_options.file();
  if (!path.isEmpty() && QFile::exists(path)) {
    if (!QFile::remove(path)) {
      ErrorLog(m_options.unit, m_options.owner + QStringLiteral("::btnResetConfigurationClick"),
               QStringLiteral("Cannot delete the saved screens file"), QStringLiteral("EInOutError"));
      HelperAppManager::ShowCommunicationError();
      return false;
    }
    // Cleared only after the file is gone, so a failed delete leaves the rows in place.
    ListStartScreens->clear();
  }
  return true;
}

bool TSavedScreensTab::btnRemoveClick() {
  QList<QTreeWidgetItem*> checked;
  for (int i = 0; i < ListStartScreens->topLevelItemCount(); ++i)
    if (ListStartScreens->topLevelItem(i)->checkState(0) == Qt::Checked)
      checked << ListStartScreens->topLevelItem(i);
  if (checked.isEmpty())
    return false;
  if (!platform::AskYesNo(this, QStringLiteral("Morwick"),
                          QStringLiteral("Are you sure you want to delete selected Screens ?")))
    return false;
  const int id = IdColumn();
  // The pointers were gathered beforehand, so deleting rows shifts no index still in use. Each ID
  // is read before its item is deleted, which also takes the row out of the tree. Checked rows
  // with IDs 4 and 9 are appended as 9, 4.
  for (auto it = checked.rbegin(); it != checked.rend(); ++it) {
    RemovedScreenIds << (*it)->data(id, Qt::UserRole).toInt();
    delete *it;
  }
  // The ID list is appended to, not restarted, by each removal: removing 4 and later 7 hands both
  // to the second rewrite.
  return Edit_ConfiguratinFile(RemovedScreenIds);
}
