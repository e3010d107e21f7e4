// The export and message commands end to end: the dialogs' requests go out
// on the data threads to witsml-sim, the export is saved and read back.
#include "CommandsRig.h"

#include "platform/TimeUtil.h"
#include "support/LasReader.h"
#include "support/MainThreadProbe.h"
#include "support/MainWindowLogin.h"
#include "support/RowBound.h"
#include "support/StalledFile.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/FrmExport.h"
#include "viewer/dialogs/FrmSendMessage.h"
#include "viewer/dialogs/Login.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include <charconv>
#include <csignal>
#include <unistd.h>
#include <map>

namespace {

constexpr int64_t kNow = 1781006400;  // 2026-06-09 12:00:00 UTC

class CommandsOnSim : public CommandsTest {
protected:
  void SetUp() override {
    CommandsTest::SetUp();
    witsml::SimOptions o;
    o.fixedClock = kNow;
    testenv::StartSimForLogin(server, ProgramFolder(), o);
    LogInMainWindow(*main, *server);
    // The simulator serves plain http; its export page is the endpoint.
    main->session().SetExportEndpointURL(QString::fromStdString(server->ExportUrl()));
    ChooseWell("W-001", "WB-001-1");
    server->ClearExchanges();
    prompter.Clear();
  }

public:
  using CommandsTest::Open;
  using CommandsTest::Sample;
  std::unique_ptr<witsml::SimServer>& server = rig.server;

  // A main window again after a case's step ended the last one, logged in
  // and on the well as at the start.
  void NewLoggedInWindow() {
    rig.NewWindow();
    LogInMainWindow(*main, *server);
    main->session().SetExportEndpointURL(QString::fromStdString(server->ExportUrl()));
    ChooseWell("W-001", "WB-001-1");
  }

