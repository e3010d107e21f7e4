// Tarrow: previews and prints the print job the viewer wrote.
#include "common/ErrorLog.h"
#include "print/window/MainForm.h"
#include "print/window/PagePrinter.h"
#include "print/window/PrintServer.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarrow"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  int code = 1;
  try {
    tarrow::TfrmTarrow window(tarrow::JobPathFromArguments(QCoreApplication::arguments()));
    window.showMaximized();
    code = app.exec();
  } catch (...) {
    ReportUncaughtException(QStringLiteral("Tarrow"), std::current_exception());
  }
  // The window's workers end with it, given up; a look-up of a stalled
  // print server cannot be cut, and the print system it runs in is the
  // application's: the program then ends without tearing it down.
  if (!tarrow::WaitForPrintWorkers(3000))
    std::_Exit(code);
  return code;
}
