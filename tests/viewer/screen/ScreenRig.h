/*
 * Builds real screen windows from screen files for the tests, at a size each test picks. SetUp
 * installs the fake host before any window exists, and each Build hands out a plain pointer to a
 * window that the fixture owns until TearDown.
 */
#pragma once
// A screen window built from a fixture at a chosen size, with a host whose
// settings and calls the tests control.
#include "localdb/LocalTables.h"
#include "support/TestEnv.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/screen/ScreenHost.h"

#include <QApplication>
#include <memory>

class FakeHost : public screen::ScreenHost {
public:
  int RefreshControlsSec() const override { return refreshSec; }
  int RefreshLithologyMin() const override { return lithologyMin; }
  int GraphAutoScrollMin() const override { return autoScrollMin; }
  void HideSwitchPanel() override { ++switchHidden; }
  void StartToolBarTimer() override { toolBarRunning = true; }
  void StopToolBarTimer() override { toolBarRunning = false; }
  // Counts the host's own list, which Build does not fill: a test that wants other windows counted
  // adds them itself.
  int OtherScreenWindows(const TMDIForm* w) const override {
    int n = 0;
    for (TMDIForm* f : windows)
      n += f != w;
    return n;
  }

  int refreshSec = 1, lithologyMin = 5, autoScrollMin = 1;
  int switchHidden = 0;
  bool toolBarRunning = false;
  std::vector<TMDIForm*> windows;
};

class ScreenTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    screen::SetHost(&host);
  }
  void TearDown() override {
    // The windows go first, so that their destructors still find the host and the thread's
    // database in place.
    windows.clear();
    screen::SetHost(nullptr);
    localdb::CloseThreadDatabase();
    MorwickTest::TearDown();
  }

  // A window of the given client size built from a screen file.
  TMDIForm* Build(const QString& path, int width, int height,
                  const std::function<void(TMDIForm*)>& before = {}, bool newAlarmList = true) {
    auto w = std::make_unique<TMDIForm>(nullptr, path, static_cast<int>(windows.size()));
    w->setWindowState(Qt::WindowNoState);
    w->resize(width, height);
    w->StartTime = kStart;
    // Runs once size and StartTime are set but before the file is read, so a test can hand over an
    // AlarmList the build will find.
    if (before)
      before(w.get());
    w->GetScreenObjects(newAlarmList);
    windows.push_back(std::move(w));
    return windows.back().get();
  }
  TMDIForm* BuildFixture(const QString& name, int width, int height,
                         const std::function<void(TMDIForm*)>& before = {},
                         bool newAlarmList = true) {
    return Build(testenv::FixturePath(QStringLiteral("screens/") + name), width, height, before,
                 newAlarmList);
  }
  // Passes over the screen's own record, whose id may equal an object's; null when no object has
  // the id.
  static viewer::ScreenObject* Record(TMDIForm* w, int id) {
    for (const auto& r : w->ScreenObjects)
      if (r->id == id && r->type != viewer::ObjectType::Screen)
        return r.get();
    return nullptr;
  }

  static constexpr int64_t kStart = 1765800000;  // a UTC moment on a whole ten minutes
  FakeHost host;
  std::vector<std::unique_ptr<TMDIForm>> windows;
};