  int Seen(witsml::RequestKind kind) const {
    int n = 0;
    for (const witsml::Exchange& e : server->Exchanges())
      n += e.kind == kind;
    return n;
  }
  // The steps of the export and message windows up to their OK, with the
  // curves and texts they need; each clicks OK on its window.
  struct SendStep {
    const char* step;
    const char* templateFile;
    witsml::RequestKind kind;
    std::function<void(CommandsOnSim&, std::function<void(QDialog*, QPushButton*)>)> act;
  };
  static std::vector<SendStep> SendSteps() {
    using Then = std::function<void(QDialog*, QPushButton*)>;
    return {
        {"export by time", "ExportDate_TimeRequest.txt", witsml::RequestKind::ExportByTime,
         [](CommandsOnSim& t, Then then) {
           t.WhenShown<Tfrm_ExportTime>([then](Tfrm_ExportTime* d) {
             d->OpenFile = [](const QString&) {};
             d->Today = [] { return QDate(2026, 6, 9); };
             d->btn_AddCurveClick();
             d->SetRowValue(0, "Rate of Penetration");
             d->txtStartDate->setDate(QDate(2026, 6, 9));
             d->txtEndDate->setDate(QDate(2026, 6, 9));
             d->txtEndTime->setTime(QTime(0, 10));
             then(d, d->btnCancel);
             d->btnOk->click();
           });
           t.main->TimeExport_menuItem()->trigger();
         }},
        {"export by depth", "ExportDate_DepthRequest.txt", witsml::RequestKind::ExportByDepth,
         [](CommandsOnSim& t, Then then) {
           t.WhenShown<Tfrm_ExportDepth>([then](Tfrm_ExportDepth* d) {
             d->OpenFile = [](const QString&) {};
             d->btn_AddCurveClick();
             d->SetRowValue(0, "Rate of Penetration");
             d->txtStartDepth->setValue(500);
             d->txtEndDepth->setValue(510);
             then(d, d->btnCancel);
             d->btnOk->click();
           });
           t.main->DepthExport_menuItem()->trigger();
         }},
        {"message", "SubmitMessageRequest.txt", witsml::RequestKind::SubmitMessage,
         [](CommandsOnSim& t, Then then) {
           t.WhenShown<TFrmSendMessage>([then](TFrmSendMessage* d) {
             d->txtMsg->setPlainText("Pump off");
             then(d, d->btnCancel);
             d->btnOk->click();
           });
           t.main->btnSend_Msg()->click();
         }},
    };
  }
};

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps a copy of an export where people can open it.
void KeepArtefact(const QString& path, const char* name) {
  EXPECT_TRUE(testenv::KeepArtefactCopy(path, QString::fromLatin1(name))) << path.toStdString();
}

double Number(const QByteArray& text, bool* ok) {
  double v = 0;
  const auto r = std::from_chars(text.constData(), text.constData() + text.size(), v);
  *ok = r.ec == std::errc() && r.ptr == text.constData() + text.size() && !text.isEmpty();
  return v;
}

TEST_F(CommandsOnSim, ASavedLasExportByDepthReadsBackWithItsRows) {
  const QString chosen = TempPath("exports") + "/well one";
  QDir().mkpath(TempPath("exports"));
  QStringList opened;
  WhenShown<Tfrm_ExportDepth>([&](Tfrm_ExportDepth* d) {
    d->OpenFile = [&](const QString& p) { opened << p; };
    for (const char* v : {"Rate of Penetration", "Hook Load"}) {
      d->btn_AddCurveClick();
      d->SetRowValue(d->RowCount() - 1, QString::fromLatin1(v));
    }
    d->txtStartDepth->setValue(500);
    d->txtEndDepth->setValue(510);
    d->txtInterval->setValue(0.5);
    d->txtExportas->setCurrentIndex(1);
    prompter.PushPath(chosen);
    d->btnOk->click();
  });
  main->DepthExport_menuItem()->trigger();

  const QString saved = chosen + ".LAS";
  ASSERT_EQ(opened, QStringList({saved})) << prompter.MessageTexts().join('|').toStdString();
  const auto ex = server->Exchanges();
  ASSERT_FALSE(ex.empty());
  EXPECT_EQ(ex.back().kind, witsml::RequestKind::ExportByDepth);
  EXPECT_EQ(ex.back().page, "/Tolvane/Sorvex");
  EXPECT_EQ(ex.back().values.at("Interval"), "5");

  // Read back: LAS 2.0, every line ended by CR LF, the header's range and
  // step those of the rows.
  const QByteArray bytes = ReadBytes(saved);
  ASSERT_FALSE(bytes.isEmpty());
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  const QList<QByteArray> lines = bytes.split('\n');
  std::map<QByteArray, double> header;
  std::vector<double> index;
  bool data = false, ok = false;
  for (QByteArray line : lines) {
    line = line.trimmed();
    if (line.startsWith("VERS.")) {
      EXPECT_TRUE(line.startsWith("VERS.   2.0 ")) << line.toStdString();
    }
    if (line == "~A") {
      data = true;
    } else if (data && !line.isEmpty()) {
      const QList<QByteArray> fields = line.split('\t');
      ASSERT_EQ(fields.size(), 3) << line.toStdString();
      for (const QByteArray& f : fields) {
        Number(f, &ok);
        EXPECT_TRUE(ok) << line.toStdString();
      }
      index.push_back(Number(fields[0], &ok));
    } else {
      for (const char* key : {"STRT", "STOP", "STEP"})
        if (line.startsWith(QByteArray(key) + ".m ")) {
          header[key] = Number(line.mid(7, line.indexOf(" :") - 7).trimmed(), &ok);
          EXPECT_TRUE(ok) << line.toStdString();
        }
    }
  }
  ASSERT_EQ(header.size(), 3u);
  ASSERT_EQ(index.size(), 21u);
  EXPECT_DOUBLE_EQ(header["STRT"], 500.0);
  EXPECT_DOUBLE_EQ(header["STOP"], 510.0);
  EXPECT_DOUBLE_EQ(header["STEP"], 0.5);
  EXPECT_DOUBLE_EQ(index.front(), header["STRT"]);
  EXPECT_DOUBLE_EQ(index.back(), header["STOP"]);
  // The curve list is kept for the next export.
  EXPECT_TRUE(QFile::exists(DataFolder() + "/DepthExpCurves_driller.exp"));
  // An independent reader takes it as it is.
  const las::File f = las::Read(QString::fromUtf8(bytes));
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "");
  EXPECT_EQ(f.curves.size(), 3);
  KeepArtefact(saved, "export-server-depth.las");

  // The same curves as CSV, from the list kept.
  WhenShown<Tfrm_ExportDepth>([&](Tfrm_ExportDepth* d) {
    d->OpenFile = [&](const QString& p) { opened << p; };
    d->txtStartDepth->setValue(500);
    d->txtEndDepth->setValue(510);
    d->txtInterval->setValue(0.5);
    prompter.PushPath(chosen);
    d->btnOk->click();
  });
  main->DepthExport_menuItem()->trigger();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(ReadBytes(chosen + ".csv").startsWith("Depth,ROPA,HKLA\r\n"));
  KeepArtefact(chosen + ".csv", "export-server-depth.csv");
}

