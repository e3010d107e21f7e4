#include "platform/Paths.h"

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
}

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

QString ProgramFolder() {
  {
    QMutexLocker lock(&g_overrideLock);
    if (!g_programFolderOverride.isEmpty())
      return g_programFolderOverride;
  }
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0)
    return QDir::currentPath();
  buf[n] = 0;
  return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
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
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const int slash = s.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0)
    s = s.mid(slash + 1);
  s.remove(QChar(0));
  s = s.trimmed();
  if (s == QLatin1String(".") || s == QLatin1String(".."))
    return QString();
  return s;
}

} // namespace platform
