/*
 * Works out folders from environment variables and the link of the running executable, and joins
 * or reduces path texts. ProgramFolder takes what KnownProgramFolder finds and falls back on Qt's
 * application folder, then on the working folder. The two overrides share one lock and are read at
 * each call, so a change shows at the next lookup.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <unistd.h>
#include <climits>

namespace platform {

namespace {
QMutex g_overrideLock;
QString g_programFolderOverride;
QByteArray g_exeLinkOverride;
} // namespace

QString CommonDataFolder() {
  const QByteArray pd = qgetenv("PROGRAMDATA");
  if (!pd.isEmpty())
    return JoinPath(QString::fromLocal8Bit(pd), QStringLiteral("Morwick"));
  QByteArray xdg = qgetenv("XDG_DATA_HOME");
  QString base;
  if (!xdg.isEmpty())
    base = QString::fromLocal8Bit(xdg);
  else
    base = QDir::homePath() + QStringLiteral("/.local/share");
  return JoinPath(base, QStringLiteral("Morwick"));
}

QString KnownProgramFolder() {
  QByteArray link = QByteArrayLiteral("/proc/self/exe");
  {
    // The lock covers the copying of the overrides; readlink then works on the local copy without
    // it.
    QMutexLocker lock(&g_overrideLock);
    if (!g_programFolderOverride.isEmpty())
      return g_programFolderOverride;
    if (!g_exeLinkOverride.isEmpty())
      link = g_exeLinkOverride;
  }
  char buf[PATH_MAX + 1];
  // readlink adds no closing zero and returns a length, so the buffer has one byte more than it
  // may fill.
  const ssize_t n = ::readlink(link.constData(), buf, PATH_MAX);
  if (n <= 0)
    return QString();
  buf[n] = 0;
  return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
}

QString ProgramFolder() {
  const QString known = KnownProgramFolder();
  if (!known.isEmpty())
    return known;
  // Never the working folder while the application knows better.
  if (QCoreApplication::instance()) {
    const QString app = QCoreApplication::applicationDirPath();
    if (!app.isEmpty())
      return app;
  }
  return QDir::currentPath();
}

void SetExecutableLinkOverride(const QByteArray& path) {
  QMutexLocker lock(&g_overrideLock);
  g_exeLinkOverride = path;
}

void SetProgramFolderOverride(const QString& path) {
  QMutexLocker lock(&g_overrideLock);
  g_programFolderOverride = path;
}

QString JoinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty())
    return name;
  if (folder.endsWith(QLatin1Char('/')))
    return folder + name;
  return folder + QLatin1Char('/') + name;
}

QString PlainFileName(const QString& text) {
  QString s = text;
  // Backslashes count as separators too: "C:\docs\a.txt" gives "a.txt", and "docs/" gives an empty
  // name.
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const int slash = s.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0)
    s = s.mid(slash + 1);
  // Zero characters and outer blanks go before the dot test, so that " .. " is refused as well.
  s.remove(QChar(0));
  s = s.trimmed();
  if (s == QLatin1String(".") || s == QLatin1String(".."))
    return QString();
  return s;
}

} // namespace platform
