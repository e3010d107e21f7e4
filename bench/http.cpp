// Requests per second over loopback (plain, TLS with a new session each time,
// TLS with a kept, resumed session) and the time to receive a 50 MB body
// compared with a plain socket read of the same bytes.
#include "common/HttpClient.h"
#include "common/Tls.h"
#include "platform/Paths.h"
#include "tests/common/http/RawServer.h"
#include "tests/common/http/TestPki.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>

namespace {

using rawserver::RawConn;
using rawserver::RawServer;

const testpki::Pki& Pki() {
  static const testpki::Pki pki;
  return pki;
}

// The CA as the default file of the program folder, for kept sessions.
const std::string& CaFile() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/" + kDefaultCAFileName;
    testpki::WritePem(p, Pki().ca.cert);
    platform::SetProgramFolderOverride(dir.path());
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
BENCHMARK(BM_PlainRequests)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_TlsNewSessionRequests)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_TlsResumedSessionRequests)->Unit(benchmark::kMicrosecond);

// 50 MB through the client, and the same reply read straight off a socket.
void BM_Receive50MB(benchmark::State& state) {
  static const std::string reply = rawserver::Reply(std::string(50 * 1000 * 1000, 'd'));
  RawServer server([](RawConn& c) {
    c.ReadRequest();
    c.Write(reply);
  });
  const std::string url = server.Url("/big");
  double clientSeconds = 0, rawSeconds = 0;
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    // Plain socket read of the same bytes.
    auto t0 = std::chrono::steady_clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.Port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    static const char kRequest[] = "POST /big HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
    size_t got = 0;
    while (got < reply.size()) {
      const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    auto t1 = std::chrono::steady_clock::now();
    FHTTP_CLIENT c;
    const int code = PostOnce(url, c);
    auto t2 = std::chrono::steady_clock::now();
    if (code != 200 || c.body_length != 50 * 1000 * 1000 || got != reply.size())
      state.SkipWithError("transfer failed");
    rawSeconds += std::chrono::duration<double>(t1 - t0).count();
    const double s = std::chrono::duration<double>(t2 - t1).count();
    clientSeconds += s;
    state.SetIterationTime(s);
  }
  state.counters["vs_plain_read"] = rawSeconds > 0 ? clientSeconds / rawSeconds : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 50 * 1000 * 1000);
}
BENCHMARK(BM_Receive50MB)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
