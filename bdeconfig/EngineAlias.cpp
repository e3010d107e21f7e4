#include "bdeconfig/EngineAlias.h"

#include "bdeconfig/BdeConfig.h"
#include "platform/Paths.h"

#include <QFile>

#include <QDir>
#include <QFileInfo>

namespace bde {

QString EngineFolder() {
  const QByteArray cpf = qgetenv("CommonProgramFiles");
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
    for (const bde_entry* c = e->parent; c; c = c->parent)
      if (NameIs(c, alias) && NameIs(c->parent, QStringLiteral("DATABASES")))
        return QString::fromLocal8Bit(e->value);
  }
  return QString();
}
} // namespace

QString ResolveAliasFolder(const QString& alias) {
  const QString cfg = FindEngineConfigFile();
  if (!cfg.isEmpty()) {
    bde_entry* list = bde_config_parse(QFile::encodeName(cfg).constData());
    const QString path = AliasPathIn(list, alias);
    bde_config_free(list);
    if (!path.isEmpty())
      return path;
  }
  return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("db"));
}

} // namespace bde
