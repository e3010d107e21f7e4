#include "support/ProcessCheck.h"

#include <QDir>

#include <csignal>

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
  if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGTERM) {
    if (HasCrashReport(err))
      return ::testing::AssertionFailure()
             << process.program().toStdString() << " crashed\n" << err.toStdString();
    return ::testing::AssertionSuccess();
  }
  return EndedCleanly(process, 0, err);
}

void HideGStreamerPlugins(QProcessEnvironment& env, const QString& scratch) {
  const QString none = scratch + "/no-gstreamer-plugins";
  QDir().mkpath(none);
  env.remove("GST_PLUGIN_SYSTEM_PATH_1_0");
  env.remove("GST_PLUGIN_PATH_1_0");
  env.insert("GST_PLUGIN_SYSTEM_PATH", none);
  env.insert("GST_PLUGIN_PATH", "");
  env.insert("GST_REGISTRY", scratch + "/gstreamer-registry.bin");
  env.insert("GST_REGISTRY_1_0", scratch + "/gstreamer-registry.bin");
}

} // namespace testenv
