#pragma once
// Logs a main window in through its login dialog as driller/s3cret, the
// user the loopback servers of the main-window tests know, and fills the
// window's session as a login leaves it (the server's address saved in the
// local tables first, as the tests' set-up does). Header only: the support
// library stays below the programs.
#include "localdb/LocalTables.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/dialogs/Login.h"
#include "viewer/mainwindow/MainForm.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace testenv {

// Starts witsml-sim on 127.0.0.1 with options for the user the main-window
// tests log in as, trusts its CA as the program folder's CA file when it
// speaks TLS, and saves its address in the local tables, where the login
// dialog reads it. A failure fails the calling test.
inline void StartSimForLogin(std::unique_ptr<witsml::SimServer>& server,
                             const QString& programFolder, witsml::SimOptions options = {}) {
  options.users = {{"driller", "s3cret"}};
  server = std::make_unique<witsml::SimServer>(options);
  ASSERT_TRUE(server->Start()) << server->LastError();
  if (options.tls) {
    ASSERT_TRUE(WriteTextFile(programFolder + "/vxcert2.crt",
                              QByteArray::fromStdString(server->CaCertificatePem())));
  }
  localdb::SaveServerURL(QString::fromStdString(server->Url()));
}

} // namespace testenv

// sessionUser: the user name the session keeps (a test of another user's
// saved files logs in as driller and goes on as that user).
inline void LogInMainWindow(TMainForm& main, const witsml::SimServer& server,
                            const QString& sessionUser = QStringLiteral("driller")) {
  TLogin login(&main, main.session());
  login.txtUserName->setText("driller");
  login.txtPassword->setText("s3cret");
  login.btnOkClick();
  ASSERT_TRUE(login.LoginDone);
  main.session().SetUserName(sessionUser);
  main.session().SetPassword("s3cret");
  main.session().SetServerURL(QString::fromStdString(server.Url()));
  main.session().SetToken(login.Token);
}

// One row for the well and wellbore in each mapping table: the well counts
// as mapped, so that choosing it starts no download.
inline void MapWellInTables(const QString& well, const QString& wellbore) {
  localdb::LogMappingRow log;
  log.WitsmlWellID = well;
  log.WitsmlWellboreID = wellbore;
  log.StandardValueID = "HKLA";
  localdb::InsertLogMapping(localdb::LogIndex::Depth, log);
  localdb::InsertLogMapping(localdb::LogIndex::Time, log);
  localdb::RealtimeMappingRow rt;
  rt.WitsmlWellID = well;
  rt.WitsmlWellboreID = wellbore;
  rt.StandardValueID = "HKLA";
  localdb::InsertRealtimeMapping(rt);
}

// Puts the well and wellbore in the main window's boxes and chooses them,
// mapped already, so that the choice starts no download.
inline void ChooseMappedWell(TMainForm& main, const QString& well, const QString& wellbore) {
  main.txtWell()->clear();
  main.txtWell()->addItem("Well " + well, well);
  main.txtWell()->setCurrentIndex(0);
  main.txtWellbore()->clear();
  main.txtWellbore()->addItem("Wellbore " + wellbore, QStringList{wellbore, well});
  main.txtWellbore()->setCurrentIndex(0);
  MapWellInTables(well, wellbore);
  main.txtWellboreChange();
}
