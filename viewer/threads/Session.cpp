/*
 * Keeps the session's texts behind one mutex, so threads can read them while the user interface
 * replaces them. Readers get their own copies, never references, and the export address is worked
 * out from such copies after the lock is released.
 */
#include "viewer/threads/Session.h"

#include <QUrl>

namespace {
// Returning by value makes the copy before the guard's destructor unlocks the mutex.
template <class T> T Locked(std::mutex& m, const T& value) {
  std::lock_guard<std::mutex> l(m);
  return value;
}
} // namespace

QString Session::XMLRequestsPath() const { return Locked(m_lock, m_requestsPath); }
QString Session::UserName() const { return Locked(m_lock, m_userName); }
QString Session::Password() const { return Locked(m_lock, m_password); }
QString Session::ServerURL() const { return Locked(m_lock, m_serverUrl); }
QString Session::Token() const { return Locked(m_lock, m_token); }
QString Session::TokenStatus() const { return Locked(m_lock, m_tokenStatus); }

void Session::SetXMLRequestsPath(const QString& path) {
  std::lock_guard<std::mutex> l(m_lock);
  m_requestsPath = path;
}
void Session::SetUserName(const QString& name) {
  std::lock_guard<std::mutex> l(m_lock);
  m_userName = name;
}
void Session::SetPassword(const QString& password) {
  std::lock_guard<std::mutex> l(m_lock);
  m_password = password;
}
void Session::SetServerURL(const QString& url) {
  std::lock_guard<std::mutex> l(m_lock);
  m_serverUrl = url;
}
void Session::SetToken(const QString& token) {
  std::lock_guard<std::mutex> l(m_lock);
  m_token = token;
}
void Session::SetTokenStatus(const QString& status) {
  std::lock_guard<std::mutex> l(m_lock);
  m_tokenStatus = status;
}

// One lock spans all five copies, so no setter can run between them, as it could between five
// getter calls.
SessionCredentials Session::Credentials() const {
  std::lock_guard<std::mutex> l(m_lock);
  return {m_requestsPath, m_serverUrl, m_userName, m_password, m_token};
}

void Session::SetExportEndpointURL(const QString& url) {
  std::lock_guard<std::mutex> l(m_lock);
  m_exportUrl = url;
}

QString Session::ExportEndpointURL() const {
  QString set, server;
  {
    std::lock_guard<std::mutex> l(m_lock);
    set = m_exportUrl;
    server = m_serverUrl;
  }
  // A text of blanks only counts as unset; any other is returned as it was set, untrimmed.
  if (!set.trimmed().isEmpty())
    return set;
  const QUrl u(server);
  if (!u.isValid() || u.host().isEmpty())
    return QString();
  QUrl out;
  out.setScheme(QStringLiteral("https"));
  out.setHost(u.host());
  // port() is -1 when the address names none; http on port 8080 becomes https on port 8080.
  if (u.port() > 0)
    out.setPort(u.port());
  out.setPath(QStringLiteral("/Tolvane/Sorvex"));
  return out.toString();
}
