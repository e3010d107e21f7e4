// Every template of the installation, filled as the viewer fills it, gets a
// reply in which the viewer's element paths are found.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace simtest;

namespace {

// These are the standard values the mapping test accepts. Three of the depth indexes are listed
// here too; LAGDEPTH is only in the depth set below, which decides what the merged set in that
// test holds.
const std::set<std::string> kStandardValues = {
    "ACTIVITYCODE", "DATETIME", "DEPHEVERT", "DEPHEMEAS", "DEPBTMEAS", "BPOS", "HKLA", "WOBA", "RPMA",
    "TQA",          "SPPA",     "MFIA",      "MFOA",      "ROPA",      "SPM1", "SPM2", "TVA",  "MDIA",
    "MTIA",         "GASA",     "METH",      "ETH",       "PRP",       "IBUT", "NBUT", "H2S", "DXC"};
// The depth indexes a screen object may follow.
const std::set<std::string> kDepthStandardValues = {"DEPHEMEAS", "DEPBTMEAS", "DEPHEVERT", "LAGDEPTH"};
const std::set<std::string> kRocks = {"SST", "SH", "LST", "DOL", "SLT", "CLY", "MRL", "ANH", "SALT", "COAL", "CGL", "CHT"};

// Each test gets its own running server and a token from a real login, so messages submitted in
// one test cannot show up in another.
class SimProtocol : public ::testing::Test {
protected:
  // The server has to be running before the login, which supplies the token. A fatal failure in
  // here makes gtest skip the test body, so the tests can use both members without checking them.
  void SetUp() override {
    server = std::make_unique<witsml::SimServer>(Options());
    ASSERT_TRUE(server->Start()) << server->LastError();
    token = Login(*server);
    ASSERT_FALSE(token.empty());
  }
  // The replacements are taken by value: the token is added to a copy, and a caller can use its
  // own list again for the next request.
  Posted Ask(const std::string& name, Replacements r, const std::string& page = StorePage()) {
    r.push_back({"@Token", token});
    return Post(*server, page, Fill(Template(name), r));
  }
  std::unique_ptr<witsml::SimServer> server;
  std::string token;
};

// One row of the table below: a template, the values put into it and the paths its reply must
// contain.
struct Case {
  const char* tmpl;
  Replacements values;
  std::vector<const char*> paths;  // XPath of what the viewer reads
  // The default lets a row leave the page out, as the rows below do.
  const char* page = "/WMLS/Store";
};

// The table is worked through in order against one server. The message queries stand before the
// two submits, so the messages they find were not put there by this test.
TEST_F(SimProtocol, EveryTemplateIsAnsweredWithTheElementsTheViewerReads) {
  // A fixed time rather than the clock keeps the message range and the submitted times the same on
  // every run.
  const std::string now = "2026-06-09 12:00:00";
  const std::vector<Case> cases = {
      {"WellRequest.txt", {}, {"/wells/well[@uid='W-001']/name", "//well/country", "//well/field", "//well[@uid='W-002']"}},
      {"WellboreRequest.txt", {{"@wellID", "W-001"}}, {"/wellbores/wellbore[@uid='WB-001-1'][@uidWell='W-001']/name",
                                                      "//wellbore[@uid='WB-001-2']"}},
      {"WellboreRequest_SettingForm.txt", {}, {"//wellbore[@uid='WB-001-1']", "//wellbore[@uid='WB-002-1'][@uidWell='W-002']/name"}},
      {"RealtimeMessageRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}},
       {"//lastMessages/lastMessage/dTim", "//lastMessages/lastMessage/messageText"}},
      {"LogMessageRequest.txt",
       {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@timefrom", "2026-06-09 00:00:00"}, {"@timeto", now}},
       {"/messages/message/dTim", "/messages/message/messageText"}},
      {"LithologyCuttingsRequest.txt",
       {{"@WellID", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@MudLogID", "ML-1"}, {"@StartDepth", "500"},
        {"@EndDepth", "1000"}, {"@LithologyType", "Cuttings"}},
       {"//mudLog/geologyInterval/mdTop", "//mudLog/geologyInterval/mdBottom",
        "//mudLog/geologyInterval/lithology/codeLith", "//mudLog/geologyInterval/lithology/lithPc"}},
      {"LithologyInterpretedRequest.txt",
       {{"@WellID", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@MudLogID", "ML-1"}, {"@StartDepth", "500"},
        {"@EndDepth", "1000"}, {"@LithologyType", "Interpreted"}},
       {"//mudLog/geologyInterval/mdTop", "//mudLog/geologyInterval/lithostratigraphic"}},
      {"LithologyMudLogRequest.txt", {{"@WellID", "W-001"}, {"@WellboreID", "WB-001-1"}}, {"/mudLogs/mudLog[@uid='ML-1']"}},
      {"SubmitMessageRequest.txt",
       {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@time", now}, {"@Message", "Test"}}, {"//Result[.='1']"}},
      {"SubmitRealtimeMessageRequest.txt",
       {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@time", now}, {"@Message", "Test"}}, {"//Result[.='1']"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl);
    const Posted p = Ask(c.tmpl, c.values, c.page);
    // A wrong status or an unreadable body ends the whole test, as the path checks would mean
    // nothing. A missing path is only recorded, so one run reports every path missing from a
    // reply.
    ASSERT_EQ(p.status, 200);
    EXPECT_TRUE(p.hasContentLength);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, p.body)) << p.body;
    // An XPath that finds nothing gives an empty node, which counts as false. The body is cut to
    // 2000 characters to keep the failure message readable.
    for (const char* path : c.paths) EXPECT_TRUE(doc.select_node(path)) << path << "\n" << p.body.substr(0, 2000);
  }
  // Each request kind was recognised from its body.
  for (const witsml::Exchange& e : server->Exchanges()) EXPECT_NE(e.kind, witsml::RequestKind::Unknown);
}

// Five names are asked for and three channels come back: the second DMEA is not repeated and NOPE,
// which the object lacks, is left out without an error.
TEST_F(SimProtocol, RealtimeAnswersEachAskedChannelOnceWithTheMnemonicFirst) {
  const Posted p = Post(*server, StorePage(),
                        RealtimeRequest("W-001", "WB-001-1", "RT-1", {"DMEA", "HKLA", "NOPE", "DMEA", "ACTC"}, token));
  ASSERT_EQ(p.status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(LoadXml(doc, p.body));
  // A vector rather than a set, so that the comparison below also catches a repeated channel or a
  // changed order.
  std::vector<std::string> order;
  for (const auto& n : doc.select_nodes("//realtime/channel")) {
    const pugi::xml_node ch = n.node();
    EXPECT_STREQ(ch.first_child().name(), "mnemonic");
    for (const char* f : {"dTim", "md", "value", "valuedepth"}) EXPECT_TRUE(ch.child(f)) << f;
    EXPECT_TRUE(ch.child("value").attribute("uom"));
    order.push_back(ch.child("mnemonic").text().get());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"DMEA", "HKLA", "ACTC"}));
  const pugi::xml_node hkla = doc.select_node("//channel[mnemonic='HKLA']/value").node();
  EXPECT_STREQ(hkla.attribute("uom").value(), "kN");
  // The depth-indexed value is the channel's value, not a depth: depth
  // tracks plot it on the curve's own scale.
  const pugi::xml_node hklaDepth = doc.select_node("//channel[mnemonic='HKLA']/valuedepth").node();
  // Both values are compared as text, so they must agree in formatting as well as in number.
  EXPECT_STREQ(hklaDepth.text().get(), hkla.text().get());
  EXPECT_STREQ(hklaDepth.attribute("uom").value(), "kN");
  // The ACTC value must be written as a whole number, without a decimal point.
  EXPECT_EQ(std::string(doc.select_node("//channel[mnemonic='ACTC']/value").node().text().get()).find('.'),
            std::string::npos);

  // An unknown real-time object answers no channel.
  const Posted none = Post(*server, StorePage(), RealtimeRequest("W-001", "WB-001-1", "", {"DMEA"}, token));
  // An unknown object is not an error at HTTP level: the status stays 200 and only the missing
  // channel elements show it.
  ASSERT_EQ(none.status, 200);
  EXPECT_EQ(none.body.find("<channel>"), std::string::npos);
}

// Checks curve descriptions, row counts and row text for a time log and a depth log, then the row
// times across midnight, and last a curve the log lacks.
TEST_F(SimProtocol, LogDataRowsFollowTheTimeAndDepthRowFormats) {
  struct LogCase {
    const char* log;
    const char* header;
    const char* mnemonic;
    const char* from;
    const char* to;
    const char* index;
    const char* unit;
    // The whole row text has to match, so a row is an index, a comma, one value and a closing
    // comma with nothing after it.
    std::regex row;
    size_t rows;
  };
  // Both ends of a range are included. From 00:00:00 to 11:59:59 at one row a second gives 12 x
  // 3600 = 43200 rows; from 600 to 650 in steps of 0.1 gives 500 steps and so 501 rows.
  const std::vector<LogCase> cases = {
      {"LOG-TIME", "LH-TIME", "HKLA", "2026-06-09 00:00:00", "2026-06-09 11:59:59", "DateTime", "kN",
       std::regex(R"(2026-06-09T\d\d:\d\d:\d\dZ,-?\d+\.\d+,)"), 43200},
      {"LOG-DEPTH", "LH-DEPTH", "ROP", "600", "650", "DMEA", "m/h", std::regex(R"(\d+\.\d,-?\d+\.\d+,)"), 501},
      {"LOG-DEPTH", "LH-DEPTH", "DXC", "600", "650", "DMEA", "unitless", std::regex(R"(\d+\.\d,-?\d+\.\d+,)"), 501},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(std::string(c.log) + " " + c.mnemonic);
    const Posted p = Ask("LogInfoRequest.txt", {{"@wellID", "W-001"},
                                                {"@wellboreID", "WB-001-1"},
                                                {"@logID", c.log},
                                                {"@logHID", c.header},
                                                {"@mnemonic", c.mnemonic},
                                                {"@startValue", c.from},
                                                {"@endValue", c.to},
                                                {"@TimeOrDepth", c.index}});
    ASSERT_EQ(p.status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, p.body));
    // Two descriptions are expected for one asked curve: the curve itself and the index it is
    // plotted over.
    const auto infos = doc.select_nodes("//logCurveInfo/mnemonic");
    ASSERT_EQ(infos.size(), 2u);
    // The viewer reads depth rows index first only when the asked curve is
    // not the last curve described.
    EXPECT_STREQ(infos[0].node().text().get(), c.mnemonic);
    // The query selected the mnemonic elements, so the unit is reached through their parent, the
    // logCurveInfo.
    EXPECT_STREQ(infos[0].node().parent().child("unit").text().get(), c.unit);
    const auto rows = doc.select_nodes("//logData/data");
    EXPECT_EQ(rows.size(), c.rows);
    // The fatal check stops at the first malformed row; otherwise a wrong format could print up to
    // 43200 failures.
    for (const auto& r : rows) ASSERT_TRUE(std::regex_match(r.node().text().get(), c.row)) << r.node().text().get();
  }
  // Row times run second by second over midnight.
  {
    // The range starts two seconds before midnight and ends one second after it, so with both ends
    // included four rows are due and the date must change between the second and the third.
    const Posted p = Ask("LogInfoRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@logID", "LOG-TIME"},
                                                {"@logHID", "LH-TIME"}, {"@mnemonic", "HKLA"},
                                                {"@startValue", "2026-06-07 23:59:58"}, {"@endValue", "2026-06-08 00:00:01"},
                                                {"@TimeOrDepth", "DateTime"}});
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, p.body));
    std::vector<std::string> times;
    for (const auto& r : doc.select_nodes("//logData/data")) {
      const std::string row = r.node().text().get();
      // The text before the first comma is the row's index, here its time.
      times.push_back(row.substr(0, row.find(',')));
    }
    EXPECT_EQ(times, (std::vector<std::string>{"2026-06-07T23:59:58Z", "2026-06-07T23:59:59Z",
                                               "2026-06-08T00:00:00Z", "2026-06-08T00:00:01Z"}));
  }
  // A curve the log does not have: described index, no rows.
  const Posted p = Ask("LogInfoRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@logID", "LOG-TIME"},
                                              {"@logHID", "LH-TIME"}, {"@mnemonic", "NOPE"},
                                              {"@startValue", "2026-06-09 00:00:00"}, {"@endValue", "2026-06-09 01:00:00"},
                                              {"@TimeOrDepth", "DateTime"}});
  EXPECT_EQ(p.status, 200);
  EXPECT_EQ(p.body.find("<data>"), std::string::npos);
}

