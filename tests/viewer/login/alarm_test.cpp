// The real alarm player: it plays the installed sound when the media backend
// can, and leaves the viewer without sound, never crashing, when it cannot.
#include "support/ProcessCheck.h"
#include "support/TestEnv.h"

#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/sound/AlarmPlayer.h"
#include "viewer/sound/SoundBackend.h"

#include "localdb/LocalTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
const char* const kChildMark = "MORWICK_ALARM_TEST_CHILD";

QString InstalledSound() {
  return testenv::SourceDir() + "/data/Warnnig Alarms/danger_warning.mp3";
}

} // namespace

TEST(AlarmSound, TheRealPlayerPlaysTheInstalledSoundToItsEnd) {
  MORWICK_SKIP_REAL_SOUND_UNDER_TSAN();
  SetAlarmPlayerFactory(nullptr);
  ASSERT_EQ(soundbackend::WhyCannotPlay(InstalledSound()), QString());
  std::unique_ptr<AlarmPlayer> player = CreateAlarmPlayer();
  ASSERT_TRUE(player->Open(InstalledSound()));
  int finished = 0;
  player->OnFinished = [&] { ++finished; };
  player->Play();
  QElapsedTimer t;
  t.start();
  while (finished == 0 && t.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(player->IsPlaying());
  // Rewound: it plays again for the next alarm.
  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
}

// Without an audio output (as on a test machine without sound) the alarm
// is silent: the player does not start the backend.
TEST(AlarmSound, TheRealPlayerPlaysAudiblyOnlyWithAnAudioOutput) {
  MORWICK_SKIP_REAL_SOUND_UNDER_TSAN();
  SetAlarmPlayerFactory(nullptr);
  std::unique_ptr<AlarmPlayer> player = CreateAlarmPlayer();
  ASSERT_TRUE(player->Open(InstalledSound()));
  const bool outputs = !QMediaDevices::audioOutputs().isEmpty();
  EXPECT_EQ(player->HasAudioOutput(), outputs);
  EXPECT_EQ(player->PlayAudible(), outputs);
  EXPECT_EQ(player->IsPlaying(), outputs);
  player->Stop();
}

TEST(AlarmSound, NotASoundFileIsRefusedBeforeAnyPlayerIsMade) {
  QTemporaryDir dir;
  const QString text = dir.filePath("alarm.mp3");
  ASSERT_TRUE(testenv::WriteTextFile(text, "not a sound"));
  EXPECT_NE(soundbackend::WhyCannotPlay(text), QString());
  EXPECT_NE(soundbackend::WhyCannotPlay(dir.filePath("missing.mp3")), QString());
  SetAlarmPlayerFactory(nullptr);
  EXPECT_FALSE(CreateAlarmPlayer()->Open(text));
}

// Run by the test below in a process of its own, where GStreamer finds no
// plugins: GStreamer reads its plugin folders once per process.
class AlarmSoundChild : public MorwickTest {};

TEST_F(AlarmSoundChild, WithoutPluginsTheMainWindowHasNoSound) {
  if (qEnvironmentVariableIsEmpty(kChildMark))
    GTEST_SKIP() << "run by AlarmSound.WithoutGStreamerPluginsTheViewerHasNoSound";
  InstallProgramData();
  SetAlarmPlayerFactory(nullptr);
  const QString why = soundbackend::WhyCannotPlay(ProgramFolder() + "/Warnnig Alarms/danger_warning.mp3");
  EXPECT_TRUE(why.contains("autoaudiosink")) << why.toStdString();
  {
    TMainForm main;
    EXPECT_TRUE(main.AlarmSoundUnavailable());
    EXPECT_TRUE(main.btnMuteAlarm()->isHidden());
  }
  localdb::CloseThreadDatabase();
}

TEST(AlarmSound, WithoutGStreamerPluginsTheViewerHasNoSound) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  QTemporaryDir scratch;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  testenv::HideGStreamerPlugins(env, scratch.path());
  env.insert(kChildMark, "1");
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=AlarmSoundChild.WithoutPluginsTheMainWindowHasNoSound"});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray out = child.readAllStandardOutput();
  EXPECT_TRUE(testenv::EndedCleanly(child, 0)) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
