// The saved session: what closing the viewer writes and what the next start
// opens again from it, and damaged or hostile saved files.
#include "SessionRig.h"

#include "platform/Paths.h"
#include "support/FullDisk.h"
#include "viewer/document/SessionFiles.h"
#include "viewer/mainwindow/SessionState.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

#include <cerrno>
#include <cstring>

namespace {

QString Screens(const char* name) { return QString::fromLatin1(name); }

Alarm_struct Limit(const char* key, float min, float max, bool on) {
  Alarm_struct a;
  a.name = QString::fromLatin1(key);
  a.min = min;
  a.max = max;
  a.on = on;
  return a;
}

sessionfile::SavedScreen Saved(const QString& path, int id, int alarms) {
  sessionfile::SavedScreen s;
  s.Record.ScreenFilePath = path;
  s.Record.Caption = QStringLiteral("Screen %1").arg(id);
  s.Record.WellID = QStringLiteral("W-001");
  s.Record.WellboreID = QStringLiteral("WB-001-1");
  s.Record.ScreenId = id;
  s.Record.Playing = 1;
  for (int i = 0; i < alarms; ++i)
    s.Alarms.push_back({QStringLiteral("KEY%1_%2").arg(id).arg(i), float(i), float(10 * id + i), i % 2 == 0});
  return s;
}

} // namespace

TEST_F(SessionTest, ClosingSavesActiveFirstAndTheNextStartReopensInThatOrder) {
  TMDIForm* a = Open(Screens("DrillingOverview.xml"));
  TMDIForm* b = Open(Screens("DepthScreen.xml"));
  TMDIForm* c = Open(Screens("DrillingOverview.xml"));
  ASSERT_TRUE(a && b && c);
  a->WellID = "W-001";
  a->WellboreID = "WB-001-1";
  b->WellID = "W-002";
  b->WellboreID = "WB-002-1";
  a->AlarmList = {Limit("HKLA", 10, 250, true), Limit("WOBA", 0, 0, false)};
  b->AlarmList = {Limit("DEPTH", 1.5f, 3000, true)};
  c->AlarmList.clear();
  a->PlayingFlag = true;
  // The first one goes to the front: it is written first.
  Activate(a);
  ASSERT_EQ(main->ActiveScreen(), a);
  main->RefreshControlsSec() = 7;
  main->PrintShowDateHours() = 20;

  Restart();

  // The file holds the three screens active-first, then down the stack.
  const auto saved = sessionfile::ReadSavedScreens(sessionfile::SavedScreensPath("driller"));
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->Screens.size(), 3u);
  EXPECT_EQ(saved->Header.UserName, "driller");
  std::vector<int> ids;
  for (const auto& s : saved->Screens)
    ids.push_back(s.Record.ScreenId);
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(saved->Screens[0].Record.Playing, 1);
  EXPECT_EQ(saved->Screens[0].Record.HistoryFlag, 0);
  EXPECT_EQ(QFileInfo(sessionfile::SavedScreensPath("driller")).permissions() & 0x0777, 0x0600);

  // Reopened in file order: the window that was in front at close is at
  // the bottom, the last one opened is in front.
  ASSERT_EQ(Windows(), 3);
  const QList<TMDIForm*> created = main->ScreenWindows();
  EXPECT_EQ(created[0]->ScreenFilePath, ProgramFolder() + "/Screens/DrillingOverview.xml");
  EXPECT_EQ(created[0]->WellID, "W-001");
  ASSERT_EQ(created[0]->AlarmList.size(), 2u);
  EXPECT_EQ(created[0]->AlarmList[0].name, "HKLA");
  EXPECT_EQ(created[0]->AlarmList[0].max, 250);
  EXPECT_TRUE(created[0]->AlarmList[0].on);
  EXPECT_EQ(created[1]->AlarmList.size(), 0u);
  EXPECT_EQ(created[2]->ScreenFilePath, ProgramFolder() + "/Screens/DepthScreen.xml");
  EXPECT_EQ(created[2]->WellID, "W-002");
  ASSERT_EQ(created[2]->AlarmList.size(), 1u);
  EXPECT_EQ(created[2]->AlarmList[0].min, 1.5f);
  EXPECT_EQ(main->ActiveScreen(), created[2]);
  EXPECT_EQ(main->ScreenWindowsActiveFirst().back(), created[0]);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(created[i]->ScreenId, i);
  EXPECT_EQ(main->ScreenCounter(), 3);
  // A screen that was running opens idle: neither running nor paused.
  EXPECT_FALSE(created[0]->PlayingFlag);
  EXPECT_FALSE(created[0]->PauseFlag());
  EXPECT_FALSE(main->Playing());

  // The front window's well and wellbore are chosen by uid (the lists come
  // from a worker), and Run is ready.
  EXPECT_TRUE(testenv::WaitFor([&] { return !main->WindowWellPending(); }));
  EXPECT_EQ(main->txtWell()->currentData().toString(), "W-002");
  ASSERT_GE(main->txtWellbore()->currentIndex(), 0);
  EXPECT_EQ(main->txtWellbore()->currentData().toStringList().value(0), "WB-002-1");
  EXPECT_EQ(main->SelectedWellboreID(), "WB-002-1");
  EXPECT_TRUE(main->btnRun()->isEnabled());

  // The settings came back; the full-screen byte is the inverse of the state.
  EXPECT_EQ(main->RefreshControlsSec().load(), 7);
  EXPECT_EQ(main->PrintShowDateHours().load(), 20);
  EXPECT_TRUE(main->FullScreen());
  const auto set = sessionfile::ReadSettings(sessionfile::SavedSettingsPath("driller"));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->NotFullScreen, 1);
}

