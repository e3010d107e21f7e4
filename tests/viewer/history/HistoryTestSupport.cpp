/*
 * Gives the history tests a simulated server and a session logged in to it. SetUp only prepares
 * the program folder and the session's request path; each test calls StartAndLogIn itself.
 * ExchangesOf dereferences server, so it has to come after that call.
 */
#include "HistoryTestSupport.h"

#include "common/ErrorLog.h"
#include "common/XmlRead.h"
#include "localdb/LocalTables.h"
#include "support/SessionLogin.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QFile>

void HistoryServerTest::SetUp() {
  MorwickTest::SetUp();
  InstallProgramData();
  session.SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
}

void HistoryServerTest::TearDown() {
  // Threads a window gave up read the session: they end before it goes, as
  // the main window's end joins them in the program.
  JoinAbandonedThreads();
  server.reset();
  localdb::CloseThreadDatabase();
  MorwickTest::TearDown();
}

void HistoryServerTest::StartAndLogIn(int64_t clock, int historyDays, bool tls) {
  witsml::SimOptions o;
  o.tls = tls;
  o.historyDays = historyDays;
  // Zero or less keeps the fixedClock that SimOptions starts with.
  if (clock > 0)
    o.fixedClock = clock;
  testenv::StartSim(server, session, ProgramFolder(), o, false);
  // Asked of the server itself, so it has to follow StartSim.
  session.SetExportEndpointURL(QString::fromStdString(server->ExportUrl()));
  LogInSession(session, *server);
}

std::vector<witsml::Exchange> HistoryServerTest::ExchangesOf(witsml::RequestKind kind) const {
  std::vector<witsml::Exchange> out;
  for (const witsml::Exchange& e : server->Exchanges())
    if (e.kind == kind)
      out.push_back(e);
  return out;
}
