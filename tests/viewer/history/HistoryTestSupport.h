#pragma once
// A witsml-sim server on loopback with a session logged in to it, the
// installation's data in a temporary program folder.
#include "support/TestEnv.h"
#include "tools/witsml-sim/SimServer.h"
#include "viewer/threads/Session.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// The servers' fixed clock: 2026-12-14 08:00:00 UTC, seven days after the
// simulated well's spud.
constexpr int64_t kClock = 1797235200;

class HistoryServerTest : public MorwickTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the server (fixed clock when clock > 0) and logs in. tls: https,
  // with the server's CA as the program folder's CA file.
  void StartAndLogIn(int64_t clock = 0, int historyDays = 7, bool tls = false);
  std::vector<witsml::Exchange> ExchangesOf(witsml::RequestKind kind) const;

  Session session;
  std::unique_ptr<witsml::SimServer> server;
};
