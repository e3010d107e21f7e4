/*
 * Drives the main window through the choice of a well and a wellbore against a simulated server,
 * and checks the requests sent, the rows in the local mapping tables and the messages shown.
 * Picking a wellbore without a mapping starts up to two downloads, one for the logs and one for
 * real time, while the main window is disabled behind a loading window. The wait can end on the
 * first failure while the other download goes on, so tests that count rows after a fault let the
 * downloads finish first. Other tests feed reply text straight to the parsers.
 */
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/Prompter.h"
#include "support/MainWindowLogin.h"
#include "support/MainWindowRig.h"
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "tools/witsml-sim/SimWell.h"
#include "viewer/dialogs/AppTerminate.h"
#include "viewer/dialogs/Login.h"
#include "viewer/mainwindow/MainForm.h"
#include "viewer/sound/AlarmPlayer.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ThreadMapping.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlRecord>
#include <QToolButton>

#include <pugixml.hpp>

#include <atomic>
#include <memory>

namespace {
using witsml::FaultMode;
using witsml::RequestKind;

// Compared with the whole message shown, so it must match to the letter, including the space
// before the line break.
const char* kMappingError =
    "There's been a connection error while downloading the mapping values. \nPlease try again "
    "later.";

// Counts the loading windows shown and the times the main window was
// disabled.
class LoadingWatch : public QObject {
public:
  // Installed on the application, so it sees the events of its objects before they do. It returns
  // false to let each event go on to its receiver.
  bool eventFilter(QObject* o, QEvent* e) override {
    // Goes by the class name in the meta-object, so the loading window's own type is not needed
    // here.
    if (e->type() == QEvent::Show && o->inherits("TFrmLoading"))
      ++shown;
    // Enabling the window again sends the same event. Only the change to disabled is counted, so
    // one wait adds 1 and not 2.
    if (e->type() == QEvent::EnabledChange && o == MainForm && !MainForm->isEnabled())
      ++disabled;
    return false;
  }
  int shown = 0;
  int disabled = 0;
};

class WellChoiceTest : public MorwickTest {
protected:
  void SetUp() override {
    MorwickTest::SetUp();
    InstallProgramData();
    // Watching starts before the rig creates the window. Choose sets the counters back before the
    // part that matters.
    qApp->installEventFilter(&watch);
    testenv::MainWindowRig::Options o;
    o.startSim = true;
    o.sim.fixedClock = kNow;
    o.logInAs = QStringLiteral("driller");
    o.shown = false;
    rig.SetUp(ProgramFolder(), std::move(o));
    // An ASSERT in SetUp keeps the test body from running, so the tests can use both pointers
    // without checking them.
    ASSERT_TRUE(server && main);
    // Drops the requests made by the login, so that Count and Of see only what the test itself
    // causes.
    server->ClearExchanges();
    prompter.Clear();
  }
  void TearDown() override {
    rig.TearDown();
    qApp->removeEventFilter(&watch);
    MorwickTest::TearDown();
  }

  // The server records an exchange once it has answered, so a request that is still held back is
  // not in the count.
  int Count(RequestKind kind) const {
    int n = 0;
    for (const witsml::Exchange& e : server->Exchanges())
      n += e.kind == kind;
    return n;
  }
  std::vector<witsml::Exchange> Of(RequestKind kind) const {
    std::vector<witsml::Exchange> out;
    for (const witsml::Exchange& e : server->Exchanges())
      if (e.kind == kind)
        out.push_back(e);
    return out;
  }
  // Returns -1 when the query gives no row, which cannot be mistaken for an empty table. The table
  // name goes into the text because SQL cannot bind it; the two ids are bound.
  static int Rows(const char* table, const QString& well = "W-001",
                  const QString& wellbore = "WB-001-1") {
    auto r = localdb::SelectFirst(
        QStringLiteral("SELECT count(*) FROM %1 WHERE WitsmlWellID = ? AND WitsmlWellboreID = ?")
            .arg(table),
        {well, wellbore});
    return r ? r->value(0).toInt() : -1;
  }
  // Counts across all wellbores, so it also shows rows saved under an id that Rows would not ask
  // for.
  static int AllRows(const char* table) {
    auto r = localdb::SelectFirst(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return r ? r->value(0).toInt() : -1;
  }
  // Opens the well list, picks the well and then the wellbore, as a user.
  void Choose(int well, int wellbore) {
    main->txtWellDropDown();
    // A failed ASSERT leaves only this function, not the test that called it; the same goes for
    // the one on the wellbore.
    ASSERT_GT(main->txtWell()->count(), well);
    // Setting the index from code does not ask for wellbores by itself, so the handler is called
    // afterwards. Tests that count find exactly one request for the pair.
    main->txtWell()->setCurrentIndex(well);
    main->txtWellChange();
    ASSERT_GT(main->txtWellbore()->count(), wellbore);
    main->txtWellbore()->setCurrentIndex(wellbore);
    // The list requests wait with a loading window of their own; the
    // counts below are the mapping wait's.
    watch.shown = 0;
    watch.disabled = 0;
    // Returns when the mapping wait is over, which after a failure can be before both downloads
    // have ended.
    main->txtWellboreChange();
  }
  // Lets downloads that outlived their wait run to their end.
  void WaitForDownloads() {
    QElapsedTimer t;
    t.start();
    // Keeps the main thread's events moving while the downloads end. The 20 second limit turns a
    // stuck thread into a failed check instead of an endless loop.
    while (main->MappingThreadsRunning() > 0 && t.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(main->MappingThreadsRunning(), 0);
  }

  static constexpr int64_t kNow = 1765800000;  // 2025-12-15 12:00:00 UTC
  LoadingWatch watch;
  testenv::MainWindowRig rig;
  // References into the rig, so they must be declared after it: members are initialised in the
  // order of declaration. Through main a test can destroy the window itself with main.reset().
  platform::ScriptedPrompter& prompter = rig.prompter;
  std::unique_ptr<TMainForm>& main = rig.main;
  std::unique_ptr<witsml::SimServer>& server = rig.server;
};

QStringList Items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i)
    out << box->itemText(i);
  return out;
}
} // namespace