TEST_F(SessionTest, FirstRunOpensNothing) {
  main->LoadUserConfig1("driller");
  EXPECT_EQ(Windows(), 0);
  EXPECT_FALSE(main->btnRun()->isEnabled());
  EXPECT_FALSE(main->LoadTimer()->isActive());
  // The header alone: no screens, nothing reopened.
  ASSERT_TRUE(sessionfile::WriteSavedScreens(sessionfile::SavedScreensPath("driller"), "driller", {}));
  EXPECT_EQ(QFileInfo(sessionfile::SavedScreensPath("driller")).size(), sessionfile::kHeaderSize);
  main->LoadUserConfig1("driller");
  EXPECT_EQ(Windows(), 0);
}

TEST_F(SessionTest, AMissingScreenFileIsSkippedWithItsAlarms) {
  const QString path = sessionfile::SavedScreensPath("driller");
  ASSERT_TRUE(sessionfile::WriteSavedScreens(
      path, "driller",
      {Saved(TempPath("gone.xml"), 4, 3), Saved(ProgramFolder() + "/Screens/DepthScreen.xml", 7, 2)}));
  main->LoadUserConfig1("driller");
  ASSERT_EQ(Windows(), 1);
  TMDIForm* w = main->ActiveScreen();
  EXPECT_EQ(w->ScreenFilePath, ProgramFolder() + "/Screens/DepthScreen.xml");
  EXPECT_EQ(w->ScreenId, 0);  // numbered by this run
  ASSERT_EQ(w->AlarmList.size(), 2u);
  EXPECT_EQ(w->AlarmList[0].name, "KEY7_0");
  EXPECT_EQ(w->AlarmList[1].name, "KEY7_1");
  EXPECT_EQ(w->AlarmList[1].max, 71);
  EXPECT_FALSE(w->AlarmList[1].on);
}

