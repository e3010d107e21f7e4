// The viewer: logs in to the data server and shows its main window.
#include "common/ErrorLog.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/mainwindow/MainForm.h"

#include <QApplication>
#include <QStyleFactory>

#include <csignal>
#include <exception>

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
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
