// Points the database engine at the suite's data folder and table folder.
#include "bdeconfig/BdeConfig.h"
#include "bdeconfig/EngineAlias.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString templatePath = platform::JoinPath(platform::ProgramFolder(), "IDAPI32.CFG");
  return bde_run(QFile::encodeName(templatePath).toStdString(),
                 QFile::encodeName(bde::EngineFolder()).toStdString());
}
