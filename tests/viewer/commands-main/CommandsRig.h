#pragma once
// The main window with a recording alarm player, a scripted prompter, fake
// programs in its folder and helpers that act on the modal dialogs its
// commands open.
#include "localdb/LocalTables.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "support/MainWindowLogin.h"
#include "support/MainWindowRig.h"
#include "support/TestEnv.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/sound/AlarmPlayer.h"
#include "viewer/threads/Launchers.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

// Records what the main window asks of its sound; a play ends when the
// test says so. Whether the machine has an audio output is the test's too.
class RecordingPlayer : public AlarmPlayer {
public:
  struct Log {
    QStringList calls;  // "open <file>", "play", "stop"
    bool playing = false;
  };
  RecordingPlayer(std::shared_ptr<Log> log, std::shared_ptr<const bool> outputs)
      : m_log(std::move(log)), m_outputs(std::move(outputs)) {}
  bool HasAudioOutput() const override { return *m_outputs; }
  bool Open(const QString& file) override {
    m_log->calls << "open " + QFileInfo(file).fileName();
    return QFile::exists(file);
  }
  void Play() override {
    m_log->calls << "play";
    m_log->playing = true;
  }
  void Stop() override {
    m_log->calls << "stop";
    m_log->playing = false;
  }
  bool IsPlaying() const override { return m_log->playing; }
  // The play runs to its end.
  void End() {
    m_log->playing = false;
    if (OnFinished)
      OnFinished();
  }

private:
  std::shared_ptr<Log> m_log;
  std::shared_ptr<const bool> m_outputs;
};

inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
  return testenv::WaitFor(done, ms);
}

class CommandsTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    testenv::MainWindowRig::Options o;
    o.players = [this] {
      auto p = std::make_unique<RecordingPlayer>(
          players.emplace_back(std::make_shared<RecordingPlayer::Log>()), audioOutputs);
      if (!mainPlayer)
        mainPlayer = p.get();
      return p;
    };
    o.prepare = [this](TMainForm& m) {
      m.session().SetUserName("ann");
      m.Seams().QuitApplication = [this] { ++quits; };
    };
    rig.SetUp(ProgramFolder(), std::move(o));
  }
  void TearDown() override {
    rig.TearDown();
    MorwickTest::TearDown();
  }
  void ChooseWell(const QString& well, const QString& wellbore) {
    ChooseMappedWell(*main, well, wellbore);
  }
  TMDIForm* Open(const QString& path) {
    prompter.PushPath(path);
    main->btnOpenClick();
    return main->ActiveScreen();
  }
  QString Sample(const QString& name) const { return ProgramFolder() + "/Screens/" + name; }
  // A stand-in program that writes its arguments, one a line, beside itself.
  void FakeProgram(const QString& name) {
    const QString path = platform::JoinPath(ProgramFolder(), name);
    ASSERT_TRUE(testenv::WriteTextFile(
        path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  QString Recorded(const QString& name) const {
    return testenv::ReadTextFile(platform::JoinPath(ProgramFolder(), name + ".args"));
  }
  bool LastLaunchEnded() {
    auto s = main->LastLaunch();
    return s && WaitUntil([&] { return s->Ended.load(); });
  }
  // Runs act on the first modal dialog of class D once it is shown; the
  // command that opens it runs after this call.
  template <class D> void WhenShown(std::function<void(D*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
      if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
        poll->stop();
        poll->deleteLater();
        act(d);
      }
    });
    poll->start();
  }

  std::shared_ptr<bool> audioOutputs = std::make_shared<bool>(true);
  std::vector<std::shared_ptr<RecordingPlayer::Log>> players;
  RecordingPlayer* mainPlayer = nullptr;
  int quits = 0;
  testenv::MainWindowRig rig;
  platform::ScriptedPrompter& prompter = rig.prompter;
  std::unique_ptr<TMainForm>& main = rig.main;
};
