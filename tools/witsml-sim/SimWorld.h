#pragma once
// Requests of the installation's templates and the simulated wells that
// answer them. No HTTP here: SimServer.cpp carries the bytes.
#include "tools/witsml-sim/SimServer.h"
#include "tools/witsml-sim/SimWell.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace witsml {

struct ParsedRequest {
  RequestKind kind = RequestKind::Unknown;
  bool wellFormed = false;
  std::string token;
  bool hasToken = false;
  std::map<std::string, std::string> values;  // without the token
  std::vector<std::string> channels;          // real-time mnemonics asked for
  std::vector<std::string> curves;            // export standard values
};

// Reads a request body in time linear in its length, without recursion.
ParsedRequest ParseRequest(const std::string& body);
// The kind named by the body's first element (after the declaration,
// comments and a document type), without parsing the rest: what is known of
// a request before its credentials are checked.
RequestKind RequestKindOf(std::string_view body);

class SimWorld {
public:
  // A synthetic curve or channel (SimOptions::extraLogCurves, extraChannels)
  // and the index of the fixed one whose values it serves.
  struct Extra {
    std::string mnemonic;
    int base;
  };
  SimWorld(uint64_t seed, int64_t start, int historyDays, int extraLogCurves = 0, int extraChannels = 0);

  // Answers a parsed request whose token was accepted.
  SimServer::Reply Answer(const ParsedRequest& request, int64_t now);
  // See SimServer::SetWellboreListed.
  void SetWellboreListed(const std::string& wellboreUid, bool listed);

private:
  struct Wellbore {
    std::string wellUid, wellName, country, field, uid, name;
    std::unique_ptr<SimWell> sim;
    std::vector<WellMessage> submitted;
  };
  Wellbore* Find(const std::string& wellUid, const std::string& wellboreUid);
  // Index into RealtimeChannels() / DepthCurves() of a mnemonic, extras
  // included; -1 when unknown.
  int TimeCurveIndex(const std::string& mnemonic) const;
  int DepthCurveIndex(const std::string& mnemonic) const;
  int ChannelIndex(const std::string& mnemonic) const;
  std::vector<WellMessage> AllMessages(Wellbore& wb, int64_t from, int64_t to);

  std::string Wells();
  std::string Wellbores(const std::string& wellUid, bool all);
  std::string RealtimeValues(const ParsedRequest& r, int64_t now);
  std::string LastMessages(const ParsedRequest& r, int64_t now);
  std::string LogData(const ParsedRequest& r, int64_t now);
  std::string LogMessages(const ParsedRequest& r, int64_t now);
  std::string Lithology(const ParsedRequest& r, int64_t now, bool cuttings);
  std::string MudLogs(const ParsedRequest& r);
  std::string WellLogs(const ParsedRequest& r, int64_t now, int level);
  std::string RealtimeMapping(const ParsedRequest& r, int64_t now, int level);
  SimServer::Reply Submit(const ParsedRequest& r, int64_t now);
  SimServer::Reply Export(const ParsedRequest& r, int64_t now, bool byDepth);

  std::vector<Wellbore> m_wellbores;
  std::vector<Extra> m_extraTimeCurves, m_extraDepthCurves, m_extraChannels;
  std::mutex m_messagesLock;
  std::mutex m_unlistedLock;
  std::set<std::string> m_unlisted;
};

} // namespace witsml
