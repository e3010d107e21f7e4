// Credentials, tokens and the scripted faults.
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace simtest;

namespace {

std::string Wells(const std::string& token) { return Fill(Template("WellRequest.txt"), {{"@Token", token}}); }

// Two users with different passwords let the test tell a wrong password from a token that belongs
// to somebody else. Both logins must succeed with distinct tokens, or the table below would prove
// nothing.
TEST(SimAuth, CredentialsAndTokensAreChecked) {
  witsml::SimOptions o = Options();
  o.users = {{"anna", "secret-1"}, {"ben", "secret-2"}};
  witsml::SimServer server(o);
  ASSERT_TRUE(server.Start());

  EXPECT_TRUE(Login(server, "anna", "wrong").empty());
  EXPECT_EQ(Post(server, StorePage(), Template("LoginRequest.txt"), "nobody", "secret-1").status, 401);
  EXPECT_EQ(Post(server, StorePage(), Template("LoginRequest.txt"), "", "").status, 401);
  const std::string anna = Login(server, "anna", "secret-1");
  const std::string ben = Login(server, "ben", "secret-2");
  ASSERT_FALSE(anna.empty());
  ASSERT_NE(anna, ben);

  struct Case {
    const char* what;
    std::string user, password, body;
    int status;
  };
  // Only the first row matches user, password and token. Each other row spoils one of them, so a
  // 401 can be traced to that one check; ben's token is valid in itself but is refused when anna
  // presents it.
  const std::vector<Case> cases = {
      {"own token", "anna", "secret-1", Wells(anna), 200},
      {"another user's token", "anna", "secret-1", Wells(ben), 401},
      {"unreplaced token", "anna", "secret-1", Template("WellRequest.txt"), 401},
      {"made-up token", "anna", "secret-1", Wells("0123456789abcdef0123456789abcdef"), 401},
      {"valid token, wrong password", "anna", "secret-2", Wells(anna), 401},
  };
  for (const Case& c : cases) EXPECT_EQ(Post(server, StorePage(), c.body, c.user, c.password).status, c.status) << c.what;

  // The same request gave 200 in the first case, so the 401 here comes from the expiry alone.
  server.ExpireTokens();
  EXPECT_EQ(Post(server, StorePage(), Wells(anna), "anna", "secret-1").status, 401);

  // The record names the user but never keeps the password.
  for (const witsml::Exchange& e : server.Exchanges()) {
    for (const auto& [k, v] : e.values) {
      EXPECT_EQ(v.find("secret-"), std::string::npos) << k;
    }
    EXPECT_EQ(e.user.find("secret-"), std::string::npos);
  }
}

// The first request has to arrive within 300 ms of the login. The 400 ms sleep then puts the
// second one past the lifetime with 100 ms to spare.
TEST(SimAuth, TokensExpireAfterTheirLifetime) {
  witsml::SimOptions o = Options();
  o.tokenLifetime = std::chrono::milliseconds(300);
  witsml::SimServer server(o);
  ASSERT_TRUE(server.Start());
  const std::string token = Login(server);
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(Post(server, StorePage(), Wells(token)).status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(Post(server, StorePage(), Wells(token)).status, 401);
  EXPECT_EQ(server.Exchanges().back().status, 401);
}

TEST(SimFaults, EachModeDoesWhatItSays) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  const std::string token = Login(server);
  ASSERT_FALSE(token.empty());
  // The undisturbed reply is the reference that the faulty and the following replies are compared
  // with, byte for byte.
  const Posted normal = Post(server, StorePage(), Wells(token));
  ASSERT_EQ(normal.status, 200);

  using witsml::FaultMode;
  for (FaultMode mode : {FaultMode::Unauthorized, FaultMode::ServerError, FaultMode::EmptyBody,
                         FaultMode::NoContentLength, FaultMode::CloseWithoutReply, FaultMode::Delay, FaultMode::FFBytes,
                         FaultMode::NotXml, FaultMode::CutReply}) {
    SCOPED_TRACE(witsml::FaultModeName(mode));
    // The 600 is the delay in milliseconds, which matters to the Delay case, and the 1 limits the
    // fault to a single request, so each turn of the loop starts from a healthy server.
    server.SetFault(witsml::RequestKind::Wells, {mode, 600, 1});
    const auto t0 = std::chrono::steady_clock::now();
    const Posted p = Post(server, StorePage(), Wells(token));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    pugi::xml_document doc;
    switch (mode) {
    case FaultMode::Unauthorized: EXPECT_EQ(p.status, 401); break;
    case FaultMode::ServerError:
      EXPECT_EQ(p.status, 500);
      EXPECT_FALSE(p.body.empty());
      break;
    case FaultMode::EmptyBody:
      EXPECT_EQ(p.status, 200);
      EXPECT_TRUE(p.body.empty());
      break;
    case FaultMode::NoContentLength:
      EXPECT_EQ(p.status, 200);
      EXPECT_FALSE(p.hasContentLength);
      EXPECT_EQ(p.body, normal.body);  // read up to the close
      break;
    case FaultMode::CloseWithoutReply: EXPECT_FALSE(p.answered); break;
    case FaultMode::Delay:
      EXPECT_EQ(p.status, 200);
      // The bound lies 50 ms under the requested 600 ms to allow for timer inaccuracy.
      EXPECT_GE(ms, 550);
      EXPECT_EQ(p.body, normal.body);
      break;
    // The fault mixes 0xFF bytes into the normal body and ends with one. That byte cannot occur in
    // UTF-8 text, so erasing each one must give back the exact original.
    case FaultMode::FFBytes: {
      EXPECT_EQ(p.status, 200);
      EXPECT_NE(p.body.find('\xFF'), std::string::npos);
      EXPECT_EQ(p.body.back(), '\xFF');
      std::string clean = p.body;
      std::erase(clean, '\xFF');
      EXPECT_EQ(clean, normal.body);
      break;
    }
    case FaultMode::NotXml:
      EXPECT_EQ(p.status, 200);
      EXPECT_FALSE(p.body.empty());
      EXPECT_FALSE(LoadXml(doc, p.body));
      break;
    case FaultMode::CutReply:
      // The head promises more body than comes: no whole reply.
      EXPECT_FALSE(p.answered);
      // The two sides differ here: the server records the 200 it sent, while the client discards
      // the cut reply and reports no answer.
      EXPECT_EQ(server.Exchanges().back().status, 200);
      break;
    default: break;
    }
    EXPECT_EQ(server.Exchanges().back().fault, mode);
    // The fault hit one request; the next is answered normally.
    EXPECT_EQ(Post(server, StorePage(), Wells(token)).body, normal.body);
  }
}

TEST(SimFaults, FaultsHitOnlyTheirKindUntilCleared) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  const std::string token = Login(server);
  // With no count given, the fault stays in force. The Wells request still gets 200, and two
  // Wellbores requests in a row get 500, until ClearFaults.
  server.SetFault(witsml::RequestKind::Wellbores, {witsml::FaultMode::ServerError});
  const std::string wellbores = Fill(Template("WellboreRequest.txt"), {{"@wellID", "W-001"}, {"@Token", token}});
  EXPECT_EQ(Post(server, StorePage(), Wells(token)).status, 200);
  EXPECT_EQ(Post(server, StorePage(), wellbores).status, 500);
  EXPECT_EQ(Post(server, StorePage(), wellbores).status, 500);
  server.ClearFaults();
  EXPECT_EQ(Post(server, StorePage(), wellbores).status, 200);
}

// Stop must wake a request that is waiting out a 60 s delay instead of sitting through it.
TEST(SimFaults, StopEndsADelayedRequest) {
  witsml::SimServer server(Options());
  ASSERT_TRUE(server.Start());
  const std::string token = Login(server);
  server.SetFault(witsml::RequestKind::Wells, {witsml::FaultMode::Delay, 60000});
  std::thread client([&] { Post(server, StorePage(), Wells(token)); });
  // Gives the client time to reach the delay; if Stop came first, there would be no waiting
  // request to interrupt.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto t0 = std::chrono::steady_clock::now();
  server.Stop();
  // The thread uses server and token by reference, so it has to be joined before they go out of
  // scope. Joining before the time is read also counts the client's return. The 5 s limit is below
  // the client's own 10 s read timeout, so a client that merely gave up would not pass.
  client.join();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(server.Running());
}

} // namespace
