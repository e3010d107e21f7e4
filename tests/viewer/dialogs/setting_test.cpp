/*
 * Works the settings dialog and TFrmEdit_Server through their own controls and checks what reaches
 * the values, the local database, the saved screens file, the message boxes and the error log. The
 * fixture owns what the settings dialog works on and passes it in through Context(), so the
 * dialog's effects show up in the fixture's members. TFrmEdit_Server gets no such context and
 * depends on the global Login instead, which has to be set before the dialog is made and reset
 * afterwards. An answer to a question must be pushed to the prompter before the click that asks
 * it.
 */
#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/FrmSetting.h"
#include "viewer/document/SessionFiles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

class SettingDialogTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    // The address the dialog is expected to show at first, and the one that must survive a refused
    // OK.
    localdb::SaveServerURL(QStringLiteral("http://127.0.0.1:9/witsml"));
    // Four different numbers, so a value loaded into or stored from the wrong box is noticed.
    values.RefreshControlsSec = 7;
    values.RefreshLithologyMin = 3;
    values.GraphAutoScrollMin = 4;
    values.PrintShowDateHours = 6;
    sounds = platform::JoinPath(ProgramFolder(), QStringLiteral("Warnnig Alarms"));
    QDir().mkpath(sounds);
    // Written out of order on purpose of the list check: the dialog sorts them, which makes
    // alpha.mp3 entry 0, danger_warning.mp3 entry 1 and zeta.wav entry 2.
    for (const char* n : {"zeta.wav", "alpha.mp3", "danger_warning.mp3"})
      testenv::WriteTextFile(QDir(sounds).filePath(n), "x");
    // A folder among the sounds, which must not turn up in the list.
    QDir(sounds).mkdir(QStringLiteral("folder"));
    values.AlarmSoundFile = platform::JoinPath(sounds, QStringLiteral("danger_warning.mp3"));
  }
  // Hands out pointers to members and callbacks bound to this fixture, so a dialog must not
  // outlive the test. Since values is shared, a second dialog in the same test starts from what
  // the first one stored.
  TSettingContext Context() {
    TSettingContext c;
    c.UserName = QStringLiteral("ann");
    c.Values = &values;
    c.WellList = &wells;
    c.WellboreList = &wellbores;
    // Reads status at the time of the call, so a test can choose the outcome after the dialog has
    // been made.
    c.CheckConnection = [this](const QString& a) {
      checked << a;
      return status;
    };
    c.RefreshIntervalsChanged = [this] { ++retimed; };
    c.QuitApplication = [this] { ++quits; };
    c.PlaySample = [this](const QString& p) { played << p; };
    return c;
  }
  platform::ScriptedPrompter prompter;
  platform::ScopedPrompter scoped{&prompter};
  TSettingValues values;
  std::vector<well_struct> wells{{"W1", "Alpha", "", ""}};
  std::vector<wellbore_struct> wellbores{{"B1", "W1", "Alpha-1"}};
  QString sounds;
  QStringList checked, played;
  int status = 200, retimed = 0, quits = 0;
};

TEST_F(SettingDialogTest, OkAtOnceChangesNothing) {
  // A copy, because the dialog writes to values through its pointer.
  const TSettingValues before = values;
  TFrmSetting dlg(Context());
  dlg.show();
  EXPECT_EQ(dlg.txtServer->text(), QStringLiteral("http://127.0.0.1:9/witsml"));
  EXPECT_EQ(dlg.AlarmSoundNames(), (QStringList{"alpha.mp3", "danger_warning.mp3", "zeta.wav"}));
  EXPECT_EQ(dlg.SelectedAlarmSound(), 1);
  dlg.btnOk->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(values.RefreshControlsSec, before.RefreshControlsSec);
  EXPECT_EQ(values.RefreshLithologyMin, before.RefreshLithologyMin);
  EXPECT_EQ(values.GraphAutoScrollMin, before.GraphAutoScrollMin);
  EXPECT_EQ(values.PrintShowDateHours, before.PrintShowDateHours);
  EXPECT_EQ(values.AlarmSoundFile, before.AlarmSoundFile);
  // No refresh rate was changed, so OK must not restart the screens' timing.
  EXPECT_EQ(retimed, 0);
  EXPECT_TRUE(played.isEmpty());
  EXPECT_TRUE(prompter.Records().empty());
}