TEST_F(WellChoiceTest, WellsAreFetchedOncePerListAndWellboresPerPick) {
  main->txtWellDropDown();
  EXPECT_EQ(Items(main->txtWell()), (QStringList{"Brenna A-1", "Halden B-2"}));
  ASSERT_EQ(main->WellList().size(), 2u);
  // The index of the last record and not the number of records: two wells give 1, and an empty
  // list gives -1.
  EXPECT_EQ(main->WellLastIndex(), 1);
  EXPECT_EQ(main->WellList()[1].uid, "W-002");
  EXPECT_EQ(main->WellList()[1].country, "United Kingdom");
  EXPECT_EQ(main->WellList()[1].field, "Halden");
  EXPECT_EQ(main->txtWell()->currentText(), "") << "no well is chosen until the user picks";
  main->txtWellDropDown();
  EXPECT_EQ(Count(RequestKind::Wells), 1) << "a filled list is shown without a new request";
  EXPECT_EQ(main->txtWell()->count(), 2);

  // Switched on by hand so that the check below can see the pick of a well switch it off.
  main->btnSearch()->setEnabled(true);
  main->txtWell()->setCurrentIndex(0);
  main->txtWellChange();
  EXPECT_EQ(Items(main->txtWellbore()), (QStringList{"A-1 Main Bore", "A-1 Sidetrack 1"}));
  EXPECT_EQ(main->WellboreLastIndex(), 1);
  EXPECT_EQ(main->WellboreList()[1].uidWell, "W-001");
  EXPECT_FALSE(main->btnSearch()->isEnabled());
  EXPECT_EQ(main->txtWellbore()->currentText(), "");
  main->txtWellboreChange();  // nothing picked: nothing happens
  EXPECT_TRUE(main->SelectedWellboreID().isEmpty());
  // Neither download began: these two are the first requests of the log and the real-time mapping.
  EXPECT_EQ(Count(RequestKind::WellLogs) + Count(RequestKind::RealtimeObjects), 0);
  EXPECT_FALSE(main->btnSend_Msg()->isEnabled());
  auto asked = Of(RequestKind::Wellbores);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].values["wellID"], "W-001");
  // Another pick replaces the list.
  main->txtWell()->setCurrentIndex(1);
  main->txtWellChange();
  EXPECT_EQ(Items(main->txtWellbore()), QStringList{"B-2 Main Bore"});
  EXPECT_EQ(main->WellboreLastIndex(), 0);

  // Refresh asks again and lists each well once.
  main->btnRefreshWellboreClick();
  // One request from the first drop-down and one from the refresh. The second drop-down added
  // none.
  EXPECT_EQ(Count(RequestKind::Wells), 2);
  EXPECT_EQ(Items(main->txtWell()), (QStringList{"Brenna A-1", "Halden B-2"}));
  EXPECT_EQ(main->WellLastIndex(), 1);
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}

TEST_F(WellChoiceTest, AWellNotInTheListAsksForAllWellbores) {
  // The item has no id attached and no record in WellList, so no id can be found for it either
  // way.
  main->txtWell()->addItem("Nowhere");  // put in by name only
  main->txtWell()->setCurrentIndex(0);
  main->txtWellChange();
  EXPECT_EQ(Count(RequestKind::Wellbores), 0);
  EXPECT_EQ(Count(RequestKind::AllWellbores), 1);
  // The two wellbores of the first well and the one of the second, together in one list.
  EXPECT_EQ(main->txtWellbore()->count(), 3);
}

