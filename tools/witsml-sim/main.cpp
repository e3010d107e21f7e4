// witsml-sim: the loopback data server as a program.
//
//   witsml-sim --port N [--tls] [--user U --password P]... [--seed S]
//              [--ca-out PATH] [--cert FILE --key FILE] [--cert-cn NAME]
//              [--fixed-clock EPOCH] [--token-minutes M] [--history-days D] [--quiet]
//
// Prints the store URL and the export URL (with --quiet nothing but errors),
// serves 127.0.0.1 until SIGINT or SIGTERM. Ends with 1 when the port cannot
// be had (another server on it). With --tls and no --cert/--key it makes a CA and a certificate for
// --cert-cn (default localhost) and writes the CA certificate to --ca-out
// (the viewer's CA file, "vxcert2.crt" in its program folder).
#include "platform/NumText.h"
#include "platform/SaveFile.h"
#include "tools/witsml-sim/SimServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: witsml-sim --port N [--tls] [--user U --password P]... [--seed S]\n"
               "                  [--ca-out PATH] [--cert FILE --key FILE] [--cert-cn NAME]\n"
               "                  [--fixed-clock EPOCH] [--token-minutes M] [--history-days D] [--quiet]\n");
  return 2;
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
    else return Usage();
  }
  if (!users.empty()) opt.users = users;

  witsml::SimServer server(opt);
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