TEST_F(SettingDialogTest, PrintingValueAloneIsAppliedAndRatesRetimeScreens) {
  {
    TFrmSetting dlg(Context());
    dlg.show();
    dlg.SettingTabs->setCurrentIndex(4);
    dlg.txt_printingShowDate->setValue(12);
    dlg.btnOk->click();
    EXPECT_EQ(values.PrintShowDateHours, 12);
    EXPECT_EQ(values.RefreshControlsSec, 7);
    // The printing value is stored on OK like the rates, but it does not concern the running
    // screens and so sets off no retiming.
    EXPECT_EQ(retimed, 0);
  }
  TFrmSetting dlg(Context());
  // From 7 to 2: a changed refresh rate is reported through RefreshIntervalsChanged, once per OK.
  dlg.txtRefreshControls->setValue(2);
  dlg.btnOk->click();
  EXPECT_EQ(values.RefreshControlsSec, 2);
  EXPECT_EQ(retimed, 1);
}

TEST_F(SettingDialogTest, CancelKeepsTheBoxesButStoredActionsStay) {
  TFrmSetting dlg(Context());
  dlg.show();
  dlg.txtRefreshLithology->setValue(9);
  // Any result the dialog does not take for success will do here; the fixture's default is 200.
  status = 90;
  dlg.txtServer->setText(QStringLiteral("http://wrong.invalid/"));
  // click() does nothing on a disabled button, so the button is enabled first to make sure the
  // check runs.
  dlg.btnCheckConnection->setEnabled(true);
  dlg.btnCheckConnection->click();
  EXPECT_EQ(checked, QStringList{QStringLiteral("http://wrong.invalid/")});
  EXPECT_EQ(prompter.MessageTexts(), QStringList{QStringLiteral("Failed to connect to Server...")});
  // The wrong address is kept for the next login even though Cancel follows.
  dlg.btnCancel->click();
  EXPECT_EQ(localdb::ReadCredentials().URL, QStringLiteral("http://wrong.invalid/"));
  // The 9 typed above is dropped by Cancel, while the address was already stored by the connection
  // check.
  EXPECT_EQ(values.RefreshLithologyMin, 3);
}

TEST_F(SettingDialogTest, EmptyServerOnOkBringsTheServerTabBack) {
  TFrmSetting dlg(Context());
  dlg.show();
  dlg.txtServer->clear();
  dlg.txtServerChange();
  // Moves away from the server tab, so that finding index 0 after OK proves the dialog switched
  // back by itself.
  dlg.SettingTabs->setCurrentIndex(1);
  dlg.btnOk->click();
  EXPECT_EQ(prompter.MessageTexts(), QStringList{QStringLiteral("Server cannot be Empty")});
  EXPECT_EQ(dlg.SettingTabs->currentIndex(), 0);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(localdb::ReadCredentials().URL, QStringLiteral("http://127.0.0.1:9/witsml"));
}

TEST_F(SettingDialogTest, TheSoundInUseIsSelectedOrElseTheLastEntry) {
  // The match goes by the whole path and not by the file name: the third case is also called
  // alpha.mp3, but lies in another folder, and gets the last entry, 2, instead of 0.
  const struct {
    QString inUse;
    int selected;
  } cases[] = {
      {platform::JoinPath(sounds, QStringLiteral("alpha.mp3")), 0},
      {platform::JoinPath(sounds, QStringLiteral("danger_warning.mp3")), 1},
      // Not in the sounds folder: the last entry.
      {platform::JoinPath(ProgramFolder(), QStringLiteral("elsewhere/alpha.mp3")), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inUse.toStdString());
    // Set before the dialog is made, since the selection follows from the values it is opened
    // with.
    values.AlarmSoundFile = c.inUse;
    TFrmSetting dlg(Context());
    dlg.SettingTabs->setCurrentIndex(5);
    EXPECT_EQ(dlg.SelectedAlarmSound(), c.selected);
    // Selecting the entry at opening or on showing the tab is not a user's choice and must stay
    // silent.
    EXPECT_TRUE(played.isEmpty());
  }
}

