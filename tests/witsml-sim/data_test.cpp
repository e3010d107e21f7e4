// The simulated well: determinism, growth with time, mud log, exports, TLS.
#include "SimTestSupport.h"

#include "tools/witsml-sim/SimWell.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <regex>
#include <set>

using namespace simtest;

namespace {

// A running server together with a token for it. A constructor cannot use the ASSERT macros, so
// the result of Start is kept in ok, and each test asserts it before asking anything.
struct Session {
  explicit Session(witsml::SimOptions o) : server(o) {
    ok = server.Start();
    token = Login(server);
  }
  // Takes the replacements by value, so adding the token leaves the caller's list unchanged and
  // the same list can be put to several sessions, each with its own token.
  Posted Ask(const std::string& name, Replacements r, const std::string& page = StorePage()) {
    r.push_back({"@Token", token});
    return Post(server, page, Fill(Template(name), r));
  }
  witsml::SimServer server;
  bool ok = false;
  std::string token;
};

Replacements TimeLog(const char* mnemonic, const char* from, const char* to) {
  return {{"@wellID", "W-001"},   {"@wellboreID", "WB-001-1"}, {"@logID", "LOG-TIME"}, {"@logHID", "LH-TIME"},
          {"@mnemonic", mnemonic}, {"@startValue", from},       {"@endValue", to},     {"@TimeOrDepth", "DateTime"}};
}

// Fill is case-sensitive, so @WellID here and @wellID in TimeLog are different placeholders. The
// spelling has to follow the template that the list is used with.
Replacements Lithology(const char* from, const char* to, const char* type) {
  return {{"@WellID", "W-001"},    {"@WellboreID", "WB-001-1"}, {"@MudLogID", "ML-1"},
          {"@StartDepth", from},   {"@EndDepth", to},           {"@LithologyType", type}};
}

// Sessions a and b share seed and clock and must agree byte for byte. Session c differs only in
// its seed and must give other data, which shows that the seed really is used.
TEST(SimData, TheSameSeedAndClockGiveTheSameBytes) {
  Session a(Options(7)), b(Options(7)), c(Options(8));
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  const std::vector<std::pair<const char*, Replacements>> asks = {
      {"LogInfoRequest.txt", TimeLog("SPPA", "2026-06-08 20:00:00", "2026-06-09 08:00:00")},
      {"LithologyCuttingsRequest.txt", Lithology("450", "2000", "Cuttings")},
      {"LogMessageRequest.txt",
       {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@timefrom", "2026-06-05 00:00:00"},
        {"@timeto", "2026-06-09 12:00:00"}}},
  };
  for (const auto& [name, r] : asks) {
    SCOPED_TRACE(name);
    const Posted pa = a.Ask(name, r), pb = b.Ask(name, r), pc = c.Ask(name, r);
    ASSERT_EQ(pa.status, 200);
    // The size check keeps two equal but nearly empty replies from passing as a match.
    EXPECT_GT(pa.body.size(), 1000u);
    EXPECT_EQ(pa.body, pb.body);
    EXPECT_NE(pa.body, pc.body);
  }
  // The tokens belong to their sessions, so the request is built once for each server; the replies
  // must still be equal.
  const std::string rt = RealtimeRequest("W-001", "WB-001-1", "RT-1", {"DMEA", "HKLA", "GASA"}, a.token);
  EXPECT_EQ(Post(a.server, StorePage(), rt).body,
            Post(b.server, StorePage(), RealtimeRequest("W-001", "WB-001-1", "RT-1", {"DMEA", "HKLA", "GASA"}, b.token)).body);
}

TEST(SimData, HistoryCoversDaysAndDepthAdvancesWithTime) {
  // The hole starts at 450 m, seven days before the clock. The loop samples it every 600 s, which
  // makes 1009 points with both ends included.
  witsml::SimWell well(99, kClock - 7 * 86400, 450.0);
  const int lagged = witsml::ChannelIndexByStandard("LAGDEPTH");
  ASSERT_GE(lagged, 0);
  double last = 0;
  for (int64_t t = well.Spud(); t <= kClock; t += 600) {
    const double d = well.HoleDepth(t);
    // Depth may stand still but not shrink. The bit may be anywhere between the surface and the
    // bottom, with 1e-6 allowed for rounding.
    ASSERT_GE(d, last);
    ASSERT_LE(well.BitDepth(t), d + 1e-6);
    ASSERT_GE(well.BitDepth(t), 0.0);
    // The cuttings at the surface come from above the hole's bottom.
    ASSERT_LT(well.Value(lagged, t), d);
    ASSERT_GE(well.Value(lagged, t), 0.0);
    last = d;
  }
  EXPECT_GT(last - 450.0, 300.0);  // a week of drilling makes hole
  // Depth and time invert each other where the hole was being drilled.
  for (double d : {500.0, 640.3, last - 1.0}) {
    const auto t = well.TimeAtDepth(d, kClock);
    ASSERT_TRUE(t) << d;
    EXPECT_NEAR(well.HoleDepth(*t), d, 0.05) << d;
  }
  // A depth has no time if it lies below what has been drilled so far, or above the 450 m where
  // this hole began.
  EXPECT_FALSE(well.TimeAtDepth(last + 10.0, kClock));
  EXPECT_FALSE(well.TimeAtDepth(100.0, kClock));

  // The real-time depth moves on as the clock does; the future has no rows.
  Session s(Options());
  ASSERT_TRUE(s.ok);
  const Posted p = s.Ask("LogHeaderRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"}, {"@logID", "LOG-TIME"}});
  pugi::xml_document doc;
  ASSERT_TRUE(LoadXml(doc, p.body));
  // The log starts exactly seven days before the fixed clock of 2026-06-09 12:00:00 and ends on
  // it.
  EXPECT_STREQ(doc.select_node("//logHeader/startIndex").node().text().get(), "2026-06-02T12:00:00Z");
  EXPECT_STREQ(doc.select_node("//logHeader/endIndex").node().text().get(), "2026-06-09T12:00:00Z");
  const Posted future = s.Ask("LogInfoRequest.txt", TimeLog("HKLA", "2026-06-09 11:59:58", "2026-06-09 23:00:00"));
  // Rows come once a second and stop at the clock, so of the long window only 11:59:58, 11:59:59
  // and 12:00:00 remain. A reply that does not parse counts as 0 rows and fails the comparison.
  EXPECT_EQ(doc.load_string(future.body.c_str()) ? doc.select_nodes("//data").size() : 0u, 3u);

  // Moving the clock on grows the history and the hole.
  const auto depthNow = [&] {
    const Posted rt = Post(s.server, StorePage(), RealtimeRequest("W-001", "WB-001-1", "RT-1", {"DMEA"}, s.token));
    pugi::xml_document d;
    // An unreadable reply gives -1.
    return LoadXml(d, rt.body) ? std::stod(d.select_node("//channel/value").node().text().get()) : -1.0;
  };
  const double before = depthNow();
  // Twelve hours on from noon is midnight, hence the end index of 2026-06-10T00:00:00Z below. The
  // running server takes the new clock without a restart, and the old token still works.
  s.server.SetClock(kClock + 12 * 3600);
  EXPECT_GT(depthNow(), before);
  ASSERT_TRUE(LoadXml(doc, s.Ask("LogHeaderRequest.txt", {{"@wellID", "W-001"}, {"@wellboreID", "WB-001-1"},
                                                          {"@logID", "LOG-TIME"}}).body));
  EXPECT_STREQ(doc.select_node("//logHeader/endIndex").node().text().get(), "2026-06-10T00:00:00Z");
}

