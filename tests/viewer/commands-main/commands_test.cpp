// The main window's print, edit, export, message, settings, alarm sound and
// help commands.
#include "CommandsRig.h"

#include "common/EpicDate.h"
#include "controls/TimeTrack.h"
#include "viewer/dialogs/AboutBox.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/FrmSetting.h"
#include "viewer/document/SessionFiles.h"
#include "viewer/screen/ScreenHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Keeps the menu's order, so comparing the list checks the order as well as the names.
QStringList Captions(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions())
    out << a->text();
  return out;
}

// Callers use the result at once, so the menu must have been filled and hold exactly this caption.
QAction* Item(QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

// The root, the object id and the type of a print job file.
struct JobFacts {
  // Tells a job without an id from a file that is missing or has another root.
  bool read = false;
  // Stays -1 when the object or its id is missing, which no test here expects as an id.
  int objectId = -1;
  std::string type;
  long long startIndex = 0;
};
// In pugixml a missing child is an empty node that can still be asked, so absent parts fall
// through to their defaults and need no checks of their own.
JobFacts ReadJob(const QString& path) {
  JobFacts f;
  pugi::xml_document doc;
  if (!doc.load_file(path.toLocal8Bit().constData()))
    return f;
  const pugi::xml_node root = doc.child("Tarrowjob");
  f.read = static_cast<bool>(root);
  f.objectId = root.child("object").attribute("id").as_int(-1);
  f.type = root.child_value("type");
  f.startIndex = root.child("startIndex").text().as_llong();
  return f;
}

TEST_F(CommandsTest, PrintMenuListsTheGraphScrollsOfTheActiveScreen) {
  // No screen: the menu is empty and does not open from the button.
  main->btnPrintClick();
  EXPECT_TRUE(main->GraphListPopUpMenu()->isEmpty());
  EXPECT_FALSE(main->GraphListPopUpMenu()->isVisible());

  ChooseWell("W-001", "WB-001-1");
  Open(testenv::FixturePath("screens/two_graph_scrolls.xml"));
  main->GraphListPopUpMenuPopup();
  // graph_scroll7 stands before graph_scroll3, so the menu is not sorted by number.
  EXPECT_EQ(Captions(main->GraphListPopUpMenu()), QStringList({"graph_scroll7", "graph_scroll3"}));
  // Filled afresh each time, for the screen that is active then.
  Open(Sample("DrillingOverview.xml"));
  // The button fills the menu and shows it, with no separate call to GraphListPopUpMenuPopup(). A
  // single entry proves that the two of the previous screen are gone.
  main->btnPrintClick();
  ASSERT_EQ(main->GraphListPopUpMenu()->actions().size(), 1);
  EXPECT_TRUE(main->GraphListPopUpMenu()->isVisible());
  // The click returned with the menu still open, so the test closes it before the window is torn
  // down.
  main->GraphListPopUpMenu()->hide();
}

TEST_F(CommandsTest, PrintWritesTheJobOfTheChosenGraphScrollAndStartsThePrintProgram) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  FakeProgram("Tarrow");
  ChooseWell("W-001", "WB-001-1");
  // Three screens first: the fourth has screen id 3, the id of a graph
  // scroll of its own, which must not be taken for the graph scroll.
  for (int i = 0; i < 3; ++i)
    Open(Sample("DepthScreen.xml"));
  TMDIForm* w = Open(testenv::FixturePath("screens/two_graph_scrolls.xml"));
  // The three screens before it took ids 0 to 2. Were this id not 3, the clash with graph_scroll3
  // would not arise and the test would prove nothing.
  ASSERT_EQ(w->ScreenId, 3);
  const QString job = DataFolder() + "/Tarrow_.xml";

  main->GraphListPopUpMenuPopup();
  Item(main->GraphListPopUpMenu(), "graph_scroll3")->trigger();
  ASSERT_TRUE(LastLaunchEnded());
  EXPECT_TRUE(main->LastLaunch()->Started);
  EXPECT_EQ(Recorded("Tarrow"), job + "\n");
  JobFacts f = ReadJob(job);
  ASSERT_TRUE(f.read);
  EXPECT_EQ(f.objectId, 3);
  EXPECT_EQ(f.type, "DepthGraph");
  // A live screen asks nothing.
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());

  // The next print overwrites the job.
  QFile::remove(ProgramFolder() + "/Tarrow.args");
  main->GraphListPopUpMenuPopup();
  Item(main->GraphListPopUpMenu(), "graph_scroll7")->trigger();
  ASSERT_TRUE(LastLaunchEnded());
  // The record of the first launch was removed above, so this text can only come from the second.
  EXPECT_EQ(Recorded("Tarrow"), job + "\n");
  f = ReadJob(job);
  EXPECT_EQ(f.objectId, 7);
  EXPECT_EQ(f.type, "TimeGraph");
  // Two prints leave one file, so the job's name does not vary with the graph scroll.
  EXPECT_EQ(QDir(DataFolder()).entryList({"Tarrow*"}, QDir::Files), QStringList({"Tarrow_.xml"}));
}

