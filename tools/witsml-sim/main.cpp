// witsml-sim: the loopback data server as a program.
//
//   witsml-sim --port N [--tls] [--user U --password P]... [--seed S]
//              [--ca-out PATH] [--cert FILE --key FILE] [--cert-cn NAME]
//              [--fixed-clock EPOCH] [--token-minutes M] [--history-days D] [--quiet]
//              [--fault KIND[:REQUEST][=MS]]...
//
// Prints the store URL and the export URL (with --quiet nothing but errors),
// serves 127.0.0.1 until SIGINT or SIGTERM. Ends with 1 when the port cannot
// be had (another server on it). With --tls and no --cert/--key it makes a CA and a certificate for
// --cert-cn (default localhost) and writes the CA certificate to --ca-out
// (the viewer's CA file, "vxcert2.crt" in its program folder).
// --fault makes the server misbehave as the tests' faults do, to try a client
// against a slow or broken server: KIND is a fault name (Delay=MS answers
// after MS milliseconds; a Delay past the client's time-out is a stall;
// Trickle=MS sends the reply in pieces MS milliseconds apart, a slow link),
// REQUEST a request kind (every kind when left out). Repeatable; a later
// fault on the same kind replaces the earlier one.
#include "platform/NumText.h"
#include "platform/SaveFile.h"
#include "tools/witsml-sim/SimServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

constexpr witsml::FaultMode kFaultModes[] = {
    witsml::FaultMode::Unauthorized,      witsml::FaultMode::ServerError,
    witsml::FaultMode::EmptyBody,         witsml::FaultMode::NoContentLength,
    witsml::FaultMode::CloseWithoutReply, witsml::FaultMode::Delay,
    witsml::FaultMode::FFBytes,           witsml::FaultMode::NotXml,
    witsml::FaultMode::CutReply,          witsml::FaultMode::Trickle,
};

// Every kind a request can be recognised as (Unknown is no request).
std::vector<witsml::RequestKind> RequestKinds() {
  std::vector<witsml::RequestKind> kinds;
  for (int k = static_cast<int>(witsml::RequestKind::Login);
       k <= static_cast<int>(witsml::RequestKind::ExportByTime); ++k)
    kinds.push_back(static_cast<witsml::RequestKind>(k));
  return kinds;
}

int Usage(bool asked) {
  std::FILE* out = asked ? stdout : stderr;
  std::fprintf(out,
               "usage: witsml-sim --port N [--tls] [--user U --password P]... [--seed S]\n"
               "                  [--ca-out PATH] [--cert FILE --key FILE] [--cert-cn NAME]\n"
               "                  [--fixed-clock EPOCH] [--token-minutes M] [--history-days D] [--quiet]\n"
               "                  [--fault KIND[:REQUEST][=MS]]...\n"
               "\n"
               "--fault answers the requests of REQUEST (every request when left out) with the\n"
               "fault KIND; repeatable. Delay=MS answers after MS milliseconds: a delay longer\n"
               "than the client's time-out stalls it. Trickle=MS sends the reply in pieces, MS\n"
               "milliseconds apart: a slow link whose bytes keep coming.\n"
               "  KIND:   ");
  for (witsml::FaultMode m : kFaultModes)
    std::fprintf(out, " %s", witsml::FaultModeName(m));
  std::fprintf(out, "\n  REQUEST:");
  int column = 11;
  for (witsml::RequestKind k : RequestKinds()) {
    const int width = static_cast<int>(std::strlen(witsml::RequestKindName(k))) + 1;
    if (column + width > 79) {
      std::fprintf(out, "\n          ");
      column = 10;
    }
    std::fprintf(out, " %s", witsml::RequestKindName(k));
    column += width;
  }
  std::fprintf(out, "\n");
  return asked ? 0 : 2;
}

// One --fault argument: KIND[:REQUEST][=MS]. MS is taken by Delay and
// Trickle only, and they need it.
struct FaultArg {
  witsml::FaultMode mode = witsml::FaultMode::None;
  std::optional<witsml::RequestKind> kind;  // every kind when unset
  int delayMs = 0;
};

