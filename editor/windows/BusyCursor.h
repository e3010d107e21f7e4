#pragma once
// The hourglass while a handler works; pending window messages run before
// and after so that the change is seen.
#include <QApplication>
#include <QCursor>

class BusyCursor {
public:
  BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
  }
  ~BusyCursor() {
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
