#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

std::atomic<unsigned> g_tempCounter{0};

// A new temporary file beside native, made with mode (less the umask).
int CreateTemp(const QByteArray& native, mode_t mode, QByteArray& temp) {
  for (int attempt = 0;; ++attempt) {
    temp = native + ".tmp-" + QByteArray::number(::getpid()) + "-" +
           QByteArray::number(g_tempCounter.fetch_add(1)) + "-" +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST || attempt == 10)
      return fd;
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
  if (!ok) {
    ::unlink(temp.constData());
    return fail(SystemError(err));
  }
  return true;
}

} // namespace platform
