#pragma once
// Each test gets a temporary PROGRAMDATA (with its Morwick data folder) and
// a temporary program folder.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testenv {

// The source tree and the build's bin folder.
QString SourceDir();
QString BinDir();
// tests/fixtures/<relative>
QString FixturePath(const QString& relative);
// A folder in the build tree where tests leave pictures for people to see.
QString ArtefactPath(const QString& name);

QString ReadTextFile(const QString& path);
bool WriteTextFile(const QString& path, const QByteArray& bytes);
// Copies a file or folder tree.
bool CopyTree(const QString& from, const QString& to);

} // namespace testenv

class MorwickTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // $PROGRAMDATA of this test and its Morwick data folder (created).
  QString ProgramData() const { return m_programData; }
  QString DataFolder() const { return m_dataFolder; }
  // The program folder of this test (empty until data is installed).
  QString ProgramFolder() const { return m_programFolder; }
  // Copies data/<relative> (or all of data/) into the program folder.
  void InstallProgramData(const QString& relative = QString());
  // A scratch folder of this test.
  QString TempPath(const QString& name) const;
  // The error log text and its number of blocks.
  QString ErrorLogText() const;
  int ErrorLogBlocks() const;

private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_programData, m_dataFolder, m_programFolder;
  QByteArray m_oldProgramData;
  bool m_hadProgramData = false;
  QByteArray m_oldConfigHome;
  bool m_hadConfigHome = false;
};
