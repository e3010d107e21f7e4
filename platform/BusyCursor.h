#pragma once
// The hourglass while a command works. By default pending window messages
// other than the user's run when it is set and when the default cursor comes
// back, so that the change is seen; a click meanwhile waits for the
// command's end. A command that must not run events on the way passes
// false.
#include <QApplication>

namespace platform {

class TBusyCursor {
public:
  explicit TBusyCursor(bool runEvents = true) : m_runEvents(runEvents) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_runEvents)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~TBusyCursor() { Restore(); }
  // The default cursor back before the scope ends (a message box about to
  // be shown); once.
  void Restore() {
    if (m_restored)
      return;
    m_restored = true;
    QApplication::restoreOverrideCursor();
    if (m_runEvents)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
  bool m_runEvents;
  bool m_restored = false;
};

} // namespace platform