TEST(SimData, MudLogIntervalsUseKnownRocksAndStayInTheWindow) {
  Session s(Options());
  ASSERT_TRUE(s.ok);
  const std::set<std::string> rocks(witsml::RockCodes().begin(), witsml::RockCodes().end());
  // The set is spelled out so that a change to the rock codes is noticed here; the later checks
  // only test membership in whatever RockCodes returns.
  EXPECT_EQ(rocks, (std::set<std::string>{"SST", "SH", "LST", "DOL", "SLT", "CLY", "MRL", "ANH", "SALT", "COAL", "CGL", "CHT"}));
  pugi::xml_document doc;
  ASSERT_TRUE(LoadXml(doc, s.Ask("LithologyCuttingsRequest.txt", Lithology("600", "700", "Cuttings")).body));
  const auto cuttings = doc.select_nodes("//mudLog/geologyInterval");
  // The window from 600 to 700 m holds 100 / 5 = 20 intervals.
  EXPECT_EQ(cuttings.size(), 20u);  // 5 m intervals
  for (const auto& n : cuttings) {
    const int top = std::stoi(n.node().child("mdTop").text().get());
    const int bottom = std::stoi(n.node().child("mdBottom").text().get());
    EXPECT_GE(top, 600);
    EXPECT_LE(top, 700);
    EXPECT_GT(bottom, top);
    int sum = 0;
    for (pugi::xml_node l : n.node().children("lithology")) {
      EXPECT_TRUE(rocks.count(l.child("codeLith").text().get()));
      sum += std::stoi(l.child("lithPc").text().get());
    }
    // The shares of the rocks in one cuttings interval are percentages and must add up to exactly
    // 100.
    EXPECT_EQ(sum, 100);
  }
  ASSERT_TRUE(LoadXml(doc, s.Ask("LithologyInterpretedRequest.txt", Lithology("450", "2000", "Interpreted")).body));
  const auto interpreted = doc.select_nodes("//mudLog/geologyInterval");
  ASSERT_GT(interpreted.size(), 3u);
  // Holds the bottom of the interval before. Each top must be at or below it in the hole, so
  // intervals come in depth order without overlap, though gaps are allowed. The -1 lets the first
  // one start anywhere.
  int previous = -1;
  for (const auto& n : interpreted) {
    EXPECT_TRUE(rocks.count(n.node().child("lithostratigraphic").text().get()));
    const int top = std::stoi(n.node().child("mdTop").text().get());
    EXPECT_GE(top, previous);
    previous = std::stoi(n.node().child("mdBottom").text().get());
  }
  // Another mud log uid, or a window below the hole, has no interval.
  EXPECT_EQ(s.Ask("LithologyCuttingsRequest.txt",
                  {{"@WellID", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@MudLogID", "ML-9"}, {"@StartDepth", "600"},
                   {"@EndDepth", "700"}, {"@LithologyType", "Cuttings"}})
                .body.find("geologyInterval"),
            std::string::npos);
  EXPECT_EQ(s.Ask("LithologyCuttingsRequest.txt", Lithology("9000", "9500", "Cuttings")).body.find("geologyInterval"),
            std::string::npos);
}

TEST(SimExport, CsvAndLasForADepthAndATimeRange) {
  Session s(Options());
  ASSERT_TRUE(s.ok);
  // The list mixes two known curves with an empty entry and an unknown name. The empty entry is
  // dropped, while the unknown one keeps its column and is filled with -9999.
  const std::string curves = "<ROPA/>\n<GASA/>\n</>\n<NOPE/>\n";
  const Replacements common = {{"@wellId", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@Curves", curves}};

  // The interval of a depth export counts tenths of a metre: 5 means 0.5 m, so 500 to 510 gives 10
  // / 0.5 + 1 = 21 rows.
  Replacements depth = {{"@Depth_From", "500"}, {"@Depth_End", "510"}, {"@ExportType", "csv"}, {"@Interval", "5"}};
  depth.insert(depth.end(), common.begin(), common.end());
  Posted p = s.Ask("ExportDate_DepthRequest.txt", depth, ExportPage());
  ASSERT_EQ(p.status, 200);
  std::vector<std::string> lines;
  // Splits on CRLF and ignores text after the last one, so each row, including the last, must be
  // terminated to be counted.
  for (size_t a = 0, b; (b = p.body.find("\r\n", a)) != std::string::npos; a = b + 2) lines.push_back(p.body.substr(a, b - a));
  ASSERT_EQ(lines.size(), 22u);  // heading + 500.0 .. 510.0 every 0.5 m
  EXPECT_EQ(lines[0], "Depth,ROPA,GASA,NOPE");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(500\.0,\d+\.\d+,\d+\.\d+,-9999)"))) << lines[1];
  EXPECT_TRUE(lines[21].rfind("510.0,", 0) == 0) << lines[21];

  // The time zone is an offset in seconds that is added to the printed times, so 10:00:00 appears
  // as 11:00:00. Here the interval is in seconds: 60 gives rows from 10:00 to 10:59, and with the
  // heading that makes 61 lines.
  Replacements time = {{"@Date_From", "2026-06-09 10:00:00"}, {"@Date_End", "2026-06-09 10:59:59"},
                       {"@Time_Zone", "3600"}, {"@ExportType", "csv"}, {"@Interval", "60"}};
  time.insert(time.end(), common.begin(), common.end());
  p = s.Ask("ExportDate_TimeRequest.txt", time, ExportPage());
  ASSERT_EQ(p.status, 200);
  EXPECT_EQ(p.body.rfind("DateTime,ROPA,GASA,NOPE\r\n2026-06-09 11:00:00,", 0), 0u) << p.body.substr(0, 200);
  EXPECT_EQ(std::count(p.body.begin(), p.body.end(), '\n'), 61);

  // Index 3 is @ExportType. This holds because the common pairs were added at the end; putting a
  // pair in front of it would change the wrong value.
  time[3].second = "las";
  p = s.Ask("ExportDate_TimeRequest.txt", time, ExportPage());
  ASSERT_EQ(p.status, 200);
  // The LAS index is in epoch seconds and is not shifted by the time zone: 1780999200 is 10:00
  // UTC, two hours before kClock.
  for (const char* part : {"~Version", "~Well", "~Curve", " ROPA.m/h", " GASA.%", "~A\r\n1780999200\t"})
    EXPECT_NE(p.body.find(part), std::string::npos) << part;

  const auto ex = s.server.Exchanges();
  EXPECT_EQ(ex.back().kind, witsml::RequestKind::ExportByTime);
  // The record holds the curves as a plain comma-separated list, without the markup and without
  // the empty entry.
  EXPECT_EQ(ex.back().values.at("Curves"), "ROPA,GASA,NOPE");
  EXPECT_EQ(ex.back().values.at("Time_Zone"), "3600");
  EXPECT_EQ(ex.back().page, "/Tolvane/Sorvex");
}

// The LAS header of an export: STRT, STOP and STEP as numbers in the index
// unit, agreeing with the rows; a range without rows still has numbers.
TEST(SimExport, LasStartStopAndStepAgreeWithTheRows) {
  Session s(Options());
  ASSERT_TRUE(s.ok);
  const Replacements common = {{"@wellId", "W-001"}, {"@WellboreID", "WB-001-1"}, {"@Curves", "<ROPA/>\n<DATETIME/>\n"},
                               {"@ExportType", "las"}};
  // One export and what its header and rows must show. The interval is in tenths of a metre for
  // depth and in seconds for time, whereas step is in the index unit. The 2.3 m case does not
  // divide the range evenly: the rows are 500, 502.3, 504.6, 506.9 and 509.2, so STOP must be
  // 509.2 and not the requested 510.
  struct Case {
    const char* name;
    bool byDepth;
    const char* from;
    const char* to;
    const char* interval;
    const char* unit;
    double step;
    size_t rows;
  } cases[] = {
      {"depth every 0.5 m", true, "500", "510", "5", "m", 0.5, 21},
      {"depth every 0.1 m", true, "500", "501", "1", "m", 0.1, 11},
      {"depth every 2.3 m", true, "500", "510", "23", "m", 2.3, 5},
      {"depth below the hole", true, "90000", "90010", "5", "m", 0.5, 0},
      {"time every minute", false, "2026-06-09 10:00:00", "2026-06-09 10:59:59", "60", "s", 60, 60},
      {"time before the spud", false, "2001-01-01 00:00:00", "2001-01-01 01:00:00", "60", "s", 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Replacements r = common;
    if (c.byDepth)
      r.insert(r.end(), {{"@Depth_From", c.from}, {"@Depth_End", c.to}, {"@Interval", c.interval}});
    else
      r.insert(r.end(), {{"@Date_From", c.from}, {"@Date_End", c.to}, {"@Time_Zone", "3600"}, {"@Interval", c.interval}});
    const Posted p = s.Ask(c.byDepth ? "ExportDate_DepthRequest.txt" : "ExportDate_TimeRequest.txt", r, ExportPage());
    ASSERT_EQ(p.status, 200);
    std::map<std::string, double> header;
    std::vector<std::vector<double>> rows;
    bool data = false;
    // Reads the reply in one pass: header lines until a line that is exactly ~A, and table rows
    // after it.
    for (size_t a = 0, b; (b = p.body.find("\r\n", a)) != std::string::npos; a = b + 2) {
      const std::string line = p.body.substr(a, b - a);
      std::smatch m;
      if (line == "~A") {
        data = true;
      } else if (data) {
        std::vector<double> row;
        // Splits at tabs. At the last field y is the line length, so x moves past it and the loop
        // ends. Allowing x to equal the length means that a trailing tab yields an empty field,
        // which then fails the number check.
        for (size_t x = 0, y; x <= line.size(); x = y + 1) {
          y = std::min(line.find('\t', x), line.size());
          const std::string field = line.substr(x, y - x);
          double v = 0;
          // The conversion must use up the whole field. A date such as 2026-06-09 would otherwise
          // pass as 2026.
          const auto res = std::from_chars(field.data(), field.data() + field.size(), v);
          EXPECT_TRUE(res.ec == std::errc() && res.ptr == field.data() + field.size() && !field.empty())
              << "not a number: " << line;
          row.push_back(v);
        }
        rows.push_back(row);
      } else if (std::regex_match(line, m, std::regex(R"( (STRT|STOP|STEP)\.(\w*) +(\S+) : \w+)"))) {
        EXPECT_EQ(m[2].str(), c.unit) << line;
        const std::string text = m[3].str();
        double v = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
        EXPECT_TRUE(res.ec == std::errc() && res.ptr == text.data() + text.size()) << line;
        header[m[1].str()] = v;
      }
    }
    // All three entries have to be there before they are read, because the map's operator[] would
    // quietly supply 0 for a missing one.
    ASSERT_EQ(header.size(), 3u) << p.body.substr(0, 400);
    EXPECT_DOUBLE_EQ(header["STEP"], c.step);
    ASSERT_EQ(rows.size(), c.rows);
    // A range without rows has no first or last index to compare with, so it is only required that
    // STRT and STOP are equal numbers.
    if (rows.empty()) {
      EXPECT_EQ(header["STRT"], header["STOP"]);
      continue;
    }
    EXPECT_DOUBLE_EQ(rows.front()[0], header["STRT"]);
    EXPECT_DOUBLE_EQ(rows.back()[0], header["STOP"]);
    // Steps such as 0.1 have no exact binary form, so the differences are compared with a small
    // tolerance.
    for (size_t i = 1; i < rows.size(); ++i)
      EXPECT_NEAR(rows[i][0] - rows[i - 1][0], c.step, 1e-9) << i;
    // A time curve is a number too: the row's own time.
    if (!c.byDepth) {
      // Column 0 is the index, 1 is ROPA and 2 is DATETIME, following the order of the requested
      // curves.
      EXPECT_EQ(rows.front()[2], rows.front()[0]);
    }
  }
}

TEST(SimTls, ServesHttpsWithACertificateForLocalhost) {
  witsml::SimOptions o = Options();
  o.tls = true;
  witsml::SimServer server(o);
  ASSERT_TRUE(server.Start()) << server.LastError();
  EXPECT_EQ(server.Url().rfind("https://localhost:", 0), 0u);
  QTemporaryDir dir;
  const std::string ca = dir.path().toStdString() + "/vxcert2.crt";
  {
    // The inner block closes the file, so the certificate is fully written before the client loads
    // it.
    std::ofstream out(ca);
    out << server.CaCertificatePem();
  }
  // The client connects by the name localhost and not by address, because verification also
  // compares the host name with the certificate.
  httplib::SSLClient cli("localhost", server.Port());
  cli.set_ca_cert_path(ca.c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_basic_auth("morwick", "morwick");
  auto res = cli.Post("/WMLS/Store", Template("LoginRequest.txt"), "text/html");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("<Token>"), std::string::npos);
  // One connection, one full hand-shake (httplib offers no session back).
  EXPECT_EQ(server.TlsHandshakes(), 1);
  EXPECT_EQ(server.TlsResumed(), 0);

  // A client that trusts another CA refuses the server.
  witsml::SimOptions o2 = Options();
  o2.tls = true;
  witsml::SimServer other(o2);
  ASSERT_TRUE(other.Start());
  // This client is given the first server's CA while it talks to the second one, so the hand-shake
  // must fail and Post returns no result.
  httplib::SSLClient wrong("localhost", other.Port());
  wrong.set_ca_cert_path(ca.c_str());
  wrong.enable_server_certificate_verification(true);
  EXPECT_FALSE(wrong.Post("/WMLS/Store", Template("LoginRequest.txt"), "text/html"));
}

} // namespace