// Walks the log and real-time descriptions as the two mapping threads do.
TEST_F(SimProtocol, MappingChainsDescribeTheLogsAndChannelsWithKnownStandardValues) {
  const Replacements wb = {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}};
  // One document is loaded again for each reply, so whatever a later step needs is copied into
  // strings before the next load.
  pugi::xml_document doc;
  Posted p = Ask("WelllogRequest.txt", wb);
  ASSERT_TRUE(LoadXml(doc, p.body));
  std::vector<std::string> logs;
  for (const auto& n : doc.select_nodes("//wellLog[@uidWell='W-001'][@uidWellbore='WB-001-1']/uidLog"))
    logs.push_back(n.node().text().get());
  // This is fatal because the loop below sends these ids, and it fixes their order as well.
  ASSERT_EQ(logs, (std::vector<std::string>{"LOG-TIME", "LOG-DEPTH"}));

  // Kept apart by index type, since the time log and the depth log are held to different sets at
  // the end.
  std::set<std::string> timeStd, depthStd;
  for (const std::string& log : logs) {
    // Starting from a fresh copy gives each log its own ids; added to the shared list, the second
    // log's id would follow the first one's.
    Replacements r = wb;
    r.push_back({"@logID", log});
    p = Ask("LogHeaderRequest.txt", r);
    ASSERT_TRUE(LoadXml(doc, p.body));
    // The two predicates ask only that the attributes are present, whatever their values.
    const pugi::xml_node header = doc.select_node("//wellLog[@uidWell][@uidWellbore]/logHeader").node();
    ASSERT_TRUE(header);
    // The header's log uid comes from the uidLog before it.
    EXPECT_STREQ(header.previous_sibling("uidLog").text().get(), log.c_str());
    const std::string type = header.child("indexType").text().get();
    ASSERT_TRUE(type == "Depth" || type == "DateTime");
    // The header uid is read here while the node still belongs to the loaded reply; the next load
    // replaces that reply.
    r.push_back({"@ulogID", header.attribute("uid").value()});
    p = Ask("LogCurveInfoDepthBasedRequest.txt", r);
    ASSERT_TRUE(LoadXml(doc, p.body));
    const auto curves = doc.select_nodes("//wellLog/logHeader/logCurveInfo");
    // Guards the loop below, which would pass without checking anything if no curve came back.
    EXPECT_GT(curves.size(), 5u);
    for (const auto& c : curves) {
      for (const char* f : {"mnemonic", "unit", "startIndex", "VxStandard"}) EXPECT_TRUE(c.node().child(f)) << f;
      (type == "Depth" ? depthStd : timeStd).insert(c.node().child("VxStandard").text().get());
    }
  }
  for (const std::string& s : timeStd) EXPECT_TRUE(kStandardValues.count(s) || kDepthStandardValues.count(s)) << s;
  // The depth log holds curve quantities over its measured-depth index.
  for (const std::string& s : depthStd) EXPECT_TRUE(kStandardValues.count(s)) << s;
  // The depth log has to contain its own index and the d-exponent, which the time log must not
  // have.
  EXPECT_TRUE(depthStd.count("DEPHEMEAS") && depthStd.count("DXC"));

  // Real time: objects, headers, groups, channels.
  p = Ask("RealTimeMappingRequest.txt", wb);
  ASSERT_TRUE(LoadXml(doc, p.body));
  // The path ends in @uid, so the result is an attribute and not a node. If nothing matches, the
  // string is empty and the check below fails.
  const std::string rt = doc.select_node("/realtimes/realtime[@uidWell='W-001'][@uidWellbore='WB-001-1']/@uid").attribute().value();
  ASSERT_EQ(rt, "RT-1");
  // This list grows by one id per step: first the object, then its header. Both stay in it for the
  // group and channel requests.
  Replacements r = wb;
  r.push_back({"@realtimeID", rt});
  p = Ask("RealTimeHeaderRequest.txt", r);
  ASSERT_TRUE(LoadXml(doc, p.body));
  const std::string rth = doc.select_node("//realtime[@uid='RT-1']/realtimeHeader/@uid").attribute().value();
  ASSERT_FALSE(rth.empty());
  r.push_back({"@realtimeHID", rth});
  p = Ask("GroupDefinitionRequest.txt", r);
  ASSERT_TRUE(LoadXml(doc, p.body));
  std::vector<std::string> groups;
  for (const auto& g : doc.select_nodes("//realtime/realtimeHeader/groupDefinition")) {
    EXPECT_STREQ(g.node().first_child().name(), "id");
    groups.push_back(g.node().attribute("uid").value());
  }
  ASSERT_EQ(groups.size(), 2u);
  std::set<std::string> channelStd;
  for (const std::string& g : groups) {
    // Each group works on its own copy, so a request carries a single @groupDefID.
    Replacements rg = r;
    rg.push_back({"@groupDefID", g});
    p = Ask("ChannelRequest.txt", rg);
    ASSERT_TRUE(LoadXml(doc, p.body));
    // The first group in the reply is taken, and the uid check after it makes sure that it is the
    // group asked for.
    const pugi::xml_node group = doc.select_node("//realtime/realtimeHeader/groupDefinition").node();
    ASSERT_STREQ(group.attribute("uid").value(), g.c_str());
    // The group's id comes before its channel definitions.
    EXPECT_STREQ(group.first_child().name(), "id");
    for (pugi::xml_node c : group.children("channelDefinition")) {
      for (const char* f : {"mnemonic", "dataType", "unit", "VxStandard"}) EXPECT_TRUE(c.child(f)) << f;
      // The set gathers the channels of both groups, because only together do they have to cover
      // the expected values.
      channelStd.insert(c.child("VxStandard").text().get());
    }
  }
  // Every channel a screen shows or follows the depth by; the d-exponent is
  // worked out over depth only.
  std::set<std::string> expected = kStandardValues;
  // Worked through: 27 standard values without DXC leave 26, and of the four depth values only
  // LAGDEPTH is new, so 27 are expected again. The comparisons below are for equality, so a value
  // too many fails as well as one too few.
  expected.erase("DXC");
  expected.insert(kDepthStandardValues.begin(), kDepthStandardValues.end());
  EXPECT_EQ(channelStd, expected);
  EXPECT_EQ(timeStd, expected);
}

