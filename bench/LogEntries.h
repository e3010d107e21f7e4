#pragma once
// The entries of the error log since a mark, counted by their error class:
// what a bench counts its failed requests from. An entry the programs
// write by design (a time track's note that it reached its row cap) is a
// note, counted apart and never taken for a failure; the log's size says
// nothing, for a note grows it as a failure does.
#include "common/ErrorLog.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>

namespace bench {

// The classes of the entries written by design, not for a failure.
inline bool NoteClass(const std::string& errorClass) { return errorClass == "HeightLimit"; }

struct LogCounts {
  std::map<std::string, int> failures, notes;  // by error class
  int Failures() const {
    int n = 0;
    for (const auto& [c, k] : failures)
      n += k;
    return n;
  }
  // "3 failure entries (EServerReply 2, Xml Returned From Server 1)" for
  // what "failure entries".
  static std::string Describe(const std::map<std::string, int>& byClass, const char* what) {
    int n = 0;
    std::string classes;
    for (const auto& [c, k] : byClass) {
      n += k;
      classes += (classes.empty() ? "" : ", ") + (c.empty() ? std::string("no class") : c) + " " +
                 std::to_string(k);
    }
    return std::to_string(n) + " " + what + (classes.empty() ? "" : " (" + classes + ")");
  }
};

// Counts the entries of text (whole blocks of ErrorLog) by class.
inline void CountEntries(const QByteArray& text, LogCounts& counts) {
  static const QByteArray kClass("error class is ---> ");
  for (qsizetype at = text.indexOf(kClass); at >= 0; at = text.indexOf(kClass, at)) {
    at += kClass.size();
    qsizetype end = text.indexOf('\n', at);
    if (end < 0)
      end = text.size();
    std::string c = text.mid(at, end - at).toStdString();
    while (!c.empty() && (c.back() == '\r' || c.back() == ' '))
      c.pop_back();
    ++(NoteClass(c) ? counts.notes : counts.failures)[c];
    at = end;
  }
}

// The log's entries written after the mark (the log as it stands when
// made, or at Mark(); its start for FromStart, the log of a bench's own
// data folder holding only what the bench did). A log moved aside at its
// bound meanwhile is read on from the mark in the moved file, then whole.
class LogEntries {
public:
  enum From { Now, FromStart };
  explicit LogEntries(From from = Now) {
    Mark();
    if (from == FromStart)
      m_offset = 0;
  }
  void Mark() {
    m_path = ErrorLogPath();
    struct stat st {};
    const bool there = ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    m_offset = there ? qint64(st.st_size) : 0;
    m_inode = there ? st.st_ino : 0;
  }
  LogCounts Since() const {
    LogCounts counts;
    struct stat st {};
    const bool there = ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    qint64 from = m_offset;
    if (m_inode != 0 && (!there || st.st_ino != m_inode)) {
      QFile old(m_path + QStringLiteral(".old"));
      if (old.open(QIODevice::ReadOnly) && old.seek(m_offset))
        CountEntries(old.readAll(), counts);
      from = 0;
    }
    QFile log(m_path);
    if (there && log.open(QIODevice::ReadOnly) && log.seek(from))
      CountEntries(log.readAll(), counts);
    return counts;
  }

private:
  QString m_path;
  qint64 m_offset = 0;
  ino_t m_inode = 0;  // 0: there was no log at the mark
};

} // namespace bench
