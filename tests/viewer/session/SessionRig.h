#pragma once
// A main window logged in to a loopback data server, with helpers to open
// screens, close the viewer and start it again for the same user.
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "support/MainWindowLogin.h"
#include "support/MainWindowRig.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/Login.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/sound/AlarmPlayer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <functional>
#include <memory>

class SilentPlayer : public AlarmPlayer {
public:
  bool Open(const QString& file) override {
    opened << file;
    return QFile::exists(file);
  }
  void Play() override {}
  void Stop() override {}
  bool IsPlaying() const override { return false; }
  static inline QStringList opened;
};

class SessionTest : public MorwickTest {
protected:
  static constexpr int64_t kNow = 1765800000;
  // What one row of a case (a box held, a server stalled) may take at most
  // in a sanitizer build on a loaded machine: far above what a row takes,
  // there only so that a row that never comes back to its own waits fails.
  static constexpr int kRowBoundMs = 90000;

  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    SilentPlayer::opened.clear();
    testenv::MainWindowRig::Options o;
    o.players = [] { return std::make_unique<SilentPlayer>(); };
    o.startSim = true;
    o.sim.fixedClock = kNow;
    o.sim.historyDays = HistoryDays();
    o.logInAs = QStringLiteral("driller");
    rig.SetUp(ProgramFolder(), std::move(o));
    prompter.Clear();
  }
  // How far back the server's logs go: a case that downloads them whole can
  // ask for less than the week.
  virtual int HistoryDays() const { return 7; }
  void TearDown() override {
    rig.TearDown();
    MorwickTest::TearDown();
  }

  // A new main window for user, logged in, shown at a fixed size; the start-up
  // timer is left to the test.
  void Start(const QString& user = QStringLiteral("driller")) {
    rig.NewWindow(user);
    prompter.Clear();
  }
  // Closes the viewer the way the user does (the exit question answered
  // Yes), then starts it again and runs the start-up read.
  void Restart(const QString& user = QStringLiteral("driller")) {
    prompter.PushAnswer(platform::mbYes);
    main->close();
    main.reset();
    Start(user);
    main->LoadUserConfig1(user);
  }
  // The keys reach the screens: the main window takes them (no loading
  // window or dialog holds them) and they are inside its screen area.
  bool KeysInScreens() const {
    QWidget* f = QApplication::focusWidget();
    return f && main->isEnabled() && !QApplication::activeModalWidget() &&
           main->MDIArea()->isAncestorOf(f);
  }
  // Where the keys are, for a failure's message.
  static QString KeysAt() {
    QWidget* f = QApplication::focusWidget();
    if (!f)
      return QStringLiteral("nowhere");
    QWidget* w = f->window();
    return QStringLiteral("in %1 %2 of %3 %4%5")
        .arg(f->metaObject()->className(), f->objectName(), w->metaObject()->className(),
             w->objectName(), w->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
  }
  TMDIForm* Open(const QString& screen) {
    prompter.PushPath(screen.startsWith('/') ? screen : ProgramFolder() + "/Screens/" + screen);
    main->btnOpenClick();
    return MDIForm;
  }
  int Windows() const { return static_cast<int>(main->ScreenWindows().size()); }
  void Activate(TMDIForm* w) {
    main->MDIArea()->setActiveSubWindow(w->SubWindow());
  }
  // A Run is in once its depth came, its first download ended and the
  // download's loading window went: until then the user can neither pause
  // nor bring another screen to the front.
  bool RunIsIn(TMDIForm* w) const {
    return w && !w->StartPending() && !w->HistoryDownloadRunning() && main->isEnabled() &&
           !QApplication::activeModalWidget();
  }
  // A screen file of the program folder copied to the temporary folder,
  // with one text replaced.
  QString ScreenCopy(const QString& name, const QString& from, const QString& to,
                     const QString& copyName) {
    QFile in(ProgramFolder() + "/Screens/" + name);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    bytes.replace(from.toUtf8(), to.toUtf8());
    const QString path = TempPath(copyName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  // Runs act on the next modal dialog once it is shown.
  // Acts on the next modal widget of type D, passing over any other modal
  // (a loading window) that comes first: acting on that one would leave D
  // up, and the step that shows it waiting, for good.
  template <class D> static void OnNextModalOf(std::function<void(D*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
      if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
        timer->stop();
        timer->deleteLater();
        act(d);
        FailIfLeftOpen(d);
      }
    });
    timer->start(10);
  }
  static void OnNextModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        timer->stop();
        timer->deleteLater();
        act(m);
        FailIfLeftOpen(m);
      }
    });
    timer->start(10);
  }
  // A box the case acted on and that is still up long after: the step that
  // shows it would wait for good, and the case would end at CTest's
  // time-out with nothing said. It fails here and the box is closed.
  static void FailIfLeftOpen(QWidget* box) {
    QTimer::singleShot(kLeftOpenMs, box, [box] {
      if (!box->isVisible())
        return;
      ADD_FAILURE() << "a " << box->metaObject()->className() << " was still open "
                    << kLeftOpenMs << " ms after the case had acted on it";
      if (auto* d = qobject_cast<QDialog*>(box))
        d->reject();
      else
        box->close();
    });
  }
  static constexpr int kLeftOpenMs = 30000;

  testenv::MainWindowRig rig;
  platform::ScriptedPrompter& prompter = rig.prompter;
  std::unique_ptr<witsml::SimServer>& server = rig.server;
  std::unique_ptr<TMainForm>& main = rig.main;
};
