/*
 * Judges how a test's child process ended and tells when it has reached its event loop. The
 * general end check looks at state, exit status, output text and exit code in turn; the SIGTERM
 * variant settles a death by that signal itself and hands other ends to the general check. Waiting
 * for the event loop samples the main thread's system call in /proc until it stays a poll, while a
 * callback reports an early end.
 */
#include "support/ProcessCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <sys/syscall.h>

namespace testenv {

bool HasCrashReport(const QByteArray& err) {
  static const char* const kMarks[] = {
      "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
      "runtime error: ",         "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer",
      "Segmentation fault",      "terminate called",          "Aborted (core dumped)"};
  for (const char* m : kMarks)
    if (err.contains(m))
      return true;
  return false;
}

namespace {

// The system call the process's main thread waits in, or -1 while it runs
// (or when it cannot be read).
long MainThreadSyscall(qint64 pid) {
  // The entry under a pid is that of its main thread. The line starts with the call's number in
  // decimal, or with the word "running", which fails the conversion and so gives -1.
  QFile f(QStringLiteral("/proc/%1/syscall").arg(pid));
  if (!f.open(QIODevice::ReadOnly))
    return -1;
  bool ok = false;
  const long n = f.readLine().split(' ').value(0).trimmed().toLong(&ok);
  return ok ? n : -1;
}

// Some architectures have only ppoll, so SYS_poll may be undefined.
bool InPoll(long n) {
#ifdef SYS_poll
  if (n == SYS_poll)
    return true;
#endif
  return n == SYS_ppoll;
}

} // namespace

bool WaitForEventLoop(qint64 pid, const std::function<bool(int)>& endedWithin, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // Seen in poll three times in a row: a single look may catch a poll of
  // the start-up itself.
  int seen = 0;
  while (t.elapsed() < timeoutMs) {
    if (endedWithin(0))
      return false;
    seen = InPoll(MainThreadSyscall(pid)) ? seen + 1 : 0;
    if (seen == 3)
      return true;
    // This wait also paces the loop: three looks in a row span about 60 ms.
    if (endedWithin(30))
      return false;
  }
  return false;
}

bool WaitForEventLoop(QProcess& process, int timeoutMs) {
  // With 0 ms only the state QProcess already knows is read; the 30 ms wait is what lets it notice
  // the end.
  return WaitForEventLoop(
      process.processId(),
      [&](int ms) { return process.state() != QProcess::Running || (ms > 0 && process.waitForFinished(ms)); },
      timeoutMs);
}

::testing::AssertionResult EndedCleanly(QProcess& process, int expectedCode,
                                        const QByteArray& readSoFar) {
  const QByteArray err = readSoFar + process.readAllStandardError();
  const QString name = process.program();
  if (process.state() != QProcess::NotRunning)
    return ::testing::AssertionFailure() << name.toStdString() << " is still running";
  if (process.exitStatus() != QProcess::NormalExit)
    return ::testing::AssertionFailure()
           << name.toStdString() << " died of signal " << process.exitCode() << "\n"
           << err.toStdString();
  if (HasCrashReport(err))
    return ::testing::AssertionFailure()
           << name.toStdString() << " crashed (exit code " << process.exitCode() << ")\n"
           << err.toStdString();
  if (process.exitCode() != expectedCode)
    return ::testing::AssertionFailure()
           << name.toStdString() << " ended with " << process.exitCode() << ", expected "
           << expectedCode << "\n"
           << err.toStdString();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult EndedOnSigterm(QProcess& process, const QByteArray& output) {
  const QByteArray err = output + process.readAllStandardError() + process.readAllStandardOutput();
  // For a process killed by a signal, exitCode holds the signal's number on Unix.
  if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGTERM) {
    if (HasCrashReport(err))
      return ::testing::AssertionFailure()
             << process.program().toStdString() << " crashed\n" << err.toStdString();
    return ::testing::AssertionSuccess();
  }
  // The reads above emptied the channels, so their text is passed on for the crash check.
  return EndedCleanly(process, 0, err);
}

void HideGStreamerPlugins(QProcessEnvironment& env, const QString& scratch) {
  const QString none = scratch + "/no-gstreamer-plugins";
  QDir().mkpath(none);
  // GStreamer prefers the _1_0 names, so an inherited one would win over the paths set below.
  env.remove("GST_PLUGIN_SYSTEM_PATH_1_0");
  env.remove("GST_PLUGIN_PATH_1_0");
  env.insert("GST_PLUGIN_SYSTEM_PATH", none);
  env.insert("GST_PLUGIN_PATH", "");
  env.insert("GST_REGISTRY", scratch + "/gstreamer-registry.bin");
  env.insert("GST_REGISTRY_1_0", scratch + "/gstreamer-registry.bin");
}

} // namespace testenv
