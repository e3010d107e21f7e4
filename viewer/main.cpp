// The viewer: logs in to the data server and shows its main window.
#include "common/ErrorLog.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QApplication>
#include <QStyleFactory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <malloc.h>

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  // Large blocks (history replies, the rows they are read into) come from
  // the system and go back to it when freed. With the allocator's moving
  // threshold they would stay in its per-thread pools, and a closed screen
  // would leave hundreds of MB resident.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morwick"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  apptermination::Install();
  int code = 0;
  try {
    TMainForm form;
    if (!form.FormCreate())
      code = 1;
    else if (!apptermination::Requested()) {
      form.showMaximized();
      code = app.exec();
    }
  } catch (...) {
    ReportUncaughtException(QStringLiteral("Morwick"), std::current_exception());
  }
  // The workers given up were told to stop and their requests cut: they end
  // within moments. One still busy past the bound (a long parse, a table
  // write) is left to the process's end, which must not free it, nor the
  // statics it may use, under it: every file is written through a
  // temporary file renamed into place, so nothing half-written is left.
  if (!ReapAbandonedThreads(kEndReapMs)) {
    ErrorLog("Morwick", "main", "a worker given up was still running at the end",
             "TThread");
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