TEST_F(WellChoiceTest, WellsOfTheSameNameSelectTheOnePicked) {
  pugi::xml_document same;
  ASSERT_TRUE(same.load_string("<wells><well uid='W-001'><name>Same</name></well>"
                               "<well uid='W-002'><name>Same</name></well></wells>"));
  // Fills the records without a request. The drop-down then finds a list to show, which is why no
  // request for wells is counted below.
  main->ParseWells(same.document_element());
  ASSERT_EQ(main->WellLastIndex(), 1);
  main->txtWellDropDown();
  EXPECT_EQ(Count(RequestKind::Wells), 0);
  // A lookup by name stops at the first match, W-001. The pick of the second item must still ask
  // for W-002, so the handler has to go by the item's own id.
  EXPECT_EQ(main->GetWellID("Same"), "W-001");
  main->txtWell()->setCurrentIndex(1);
  main->txtWellChange();
  auto asked = Of(RequestKind::Wellbores);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].values["wellID"], "W-002");

  // Two wellbores of one name: the picked item's own ids are taken.
  main->txtWellbore()->clear();
  // The box and the records behind it are separate and have to be emptied separately.
  main->ClearWellbores();
  pugi::xml_document twins;
  ASSERT_TRUE(twins.load_string("<wellbores><wellbore uid='WB-001-1' uidWell='W-001'><name>Twin</name>"
                                "</wellbore><wellbore uid='WB-002-1' uidWell='W-002'><name>Twin"
                                "</name></wellbore></wellbores>"));
  main->ParseWellbores(twins.document_element());
  // Attaches the wellbore's id first and the well's id second, the order in which the handler
  // reads them back.
  for (const auto& b : main->WellboreList())
    main->txtWellbore()->addItem(b.name, QStringList{b.uid, b.uidWell});
  main->txtWellbore()->setCurrentIndex(1);
  main->txtWellboreChange();
  EXPECT_EQ(main->SelectedWellID(), "W-002");
  EXPECT_EQ(main->SelectedWellboreID(), "WB-002-1");
  // An item put in by name only goes by the first record of that name.
  main->txtWellbore()->addItem("Twin");
  main->txtWellbore()->setCurrentIndex(2);
  main->txtWellboreChange();
  EXPECT_EQ(main->SelectedWellID(), "W-001");
  EXPECT_EQ(main->SelectedWellboreID(), "WB-001-1");
}

TEST_F(WellChoiceTest, ReplyParsersMatchElementAndParentExactly) {
  // The second well of the first row stays in the list with an empty name, because its name
  // element is not a direct child. In the third row neither the prefixed w:well nor the
  // capitalised Well is a match, so the list is empty.
  const struct {
    const char* xml;
    QStringList names;
  } wells[] = {
      {"<wells><well uid='a'><name>A</name></well><well uid='b'><x><name>no</name></x></well></wells>",
       {"A", ""}},
      {"<r><deep><wells><well uid='c'><name>C</name><country>N</country></well></wells></deep></r>",
       {"C"}},
      {"<wells><w:well uid='p'><name>P</name></w:well><Well uid='q'/></wells>", {}},
      {"<well uid='root'><name>R</name></well>", {}},  // the document element is never matched
  };
  for (const auto& c : wells) {
    // Empties the list left by the previous row, so the names compared come from this document
    // alone.
    main->ClearWells();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    main->ParseWells(doc.document_element());
    QStringList names;
    for (const auto& w : main->WellList())
      names << w.name;
    EXPECT_EQ(names, c.names) << c.xml;
    // Holds for the empty lists too: 0 records give -1.
    EXPECT_EQ(main->WellLastIndex(), static_cast<int>(main->WellList().size()) - 1);
  }
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      "<wellbores><wellbore uid='b1' uidWell='w1'><nameWell>W</nameWell><name>B</name></wellbore>"
      "<wellbore uid='b2'/></wellbores>"));
  main->ParseWellbores(doc.document_element());
  ASSERT_EQ(main->WellboreList().size(), 2u);
  EXPECT_EQ(main->WellboreList()[0].name, "B");
  EXPECT_EQ(main->WellboreList()[0].uidWell, "w1");
  // A missing attribute reads as empty text and does not drop the record.
  EXPECT_EQ(main->WellboreList()[1].uidWell, "");

  // A deeply nested reply must not exhaust the stack.
  std::string deep;
  for (int i = 0; i < 200000; ++i)
    deep += "<a>";
  // The only record sits below 200,000 elements, so finding it shows that the walk goes all the
  // way down.
  deep += "<well uid='z'><name>Z</name></well>";
  for (int i = 0; i < 200000; ++i)
    deep += "</a>";
  pugi::xml_document big;
  ASSERT_TRUE(big.load_buffer(deep.data(), deep.size()));
  main->ClearWells();
  main->ParseWells(big.document_element());
  ASSERT_EQ(main->WellList().size(), 1u);
  EXPECT_EQ(main->WellList()[0].name, "Z");
}

