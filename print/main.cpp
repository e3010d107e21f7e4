// Tarrow: previews and prints the print job the viewer wrote.
#include "common/ErrorLog.h"
#include "print/window/MainForm.h"
#include "print/window/PagePrinter.h"

#include <QApplication>
#include <QStyleFactory>
#include <exception>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tarrow"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  try {
    tarrow::TfrmTarrow window(tarrow::JobPathFromArguments(QCoreApplication::arguments()));
    window.showMaximized();
    return app.exec();
  } catch (...) {
    ReportUncaughtException(QStringLiteral("Tarrow"), std::current_exception());
  }
  return 1;
}