std::optional<FaultArg> ParseFault(std::string_view text) {
  FaultArg f;
  std::optional<long long> ms;
  if (const size_t eq = text.find('='); eq != std::string_view::npos) {
    ms = platform::ParseInt(std::string(text.substr(eq + 1)));
    if (!ms || *ms < 0 || *ms > 3600 * 1000)
      return std::nullopt;
    text = text.substr(0, eq);
  }
  std::string_view request;
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    request = text.substr(colon + 1);
    text = text.substr(0, colon);
    if (request.empty())
      return std::nullopt;
  }
  for (witsml::FaultMode m : kFaultModes)
    if (text == witsml::FaultModeName(m))
      f.mode = m;
  if (f.mode == witsml::FaultMode::None)
    return std::nullopt;
  if (!request.empty()) {
    for (witsml::RequestKind k : RequestKinds())
      if (request == witsml::RequestKindName(k))
        f.kind = k;
    if (!f.kind)
      return std::nullopt;
  }
  const bool timed = f.mode == witsml::FaultMode::Delay || f.mode == witsml::FaultMode::Trickle;
  if (timed != ms.has_value())
    return std::nullopt;
  f.delayMs = ms ? static_cast<int>(*ms) : 0;
  return f;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
  return platform::WriteFileAtomic(QString::fromStdString(path), text);
}

} // namespace

int main(int argc, char** argv) {
  witsml::SimOptions opt;
  opt.port = 8443;
  std::string caOut;
  bool quiet = false;
  std::vector<witsml::SimUser> users;
  std::vector<FaultArg> faults;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    auto number = [&](long long& v) {
      const char* t = next();
      const auto n = t ? platform::ParseInt(t) : std::nullopt;
      if (!n) return false;
      v = *n;
      return true;
    };
    long long n = 0;
    if (a == "--port" && number(n) && n >= 0 && n < 65536) opt.port = static_cast<int>(n);
    else if (a == "--tls") opt.tls = true;
    else if (a == "--user" && i + 1 < argc) users.push_back({next(), ""});
    else if (a == "--password" && i + 1 < argc && !users.empty()) users.back().password = next();
    else if (a == "--seed" && number(n)) opt.seed = static_cast<uint64_t>(n);
    else if (a == "--ca-out" && i + 1 < argc) caOut = next();
    else if (a == "--cert" && i + 1 < argc) opt.certFile = next();
    else if (a == "--key" && i + 1 < argc) opt.keyFile = next();
    else if (a == "--cert-cn" && i + 1 < argc) opt.certCommonName = opt.urlHost = next();
    else if (a == "--fixed-clock" && number(n)) opt.fixedClock = n;
    else if (a == "--token-minutes" && number(n) && n > 0) opt.tokenLifetime = std::chrono::minutes(n);
    else if (a == "--history-days" && number(n) && n > 0 && n < 400) opt.historyDays = static_cast<int>(n);
    else if (a == "--quiet") quiet = true;
    else if (a == "--fault" && i + 1 < argc) {
      const std::string text = next();
      const std::optional<FaultArg> f = ParseFault(text);
      if (!f) {
        std::fprintf(stderr, "witsml-sim: not a fault: %s\n", text.c_str());
        return Usage(false);
      }
      faults.push_back(*f);
    }
    else if (a == "--help" || a == "-h") return Usage(true);
    else return Usage(false);
  }
  if (!users.empty()) opt.users = users;

  witsml::SimServer server(opt);
  for (const FaultArg& f : faults)
    for (witsml::RequestKind k : f.kind ? std::vector<witsml::RequestKind>{*f.kind} : RequestKinds())
      server.SetFault(k, {f.mode, f.delayMs, -1});
  if (!server.Start()) {
    std::fprintf(stderr, "witsml-sim: %s\n", server.LastError().c_str());
    return 1;
  }
  if (!caOut.empty()) {
    if (server.CaCertificatePem().empty()) {
      std::fprintf(stderr, "witsml-sim: --ca-out needs --tls with a generated certificate\n");
    } else if (!WriteFileAtomically(caOut, server.CaCertificatePem())) {
      std::fprintf(stderr, "witsml-sim: cannot write %s\n", caOut.c_str());
      return 1;
    }
  }
  if (!quiet) {
    std::printf("%s\n%s\n", server.Url().c_str(), server.ExportUrl().c_str());
    std::fflush(stdout);
    for (const FaultArg& f : faults)
      std::fprintf(stderr, "fault %s%s%s on %s\n", witsml::FaultModeName(f.mode),
                   f.delayMs > 0 ? "=" : "",
                   f.delayMs > 0 ? std::to_string(f.delayMs).c_str() : "",
                   f.kind ? witsml::RequestKindName(*f.kind) : "every request");
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  size_t shown = 0;
  while (!gStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (quiet) continue;
    const auto ex = server.Exchanges();
    for (; shown < ex.size(); ++shown) {
      // Never the password, nor the token.
      std::fprintf(stderr, "%s %s %s -> %d\n", ex[shown].page.c_str(), ex[shown].user.c_str(),
                   witsml::RequestKindName(ex[shown].kind), ex[shown].status);
    }
    if (ex.size() > 10000) {
      server.ClearExchanges();
      shown = 0;
    }
  }
  server.Stop();
  return 0;
}