TEST_F(WellChoiceTest, LoaderFailuresKeepTheListsAndReportAsEachHandlerShould) {
  // Only a reply that is not XML is written to the error log. The other failures leave the list
  // empty without an entry.
  const struct {
    FaultMode fault;
    int errorBlocks;
  } cases[] = {
      {FaultMode::Unauthorized, 0},
      {FaultMode::ServerError, 0},
      {FaultMode::EmptyBody, 0},
      {FaultMode::CloseWithoutReply, 0},
      {FaultMode::NotXml, 1},
  };
  for (const auto& c : cases) {
    // The log grows from row to row, so only the difference is compared.
    const int before = ErrorLogBlocks();
    main->SetTokenStatus("");
    server->SetFault(RequestKind::Wells, {c.fault, 0, 1});
    // Sends a request in every row only because the failed row before it left the list empty; a
    // filled list would be shown as it is.
    main->txtWellDropDown();
    // A refused token is marked for every later request; no other status
    // is read as a list.
    EXPECT_EQ(main->TokenStatus(), c.fault == FaultMode::Unauthorized ? "401" : "")
        << witsml::FaultModeName(c.fault);
    EXPECT_EQ(main->txtWell()->count(), 0) << witsml::FaultModeName(c.fault);
    EXPECT_TRUE(main->WellList().empty());
    EXPECT_TRUE(prompter.MessageTexts().isEmpty()) << "the drop-down shows no box";
    EXPECT_EQ(ErrorLogBlocks() - before, c.errorBlocks) << witsml::FaultModeName(c.fault);
  }
  // The entry written for the drop-down carries this name.
  EXPECT_TRUE(ErrorLogText().contains("TMainForm::txtWellEnter"));

  server->SetFault(RequestKind::Wells, {FaultMode::NotXml, 0, 1});
  // Unlike the drop-down, the refresh also shows a message box for the same failure.
  main->btnRefreshWellboreClick();
  EXPECT_TRUE(ErrorLogText().contains("btnRefreshWellboreClick"));
  ASSERT_EQ(prompter.MessageTexts().size(), 1);
  EXPECT_TRUE(prompter.MessageTexts()[0].startsWith("Communication Error."));

  prompter.Clear();
  // No well was ever loaded here, so the item is put in by hand with its id. The stale wellbore
  // shows that the old list is emptied even when the new one cannot be read.
  main->txtWell()->addItem("Brenna A-1", "W-001");
  main->txtWellbore()->addItem("stale");
  server->SetFault(RequestKind::Wellbores, {FaultMode::NotXml, 0, 1});
  main->txtWell()->setCurrentIndex(0);
  main->txtWellChange();
  EXPECT_EQ(main->txtWellbore()->count(), 0);
  EXPECT_TRUE(ErrorLogText().contains("txtWellChange"));
  EXPECT_EQ(prompter.MessageTexts().size(), 1) << "txtWellChange reports like its siblings";
}

TEST_F(WellChoiceTest, ServerValuesAreEscapedInTheNextRequest) {
  // Each of these characters has a meaning in XML, and put in raw they would break the request.
  // The server must read back exactly the text given here.
  main->Load_Wellbores("A&<\"B\">");
  auto asked = Of(RequestKind::Wellbores);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].status, 200) << "the request must stay well-formed";
  EXPECT_EQ(asked[0].values["wellID"], "A&<\"B\">");

  // The jobs are used as plain objects on this thread; nothing is started. Request 2 asks for log
  // headers and request 4 for channel definitions.
  TThreadMapping t(main->session(), "W-001", "WB-001-1");
  EXPECT_TRUE(t.SendRequest(2, "W&1", "<wb>", "L'1\"", ""));
  TRealThreadMapping r(main->session(), "W-001", "WB-001-1");
  EXPECT_TRUE(r.SendRequest(4, "W&1", "<wb>", "R&T", "H<1", "G>1"));
  for (RequestKind k : {RequestKind::LogHeaders, RequestKind::ChannelDefinitions}) {
    auto e = Of(k);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].status, 200) << witsml::RequestKindName(k);
    EXPECT_EQ(e[0].values["wellID"], "W&1");
    EXPECT_EQ(e[0].values["wellboreID"], "<wb>");
  }
}

