/*
 * Drives the login dialog against a simulated server and checks what the user is told, which token
 * is kept and what the local database remembers. Most cases call the OK handler of a dialog that
 * is never shown, then read its public fields and the boxes recorded by the scripted prompter. The
 * start-up cases go through FormCreate instead, which runs the dialog in its own event loop, so
 * whatever presses a button has to be queued before the call. The server address and the
 * remembered login pass through the local database, which lets a test change either one between
 * attempts. The last case starts the real program as a separate process.
 */
#include "common/HttpClient.h"
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "support/MainWindowLogin.h"
#include "support/MainWindowRig.h"
#include "support/Pixels.h"
#include "support/ProcessCheck.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/Login.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/mainwindow/TimeZoneOffset.h"
#include "viewer/sound/AlarmPlayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

#include <pugixml.hpp>

#include <csignal>
#include <memory>

namespace {
// No audio device in tests: a player that opens any file that exists.
class SilentPlayer : public AlarmPlayer {
public:
  // Opening depends on existence alone, so deleting the sound file is enough to make this player
  // refuse it.
  bool Open(const QString& file) override { return QFile::exists(file); }
  // Playing lasts until Stop: this player never comes to an end by itself and never calls
  // OnFinished.
  void Play() override { playing = true; }
  void Stop() override { playing = false; }
  bool IsPlaying() const override { return playing; }
  bool playing = false;
};

class LoginTest : public MorwickTest {
protected:
  // The program data has to be in place before the rig builds on ProgramFolder(). The window
  // starts hidden and no server runs yet; tests that need one call StartServer. TearDown undoes
  // the steps in reverse.
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    testenv::MainWindowRig::Options o;
    o.players = [] { return std::make_unique<SilentPlayer>(); };
    o.shown = false;
    rig.SetUp(ProgramFolder(), std::move(o));
  }
  void TearDown() override {
    rig.TearDown();
    MorwickTest::TearDown();
  }
  void StartServer(bool tls = false) {
    witsml::SimOptions o;
    o.tls = tls;
    testenv::StartSimForLogin(server, ProgramFolder(), o);
  }
  // One login attempt through the dialog's OK button.
  std::unique_ptr<TLogin> Attempt(const QString& user, const QString& password,
                                  bool remember = false) {
    // The dialog is built anew for each attempt and may come prefilled from the database, so all
    // three inputs are overwritten, the check box included. It is returned alive because callers
    // read LoginDone, Token and err1 afterwards.
    auto login = std::make_unique<TLogin>(main.get(), main->session());
    login->txtUserName->setText(user);
    login->txtPassword->setText(password);
    login->chkRememberMe->setChecked(remember);
    login->btnOkClick();
    return login;
  }
  testenv::MainWindowRig rig;
  // These are references into the rig: a test that assigns main or resets server replaces the
  // rig's own object, and rig.TearDown() finds the replacement.
  platform::ScriptedPrompter& prompter = rig.prompter;
  std::unique_ptr<TMainForm>& main = rig.main;
  std::unique_ptr<witsml::SimServer>& server = rig.server;
};
} // namespace