TEST_F(CommandsTest, AHistoryPrintAsksWithItsStartAndCancelWritesNothing) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  FakeProgram("Tarrow");
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open(testenv::FixturePath("screens/two_graph_scrolls.xml"));
  // The fixture is turned into a history screen by hand, after it was opened as a live one.
  w->HistoryScreen = true;
  auto* track = w->findChild<TGraphicControl2*>();
  ASSERT_TRUE(track);
  // Built from the track's own start, so the test depends neither on the data nor on the date
  // format.
  const QString expected = "This is a history screen, 24 Hours starts from :" +
                           QString::fromStdString(GetDateFromEpic(track->StartTime())) +
                           " will be printed.";
  const QString job = DataFolder() + "/Tarrow_.xml";

  // The question is asked inside trigger(), so its answer has to be queued beforehand.
  prompter.PushAnswer(platform::mbCancel);
  main->GraphListPopUpMenuPopup();
  Item(main->GraphListPopUpMenu(), "graph_scroll7")->trigger();
  ASSERT_EQ(prompter.MessageTexts(), QStringList({expected}));
  EXPECT_EQ(prompter.Records().back().buttons, platform::mbOK | platform::mbCancel);
  EXPECT_FALSE(QFile::exists(job));
  // No launch object exists yet, which shows that Cancel stopped before the program start and not
  // merely before the file.
  EXPECT_FALSE(main->LastLaunch());

  // Any graph scroll of a history screen asks; OK prints from the shown start.
  prompter.PushAnswer(platform::mbOK);
  main->GraphListPopUpMenuPopup();
  Item(main->GraphListPopUpMenu(), "graph_scroll7")->trigger();
  ASSERT_TRUE(LastLaunchEnded());
  const JobFacts f = ReadJob(job);
  ASSERT_TRUE(f.read);
  // The job carries the start that the track shows, the same moment the question named.
  EXPECT_EQ(f.startIndex, track->StartTime());
}

TEST_F(CommandsTest, EditStartsTheEditorOnTheActiveScreensFile) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  FakeProgram("Selvane");
  main->btnEditCurrentScreenClick();  // no screen: nothing
  EXPECT_FALSE(main->LastLaunch());
  const QString folder = TempPath("My Screens");
  // TempPath() only builds the name, and QFile::copy does not create missing folders.
  QDir().mkpath(folder);
  const QString path = folder + "/Depth screen.xml";
  ASSERT_TRUE(QFile::copy(Sample("DepthScreen.xml"), path));
  Open(path);
  // click() does nothing on a disabled button, so this tells a disabled button from a failed
  // launch.
  ASSERT_TRUE(main->btnEditCurrentScreen()->isEnabled());
  main->btnEditCurrentScreen()->click();
  ASSERT_TRUE(LastLaunchEnded());
  EXPECT_EQ(Recorded("Selvane"), path + "\n");
}