TEST_F(WellChoiceTest, ChoosingAWellboreDownloadsAndSavesItsMapping) {
  main->btnSend_Msg()->setEnabled(false);
  Choose(0, 0);
  EXPECT_EQ(main->SelectedWellID(), "W-001");
  EXPECT_EQ(main->SelectedWellboreID(), "WB-001-1");
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  // One loading window and one disabling for both downloads together, not one for each.
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(watch.disabled, 1);
  EXPECT_TRUE(main->isEnabled());
  EXPECT_EQ(main->LoadingForm(), nullptr);
  // A chosen wellbore can be exported and written to.
  EXPECT_TRUE(main->btnSend_Msg()->isEnabled());
  EXPECT_TRUE(main->btnExportTo()->isEnabled());
  EXPECT_EQ(main->MappingThreadsRunning(), 0);
  // Log: one list, two headers, two curve lists; real time: one object, one
  // header, one group list, two channel lists.
  EXPECT_EQ(Count(RequestKind::WellLogs), 1);
  EXPECT_EQ(Count(RequestKind::LogHeaders), 2);
  EXPECT_EQ(Count(RequestKind::LogCurveInfo), 2);
  EXPECT_EQ(Count(RequestKind::RealtimeObjects), 1);
  EXPECT_EQ(Count(RequestKind::RealtimeHeaders), 1);
  EXPECT_EQ(Count(RequestKind::GroupDefinitions), 1);
  EXPECT_EQ(Count(RequestKind::ChannelDefinitions), 2);

  // The simulated well uses the same channels for its time log and for real time, so both tables
  // get this many rows. The depth log has a curve list of its own.
  const int channels = static_cast<int>(witsml::RealtimeChannels().size());
  EXPECT_EQ(Rows("WitsmlWellLogDepthMapping"), static_cast<int>(witsml::DepthCurves().size()));
  EXPECT_EQ(Rows("WitsmlWellLogTimeMapping"), channels);
  EXPECT_EQ(Rows("WitsmlRealtimeMapping"), channels);
  EXPECT_EQ(AllRows("WitsmlRealtimeMapping"), channels) << "only the chosen wellbore is mapped";

  // What the history download and the real-time start will look up.
  auto hkla = localdb::FindLogMapping(localdb::LogIndex::Time, "W-001", "WB-001-1", "HKLA");
  ASSERT_TRUE(hkla);
  EXPECT_EQ(hkla->WitsmlWellLogID, "LOG-TIME");
  EXPECT_EQ(hkla->WitsmlLogHeaderID, "LH-TIME");
  EXPECT_FALSE(hkla->WellLogMnemonic.isEmpty());
  // A time log's start is a time in UTC, while the depth log's start below is a plain number.
  EXPECT_TRUE(hkla->StartIndex.endsWith("Z")) << hkla->StartIndex.toStdString();
  auto first = localdb::FirstLogMapping(localdb::LogIndex::Depth, "W-001", "WB-001-1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->StartIndex, "450.00");
  EXPECT_EQ(first->WitsmlWellLogID, "LOG-DEPTH");
  // MnemonicID: the ID of the standard value named by VxStandard, or none.
  auto bad = localdb::SelectFirst(
      "SELECT count(*) FROM WitsmlWellLogDepthMapping m LEFT JOIN StandardValues s "
      "ON s.StandardValue = m.StandardValueID WHERE m.MnemonicID IS NOT s.ID");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->value(0).toInt(), 0);
  auto rt = localdb::FindRealtimeMapping("W-001", "WB-001-1", "HKLA");
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->RealtimeUID, "RT-1");
  EXPECT_EQ(rt->RealtimeHeaderUID, "RTH-1");
  EXPECT_EQ(rt->RealtimeID, "1");
  EXPECT_EQ(rt->Unit, "kN");
  EXPECT_EQ(rt->Type, "double");
  auto gas = localdb::FindRealtimeMapping("W-001", "WB-001-1", "GASA");
  ASSERT_TRUE(gas);
  EXPECT_EQ(gas->RealtimeID, "2");
  EXPECT_EQ(gas->Unit, "%");

  // Mapped already: no thread, no loading window, no request.
  server->ClearExchanges();
  // Called directly and not through Choose, which would set the watch counters back to 0. They
  // must still stand at 1 from the first pick.
  main->txtWellboreChange();
  EXPECT_TRUE(server->Exchanges().empty());
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(watch.disabled, 1);
  EXPECT_TRUE(main->isEnabled());
  EXPECT_EQ(Rows("WitsmlRealtimeMapping"), channels);
}

TEST_F(WellChoiceTest, ScreenWindowsDecideRunAndSearch) {
  Choose(0, 0);  // maps the wellbore, so the picks below start nothing
  // No screen window: Run and Search are left alone.
  main->btnSearch()->setEnabled(true);
  main->txtWellboreChange();
  EXPECT_FALSE(main->btnRun()->isEnabled());
  EXPECT_TRUE(main->btnSearch()->isEnabled());

  // A window whose content has no track control. It is enough for Run but not for Search.
  auto* plain = main->MDIArea()->addSubWindow(new QWidget);
  plain->show();
  main->MDIArea()->setActiveSubWindow(plain);
  // Switched on by hand so that the handler can be seen to switch it off.
  main->btnPrint()->setEnabled(true);
  main->txtWellboreChange();
  EXPECT_TRUE(main->btnRun()->isEnabled());
  EXPECT_FALSE(main->btnSearch()->isEnabled()) << "a screen without tracks cannot be searched";
  EXPECT_FALSE(main->btnPrint()->isEnabled());

  auto* screen = new QWidget;
  // No pointer is kept because the parent widget owns the control. Its presence in the window is
  // what makes Search available.
  new TGraphicControl2(screen);
  auto* tracks = main->MDIArea()->addSubWindow(screen);
  tracks->show();
  main->MDIArea()->setActiveSubWindow(tracks);
  main->txtWellboreChange();
  EXPECT_TRUE(main->btnSearch()->isEnabled());
}

TEST_F(WellChoiceTest, OnlyTheMissingMappingIsDownloaded) {
  // One time row is enough for the log mapping to count as present, even though the depth table
  // has none for this wellbore.
  localdb::InsertLogMapping(localdb::LogIndex::Time, {"W-002", "WB-002-1", "L", "H", "M",
                                                      std::nullopt, "HKLA", "x"});
  Choose(1, 0);
  EXPECT_EQ(Count(RequestKind::WellLogs), 0);
  EXPECT_EQ(Count(RequestKind::RealtimeObjects), 1);
  EXPECT_GT(Rows("WitsmlRealtimeMapping", "W-002", "WB-002-1"), 0);
  // Still just the row put in above, so the log mapping was neither replaced nor added to.
  EXPECT_EQ(Rows("WitsmlWellLogTimeMapping", "W-002", "WB-002-1"), 1);
  EXPECT_EQ(watch.shown, 1);
}

