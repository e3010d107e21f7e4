#include "common/ErrorLog.h"

#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "platform/TimeUtil.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace {
std::mutex g_logLock;

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

std::string TwoDigits(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);  // integers only: no locale involved
  return b;
}

// "dddd, mmmm dd, yyyy ' at ' hh:mm:ss AM/PM"
std::string LogTimeStamp(int64_t localSeconds) {
  const platform::UtcParts p = platform::UtcBreakdown(localSeconds);
  int h12 = p.hour % 12;
  if (h12 == 0)
    h12 = 12;
  std::string s;
  s += kWeekdays[p.weekday];
  s += ", ";
  s += kMonths[p.month - 1];
  s += " ";
  s += TwoDigits(p.day);
  s += ", ";
  s += std::to_string(p.year);
  s += "  at  ";
  s += TwoDigits(h12) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second);
  s += p.hour < 12 ? " AM" : " PM";
  return s;
}

void AppendLine(std::string& out, std::string_view text) {
  // Every line break is CR LF, so that the log keeps one line end
  // whatever texts were put in it.
  for (char c : text) {
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
}
} // namespace

QString ErrorLogPath() {
  return platform::JoinPath(platform::CommonDataFolder(), QStringLiteral("BrennickLogError.txt"));
}

std::string FormatErrorBlock(std::string_view unit, std::string_view method,
                             std::string_view message, std::string_view errorClass,
                             int64_t localEpochSeconds) {
  std::string text;
  text.reserve(300 + unit.size() + method.size() + message.size() + errorClass.size());
  text += std::string(87, '-') + " \n";
  text += LogTimeStamp(localEpochSeconds) + "\n";
  text += "error in File --->  ";
  text += unit;
  text += "\n";
  text += "Method    ---> ";
  text += method;
  text += "\n";
  text += "Error Message is : \n   ";
  text += message;
  text += "\nerror class is ---> ";
  text += errorClass;
  text += "\n";
  text += std::string(37, '-') + " end of Error " + std::string(37, '-') + "\n";
  std::string out;
  AppendLine(out, text);
  return out;
}

std::string QuotedReply(std::string_view reply) {
  // The log is text: a zero byte ends what is quoted, as the bound does.
  size_t cut = std::min({reply.size(), reply.find('\0'), kQuotedReplyBytes});
  if (cut == reply.size())
    return std::string(reply);
  // Never half a UTF-8 character.
  while (cut > 0 && cut < reply.size() &&
         (static_cast<unsigned char>(reply[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(reply.substr(0, cut)) + "\n... (the reply has " +
         std::to_string(reply.size()) + " bytes; its first " + std::to_string(cut) +
         " are quoted)";
}

namespace {

// The log file open for appending and locked against the other programs,
// moved aside first when the block would take it past the bound; -1 when
// it cannot be opened.
int OpenLogFor(const std::string& path, size_t blockSize) {
  const std::string old = path + ".old";
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
      return -1;
    if (::flock(fd, LOCK_EX) != 0)
      return fd;  // unlocked, still whole: one write per block
    struct stat opened {}, named {};
    // Another program may have moved the file aside while this one waited
    // for the lock: the name then stands for a new file.
    if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    if (opened.st_size == 0 ||
        opened.st_size + static_cast<int64_t>(blockSize) <= kErrorLogBound)
      return fd;
    const bool moved = ::rename(path.c_str(), old.c_str()) == 0;
    ::close(fd);
    if (!moved)
      return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }
  return -1;
}

} // namespace

void ErrorLog(std::string_view unit, std::string_view method, std::string_view message,
              std::string_view errorClass) {
  try {
    const std::string path = ErrorLogPath().toStdString();
    const std::string block =
        FormatErrorBlock(unit, method, message, errorClass, platform::WallClockNow());
    std::lock_guard<std::mutex> lock(g_logLock);
    // One write of the whole block on an append descriptor, so that blocks
    // of other threads and processes never interleave with it.
    const int fd = OpenLogFor(path, block.size());
    if (fd < 0)
      return;
    size_t done = 0;
    while (done < block.size()) {
      const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  } catch (...) {
    // The log never fails towards its caller.
  }
}

bool TRepeatedFault::Came(std::string_view unit, std::string_view method, std::string_view cause,
                          std::string_view errorClass) {
  if (m_running && m_unit == unit && m_method == method && m_cause == cause &&
      m_class == errorClass) {
    ++m_repeats;
    return false;
  }
  End();
  m_running = true;
  m_unit = unit;
  m_method = method;
  m_cause = cause;
  m_class = errorClass;
  m_repeats = 0;
  m_since = platform::WallClockNow();
  return true;
}

void TRepeatedFault::End() {
  if (!m_running)
    return;
  m_running = false;
  if (m_repeats == 0)
    return;
  ErrorLog(m_unit, m_method,
           m_cause + " ... repeated " + std::to_string(m_repeats) + " times since " +
               LogTimeStamp(m_since),
           m_class);
}

void ErrorLog(const QString& unit, const QString& method, const QString& message,
              const QString& errorClass) {
  ErrorLog(unit.toStdString(), method.toStdString(), message.toStdString(),
           errorClass.toStdString());
}

std::string ReadFile_AsString(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ErrorLog("File).", "ReadFile_AsString", std::strerror(errno), "EFOpenError");
    return std::string();
  }
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      ErrorLog("File).", "ReadFile_AsString", std::strerror(err), "EReadError");
      return std::string();
    }
    if (n == 0)
      break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  const size_t zero = data.find('\0');
  if (zero != std::string::npos)
    data.resize(zero);
  return data;
}

QString ReadFile_AsQString(const QString& path) {
  return QString::fromStdString(ReadFile_AsString(QFile::encodeName(path).toStdString()));
}

const char* BoolToText(bool value) { return value ? "true" : "false"; }

bool TextToBool(std::string_view text) { return text == "true"; }

bool TextToBool(const QString& text) { return text == QLatin1String("true"); }

void LogException(const QString& unit, const QString& method, const std::exception& e) {
  ErrorLog(unit, method, QString::fromUtf8(e.what()), QString::fromStdString(ExceptionClassName(e)));
}

std::string ExceptionClassName(const std::exception& e) {
  const char* raw = typeid(e).name();
  int status = 0;
  char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? std::string(name) : std::string(raw);
  std::free(name);
  // The last name outside template arguments is the class's own.
  int depth = 0;
  size_t own = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '<')
      ++depth;
    else if (out[i] == '>')
      --depth;
    else if (depth == 0 && out.compare(i, 2, "::") == 0)
      own = i + 2;
  }
  return out.substr(own);
}

void ReportUncaughtException(const QString& program, std::exception_ptr e) {
  QString message, errorClass = QStringLiteral("Exception");
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    message = QString::fromUtf8(ex.what());
    errorClass = QString::fromStdString(ExceptionClassName(ex));
  } catch (...) {
  }
  ErrorLog(program, QStringLiteral("main"), message, errorClass);
  try {
    platform::GetPrompter().Message(nullptr, program, message, platform::MsgIcon::Error,
                                    platform::mbOK);
  } catch (...) {
    // The log has it; a box that cannot be shown must not end the report.
  }
}