TEST_F(SettingDialogTest, AlarmSoundsPlayOnlyAnotherEntry) {
  TFrmSetting dlg(Context());
  dlg.show();
  dlg.SettingTabs->setCurrentIndex(5);
  dlg.AlarmSoundGroup->button(1)->click();  // the one in use
  EXPECT_TRUE(played.isEmpty());
  // Button ids equal the positions in the sorted list, so 2 is zeta.wav. The click plays it at
  // once, but values takes the path over with OK.
  dlg.AlarmSoundGroup->button(2)->click();
  EXPECT_EQ(played, QStringList{QDir(sounds).filePath("zeta.wav")});
  dlg.btnOk->click();
  EXPECT_EQ(values.AlarmSoundFile, QDir(sounds).filePath("zeta.wav"));
}

TEST_F(SettingDialogTest, RemovingTwoOfThreeScreensRewritesTheFileAndEnds) {
  std::vector<sessionfile::SavedScreen> saved(3);
  for (int i = 0; i < 3; ++i) {
    saved[i].Record.Caption = QStringLiteral("Screen %1").arg(i + 1);
    // Ids 10 to 12 differ from the rows 0 to 2, so removing by row number instead of by id would
    // not pass.
    saved[i].Record.ScreenId = i + 10;
    // Three kinds of well: W1 is in the fixture's list, W9 is not, and the last screen has none at
    // all.
    saved[i].Record.WellID = i == 0 ? QStringLiteral("W1") : (i == 1 ? QStringLiteral("W9") : QString());
    saved[i].Record.WellboreID = QStringLiteral("B1");
    saved[i].Alarms.push_back({QStringLiteral("K%1").arg(i), 1, 2, true});
  }
  const QString path = sessionfile::SavedScreensPath(QStringLiteral("ann"));
  ASSERT_TRUE(sessionfile::WriteSavedScreens(path, QStringLiteral("ann"), saved));
  TFrmSetting dlg(Context());
  dlg.show();
  dlg.SettingTabs->setCurrentIndex(2);
  ASSERT_EQ(dlg.ListStartScreens->topLevelItemCount(), 3);
  const QTreeWidgetItem* first = dlg.ListStartScreens->topLevelItem(0);
  EXPECT_EQ(first->text(1), QStringLiteral("Alpha"));
  EXPECT_EQ(first->text(2), QStringLiteral("Alpha-1"));
  // An unknown well is shown as a dash. On the third row the wellbore is a dash too, although B1
  // is in the list, because the screen names no well for it to belong to.
  EXPECT_EQ(dlg.ListStartScreens->topLevelItem(1)->text(1), QStringLiteral("-"));
  EXPECT_EQ(dlg.ListStartScreens->topLevelItem(2)->text(2), QStringLiteral("-"));
  dlg.ListStartScreens->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dlg.ListStartScreens->topLevelItem(2)->setCheckState(0, Qt::Checked);
  prompter.PushAnswer(platform::mbYes);
  dlg.btnRemove->click();
  // The dialog asks for the end of the program through its callback, which merely counts here.
  EXPECT_EQ(quits, 1);
  const auto back = sessionfile::ReadSavedScreens(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Screens.size(), 1u);
  // Rows 0 and 2 were ticked, so the middle screen is left, with its id 11 and its own alarm K1.
  EXPECT_EQ(back->Screens[0].Record.ScreenId, 11);
  EXPECT_EQ(back->Screens[0].Alarms[0].Key, QStringLiteral("K1"));
  // Two texts: the question answered with Yes, then the notice that the program has to close.
  ASSERT_EQ(prompter.MessageTexts().size(), 2);
  EXPECT_EQ(prompter.MessageTexts()[1],
            QStringLiteral("Apllication Must Be Close to Configure this Update and you can run it again"));
}

