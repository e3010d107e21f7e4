#include "viewer/threads/Launchers.h"

#include "platform/Paths.h"
#include "viewer/threads/Session.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <system_error>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace launchers {

namespace {

// Starts the program and waits for it; runs on the launcher thread.
void StartAndWait(const std::shared_ptr<LaunchState>& state, const std::string& program,
                  const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  // The program gets standard input and output and nothing else of ours
  // (sockets, the database, the log), and signals as a fresh program has
  // them whatever the viewer blocks or ignores.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (rc == 0) {
    state->Pid = pid;
    state->Started = true;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    state->WaitStatus = status;
  }
  state->Ended = true;
}

std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

} // namespace

QString ProgramFile(const QString& programName) {
  return platform::JoinPath(platform::ProgramFolder(), programName);
}

TLauncherThread::TLauncherThread(QString programName, QStringList arguments)
    : ProgramName(std::move(programName)), m_arguments(std::move(arguments)) {}

std::shared_ptr<const LaunchState> TLauncherThread::Resume() const {
  auto state = std::make_shared<LaunchState>();
  state->Program = ProgramFile(ProgramName);
  state->Arguments = m_arguments;
  std::vector<std::string> args;
  for (const QString& a : m_arguments)
    args.push_back(Local8(a));
  try {
    // Detached: it ends when the program ends, which may be after the
    // viewer's windows are gone; it touches nothing but its own copies.
    std::thread(StartAndWait, state, Local8(state->Program), std::move(args)).detach();
  } catch (const std::system_error&) {
    state->Ended = true;  // no thread, no start: nothing is reported
  }
  return state;
}

TEditorProcess::TEditorProcess(const QString& screenFile)
    : TLauncherThread(QStringLiteral("Selvane"), {screenFile}), ScreenFile(screenFile) {}

PrintThread::PrintThread(const QString& jobFile)
    : TLauncherThread(QStringLiteral("Tarrow"), {jobFile}), JobFile(jobFile) {}

ThreadOpenChat::ThreadOpenChat(const Session& session)
    : TLauncherThread(QStringLiteral("Pellow"),
                      {session.UserName(), session.Password(), session.Token()}) {}

} // namespace launchers
