// Starting the editor, the print program and the chat program: which program
// gets which arguments, with nothing of the viewer's open files, and what
// happens when the program is missing.
#include "platform/Paths.h"
#include "support/ProcessCheck.h"
#include "support/TestEnv.h"
#include "viewer/threads/Launchers.h"
#include "viewer/threads/Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using launchers::LaunchState;

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QThread::msleep(5);
  }
  return true;
}

class Launchers : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData(QStringLiteral("XMLRequests"));
  }
  // A stand-in program that writes its name, each argument in brackets and
  // its open descriptors beside itself.
  void FakeProgram(const QString& name) {
    const QString path = platform::JoinPath(ProgramFolder(), name);
    ASSERT_TRUE(testenv::WriteTextFile(
        path, "#!/bin/sh\n"
              "ls -l /proc/$$/fd > \"$0.fds\" 2>&1\n"
              "{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } "
              "> \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  QStringList Recorded(const QString& name) const {
    return testenv::ReadTextFile(platform::JoinPath(ProgramFolder(), name + ".args"))
        .split('\n', Qt::SkipEmptyParts);
  }
  static ::testing::AssertionResult EndedByItself(const std::shared_ptr<const LaunchState>& s) {
    if (!WaitFor([&] { return s->Ended.load(); }))
      return ::testing::AssertionFailure() << "still running";
    if (!s->Started)
      return ::testing::AssertionFailure() << "never started";
    const int st = s->WaitStatus;
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
      return ::testing::AssertionFailure() << "wait status " << st;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(Launchers, EachProgramGetsItsArgumentsAsTyped) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  for (const char* p : {"Selvane", "Tarrow", "Pellow"})
    FakeProgram(p);
  Session session;
  session.SetUserName(QStringLiteral("ann smith"));
  session.SetPassword(QStringLiteral("p w;$(touch x)\"'`"));
  session.SetToken(QStringLiteral("TOKEN-1"));
  const QString screen = TempPath(QStringLiteral("My Screens")) + "/drill & log.xml";
  const QString job = DataFolder() + "/Tarrow_.xml";

  struct Case {
    const char* program;
    std::function<std::shared_ptr<const LaunchState>()> start;
    QStringList arguments;
  } cases[] = {
      {"Selvane", [&] { return launchers::TEditorProcess(screen).Resume(); }, {"[" + screen + "]"}},
      {"Tarrow", [&] { return launchers::PrintThread(job).Resume(); }, {"[" + job + "]"}},
      {"Pellow", [&] { return launchers::ThreadOpenChat(session).Resume(); },
       {"[ann smith]", "[p w;$(touch x)\"'`]", "[TOKEN-1]"}},
  };
  // A descriptor the viewer leaves open must not reach the program.
  const QString leaky = TempPath(QStringLiteral("leaky-descriptor"));
  testenv::WriteTextFile(leaky, "x");
  const int fd = ::open(leaky.toLocal8Bit().constData(), O_RDONLY);  // no O_CLOEXEC
  ASSERT_GE(fd, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const auto state = c.start();
    EXPECT_EQ(state->Program, platform::JoinPath(ProgramFolder(), c.program));
    ASSERT_TRUE(EndedByItself(state));
    const QStringList got = Recorded(c.program);
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.front(), platform::JoinPath(ProgramFolder(), c.program));
    EXPECT_EQ(got.mid(1), c.arguments);
    const QString fds = testenv::ReadTextFile(platform::JoinPath(ProgramFolder(), QString(c.program) + ".fds"));
    EXPECT_FALSE(fds.isEmpty());
    EXPECT_FALSE(fds.contains("leaky-descriptor")) << fds.toStdString();
  }
  ::close(fd);
  // No shell read the password.
  EXPECT_FALSE(QFile::exists(ProgramFolder() + "/x"));
  EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/x"));
}

TEST_F(Launchers, TwoChatsRunWithTheLoginOfTheirMoment) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  // This chat program waits for a file before it records its arguments, so
  // both run at the same time.
  const QString path = ProgramFolder() + "/Pellow";
  const QString go = TempPath("go");
  ASSERT_TRUE(testenv::WriteTextFile(
      path, ("#!/bin/sh\nwhile [ ! -e '" + go + "' ]; do sleep 0.02; done\n"
             "printf '%s\\n' \"$@\" > \"$0.$1\"\n").toUtf8()));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Session session;
  session.SetUserName("ann");
  session.SetPassword("one");
  session.SetToken("T1");
  const auto first = launchers::ThreadOpenChat(session).Resume();
  session.SetUserName("bob");
  session.SetPassword("two");
  session.SetToken("T2");
  const auto second = launchers::ThreadOpenChat(session).Resume();
  ASSERT_TRUE(WaitFor([&] { return first->Started && second->Started; }));
  EXPECT_FALSE(first->Ended);
  EXPECT_FALSE(second->Ended);
  testenv::WriteTextFile(go, "");
  ASSERT_TRUE(EndedByItself(first));
  ASSERT_TRUE(EndedByItself(second));
  EXPECT_EQ(testenv::ReadTextFile(path + ".ann"), "ann\none\nT1\n");
  EXPECT_EQ(testenv::ReadTextFile(path + ".bob"), "bob\ntwo\nT2\n");
}

