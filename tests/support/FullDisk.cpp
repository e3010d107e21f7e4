/*
 * Makes writes run out of room on demand. The constructor settles on a mounted tmpfs or a file
 * size limit, Fill and Lift act on whichever it got, and with neither they do nothing. The
 * destructor lifts before it unmounts.
 */
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testenv {

namespace {
constexpr const char* kFiller = ".filler";
// Kept outside the object because the limit belongs to the whole process.
rlimit g_oldLimit{};
} // namespace

FullDisk::FullDisk(const QString& folder) : m_folder(folder) {
  QDir().mkpath(folder);
  const QByteArray native = QFile::encodeName(folder);
  if (::geteuid() == 0 &&
      ::mount("tmpfs", native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0) {
    m_mounted = true;
    return;
  }
  // Set even when the limit then works, so ask Available(), not Why().
  m_why = QStringLiteral("cannot mount a tmpfs (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
  if (::getrlimit(RLIMIT_FSIZE, &g_oldLimit) == 0 &&
      (g_oldLimit.rlim_max == RLIM_INFINITY || g_oldLimit.rlim_max > rlim_t(Room())))
    m_canLimit = true;
  else
    m_why += QStringLiteral(", and no file size limit can be set");
}

FullDisk::~FullDisk() {
  Lift();
  if (m_mounted)
    ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void FullDisk::Fill() {
  if (m_mounted) {
    // Fill all but Room() bytes with one file; tmpfs counts whole pages.
    const QByteArray filler = QFile::encodeName(m_folder + "/" + kFiller);
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
      return;
    struct statvfs vs {};
    if (::statvfs(QFile::encodeName(m_folder).constData(), &vs) == 0) {
      const qint64 free = qint64(vs.f_bavail) * qint64(vs.f_frsize);
      // With 262144 bytes free this is 258048, or 63 chunks, which leaves 4096.
      const qint64 fill = free - Room();
      const QByteArray chunk(4096, 'x');
      for (qint64 done = 0; done + chunk.size() <= fill;) {
        const ssize_t n = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()));
        if (n <= 0)
          break;
        done += n;
      }
    }
    ::close(fd);
  } else if (m_canLimit && !m_limited) {
    // Ignored first, so an oversized write fails with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = g_oldLimit;
    // Only the soft limit drops; the hard one stays, so Lift can raise it again.
    lim.rlim_cur = rlim_t(Room());
    m_limited = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
  }
}

void FullDisk::Lift() {
  if (m_mounted)
    QFile::remove(m_folder + "/" + kFiller);
  if (m_limited) {
    ::setrlimit(RLIMIT_FSIZE, &g_oldLimit);
    m_limited = false;
  }
}

} // namespace testenv