TEST_F(CommandsOnSim, AnExportByTimeSendsTheChosenMomentsZone) {
  const QString chosen = TempPath("by time.csv");
  WhenShown<Tfrm_ExportTime>([&](Tfrm_ExportTime* d) {
    d->OpenFile = [](const QString&) {};
    d->Today = [] { return QDate(2026, 6, 9); };
    d->btn_AddCurveClick();
    d->SetRowValue(0, "Rate of Penetration");
    d->txtStartDate->setDate(QDate(2026, 6, 9));
    d->txtStartTime->setTime(QTime(10, 0));
    d->txtEndDate->setDate(QDate(2026, 6, 9));
    d->txtEndTime->setTime(QTime(10, 10));
    d->txtInterval->setValue(60);
    prompter.PushPath(chosen);
    d->btnOk->click();
  });
  main->TimeExport_menuItem()->trigger();
  const auto ex = server->Exchanges();
  ASSERT_FALSE(ex.empty());
  EXPECT_EQ(ex.back().kind, witsml::RequestKind::ExportByTime);
  const int64_t start = Tfrm_ExportTime::LocalToUtc(QDate(2026, 6, 9), QTime(10, 0));
  EXPECT_EQ(ex.back().values.at("Time_Zone"), std::to_string(platform::TimeZoneOffsetAt(start)));
  const QByteArray bytes = ReadBytes(chosen);
  EXPECT_TRUE(bytes.startsWith("DateTime,ROPA\r\n")) << bytes.left(80).toStdString();
  EXPECT_EQ(bytes.count("\r\n"), 12);  // heading + 10:00 .. 10:10 every minute
  KeepArtefact(chosen, "export-server-time.csv");

  // As LAS: the rows indexed by UTC seconds, a minute apart.
  WhenShown<Tfrm_ExportTime>([&](Tfrm_ExportTime* d) {
    d->OpenFile = [](const QString&) {};
    d->Today = [] { return QDate(2026, 6, 9); };
    d->txtStartDate->setDate(QDate(2026, 6, 9));
    d->txtStartTime->setTime(QTime(10, 0));
    d->txtEndDate->setDate(QDate(2026, 6, 9));
    d->txtEndTime->setTime(QTime(10, 10));
    d->txtInterval->setValue(60);
    d->txtExportas->setCurrentIndex(1);
    prompter.PushPath(TempPath("by time"));
    d->btnOk->click();
  });
  main->TimeExport_menuItem()->trigger();
  const las::File f = las::Read(QString::fromUtf8(ReadBytes(TempPath("by time.LAS"))));
  EXPECT_EQ(las::Check(f).join("\n").toStdString(), "");
  ASSERT_EQ(f.rows.size(), 11u);
  EXPECT_EQ(f.rows.front().front(), static_cast<double>(start));
  EXPECT_EQ(f.well.at("STEP").data, "60");
  KeepArtefact(TempPath("by time.LAS"), "export-server-time.las");
}

