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

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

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
