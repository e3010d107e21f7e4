#include "common/ErrorLog.h"

#include <QApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Selvane"));
  try {
    std::puts("Selvane: the screen editor.");
  } catch (...) {
    ReportUncaughtException(QStringLiteral("Selvane"), std::current_exception());
  }
  return 0;
}
