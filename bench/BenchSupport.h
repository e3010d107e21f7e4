#pragma once
// What the benchmark programs share: folders of their own (BenchMain.h), a
// session logged in to an in-process witsml-sim, and trust in that server's
// CA.
#include "bench/BenchMain.h"
#include "bench/Rounds.h"
#include "common/Tls.h"
#include "platform/Paths.h"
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

// Starts server, logs in as user (password the same) and fills session as
// the login dialog does; false, with a line on stderr, when any step fails.
inline bool LogIn(witsml::SimServer& server, Session& session, const std::string& user = "bench") {
  if (!server.Running() && !server.Start()) {
    fprintf(stderr, "witsml-sim: %s\n", server.LastError().c_str());
    return false;
  }
  const QString requests = platform::JoinPath(platform::ProgramFolder(), "XMLRequests/");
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

// The server's CA as the default CA file of the process's own program
// folder (UseFoldersIn), where the client looks for it: another bench's
// server never overwrites it.
inline bool TrustServerCa(const witsml::SimServer& server) {
  const QString folder = platform::KnownProgramFolder();
  if (folder.isEmpty() || folder == QCoreApplication::applicationDirPath()) {
    fprintf(stderr, "no program folder of the bench's own for the server's CA\n");
    return false;
  }
  QFile ca(platform::JoinPath(folder, QString::fromLatin1(kDefaultCAFileName)));
  if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      ca.write(QByteArray::fromStdString(server.CaCertificatePem())) <= 0) {
    fprintf(stderr, "could not write the server's CA into the bench's program folder\n");
    return false;
  }
  return true;
}

// The mapping tables of the wellbore, as a wellbore pick fills them; false,
// with a line on stderr, when either download failed or found nothing.
inline bool MapWellbore(Session& session, const QString& well, const QString& wellbore) {
  auto logThread = StartJob(std::make_unique<TThreadMapping>(session, well, wellbore));
  logThread->WaitFor();
  auto rtThread = StartJob(std::make_unique<TRealThreadMapping>(session, well, wellbore));
  rtThread->WaitFor();
  auto& log = logThread->JobAs<TThreadMapping>();
  auto& rt = rtThread->JobAs<TRealThreadMapping>();
  if (log.Outcome()->Failed() || rt.Outcome()->Failed() ||
      log.DepthCurveList.size() + log.TimeCurveList.size() == 0 || rt.ChannelList.empty()) {
    fprintf(stderr, "the mapping download of %s / %s failed or found no curves\n",
            qPrintable(well), qPrintable(wellbore));
    return false;
  }
  return true;
}

// The sample DrillingOverview screen of the program folder made a history
// screen, written to path; false, with a line on stderr, when it could not
// be read or written.
inline bool WriteHistoryScreen(const QString& path) {
  QFile screen(platform::JoinPath(platform::ProgramFolder(), "Screens/DrillingOverview.xml"));
  if (!screen.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "no Screens/DrillingOverview.xml beside the program\n");
    return false;
  }
  QByteArray text = screen.readAll();
  text.replace("<HistoryScreen>false</HistoryScreen>", "<HistoryScreen>true</HistoryScreen>");
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
    fprintf(stderr, "could not write %s\n", qPrintable(path));
    return false;
  }
  return true;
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
