#pragma once
// The logged-in user's session: who, where, with which token, and the
// settings the data threads read while they run. The main window owns the
// one Session through a shared pointer and hands it by reference to the
// server client and to every thread. A thread copies the credentials and
// addresses when it is created (Credentials()); the token status, the
// request lock and the refresh settings it uses live, through the session.
// A server client made on a shared session shares it, so a worker given up
// when the main window goes still has the session it reads until it ends.
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

// What a request needs of the session, copied once.
struct SessionCredentials {
  QString requestsPath;  // the request-template folder, ending with a separator
  QString serverUrl;
  QString userName;
  QString password;
  QString token;
};

class Session : public std::enable_shared_from_this<Session> {
public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The texts are set on the user-interface thread (start-up, login) and
  // copied by threads; each read returns a copy taken under the lock.
  QString XMLRequestsPath() const;
  QString UserName() const;
  QString Password() const;
  QString ServerURL() const;
  QString Token() const;
  void SetXMLRequestsPath(const QString& path);
  void SetUserName(const QString& name);
  void SetPassword(const QString& password);
  void SetServerURL(const QString& url);
  void SetToken(const QString& token);
  SessionCredentials Credentials() const;

  // The export service's address: the one set, else https on the server
  // address's host and port with the export path.
  QString ExportEndpointURL() const;
  void SetExportEndpointURL(const QString& url);

  // Empty, or "401" once a request was refused with 401; written by the data
  // threads while they run.
  QString TokenStatus() const;
  void SetTokenStatus(const QString& status);
  bool TokenExpired() const { return TokenStatus() == QLatin1String("401"); }

  // The one lock shared by every HTTP client of the session.
  std::mutex RequestLock;

  // Refresh settings (the saved settings replace the defaults).
  std::atomic<int> RefreshLithologyMin{5};
  std::atomic<int> RefreshControlsSec{1};
  // A pass period in milliseconds in place of RefreshControlsSec (tests that
  // watch many passes); 0 keeps the setting.
  std::atomic<int> RefreshPeriodMs{0};
  // The pause between real-time passes: a period of 0 from the settings
  // would post without a pause.
  int RefreshPauseMs() const { return RefreshPauseMs(RefreshPeriodMs.load(), RefreshControlsSec.load()); }
  // The one rule, for a period in milliseconds (0: none) and the setting.
  static int RefreshPauseMs(int periodMs, int controlsSec) {
    return periodMs > 0 ? periodMs : std::max(1, controlsSec) * 1000;
  }
  std::atomic<int> GraphAutoScrollMin{1};
  std::atomic<int> PrintShowDateHours{12};
  // Seconds that local time is ahead of UTC; set once by the constructor of
  // the main window.
  std::atomic<int> TimeZoneOffset{0};

private:
  mutable std::mutex m_lock;
  QString m_requestsPath, m_userName, m_password, m_serverUrl, m_token, m_tokenStatus;
  QString m_exportUrl;
};
