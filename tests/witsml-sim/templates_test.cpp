// The installed templates carry exactly the placeholders the viewer fills,
// spelled as it spells them (matching is case-sensitive).
#include "SimTestSupport.h"

#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace simtest;

namespace {

// Collects the distinct placeholders of a text; one used several times counts once. The match runs
// as far as letters and underscores go, so @wellboreID is found as a whole and a digit or an angle
// bracket ends the name.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> out;
  static const std::regex re("@[A-Za-z_]+");
  // A default-constructed iterator marks the end. The iterator reads from the text itself, which
  // therefore has to outlive the loop.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// The sets are compared for equality, so a missing, an extra or a differently cased placeholder
// fails. @wellID and @WellID are two different names here, and the templates use both.
TEST(SimTemplates, EachTemplateHoldsExactlyItsPlaceholders) {
  // A new or renamed template needs its row here, and the row must copy the case used in the file.
  const std::vector<std::pair<const char*, std::set<std::string>>> cases = {
      {"LoginRequest.txt", {}},
      {"WellRequest.txt", {"@Token"}},
      {"WellboreRequest.txt", {"@wellID", "@Token"}},
      {"WellboreRequest_SettingForm.txt", {"@Token"}},
      {"RealTimeRequest.txt", {"@wellID", "@wellboreID", "@realtimeID", "@request", "@Token"}},
      {"RealTimeChannelRequest.txt", {"@mnemonic"}},
      {"RealtimeMessageRequest.txt", {"@wellID", "@wellboreID", "@Token"}},
      {"LogInfoRequest.txt",
       {"@wellID", "@wellboreID", "@logID", "@logHID", "@mnemonic", "@startValue", "@endValue", "@TimeOrDepth", "@Token"}},
      {"LogMessageRequest.txt", {"@wellID", "@wellboreID", "@timefrom", "@timeto", "@Token"}},
      {"LithologyCuttingsRequest.txt",
       {"@WellID", "@WellboreID", "@MudLogID", "@StartDepth", "@EndDepth", "@LithologyType", "@Token"}},
      {"LithologyInterpretedRequest.txt",
       {"@WellID", "@WellboreID", "@MudLogID", "@StartDepth", "@EndDepth", "@LithologyType", "@Token"}},
      {"LithologyMudLogRequest.txt", {"@WellID", "@WellboreID", "@Token"}},
      {"WelllogRequest.txt", {"@wellID", "@wellboreID", "@Token"}},
      {"LogHeaderRequest.txt", {"@wellID", "@wellboreID", "@logID", "@Token"}},
      {"LogCurveInfoDepthBasedRequest.txt", {"@wellID", "@wellboreID", "@logID", "@ulogID", "@Token"}},
      {"RealTimeMappingRequest.txt", {"@wellID", "@wellboreID", "@Token"}},
      {"RealTimeHeaderRequest.txt", {"@wellID", "@wellboreID", "@realtimeID", "@Token"}},
      {"GroupDefinitionRequest.txt", {"@wellID", "@wellboreID", "@realtimeID", "@realtimeHID", "@Token"}},
      {"ChannelRequest.txt", {"@wellID", "@wellboreID", "@realtimeID", "@realtimeHID", "@groupDefID", "@Token"}},
      {"SubmitMessageRequest.txt", {"@wellID", "@wellboreID", "@time", "@Message", "@Token"}},
      {"SubmitRealtimeMessageRequest.txt", {"@wellID", "@wellboreID", "@time", "@Message", "@Token"}},
      {"ExportDate_DepthRequest.txt",
       {"@Depth_From", "@Depth_End", "@ExportType", "@wellId", "@WellboreID", "@Token", "@Curves", "@Interval"}},
      {"ExportDate_TimeRequest.txt", {"@Date_From", "@Date_End", "@Time_Zone", "@ExportType", "@wellId", "@WellboreID",
                                      "@Token", "@Curves", "@Interval"}},
      {"LAS File example.las", {"@Wellname", "@Range", "@StandardValues", "@curves", "@values"}},
  };
  const QDir dir(testenv::SourceDir() + "/data/XMLRequests");
  // Together with the check for empty text below, the count ties folder and table to each other: a
  // file without a row makes the numbers differ, and a row without a file yields no text.
  EXPECT_EQ(dir.entryList(QDir::Files).size(), static_cast<int>(cases.size()));
  for (const auto& [name, expected] : cases) {
    const std::string text = Template(name);
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(Placeholders(text), expected) << name;
    // Every template but the fragment is a whole XML document once filled.
    const std::string n = name;
    // These two kinds are not XML documents on their own: the channel fragment belongs inside
    // another request, and the .las file is plain text.
    if (n == "RealTimeChannelRequest.txt" || n.ends_with(".las")) continue;
    pugi::xml_document doc;
    // Only the placeholders that stand for markup are filled. The others may stay, because text
    // such as @Token is valid XML content.
    EXPECT_TRUE(LoadXml(doc, Fill(text, {{"@request", ""}, {"@Curves", "<ROPA/>"}}))) << name;
  }
}

} // namespace