TEST_F(CommandsTest, ExportAndMessageOpenTheirDialogsForTheChosenWellbore) {
  // Before a wellbore is chosen there is nothing to export or to write about.
  EXPECT_FALSE(main->btnExportTo()->isEnabled());
  EXPECT_FALSE(main->btnSend_Msg()->isEnabled());
  ChooseWell("W-001", "WB-001-1");
  EXPECT_TRUE(main->btnExportTo()->isEnabled());
  EXPECT_TRUE(main->btnSend_Msg()->isEnabled());
  main->session().SetUserName("ann");

  struct Case {
    QAction* item;
    const char* dialogName;
    const char* title;
  } cases[] = {{main->DepthExport_menuItem(), "frm_ExportDepth", "Export By Depth"},
               {main->TimeExport_menuItem(), "frm_ExportTime", "Export By Time"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogName);
    // Fresh for each case: if the dialog never came up they would stay empty and the comparisons
    // below would fail, instead of passing on the values of the case before.
    QString name, title, well, wellbore, wellId, wellboreId, user;
    // Armed before the trigger, because the command does not return while its dialog is open. The
    // references stay valid since the handler runs inside that call.
    WhenShown<TExportDialogBase>([&](TExportDialogBase* d) {
      name = d->objectName();
      title = d->windowTitle();
      well = d->txtWellName->text();
      wellbore = d->txtWellboreName->text();
      wellId = d->WellID;
      wellboreId = d->WellboreID;
      user = d->UserName;
      // Ends the dialog's modal loop; without it trigger() would not return.
      d->reject();
    });
    c.item->trigger();
    EXPECT_EQ(name, c.dialogName);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(well, "Well W-001");
    EXPECT_EQ(wellbore, "Wellbore WB-001-1");
    EXPECT_EQ(wellId, "W-001");
    EXPECT_EQ(wellboreId, "WB-001-1");
    EXPECT_EQ(user, "ann");
  }
  // Another sender opens nothing.
  QObject stranger;
  stranger.setObjectName("btnExportTo");
  // No WhenShown is armed here, so a dialog that did open would leave this call waiting in its
  // modal loop.
  main->TimeExport_menuItemClick(&stranger);

  QString wellId, wellboreId;
  WhenShown<TFrmSendMessage>([&](TFrmSendMessage* d) {
    wellId = d->WellID;
    wellboreId = d->WellboreID;
    d->reject();
  });
  main->btnSend_Msg()->click();
  EXPECT_EQ(wellId, "W-001");
  EXPECT_EQ(wellboreId, "WB-001-1");
  // The window is usable again once the dialog has gone.
  EXPECT_TRUE(main->isEnabled());
}


