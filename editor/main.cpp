// The screen editor: all arguments, joined by single blanks, name the screen
// file to open.
#include "common/ErrorLog.h"
#include "editor/windows/MainScreen.h"

#include <QApplication>
#include <QStyleFactory>
#include <exception>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Selvane"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  int code = 0;
  try {
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
      args.removeFirst();
    TMainScreen form(args);
    form.show();
    form.FormShow();
    code = app.exec();
  } catch (...) {
    ReportUncaughtException(QStringLiteral("Selvane"), std::current_exception());
    code = 1;
  }
  return code;
}
