/*
 * Builds request bodies from template files and posts them to a simulator on the local machine.
 * Template reads the text, Fill puts in the values, Post sends it, and Login and RealtimeRequest
 * combine these steps. No state is kept between calls, so the caller carries the token from Login
 * into later requests. A failed step shows up as an empty string or an unanswered Posted, which
 * the tests have to check.
 */
#include "SimTestSupport.h"

#include "support/TestEnv.h"

#include <fstream>
#include <sstream>

namespace simtest {

std::string Template(const std::string& name) {
  const std::string path = testenv::SourceDir().toStdString() + "/data/XMLRequests/" + name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fill(std::string text, const Replacements& replacements) {
  for (const auto& [from, to] : replacements) {
    // Stepping past the inserted text keeps a value that contains its own placeholder from being
    // replaced again. The placeholder must not be empty, since an empty one matches everywhere.
    for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
  }
  return text;
}

witsml::SimOptions Options(uint64_t seed) {
  witsml::SimOptions o;
  o.seed = seed;
  o.fixedClock = kClock;
  return o;
}

std::string StorePage() { return "/WMLS/Store"; }
std::string ExportPage() { return "/Tolvane/Sorvex"; }

Posted Post(const witsml::SimServer& server, const std::string& page, const std::string& body,
            const std::string& user, const std::string& password) {
  httplib::Client cli("127.0.0.1", server.Port());
  cli.set_read_timeout(10, 0);
  if (!user.empty()) cli.set_basic_auth(user.c_str(), password.c_str());
  Posted p;
  auto res = cli.Post(page.c_str(), body, "text/html");
  // Without a reply the defaults stand: answered is false and status is 0.
  if (!res) return p;
  p.answered = true;
  p.status = res->status;
  p.body = res->body;
  p.hasContentLength = res->has_header("Content-Length");
  return p;
}

std::string Login(const witsml::SimServer& server, const std::string& user, const std::string& password) {
  const Posted p = Post(server, StorePage(), Template("LoginRequest.txt"), user, password);
  pugi::xml_document doc;
  if (p.status != 200 || !LoadXml(doc, p.body)) return "";
  return doc.select_node("//Token").node().text().get();
}

std::string RealtimeRequest(const std::string& well, const std::string& wellbore, const std::string& realtime,
                            const std::vector<std::string>& mnemonics, const std::string& token) {
  std::string request;
  for (const std::string& m : mnemonics) request += Fill(Template("RealTimeChannelRequest.txt"), {{"@mnemonic", m}});
  // Pairs apply in order, so @Token is also filled inside the fragments that @request has just
  // brought in.
  return Fill(Template("RealTimeRequest.txt"), {{"@wellID", well},
                                                {"@wellboreID", wellbore},
                                                {"@realtimeID", realtime},
                                                {"@request", request},
                                                {"@Token", token}});
}

bool LoadXml(pugi::xml_document& doc, const std::string& body) {
  return static_cast<bool>(doc.load_buffer(body.data(), body.size()));
}

} // namespace simtest
