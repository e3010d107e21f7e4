#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

std::atomic<unsigned> g_tempCounter{0};

// The temporary files this process is writing now; the leftover sweep
// never takes them.
std::mutex g_tempLock;
std::set<QByteArray> g_inFlight;

constexpr char kTempMark[] = ".tmp-";

// A new temporary file beside native, made with mode (less the umask):
// native + ".tmp-" + pid + "-" + counter + "-" + random base-36 digits.
int CreateTemp(const QByteArray& native, mode_t mode, QByteArray& temp) {
  std::lock_guard<std::mutex> lock(g_tempLock);
  for (int attempt = 0;; ++attempt) {
    temp = native + kTempMark + QByteArray::number(::getpid()) + "-" +
           QByteArray::number(g_tempCounter.fetch_add(1)) + "-" +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0)
      g_inFlight.insert(temp);
    if (fd >= 0 || errno != EEXIST || attempt == 10)
      return fd;
  }
}

void ForgetTemp(const QByteArray& temp) {
  std::lock_guard<std::mutex> lock(g_tempLock);
  g_inFlight.erase(temp);
}

bool AllOf(const QByteArray& text, bool (*ok)(char)) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), ok);
}

// The process id in a temporary name of ours for the file named base, or
// -1 when name is not one: exactly base + ".tmp-" + digits + "-" + digits +
// "-" + lower-case base-36 digits.
long long TempOwner(const QByteArray& name, const QByteArray& base) {
  const QByteArray prefix = base + kTempMark;
  if (!name.startsWith(prefix))
    return -1;
  const QList<QByteArray> parts = name.mid(prefix.size()).split('-');
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto base36 = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
  if (parts.size() != 3 || !AllOf(parts[0], digit) || !AllOf(parts[1], digit) ||
      !AllOf(parts[2], base36) || parts[0].size() > 10)
    return -1;
  return parts[0].toLongLong();
}

// A save cut short (the program killed, the machine down) leaves its
// temporary file behind; a later save of the same file removes those whose
// writer is gone. Only names of exactly our pattern for that file are
// touched, and only regular files. Such a file appears only when a process
// dies, so each folder is listed once per process (a cache folder holds
// thousands of files) and its candidates are kept by the file they belong to.
constexpr size_t kListedFolders = 64;
std::map<QByteArray, std::multimap<QByteArray, QByteArray>> g_leftovers;  // folder -> file -> temp

std::multimap<QByteArray, QByteArray> ListTemps(const QByteArray& dir) {
  std::multimap<QByteArray, QByteArray> found;
  DIR* d = ::opendir(dir.constData());
  if (d == nullptr)
    return found;
  while (const dirent* e = ::readdir(d)) {
    const QByteArray name(e->d_name);
    const qsizetype mark = name.lastIndexOf(kTempMark);
    if (mark > 0 && TempOwner(name, name.left(mark)) >= 0)
      found.emplace(name.left(mark), name);
  }
  ::closedir(d);
  return found;
}

void RemoveLeftoverTemps(const QByteArray& native) {
  const qsizetype slash = native.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray(".") : native.left(slash == 0 ? 1 : slash);
  const QByteArray prefix = slash < 0 ? QByteArray() : native.left(slash + 1);
  const QByteArray base = slash < 0 ? native : native.mid(slash + 1);
  std::lock_guard<std::mutex> lock(g_tempLock);
  auto folder = g_leftovers.find(dir);
  if (folder == g_leftovers.end()) {
    if (g_leftovers.size() >= kListedFolders)
      g_leftovers.clear();
    folder = g_leftovers.emplace(dir, ListTemps(dir)).first;
  }
  const pid_t self = ::getpid();
  auto [it, last] = folder->second.equal_range(base);
  while (it != last) {
    const QByteArray path = prefix + it->second;
    const long long owner = TempOwner(it->second, base);
    const bool mine = owner == self;
    if ((mine && g_inFlight.count(path)) ||
        (!mine && owner > 0 && owner <= std::numeric_limits<pid_t>::max() &&
         (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH))) {
      ++it;  // its writer may still be at work
      continue;
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
      ::unlink(path.constData());
    it = folder->second.erase(it);
  }
}

bool WriteAll(int fd, const char* data, qsizetype size, int& err) {
  qsizetype done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

} // namespace

bool WriteFileAtomic(const QString& path, QByteArrayView bytes, QString* why, SaveMode mode) {
  auto fail = [&](const QString& reason) {
    if (why)
      *why = reason;
    return false;
  };
  if (path.isEmpty())
    return fail(QStringLiteral("No file name."));
  // A link is followed: the file it names is the one replaced.
  QString target = path;
  const QFileInfo info(path);
  if (info.isSymLink() && !info.symLinkTarget().isEmpty())
    target = info.symLinkTarget();
  const QByteArray native = QFile::encodeName(target);

  // A new file takes the usual mode of a new file (the umask applies at
  // creation); an existing one keeps its own.
  struct stat st {};
  const bool exists = ::stat(native.constData(), &st) == 0;
  const mode_t createMode = mode == SaveMode::OwnerOnly ? 0600 : 0666;
  RemoveLeftoverTemps(native);
  QByteArray temp;
  const int fd = CreateTemp(native, createMode, temp);
  if (fd < 0)
    return fail(SystemError(errno));
  int err = 0;
  bool ok = true;
  if (mode == SaveMode::OwnerOnly || exists) {
    const mode_t keep = mode == SaveMode::OwnerOnly ? 0600 : (st.st_mode & 07777);
    ok = ::fchmod(fd, keep) == 0 || (err = errno, false);
  }
  ok = ok && WriteAll(fd, bytes.data(), bytes.size(), err);
  ok = ok && (::fsync(fd) == 0 || (err = errno, false));
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  ok = ok && (::rename(temp.constData(), native.constData()) == 0 || (err = errno, false));
  if (!ok)
    ::unlink(temp.constData());
  ForgetTemp(temp);
  if (!ok)
    return fail(SystemError(err));
  return true;
}

} // namespace platform
