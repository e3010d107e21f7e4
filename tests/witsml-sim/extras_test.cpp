// A wellbore sized like a large real one through the synthetic extras: the
// mapping requests describe every curve and channel once, and an extra
// answers data like the fixed curve it copies.
#include "SimTestSupport.h"

#include "tools/witsml-sim/SimWell.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace simtest;

namespace {

TEST(SimExtras, MappingRequestsDescribe200CurvesAnd100Channels) {
  witsml::SimOptions o = Options();
  const int fixedCurves = static_cast<int>(witsml::RealtimeChannels().size() + witsml::DepthCurves().size());
  o.extraLogCurves = 200 - fixedCurves;
  o.extraChannels = 100 - static_cast<int>(witsml::RealtimeChannels().size());
  ASSERT_GT(o.extraLogCurves, 0);
  ASSERT_GT(o.extraChannels, 0);
  witsml::SimServer server(o);
  ASSERT_TRUE(server.Start()) << server.LastError();
  const std::string token = Login(server);
  ASSERT_FALSE(token.empty());
  auto ask = [&](const char* name, Replacements r) {
    r.push_back({"@wellID", "W-001"});
    r.push_back({"@wellboreID", "WB-001-1"});
    r.push_back({"@Token", token});
    return Post(server, StorePage(), Fill(Template(name), r));
  };

  size_t curves = 0;
  std::string lastTime, lastDepth;
  for (const auto& [log, header] : {std::pair{"LOG-TIME", "LH-TIME"}, std::pair{"LOG-DEPTH", "LH-DEPTH"}}) {
    SCOPED_TRACE(log);
    const Posted p = ask("LogCurveInfoDepthBasedRequest.txt", {{"@logID", log}, {"@ulogID", header}});
    ASSERT_EQ(p.status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, p.body));
    std::set<std::string> mnemonics;
    for (const auto& c : doc.select_nodes("//wellLog/logHeader/logCurveInfo")) {
      const std::string m = c.node().child("mnemonic").text().get();
      EXPECT_TRUE(mnemonics.insert(m).second) << "twice: " << m;
      EXPECT_STRNE(c.node().child("VxStandard").text().get(), "");
      EXPECT_STRNE(c.node().child("unit").text().get(), "");
      (std::string(log) == "LOG-TIME" ? lastTime : lastDepth) = m;
    }
    curves += mnemonics.size();
  }
  EXPECT_EQ(curves, 200u);

  std::set<std::string> channels;
  std::string lastChannel;
  for (const char* group : {"GD-DRILL", "GD-MUD"}) {
    const Posted p = ask("ChannelRequest.txt", {{"@realtimeID", "RT-1"}, {"@realtimeHID", "RTH-1"}, {"@groupDefID", group}});
    ASSERT_EQ(p.status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, p.body));
    for (const auto& c : doc.select_nodes("//groupDefinition/channelDefinition")) {
      lastChannel = c.node().child("mnemonic").text().get();
      EXPECT_TRUE(channels.insert(lastChannel).second) << "twice: " << lastChannel;
      EXPECT_STRNE(c.node().child("VxStandard").text().get(), "");
    }
  }
  EXPECT_EQ(channels.size(), 100u);

  // The last curves and channel described are extras; their data is served.
  ASSERT_EQ(lastTime.rfind("XT", 0), 0u) << lastTime;
  ASSERT_EQ(lastDepth.rfind("XD", 0), 0u) << lastDepth;
  ASSERT_EQ(lastChannel.rfind("XC", 0), 0u) << lastChannel;
  struct DataCase {
    const char* log;
    const char* header;
    std::string mnemonic;
    const char* from;
    const char* to;
    const char* index;
    std::regex row;
    size_t rows;
  };
  const std::vector<DataCase> cases = {
      {"LOG-TIME", "LH-TIME", lastTime, "2026-06-09 11:00:00", "2026-06-09 11:59:59", "DateTime",
       std::regex(R"(2026-06-09T\d\d:\d\d:\d\dZ,-?\d+(\.\d+)?,)"), 3600},
      {"LOG-DEPTH", "LH-DEPTH", lastDepth, "600", "650", "DMEA", std::regex(R"(\d+\.\d,-?\d+\.\d+,)"), 501},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.mnemonic);
    const Posted p = ask("LogInfoRequest.txt", {{"@logID", c.log}, {"@logHID", c.header}, {"@mnemonic", c.mnemonic},
                                                {"@startValue", c.from}, {"@endValue", c.to}, {"@TimeOrDepth", c.index}});
    ASSERT_EQ(p.status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXml(doc, p.body));
    const auto rows = doc.select_nodes("//logData/data");
    EXPECT_EQ(rows.size(), c.rows);
    for (const auto& r : rows) ASSERT_TRUE(std::regex_match(r.node().text().get(), c.row)) << r.node().text().get();
  }
  const Posted rt = Post(server, StorePage(), RealtimeRequest("W-001", "WB-001-1", "RT-1", {lastChannel}, token));
  ASSERT_EQ(rt.status, 200);
  pugi::xml_document doc;
  ASSERT_TRUE(LoadXml(doc, rt.body));
  EXPECT_STREQ(doc.select_node("//realtime/channel/mnemonic").node().text().get(), lastChannel.c_str());
  EXPECT_STRNE(doc.select_node("//realtime/channel/value").node().text().get(), "");
}

} // namespace
