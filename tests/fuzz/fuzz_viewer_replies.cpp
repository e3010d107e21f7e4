// The viewer's parsers of server replies, each given the same bytes: the
// shared reply loader and walk, the login's token search, the log and the
// real-time mapping parsers for every request kind.
#include "FuzzSupport.h"

#include "common/XmlRead.h"
#include "viewer/dialogs/Login.h"
#include "viewer/threads/RealThreadMapping.h"
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/Session.h"
#include "viewer/threads/ThreadMapping.h"

#include <pugixml.hpp>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::NextInput();
  const std::string body(reinterpret_cast<const char*>(data), size);
  pugi::xml_document doc;
  try {
    LoadXmlReply(doc, body);
  } catch (const EXmlReplyError&) {
    return 0;  // the others throw the same for the same bytes
  }
  size_t nodes = 0;
  xmlread::WalkDescendants(doc, [&](const pugi::xml_node&) { ++nodes; });

  static Session* session = new Session;
  static TLogin* login = new TLogin(nullptr, *session);
  login->Token.clear();
  login->GetTokenFromResponse(doc.document_element());

  for (int kind = 1; kind <= 4; ++kind) {
    TThreadMapping logs(*session, "W-001", "WB-001-1");
    TRealThreadMapping realtime(*session, "W-001", "WB-001-1");
    try {
      logs.ParseReply(kind, body);
      realtime.ParseReply(kind, body);
    } catch (const EXmlReplyError&) {
    }
  }
  return 0;
}
