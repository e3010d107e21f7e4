#pragma once
// Logs a main window in through its login dialog as driller/s3cret, the
// user the loopback servers of the main-window tests know, and fills the
// window's session as a login leaves it (the server's address saved in the
// local tables first, as the tests' set-up does). Header only: the support
// library stays below the programs.
#include "localdb/LocalTables.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/dialogs/Login.h"
#include "viewer/mainwindow/MainForm.h"

#include <QLineEdit>
#include <QString>
#include <gtest/gtest.h>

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

// Puts the well and wellbore in the main window's boxes and chooses them,
// mapped already (one row in each mapping table), so that the choice starts
// no download.
inline void ChooseMappedWell(TMainForm& main, const QString& well, const QString& wellbore) {
  main.txtWell()->clear();
  main.txtWell()->addItem("Well " + well, well);
  main.txtWell()->setCurrentIndex(0);
  main.txtWellbore()->clear();
  main.txtWellbore()->addItem("Wellbore " + wellbore, QStringList{wellbore, well});
  main.txtWellbore()->setCurrentIndex(0);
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
  main.txtWellboreChange();
}
