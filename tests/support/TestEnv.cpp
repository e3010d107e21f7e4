/*
 * Supplies what the tests stand on: file helpers, an event-loop wait, posted clicks, a time zone
 * guard and the fixture that gives a test its own folders. SetUp makes a temporary directory,
 * remembers two environment variables and points them and the program folder override into it;
 * TearDown puts them back before the directory goes. InstallProgramData then fills the program
 * folder through CopyTree, so SetUp must have run first. The variables, the zone and the override
 * belong to the whole process, so tests that use them cannot overlap within one process.
 */
#include "support/TestEnv.h"

#include <cstdio>

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdlib>
#include <ctime>

namespace testenv {

// done() is asked before the clock, so a condition that already holds gives true whatever ms is.
// The time is looked at between passes, so a slow handler or a slow done() stretches the wait past
// ms.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Without the pause an idle wait would spin a whole core.
    QThread::msleep(2);
  }
  return true;
}

// The environment wins over the path compiled in, so a built test can be pointed at another tree.
// A variable set to nothing counts as unset.
QString SourceDir() {
  const QByteArray env = qgetenv("MORWICK_SOURCE_DIR");
  return env.isEmpty() ? QStringLiteral(MORWICK_SOURCE_DIR) : QString::fromLocal8Bit(env);
}

QString BinDir() {
  const QByteArray env = qgetenv("MORWICK_BIN_DIR");
  return env.isEmpty() ? QStringLiteral(MORWICK_BIN_DIR) : QString::fromLocal8Bit(env);
}

QString FixturePath(const QString& relative) {
  return SourceDir() + QStringLiteral("/tests/fixtures/") + relative;
}

// The folder lies beside the bin folder: a BinDir of /b/bin gives /b/test-artefacts. It is made on
// demand, but a subfolder within name is not.
QString ArtefactPath(const QString& name) {
  const QString dir = QFileInfo(BinDir()).absolutePath() + QStringLiteral("/test-artefacts");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name;
}

bool KeepArtefactCopy(const QString& path, const QString& name) {
  const QString to = ArtefactPath(name);
  // The process id keeps parallel runs apart: shot.png is first written as, say, shot.png.4711.
  const QString aside = to + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
  // QFile::copy refuses to overwrite, so a leftover of an earlier process with the same id has to
  // go first.
  QFile::remove(aside);
  if (!QFile::copy(path, aside))
    return false;
  // std::rename replaces an existing target in one step on POSIX, where QFile::rename would
  // refuse.
  return std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file that cannot be opened and an empty file both give an empty string.
QString ReadTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(f.readAll());
}

// Labels sit on a grid of 50 columns, 20 wide and 14 apart. Counting starts at 1, so the first row
// holds 49: label 49 has left 980, label 50 has top 14 and left 0. From label 2500 on (top 700)
// they lie below the screen's stated height.
QByteArray FlatScreenFile(int n) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<screen screenName=\"flat\">"
                   "<width>1000</width><height>700</height><HistoryScreen>False</HistoryScreen>";
  for (int i = 1; i <= n; ++i) {
    const QByteArray id = QByteArray::number(i);
    xml += "<object id=\"" + id + "\"><type>Label</type><Name>Label" + id +
           "</Name><width>20</width><height>12</height><top>" + QByteArray::number(i / 50 * 14) +
           "</top><left>" + QByteArray::number(i % 50 * 20) + "</left><text>" + id +
           "</text></object>";
  }
  return xml + "</screen>";
}

QByteArray ReadBinaryFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The queue owns posted events, hence the plain new. The second button argument is what is still
// held after the event: the left button at the press, none at the release.
void PostClick(QWidget* w) {
  const QPointF at = QPointF(w->rect().center());
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at),
                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at),
                                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

bool WriteTextFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  return f.write(bytes) == bytes.size();
}

