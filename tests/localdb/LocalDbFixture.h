#pragma once
// A test with its own data folder, program folder (holding the installed
// db/ scripts) and config folder (holding the password key).
#include "localdb/LocalTables.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>

class LocalDbTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData(QStringLiteral("db"));
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir().mkpath(TempPath(QStringLiteral("config")));
    qputenv("XDG_CONFIG_HOME", TempPath(QStringLiteral("config")).toLocal8Bit());
  }
  void TearDown() override {
    localdb::CloseThreadDatabase();
    if (m_hadConfig)
      qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
      qunsetenv("XDG_CONFIG_HOME");
    MorwickTest::TearDown();
  }

private:
  bool m_hadConfig = false;
  QByteArray m_oldConfig;
};
