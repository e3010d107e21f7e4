#pragma once
// The editor's main window in a temporary data and program folder, with
// scripted message boxes and file dialogs.
#include "editor/windows/MainScreen.h"
#include "editor/windows/WorkSpace.h"
#include "platform/Prompter.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

class SelvaneTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    QDir().mkpath(TempPath(QString()));
    platform::SetPrompter(&prompter);
  }
  void TearDown() override {
    main.reset();
    platform::SetPrompter(nullptr);
    MorwickTest::TearDown();
  }
  // The main window as the program starts it: args joined, first showing.
  TMainScreen& Start(const QStringList& args = {}) {
    main = std::make_unique<TMainScreen>(args);
    main->show();
    main->FormShow();
    QCoreApplication::processEvents();
    return *main;
  }
  TWorkSpace_Frm& Surface() { return *main->WorkSpace_Frm; }
  static QString Fixture(const char* name) {
    return testenv::FixturePath(QStringLiteral("screens/") + QLatin1String(name));
  }

  platform::ScriptedPrompter prompter;
  std::unique_ptr<TMainScreen> main;
};