TEST_F(SessionTest, DamagedSavedFilesOpenWhatWasWholeAndNoMore) {
  const QString path = sessionfile::SavedScreensPath("driller");
  const QString depth = ProgramFolder() + "/Screens/DepthScreen.xml";
  const QByteArray two =
      sessionfile::PackSavedScreens("driller", {Saved(depth, 1, 1), Saved(depth, 2, 1)});
  QByteArray huge = two;
  huge[252] = 0x00;
  huge[253] = char(0xCA);
  huge[254] = char(0x9A);
  huge[255] = 0x3B;  // 10^9 screens announced
  QByteArray manyAlarms = two;
  const int firstAlarms = sessionfile::kHeaderSize + 1224;
  manyAlarms[firstAlarms + 3] = 0x40;  // the first record announces 2^30 alarms
  const struct {
    const char* name;
    QByteArray bytes;
    int windows;
  } cases[] = {
      {"whole", two, 2},
      {"count of 10^9", huge, 2},
      {"cut inside the second record", two.left(two.size() - 300), 1},
      {"cut inside the header", two.left(100), 0},
      {"impossible alarm count", manyAlarms, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main->CloseAllScreens();
    ASSERT_TRUE(sessionfile::WriteFileAtomic(path, c.bytes, "test"));
    main->LoadUserConfig1("driller");
    EXPECT_EQ(Windows(), c.windows);
  }
}

TEST_F(SessionTest, FullDiskKeepsTheSavedScreensAndLogsOnce) {
  testenv::FullDisk disk(TempPath("full"));
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  const QString path = TempPath("full/LastConfig_driller.mkc");
  const std::vector<sessionfile::SavedScreen> one = {Saved("a.xml", 1, 1)};
  ASSERT_TRUE(sessionfile::WriteSavedScreens(path, "driller", one));
  const QByteArray old = testenv::ReadBinaryFile(path);
  std::vector<sessionfile::SavedScreen> many;
  for (int id = 1; id <= 3; ++id)
    many.push_back(Saved("b.xml", id, 2));
  // Some kilobytes, as such a file is: a buffered write keeps all of it
  // until the end.
  const auto size = sessionfile::PackSavedScreens("driller", many).size();
  ASSERT_GT(size, testenv::FullDisk::Room());
  ASSERT_LT(size, 16384);
  const int before = ErrorLogBlocks();
  disk.Fill();
  EXPECT_FALSE(sessionfile::WriteSavedScreens(path, "driller", many));
  disk.Lift();
  EXPECT_TRUE(testenv::ReadBinaryFile(path) == old);
  EXPECT_EQ(ErrorLogBlocks(), before + 1);
  EXPECT_TRUE(ErrorLogText().contains("WriteSavedScreens"));
}

TEST_F(SessionTest, ExitOnAFullDiskSaysWhyAndKeepsTheWindowsWhenTheUserStays) {
  ASSERT_TRUE(Open(Screens("DrillingOverview.xml")));
  ASSERT_TRUE(Open(Screens("DepthScreen.xml")));
  testenv::FullDisk disk(TempPath("full"));
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  // The data folder on the disk that fills, with the last run's session.
  const QByteArray programData = qgetenv("PROGRAMDATA");
  qputenv("PROGRAMDATA", QFile::encodeName(TempPath("full")));
  const QString path = sessionfile::SavedScreensPath("driller");
  ASSERT_TRUE(sessionfile::WriteSavedScreens(path, "driller", {Saved("a.xml", 1, 1)}));
  const QByteArray old = testenv::ReadBinaryFile(path);

  // Stay (No): nothing closes. Exit anyway (Yes): the viewer closes and the
  // last run's file is left as it was.
  for (const int answer : {int(platform::mbNo), int(platform::mbYes)}) {
    SCOPED_TRACE(answer);
    prompter.Clear();
    disk.Fill();
    prompter.PushAnswer(platform::mbYes);  // "Are you Sure You Want to exit?"
    prompter.PushAnswer(answer);
    main->close();
    disk.Lift();
    const std::vector<platform::ScriptedPrompter::Record> asked = prompter.Records();
    ASSERT_EQ(asked.size(), 2u);
    const QString text = asked[1].text;
    EXPECT_TRUE(text.startsWith("The session could not be saved.\nThe open screens and their "
                                "alarm limits (" + path + "): "))
        << text.toStdString();
    // The save helper's own reason: the disk is full, or the file too big
    // for the limit that stands in for one.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) ||
                text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nExit anyway? What could not be saved is lost; the copy saved "
                              "last time stays as it was."));
    EXPECT_EQ(asked[1].buttons, platform::mbYes | platform::mbNo);
    EXPECT_EQ(asked[1].icon, platform::MsgIcon::Warning);
    EXPECT_TRUE(testenv::ReadBinaryFile(path) == old);
    EXPECT_EQ(main->isVisible(), answer == platform::mbNo);
    EXPECT_EQ(Windows(), answer == platform::mbNo ? 2 : 0);
  }
  qputenv("PROGRAMDATA", programData);
}

