// Real time from the screen window: Run starts the window's one thread, the
// controls follow the simulated well, Pause holds it, and the depth look-up
// runs apart from the window's own state.
#include "RealTimeRig.h"

#include <algorithm>

#include "platform/Thread.h"
#include "viewer/threads/RealTimeThread.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using witsml::FaultMode;
using witsml::RequestKind;

namespace {

class StartTest : public RealTimeTest {
protected:
  void SetUp() override {
    RealTimeTest::SetUp();
    StartServer();
    MapChannels();
  }
  // The value text of a channel at the server's clock.
  std::string ServerValue(const std::string& mnemonic) {
    TServerClient c(session);
    const QString fragment =
        reqtpl::FillTemplate(ReadFile_AsQString(ProgramFolder() + "/XMLRequests/RealTimeChannelRequest.txt"),
                             {reqtpl::Text("@mnemonic", QString::fromStdString(mnemonic))});
    const QString text = c.BuildRequest(
        "RealTimeRequest.txt",
        {reqtpl::Text("@wellID", kWell), reqtpl::Text("@wellboreID", kWellbore),
         reqtpl::Text("@realtimeID", "RT-1"), reqtpl::Fragment("@request", fragment),
         reqtpl::Text("@Token", session.Token())});
    pugi::xml_document doc;
    const std::string reply = server->Answer("/WMLS/Store", "driller", text.toStdString()).body;
    doc.load_string(reply.c_str());
    return doc.select_node("//channel/value").node().text().get();
  }
  // The window's real-time thread waits on the pause: no pass starts.
  static bool HeldOnPause(TMDIForm* w) {
    return w->RealTimeThread &&
           w->RealTimeThread->JobAs<TRealTimeThreadScreen>().Held() == RealTimeHold::Pause;
  }
  QString BoxValue(TMDIForm* w, const QString& name) {
    viewer::ScreenObject* o = Named(w, name);
    return o->DisplayControl->findChild<QLabel*>("prefix" + QString::number(o->id))->text();
  }
};

TEST_F(StartTest, RunFollowsTheWellLive) {
  TMDIForm* w = Build("window_builders.xml");
  w->PlayButtonRun(kWell, kWellbore);
  // Its tracks load their history first; real time follows.
  ASSERT_TRUE(WaitFor([&] { return w->PlayingFlag && w->RealTimeTimer->isActive() && !w->HistoryDownloadRunning(); }, 30000));
  EXPECT_TRUE(host.toolBarRunning);
  ASSERT_EQ(w->ThreadCount(), 1);
  ASSERT_TRUE(WaitFor([&] { return BoxValue(w, "vbShow0").toStdString() == ServerValue("WOBA"); }));
  auto* edit = qobject_cast<QLineEdit*>(Named(w, "txtStd")->DisplayControl);
  EXPECT_EQ(edit->text().toStdString(), ServerValue("ROPA"));

  // The request reached the server in the screen's order, the toolbar's
  // channels last.
  // The history requests of the tracks come first.
  const std::vector<witsml::Exchange> ex = server->Exchanges();
  const auto first = std::find_if(ex.begin(), ex.end(),
                                  [](const witsml::Exchange& e) { return e.values.count("request") > 0; });
  ASSERT_NE(first, ex.end());
  EXPECT_EQ(first->values.at("request"),
            "HKLA,WOBA,RPMA,ROPA,SPPA,TQA,TVA,HKLA,WOBA,RPMA,ROPA,ACTC,TIME,DVER,DMEA,DBTM");

  // Five minutes on, the controls show the new values.
  server->SetClock(kClock + 300);
  ASSERT_TRUE(WaitFor([&] { return BoxValue(w, "vbShow0").toStdString() == ServerValue("WOBA"); }));
  EXPECT_EQ(edit->text().toStdString(), ServerValue("ROPA"));
  w->FormDestroy();
  EXPECT_EQ(w->ThreadCount(), 0);
  EXPECT_EQ(ErrorLogBlocks(), 0) << ErrorLogText().toStdString();
}

TEST_F(StartTest, RunPauseRunKeepsOneThread) {
  // The data tables' exports have their server too: the history comes
  // whole, and Run after Pause only resumes.
  session.SetExportEndpointURL(QString::fromStdString(server->ExportUrl()));
  TMDIForm* w = Build("window_builders.xml");
  w->PlayButtonRun(kWell, kWellbore);
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  platform::TThread* first = w->RealTimeThread;
  ASSERT_TRUE(first);

  w->PauseButton();
  EXPECT_FALSE(w->RealTimeTimer->isActive());
  // A pass under way ends, and the thread then holds on the pause.
  ASSERT_TRUE(WaitFor([&] { return HeldOnPause(w); }));
  const int asked = Seen(RequestKind::RealtimeValues);
  EXPECT_TRUE(HeldOnPause(w));
  EXPECT_EQ(Seen(RequestKind::RealtimeValues), asked);

  w->PlayButtonRun(kWell, kWellbore);
  EXPECT_TRUE(w->RealTimeTimer->isActive());
  EXPECT_EQ(w->RealTimeThread, first);
  EXPECT_EQ(w->ThreadCount(), 1);
  ASSERT_TRUE(WaitFor([&] { return Seen(RequestKind::RealtimeValues) > asked; }));

  // A second start replaces the running thread.
  w->CreateRealTimeThread();
  EXPECT_EQ(w->ThreadCount(), 1);
  EXPECT_NE(w->RealTimeThread, nullptr);
}

TEST_F(StartTest, DepthLookUpLeavesThePausedWindowAlone) {
  TMDIForm* w = Build("window_builders.xml");
  w->PlayButtonRun(kWell, kWellbore);
  ASSERT_TRUE(WaitFor([&] { return w->Shared->RealTimeValues.Size() > 0; }));
  w->PauseButton();
  ASSERT_TRUE(WaitFor([&] { return HeldOnPause(w); }));
  server->ClearExchanges();

  viewer::ScreenObject depth;
  depth.standardvalue = "DEPHEMEAS";
  const double hole = std::stod(ServerValue("DMEA"));
  EXPECT_EQ(w->getLastDepth_ByStandardValue(&depth), static_cast<float>(static_cast<int>(hole)));
  EXPECT_TRUE(w->PauseFlag());
  EXPECT_EQ(w->ThreadCount(), 1);
  EXPECT_EQ(Seen(RequestKind::RealtimeValues), 1);
  EXPECT_EQ(Seen(RequestKind::LastMessages), 0);
  EXPECT_EQ(server->Exchanges().front().values.at("request"), "DMEA");
  EXPECT_EQ(depth.RealtimeMnemonic, "DMEA");

  // No answer, or a value without a mapped channel: 0.
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::EmptyBody, 0, 1});
  EXPECT_EQ(w->getLastDepth_ByStandardValue(&depth), 0.0f);
  depth.standardvalue = "NOSUCH";
  depth.RealtimeMnemonic.clear();
  server->ClearExchanges();
  EXPECT_EQ(w->getLastDepth_ByStandardValue(&depth), 0.0f);
  EXPECT_EQ(w->ThreadCount(), 1);
}

TEST_F(StartTest, ClosingTheWindowEndsTheDepthLookUp) {
  TMDIForm* w = Build("window_builders.xml");
  server->SetFault(RequestKind::RealtimeValues, {FaultMode::Delay, 60000});
  viewer::ScreenObject depth;
  depth.standardvalue = "DEPHEMEAS";
  QTimer::singleShot(300, w, [w] { w->FormDestroy(); });
  EXPECT_EQ(w->getLastDepth_ByStandardValue(&depth), 0.0f);
  EXPECT_EQ(w->ThreadCount(), 0);
  EXPECT_TRUE(w->StopFlag());
}

} // namespace