TEST_F(WellChoiceTest, OneThreadFailingWhileTheOtherRuns) {
  // Fails one request only, so the log download started by the second pick gets through.
  server->SetFault(RequestKind::LogHeaders, {FaultMode::ServerError, 0, 1});
  // Holds the real-time download back for 1.5 seconds, long enough to be running still when the
  // log download has failed.
  server->SetFault(RequestKind::RealtimeObjects, {FaultMode::Delay, 1500, 1});
  Choose(0, 0);
  // The wait ended on the failure while the real-time download still runs.
  EXPECT_EQ(prompter.MessageTexts(), QStringList{kMappingError});
  ASSERT_EQ(prompter.Records().size(), 1u);
  EXPECT_EQ(prompter.Records()[0].caption, "Morwick");
  EXPECT_EQ(prompter.Records()[0].icon, platform::MsgIcon::Error);
  EXPECT_TRUE(main->isEnabled());
  EXPECT_EQ(main->LoadingForm(), nullptr);
  // The log thread has ended, and the real-time thread is still held in its first request.
  EXPECT_EQ(main->MappingThreadsRunning(), 1);
  EXPECT_EQ(Count(RequestKind::LogCurveInfo), 0) << "no curve request after a failed header";

  // Picking the wellbore again waits for the running download instead of
  // starting a second one, and asks for the log mapping again.
  prompter.Clear();
  main->txtWellboreChange();
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  WaitForDownloads();
  EXPECT_EQ(Count(RequestKind::RealtimeObjects), 1);
  // One list request from the failed download and one from the second pick. Real time stays at 1
  // because its first download was still running and was waited for.
  EXPECT_EQ(Count(RequestKind::WellLogs), 2);
  const int channels = static_cast<int>(witsml::RealtimeChannels().size());
  EXPECT_EQ(Rows("WitsmlRealtimeMapping"), channels);
  EXPECT_EQ(Rows("WitsmlWellLogTimeMapping"), channels);
}

TEST_F(WellChoiceTest, AFailedWaitLeavesTheOtherThreadToFinishOnItsOwn) {
  // Refuses the very first request of the log download, so it has nothing to save.
  server->SetFault(RequestKind::WellLogs, {FaultMode::Unauthorized, 0, 1});
  server->SetFault(RequestKind::RealtimeHeaders, {FaultMode::Delay, 800, 1});
  Choose(0, 0);
  EXPECT_EQ(prompter.MessageTexts(), QStringList{kMappingError});
  // Marked by the worker's client in the session and visible here through the main window.
  EXPECT_EQ(main->TokenStatus(), "401");
  WaitForDownloads();
  EXPECT_EQ(prompter.MessageTexts().size(), 1) << "the later end shows nothing";
  EXPECT_EQ(Rows("WitsmlWellLogDepthMapping") + Rows("WitsmlWellLogTimeMapping"), 0);
  // The real-time download saved its rows although the wait had ended and the token had been
  // marked as refused meanwhile.
  EXPECT_GT(Rows("WitsmlRealtimeMapping"), 0);
}

TEST_F(WellChoiceTest, ADownloadStillRunningWhenTheWindowGoesIsStoppedAndJoined) {
  server->SetFault(RequestKind::LogHeaders, {FaultMode::ServerError, 0, 1});
  // Keeps the real-time thread inside its second request while the window is destroyed.
  server->SetFault(RequestKind::RealtimeHeaders, {FaultMode::Delay, 600, 1});
  Choose(0, 0);
  ASSERT_EQ(main->MappingThreadsRunning(), 1);
  // Must not return before the thread has ended. A thread still running would go on to the group
  // request or save rows, and the counts below would depend on timing.
  main.reset();
  // Stopped between requests: nothing saved, no channel request sent.
  EXPECT_EQ(Count(RequestKind::GroupDefinitions), 0);
  EXPECT_EQ(AllRows("WitsmlRealtimeMapping"), 0);
}