TEST_F(SessionTest, UserNamesStayInsideTheDataFolder) {
  Start("../evil");
  Open(Screens("DepthScreen.xml"));
  Restart("../evil");
  const QString saved = sessionfile::SavedScreensPath("../evil");
  EXPECT_EQ(QFileInfo(saved).absolutePath(), QDir(platform::CommonDataFolder()).absolutePath());
  EXPECT_EQ(QFileInfo(saved).fileName(), "LastConfig_..%2Fevil.mkc");
  EXPECT_TRUE(QFileInfo::exists(saved));
  const QString parent = QFileInfo(platform::CommonDataFolder()).absolutePath();
  EXPECT_TRUE(QDir(parent).entryList({"*evil*"}).isEmpty());
  EXPECT_EQ(Windows(), 1);

  // A name that cannot be a file name saves nothing and still closes.
  Start("..");
  Open(Screens("DepthScreen.xml"));
  Restart("..");
  EXPECT_EQ(Windows(), 0);
  const QStringList files = QDir(platform::CommonDataFolder()).entryList({"LastConfig_*"}, QDir::Files);
  EXPECT_EQ(files, QStringList{"LastConfig_..%2Fevil.mkc"});
}

TEST_F(SessionTest, SavedAlarmSoundOfFewerThanEightCharactersFallsBack) {
  const QString fallback = ProgramFolder() + "/Warnnig Alarms/danger_warning.mp3";
  // The stored path trimmed of blanks must have at least 8 characters.
  const QString cases[] = {"C:/ab.mp3", "/a/b.mp3", "C:/a.mp", "  a.mp3 ", ""};
  for (const QString& stored : cases) {
    SCOPED_TRACE(stored.toStdString());
    sessionfile::Setting_struct s;
    s.RefreshControlsSec = 99;  // out of the dialog's range: clamped
    s.RefreshLithologyMin = 3;
    s.GraphAutoScrollMin = 4;
    s.PrintShowDateHours = 5;
    s.AlarmSoundFile = stored;
    s.NotFullScreen = 0;
    ASSERT_TRUE(sessionfile::WriteSettings(sessionfile::SavedSettingsPath("driller"), s));
    main->LoadUserConfig1("driller");
    const QString expected = stored.trimmed().size() < 8 ? fallback : stored;
    EXPECT_EQ(main->AlarmSoundFile(), expected);
    EXPECT_EQ(SilentPlayer::opened.last(), expected);
    EXPECT_EQ(main->RefreshControlsSec().load(), 20);
    EXPECT_EQ(main->GraphAutoScrollMin().load(), 4);
    EXPECT_FALSE(main->FullScreen());
  }
}

TEST_F(SessionTest, AlarmLimitsMapBetweenWindowAndFile) {
  const std::vector<Alarm_struct> window = {Limit("HKLA", -1.25f, 400, true), Limit("", 0, 0, false)};
  const auto saved = sessionstate::SavedAlarms(window);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].Key, "HKLA");
  EXPECT_EQ(saved[0].MinValue, -1.25f);
  EXPECT_EQ(saved[0].MaxValue, 400);
  EXPECT_TRUE(saved[0].AlarmOn);
  const auto back = sessionstate::WindowAlarms(
      sessionfile::UnpackSavedScreens(
          sessionfile::PackSavedScreens("u", {{ScreenConfig_struct{}, saved}}))
          .Screens.at(0)
          .Alarms);
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].name, window[i].name);
    EXPECT_EQ(back[i].min, window[i].min);
    EXPECT_EQ(back[i].max, window[i].max);
    EXPECT_EQ(back[i].on, window[i].on);
  }
}
