#include "platform/SaveFile.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {
// The pid of a process that has ended.
pid_t EndedPid() {
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}
} // namespace

TEST_F(SaveFileTest, ASaveKilledHalfwayLeavesNothingAfterTheNextSave) {
  QDir().mkpath(TempPath("kill"));
  const QString path = TempPath("kill/screen.xml");
  // The last run's file; this process has saved nothing in the folder yet,
  // as after a start.
  ASSERT_TRUE(testenv::WriteTextFile(path, "old"));
  // A writer killed while its bytes go out leaves its temporary file.
  const QByteArray big(256 << 20, 'k');
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    platform::WriteFileAtomic(path, big);
    ::_exit(0);
  }
  auto temps = [&] {
    return QDir(TempPath("kill")).entryList({"screen.xml.tmp-*"}, QDir::Files | QDir::Hidden);
  };
  const bool started = testenv::WaitFor([&] { return !temps().isEmpty(); });
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";
  ASSERT_EQ(temps().size(), 1);
  EXPECT_EQ(Bytes(path), "old");

  // Leftovers of this file's own pattern go; every other name stays, and so
  // does the temporary file of a writer that is still alive (pid 1).
  const QString dead = QString::number(EndedPid());
  const QString self = QString::number(::getpid());
  const QStringList leftovers = {"screen.xml.tmp-" + dead + "-3-k2x9",
                                 "screen.xml.tmp-" + self + "-4000000-zz"};
  const QStringList others = {"screen.xml.tmp-1-2-abc",
                              "screen.xml.tmp-" + dead + "-3-K2X9",
                              "screen.xml.tmp-" + dead + "-3",
                              "screen.xml.tmp-notes",
                              "screen.xml.bak",
                              "other.xml.tmp-" + dead + "-1-a",
                              "xscreen.xml.tmp-" + dead + "-1-a"};
  for (const QString& name : leftovers + others)
    ASSERT_TRUE(testenv::WriteTextFile(TempPath("kill/" + name), "x"));
  QDir().mkpath(TempPath("kill/screen.xml.tmp-" + dead + "-5-dir"));

  ASSERT_TRUE(platform::WriteFileAtomic(path, "new"));
  EXPECT_EQ(Bytes(path), "new");
  QStringList expected = others;
  expected << "screen.xml";
  expected.sort();
  QStringList left = QDir(TempPath("kill")).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  EXPECT_EQ(left.join(' ').toStdString(), expected.join(' ').toStdString());
  EXPECT_TRUE(QFileInfo(TempPath("kill/screen.xml.tmp-" + dead + "-5-dir")).isDir());
}
