// The real Selvane program opening a sample screen.
#include "support/ProcessCheck.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

class SelvaneProgramTest : public MorwickTest {};

TEST_F(SelvaneProgramTest, OpensASampleScreenWhoseNameHasBlanksAndRuns) {
  // A path with blanks, given in pieces the way a shell splits it.
  const QString folder = TempPath("My Screens");
  QDir().mkpath(folder);
  ASSERT_TRUE(testenv::CopyTree(testenv::SourceDir() + QStringLiteral("/data/Screens"), folder));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PROGRAMDATA"), ProgramData());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(testenv::BinDir() + QStringLiteral("/Selvane"),
          (folder + QStringLiteral("/DrillingOverview.xml")).split(QLatin1Char(' ')));
  ASSERT_TRUE(p.waitForStarted(10000));
  // It started, built the screen and waits for the user.
  EXPECT_TRUE(testenv::WaitForEventLoop(p, 60000)) << p.readAllStandardError().toStdString();
  EXPECT_EQ(QProcess::Running, p.state());
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(10000));
  // Nothing went wrong while it opened the screen: no log entry at all.
  EXPECT_EQ(0, ErrorLogBlocks()) << ErrorLogText().toStdString();
}

} // namespace
