#pragma once
// Where the database engine's alias "DBDEMOS" points: the path the engine's
// configuration file names for it, else the data folder's db/ folder.
#include <QString>

namespace bde {

// The engine folder: $CommonProgramFiles/Borland Shared/BDE when
// CommonProgramFiles is set, else a fixed folder beside the data folder.
QString EngineFolder();
// The engine's configuration file in that folder (its name matched without
// regard to case); empty when there is none.
QString FindEngineConfigFile();
// The folder of the alias's tables.
QString ResolveAliasFolder(const QString& alias = QStringLiteral("DBDEMOS"));

} // namespace bde
