#pragma once
// Shared helpers of the simulator tests: templates from data/XMLRequests,
// filled the way the viewer fills them, and posts through httplib.
#include "tools/witsml-sim/SimServer.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace simtest {

using Replacements = std::vector<std::pair<std::string, std::string>>;

constexpr int64_t kClock = 1781006400;  // 2026-06-09 12:00:00 UTC

std::string Template(const std::string& name);
// Every occurrence, case-sensitive, in the order given.
std::string Fill(std::string text, const Replacements& replacements);

witsml::SimOptions Options(uint64_t seed = 7);

struct Posted {
  bool answered = false;  // false: no HTTP reply at all
  int status = 0;
  std::string body;
  bool hasContentLength = false;
};
Posted Post(const witsml::SimServer& server, const std::string& page, const std::string& body,
            const std::string& user = "morwick", const std::string& password = "morwick");
std::string StorePage();
std::string ExportPage();
// Logs in and returns the token (empty on failure).
std::string Login(const witsml::SimServer& server, const std::string& user = "morwick",
                  const std::string& password = "morwick");

// The real-time request with one channel fragment per mnemonic.
std::string RealtimeRequest(const std::string& well, const std::string& wellbore, const std::string& realtime,
                            const std::vector<std::string>& mnemonics, const std::string& token);

bool LoadXml(pugi::xml_document& doc, const std::string& body);

} // namespace simtest
