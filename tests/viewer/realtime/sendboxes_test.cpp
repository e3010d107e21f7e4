// The boxes of the export and message windows, each held open as a user
// reads it, while a running screen's real-time answers and timers come:
// the screen goes on under the box, the program keeps answering, and the
// step ends as the box's answer says.
#include "SlowServerRig.h"

namespace {

class SendBoxes : public SlowServer {
public:
  // Held longer than two refresh periods of the screen, so that answers
  // come while it is up.
  static constexpr int kHoldMs = 2500;
  QString Saved(const char* name) const { return TempPath(QString::fromLatin1(name)); }
  witsml::SimServer& Server() { return *server; }

  // An export by time of the last hour's first ten minutes, saved as path
  // (without its extension); the dialog closes by itself after its boxes.
  void ExportByTime(const QString& path) {
    const QDateTime from = QDateTime::fromSecsSinceEpoch(kClock - 3600).toLocalTime();
    OnDialog<Tfrm_ExportTime>([this, path, from](Tfrm_ExportTime* d) {
      FillTenMinuteTimeExport(d, from);
      prompter.PushPath(path);
      d->btnOk->click();
    });
    main->TimeExport_menuItem()->trigger();
  }
  // A message; the window stays after a failure, with its text, and is
  // then cancelled.
  void SendMessage(QString* textAfter) {
    OnDialog<TFrmSendMessage>([textAfter](TFrmSendMessage* d) {
      d->txtMsg->setPlainText("Pump off");
      d->btnOk->click();
      *textAfter = d->isVisible() ? d->txtMsg->toPlainText() : QString();
      if (d->isVisible())
        d->btnCancel->click();
    });
    main->btnSend_Msg()->click();
  }
};

TEST_F(SendBoxes, EachBoxHeldOpenWhileTheScreenGoesOn) {
  ASSERT_TRUE(Open("DrillingOverview.xml"));
  Run();
  TMDIForm* screen = main->ActiveScreen();
  ASSERT_TRUE(screen && screen->PlayingFlag);
  QString messageLeft;
  const struct {
    const char* box;  // what the box says first
    int answer;
    std::function<void(SendBoxes&)> step;
    std::function<void(SendBoxes&)> check;
  } rows[] = {
      {"Communication Error.", platform::mbOK,
       [](SendBoxes& t) {
         t.Server().SetFault(witsml::RequestKind::ExportByTime, {witsml::FaultMode::ServerError, 0, 1});
         t.ExportByTime(t.Saved("failed"));
       },
       [](SendBoxes& t) { EXPECT_FALSE(QFile::exists(t.Saved("failed.csv"))) << "a failed export was saved"; }},
      {"replaced.csv already exists.", platform::mbYes,
       [](SendBoxes& t) {
         ASSERT_TRUE(testenv::WriteTextFile(t.Saved("replaced.csv"), "old"));
         t.ExportByTime(t.Saved("replaced"));
       },
       [](SendBoxes& t) {
         EXPECT_TRUE(testenv::ReadTextFile(t.Saved("replaced.csv")).startsWith("DateTime,ROPA"));
       }},
      {"Cannot save", platform::mbOK,
       [](SendBoxes& t) {
         // A file where the folder should be: the save fails.
         ASSERT_TRUE(testenv::WriteTextFile(t.Saved("a file"), "x"));
         t.ExportByTime(t.Saved("a file/export"));
       },
       [](SendBoxes& t) { EXPECT_FALSE(QFile::exists(t.Saved("a file/export.csv"))); }},
      {"Message not Sent...", platform::mbOK,
       [&messageLeft](SendBoxes& t) {
         t.Server().SetFault(witsml::RequestKind::SubmitMessage, {witsml::FaultMode::NotXml, 0, 1});
         t.SendMessage(&messageLeft);
       },
       [&messageLeft](SendBoxes&) { EXPECT_EQ(messageLeft, "Pump off") << "the text stays for another try"; }},
      {"Communication Error.", platform::mbOK,
       [&messageLeft](SendBoxes& t) {
         const MessageSubmitterFn real = t.main->Seams().MessageSubmitter;
         t.main->Seams().MessageSubmitter = [](const QString&, const QString&, const QString&,
                                               const QString&) -> MessageWorkFn {
           throw std::runtime_error("no worker");
         };
         t.SendMessage(&messageLeft);
         t.main->Seams().MessageSubmitter = real;
       },
       [&messageLeft](SendBoxes&) { EXPECT_EQ(messageLeft, "Pump off"); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.box);
    testenv::RowBound rowBound(row.box, kRowBoundMs);
    prompter.Clear();
    server->ClearFaults();
    // While the box is up: how many value requests the screen has had
    // answered when it came, and whether its timers ran.
    int valuesAtBox = -1, valuesAtClose = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const int open = prompter.OpenBoxes();
      if (open > 0 && valuesAtBox < 0)
        valuesAtBox = Seen(witsml::RequestKind::RealtimeValues);
      if (open > 0)
        valuesAtClose = Seen(witsml::RequestKind::RealtimeValues);
    });
    watch.start(20);
    prompter.PushAnswer(row.answer, kHoldMs);
    testenv::MainThreadProbe probe;
    row.step(*this);
    probe.Stop();
    watch.stop();
    if (HasFatalFailure())
      return;
    const QStringList told = prompter.MessageTexts();
    ASSERT_EQ(told.size(), 1) << told.join("|").toStdString();
    EXPECT_TRUE(told[0].startsWith(row.box)) << told[0].toStdString();
    EXPECT_GT(valuesAtClose, valuesAtBox) << "no real-time answer came while the box was up";
    EXPECT_LT(probe.WorstMs(), testenv::kAnsweredMs) << "the program stopped answering under the box";
    row.check(*this);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->ActiveScreen(), screen);
    EXPECT_TRUE(screen->PlayingFlag && screen->RealTimeTimer->isActive()) << "the screen stopped under the box";
  }
}

} // namespace
