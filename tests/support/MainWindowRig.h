#pragma once
// One main window for a test: the alarm sound's stand-in and the scripted
// prompter installed, a loopback data server when asked, the window made
// with the program folder's request templates, logged in and shown as the
// options say, and all of it undone in the order the window needs. The
// server stays the rig's: a test keeps a pointer to it and sets its faults.
// Header only: the support library stays below the programs.
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "support/MainWindowLogin.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/sound/AlarmPlayer.h"
#include "viewer/threads/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testenv {

// A main window on a session another rig logged in: it takes that
// session's templates, server and login, and is shown at a fixed size
// with its start-up timer left to the test.
inline std::unique_ptr<TMainForm> ShownMainWindowOn(const Session& session) {
  auto main = std::make_unique<TMainForm>();
  Session& s = main->session();
  s.SetXMLRequestsPath(session.XMLRequestsPath());
  s.SetServerURL(session.ServerURL());
  s.SetUserName(session.UserName());
  s.SetPassword(session.Password());
  s.SetToken(session.Token());
  main->resize(1600, 900);
  main->show();
  main->LoadTimer()->stop();
  return main;
}

// No audio device in tests: a player that opens any file that exists and
// never plays.
class SilentPlayer : public AlarmPlayer {
public:
  bool Open(const QString& file) override { return QFile::exists(file); }
  void Play() override {}
  void Stop() override {}
  bool IsPlaying() const override { return false; }
};

class MainWindowRig {
public:
  struct Options {
    // The alarm sound's stand-in; a SilentPlayer when empty.
    std::function<std::unique_ptr<AlarmPlayer>()> players;
    // witsml-sim started for the user the window logs in as.
    bool startSim = false;
    witsml::SimOptions sim;
    // Logged in through the login dialog (the rig's server), the session
    // then kept under this user's name; empty: not logged in.
    QString logInAs;
    // Or: the window takes the login of a session another rig logged in to
    // its own server (and is shown).
    const Session* loginOf = nullptr;
    // Shown at 1600 x 900: its first tick would switch to full screen,
    // which the offscreen screen shrinks the frame to, so the start-up
    // timer is stopped and left to the test.
    bool shown = true;
    // Runs on each new window before it is logged in and shown.
    std::function<void(TMainForm&)> prepare;
  };

  // programFolder: the test's, its program data installed.
  void SetUp(const QString& programFolder, Options options) {
    m_programFolder = programFolder;
    m_options = std::move(options);
    apptermination::ResetForTests();
    SetAlarmPlayerFactory(m_options.players ? m_options.players
                                            : [] { return std::make_unique<SilentPlayer>(); });
    platform::SetPrompter(&prompter);
    if (m_options.startSim)
      StartSimForLogin(server, m_programFolder, m_options.sim);
    NewWindow();
  }

  // A new main window in place of the one there, as the options say.
  void NewWindow() { NewWindow(m_options.logInAs); }
  void NewWindow(const QString& logInAs) {
    main.reset();
    if (m_options.loginOf) {
      main = ShownMainWindowOn(*m_options.loginOf);
      QCoreApplication::processEvents();
      return;
    }
    main = std::make_unique<TMainForm>();
    main->session().SetXMLRequestsPath(m_programFolder + "/XMLRequests/");
    if (m_options.prepare)
      m_options.prepare(*main);
    if (!logInAs.isEmpty()) {
      ASSERT_TRUE(server) << "no server to log in to";
      LogInMainWindow(*main, *server, logInAs);
    }
    if (m_options.shown) {
      main->resize(1600, 900);
      main->show();
      main->LoadTimer()->stop();
      QCoreApplication::processEvents();
    }
  }

  void TearDown() {
    main.reset();
    server.reset();
    platform::SetPrompter(nullptr);
    SetAlarmPlayerFactory(nullptr);
    localdb::CloseThreadDatabase();
    apptermination::ResetForTests();
  }

  platform::ScriptedPrompter prompter;
  std::unique_ptr<witsml::SimServer> server;
  std::unique_ptr<TMainForm> main;

private:
  QString m_programFolder;
  Options m_options;
};

} // namespace testenv