TEST_F(CommandsTest, AMessageOnItsWayKeepsTheMainWindowDisabledButCanBeCancelled) {
  ChooseWell("W-001", "WB-001-1");
  // Shared, because the sending function and the two-second timer may still use the flag after
  // this test's locals are gone.
  auto released = std::make_shared<std::atomic<bool>>(false);
  bool mainDisabled = false, cancelEnabled = false, closed = false;
  WhenShown<TFrmSendMessage>([&](TFrmSendMessage* d) {
    d->Submitter = [&, d](const QString&, const QString&, const QString&, const QString&) {
      // Runs while the dialog waits for the send, so it fires only if that wait keeps the event
      // loop going. With d as its context it is dropped if the dialog is destroyed first.
      QTimer::singleShot(30, d, [&, d] {
        mainDisabled = !main->isEnabled();
        cancelEnabled = d->btnCancel->isEnabled() && d->btnCancel->isVisible();
        const QPointF at = QPointF(d->btnCancel->rect().center());
        // A button clicks on a release that follows a press, so both are sent. sendEvent delivers
        // them at once, and a disabled button would ignore them, unlike a direct call of its slot.
        QMouseEvent press(QEvent::MouseButtonPress, at, d->btnCancel->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->btnCancel, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, d->btnCancel->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(d->btnCancel, &release);
        // A fallback: if Cancel did not end the wait, the send is let go after two seconds and the
        // test fails on the released flag below instead of hanging. It has no context object, so
        // closing the dialog does not drop it.
        QTimer::singleShot(2000, [released] { *released = true; });
      });
      // A message on its way until the test lets it go (or gives it up).
      return [released](const std::atomic<bool>* stop) {
        // The stop flag may be null, in which case only the test's own flag ends the loop.
        while (!*released && !(stop && *stop))
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
      };
    };
    d->txtMsg->setPlainText("pump 2 down");
    d->btnOk->click();
    // Read after click() has come back, which is after the whole wait, so it tells whether Cancel
    // also closed the dialog.
    closed = !d->isVisible();
  });
  main->btnSend_Msg()->click();
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(cancelEnabled);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(*released);  // the wait ended at Cancel, not at the end of the send
  EXPECT_TRUE(main->isEnabled());
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

TEST_F(CommandsTest, SettingsOkAtOnceChangesNothingAndNewRatesRetimeEveryScreen) {
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* first = Open(Sample("DrillingOverview.xml"));
  TMDIForm* second = Open(Sample("DepthScreen.xml"));
  // MDIForm is the newest window, so first is the one that a change applied through MDIForm alone
  // would miss.
  ASSERT_EQ(MDIForm, second);
  const int before = first->RealTimeTimer->interval();

  WhenShown<TFrmSetting>([](TFrmSetting* d) { d->btnOk->click(); });
  main->btnSetting()->click();
  // These are the values in force before anything is saved for the user; OK on an untouched dialog
  // must write the same ones back.
  EXPECT_EQ(main->RefreshControlsSec().load(), 1);
  EXPECT_EQ(main->RefreshLithologyMin().load(), 5);
  EXPECT_EQ(main->GraphAutoScrollMin().load(), 1);
  EXPECT_EQ(main->PrintShowDateHours().load(), 12);
  // Compared with the interval noted before the dialog, so a restart at another rate would show.
  EXPECT_EQ(first->RealTimeTimer->interval(), before);

  WhenShown<TFrmSetting>([](TFrmSetting* d) {
    d->SettingTabs->setCurrentIndex(3);
    d->txtRefreshControls->setValue(7);
    d->txtRefreshLithology->setValue(3);
    d->txt_printingShowDate->setValue(4);
    d->btnOk->click();
  });
  main->btnSetting()->click();
  EXPECT_EQ(main->RefreshControlsSec().load(), 7);
  EXPECT_EQ(main->RefreshLithologyMin().load(), 3);
  EXPECT_EQ(main->PrintShowDateHours().load(), 4);
  // Not only the newest window: every open one.
  for (TMDIForm* w : {first, second}) {
    // The settings are in seconds and minutes, the timers in milliseconds: 7 s gives 7000 and 3
    // min gives 180000.
    EXPECT_EQ(w->RealTimeTimer->interval(), 7000);
    EXPECT_EQ(w->RealTimeLithologyTimer->interval(), 3 * 60000);
  }

  // Cancel keeps what is set.
  WhenShown<TFrmSetting>([](TFrmSetting* d) {
    // 9 differs from the 7 in force, so a Cancel that still applied it would be seen.
    d->txtRefreshControls->setValue(9);
    d->btnCancel->click();
  });
  main->btnSetting()->click();
  EXPECT_EQ(main->RefreshControlsSec().load(), 7);
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(CommandsTest, RemovingSavedScreensEndsTheProgramWithoutTheExitQuestion) {
  std::vector<sessionfile::SavedScreen> saved(2);
  // Two screens with ids 0 and 1: one is removed below and the other must survive, which an
  // emptied file would not show.
  for (int i = 0; i < 2; ++i) {
    saved[i].Record.Caption = QStringLiteral("S%1").arg(i);
    saved[i].Record.ScreenId = i;
  }
  // The name is the user the rig logs in, so the dialog finds this file as that user's own.
  const QString path = sessionfile::SavedScreensPath("ann");
  ASSERT_TRUE(sessionfile::WriteSavedScreens(path, "ann", saved));
  EXPECT_FALSE(main->QuitWithoutSaving());

  WhenShown<TFrmSetting>([this](TFrmSetting* d) {
    d->SettingTabs->setCurrentIndex(2);
    d->ListStartScreens->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // btnRemove asks for confirmation inside its click, so Yes is queued just before it.
    prompter.PushAnswer(platform::mbYes);
    d->btnRemove->click();
  });
  main->btnSetting()->click();
  // The rig replaces the quit by a counter, so the process lives on and the closing can be tested
  // too.
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(main->QuitWithoutSaving());
  // The window then closes without asking and leaves the rewritten file.
  ChooseWell("W-001", "WB-001-1");
  Open(Sample("DepthScreen.xml"));
  // Forgets the question about the removal, so that the check after close() sees only what closing
  // asks.
  prompter.Clear();
  EXPECT_TRUE(main->close());
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  const auto back = sessionfile::ReadSavedScreens(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Screens.size(), 1u);
  // The unticked screen is the one left. The open DepthScreen was not added, so closing did not
  // write the session over the file.
  EXPECT_EQ(back->Screens[0].Record.ScreenId, 1);
}

TEST_F(CommandsTest, AlarmSoundRepeatsWhileAnAlarmIsOnAndMuteStopsIt) {
  // The first player the window asks for is its own; a player made later does not replace it here.
  // The window owns it, the test only borrows it.
  ASSERT_TRUE(mainPlayer);
  RecordingPlayer::Log& log = *players.front();
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open(Sample("DrillingOverview.xml"));
  // Drops whatever was recorded while the window and the screen were set up, so the lists below
  // hold this test's calls alone.
  log.calls.clear();

  // The screen starts the first play; each end starts the next one.
  w->AlarmActive = true;
  mainPlayer->Play();
  mainPlayer->End();
  // The next play may come through the event loop rather than from inside End(), so it is waited
  // for.
  ASSERT_TRUE(WaitUntil([&] { return log.playing; }, 2000));
  EXPECT_EQ(log.calls, QStringList({"play", "play"}));

  // Mute stops it at once, and an end then starts nothing.
  main->btnMuteAlarm()->click();
  EXPECT_TRUE(main->AlarmMuted());
  EXPECT_EQ(main->btnMuteAlarm()->toolTip(), "Unmute alarm sound");
  EXPECT_FALSE(log.playing);
  mainPlayer->End();
  // Gives a restart that might be queued the chance to run; without this its absence would prove
  // nothing.
  QCoreApplication::processEvents();
  // Unmute does not restart it by itself.
  main->btnMuteAlarm()->click();
  EXPECT_FALSE(main->AlarmMuted());
  EXPECT_EQ(main->btnMuteAlarm()->toolTip(), "Mute alarm sound");
  QCoreApplication::processEvents();
  EXPECT_FALSE(log.playing);
  // The one new entry is the stop from Mute: neither the end while muted nor Unmute added a play.
  EXPECT_EQ(log.calls, QStringList({"play", "play", "stop"}));

  // With no alarm left an end is the last play.
  mainPlayer->Play();
  // Cleared before the play ends, because the end is when the window decides whether to play
  // again.
  w->AlarmActive = false;
  mainPlayer->End();
  QCoreApplication::processEvents();
  EXPECT_FALSE(log.playing);
}

TEST_F(CommandsTest, AnotherSoundChosenWhileAnAlarmSoundsPlaysAtOnce) {
  RecordingPlayer::Log& log = *players.front();
  const QString sounds = ProgramFolder() + "/Warnnig Alarms";
  // The same sound under a second name, put there before the dialog opens and lists the folder.
  ASSERT_TRUE(QFile::copy(sounds + "/danger_warning.mp3", sounds + "/bell.mp3"));
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open(Sample("DrillingOverview.xml"));
  w->AlarmActive = true;
  mainPlayer->Play();
  // Emptied after the play, so the player counts as playing while the list starts with what the
  // dialog causes.
  log.calls.clear();

  WhenShown<TFrmSetting>([](TFrmSetting* d) {
    d->SettingTabs->setCurrentIndex(5);
    // The position in the list of names is also the button's id in the group.
    const int bell = static_cast<int>(d->AlarmSoundNames().indexOf("bell.mp3"));
    ASSERT_GE(bell, 0);
    d->AlarmSoundGroup->button(bell)->click();
    d->btnOk->click();
  });
  main->btnSetting()->click();
  EXPECT_EQ(main->AlarmSoundFile(), sounds + "/bell.mp3");
  // The old sound is stopped before the new file is opened, and it plays without waiting for an
  // end or a refresh.
  EXPECT_EQ(log.calls, QStringList({"stop", "open bell.mp3", "play"}));
  // The sample was played on the dialog's own player.
  ASSERT_EQ(players.size(), 2u);
  // Choosing the button opened and played the sample there, so the main player's list above is
  // free of it.
  EXPECT_EQ(players[1]->calls, QStringList({"open bell.mp3", "play"}));
}

TEST_F(CommandsTest, ASoundSavedAtTheLastRunIsNotRestartedByOkDuringAnAlarm) {
  RecordingPlayer::Log& log = *players.front();
  const QString sounds = ProgramFolder() + "/Warnnig Alarms";
  ASSERT_TRUE(QFile::copy(sounds + "/danger_warning.mp3", sounds + "/bell.mp3"));
  sessionfile::Setting_struct set;
  // The numbers are the usual values, so the sound is the one setting that differs from a fresh
  // start.
  set.RefreshControlsSec = 1;
  set.RefreshLithologyMin = 5;
  set.GraphAutoScrollMin = 1;
  set.PrintShowDateHours = 12;
  set.AlarmSoundFile = sounds + "/bell.mp3";
  ASSERT_TRUE(sessionfile::WriteSettings(sessionfile::SavedSettingsPath("ann"), set));
  // Reads the saved file as a login would, so the file has to be written first.
  main->LoadUserConfig1("ann");
  EXPECT_EQ(main->AlarmSoundFile(), sounds + "/bell.mp3");
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open(Sample("DrillingOverview.xml"));
  w->AlarmActive = true;
  mainPlayer->Play();
  log.calls.clear();

  // OK at once keeps the sound: the alarm plays on undisturbed.
  WhenShown<TFrmSetting>([](TFrmSetting* d) { d->btnOk->click(); });
  main->btnSetting()->click();
  EXPECT_EQ(main->AlarmSoundFile(), sounds + "/bell.mp3");
  // Not even a stop or a reopening of the same file is allowed, since either would break off the
  // alarm.
  EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join('|').toStdString();
  EXPECT_TRUE(log.playing);
}

TEST_F(CommandsTest, WithoutAnAudioOutputTheAlarmIsSilentAndNothingIsAskedToPlay) {
  *audioOutputs = false;
  RecordingPlayer::Log& log = *players.front();
  const QString sounds = ProgramFolder() + "/Warnnig Alarms";
  ASSERT_TRUE(QFile::copy(sounds + "/danger_warning.mp3", sounds + "/bell.mp3"));
  ChooseWell("W-001", "WB-001-1");
  TMDIForm* w = Open(Sample("DrillingOverview.xml"));
  log.calls.clear();
  // Set after the output was taken away, so from the start the alarm has nowhere to play.
  w->AlarmActive = true;

  // The sound stays available (the Mute button too): it is only silent.
  EXPECT_FALSE(main->AlarmSoundUnavailable());
  EXPECT_FALSE(main->btnMuteAlarm()->isHidden());
  // Each refresh of an alarm asks for the sound; so does the end of a play.
  for (int i = 0; i < 3; ++i)
    screen::Host().PlayAlarm();
  // End() reports a finished play although none was started, which covers the path that repeats
  // the alarm.
  mainPlayer->End();
  QCoreApplication::processEvents();
  // Another sound chosen in the settings: neither the sample nor the switch
  // plays.
  WhenShown<TFrmSetting>([](TFrmSetting* d) {
    d->SettingTabs->setCurrentIndex(5);
    const int bell = static_cast<int>(d->AlarmSoundNames().indexOf("bell.mp3"));
    ASSERT_GE(bell, 0);
    d->AlarmSoundGroup->button(bell)->click();
    d->btnOk->click();
  });
  main->btnSetting()->click();
  EXPECT_EQ(main->AlarmSoundFile(), sounds + "/bell.mp3");
  // Covers the dialog's player as well as the main one. Opening a file is allowed; only a play
  // counts as a failure.
  for (const auto& p : players)
    EXPECT_FALSE(p->calls.contains("play")) << p->calls.join(", ").toStdString();

  // Once an output is there, the next refresh of the alarm plays.
  *audioOutputs = true;
  screen::Host().PlayAlarm();
  // The log was last cleared before the alarm began, so a count of 1 also shows that the earlier
  // requests were not stored up and played late.
  EXPECT_EQ(log.calls.count("play"), 1);
}

TEST_F(CommandsTest, HelpSaysItIsNotInstalledAndAboutShowsTheBox) {
  main->btnHelpAndDocumentation()->click();
  ASSERT_EQ(prompter.MessageTexts(), QStringList({"Morwick help file is not installed."}));
  // An information box and not an error: missing help is reported as a plain fact.
  EXPECT_EQ(prompter.Records()[0].icon, platform::MsgIcon::Information);
  EXPECT_EQ(prompter.Records()[0].caption, "Morwick");
  bool shown = false;
  // The click on OK closes the box and lets the command return; the flag proves that a box came up
  // at all.
  WhenShown<TAboutBox>([&](TAboutBox* box) {
    shown = true;
    box->btnOk->click();
  });
  main->btnAbout()->click();
  EXPECT_TRUE(shown);
}

} // namespace
