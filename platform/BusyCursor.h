#pragma once
// The hourglass while a command works. Pending window messages other than
// the user's run when it is set and when the default cursor comes back, so
// that the change is seen; a click meanwhile waits for the command's end.
#include <QApplication>

namespace platform {

class TBusyCursor {
public:
  TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~TBusyCursor() {
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace platform