TEST_F(WellChoiceTest, RequestFailuresWriteNothingAndSetTheFailedFlag) {
  // An empty reply is no failure: nothing is reported, yet no rows are saved. Stray FF bytes are
  // cleaned out, so that row expects a full mapping. The download that is not hit always
  // completes.
  const struct {
    RequestKind kind;
    FaultMode fault;
    bool failed;
    int logRows, rtRows;  // -1: a full mapping
  } cases[] = {
      {RequestKind::WellLogs, FaultMode::ServerError, true, 0, -1},
      {RequestKind::LogHeaders, FaultMode::Unauthorized, true, 0, -1},
      {RequestKind::LogCurveInfo, FaultMode::NotXml, true, 0, -1},
      {RequestKind::LogCurveInfo, FaultMode::CloseWithoutReply, true, 0, -1},
      {RequestKind::WellLogs, FaultMode::EmptyBody, false, 0, -1},
      {RequestKind::LogCurveInfo, FaultMode::FFBytes, false, -1, -1},
      {RequestKind::RealtimeObjects, FaultMode::Unauthorized, true, -1, 0},
      {RequestKind::GroupDefinitions, FaultMode::ServerError, true, -1, 0},
      {RequestKind::ChannelDefinitions, FaultMode::NotXml, true, -1, 0},
      {RequestKind::ChannelDefinitions, FaultMode::EmptyBody, false, -1, 0},
  };
  const int channels = static_cast<int>(witsml::RealtimeChannels().size());
  // The log rows of both tables together, the time curves plus the depth curves, since the check
  // below adds the two tables up.
  const int curves = channels + static_cast<int>(witsml::DepthCurves().size());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(witsml::RequestKindName(c.kind)) + " " + witsml::FaultModeName(c.fault));
    // A wellbore that is already mapped starts no download, so rows left by the previous case
    // would keep this one from testing anything.
    localdb::Execute("DELETE FROM WitsmlWellLogDepthMapping");
    localdb::Execute("DELETE FROM WitsmlWellLogTimeMapping");
    localdb::Execute("DELETE FROM WitsmlRealtimeMapping");
    main->SetTokenStatus("");
    prompter.Clear();
    server->ClearFaults();
    server->ClearExchanges();
    // Every pick of the same kind fails, so the threads' order does not matter.
    server->SetFault(c.kind, {c.fault, 0, -1});
    Choose(0, 0);
    // The failure ends the wait early, and the other download's full row count can only be checked
    // once it has saved.
    WaitForDownloads();
    // One message at most, however many of the requests failed.
    EXPECT_EQ(prompter.MessageTexts().size(), c.failed ? 1 : 0);
    EXPECT_EQ(Rows("WitsmlWellLogDepthMapping") + Rows("WitsmlWellLogTimeMapping"),
              c.logRows < 0 ? curves : c.logRows);
    EXPECT_EQ(Rows("WitsmlRealtimeMapping"), c.rtRows < 0 ? channels : c.rtRows);
    EXPECT_EQ(main->TokenStatus(), c.fault == FaultMode::Unauthorized ? "401" : "");
    // Without a list of logs there is no header to ask for.
    if (c.kind == RequestKind::WellLogs && c.fault == FaultMode::EmptyBody) {
      EXPECT_EQ(Count(RequestKind::LogHeaders), 0);
    }
  }
}

TEST_F(WellChoiceTest, AFailureInTheMiddleOfASaveLeavesNoRows) {
  // The fourth time row and the fourth channel row cannot be written.
  for (const char* table : {"WitsmlWellLogTimeMapping", "WitsmlRealtimeMapping"})
    localdb::Execute(QStringLiteral("CREATE TRIGGER stop_%1 BEFORE INSERT ON %1 WHEN "
                                    "(SELECT count(*) FROM %1) >= 3 BEGIN "
                                    "SELECT RAISE(ABORT, 'disk is full'); END")
                         .arg(table));
  Choose(0, 0);
  WaitForDownloads();
  // Both downloads fail to save, yet the user gets a single message.
  EXPECT_EQ(prompter.MessageTexts(), QStringList{kMappingError});
  // The depth rows were inserted without an error and still have to go when the fourth time row
  // fails, so both log tables are saved together or not at all.
  EXPECT_EQ(AllRows("WitsmlWellLogDepthMapping"), 0) << "the depth rows went in before";
  EXPECT_EQ(AllRows("WitsmlWellLogTimeMapping"), 0);
  EXPECT_EQ(AllRows("WitsmlRealtimeMapping"), 0);
  const QString log = ErrorLogText();
  // The two jobs spell their save methods differently, and the comparison minds letter case, so
  // these two checks stand for one log entry from each job.
  EXPECT_TRUE(log.contains("SaveData")) << log.toStdString();
  EXPECT_TRUE(log.contains("saveData"));
  EXPECT_TRUE(log.contains("disk is full"));

  // Nothing half-saved stands in the way: the next pick downloads again.
  localdb::Execute("DROP TRIGGER stop_WitsmlWellLogTimeMapping");
  localdb::Execute("DROP TRIGGER stop_WitsmlRealtimeMapping");
  prompter.Clear();
  // The wellbore is still the selected one, so calling the handler is enough. It finds no rows and
  // starts both downloads again.
  main->txtWellboreChange();
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
  EXPECT_EQ(Rows("WitsmlRealtimeMapping"), static_cast<int>(witsml::RealtimeChannels().size()));
  // More than the three rows the trigger allowed, so the save got past the point where it failed
  // before.
  EXPECT_GT(Rows("WitsmlWellLogTimeMapping"), 3);
}

// ---- The walkers of the mapping replies, without a server -----------------

