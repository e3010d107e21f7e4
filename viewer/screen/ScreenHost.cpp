/*
 * Supplies the answers used when no host is installed, and a bounded look-up wait that polls a
 * condition inside the window's modal wait until it holds, its time runs out or the window goes.
 */
#include "viewer/screen/ScreenHost.h"

#include "platform/Paths.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QElapsedTimer>

namespace screen {

QString ScreenHost::RequestTemplatePath(const QString& fileName) const {
  return platform::JoinPath(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("XMLRequests")),
                            fileName);
}

int ScreenHost::OtherScreenWindows(const TMDIForm*) const { return 0; }

ScreenHost::LookUpEnd ScreenHost::WaitForLookUp(TMDIForm* w, const std::function<bool()>& done,
                                                int boundMs) {
  QElapsedTimer waited;
  waited.start();
  bool timedOut = false;
  const bool ended = WaitModal(w, [&] {
    if (done())
      return true;
    // done() is asked first, so a look-up that has finished when the bound passes still counts as
    // Done.
    timedOut = waited.elapsed() >= boundMs;
    return timedOut;
  });
  if (!ended)
    return LookUpEnd::WindowGone;
  return timedOut ? LookUpEnd::TimedOut : LookUpEnd::Done;
}

namespace {
ScreenHost g_default;
ScreenHost* g_host = nullptr;
} // namespace

ScreenHost& Host() { return g_host ? *g_host : g_default; }
void SetHost(ScreenHost* host) { g_host = host; }

} // namespace screen