TEST_F(LoginTest, StatusTableGivesTheExactTexts) {
  StartServer();
  // One row per outcome; text stays null where the login succeeds and no box may appear. An empty
  // body, a body that is not XML and a dropped connection all give the same text, while a server
  // error has its own.
  const struct {
    const char* user;
    const char* password;
    witsml::FaultMode fault;
    bool done;
    const char* text;
  } cases[] = {
      {"driller", "s3cret", witsml::FaultMode::None, true, nullptr},
      {"driller", "s3cret", witsml::FaultMode::FFBytes, true, nullptr},
      {"driller", "wrong", witsml::FaultMode::None, false, "Invalid Username or Password"},
      {"driller", "s3cret", witsml::FaultMode::ServerError, false, "Internal Error in Server"},
      {"driller", "s3cret", witsml::FaultMode::EmptyBody, false, "Failed to connect to Server..."},
      {"driller", "s3cret", witsml::FaultMode::NotXml, false, "Failed to connect to Server..."},
      {"driller", "s3cret", witsml::FaultMode::CloseWithoutReply, false,
       "Failed to connect to Server..."},
  };
  for (const auto& c : cases) {
    // Messages and faults are cleared for every row, otherwise the box or the fault of one row
    // would count in the next.
    prompter.Clear();
    server->ClearFaults();
    if (c.fault != witsml::FaultMode::None)
      server->SetFault(witsml::RequestKind::Login, {c.fault, 0, 1});
    auto login = Attempt(c.user, c.password);
    EXPECT_EQ(login->LoginDone, c.done) << witsml::FaultModeName(c.fault);
    if (c.done) {
      EXPECT_FALSE(login->Token.isEmpty());
      EXPECT_TRUE(prompter.MessageTexts().isEmpty());
    } else {
      EXPECT_EQ(prompter.MessageTexts(), QStringList{c.text}) << witsml::FaultModeName(c.fault);
      const auto rec = prompter.Records();
      // Stops the test unless there is exactly one record, since rec[0] is read next.
      ASSERT_EQ(rec.size(), 1u);
      EXPECT_EQ(rec[0].caption, "Morwick");
      EXPECT_EQ(rec[0].icon, platform::MsgIcon::Error);
      EXPECT_TRUE(login->Token.isEmpty()) << "a failed attempt keeps no token";
    }
  }
  // 404 (a page the server does not have) and 90 (nothing listens).
  const QString base = QString::fromStdString(server->Url());
  localdb::SaveServerURL(base.left(base.indexOf('/', 8)) + "/nowhere");
  prompter.Clear();
  EXPECT_FALSE(Attempt("driller", "s3cret")->LoginDone);
  EXPECT_EQ(prompter.MessageTexts(), QStringList{"Internal Error in Server"});
  // The server stops first and its real address is put back afterwards, so this attempt fails on
  // the connection and not on the unknown page. The address was copied into base while the server
  // still ran.
  server->Stop();
  localdb::SaveServerURL(base);
  prompter.Clear();
  EXPECT_FALSE(Attempt("driller", "s3cret")->LoginDone);
  EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."});
}

TEST_F(LoginTest, TokenSearchTakesTheLastTokenBelowTheRoot) {
  // The rows in turn: a later token replaces an earlier one, depth does not matter, the root
  // itself is not looked at, and a prefixed or lower-case name does not match.
  const struct { const char* xml; const char* token; } cases[] = {
      {"<r><Token>a</Token><x><Token>b</Token></x></r>", "b"},
      {"<r><x><y><Token>deep</Token></y></x></r>", "deep"},
      {"<Token>root</Token>", ""},
      {"<r><ns:Token>p</ns:Token><token>lower</token></r>", ""},
  };
  for (const auto& c : cases) {
    // A fresh dialog for each row, so an empty Token means nothing was found and cannot be left
    // over from the row before.
    TLogin login(main.get(), main->session());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    login.GetTokenFromResponse(doc.document_element());
    EXPECT_EQ(login.Token, c.token) << c.xml;
  }
}

TEST_F(LoginTest, ALaterAttemptNeverSucceedsOnAnEarlierToken) {
  StartServer();
  TLogin login(main.get(), main->session());
  login.txtUserName->setText("driller");
  login.txtPassword->setText("s3cret");
  // This first success is what gives the dialog a token to carry over; without it the loop below
  // would prove nothing.
  login.btnOkClick();
  ASSERT_TRUE(login.LoginDone);
  ASSERT_FALSE(login.Token.isEmpty());
  // The same dialog again, and this time the server answers 200 without a
  // token: the earlier token must not make it a success.
  for (witsml::FaultMode fault : {witsml::FaultMode::EmptyBody, witsml::FaultMode::NotXml}) {
    prompter.Clear();
    server->SetFault(witsml::RequestKind::Login, {fault, 0, 1});
    login.btnOkClick();
    EXPECT_FALSE(login.LoginDone) << witsml::FaultModeName(fault);
    EXPECT_TRUE(login.Token.isEmpty()) << witsml::FaultModeName(fault);
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"Failed to connect to Server..."});
  }
  EXPECT_EQ(main->TokenStatus(), "") << "a failed login marks no token expired";
}

