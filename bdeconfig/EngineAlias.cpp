#include "bdeconfig/EngineAlias.h"

#include "platform/Paths.h"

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

QString ResolveAliasFolder(const QString&) {
  // Reading the alias path from the configuration file lands with Quillet.
  return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("db"));
}

} // namespace bde
