// Requests per second over loopback (plain, TLS with a new session each time,
// TLS with a kept, resumed session), all from wall time; the resumed against
// new ratio beside the one `openssl s_time -reuse` against `-new` reaches on
// the same server in the same run; and the time to receive a 50 MB body
// beside a plain socket read of the same bytes into a buffer of the same
// size, allocated the same way.
#include "bench/BenchMain.h"
#include "common/HttpClient.h"
#include "common/Tls.h"
#include "platform/Paths.h"
#include "tests/common/http/RawServer.h"
#include "tests/common/http/TestPki.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace {

using rawserver::RawConn;
using rawserver::RawServer;

const testpki::Pki& Pki() {
  static const testpki::Pki pki;
  return pki;
}

// The CA as the default file of the process's own program folder
// (UseFoldersIn), for kept sessions.
const std::string& CaFile() {
  static const std::string path = [] {
    const std::string p =
        platform::JoinPath(platform::KnownProgramFolder(), QString::fromLatin1(kDefaultCAFileName))
            .toStdString();
    testpki::WritePem(p, Pki().ca.cert);
    return p;
  }();
  return path;
}

void SmallReply(RawConn& c) {
  c.ReadRequest();
  c.Write(rawserver::Reply("<ok/>"));
}

int PostOnce(const std::string& url, FHTTP_CLIENT& c) {
  static const char kBody[] = "<request><token>abc</token></request>";
  c.recv_timeout = 10000;
  c.use_auth = 1;
  std::strcpy(c.user_name, "user");
  std::strcpy(c.password, "pass");
  c.Post(url.c_str(), kBody, static_cast<int32_t>(sizeof kBody - 1));
  return c.error_code;
}