namespace {

// QFile::copy syncs every file it writes to the disk; a test's own copy of
// the program's data needs no such care, and eight test programs syncing
// their sixty files per case at once queue on the disk's journal.
bool CopyWithoutSync(const QString& from, const QString& to) {
  QFile src(from);
  if (!src.open(QIODevice::ReadOnly))
    return false;
  // An old copy may be read-only, as permissions are copied too, and would then refuse to open for
  // writing.
  QFile::remove(to);
  QFile dst(to);
  if (!dst.open(QIODevice::WriteOnly))
    return false;
  const QByteArray bytes = src.readAll();
  return dst.write(bytes) == bytes.size() && dst.setPermissions(src.permissions());
}

} // namespace

// For a single file, to is the new file's own path, not the folder to put it in. A source that is
// neither file nor folder gives false.
bool CopyTree(const QString& from, const QString& to) {
  QFileInfo fi(from);
  if (fi.isFile()) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    return CopyWithoutSync(from, to);
  }
  if (!fi.isDir())
    return false;
  QDir().mkpath(to);
  bool ok = true;
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString rel = QDir(from).relativeFilePath(src);
    const QString dst = to + QLatin1Char('/') + rel;
    if (it.fileInfo().isDir()) {
      QDir().mkpath(dst);
    } else {
      QDir().mkpath(QFileInfo(dst).absolutePath());
      // The copy stands before && ok so that one failure does not stop the remaining files from
      // being copied.
      ok = CopyWithoutSync(src, dst) && ok;
    }
  }
  return ok;
}

// The old value is copied into a string because setenv may invalidate the pointer getenv gave.
ScopedZone::ScopedZone(const char* zone) {
  if (const char* old = std::getenv("TZ")) {
    m_had = true;
    m_old = old;
  }
  setenv("TZ", zone, 1);
  tzset();
}

// An unset TZ means the system's zone and an empty one UTC, so the two must be restored
// differently.
ScopedZone::~ScopedZone() {
  if (m_had)
    setenv("TZ", m_old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

} // namespace testenv

void MorwickTest::SetUp() {
  m_dir = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(m_dir->isValid());
  // Kept apart from the value, so that TearDown can tell an unset variable from an empty one.
  m_hadProgramData = qEnvironmentVariableIsSet("PROGRAMDATA");
  m_oldProgramData = qgetenv("PROGRAMDATA");
  m_programData = m_dir->path() + QStringLiteral("/ProgramData");
  m_dataFolder = m_programData + QStringLiteral("/Morwick");
  m_programFolder = m_dir->path() + QStringLiteral("/bin");
  QDir().mkpath(m_dataFolder);
  QDir().mkpath(m_programFolder);
  qputenv("PROGRAMDATA", m_programData.toLocal8Bit());
  // Keys and settings of the user's config folder stay inside the test.
  m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", (m_dir->path() + QStringLiteral("/config")).toLocal8Bit());
  platform::SetProgramFolderOverride(m_programFolder);
}

void MorwickTest::TearDown() {
  platform::SetProgramFolderOverride(QString());
  if (m_hadProgramData)
    qputenv("PROGRAMDATA", m_oldProgramData);
  else
    qunsetenv("PROGRAMDATA");
  if (m_hadConfigHome)
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
  else
    qunsetenv("XDG_CONFIG_HOME");
  // Deletes the directory with everything the test wrote, after nothing points into it any more.
  m_dir.reset();
}

// The relative path is kept: Screens goes from data/Screens to Screens in the program folder. A
// failed assertion marks the test failed but returns from this helper alone.
void MorwickTest::InstallProgramData(const QString& relative) {
  const QString src = testenv::SourceDir() + QStringLiteral("/data") +
                      (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
  const QString dst = m_programFolder + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative);
  ASSERT_TRUE(testenv::CopyTree(src, dst)) << src.toStdString();
}

// Builds the name without making the folder; WriteTextFile creates it, other writers need mkpath
// first.
QString MorwickTest::TempPath(const QString& name) const {
  return m_dir->path() + QStringLiteral("/scratch/") + name;
}

QString MorwickTest::ErrorLogText() const {
  return testenv::ReadTextFile(m_dataFolder + QStringLiteral("/BrennickLogError.txt"));
}

// Counts the closing marker, so a missing log gives 0 and a block without its end is not counted.
int MorwickTest::ErrorLogBlocks() const {
  return static_cast<int>(ErrorLogText().count(QStringLiteral(" end of Error ")));
}
