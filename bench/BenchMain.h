#pragma once
// What every benchmark program's main shares: folders of the process's own
// (data, settings, program folder with its own CA file), so that two benches
// started from one build never read each other's files; and a run that
// fails when a benchmark saw no data, so that figures of empty work are
// never taken for figures, and a benchmark whose work wrote a failure into
// the error log (counted by class; the programs' notes are not failures).
#include "bench/LogEntries.h"
#include "common/Tls.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Benchmarks that saw no data, or whose work failed, in this process.
inline std::atomic<int>& Failures() {
  static std::atomic<int> n{0};
  return n;
}

// Marks a benchmark's work as failed: its figures are not reported as
// figures, and the process exits non-zero.
inline void Fail(benchmark::State& state, const std::string& why) {
  ++Failures();
  state.SkipWithError(why.c_str());
}

// Work outside a benchmark (a bench's set-up) that saw nothing.
inline void FailOutside(const std::string& why) {
  ++Failures();
  fprintf(stderr, "%s\n", why.c_str());
}

// The data and settings folders inside dir, and a program folder of the
// process's own there: the real program folder's entries linked in, except
// the CA file, which the bench writes for its own server. Without a display
// the programs draw offscreen (always when offscreen is set).
inline bool UseFoldersIn(const QTemporaryDir& dir, bool offscreen = false) {
  qputenv("PROGRAMDATA", dir.filePath("ProgramData").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  if (offscreen ||
      (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QDir().mkpath(dir.filePath("ProgramData/Morwick"));
  const QString real = platform::KnownProgramFolder();
  const QString own = dir.filePath("bin");
  if (real.isEmpty() || !QDir().mkpath(own)) {
    fprintf(stderr, "no program folder of the bench's own\n");
    return false;
  }
  const QString ca = QString::fromLatin1(kDefaultCAFileName);
  for (const QFileInfo& e : QDir(real).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
    if (e.fileName() == ca)
      continue;
    if (!QFile::link(e.absoluteFilePath(), platform::JoinPath(own, e.fileName()))) {
      fprintf(stderr, "could not link %s into the bench's program folder\n",
              qPrintable(e.fileName()));
      return false;
    }
  }
  platform::SetProgramFolderOverride(own);
  return true;
}

// Reports to the display reporter the flags chose (the library keeps it)
// and notes every run that ended in an error, and every benchmark whose
// work wrote failure entries into the error log (the bench's own: its
// data folder is the process's).
class NoteErrors : public benchmark::BenchmarkReporter {
public:
  NoteErrors() : m_display(benchmark::CreateDefaultDisplayReporter()) {}
  bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.error_occurred) {
        ++m_errors;
        m_names.push_back(r.benchmark_name() + ": " + r.error_message);
      }
    const LogCounts logged = m_log.Since();
    m_log.Mark();
    if (logged.Failures() > 0 && !runs.empty()) {
      ++m_errors;
      m_names.push_back(runs.front().benchmark_name() + ": the error log got " +
                        LogCounts::Describe(logged.failures, "failure entries") + " (" +
                        ErrorLogPath().toStdString() + ")");
    }
    m_display->ReportRuns(runs);
  }
  void Finalize() override { m_display->Finalize(); }
  int Errors() const { return m_errors; }
  const std::vector<std::string>& Names() const { return m_names; }

private:
  benchmark::BenchmarkReporter* m_display;
  int m_errors = 0;
  std::vector<std::string> m_names;
  LogEntries m_log;
};

// Runs the benchmarks the command line picks. Non-zero, with a line on
// stderr, when a benchmark ended in an error or saw no data, when a set-up
// step failed (FailOutside), or when no benchmark ran at all.
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // What the set-up wrote into the log is the set-up's.
  const LogCounts setUp = LogEntries(LogEntries::FromStart).Since();
  if (setUp.Failures() > 0)
    FailOutside("the set-up wrote " + LogCounts::Describe(setUp.failures, "failure entries") +
                " into the error log (" + ErrorLogPath().toStdString() + ")");
  NoteErrors reporter;
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string& n : reporter.Names())
    fprintf(stderr, "failed: %s\n", n.c_str());
  if (ran == 0) {
    fprintf(stderr, "no benchmark ran\n");
    return 1;
  }
  if (reporter.Errors() > 0 || Failures() > 0) {
    fprintf(stderr, "%d benchmark(s) saw no data or failed; their figures are not figures\n",
            std::max(reporter.Errors(), int(Failures())));
    return 1;
  }
  return 0;
}

} // namespace bench
