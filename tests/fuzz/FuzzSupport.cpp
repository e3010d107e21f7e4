/*
 * Prepares a process for fuzzing without a screen or a user. Init points the data and
 * configuration folders at a new temporary one before the Qt application is made, and installs a
 * prompter that answers at once. For the inputs themselves, MemoryFile lends the bytes a path and
 * NextInput keeps the error log from growing without end.
 */
#include "FuzzSupport.h"

#include "common/ErrorLog.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {

namespace {

class SilentPrompter final : public platform::Prompter {
public:
  int Message(QWidget*, const QString&, const QString&, platform::MsgIcon, int buttons) override {
    for (int b : {platform::mbOK, platform::mbYes, platform::mbRetry})
      if (buttons & b)
        return b;
    // With none of those three offered, this takes the lowest set bit: 0b1100 gives 0b0100, and
    // zero stays zero.
    return buttons & -buttons;
  }
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                       const QString&) override {
    return {};
  }
};

int gMemFd = -1;

} // namespace

void Init(int* argc, char*** argv, bool widgets) {
  char folder[] = "/tmp/morwick-fuzz-XXXXXX";
  if (::mkdtemp(folder) == nullptr)
    std::abort();
  ::setenv("PROGRAMDATA", folder, 1);
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  // The application lives as long as the process.
  if (widgets)
    new QApplication(*argc, *argv);
  else
    new QGuiApplication(*argc, *argv);
  static SilentPrompter prompter;
  platform::SetPrompter(&prompter);
}

void NextInput() {
  static int count = 0;
  if (++count % 1000 == 0)
    QFile::resize(ErrorLogPath(), 0);
}

// One memory file serves all inputs. It is cut to zero first, so that a short input keeps no tail
// of a longer one, and the returned path shows these bytes only until the next call.
std::string MemoryFile(const uint8_t* data, size_t size) {
  if (gMemFd < 0)
    gMemFd = ::memfd_create("fuzz-input", 0);
  if (gMemFd < 0 || ::ftruncate(gMemFd, 0) != 0)
    std::abort();
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(gMemFd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0)
      std::abort();
    done += static_cast<size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(gMemFd);
}

} // namespace fuzz