TEST_F(LoginTest, ADeeplyNestedReplyIsSearchedWithoutRecursion) {
  // 100,000 levels, about 700 KB: deep enough to exhaust the stack of a
  // recursive search.
  constexpr int kDepth = 100000;
  std::string xml;
  // Each level takes 7 characters, 3 to open and 4 to close, and the 64 spare ones hold the 19 of
  // the token element. The total is 700,019, just above the size asserted below.
  xml.reserve(kDepth * 7 + 64);
  for (int i = 0; i < kDepth; ++i)
    xml += "<a>";
  xml += "<Token>deep</Token>";
  for (int i = 0; i < kDepth; ++i)
    xml += "</a>";
  ASSERT_GT(xml.size(), 700000u);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
  TLogin login(main.get(), main->session());
  login.GetTokenFromResponse(doc.document_element());
  EXPECT_EQ(login.Token, "deep");
}

TEST_F(LoginTest, CheckInputMarksTheEmptyBoxAndSendsNothing) {
  StartServer();
  // Blanks, tabs and line breaks count as empty. In the second row both boxes are empty and the
  // hint names the user, so the user name is checked first.
  const struct { const char* user; const char* password; const char* hint; } cases[] = {
      {"   ", "pw", "Please Enter User Name"},
      {"\t", "", "Please Enter User Name"},
      {"driller", " \n", "Please Enter Password"},
  };
  for (const auto& c : cases) {
    auto login = Attempt(c.user, c.password);
    EXPECT_FALSE(login->LoginDone);
    // isHidden() is asked because the dialog itself is never shown: isVisible() would be false for
    // the mark even when it is switched on.
    EXPECT_FALSE(login->err1->isHidden()) << c.hint;
    EXPECT_EQ(login->err1->toolTip(), c.hint);
    QLabel* beside = QString(c.hint).contains("User") ? login->lblUserName : login->lblPassword;
    // QRect::right() is the last column inside the label, so 1 more is its outer edge and 2 is the
    // gap. A label at x 10 with width 60 has right() 69, and the mark belongs at 72.
    EXPECT_EQ(login->err1->x(), beside->geometry().right() + 1 + 2);
    EXPECT_EQ(login->err1->y(), beside->y());
  }
  // Checked once after all rows: the server was running throughout, so an empty list shows that no
  // request left the dialog.
  EXPECT_TRUE(server->Exchanges().empty());
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

TEST_F(LoginTest, RememberMeKeepsOnlyTheProtectedPassword) {
  StartServer();
  // One file directly in the cache and one in a subfolder: a remembered login must leave the cache
  // alone, and one that is not remembered must empty it at both levels.
  const QString cache = DataFolder() + "/CacheCurves";
  QDir().mkpath(cache + "/sub");
  testenv::WriteTextFile(cache + "/a.xml", "x");
  testenv::WriteTextFile(cache + "/sub/b.xml", "y");

  ASSERT_TRUE(Attempt("driller", "s3cret", true)->LoginDone);
  // This thread's connection is closed before the database file is read as raw bytes.
  // ReadCredentials below then returns the password in clear, so the protection can be undone by
  // the program.
  localdb::CloseThreadDatabase();
  QFile db(localdb::DatabaseFilePath());
  ASSERT_TRUE(db.open(QIODevice::ReadOnly));
  EXPECT_FALSE(db.readAll().contains("s3cret")) << "the clear password is in the database file";
  db.close();
  localdb::StoredCredentials c = localdb::ReadCredentials();
  EXPECT_EQ(c.RememberMe, "true");
  EXPECT_EQ(c.Username, "driller");
  EXPECT_EQ(c.Password, "s3cret");
  EXPECT_TRUE(QFile::exists(cache + "/a.xml"));
  // The next dialog comes prefilled.
  TLogin again(main.get(), main->session());
  EXPECT_EQ(again.txtUserName->text(), "driller");
  EXPECT_EQ(again.txtPassword->text(), "s3cret");
  EXPECT_TRUE(again.chkRememberMe->isChecked());

  // The same user logs in without the check mark. That wipes the stored name and password and
  // deletes the cached files, but the cache's folders stay.
  ASSERT_TRUE(Attempt("driller", "s3cret", false)->LoginDone);
  c = localdb::ReadCredentials();
  EXPECT_EQ(c.RememberMe, "false");
  EXPECT_TRUE(c.Username.isEmpty());
  EXPECT_TRUE(c.Password.isEmpty());
  EXPECT_FALSE(QFile::exists(cache + "/a.xml"));
  EXPECT_FALSE(QFile::exists(cache + "/sub/b.xml"));
  EXPECT_TRUE(QDir(cache + "/sub").exists());
  TLogin empty(main.get(), main->session());
  EXPECT_TRUE(empty.txtUserName->text().isEmpty());
  EXPECT_FALSE(empty.chkRememberMe->isChecked());
}

TEST_F(LoginTest, RememberMeOtherCaseFillsNothing) {
  localdb::SaveRememberedLogin(true, "driller", "s3cret");
  // The row is first saved properly and then only the flag's case is changed from "true" to
  // "True". Name and password are still there, so empty boxes can only come from the exact
  // comparison of the flag.
  localdb::Execute("UPDATE UserCredentials SET RememberMe = ?", {QStringLiteral("True")});
  TLogin login(main.get(), main->session());
  EXPECT_TRUE(login.txtUserName->text().isEmpty());
  EXPECT_FALSE(login.chkRememberMe->isChecked());
}

namespace {
// Clicks OK on the login dialog as soon as it shows, once.
void ClickOkWhenShown() {
  // A zero timer fires when an event loop next runs. Queued just before FormCreate, it goes off
  // inside the dialog's own loop; called after FormCreate it would be too late, as that call waits
  // for the dialog. Login is null while no dialog exists, hence the check.
  QTimer::singleShot(0, [] {
    if (Login)
      Login->btnOk->click();
  });
}
} // namespace

TEST_F(LoginTest, StartUpShowsTheSessionLockAndStandardValues) {
  for (bool tls : {false, true}) {
    StartServer(tls);
    // The remembered login fills both boxes, so pressing OK is enough and nothing has to be typed.
    localdb::SaveRememberedLogin(true, "driller", "s3cret");
    main = std::make_unique<TMainForm>();
    ClickOkWhenShown();
    ASSERT_TRUE(main->FormCreate());
    EXPECT_EQ(main->UserName(), "driller");
    EXPECT_FALSE(main->Token().isEmpty());
    EXPECT_EQ(main->ServerURL(), QString::fromStdString(server->Url()));
    EXPECT_EQ(main->txtServer()->text(), main->ServerURL());
    // The icon's file name is read from a property of the label, which spares the test a
    // comparison of pixels.
    EXPECT_EQ(main->SecureImg()->property("lockIcon").toString(),
              tls ? "green-lock-icon.png" : "red-lock-icon.png");
    EXPECT_TRUE(main->XMLRequestsPath().endsWith("/XMLRequests/"));
    // Short date and long time: the time to the second.
    EXPECT_TRUE(QRegularExpression(R"(\d:\d\d:\d\d)").match(main->txtTime()->text()).hasMatch())
        << main->txtTime()->text().toStdString();
    EXPECT_EQ(Login, nullptr);
    // The standard values are still missing after FormCreate and arrive when the window is shown,
    // so the two checks around show() depend on that order.
    EXPECT_TRUE(main->StandardValueList().empty());
    main->show();
    EXPECT_FALSE(main->StandardValueList().empty());
    const auto& sv = main->StandardValueList();
    EXPECT_TRUE(std::any_of(sv.begin(), sv.end(),
                            [](const auto& s) { return s.StandardValue == "DEPHEMEAS"; }));
    if (tls)
      pixels::SaveArtefact(main->grab().toImage(), "viewer-main-window");
    main->hide();
    server.reset();
  }
  // "HTTPS" in capitals is not the secure scheme.
  StartServer(false);
  localdb::SaveServerURL("HTTPS" + QString::fromStdString(server->Url()).mid(4));
  main = std::make_unique<TMainForm>();
  main->session().SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
  QTimer::singleShot(0, [] {
    if (Login)
      Login->btnCancel->click();
  });
  // FormCreate returns true even when the login is cancelled; the wish to end the program is found
  // in apptermination::Requested().
  ASSERT_TRUE(main->FormCreate());
  EXPECT_EQ(main->SecureImg()->property("lockIcon").toString(), "red-lock-icon.png");
  EXPECT_TRUE(apptermination::Requested());
}

// Esc and the close box are the dialog's Cancel: the program ends (with
// the code of a Cancel, 0), the dialog does not come back.
TEST_F(LoginTest, EscAndTheCloseBoxAreCancel) {
  const struct {
    const char* name;
    std::function<void(TLogin*)> act;
  } ways[] = {
      {"Esc",
       [](TLogin* d) {
         // A real key press goes to the widget with the focus, so the event is posted there, or to
         // the dialog if nothing has it. postEvent takes ownership of the events, which is why
         // they are allocated with new.
         QWidget* to = d->focusWidget() ? d->focusWidget() : d;
         QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
       }},
      {"close box", [](TLogin* d) { d->close(); }},
      {"Cancel", [](TLogin* d) { d->btnCancel->click(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // The request to end is shared by the whole process. Left over from the way before, it would
    // make the check at the end of this round pass by itself.
    apptermination::ResetForTests();
    main = std::make_unique<TMainForm>();
    main->session().SetXMLRequestsPath(ProgramFolder() + "/XMLRequests/");
    // Each time the dialog is shown (also shown again without a pass of
    // the event loop between), it is acted on once.
    struct ShowCount : QObject {
      int shows = 0;
      bool eventFilter(QObject* o, QEvent* e) override {
        // The filter sits on the application and sees the events of every object, so it counts
        // only Show events of a login dialog. Returning false lets each event go on to its
        // receiver.
        if (e->type() == QEvent::Show && qobject_cast<TLogin*>(o))
          ++shows;
        return false;
      }
    } count;
    qApp->installEventFilter(&count);
    int acted = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // acted holds the number of the last showing that was dealt with. At the first one shows is
      // 1 and acted 0, so the way under test is used; later ticks find 1 and 1 and do nothing. If
      // the dialog returned, shows would be 2 and its Cancel button would be clicked.
      if (!Login || !Login->isVisible() || acted == count.shows)
        return;
      // Set before acting, so that a tick arriving while the action is still running does not act
      // a second time.
      acted = count.shows;
      // A dialog that came back is cancelled by its button, or the loop
      // would never end.
      if (acted == 1)
        way.act(Login);
      else
        Login->btnCancel->click();
    });
    // Started before FormCreate, because the poll can only reach the dialog from inside the loop
    // that this call runs.
    poll.start(10);
    const bool created = main->FormCreate();
    poll.stop();
    qApp->removeEventFilter(&count);
    ASSERT_TRUE(created);
    EXPECT_EQ(count.shows, 1) << "the dialog came back";
    EXPECT_TRUE(apptermination::Requested());
  }
  // The last round leaves the request set, and it must not reach the tests that follow in this
  // process.
  apptermination::ResetForTests();
}

TEST_F(LoginTest, LoginDialogPicture) {
  localdb::SaveRememberedLogin(true, "driller", "s3cret");
  TLogin login(main.get(), main->session());
  login.show();
  pixels::SaveArtefact(login.grab().toImage(), "viewer-login-dialog");
  EXPECT_EQ(login.size(), QSize(354, 144));
  EXPECT_EQ(login.windowTitle(), "Brennick Morwick _ Login");
}

TEST_F(LoginTest, MissingAlarmSoundHidesTheMuteButton) {
  // The rig built this window while the sound was still installed. The file is removed only
  // afterwards, so the second window is the one that finds it missing.
  EXPECT_FALSE(main->AlarmSoundUnavailable());
  EXPECT_FALSE(main->btnMuteAlarm()->isHidden());
  QFile::remove(ProgramFolder() + "/Warnnig Alarms/danger_warning.mp3");
  TMainForm other;
  EXPECT_TRUE(other.AlarmSoundUnavailable());
  EXPECT_TRUE(other.btnMuteAlarm()->isHidden());
  EXPECT_TRUE(LooksLikeSoundFile(testenv::SourceDir() + "/data/Warnnig Alarms/danger_warning.mp3"));
}

TEST(TimeZoneOffset, FromTheDesktopPlatformsBias) {
  // The result is the negated bias in seconds, and the third argument is added only when the first
  // is 2. So (2, -60, -60) gives 120 minutes or 7200, (1, -60, -60) gives 60 or 3600, and (2, 300,
  // -60) gives -240 or -14400. With -1 the biases are ignored and the result is 0.
  EXPECT_EQ(TimeZoneOffsetFromBias(2, -60, -60), 7200);
  EXPECT_EQ(TimeZoneOffsetFromBias(1, -60, -60), 3600);
  EXPECT_EQ(TimeZoneOffsetFromBias(0, 300, -60), -18000);
  EXPECT_EQ(TimeZoneOffsetFromBias(2, 300, -60), -14400);
  EXPECT_EQ(TimeZoneOffsetFromBias(-1, -60, -60), 0);
}

// No rig here: the viewer runs as a process of its own with its own main window, and needs only
// the test folders.
class ViewerProcessTest : public MorwickTest {};

TEST_F(ViewerProcessTest, EndingTheApplicationDuringTheLoginExitsWithOne) {
  MORWICK_SKIP_PROGRAM_START_UNDER_TSAN();
  // Once as installed, and once on a machine without GStreamer's plugins,
  // where the viewer runs on without its alarm sound.
  for (const bool withPlugins : {true, false}) {
    SCOPED_TRACE(withPlugins ? "with GStreamer plugins" : "without GStreamer plugins");
    // The database is removed so that the second round does not start from what the first one
    // stored.
    QFile::remove(DataFolder() + "/db/morwick.sqlite");
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PROGRAMDATA", ProgramData());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The leak check at exit is switched off because it could replace the exit code this test is
    // about.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (!withPlugins)
      testenv::HideGStreamerPlugins(env, TempPath("gst"));
    viewer.setProcessEnvironment(env);
    viewer.start(testenv::BinDir() + "/Morwick", {});
    ASSERT_TRUE(viewer.waitForStarted(10000));
    // The login dialog is up once the program's event loop runs.
    ASSERT_TRUE(testenv::WaitForEventLoop(viewer, 30000)) << viewer.readAllStandardError().toStdString();
    // Still running here means the program is waiting at the login and did not end by itself
    // before the signal is sent.
    EXPECT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
    ASSERT_TRUE(viewer.waitForFinished(20000));
    // Code 1 sets this end apart from a Cancel, which exits with 0. It also shows that the program
    // turned the signal into an exit of its own, since an unhandled SIGTERM would kill the
    // process.
    EXPECT_TRUE(testenv::EndedCleanly(viewer, 1));
  }
}
