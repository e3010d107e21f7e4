#pragma once
// A program a test starts must end with the expected code and must not have
// crashed: a sanitizer turns a crash into exit code 1, the code some tests
// expect, so the exit code alone cannot tell a clean end from a crash.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace testenv {

// True when the text holds a sanitizer's report or a fatal runtime message.
bool HasCrashReport(const QByteArray& standardError);

// Success when the finished process ended by itself (no signal) with the
// expected code and no crash report on its standard error. The standard
// error still unread is read here; pass what the test read of it already.
::testing::AssertionResult EndedCleanly(QProcess& process, int expectedCode,
                                        const QByteArray& standardErrorReadSoFar = {});

// For a program the test ended with SIGTERM: success when it ended with 0,
// or by the SIGTERM itself (a program without a handler for it), with no
// crash report. output: what it wrote that the test read (merged channels).
::testing::AssertionResult EndedOnSigterm(QProcess& process, const QByteArray& output = {});

// Waits until the started program's main thread blocks in its event loop's
// poll: its start-up (arguments, files, first window) is over and it waits
// for events. False when it ended first or timeoutMs passed.
bool WaitForEventLoop(QProcess& process, int timeoutMs);
// The same for a program started otherwise: endedWithin(ms) waits up to ms
// for it to end and says whether it has.
bool WaitForEventLoop(qint64 pid, const std::function<bool(int)>& endedWithin, int timeoutMs);

// Makes a program started with env see a machine without GStreamer's
// plugins, with a registry of its own in the scratch folder.
void HideGStreamerPlugins(QProcessEnvironment& env, const QString& scratchFolder);

} // namespace testenv