TEST_F(SettingDialogTest, ResetMappingRemovesTheRowsOfAllThreeTables) {
  localdb::LogMappingRow row;
  row.WitsmlWellID = QStringLiteral("W1");
  row.WitsmlWellboreID = QStringLiteral("B1");
  row.WellLogMnemonic = QStringLiteral("ROP");
  localdb::InsertLogMapping(localdb::LogIndex::Depth, row);
  localdb::InsertLogMapping(localdb::LogIndex::Time, row);
  localdb::RealtimeMappingRow rt;
  rt.WitsmlWellID = QStringLiteral("W1");
  rt.WitsmlWellboreID = QStringLiteral("B1");
  localdb::InsertRealtimeMapping(rt);
  // The same row again for another wellbore, which must come through the reset untouched.
  row.WitsmlWellID = QStringLiteral("W2");
  localdb::InsertLogMapping(localdb::LogIndex::Depth, row);
  TFrmSetting dlg(Context());
  dlg.show();
  dlg.SettingTabs->setCurrentIndex(1);
  // Four rows were stored but there are two entries, as the list has one per wellbore, whatever
  // number of tables it appears in.
  ASSERT_EQ(dlg.MappingList.size(), 2u);
  // Looked up by well id, so the test does not depend on the order of the list.
  const auto it = std::find_if(dlg.MappingList.begin(), dlg.MappingList.end(),
                               [](const auto& m) { return m.WitsmlWellID == QLatin1String("W1"); });
  ASSERT_NE(it, dlg.MappingList.end());
  prompter.PushAnswer(platform::mbYes);
  // Takes the entry's RecordNo and not its position. The reset shortens MappingList, so the
  // iterator must not be used after this call.
  dlg.btnResetMappingClick(it->RecordNo);
  const auto left = localdb::MappedWellbores();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].first, QStringLiteral("W2"));
  EXPECT_EQ(dlg.MappingList.size(), 1u);
}

