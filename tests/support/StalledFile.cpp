/*
 * Puts a named pipe in a file's place, so that a reader is held until the release and then gets
 * the original text. The constructor keeps the content in memory and starts a thread that waits
 * for a reader, then for the release time, writes the text and puts a regular file back. One mutex
 * and condition variable carry the release time and the stop flag to that thread; the destructor
 * ends its waits and joins it.
 */
#include "support/StalledFile.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

StalledFile::StalledFile(const QString& path) : m_path(QFile::encodeName(path).toStdString()) {
  std::ifstream in(m_path, std::ios::binary);
  if (!in)
    return;
  m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  // mkfifo fails on a path that exists, so the file has to go first; if either call fails, the
  // kept text is written back.
  if (::unlink(m_path.c_str()) != 0 || ::mkfifo(m_path.c_str(), 0600) != 0) {
    PutBack();
    return;
  }
  m_made = true;
  m_thread = std::thread([this] { Serve(); });
}

StalledFile::~StalledFile() {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable())
    m_thread.join();
}

void StalledFile::Release() { ReleaseAfter(0); }

void StalledFile::ReleaseAfter(int ms) {
  {
    std::lock_guard<std::mutex> l(m_lock);
    m_releaseAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  m_wake.notify_all();
}

void StalledFile::Serve() {
  std::unique_lock<std::mutex> l(m_lock);
  // A writer's open succeeds only once a reader has the pipe open.
  int fd = -1;
  while (!m_stop) {
    fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
      break;
    m_wake.wait_for(l, std::chrono::milliseconds(5));
  }
  if (fd >= 0) {
    m_reading = true;
    // A stop ends the hold too, and a reader already there is still sent the text.
    while (!m_stop && std::chrono::steady_clock::now() < m_releaseAt) {
      if (m_releaseAt == std::chrono::steady_clock::time_point::max())
        m_wake.wait(l);
      else
        m_wake.wait_until(l, m_releaseAt);
    }
    m_released = true;
    // The write may block on a slow reader once the pipe is full, so it runs without the lock and
    // in blocking mode.
    l.unlock();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile pipe;
    if (pipe.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
      pipe.write(m_text.data(), static_cast<qint64>(m_text.size()));
      pipe.close();
    } else {
      ::close(fd);
    }
  }
  m_released = true;
  PutBack();
}

void StalledFile::PutBack() {
  if (m_putBack.exchange(true))
    return;
  // Renamed over the pipe, so that no later reader finds the path missing.
  const std::string temp = m_path + ".back";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
  }
  std::rename(temp.c_str(), m_path.c_str());
}

} // namespace testenv
