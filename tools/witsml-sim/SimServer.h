#pragma once
// witsml::SimServer: the loopback data server of the tests and of the demo.
//
//   witsml::SimOptions o;            // port 0 picks a free port
//   o.tls = true;                    // generates a CA and a localhost certificate
//   witsml::SimServer server(o);
//   if (!server.Start()) { ... server.LastError() ... }
//   server.Url();                    // "https://localhost:PORT/WMLS/Store"
//   server.ExportUrl();              // "https://localhost:PORT/Tolvane/Sorvex"
//   server.CaCertificatePem();       // write it where the client looks for its CA file
//   server.SetFault(witsml::RequestKind::Wells, {witsml::FaultMode::ServerError});
//   server.Exchanges();              // what was asked and answered so far
//   server.Stop();                   // also done by the destructor
//
// It listens on 127.0.0.1 only. Every request is a POST of one of the
// installation's request templates: the kind is recognised from the body's
// root element, the credentials from the Basic authorization header (checked
// against the configured users), the session token from the body's Token
// element. The login returns a token; any other request whose token is
// unknown, expired or another user's gets 401. All requests but the exports
// go to the store page "/WMLS/Store"; the exports go to "/Tolvane/Sorvex".
//
// The wells are simulated (SimWell.h): well "W-001" with wellbores "WB-001-1"
// and "WB-001-2", well "W-002" with wellbore "WB-002-1"; each wellbore has
// the time log "LOG-TIME" (header "LH-TIME"), the depth log "LOG-DEPTH"
// (header "LH-DEPTH"), the mud log "ML-1" and the real-time object "RT-1"
// (header "RTH-1", groups "GD-DRILL" and "GD-MUD"). WB-001-1 is spudded
// `historyDays` before the clock at Start() (on the hour), WB-002-1 a day
// and WB-001-2 three days later; history grows at one-second steps until the
// clock's now, and the hole deepens while the rig drills. Replies for the
// same seed, clock and request are the same bytes.
//
// Real-time channels (SimWell.cpp) carry the standard values as VxStandard
// under mnemonics of their own: the toolbar's ACTIVITYCODE, DATETIME,
// DEPHEVERT, DEPHEMEAS, DEPBTMEAS are "ACTC", "TIME", "DVER", "DMEA", "DBTM";
// the lagged depth LAGDEPTH (the last channel) is "DLAG"; the others (HKLA,
// WOBA, ...) use the standard value as mnemonic. The time log has the same
// curves; the depth log has "DEPTH" (DEPHEMEAS), "DXC" (the corrected
// d-exponent) and depth copies of ROPA, WOBA, RPMA, TQA, SPPA, GASA, METH
// under mnemonics of their own ("ROP", "WOB", ...). Time rows are
// "YYYY-MM-DDThh:mm:ssZ,value," and depth rows "depth,value," (the asked
// curve is described before the index). Exports answer CSV (heading, then
// rows ended by CR LF, -9999 for a curve the well does not have) or a LAS
// text; depth intervals come in tenths, export times are shifted by the
// request's time zone.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace witsml {

enum class RequestKind {
  Unknown,
  Login,                 // LoginRequest.txt
  Wells,                 // WellRequest.txt
  Wellbores,             // WellboreRequest.txt
  AllWellbores,          // WellboreRequest_SettingForm.txt
  RealtimeValues,        // RealTimeRequest.txt (+ RealTimeChannelRequest.txt fragments)
  LastMessages,          // RealtimeMessageRequest.txt
  LogData,               // LogInfoRequest.txt
  LogMessages,           // LogMessageRequest.txt
  CuttingsLithology,     // LithologyCuttingsRequest.txt
  InterpretedLithology,  // LithologyInterpretedRequest.txt
  MudLogs,               // LithologyMudLogRequest.txt
  WellLogs,              // WelllogRequest.txt
  LogHeaders,            // LogHeaderRequest.txt
  LogCurveInfo,          // LogCurveInfoDepthBasedRequest.txt
  RealtimeObjects,       // RealTimeMappingRequest.txt
  RealtimeHeaders,       // RealTimeHeaderRequest.txt
  GroupDefinitions,      // GroupDefinitionRequest.txt
  ChannelDefinitions,    // ChannelRequest.txt
  SubmitMessage,         // SubmitMessageRequest.txt
  SubmitRealtimeMessage, // SubmitRealtimeMessageRequest.txt
  ExportByDepth,         // ExportDate_DepthRequest.txt
  ExportByTime,          // ExportDate_TimeRequest.txt
};
const char* RequestKindName(RequestKind kind);
// The root element of the template of a kind ("" for Unknown).
const char* RequestRootElement(RequestKind kind);

