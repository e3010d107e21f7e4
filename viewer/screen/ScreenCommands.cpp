/*
 * Keeps one command host for the whole program: Commands() hands out the installed one, or a
 * built-in default that makes no dialogs.
 */
#include "viewer/screen/ScreenCommands.h"

#include "platform/TimeUtil.h"

#include <QDesktopServices>
#include <QUrl>

namespace screen {

std::unique_ptr<CurveEditDialog> CommandHost::MakeCurveDialog(QWidget*) const { return nullptr; }
std::unique_ptr<AlarmLimitDialog> CommandHost::MakeAlarmDialog(QWidget*) const { return nullptr; }

void CommandHost::OpenFile(const QString& path) const {
  // fromLocalFile keeps a drive letter such as C: from being read as a URL scheme.
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

int64_t CommandHost::UtcNow() const { return platform::UtcNow(); }

namespace {
CommandHost g_defaultCommands;
CommandHost* g_commands = nullptr;
} // namespace

CommandHost& Commands() { return g_commands ? *g_commands : g_defaultCommands; }
// Only the pointer is kept, so a host must be replaced here before it is destroyed.
void SetCommandHost(CommandHost* host) { g_commands = host; }

} // namespace screen