// A placeholder in the wrong case is not replaced and reaches the server as literal text. The
// request is still recognised and answered with 200, but it names no known well, so no wellbore
// comes back.
TEST_F(SimProtocol, UnreplacedPlaceholdersStayVisibleAndFindNothing) {
  // "@WellID" in place of "@wellID": the viewer leaves it as it is.
  const std::string body = Fill(Template("WellboreRequest.txt"), {{"@WellID", "W-001"}, {"@Token", token}});
  // Posted directly and not through Ask, because the token is already in the body.
  const Posted p = Post(*server, StorePage(), body);
  ASSERT_EQ(p.status, 200);
  // The space after the name is needed: without it the search would also hit the enclosing
  // wellbores element.
  EXPECT_EQ(p.body.find("<wellbore "), std::string::npos);
  const auto ex = server->Exchanges();
  // This has to be fatal, since back() on an empty list is undefined.
  ASSERT_FALSE(ex.empty());
  EXPECT_EQ(ex.back().kind, witsml::RequestKind::Wellbores);
  // The recorded key has no @ sign, while the value is the placeholder exactly as it was sent.
  EXPECT_EQ(ex.back().values.at("wellID"), "@wellID");
  EXPECT_EQ(ex.back().values.at("Token"), token);
  EXPECT_EQ(ex.back().page, "/WMLS/Store");
  EXPECT_EQ(ex.back().user, "morwick");
  EXPECT_EQ(ex.back().status, 200);
}

