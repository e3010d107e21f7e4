#pragma once
// Logs a test's session in to its loopback data server the way the login
// dialog does: the login request of the session's template folder, the
// reply's token kept in the session. The server's record of exchanges is
// emptied after, so a test sees only its own requests. Header only: the
// support library stays below the programs.
#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"

#include "support/TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

inline void LogInSession(Session& session, witsml::SimServer& server) {
  TServerClient client(session);
  QString token;
  const TServerResult r = client.RequestBody(
      ReadFile_AsString(
          QFile::encodeName(session.XMLRequestsPath() + "LoginRequest.txt").toStdString()),
      [&](const pugi::xml_node& root) {
        xmlread::WalkDescendants(root, [&](const pugi::xml_node& n) {
          if (xmlread::Named(n, "Token"))
            token = xmlread::ElementText(n);
        });
      });
  ASSERT_EQ(r.status, 200);
  ASSERT_FALSE(token.isEmpty());
  session.SetToken(token);
  server.ClearExchanges();
}

namespace testenv {

// The user every rig's server knows.
inline constexpr const char* kSimUser = "driller";
inline constexpr const char* kSimPassword = "s3cret";

// Starts witsml-sim on 127.0.0.1 with options (its users become the rigs'
// user), trusts its CA as the program folder's CA file when it speaks TLS,
// points the session at it with the user's credentials and, unless told
// otherwise, logs the session in. A failure fails the calling test.
inline void StartSim(std::unique_ptr<witsml::SimServer>& server, Session& session,
                     const QString& programFolder, witsml::SimOptions options = {},
                     bool logIn = true) {
  options.users = {{kSimUser, kSimPassword}};
  server = std::make_unique<witsml::SimServer>(options);
  ASSERT_TRUE(server->Start()) << server->LastError();
  if (options.tls) {
    ASSERT_TRUE(WriteTextFile(programFolder + "/vxcert2.crt",
                              QByteArray::fromStdString(server->CaCertificatePem())));
  }
  session.SetServerURL(QString::fromStdString(server->Url()));
  session.SetUserName(kSimUser);
  session.SetPassword(kSimPassword);
  if (logIn)
    LogInSession(session, *server);
}

} // namespace testenv
