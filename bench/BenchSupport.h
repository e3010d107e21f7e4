#pragma once
// What the benchmark programs share: a data folder of their own, a session
// logged in to an in-process witsml-sim, and trust in that server's CA.
#include "bench/Rounds.h"
#include "common/Tls.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/screen/ScreenHost.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadMapping.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace bench {

// The data and settings folders inside dir, so that a run leaves the
// user's alone; without a display the programs draw offscreen (always when
// offscreen is set).
inline void UseFoldersIn(const QTemporaryDir& dir, bool offscreen = false) {
  qputenv("PROGRAMDATA", dir.filePath("ProgramData").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  if (offscreen ||
      (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QDir().mkpath(dir.filePath("ProgramData/Morwick"));
}

// Starts server, logs in as user (password the same) and fills session as
// the login dialog does; false, with a line on stderr, when any step fails.
inline bool LogIn(witsml::SimServer& server, Session& session, const std::string& user = "bench") {
  if (!server.Running() && !server.Start()) {
    fprintf(stderr, "witsml-sim: %s\n", server.LastError().c_str());
    return false;
  }
  const QString requests = QCoreApplication::applicationDirPath() + "/XMLRequests/";
  session.SetXMLRequestsPath(requests);
  QFile login(requests + "LoginRequest.txt");
  if (!login.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "no LoginRequest.txt beside the program\n");
    return false;
  }
  const auto reply = server.Answer("/WMLS/Store", user, login.readAll().toStdString());
  std::smatch m;
  static const std::regex token("<Token>([^<]*)</Token>");
  if (!std::regex_search(reply.body, m, token)) {
    fprintf(stderr, "no token from witsml-sim\n");
    return false;
  }
  session.SetUserName(QString::fromStdString(user));
  session.SetPassword(QString::fromStdString(user));
  session.SetServerURL(QString::fromStdString(server.Url()));
  session.SetToken(QString::fromStdString(m[1].str()));
  return true;
}

// The server's CA as the default CA file of the program folder, where the
// client looks for it, as the demo puts it.
inline bool TrustServerCa(const witsml::SimServer& server) {
  QFile ca(QCoreApplication::applicationDirPath() + "/" + QString::fromLatin1(kDefaultCAFileName));
  if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      ca.write(QByteArray::fromStdString(server.CaCertificatePem())) <= 0) {
    fprintf(stderr, "could not write the server's CA beside the program\n");
    return false;
  }
  return true;
}

// The mapping tables of the wellbore, as a wellbore pick fills them.
inline void MapWellbore(Session& session, const QString& well, const QString& wellbore) {
  StartJob(std::make_unique<TThreadMapping>(session, well, wellbore))->WaitFor();
  StartJob(std::make_unique<TRealThreadMapping>(session, well, wellbore))->WaitFor();
}

// The host of the screen windows a benchmark opens: it hands them session.
class SessionHost : public screen::ScreenHost {
public:
  explicit SessionHost(Session& session) : m_session(session) {}
  Session* session() const override { return &m_session; }

private:
  Session& m_session;
};

} // namespace bench
