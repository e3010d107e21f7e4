#include "platform/SaveFile.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t Mode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class SaveFileTest : public MorwickTest {};

TEST_F(SaveFileTest, FullDiskKeepsTheOldFileAndSaysWhy) {
  testenv::FullDisk disk(TempPath("full"));
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  // Small files too: a buffered writer loses those at commit.
  for (const qsizetype size : {qsizetype(100), qsizetype(7900), qsizetype(300000)}) {
    const QString path = TempPath("full") + "/screen.xml";
    const QByteArray old(600, 'o');
    ASSERT_TRUE(platform::WriteFileAtomic(path, old));
    disk.Fill();
    // What does not fit fails; a small file still fits in the room left.
    const QByteArray big(size + testenv::FullDisk::Room(), 'n');
    QString why;
    EXPECT_FALSE(platform::WriteFileAtomic(path, big, &why)) << size;
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(Bytes(path) == old) << size;
    disk.Lift();
    EXPECT_EQ(QDir(TempPath("full")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"screen.xml"}))
        << "no temporary file is left";
    ASSERT_TRUE(QFile::remove(path));
  }
}

TEST_F(SaveFileTest, ModesAndFailures) {
  QDir().mkpath(TempPath(""));
  const QString path = TempPath("modes.txt");
  ASSERT_TRUE(platform::WriteFileAtomic(path, "one", nullptr, platform::SaveMode::OwnerOnly));
  EXPECT_EQ(Bytes(path), "one");
  EXPECT_EQ(Mode(path), 0600u);
  // An existing file keeps its mode; an empty text makes an empty file.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  ASSERT_TRUE(platform::WriteFileAtomic(path, QByteArray()));
  EXPECT_EQ(Bytes(path), "");
  EXPECT_EQ(Mode(path), 0640u);
  // A new file gets the mode of any new file.
  const mode_t mask = ::umask(022);
  const QString fresh = TempPath("fresh.txt");
  ASSERT_TRUE(platform::WriteFileAtomic(fresh, "two"));
  ::umask(mask);
  EXPECT_EQ(Mode(fresh), 0644u);
  // A link is followed, and stays a link.
  const QString link = TempPath("link.txt");
  ASSERT_TRUE(QFile::link(fresh, link));
  ASSERT_TRUE(platform::WriteFileAtomic(link, "three"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Bytes(fresh), "three");

  QString why;
  EXPECT_FALSE(platform::WriteFileAtomic(TempPath("no/such/folder.txt"), "x", &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(platform::WriteFileAtomic(QString(), "x", &why));
  EXPECT_FALSE(why.isEmpty());
}
