// witsml-sim's request handling, token check passed: every "@Token" of the
// input is the token of a login made at start, so that inputs grown from
// the request templates reach the simulated wells.
#include "FuzzSupport.h"

#include "tools/witsml-sim/SimServer.h"
#include "tools/witsml-sim/SimWorld.h"

#include <pugixml.hpp>

namespace {
witsml::SimServer* gServer = nullptr;
std::string gToken;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  witsml::SimOptions o;
  o.fixedClock = 1781006400;  // replies depend on the input only
  o.historyDays = 3;
  gServer = new witsml::SimServer(o);
  const auto login = gServer->Answer("/WMLS/Store", "morwick", "<WMLS_Login/>");
  pugi::xml_document doc;
  doc.load_string(login.body.c_str());
  gToken = doc.select_node("//Token").node().text().get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
  for (size_t p = 0; (p = body.find("@Token", p)) != std::string::npos; p += gToken.size())
    body.replace(p, 6, gToken);
  witsml::RequestKindOf(body);
  for (const char* page : {"/WMLS/Store", "/Tolvane/Sorvex"})
    gServer->Answer(page, "morwick", body);
  return 0;
}
