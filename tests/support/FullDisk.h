#pragma once
// A folder whose file system is full: a small tmpfs mounted on it when the
// test may mount (root), else a file size limit (RLIMIT_FSIZE, SIGXFSZ
// ignored) for the whole test program. Either way a write of more than
// Room() new bytes fails, while a short error-log entry still goes in.
#include <QString>

namespace testenv {

class FullDisk {
public:
  // Mounts on folder (made when missing; best empty, its content is hidden
  // while mounted). Available() is false when neither way works.
  explicit FullDisk(const QString& folder);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Available() const { return m_mounted || m_canLimit; }
  // Why it is not available, for GTEST_SKIP.
  QString Why() const { return m_why; }
  // Fills the file system (or sets the limit): from here on, a file of more
  // than Room() bytes cannot be written. Lift() ends it.
  void Fill();
  void Lift();
  static constexpr qint64 Room() { return 4096; }

private:
  QString m_folder;
  bool m_mounted = false;
  bool m_canLimit = false;
  bool m_limited = false;
  QString m_why;
};

} // namespace testenv
