/*
 * Works out which folder holds a database alias's tables by reading the engine's configuration
 * file, with the data folder's db folder as the answer when the file or the alias's path is
 * missing. ResolveAliasFolder locates the file, searches the parsed list for the alias and keeps
 * the last answer in a mutex-guarded cache shared by its callers.
 */
#include "bdeconfig/EngineAlias.h"

#include "bdeconfig/BdeConfig.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <QDir>
#include <QFileInfo>

namespace bde {

QString EngineFolder() {
  const QByteArray cpf = qgetenv("CommonProgramFiles");
  // A variable set to an empty text counts as unset.
  if (!cpf.isEmpty())
    return platform::JoinPath(QString::fromLocal8Bit(cpf), QStringLiteral("Borland Shared/BDE"));
  // Beside the data folder: <data folder's parent>/Common Files/Borland Shared/BDE
  const QString parent = QFileInfo(platform::CommonDataFolder()).absolutePath();
  return platform::JoinPath(parent, QStringLiteral("Common Files/Borland Shared/BDE"));
}

QString FindEngineConfigFile() {
  QDir dir(EngineFolder());
  if (!dir.exists())
    return QString();
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
    if (name.compare(QLatin1String("IDAPI32.CFG"), Qt::CaseInsensitive) == 0)
      return dir.filePath(name);
  return QString();
}

namespace {
bool NameIs(const bde_entry* e, const QString& name) {
  return e && e->kind == 1 && e->name &&
         QString::fromLocal8Bit(e->name).compare(name, Qt::CaseInsensitive) == 0;
}

// The PATH variable of DATABASES/<alias>/..., or empty.
QString AliasPathIn(const bde_entry* list, const QString& alias) {
  for (const bde_entry* e = list; e; e = e->next) {
    if (e->kind != 2 || !e->name || !e->value ||
        QString::fromLocal8Bit(e->name).compare(QLatin1String("PATH"), Qt::CaseInsensitive) != 0)
      continue;
    // The climb allows containers between the alias and PATH: for DATABASES/DBDEMOS/x/PATH it
    // starts at x and matches at DBDEMOS.
    for (const bde_entry* c = e->parent; c; c = c->parent)
      if (NameIs(c, alias) && NameIs(c->parent, QStringLiteral("DATABASES")))
        return QString::fromLocal8Bit(e->value);
  }
  return QString();
}
} // namespace

QString ResolveAliasFolder(const QString& alias) {
  const QString fallback = platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("db"));
  const QString cfg = FindEngineConfigFile();
  if (cfg.isEmpty())
    return fallback;
  // Every table access asks; the file is parsed again only when it changed.
  const QFileInfo info(cfg);
  // The key is taken before the parse, so a file rewritten in between gives a different key at the
  // next call.
  const QString key = cfg + QLatin1Char('|') + alias + QLatin1Char('|') +
                      QString::number(info.size()) + QLatin1Char('|') +
                      QString::number(info.lastModified().toMSecsSinceEpoch());
  static QMutex lock;
  static QString cachedKey, cachedPath;
  {
    QMutexLocker l(&lock);
    // An empty cachedPath is an answer too: it records that the file gave no path for the alias.
    if (key == cachedKey)
      return cachedPath.isEmpty() ? fallback : cachedPath;
  }
  bde_entry* list = bde_config_parse(QFile::encodeName(cfg).constData());
  // A failed parse gives a null list, which yields an empty path and so the fallback.
  const QString path = AliasPathIn(list, alias);
  bde_config_free(list);
  {
    QMutexLocker l(&lock);
    cachedKey = key;
    cachedPath = path;
  }
  return path.isEmpty() ? fallback : path;
}

} // namespace bde
