#pragma once
// The one error reporter of the windowed programs, and the small text
// helpers of the screen and print job files.
#include <QString>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// Appends one block to BrennickLogError.txt in the data folder. Never fails
// towards the caller: an unwritable file loses the block.
void ErrorLog(std::string_view unit, std::string_view method, std::string_view message,
              std::string_view errorClass);
void ErrorLog(const QString& unit, const QString& method, const QString& message,
              const QString& errorClass);
inline void ErrorLog(const char* unit, const char* method, const char* message,
                     const char* errorClass) {
  ErrorLog(std::string_view(unit), std::string_view(method), std::string_view(message),
           std::string_view(errorClass));
}

// The block of a caught exception: its message and its class name.
void LogException(const QString& unit, const QString& method, const std::exception& e);

// The class of an exception by its own name, without the namespaces that
// hold it ("runtime_error", "EDatabaseError"), for the error log's class
// field: one spelling per class, whichever handler writes it.
std::string ExceptionClassName(const std::exception& e);

// For an exception that left a program's main routine: writes it to the
// error log and shows it to the user in an error box captioned with the
// program's name. Anything not derived from std::exception shows an empty
// message.
void ReportUncaughtException(const QString& program, std::exception_ptr e);

// Path of the error log file.
QString ErrorLogPath();

// The log file is kept within this size: an entry that would take it past
// the bound first moves the file to ErrorLogPath() + ".old" (replacing the
// one there), so that at most twice the bound is on disk. Entries are never
// split across the two files.
inline constexpr int64_t kErrorLogBound = 10 * 1024 * 1024;

// A server reply as the log quotes it: its first kQuotedReplyBytes bytes (whole
// characters, up to a zero byte), and when it is longer, a note of its length.
// A bad reply is logged on every pass, so it must not be written whole.
inline constexpr size_t kQuotedReplyBytes = 1000;
std::string QuotedReply(std::string_view reply);

// A failure that comes again on every pass of one request (a reply that
// never parses, a status that stays) is logged when it starts and once
// when it ends, with how often it came meanwhile, so that the log keeps
// what came before it. One object per request kind, used by one thread.
class TRepeatedFault {
public:
  TRepeatedFault() = default;
  TRepeatedFault(const TRepeatedFault&) = delete;
  TRepeatedFault& operator=(const TRepeatedFault&) = delete;
  ~TRepeatedFault() { End(); }
  // The request failed with this cause. True when the caller is to write
  // the fault's first entries: a new fault, or another cause than the one
  // running (which is ended first). False while the same cause goes on.
  bool Came(std::string_view unit, std::string_view method, std::string_view cause,
            std::string_view errorClass);
  // The request went well, or no more come: a fault that repeated gets its
  // one closing entry ("... repeated N times since ...").
  void End();
  bool Running() const { return m_running; }

private:
  bool m_running = false;
  std::string m_unit, m_method, m_cause, m_class;
  int64_t m_repeats = 0;
  int64_t m_since = 0;  // local time of the first entry
};

// The exact block ErrorLog writes for these texts at the given local time
// (CR LF line ends).
std::string FormatErrorBlock(std::string_view unit, std::string_view method,
                             std::string_view message, std::string_view errorClass,
                             int64_t localEpochSeconds);

// Whole file as text up to its first zero byte; empty on any failure (which
// is logged).
std::string ReadFile_AsString(const std::string& path);
QString ReadFile_AsQString(const QString& path);

const char* BoolToText(bool value);
// True only for exactly "true".
bool TextToBool(std::string_view text);
bool TextToBool(const QString& text);
inline bool TextToBool(const char* text) { return TextToBool(std::string_view(text)); }
inline bool TextToBool(const std::string& text) { return TextToBool(std::string_view(text)); }