void BM_PlainRequests(benchmark::State& state) {
  RawServer server(SmallReply);
  const std::string url = server.Url("/witsml");
  for (auto _ : state) {
    FHTTP_CLIENT c;
    if (PostOnce(url, c) != 200)
      state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TlsNewSessionRequests(benchmark::State& state) {
  RawServer server(SmallReply, testpki::ServerContext(Pki().localhost));
  const std::string url = server.Url("/witsml", "localhost");
  const std::string& ca = CaFile();
  for (auto _ : state) {
    FHTTP_CLIENT c;
    c.use_ca_file = 1;
    c.ca_file = ca.c_str();
    if (PostOnce(url, c) != 200)
      state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TlsNewSessionRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TlsResumedSessionRequests(benchmark::State& state) {
  RawServer server(SmallReply, testpki::ServerContext(Pki().localhost));
  const std::string url = server.Url("/witsml", "localhost");
  CaFile();
  TLS_CONNECTION session = CreateSSLSession();
  if (session.ssl == nullptr) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) {
    FHTTP_CLIENT c;
    c.keep_ssl_session = 1;
    c.ssl = session.ssl;
    c.ssl_ctx = session.ctx;
    if (PostOnce(url, c) != 200)
      state.SkipWithError("request failed");
  }
  state.counters["resumed"] =
      benchmark::Counter(server.Resumed(), benchmark::Counter::kDefaults);
  state.SetItemsProcessed(state.iterations());
  FreeSSLConnection(session);
}
BENCHMARK(BM_TlsResumedSessionRequests)->Unit(benchmark::kMicrosecond)->UseRealTime();

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Requests made one after another for about `seconds`: how many, and the
// wall time they took; 0 requests when one failed.
struct Count {
  double n = 0, seconds = 0;
  void operator+=(const Count& o) { n += o.n, seconds += o.seconds; }
  double PerSecond() const { return seconds > 0 ? n / seconds : 0; }
};

template <class Request>
Count Requests(double seconds, Request request) {
  const auto start = Clock::now();
  Count c;
  while (Seconds(Clock::now() - start) < seconds) {
    if (!request())
      return {};
    ++c.n;
  }
  c.seconds = Seconds(Clock::now() - start);
  return c;
}

// Connections that `openssl s_time` makes against the server in about
// `seconds` (with a GET of one page, so that it reads the reply and, on TLS
// 1.3, the session tickets). Counted by the server between its first and
// last hand-shake of the run, so that starting the program does not count.
// It is given our CA file: OpenSSL checks the server's chain whatever the
// verify mode, and without the CA the check ends at an unknown issuer before
// any signature is verified, a full hand-shake's work our client must do.
Count STime(const RawServer& server, bool reuse, int seconds) {
  QProcess p;
  // It prints a mark per connection: to a pipe of ours that would wake this
  // process each time, on top of the server's work.
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(QStringLiteral("openssl"),
          {QStringLiteral("s_time"), QStringLiteral("-connect"),
           QStringLiteral("127.0.0.1:%1").arg(server.Port()), QStringLiteral("-CAfile"),
           QString::fromStdString(CaFile()), QStringLiteral("-www"), QStringLiteral("/witsml"),
           reuse ? QStringLiteral("-reuse") : QStringLiteral("-new"), QStringLiteral("-time"),
           QString::number(seconds)});
  if (!p.waitForStarted(10000))
    return {};
  const int before = server.Handshakes();
  int first = -1, last = -1;
  Clock::time_point firstAt, lastAt;
  const auto limit = Clock::now() + std::chrono::seconds(seconds + 30);
  while (!p.waitForFinished(1) && Clock::now() < limit) {
    const int n = server.Handshakes() - before;
    if (n > 0 && first < 0) {
      first = n;
      firstAt = Clock::now();
    }
    if (n > last) {
      last = n;
      lastAt = Clock::now();
    }
  }
  if (p.state() != QProcess::NotRunning || p.exitCode() != 0 || first < 0 || last <= first)
    return {};
  return {double(last - first), Seconds(lastAt - firstAt)};
}

// Both ratios in one run against one server, in interleaved rounds so that
// the machine's load is shared alike; every other round runs its four parts
// in the reverse order. Goal: ours at least 0.9 of openssl's, pooled over
// the rounds. On a shared machine the load moves within a run: the spread
// of the rounds' own ratios is shown beside (low, median, high).
// The server's view splits each client's connections into the hand-shake,
// the rest of the connection and the client's own work outside it: s_time
// looks the host up anew for each connection (getaddrinfo with a netlink
// query), ours does not, so the ratios of the hand-shakes and of the whole
// connections compare like with like where the wall-time ratio cannot.
void BM_TlsResumedVsNewAgainstSTime(benchmark::State& state) {
  RawServer server(SmallReply, testpki::ServerContext(Pki().localhost));
  const std::string url = server.Url("/witsml", "localhost");
  const std::string& ca = CaFile();
  constexpr int kRounds = 8;
  Count oursNew, oursResumed, sNew, sReuse;
  // The server's view of each side's hand-shakes and connections.
  RawServer::Timings oursTimings, sTimings;
  auto timed = [&](RawServer::Timings& into, auto part) {
    const RawServer::Timings before = server.TlsTimings();
    part();
    const RawServer::Timings d = server.TlsTimings() - before;
    into = {into.full + d.full,
            into.resumed + d.resumed,
            into.fullHandshakeUs + d.fullHandshakeUs,
            into.resumedHandshakeUs + d.resumedHandshakeUs,
            into.fullConnectionUs + d.fullConnectionUs,
            into.resumedConnectionUs + d.resumedConnectionUs};
  };
  std::vector<double> perRound;
  int sResumed = 0;
  bool failed = false;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && !failed; ++round) {
      Count n, r, sn, sr;
      auto ours = [&] {
        n = Requests(1, [&] {
          FHTTP_CLIENT c;
          c.use_ca_file = 1;
          c.ca_file = ca.c_str();
          return PostOnce(url, c) == 200;
        });
        TLS_CONNECTION session = CreateSSLSession();
        r = session.ssl == nullptr ? Count{} : Requests(1, [&] {
          FHTTP_CLIENT c;
          c.keep_ssl_session = 1;
          c.ssl = session.ssl;
          c.ssl_ctx = session.ctx;
          return PostOnce(url, c) == 200;
        });
        FreeSSLConnection(session);
      };
      auto theirs = [&] {
        sn = STime(server, false, 1);
        const int resumedBefore = server.Resumed();
        sr = STime(server, true, 1);
        sResumed += server.Resumed() - resumedBefore;
      };
      if (round % 2 == 0) {
        timed(oursTimings, ours);
        timed(sTimings, theirs);
      } else {
        timed(sTimings, theirs);
        timed(oursTimings, ours);
      }
      failed = n.n == 0 || r.n == 0 || sn.n == 0 || sr.n == 0;
      if (!failed)
        perRound.push_back((r.PerSecond() / n.PerSecond()) / (sr.PerSecond() / sn.PerSecond()));
      oursNew += n;
      oursResumed += r;
      sNew += sn;
      sReuse += sr;
    }
  }
  if (failed || perRound.empty()) {
    state.SkipWithError("a request failed, or openssl s_time could not be run");
    return;
  }
  std::sort(perRound.begin(), perRound.end());
  const size_t k = perRound.size();
  const double median = k % 2 ? perRound[k / 2] : (perRound[k / 2 - 1] + perRound[k / 2]) / 2;
  const double ours = oursNew.PerSecond() > 0 ? oursResumed.PerSecond() / oursNew.PerSecond() : 0;
  const double theirs = sNew.PerSecond() > 0 ? sReuse.PerSecond() / sNew.PerSecond() : 0;
  state.counters["new_per_s"] = oursNew.PerSecond();
  state.counters["resumed_per_s"] = oursResumed.PerSecond();
  state.counters["ratio"] = ours;
  state.counters["s_time_new_per_s"] = sNew.PerSecond();
  state.counters["s_time_reuse_per_s"] = sReuse.PerSecond();
  state.counters["s_time_resumed"] = sResumed;
  state.counters["s_time_ratio"] = theirs;
  state.counters["ratio_vs_s_time"] = theirs > 0 ? ours / theirs : 0;
  state.counters["rounds_median"] = median;
  state.counters["rounds_low"] = perRound.front();
  state.counters["rounds_high"] = perRound.back();
  // Per connection as the server saw it (µs): the hand-shake, and the rest
  // of the connection up to its close, full and resumed, and the hand-shake
  // ratio of each client.
  // What is left of the wall time per connection is the client's own work
  // outside the connection (making the socket, a name look-up, freeing).
  struct Ratios {
    double handshake = 0, connection = 0;
  };
  auto phases = [&](const char* who, const RawServer::Timings& t, const Count& full,
                    const Count& resumed) {
    auto mean = [](double us, double n) { return n > 0 ? us / n : 0; };
    const double fullHs = mean(t.fullHandshakeUs, t.full);
    const double resumedHs = mean(t.resumedHandshakeUs, t.resumed);
    const double fullConn = mean(t.fullConnectionUs, t.full);
    const double resumedConn = mean(t.resumedConnectionUs, t.resumed);
    const std::string w = who;
    state.counters[w + "_hs_full_us"] = fullHs;
    state.counters[w + "_hs_resumed_us"] = resumedHs;
    state.counters[w + "_rest_full_us"] = fullConn - fullHs;
    state.counters[w + "_rest_resumed_us"] = resumedConn - resumedHs;
    state.counters[w + "_outside_full_us"] = 1e6 / full.PerSecond() - fullConn;
    state.counters[w + "_outside_resumed_us"] = 1e6 / resumed.PerSecond() - resumedConn;
    return Ratios{resumedHs > 0 ? fullHs / resumedHs : 0,
                  resumedConn > 0 ? fullConn / resumedConn : 0};
  };
  const Ratios oursPh = phases("ours", oursTimings, oursNew, oursResumed);
  const Ratios theirsPh = phases("s_time", sTimings, sNew, sReuse);
  state.counters["hs_ratio"] = oursPh.handshake;
  state.counters["s_time_hs_ratio"] = theirsPh.handshake;
  state.counters["hs_ratio_vs_s_time"] =
      theirsPh.handshake > 0 ? oursPh.handshake / theirsPh.handshake : 0;
  state.counters["conn_ratio"] = oursPh.connection;
  state.counters["s_time_conn_ratio"] = theirsPh.connection;
  state.counters["conn_ratio_vs_s_time"] =
      theirsPh.connection > 0 ? oursPh.connection / theirsPh.connection : 0;
}
BENCHMARK(BM_TlsResumedVsNewAgainstSTime)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// 50 MB through the client, and the same reply read straight off a socket
// into a buffer of the body's size allocated as the client allocates a body,
// in reads of the client's size. Goal: plain time / client time >= 0.8.
// The plain read into a buffer from new[] is shown beside (first touch of
// 4 KiB pages).
void BM_Receive50MB(benchmark::State& state) {
  constexpr size_t kBody = 50 * 1000 * 1000;
  static const std::string reply = rawserver::Reply(std::string(kBody, 'd'));
  RawServer server([](RawConn& c) {
    c.ReadRequest();
    c.Write(reply);
  });
  const std::string url = server.Url("/big");
  double clientSeconds = 0, rawSeconds = 0, newSeconds = 0;
  auto plainRead = [&](bool likeClient) {
    const auto t0 = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.Port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    static const char kRequest[] = "POST /big HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
    char* buf = likeClient ? HttpAllocBody(reply.size()) : new char[reply.size() + 1];
    size_t got = 0;
    while (buf != nullptr && got < reply.size()) {
      const ssize_t n = ::recv(fd, buf + got, std::min<size_t>(reply.size() - got, 4 << 20), 0);
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buf);
    if (likeClient)
      HttpFreeBody(buf);
    else
      delete[] buf;
    (likeClient ? rawSeconds : newSeconds) += Seconds(Clock::now() - t0);
    return got == reply.size();
  };
  bool clientFirst = false;
  for (auto _ : state) {
    clientFirst = !clientFirst;
    bool ok = clientFirst || plainRead(true);
    const auto t1 = Clock::now();
    FHTTP_CLIENT c;
    const int code = PostOnce(url, c);
    const double s = Seconds(Clock::now() - t1);
    ok = ok && code == 200 && size_t(c.body_length) == kBody;
    if (clientFirst)
      ok = plainRead(true) && ok;
    ok = plainRead(false) && ok;
    if (!ok)
      state.SkipWithError("transfer failed");
    clientSeconds += s;
    state.SetIterationTime(s);
  }
  const double n = double(state.iterations());
  state.counters["plain_read_ms"] = n > 0 ? rawSeconds / n * 1e3 : 0;
  state.counters["vs_plain_read"] = clientSeconds > 0 ? rawSeconds / clientSeconds : 0;
  state.counters["plain_read_new_ms"] = n > 0 ? newSeconds / n * 1e3 : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(kBody));
}
BENCHMARK(BM_Receive50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  return bench::RunBenchmarks(argc, argv);
}