TEST_F(CommandsOnSim, AMessageIsSubmittedAndTheWindowCloses) {
  int result = -1;
  WhenShown<TFrmSendMessage>([&](TFrmSendMessage* d) {
    d->txtMsg->setPlainText("Pump <2> & \"trip\"");
    d->btnOk->click();
    result = d->result();
  });
  main->btnSend_Msg()->click();
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(main->isEnabled());
  const auto ex = server->Exchanges();
  ASSERT_EQ(ex.size(), 2u);
  EXPECT_EQ(ex[0].kind, witsml::RequestKind::SubmitMessage);
  EXPECT_EQ(ex[1].kind, witsml::RequestKind::SubmitRealtimeMessage);
  EXPECT_EQ(ex[0].values.at("Message"), "Pump <2> & \"trip\"");
  EXPECT_EQ(ex[0].values.at("wellID"), "W-001");
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

// A send the user gives up while its worker cannot end yet (the request's
// template is on a folder that stalls: no stop reaches a worker in that
// read) is left to end by itself: Cancel closes the window at once, the
// user's thread never waits for the worker, and what the worker does after
// reaches no server.
TEST_F(CommandsOnSim, ASendCancelledWhileItsWorkerCannotEndIsNotWaitedFor) {
  constexpr int kStallMs = 5000;  // longer than a posted event may wait
  for (const SendStep& step : SendSteps()) {
    SCOPED_TRACE(step.step);
    testenv::RowBound rowBound(step.step, 60000);
    prompter.Clear();
    const int asked = Seen(step.kind);
    testenv::StalledFile stalled(ProgramFolder() + "/XMLRequests/" + step.templateFile);
    ASSERT_TRUE(stalled.Made());
    testenv::MainThreadProbe probe([&stalled] { return stalled.Reading() && !stalled.Released(); });
    QTimer cancel;
    QElapsedTimer sinceCancel;
    step.act(*this, [&](QDialog*, QPushButton* btnCancel) {
      QObject::connect(&cancel, &QTimer::timeout, [&, btnCancel] {
        if (!stalled.Reading())
          return;
        cancel.stop();
        stalled.ReleaseAfter(kStallMs);
        sinceCancel.start();
        btnCancel->click();
      });
      cancel.start(10);
    });
    const qint64 stepMs = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    const bool releasedBeforeTheEnd = stalled.Released();
    probe.Stop();
    ASSERT_GE(stepMs, 0) << "the worker never read its template";
    EXPECT_LT(stepMs, testenv::kAnsweredMs) << "Cancel waited for the worker";
    EXPECT_FALSE(releasedBeforeTheEnd) << "the window stayed until the worker could end";
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the user's thread waited for the worker";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main->isEnabled());
    // Released, the worker ends by itself; given up, it posts nothing.
    stalled.Release();
    EXPECT_TRUE(WaitUntil([] { return AbandonedThreads() == 0; }, 15000))
        << "the given-up send did not end";
    EXPECT_EQ(Seen(step.kind), asked);
    EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
  }
}

// The program quits while a send's request is held by the server: the
// send's window goes as the end of the program closes it (the box closed,
// as a termination does, or the screen with the main window), and the main
// window's end, which joins what was given up before the session goes,
// takes no longer than the cut request does.
TEST_F(CommandsOnSim, QuittingWhileTheServerHoldsASendEndsAtOnce) {
  struct QuitStep {
    const char* step;
    witsml::RequestKind kind;
    std::function<void(CommandsOnSim&)> act;  // up to where the server holds the request
  };
  std::vector<QuitStep> steps;
  for (const SendStep& s : SendSteps())
    steps.push_back({s.step, s.kind, [s](CommandsOnSim& t) {
                       auto* close = new QTimer;
                       QObject::connect(close, &QTimer::timeout, [close, &t] {
                         if (t.server->Delaying() == 0 || !QApplication::activeModalWidget())
                           return;
                         close->stop();
                         close->deleteLater();
                         QApplication::activeModalWidget()->close();
                       });
                       close->start(10);
                       s.act(t, [](QDialog*, QPushButton*) {});
                     }});
  steps.push_back({"comment box", witsml::RequestKind::SubmitMessage, [](CommandsOnSim& t) {
                     TMDIForm* w = t.Open(t.Sample("DrillingOverview.xml"));
                     ASSERT_TRUE(w);
                     auto* memo = w->findChild<QPlainTextEdit*>("Msgbox16");
                     auto* send = w->findChild<QToolButton*>("btnSendMessage16");
                     ASSERT_TRUE(memo && send);
                     memo->setPlainText("held");
                     send->click();
                     ASSERT_TRUE(WaitUntil([&t] { return t.server->Delaying() > 0; }))
                         << "the comment box's message did not reach the server";
                   }});
  for (const QuitStep& step : steps) {
    SCOPED_TRACE(step.step);
    testenv::RowBound rowBound(step.step, 60000);
    if (!main)
      NewLoggedInWindow();
    prompter.Clear();
    server->SetFault(step.kind, {witsml::FaultMode::Delay, 60000, -1});
    step.act(*this);
    if (HasFatalFailure())
      return;
    ASSERT_GT(server->Delaying(), 0) << "the request was not held";
    testenv::MainThreadProbe probe;
    QElapsedTimer quit;
    quit.start();
    main.reset();
    const qint64 quitMs = quit.elapsed();
    probe.Stop();
    EXPECT_LT(quitMs, testenv::kAnsweredMs) << "the end waited for more than the cut request";
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs);
    EXPECT_EQ(AbandonedThreads(), 0u) << "a worker given up outlived the session";
    EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << prompter.MessageTexts().join("|").toStdString();
    server->ClearFaults();
    server->ReleaseHeld();
  }
}

// One SIGTERM ends the program while a send's window waits for the server:
// the window's wait ends with the termination, its window closes and the
// program's loop ends, with no second signal.
TEST_F(CommandsOnSim, OneTerminationEndsTheProgramWhileASendWaits) {
  apptermination::Install();
  for (const SendStep& step : SendSteps()) {
    SCOPED_TRACE(step.step);
    testenv::RowBound rowBound(step.step, 60000);
    apptermination::ResetForTests();
    if (!main)
      NewLoggedInWindow();
    prompter.Clear();
    server->SetFault(step.kind, {witsml::FaultMode::Delay, 60000, -1});
    bool signalled = false;
    QTimer signal;
    QObject::connect(&signal, &QTimer::timeout, [&] {
      if (server->Delaying() == 0 || signalled)
        return;
      signalled = true;
      ::kill(::getpid(), SIGTERM);
    });
    signal.start(10);
    // Past this, a second signal would have been needed.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    QTimer::singleShot(0, qApp, [this, &step] { step.act(*this, [](QDialog*, QPushButton*) {}); });
    const int code = QApplication::exec();
    signal.stop();
    guard.stop();
    EXPECT_TRUE(signalled) << "the request was not held";
    EXPECT_EQ(code, 0) << "the program went on after the termination";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // What the guard or the end left posted goes before the next step.
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
    main.reset();
    server->ClearFaults();
    server->ReleaseHeld();
  }
  apptermination::ResetForTests();
}

} // namespace