// Each mapped wellbore's panel: its four labels and its button in the
// panel's font.
TEST_F(SettingDialogTest, MappingPanelsShowTheirTextsInTheirFont) {
  localdb::LogMappingRow row;
  row.WitsmlWellID = QStringLiteral("W1");
  row.WitsmlWellboreID = QStringLiteral("B1");
  row.WellLogMnemonic = QStringLiteral("ROP");
  localdb::InsertLogMapping(localdb::LogIndex::Depth, row);
  TFrmSetting dlg(Context());
  dlg.show();
  dlg.SettingTabs->setCurrentIndex(1);
  ASSERT_EQ(dlg.MappingList.size(), 1u);
  QWidget* panels = dlg.scrollboxMapping->widget();
  ASSERT_TRUE(panels);
  QStringList texts;
  std::vector<QWidget*> parts;
  for (QLabel* l : panels->findChildren<QLabel*>()) {
    texts << l->text();
    parts.push_back(l);
  }
  const auto buttons = panels->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("Reset Mapping?"));
  parts.push_back(buttons[0]);
  EXPECT_TRUE(texts.contains(QStringLiteral("Well:")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Wellbore:")));
  // Four labels and the button; a label added to the panel has to be counted here.
  ASSERT_EQ(parts.size(), 5u);
  for (QWidget* p : parts) {
    SCOPED_TRACE(p->metaObject()->className());
    // family() gives the name that was asked for and not the font found for it, so this holds on
    // machines without that font.
    EXPECT_EQ(p->font().family(), QStringLiteral("Microsoft San Serf"));
    EXPECT_EQ(p->font().pixelSize(), 12);  // 9 points at 96 dpi
  }
}

#include "viewer/dialogs/FrmEditServer.h"
#include "viewer/dialogs/Login.h"
#include "viewer/threads/Session.h"

TEST_F(SettingDialogTest, LoginTwinRemovesTwiceInARowAndKeepsTheCount) {
  std::vector<sessionfile::SavedScreen> saved(3);
  for (int i = 0; i < 3; ++i) {
    saved[i].Record.Caption = QStringLiteral("S%1").arg(i);
    saved[i].Record.ScreenId = i;
    // One, two and three alarms, so the number left over tells which screen was kept.
    saved[i].Alarms.resize(static_cast<size_t>(i + 1));
  }
  // The trailing blank is part of the user name and so of the file name; the login box below must
  // hold the same text, or the dialog would look for another file.
  const QString path = sessionfile::SavedScreensPath(QStringLiteral("bob "));
  ASSERT_TRUE(sessionfile::WriteSavedScreens(path, QStringLiteral("bob "), saved));
  Session session;
  TLogin login(nullptr, session);
  // The dialog finds the user name through this global. It points to a local and is therefore
  // reset at the end of the test.
  Login = &login;
  login.txtUserName->setText(QStringLiteral("bob "));  // as typed, blank kept
  {
    TFrmEdit_Server dlg;
    dlg.SettingTab->setCurrentIndex(1);
    ASSERT_EQ(dlg.ListStartScreens->topLevelItemCount(), 3);
    for (int id : {0, 2}) {
      for (int i = 0; i < dlg.ListStartScreens->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = dlg.ListStartScreens->topLevelItem(i);
        // Rows are found by the id in column 1, since the list is filled anew after each removal:
        // screen 2 starts at row 2 and is at row 1 the second time. The others are unticked so
        // that one screen goes per round.
        item->setCheckState(0, item->text(1) == QString::number(id) ? Qt::Checked : Qt::Unchecked);
      }
      prompter.PushAnswer(platform::mbYes);
      dlg.btnRemove->click();
    }
    EXPECT_EQ(dlg.ListStartScreens->topLevelItemCount(), 1);
    const auto back = sessionfile::ReadSavedScreens(path);
    ASSERT_TRUE(back);
    // The count in the header must follow both removals, or the file would read as incomplete.
    EXPECT_EQ(back->Header.ScreenCount, 1);
    ASSERT_EQ(back->Screens.size(), 1u);
    EXPECT_EQ(back->Screens[0].Alarms.size(), 2u);
    EXPECT_EQ(quits, 0);
    prompter.PushAnswer(platform::mbYes);
    dlg.btnResetConfiguartion->click();
    // Resetting removes the whole file rather than leaving one without screens.
    EXPECT_FALSE(QFile::exists(path));
  }
  Login = nullptr;
}

namespace {
// The labels of the error log's entries, in order.
QStringList LoggedMethods(const QString& log) {
  QStringList out;
  // Captures up to the end of the line and stops at a carriage return as well, so that none sticks
  // to the label.
  auto it = QRegularExpression(QStringLiteral("Method    ---> ([^\\r\\n]*)")).globalMatch(log);
  while (it.hasNext())
    out << it.next().captured(1);
  return out;
}
} // namespace

TEST_F(SettingDialogTest, FailuresAreLoggedUnderTheirLabels) {
  Session session;
  TLogin login(nullptr, session);
  Login = &login;
  login.txtUserName->setText(QStringLiteral("bob"));
  // Without the credentials table every read and store of it fails.
  localdb::Execute(QStringLiteral("DROP TABLE UserCredentials"));
  // One way to make the missing table felt, with the label expected last in the log and whether
  // the user is told by a box. The actions run later, in the loop, each starting with an empty log
  // and no recorded messages.
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* label;
    bool box;  // followed by the communication-error box
  };
  const Case cases[] = {
      {"settings dialog opens", [&] { TFrmSetting dlg(Context()); }, "TFrmSetting::Load_ServerTab", true},
      {"connection check",
       [&] {
         TFrmSetting dlg(Context());
         // Making the dialog already fails on the missing table, with a log entry and a box. Both
         // are wiped here, so that what is found afterwards comes from the connection check.
         prompter.Clear();
         testenv::WriteTextFile(ErrorLogPath(), "");
         dlg.txtServer->setText(QStringLiteral("http://127.0.0.1:9/"));
         // The handler is called directly; its failure is expected under the label btnOkClick, not
         // under its own name.
         dlg.btnCheckConnectionClick();
       },
       "btnOkClick", true},
      {"login twin opens", [&] { TFrmEdit_Server dlg; }, "SettingTabsChange", false},
      {"login twin OK",
       [&] {
         TFrmEdit_Server dlg;
         // Shown first, as otherwise the check for a closed dialog would hold without the click
         // having done anything.
         dlg.show();
         prompter.Clear();
         testenv::WriteTextFile(ErrorLogPath(), "");
         dlg.txtServer->setText(QStringLiteral("http://127.0.0.1:9/"));
         dlg.btnOk->click();
         // The failure closes the dialog.
         EXPECT_FALSE(dlg.isVisible());
       },
       "TFrmEdit_Server::btnOkClick", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.Clear();
    testenv::WriteTextFile(ErrorLogPath(), "");
    c.act();
    const QStringList methods = LoggedMethods(ErrorLogText());
    // Compares the last entry, as an action may log more than one. With an empty log the index is
    // -1, and value() returns an empty string instead of reading out of bounds, so the check
    // simply fails.
    EXPECT_EQ(methods.value(methods.size() - 1), QString::fromLatin1(c.label)) << methods.join('|').toStdString();
    bool boxed = false;
    for (const QString& t : prompter.MessageTexts())
      boxed |= t.startsWith(QStringLiteral("Communication Error."));
    // Checked both ways: opening TFrmEdit_Server must log its failure without showing the box.
    EXPECT_EQ(boxed, c.box);
  }
  Login = nullptr;
}
