// A week's history of the program's DrillingOverview.xml made a history
// screen, downloaded from witsml-sim over TLS and drawn: from Run until every
// time track has drawn what it holds and the screen would go live. In the
// same run, and in turn with it, a bare client sends the same requests in
// the same chains (one connection each, the chains side by side as the
// download's threads run) and drops the bodies: its time is the reference.
// Goals: viewer / bare <= 1.5 (one core), the user's thread never held
// longer than 250 ms at a stretch, <= 30 instructions a reply byte (the
// viewer's process under callgrind, --week_server_process=1, beside the
// reply bytes the bench prints).
//
// Also the peak resident memory that Zoom 500 adds to the drawn week
// (goal <= 50 MB).
//
//   taskset -c N bench_history_week [--week_server_process=1]
//
// With --week_server_process=1 the server runs in a child process of its
// own (forked before anything else starts), so that a profiler of this
// process counts the viewer alone.
//
// A run that saw no data fails: no samples reached the tracks, a request
// answered other than 200, or failure entries in the error log.
#include "bench/BenchSupport.h"
#include "bench/LogEntries.h"
#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "controls/TimeTrack.h"
#include "localdb/LocalTables.h"
#include "platform/TimeUtil.h"
#include "viewer/screen/MDIScreenForm.h"
#include "viewer/threads/ServerClient.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <regex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

Session g_session;
witsml::SimServer* g_server = nullptr;  // in-process server (none with a server process)
int64_t g_clock = 0;
QString g_screen, g_cache;
constexpr int64_t kWeek = 7 * 86400;

// The longest stretch the user's thread spent away from its event loop: a
// precise 10 ms timer's longest gap, less its period.
class HoldProbe {
public:
  HoldProbe() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
      m_longest = std::max(m_longest, gap);
      m_last = now;
    });
  }
  void Start() {
    m_last = Clock::now();
    m_longest = 0;
    m_timer.start();
  }
  double LongestHoldMs() const { return std::max(0.0, m_longest - 10.0); }

private:
  QTimer m_timer;
  Clock::time_point m_last;
  double m_longest = 0;
};


size_t SamplesOf(TMDIForm& w) {
  size_t n = 0;
  for (TGraphicControl2* t : w.findChildren<TGraphicControl2*>())
    for (const auto& c : t->CurveList())
      n += c->Points.size();
  return n;
}

// Every time track has drawn its picture (no rebuild pending).
bool Drawn(TMDIForm& w) {
  for (TGraphicControl2* t : w.findChildren<TGraphicControl2*>())
    if (t->RebuildScale() || t->RebuildCurveScale() || !t->PaintIdle())
      return false;
  return true;
}

// Runs the event loop until done() or ms passed.
void RunUntil(const std::function<bool()>& done, int ms) {
  QEventLoop loop;
  QTimer check;
  const auto t0 = Clock::now();
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || MsSince(t0) > ms)
      loop.quit();
  });
  check.start(5);
  if (!done())
    loop.exec();
}

long PeakRssKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}
// Lets the peak start again from what is resident now.
void ResetPeakRss() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly))
    f.write("5");
}

struct ViewerRun {
  double ms = 0, holdMs = 0;
  size_t samples = 0;
  bool live = false, drawn = false;
  std::map<std::string, int> failures;
  std::vector<witsml::Exchange> exchanges;  // in-process server only
};

// The whole screen from Run to drawn; the window is handed to then
// (already drawn) before it closes.
ViewerRun RunViewer(const std::function<void(TMDIForm&)>& then = {}) {
  ViewerRun r;
  QDir(g_cache).removeRecursively();
  if (g_server)
    g_server->ClearExchanges();
  const bench::LogEntries log;
  {
    TMDIForm w(nullptr, g_screen, 1);
    w.resize(1600, 900);
    w.StartTime = g_clock - 600;
    w.StartTimeIndex = g_clock - kWeek;
    w.Seams().StartRealTime = [&](TMDIForm*) { r.live = true; };
    w.GetScreenObjects(true);
    w.show();
    RunUntil([] { return false; }, 50);
    HoldProbe probe;
    probe.Start();
    const auto t0 = Clock::now();
    w.PlayButtonRun("W-001", "WB-001-1");
    RunUntil([&] { return r.live && Drawn(w); }, 600000);
    r.ms = MsSince(t0);
    r.holdMs = probe.LongestHoldMs();
    r.drawn = Drawn(w);
    r.samples = SamplesOf(w);
    if (g_server)
      r.exchanges = g_server->Exchanges();
    if (then && r.live && r.drawn)
      then(w);
    w.FormDestroy();
  }
  r.failures = log.Since().failures;
  return r;
}

