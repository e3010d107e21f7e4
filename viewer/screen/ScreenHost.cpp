#include "viewer/screen/ScreenHost.h"

#include "platform/Paths.h"

namespace screen {

QString ScreenHost::RequestTemplatePath(const QString& fileName) const {
  return platform::JoinPath(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("XMLRequests")),
                            fileName);
}

int ScreenHost::OtherScreenWindows(const TMDIForm*) const { return 0; }

namespace {
ScreenHost g_default;
ScreenHost* g_host = nullptr;
} // namespace

ScreenHost& Host() { return g_host ? *g_host : g_default; }
void SetHost(ScreenHost* host) { g_host = host; }

} // namespace screen