TEST_F(WellChoiceTest, LogReplyContextsCarryOverAndOddIndexTypesAreSkipped) {
  TThreadMapping t(main->session(), "W", "B");
  t.ParseReply(2,
               "<wellLogs><wellLog uidWell='w' uidWellbore='b'><uidLog>L1</uidLog>"
               "<logHeader uid='H1'><indexType>depth</indexType></logHeader></wellLog>"
               "<wellLog uidWell='w' uidWellbore='b'><uidLog>L2</uidLog>"
               "<logHeader uid='H2'><indexType>Depth</indexType><x><startIndex>9</startIndex></x>"
               "</logHeader></wellLog></wellLogs>");
  // Both headers are kept, although the index types are spelled in different letter case.
  ASSERT_EQ(t.LogHeaderList.size(), 2u);
  EXPECT_EQ(t.LogHeaderList[1]->uidLog, "L2");
  EXPECT_EQ(t.LogHeaderList[1]->uidWell, "w");
  EXPECT_EQ(t.LogHeaderList[1]->startIndex, "") << "a field below another element is ignored";
  // Curves met before any header take the uids of the earlier reply.
  t.ParseReply(3, "<wellLogs><wellLog uidWell='w' uidWellbore='b'><uidLog>L2</uidLog>"
                  "<logHeader uid='H2'><logCurveInfo><mnemonic>M1</mnemonic></logCurveInfo>"
                  "</logHeader></wellLog></wellLogs>");
  t.ParseReply(3, "<x><logCurveInfo><mnemonic>M2</mnemonic><VxStandard>hkla</VxStandard>"
                  "</logCurveInfo></x>");
  // M1 came inside its own header. M2 came in a reply with neither log nor header and has the uids
  // L2 and H2 left from the reply before, so the context lives in the job and not in a single
  // call.
  ASSERT_EQ(t.DepthCurveList.size(), 2u);
  EXPECT_EQ(t.LastDepthCurveIndex, 1);
  EXPECT_EQ(t.DepthCurveList[1]->uidLogHeader, "H2");
  EXPECT_EQ(t.DepthCurveList[1]->uidLog, "L2");
  EXPECT_TRUE(t.TimeCurveList.empty());
  EXPECT_THROW(t.ParseReply(1, "not xml"), EXmlReplyError);

  // "hkla" is no standard value (letter case counts): a row without MnemonicID.
  ASSERT_TRUE(t.SaveData());
  // Ordering by rowid gives the rows in the order they were saved, so rows[1] is M2.
  auto rows = localdb::Select("SELECT WellLogMnemonic, MnemonicID, StandardValueID FROM "
                              "WitsmlWellLogDepthMapping ORDER BY rowid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].isNull("MnemonicID"));
  EXPECT_EQ(rows[1].value("StandardValueID").toString(), "hkla");
}

TEST_F(WellChoiceTest, ChannelRepliesTakeTheEnclosingValuesAsTheyStand) {
  TRealThreadMapping t(main->session(), "W", "B");
  t.ParseReply(1, "<realtime uidWell='w' uid='r'><dTim>x</dTim></realtime>");
  EXPECT_TRUE(t.RealtimeList.empty()) << "the document element is never matched";
  t.ParseReply(4,
               "<realtimes><realtime uidWell='w' uidWellbore='b' uid='RT'>"
               "<realtimeHeader uid='RH'><groupDefinition uid='G1'><id>1</id>"
               "<channelDefinition><mnemonic>A</mnemonic><unit>kN</unit>"
               "<VxStandard>HKLA</VxStandard></channelDefinition></groupDefinition>"
               "<groupDefinition uid='G2'><channelDefinition><mnemonic>B</mnemonic>"
               "</channelDefinition><id>2</id></groupDefinition>"
               "</realtimeHeader></realtime></realtimes>");
  ASSERT_EQ(t.ChannelList.size(), 2u);
  // The group's id is taken as it stands when a channel is met. A follows the id element and gets
  // 1. B comes before its group's id of 2 and so still has the 1 of the group before.
  EXPECT_EQ(t.ChannelList[0]->groupId, "1");
  EXPECT_EQ(t.ChannelList[0]->uidRealtime, "RT");
  EXPECT_EQ(t.ChannelList[1]->groupId, "1") << "the id came after the group's channels";
  // The uid is an attribute and known as soon as the group opens, so it is right even where the id
  // is not yet read.
  EXPECT_EQ(t.ChannelList[1]->uidGroupDefinition, "G2");
  EXPECT_EQ(t.ChannelList[1]->VxStandard, "");
  ASSERT_TRUE(t.saveData());
  auto rows = localdb::Select("SELECT RealtimeMnemonic, StandardValueID, Unit FROM "
                              "WitsmlRealtimeMapping ORDER BY rowid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].value("Unit").toString(), "kN");
  EXPECT_EQ(rows[1].value("StandardValueID").toString(), "");
}

TEST_F(WellChoiceTest, TheWindowGoingDuringTheMappingWaitEndsTheWaitAndTheDownloads) {
  // Both downloads hang on a reply a minute away.
  server->SetFault(RequestKind::WellLogs, {FaultMode::Delay, 60000, 1});
  server->SetFault(RequestKind::RealtimeObjects, {FaultMode::Delay, 60000, 1});
  // Started inside the timer, so it measures only how long destroying the window takes and not the
  // 400 ms before it.
  QElapsedTimer t;
  bool closed = false;
  // Fires from an event loop that runs inside Choose, so the window is destroyed while one of its
  // own methods is still on the call stack. After such a wait the handler must not touch the
  // window again.
  QTimer::singleShot(400, [&] {
    t.start();
    main.reset();  // gives up both threads, each inside its request, and reaps them
    closed = true;
  });
  Choose(0, 0);  // returns once the window has gone
  EXPECT_TRUE(closed);
  // Far below the 60 second delays, so both requests must have been cut short and not waited for.
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_EQ(AllRows("WitsmlWellLogDepthMapping") + AllRows("WitsmlRealtimeMapping"), 0);
  // Closing the window is not reported as a connection error, although both downloads ended
  // without a mapping.
  EXPECT_TRUE(prompter.MessageTexts().isEmpty());
}