// The requests of a download as chains: a curve's windows one after the
// other (with the messages its thread asks along), each other kind alone.
std::vector<std::vector<std::string>> ChainsOf(const std::vector<witsml::Exchange>& exchanges) {
  std::map<std::string, size_t> chainOf;
  std::map<std::string, int> messagesSeen;
  std::vector<std::vector<std::string>> chains;
  auto add = [&](const std::string& key, const std::string& body) {
    auto [it, fresh] = chainOf.try_emplace(key, chains.size());
    if (fresh)
      chains.emplace_back();
    chains[it->second].push_back(body);
  };
  for (const witsml::Exchange& ex : exchanges) {
    if (ex.body.empty())
      continue;
    auto v = [&](const char* k) {
      auto it = ex.values.find(k);
      return it == ex.values.end() ? std::string() : it->second;
    };
    switch (ex.kind) {
      case witsml::RequestKind::LogData:
        add("log " + v("logID") + " " + v("mnemonic"), ex.body);
        break;
      case witsml::RequestKind::LogMessages: {
        // Each track's first curve asks the messages of its windows: the
        // n-th request of one window goes with the n-th track.
        const std::string window = v("timefrom") + v("timeto");
        add("messages " + std::to_string(messagesSeen[window]++), ex.body);
        break;
      }
      default:
        add(ex.page + " " + std::to_string(static_cast<int>(ex.kind)), ex.body);
        break;
    }
  }
  return chains;
}

// One request on a connection of its own; the reply body is dropped.
// Returns the body's bytes, or -1 when the exchange failed.
int64_t BarePost(const std::string& url, const std::string& page, const std::string& body) {
  FHTTP_CLIENT client;
  client.use_auth = 1;
  client.recv_timeout = 200000;
  const std::string user = g_session.UserName().toStdString();
  std::strncpy(client.user_name, user.c_str(), sizeof client.user_name - 1);
  std::strncpy(client.password, user.c_str(), sizeof client.password - 1);
  HttpUrlParts parts;
  std::string target = url;
  if (ParseURL(url.c_str(), parts) && parts.page != page)
    target = url.substr(0, url.rfind(parts.page)) + page;
  client.Post(target.c_str(), body.data(), static_cast<int32_t>(body.size()));
  if (client.error_code != 200)
    return -1;
  return client.body_length;
}

struct BareRun {
  double ms = 0;
  int64_t bytes = 0;
  int requests = 0, failed = 0;
};

BareRun RunBare(const std::vector<std::vector<std::string>>& chains,
                const std::vector<std::string>& pages) {
  BareRun r;
  std::atomic<int64_t> bytes{0};
  std::atomic<int> failed{0}, requests{0};
  const std::string url = g_session.ServerURL().toStdString();
  const auto t0 = Clock::now();
  std::vector<std::thread> threads;
  for (size_t i = 0; i < chains.size(); ++i)
    threads.emplace_back([&, i] {
      for (const std::string& body : chains[i]) {
        const int64_t n = BarePost(url, pages[i], body);
        ++requests;
        if (n < 0)
          ++failed;
        else
          bytes += n;
      }
    });
  for (auto& t : threads)
    t.join();
  r.ms = MsSince(t0);
  r.bytes = bytes;
  r.failed = failed;
  r.requests = requests;
  return r;
}

// What the viewer's run saw, or why it saw nothing.
std::string NoDataCause(const ViewerRun& r) {
  if (!r.live || !r.drawn)
    return "the history screen was not drawn and live";
  if (r.samples == 0)
    return "no samples reached the tracks";
  for (const auto& ex : r.exchanges)
    if (ex.status != 200)
      return "a request was answered " + std::to_string(ex.status);
  if (!r.failures.empty()) {
    std::string why = "failure entries in the error log:";
    for (const auto& [cls, n] : r.failures)
      why += " " + cls + " x" + std::to_string(n);
    return why;
  }
  return {};
}

