// The viewer: logs in to the data server and shows its main window.
#include "common/ErrorLog.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"

#include <QApplication>
#include <QStyleFactory>

#include <csignal>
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
      return 1;
    if (apptermination::Requested())
      return 0;
    form.showMaximized();
    code = app.exec();
  } catch (...) {
    ReportUncaughtException(QStringLiteral("Morwick"), std::current_exception());
  }
  return code == 0 ? 0 : code;
}
