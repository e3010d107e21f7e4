#pragma once
// Starting the suite's other programs from the viewer: the screen editor on
// a screen file, the print program on a print job, and the outside chat
// program with the session's login. Each start runs on a small thread of its
// own that waits for the program to end, so the viewer never blocks and no
// finished program is left as a zombie. The program is looked for in the
// viewer's own folder and started directly with an argument list: no shell
// ever reads a path or a password.
//
//   TEditorProcess(screenFile).Resume();   // returns at once
//
// Nothing is reported back: a program that cannot be started is simply not
// started. The state a Resume returns lets callers (tests) see the start and
// the end.
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <sys/types.h>

class Session;

namespace launchers {

// What became of one start; written by the launcher thread.
struct LaunchState {
  QString Program;         // full path of the program file
  QStringList Arguments;   // the arguments after the program name
  std::atomic<bool> Started{false};  // the program runs (or ran)
  std::atomic<bool> Ended{false};    // set last: the program ended, or never started
  std::atomic<pid_t> Pid{0};
  std::atomic<int> WaitStatus{0};  // waitpid's status once ended after a start
};

// The viewer's folder followed by the program's file name.
QString ProgramFile(const QString& programName);

class TLauncherThread {
public:
  virtual ~TLauncherThread() = default;
  // Starts the thread that starts the program and waits for it. The thread
  // keeps its own copies; this object may go at once.
  std::shared_ptr<const LaunchState> Resume() const;

  const QString ProgramName;

protected:
  TLauncherThread(QString programName, QStringList arguments);

private:
  QStringList m_arguments;
};

// The screen editor on the screen file (one argument, blanks and all).
class TEditorProcess : public TLauncherThread {
public:
  explicit TEditorProcess(const QString& screenFile);
  const QString ScreenFile;
};

// The print program on a print job file.
class PrintThread : public TLauncherThread {
public:
  explicit PrintThread(const QString& jobFile);
  const QString JobFile;
};

// The chat program with the user name, password and token of the session,
// read when the thread is made: the three arguments that program expects.
// The password is never logged. Any local user can read a running
// program's arguments, so the chat program's command line shows the
// password to them: that program offers no other way to receive it.
class ThreadOpenChat : public TLauncherThread {
public:
  explicit ThreadOpenChat(const Session& session);
};

} // namespace launchers