enum class FaultMode {
  None,
  Unauthorized,       // 401 with a short XML body
  ServerError,        // 500 with a body
  EmptyBody,          // 200 with Content-Length 0
  NoContentLength,    // the normal reply, its Content-Length header left out
  CloseWithoutReply,  // the connection is closed without a byte sent
  Delay,              // the normal reply after delayMs
  FFBytes,            // the normal reply with 0xFF bytes put into the body
  NotXml,             // 200 with a body that is not XML
  CutReply,           // the normal head, then half of the body, then the connection closes
  Trickle,            // the normal reply in pieces, delayMs apart: a slow link that keeps bytes coming
};
const char* FaultModeName(FaultMode mode);

struct Fault {
  FaultMode mode = FaultMode::None;
  int delayMs = 0;    // Delay and Trickle
  int times = -1;     // how many requests it hits; -1 until cleared
};

struct SimUser {
  std::string name;
  std::string password;
};

struct SimOptions {
  int port = 0;                    // 0: a free port
  bool tls = false;
  // TLS: PEM files of the server certificate and key; both empty: a CA and
  // a certificate for certCommonName (and 127.0.0.1) are made at Start().
  std::string certFile, keyFile;
  std::string certCommonName = "localhost";
  // The host written into Url() and ExportUrl().
  std::string urlHost = "localhost";
  std::vector<SimUser> users = {{"morwick", "morwick"}};
  std::chrono::milliseconds tokenLifetime = std::chrono::hours(8);
  uint64_t seed = 1;
  std::optional<int64_t> fixedClock;  // UTC epoch seconds; wall clock when unset
  int historyDays = 7;
  // Synthetic extras, to size a wellbore like a large real one (0: none).
  // Log curves: the first half (rounded up) join the time log as "XT1",
  // "XT2", ..., the rest the depth log as "XD1", "XD2", .... Channels join
  // the channel definitions (and the real-time values) as "XC1", "XC2", ...
  // in the group of the curve they copy. Each extra copies, in turn, one of
  // the fixed curves or channels of its kind other than the index (TIME,
  // DEPTH): its VxStandard, unit and values. Negative counts are taken as 0.
  int extraLogCurves = 0;
  int extraChannels = 0;
  // Keep each request's body with its exchange (never a login's, which
  // carries the password): a bench replays them.
  bool keepRequestBodies = false;
};

// One request and its answer. The password is never kept.
struct Exchange {
  std::string page;
  std::string user;
  RequestKind kind = RequestKind::Unknown;
  std::map<std::string, std::string> values;  // placeholder name -> text found in the body
  int status = 0;                             // 0 when the connection was closed unanswered
  FaultMode fault = FaultMode::None;
  std::string body;        // the request body, with SimOptions::keepRequestBodies only
  size_t replyBytes = 0;   // the answer's body
};

class SimServer {
public:
  explicit SimServer(SimOptions options = {});
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // Binds 127.0.0.1 and serves on a thread of its own; false (LastError())
  // when the port cannot be bound or the certificate cannot be made.
  bool Start();
  void Stop();
  bool Running() const;
  int Port() const;
  std::string Url() const;
  std::string ExportUrl() const;
  std::string LastError() const;
  // PEM of the CA that signed the generated certificate (empty otherwise).
  std::string CaCertificatePem() const;

  // Faults per request kind; the next requests of that kind get it.
  void SetFault(RequestKind kind, Fault fault);
  void ClearFaults();

  std::vector<Exchange> Exchanges() const;
  void ClearExchanges();
  // Requests a Delay fault holds back now (received, not yet answered).
  int Delaying() const;
  // Answers the requests held back now at once, as if their delay were up.
  void ReleaseHeld();
  // Makes every token issued so far expire.
  void ExpireTokens();
  // TLS hand-shakes accepted so far, and how many of them resumed a session.
  int TlsHandshakes() const;
  int TlsResumed() const;
  // The clock the simulation runs on (UTC epoch seconds). SetClock moves a
  // fixed clock (tests that watch the well drill on); nullopt: wall clock.
  int64_t Now() const;
  void SetClock(std::optional<int64_t> utc);
  // Leaves a wellbore out of the wellbore lists (or puts it back): a
  // sidetrack the server did not list yet. Its data are still served.
  void SetWellboreListed(const std::string& wellboreUid, bool listed);

  // The body the server would answer to a request body, without HTTP,
  // authorization or faults (token checking included). For tests and tools.
  struct Reply {
    int status = 200;
    std::string contentType = "text/xml";
    std::string body;
  };
  Reply Answer(const std::string& page, const std::string& user, const std::string& body);

  struct Impl;

private:
  std::unique_ptr<Impl> m;
};

} // namespace witsml