void BM_WeekDownloadVsBare(benchmark::State& state) {
  if (!g_server) {
    bench::Fail(state, "the bare client replays the in-process server's requests");
    return;
  }
  // A first run names the requests (and warms the process as a second
  // download of a session would find it).
  const ViewerRun first = RunViewer();
  if (const std::string why = NoDataCause(first); !why.empty()) {
    bench::Fail(state, why);
    return;
  }
  const auto chains = ChainsOf(first.exchanges);
  std::vector<std::string> pages;
  {
    std::map<std::string, std::string> pageOf;
    for (const auto& ex : first.exchanges)
      if (!ex.body.empty())
        pageOf[ex.body] = ex.page;
    for (const auto& c : chains)
      pages.push_back(pageOf[c.front()]);
  }
  std::vector<double> viewerMs, bareMs, holds;
  size_t samples = 0, replyBytes = 0;
  int64_t bareBytes = 0;
  int requests = 0;
  size_t round = 0;
  for (auto _ : state) {
    bool bad = false;
    bench::InTurn(
        round++,
        [&] {
          const ViewerRun r = RunViewer();
          if (const std::string why = NoDataCause(r); !why.empty()) {
            bench::Fail(state, why);
            bad = true;
            return;
          }
          viewerMs.push_back(r.ms);
          holds.push_back(r.holdMs);
          samples = r.samples;
          replyBytes = 0;
          for (const auto& ex : r.exchanges)
            replyBytes += ex.replyBytes;
        },
        [&] {
          const BareRun b = RunBare(chains, pages);
          if (b.failed > 0 || b.bytes == 0) {
            bench::Fail(state, "the bare client's requests failed or brought nothing");
            bad = true;
            return;
          }
          bareMs.push_back(b.ms);
          bareBytes = b.bytes;
          requests = b.requests;
        });
    if (bad)
      return;
  }
  const double v = bench::Median(viewerMs), b = bench::Median(bareMs);
  state.counters["viewer_ms"] = v;
  state.counters["bare_ms"] = b;
  state.counters["ratio"] = b > 0 ? v / b : 0;
  state.counters["goal_ratio"] = 1.5;
  state.counters["longest_hold_ms"] = *std::max_element(holds.begin(), holds.end());
  state.counters["goal_hold_ms"] = 250;
  state.counters["requests"] = requests;
  state.counters["chains"] = static_cast<double>(chains.size());
  state.counters["reply_MB"] = static_cast<double>(replyBytes) / 1e6;
  state.counters["bare_MB"] = static_cast<double>(bareBytes) / 1e6;
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_WeekDownloadVsBare)->Unit(benchmark::kMillisecond)->Iterations(5);

// The viewer's side alone, once: under a profiler, what it spends on the
// reply bytes it printed.
void BM_WeekDownloadOnce(benchmark::State& state) {
  for (auto _ : state) {
    const ViewerRun r = RunViewer();
    if (const std::string why = NoDataCause(r); !why.empty()) {
      bench::Fail(state, why);
      return;
    }
    state.counters["viewer_ms"] = r.ms;
    state.counters["longest_hold_ms"] = r.holdMs;
    state.counters["samples"] = static_cast<double>(r.samples);
  }
}
BENCHMARK(BM_WeekDownloadOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

// Zoom 500 of the drawn week: the peak resident memory it adds, from the
// zoom until the track has drawn and packed again.
void BM_WeekZoom500Peak(benchmark::State& state) {
  for (auto _ : state) {
    double addedMb = -1, zoomMs = -1;
    size_t samples = 0;
    const ViewerRun r = RunViewer([&](TMDIForm& w) {
      // The pictures packed as they stay once the screen is left alone.
      RunUntil([&] {
        for (TGraphicControl2* t : w.findChildren<TGraphicControl2*>())
          if (t->PackPending())
            return false;
        return true;
      }, 10000);
      malloc_trim(0);
      TGraphicControl2* track = w.findChildren<TGraphicControl2*>().value(0);
      if (!track)
        return;
      ResetPeakRss();
      const long before = PeakRssKb();
      // The user's Zoom 500 on the track.
      w.GraphMouseDown(track, Qt::LeftButton, QPoint(5, 5));
      const auto zoomStart = std::chrono::steady_clock::now();
      if (QAction* zoom = w.MenuItem(QStringLiteral("GraphZoom5")))
        zoom->trigger();
      RunUntil([&] { return Drawn(w); }, 60000);
      zoomMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - zoomStart)
                   .count();
      RunUntil([&] { return Drawn(w) && !track->PackPending(); }, 60000);
      addedMb = static_cast<double>(PeakRssKb() - before) / 1024.0;
      samples = SamplesOf(w);
    });
    if (const std::string why = NoDataCause(r); !why.empty() || addedMb < 0 || samples == 0) {
      bench::Fail(state, why.empty() ? "the zoom found no drawn track with samples" : why);
      return;
    }
    state.counters["zoom500_added_peak_MB"] = addedMb;
    state.counters["goal_MB"] = 50;
    state.counters["zoom_ms"] = zoomMs;
    state.counters["samples"] = static_cast<double>(samples);
  }
}
BENCHMARK(BM_WeekZoom500Peak)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the server in a process of its own ------------------------------------

struct ServerProcess {
  pid_t pid = -1;
  int stopFd = -1;  // closed: the server ends
  int port = 0;
  std::string caPem;
};

bool ReadAll(int fd, void* to, size_t n) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got <= 0)
      return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

