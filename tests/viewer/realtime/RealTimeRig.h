#pragma once
// The loopback data server with its simulated well, a session logged in to
// it, the real-time mapping of the well's channels, and screen windows built
// from fixtures with a host whose alarm sound and top panel the tests see.
#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "support/MainWindowRig.h"
#include "support/SessionLogin.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "tools/witsml-sim/SimWell.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"
#include "viewer/threads/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class RealTimeHost : public screen::ScreenHost {
public:
  Session* session() const override { return sessionPtr; }
  bool AlarmSoundUnavailable() const override { return unavailable; }
  bool AlarmMuted() const override { return muted; }
  bool AlarmPlaying() const override { return playing; }
  void PlayAlarm() override {
    ++plays;
    playing = keepsPlaying;
  }
  QLabel* TopPanelLabel(const QString& name) const override {
    auto it = labels.find(name);
    return it == labels.end() ? nullptr : it->second.get();
  }
  void StartToolBarTimer() override { toolBarRunning = true; }
  void StopToolBarTimer() override { toolBarRunning = false; }

  Session* sessionPtr = nullptr;
  bool unavailable = false, muted = false, playing = false, keepsPlaying = false;
  int plays = 0;
  bool toolBarRunning = false;
  std::map<QString, std::unique_ptr<QLabel>> labels;
};

class RealTimeTest : public MorwickTest {
protected:
  static constexpr const char* kWell = "W-001";
  static constexpr const char* kWellbore = "WB-001-1";
  // A moment on a whole ten minutes; the simulated well has drilled for a
  // week by then.
  static constexpr int64_t kClock = 1765800000;

  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    session.SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
    host.sessionPtr = &session;
    for (const char* n : {"txtOperation", "txtDepth", "txtTVDDepth", "txtBitDepth", "txtTime"})
      host.labels[QString::fromLatin1(n)] = std::make_unique<QLabel>(QStringLiteral("-"));
    screen::SetHost(&host);
  }
  void TearDown() override {
    windows.clear();
    // Threads the windows gave up read the session: they end before it goes,
    // as the main window's end joins them in the program.
    JoinAbandonedThreads();
    screen::SetHost(nullptr);
    server.reset();
    localdb::CloseThreadDatabase();
    MorwickTest::TearDown();
  }

  // A server on a fixed clock and the session logged in to it.
  void StartServer(bool tls = false) {
    witsml::SimOptions o;
    o.fixedClock = kClock;
    o.tls = tls;
    session.SetTokenStatus(QString());
    testenv::StartSim(server, session, ProgramFolder(), o);
  }

  // Every channel of the simulated well mapped to its standard value.
  static void MapChannels(const QString& well = kWell, const QString& wellbore = kWellbore) {
    for (const witsml::ChannelInfo& c : witsml::RealtimeChannels()) {
      localdb::RealtimeMappingRow r;
      r.WitsmlWellID = well;
      r.WitsmlWellboreID = wellbore;
      r.RealtimeUID = "RT-1";
      r.RealtimeMnemonic = c.mnemonic;
      r.StandardValueID = c.standard;
      r.Unit = c.unit;
      localdb::InsertRealtimeMapping(r);
    }
  }

  TMDIForm* Build(const QString& fixture, int width = 800, int height = 600) {
    auto w = std::make_unique<TMDIForm>(nullptr, testenv::FixturePath("screens/" + fixture),
                                        static_cast<int>(windows.size()));
    w->resize(width, height);
    w->StartTime = kClock;
    w->GetScreenObjects(true);
    w->WellID = kWell;
    w->WellboreID = kWellbore;
    windows.push_back(std::move(w));
    return windows.back().get();
  }
  static viewer::ScreenObject* Named(TMDIForm* w, const QString& name) {
    for (const auto& r : w->ScreenObjects)
      if (r->Name == name && r->type != viewer::ObjectType::Screen)
        return r.get();
    return nullptr;
  }

  // Runs the event loop until done() or the time is up; false on time-out.
  static bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    return testenv::WaitFor(done, ms);
  }

  // Exchanges of a kind the server has seen.
  int Seen(witsml::RequestKind kind) const {
    int n = 0;
    for (const witsml::Exchange& e : server->Exchanges())
      n += e.kind == kind;
    return n;
  }

  Session session;
  RealTimeHost host;
  std::unique_ptr<witsml::SimServer> server;
  std::vector<std::unique_ptr<TMDIForm>> windows;
};

// The main window logged in to the rig's server, every channel of the well
// mapped; screens reach it, not the rig's host.
class MainWindowOnServer : public RealTimeTest {
protected:
  void SetUpMainWindow(testenv::MainWindowRig::Options o = {}) {
    RealTimeTest::SetUp();
    screen::SetHost(nullptr);
    StartServer();
    MapChannels();
    o.loginOf = &session;
    rig.SetUp(ProgramFolder(), std::move(o));
  }
  void TearDown() override {
    rig.TearDown();
    RealTimeTest::TearDown();
  }

public:
  testenv::MainWindowRig rig;
  platform::ScriptedPrompter& prompter = rig.prompter;
  std::unique_ptr<TMainForm>& main = rig.main;
};

// A main window on the rig's logged-in session, shown at a fixed size; its
// start-up timer is left to the test.
inline std::unique_ptr<TMainForm> ShownMainWindow(const Session& session) {
  return testenv::ShownMainWindowOn(session);
}
