#pragma once
// Each test gets a temporary PROGRAMDATA (with its Morwick data folder) and
// a temporary program folder.
#include <QString>

class QWidget;

#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testenv {

// The source tree and the build's bin folder.
QString SourceDir();
QString BinDir();
// tests/fixtures/<relative>
QString FixturePath(const QString& relative);
// A folder in the build tree where tests leave pictures for people to see.
QString ArtefactPath(const QString& name);
// Keeps a copy of the file at path as the artefact name. The copy is made
// aside and renamed over the artefact, so that the two locale runs of one
// test binary, which keep the same artefacts at once, never see each
// other's half-made copy or remove it under each other.
bool KeepArtefactCopy(const QString& path, const QString& name);

QString ReadTextFile(const QString& path);
// A screen file of n labels side by side, none nested (about 140 bytes an
// object), as both programs write it.
QByteArray FlatScreenFile(int n);
// The bytes of a file; empty when it cannot be read.
QByteArray ReadBinaryFile(const QString& path);
bool WriteTextFile(const QString& path, const QByteArray& bytes);
// Copies a file or folder tree.
bool CopyTree(const QString& from, const QString& to);
// Runs the event loop until done() or ms have passed; false on time-out.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);
// The longest a wait bounded at boundMs may be seen to take: the bound and a
// margin for the tick that sees it run out and the step's own work after
// it, which a loaded machine stretches. The margin stays under half the
// bound, so that a wait half again as long as its bound fails.
constexpr int WithinBound(int boundMs) { return boundMs + boundMs * 2 / 5; }
// Posts a left click on the middle of w, as the window system delivers one
// (it reaches w only once the event loop runs, e.g. inside a modal wait).
void PostClick(QWidget* w);

// Sets TZ for the life of the object (and tzset), then puts it back.
class ScopedZone {
public:
  explicit ScopedZone(const char* zone);
  ~ScopedZone();
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

private:
  bool m_had = false;
  std::string m_old;
};

// True in a ThreadSanitizer build. There clang 14's runtime fails its own
// check when a test process that has had threads forks a child, so tests
// that start programs skip (the other builds run them).
constexpr bool UnderThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}
#define MORWICK_SKIP_PROGRAM_START_UNDER_TSAN()                                          \
  if (testenv::UnderThreadSanitizer())                                                   \
  GTEST_SKIP() << "starts a program: not under ThreadSanitizer"
// The real sound output runs GStreamer's and PulseAudio's threads, whose
// locking the tool cannot see; the sanitizer run plays it.
#define MORWICK_SKIP_REAL_SOUND_UNDER_TSAN()                                             \
  if (testenv::UnderThreadSanitizer())                                                   \
  GTEST_SKIP() << "plays through the sound libraries: not under ThreadSanitizer"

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