TEST_F(Launchers, AMissingOrUnstartableProgramStartsNothing) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  // Not there at all; there but not executable.
  testenv::WriteTextFile(ProgramFolder() + "/Tarrow", "#!/bin/sh\nexit 0\n");
  QFile::setPermissions(ProgramFolder() + "/Tarrow", QFile::ReadOwner | QFile::WriteOwner);
  for (const auto& state : {launchers::TEditorProcess("a.xml").Resume(),
                            launchers::PrintThread("job.xml").Resume()}) {
    ASSERT_TRUE(WaitFor([&] { return state->Ended.load(); }, 5000));
    EXPECT_FALSE(state->Started);
  }
}

TEST_F(Launchers, TheRealEditorOpensAScreenFileWithABlankInItsPath) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  // The editor as installed beside the viewer.
  ASSERT_TRUE(QFile::link(testenv::BinDir() + "/Selvane", ProgramFolder() + "/Selvane"));
  const QString folder = TempPath("Screen files");
  QDir().mkpath(folder);
  const QString screen = folder + "/Drilling Overview.xml";
  ASSERT_TRUE(QFile::copy(testenv::SourceDir() + "/data/Screens/DrillingOverview.xml", screen));
  const auto state = launchers::TEditorProcess(screen).Resume();
  ASSERT_TRUE(WaitFor([&] { return state->Started.load() || state->Ended.load(); }));
  ASSERT_TRUE(state->Started);
  const pid_t pid = state->Pid;
  // A failed check below must not leave the editor running: it holds the
  // test's output open.
  struct Reaper {
    pid_t pid;
    const std::shared_ptr<const launchers::LaunchState>& state;
    ~Reaper() {
      if (!state->Ended)
        ::kill(pid, SIGKILL);
    }
  } reaper{pid, state};
  // The command line reads empty while the new program is still being
  // loaded.
  QList<QByteArray> argv;
  WaitFor([&] {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    argv = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().split('\0') : QList<QByteArray>{};
    return argv.size() >= 2;
  });
  ASSERT_GE(argv.size(), 2);
  EXPECT_EQ(QString::fromLocal8Bit(argv[1]), screen);
  // It opens the file, waits for the user and keeps running until it is
  // told to end.
  EXPECT_TRUE(testenv::WaitForEventLoop(
      pid,
      [&](int ms) { return WaitFor([&] { return state->Ended.load(); }, ms); },
      60000));
  EXPECT_FALSE(state->Ended) << "the editor ended by itself, wait status " << state->WaitStatus;
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return state->Ended.load(); }));
  const int st = state->WaitStatus;
  EXPECT_TRUE((WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) || (WIFEXITED(st) && WEXITSTATUS(st) == 0))
      << "wait status " << st;
}

} // namespace