TEST_F(SimProtocol, SubmittedMessagesJoinTheMessageLogAndUnknownWellboresAreRefused) {
  // This is the message as it should read after parsing. It is sent below with its special
  // characters already escaped, so the match shows that they survive being stored and sent back.
  const std::string text = "Kick <check> & \"flow\"";
  Posted p = Ask("SubmitMessageRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"},
                                              {"@time", "2026-06-09 11:30:00"},
                                              {"@Message", "Kick &lt;check&gt; &amp; &quot;flow&quot;"}});
  ASSERT_EQ(p.status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(LoadXml(doc, p.body));
  EXPECT_STREQ(doc.select_node("//Result").node().text().get(), "1");

  p = Ask("LogMessageRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"},
                                    {"@timefrom", "2026-06-09 11:00:00"}, {"@timeto", "2026-06-09 12:00:00"}});
  ASSERT_TRUE(LoadXml(doc, p.body));
  // The time was submitted with a space between date and time and comes back in the form with T
  // and Z.
  EXPECT_TRUE(doc.select_node("//message[dTim='2026-06-09T11:30:00Z']"));
  bool found = false;
  // Other messages may lie in the same hour, so one match among them is enough.
  for (const auto& m : doc.select_nodes("//message/messageText")) found |= text == m.node().text().get();
  EXPECT_TRUE(found);

  p = Ask("SubmitMessageRequest.txt", {{"@wellID", "W-009"}, {"@wellboreID", "WB-9"}, {"@time", "2026-06-09 11:30:00"},
                                       {"@Message", "x"}});
  ASSERT_TRUE(LoadXml(doc, p.body));
  // The refusal is a negative number in a well-formed reply, so the body still has to parse.
  EXPECT_LT(std::stoi(doc.select_node("//Result").node().text().get()), 0);
}

// A known request on the wrong page gives 404, while a body that is unknown or broken gives 400
// even on the right page.
TEST_F(SimProtocol, RequestsOnTheWrongPageOrUnknownBodiesAreRefused) {
  // The export request is filled in completely, so that the page is the one thing wrong with it.
  const std::string exportBody = Fill(Template("ExportDate_DepthRequest.txt"),
                                      {{"@Depth_From", "500"}, {"@Depth_End", "510"}, {"@ExportType", "csv"},
                                       {"@wellId", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@Token", token},
                                       {"@Curves", "<ROPA/>\n"}, {"@Interval", "10"}});
  EXPECT_EQ(Post(*server, StorePage(), exportBody).status, 404);
  EXPECT_EQ(Post(*server, ExportPage(), Fill(Template("WellRequest.txt"), {{"@Token", token}})).status, 404);
  EXPECT_EQ(Post(*server, StorePage(), "<Something/>").status, 400);
  // The closing GetWells tag is missing on purpose: the request name is known, but the body is not
  // well-formed.
  EXPECT_EQ(Post(*server, StorePage(), "<GetWells><Token>" + token + "</Token>").status, 400);
}

} // namespace