ServerProcess ForkServer(const witsml::SimOptions& o) {
  ServerProcess s;
  int up[2], stop[2];
  if (pipe(up) != 0 || pipe(stop) != 0)
    return s;
  const pid_t pid = fork();
  if (pid == 0) {
    close(up[0]);
    close(stop[1]);
    witsml::SimServer server(o);
    int port = server.Start() ? server.Port() : 0;
    const std::string ca = server.CaCertificatePem();
    const uint32_t size = static_cast<uint32_t>(ca.size());
    if (write(up[1], &port, sizeof port) != sizeof port || write(up[1], &size, sizeof size) != sizeof size ||
        write(up[1], ca.data(), ca.size()) != static_cast<ssize_t>(ca.size()))
      _exit(1);
    char c;
    while (read(stop[0], &c, 1) > 0) {
    }
    server.Stop();
    _exit(0);
  }
  close(up[1]);
  close(stop[0]);
  uint32_t size = 0;
  if (pid < 0 || !ReadAll(up[0], &s.port, sizeof s.port) || !ReadAll(up[0], &size, sizeof size)) {
    close(up[0]);
    return s;
  }
  s.caPem.resize(size);
  ReadAll(up[0], s.caPem.data(), size);
  close(up[0]);
  s.pid = pid;
  s.stopFd = stop[1];
  return s;
}

// The login as the viewer's dialog posts it, against a server elsewhere.
bool LogInElsewhere(const std::string& url) {
  const QString requests = platform::JoinPath(platform::ProgramFolder(), "XMLRequests/");
  g_session.SetXMLRequestsPath(requests);
  g_session.SetUserName(QStringLiteral("bench"));
  g_session.SetPassword(QStringLiteral("bench"));
  g_session.SetServerURL(QString::fromStdString(url));
  TServerClient client(g_session);
  QFile login(requests + QStringLiteral("LoginRequest.txt"));
  if (!login.open(QIODevice::ReadOnly))
    return false;
  const TServerReply reply = client.Post(QString::fromUtf8(login.readAll()));
  std::cmatch m;
  static const std::regex token("<Token>([^<]*)</Token>");
  if (reply.status != 200 || !std::regex_search(static_cast<const char*>(reply.data), static_cast<const char*>(reply.data) + reply.size, m, token))
    return false;
  g_session.SetToken(QString::fromStdString(m[1].str()));
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  bool serverProcess = false;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--week_server_process=1") == 0)
      serverProcess = true;
    else if (std::strncmp(argv[i], "--week_server_process", 21) != 0)
      rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  // The server's clock is now, on a ten-minute step: the window counts its
  // windows up to it.
  g_clock = platform::UtcNow() / 600 * 600;
  witsml::SimOptions o;
  o.users = {{"bench", "bench"}};
  o.tls = true;
  o.fixedClock = g_clock;
  o.keepRequestBodies = true;
  ServerProcess child;
  if (serverProcess) {
    // Before any thread starts: the child is a copy of a process of one.
    child = ForkServer(o);
    if (child.pid < 0 || child.port <= 0) {
      fprintf(stderr, "the server process did not start\n");
      return 1;
    }
  }
  // The viewer's own allocator setting (its main).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  QTemporaryDir dir;
  if (!bench::UseFoldersIn(dir, true))
    return 1;
  QApplication app(restCount, rest.data());
  g_cache = dir.filePath("ProgramData/Morwick/CacheCurves");

  std::unique_ptr<witsml::SimServer> server;
  if (serverProcess) {
    QFile ca(platform::JoinPath(platform::KnownProgramFolder(), QString::fromLatin1(kDefaultCAFileName)));
    if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        ca.write(QByteArray::fromStdString(child.caPem)) <= 0)
      return 1;
    ca.close();
    if (!LogInElsewhere("https://localhost:" + std::to_string(child.port) + "/WMLS/Store")) {
      fprintf(stderr, "no login to the server process\n");
      return 1;
    }
  } else {
    server = std::make_unique<witsml::SimServer>(o);
    g_server = server.get();
    if (!bench::LogIn(*server, g_session) || !bench::TrustServerCa(*server))
      return 1;
  }
  if (!bench::MapWellbore(g_session, "W-001", "WB-001-1"))
    return 1;
  g_screen = dir.filePath("history.xml");
  if (!bench::WriteHistoryScreen(g_screen))
    return 1;
  bench::SessionHost host(g_session);
  screen::SetHost(&host);

  // A server elsewhere: the viewer's side alone, by default.
  std::string filter = "--benchmark_filter=BM_WeekDownloadOnce";
  if (serverProcess && std::none_of(rest.begin(), rest.end(), [](const char* a) {
        return std::strncmp(a, "--benchmark_filter", 18) == 0;
      }))
    rest.insert(rest.begin() + 1, filter.data());
  restCount = static_cast<int>(rest.size());
  const int rc = bench::RunBenchmarks(restCount, rest.data());
  screen::SetHost(nullptr);
  localdb::CloseThreadDatabase();
  g_server = nullptr;
  server.reset();
  if (child.pid > 0) {
    close(child.stopFd);
    waitpid(child.pid, nullptr, 0);
  }
  return rc;
}
