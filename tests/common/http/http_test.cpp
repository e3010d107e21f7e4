// The client over plain HTTP against cpp-httplib and scripted raw servers.
#include "common/Base64.h"
#include "common/HttpClient.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"
#include "tests/common/http/HttpTestUtil.h"
#include "tests/common/http/RawServer.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

using httptest::LibServer;
using httptest::PostTo;
using httptest::Result;
using httptest::Setup;
using rawserver::RawConn;
using rawserver::RawServer;
using rawserver::Reply;

namespace {

class HttpClientTest : public MorwickTest {};

// What the library server saw of the last request.
struct Seen {
  // The handler runs on a server thread while the test reads from its own, so both take this lock.
  std::mutex lock;
  std::string method, path, version, body;
  httplib::Headers headers;
};

// The handler keeps a reference to seen, so seen must be declared before the server that uses it
// and thus be destroyed after it. Only the first route records the request; /missing and /echo
// leave seen alone, which lets many threads use them without mixing records.
std::unique_ptr<httplib::Server> EchoServer(Seen& seen) {
  auto srv = std::make_unique<httplib::Server>();
  srv->Post("/witsml/store.asmx", [&seen](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> l(seen.lock);
      seen.method = req.method;
      seen.path = req.path;
      seen.version = req.version;
      seen.body = req.body;
      seen.headers = req.headers;
    }
    res.set_header("Server", "Witsml/2.1 (test)");
    res.set_content(std::string(150000, 'r') + "end", "text/xml");
  });
  srv->Post("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  srv->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "text/plain");
  });
  return srv;
}

// A port on which nothing listens.
uint16_t ClosedPort() {
  // Binding to port 0 makes the kernel pick a free number, which is still in a after the close.
  // The socket never listens, so a connect there is refused at once instead of running into a
  // time-out.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

} // namespace

TEST_F(HttpClientTest, LibraryServerReceivesTheRequestWholeAndTheReplyIsRead) {
  Seen seen;
  LibServer server(EchoServer(seen));
  // The two replacements put 5 characters over 5 and 6 over 6, so the size stays 150000, the
  // Content-Length checked below. Distinct ends show a body that was cut or shifted.
  std::string body(150000, 'x');
  body.replace(0, 5, "<req>");
  body.replace(body.size() - 6, 6, "</req>");

  // A blank in the name and a colon in the password are legal in Basic authorization: the receiver
  // splits at the first colon.
  const Result r = PostTo(server.Url("/witsml/store.asmx"), body, [](FHTTP_CLIENT& c) {
    std::strcpy(c.user_name, "Driller One");
    std::strcpy(c.password, "p@ss:w0rd");
  });
  ASSERT_EQ(r.code, 200);
  EXPECT_EQ(r.statusText, "OK");
  // The server sent a second word in brackets; the client keeps the text up to the blank.
  EXPECT_EQ(r.server, "Witsml/2.1");
  EXPECT_EQ(r.contentType, 'T');
  // 150000 filler bytes and the 3 of the end mark, which shows that the tail arrived.
  EXPECT_EQ(r.bodyLength, 150003);
  EXPECT_EQ(r.body, std::string(150000, 'r') + "end");
  EXPECT_FALSE(r.returnedNull);

  std::lock_guard<std::mutex> l(seen.lock);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.path, "/witsml/store.asmx");
  EXPECT_EQ(seen.version, "HTTP/1.1");
  EXPECT_EQ(seen.body, body);
  auto header = [&](const char* name) {
    auto it = seen.headers.find(name);
    // The marker tells a missing field from one sent empty. The library looks names up without
    // regard to case.
    return it == seen.headers.end() ? std::string("<none>") : it->second;
  };
  EXPECT_EQ(header("Content-Type"), "text/html");
  EXPECT_EQ(header("Authorization"), "Basic " + Base64Encode(std::string("Driller One:p@ss:w0rd")));
  // The client leaves the port out, though the URL names one.
  EXPECT_EQ(header("Host"), "127.0.0.1");
  EXPECT_EQ(header("User-Agent"), "FHTTP Client/1.0");
  EXPECT_EQ(header("Content-Length"), "150000");
  EXPECT_EQ(header("Connection"), "close");
}

TEST_F(HttpClientTest, ErrorStatusKeepsTheFirstWordOfTheReasonAndTheBody) {
  Seen seen;
  LibServer server(EchoServer(seen));
  const Result r = PostTo(server.Url("/missing"), "<q/>");
  EXPECT_EQ(r.code, 404);
  // The server's reason is Not Found; the text ends at the blank. An error status is still a
  // reply, so the body is read as usual.
  EXPECT_EQ(r.statusText, "Not");
  EXPECT_EQ(r.body, "no such page");
}

// Compares the request byte for byte, so the order of the fields, their spelling and the line ends
// are all fixed here. Adding or moving a header in the client means changing these heads.
TEST_F(HttpClientTest, ExactRequestHead) {
  struct Case {
    const char* what;
    std::string path;
    httptest::Setup setup;
    std::string head;
  };
  // Built from the user name and password that PostTo sets by default.
  const std::string auth = "Authorization: Basic " + Base64Encode(std::string("user:pass")) + "\r\n";
  // A null setup keeps PostTo's defaults. The length of 5 in each head is that of the body, hello.
  // The second case has no path at all, so its URL ends with the port and the client must supply
  // the slash.
  const std::vector<Case> cases = {
      {"defaults with authorization", "/a/b.asmx?x=1", nullptr,
       "POST /a/b.asmx?x=1 HTTP/1.1\r\nContent-Type: text/html\r\n" + auth +
           "Host: localhost\r\nUser-Agent: FHTTP Client/1.0\r\nConnection: close\r\nContent-Length: 5\r\n\r\n"},
      {"no path, no authorization, HTTP/1.0, xml", "",
       [](FHTTP_CLIENT& c) {
         c.use_auth = 0;
         c.http_version = 1.0f;
         c.content_type = 'X';
       },
       "POST / HTTP/1.0\r\nContent-Type: text/xml\r\nHost: localhost\r\n"
       "User-Agent: FHTTP Client/1.0\r\nConnection: close\r\nContent-Length: 5\r\n\r\n"},
      {"form type", "/f",
       [](FHTTP_CLIENT& c) {
         c.use_auth = 0;
         c.content_type = 'E';
       },
       "POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nHost: localhost\r\n"
       "User-Agent: FHTTP Client/1.0\r\nConnection: close\r\nContent-Length: 5\r\n\r\n"},
  };
  for (const Case& c : cases) {
    std::mutex lock;
    std::string request;
    RawServer server([&](RawConn& conn) {
      std::string r = conn.ReadRequest();
      {
        std::lock_guard<std::mutex> l(lock);
        request = r;
      }
      conn.Write(Reply("ok"));
    });
    const Result r = PostTo(server.Url(c.path, "localhost"), "hello", c.setup);
    EXPECT_EQ(r.code, 200) << c.what;
    // Joins the server thread, so request can be read below without the lock.
    server.Stop();
    EXPECT_EQ(request, c.head + "hello") << c.what;
  }
}

// Sends one reply per case, cut into the given writes, and checks that the client finds the same
// end of the body however the bytes are framed or split.
TEST_F(HttpClientTest, RepliesThatArriveInPiecesOrWithOtherFraming) {
  using Writes = std::vector<std::string>;  // one write each, with a pause between
  struct Case {
    const char* what;
    Writes writes;
    int code;
    std::string text;
    std::string statusText = "OK";
  };
  // Two of these make a head of more than 18000 bytes.
  const std::string longValue(9000, 'v');
  // In the chunked case, 5 takes hel and lo across two writes, 7 takes the comma, the blank and
  // world, the extension after the semicolon is ignored, and 0 starts a trailer that ends at the
  // blank line in the third write. In the 0xFF case a body of 4 bytes comes out as 3. An interim
  // 100 must not be taken for the answer, and 204 and 304 have no body, so the client may not wait
  // for one.
  std::vector<Case> cases = {
      {"head split over two writes", {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 5\r\n\r\nhello"}, 200,
       "hello"},
      {"last bytes of the body late", {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nhell", "o!"}, 200,
       "hello!"},
      {"lower-case field names",
       {"HTTP/1.1 200 OK\r\nserver: low/1 x\r\ncontent-length: 5\r\n\r\nhello"}, 200, "hello"},
      {"chunked over several writes",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
        "lo\r\n7;ext=1\r\n, world\r\n0\r\nX-Trailer: t\r\n", "\r\n"},
       200, "hello, world"},
      {"long head over many reads",
       {"HTTP/1.1 200 OK\r\nX-Long: " + longValue + "\r\nX-More: " + longValue +
        "\r\nContent-Length: 4\r\n\r\nbody"},
       200, "body"},
      {"no length: everything until close", {"HTTP/1.1 200 OK\r\n\r\nuntil ", "the end"}, 200,
       "until the end"},
      {"final 0xFF dropped, inner one kept",
       {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\na\xff" "b\xff"}, 200, "a\xff" "b"},
      {"interim reply skipped",
       {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"}, 201,
       "ok", "Created"},
      {"no content", {"HTTP/1.1 204 No Content\r\n\r\n"}, 204, "", "No"},
      {"not modified", {"HTTP/1.1 304 Not Modified\r\nETag: x\r\n\r\n"}, 304, "", "Not"},
      {"no length on a kept connection: what came with the head",
       {"HTTP/1.1 401 Unauthorized\r\nConnection: Keep-Alive\r\nWWW-Authenticate: Basic\r\n\r\n"},
       401, "", "Unauthorized"},
      {"empty body with a zero length", {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"},
       401, "", "Unauthorized"},
  };
  // Large bodies take other storage than small ones; each framing, either side of the switch.
  for (const size_t size : {size_t(1 << 20) - 66, size_t(1 << 20) - 65, size_t(3 << 20) + 7}) {
    std::string big(size, '\0');
    // Neighbouring letters differ by 7 places and the pattern shifts by one more every 4099 bytes,
    // so a block that is lost, doubled or out of place shows up. Index 0 gives a, index 1 gives h,
    // index 4099 gives q.
    for (size_t i = 0; i < size; ++i)
      big[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
    char hex[32];
    // The first chunk holds all but 10 bytes and the second, of size a in hex, holds those. For
    // 1048510 bytes the first size is 1048500, written fffb4.
    std::snprintf(hex, sizeof hex, "%zx", size - 10);
    cases.push_back({"large body with a length",
                     {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + big},
                     200, big});
    cases.push_back({"large chunked body",
                     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(hex) +
                      "\r\n" + big.substr(0, size - 10) + "\r\na\r\n" + big.substr(size - 10) +
                      "\r\n0\r\n\r\n"},
                     200, big});
    // The words until close in the name matter: the script below looks for them and then closes by
    // itself. In the other cases it waits for the client to close first.
    cases.push_back({"large body until close", {"HTTP/1.1 200 OK\r\n\r\n" + big}, 200, big});
  }
  for (const Case& c : cases) {
    RawServer server([&](RawConn& conn) {
      conn.ReadRequest();
      for (size_t i = 0; i < c.writes.size(); ++i) {
        // Gives the client time to read one piece before the next is sent.
        if (i > 0)
          RawConn::Pause(30);
        conn.Write(c.writes[i]);
      }
      // A server that keeps the connection open must not hold a framed reply.
      if (std::string(c.what).find("until close") == std::string::npos)
        conn.DrainUntilClosed();
    });
    const Result r = PostTo(server.Url("/"), "<q/>");
    EXPECT_EQ(r.code, c.code) << c.what;
    // Compared as a truth value so that a mismatch prints two sizes and not megabytes of text.
    EXPECT_TRUE(r.text == c.text) << c.what << ": " << r.text.size() << " bytes of " << c.text.size();
    EXPECT_EQ(r.statusText, c.statusText) << c.what;
    // Below the receive time-out of 5 s that PostTo sets, so a client that waited for more after a
    // whole reply would fail here.
    EXPECT_LT(r.seconds, 3.0) << c.what;
  }
}

// A server that keeps connections open unless asked to close, and gives no
// length: the client's request asks, so the reply ends with the connection.
TEST_F(HttpClientTest, ALengthlessReplyEndsWhenTheServerClosesAsAsked) {
  RawServer server([](RawConn& conn) {
    const std::string request = conn.ReadRequest();
    conn.Write("HTTP/1.1 401 Unauthorized\r\nContent-Type: text/html\r\n\r\ndenied");
    // Without the request's Connection: close line this would hold the connection open, and the
    // client could not tell that the body has ended.
    if (request.find("\r\nConnection: close\r\n") == std::string::npos)
      conn.DrainUntilClosed();
  });
  // The time-out is twice the limit checked below, so a reply that ends by time-out cannot pass.
  const Result r = PostTo(server.Url("/"), "<q/>", [](FHTTP_CLIENT& c) { c.recv_timeout = 20000; });
  EXPECT_EQ(r.code, 401);
  EXPECT_EQ(r.text, "denied");
  EXPECT_LT(r.seconds, 10.0);
}

// Once the request has gone out, each way of losing the reply gives the same status code; noReply
// and its text tell them apart.
TEST_F(HttpClientTest, IncompleteRepliesGiveReceiveError) {
  struct Case {
    const char* what;
    std::function<void(RawConn&)> script;
    int timeoutMs;
    double atLeast, below;  // seconds
    HttpNoReply why;
    const char* words;
  };
  using W = HttpNoReply;
  // Scripts that return early close the connection themselves. Those that drain keep it open, so
  // there the client has to give up on its own: after 300 ms of silence, or straight away when the
  // head or a chunk size is unacceptable. In the last case the size 10 is hex, so 16 bytes are
  // announced and 3 come. The length of 300000000 is refused from the head, well before the 5 s
  // time-out.
  const std::vector<Case> cases = {
      {"closed before replying", [](RawConn& c) { c.ReadRequest(); }, 5000, 0, 2,
       W::ClosedWithoutReply, "it closed the connection without a reply"},
      {"closed in the middle of the body",
       [](RawConn& c) {
         c.ReadRequest();
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly a little");
       },
       5000, 0, 2, W::CutReply, "the connection closed before the reply was whole"},
      {"closed in the middle of the head",
       [](RawConn& c) {
         c.ReadRequest();
         c.Write("HTTP/1.1 200 OK\r\nContent-Len");
       },
       5000, 0, 2, W::CutReply, "the connection closed before the reply was whole"},
      {"silent past the receive time-out",
       [](RawConn& c) {
         c.ReadRequest();
         c.DrainUntilClosed();
       },
       300, 0.25, 2.5, W::ReceiveTimedOut, "nothing came for 300 ms"},
      {"length beyond the cap",
       [](RawConn& c) {
         c.ReadRequest();
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\nabc");
         c.DrainUntilClosed();
       },
       5000, 0, 2, W::TooLong, "it is longer than the 268435456 bytes taken"},
      {"unreadable length",
       [](RawConn& c) {
         c.ReadRequest();
         c.Write("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nabc");
         c.DrainUntilClosed();
       },
       5000, 0, 2, W::BadFraming, "its length or chunk sizes cannot be read"},
      {"bad chunk size",
       [](RawConn& c) {
         c.ReadRequest();
         c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n");
         c.DrainUntilClosed();
       },
       5000, 0, 2, W::BadFraming, "its length or chunk sizes cannot be read"},
      {"chunked body cut short",
       [](RawConn& c) {
         c.ReadRequest();
         c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc");
       },
       5000, 0, 2, W::CutReply, "the connection closed before the reply was whole"},
  };
  for (const Case& c : cases) {
    RawServer server(c.script);
    const Result r = PostTo(server.Url("/"), "<q/>", [&](FHTTP_CLIENT& cl) {
      cl.recv_timeout = c.timeoutMs;
    });
    EXPECT_EQ(r.code, HTTP_STATUS_RECEIVE_ERROR) << c.what;
    EXPECT_EQ(r.statusText, "Error connection") << c.what;
    // A body that came in part is not handed out.
    EXPECT_EQ(r.bodyLength, 0) << c.what;
    // A null return is kept for requests that were not sent, as the tests further down check.
    EXPECT_FALSE(r.returnedNull) << c.what;
    EXPECT_GE(r.seconds, c.atLeast) << c.what;
    EXPECT_LT(r.seconds, c.below) << c.what;
    EXPECT_EQ(r.noReply, c.why) << c.what;
    EXPECT_EQ(r.noReplyText, c.words) << c.what;
  }
}

TEST_F(HttpClientTest, ReplySizeCapHoldsForEveryFraming) {
  // A cap of 1000 bytes: a body of exactly 1000 is taken, one more byte is
  // refused, however the body is framed.
  auto lengthBody = [](size_t n) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n" + std::string(n, 'a');
  };
  auto chunkedBody = [](size_t n) {
    // Two chunks, so that the cap is checked across chunks.
    const size_t first = n / 2;
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "%zx", first);
    std::string s = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(sizes) + "\r\n" +
                    std::string(first, 'a') + "\r\n";
    std::snprintf(sizes, sizeof sizes, "%zx", n - first);
    return s + sizes + "\r\n" + std::string(n - first, 'a') + "\r\n0\r\n\r\n";
  };
  auto untilCloseBody = [](size_t n) { return "HTTP/1.1 200 OK\r\n\r\n" + std::string(n, 'a'); };
  struct Case {
    const char* what;
    std::function<std::string(size_t)> reply;
  };
  const std::vector<Case> cases = {
      {"Content-Length", lengthBody}, {"chunked", chunkedBody}, {"until close", untilCloseBody}};
  for (const Case& c : cases) {
    for (size_t n : {size_t(1000), size_t(1001)}) {
      const std::string reply = c.reply(n);
      // Holds reply by reference; reply is declared first, so it outlives the server's thread.
      RawServer server([&](RawConn& conn) {
        conn.ReadRequest();
        conn.Write(reply);
      });
      const Result r = PostTo(server.Url("/"), "<q/>", [](FHTTP_CLIENT& cl) { cl.max_reply_bytes = 1000; });
      if (n == 1000) {
        EXPECT_EQ(r.code, 200) << c.what;
        EXPECT_EQ(r.bodyLength, 1000) << c.what;
      } else {
        // One byte too many loses the whole reply; it is not cut down to the cap.
        EXPECT_EQ(r.code, HTTP_STATUS_RECEIVE_ERROR) << c.what;
        EXPECT_EQ(r.bodyLength, 0) << c.what;
      }
    }
  }
}

TEST_F(HttpClientTest, NothingSentGivesNotSentAtOnce) {
  // Answers whatever reaches it, so that only the client can refuse.
  RawServer live([](RawConn& c) {
    // The last two cases use this server's address. It would answer with 200, so a status of not
    // sent proves that the client stopped the request before it went out.
    c.ReadRequest();
    c.Write(Reply("answered"));
  });
  struct Case {
    const char* what;
    std::string url;
    // Cases that leave this out expect the address itself to be refused, before any name lookup or
    // connect.
    HttpNoReply why = HttpNoReply::BadAddress;
  };
  // A line break in the page would end the request line and let the rest stand as a header of its
  // own; a blank would split the request line in the wrong place. Both must be refused as
  // addresses. 70000 is above the highest port, 65535.
  const std::vector<Case> cases = {
      {"unresolvable host", "http://no-such-host.invalid/x", HttpNoReply::NameNotFound},
      {"refused port", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x",
       HttpNoReply::ConnectRefused},
      {"no host", "http:///x", HttpNoReply::NameNotFound},  // the page is taken for the host
      {"no scheme", "localhost/x"},
      {"port not a number", "http://127.0.0.1:80a/x"},
      {"port out of range", "http://127.0.0.1:70000/x"},
      {"host part too long", "http://" + std::string(300, 'h') + "/x"},
      {"line break in the page", live.Url("/x\r\nX-Injected: 1")},
      {"blank in the page", live.Url("/a b")},
  };
  for (const Case& c : cases) {
    const Result r = PostTo(c.url, "<q/>");
    EXPECT_EQ(r.code, HTTP_STATUS_NOT_SENT) << c.what;
    EXPECT_EQ(r.noReply, c.why) << c.what;
    EXPECT_FALSE(r.noReplyText.empty()) << c.what;
    EXPECT_TRUE(r.failed) << c.what;
    // Null tells the caller that no part of the request went out.
    EXPECT_TRUE(r.returnedNull) << c.what;
    EXPECT_LT(r.seconds, 3.0) << c.what;
  }
}

TEST(HttpUrl, Parts) {
  struct Case {
    const char* url;
    bool ok;
    char scheme;
    const char* host;
    const char* port;
    const char* page;
  };
  // A missing port comes from the scheme, 443 or 80 here, and a missing page becomes a slash. A
  // colon after the page has begun belongs to the page, as in q=1:2. The last case fails on its
  // empty port, yet the parts found are still filled in.
  const Case cases[] = {
      {"https://server.example/witsml/store.asmx", true, 'S', "server.example", "443",
       "/witsml/store.asmx"},
      {"http://server.example:8080", true, 'H', "server.example", "8080", "/"},
      {"HTTPS://server.example/p", true, 'H', "server.example", "80", "/p"},
      {"http://h:81/p?q=1:2", true, 'H', "h", "81", "/p?q=1:2"},
      {"http://h:/p", false, 'H', "h", "", "/p"},
  };
  for (const Case& c : cases) {
    HttpUrlParts p;
    EXPECT_EQ(ParseURL(c.url, p), c.ok) << c.url;
    EXPECT_EQ(p.scheme, c.scheme) << c.url;
    EXPECT_EQ(p.host, c.host) << c.url;
    EXPECT_EQ(p.port, c.port) << c.url;
    EXPECT_EQ(p.page, c.page) << c.url;
  }
}

// The client must report a connection lost during sending as an ordinary error, without a signal
// that would end the program.
TEST_F(HttpClientTest, PeerGoneWhileSendingNeverRaisesSigpipe) {
  RawServer server([](RawConn& c) {
    // End our side first, then drop the connection with data unread: the
    // client, already told of the end, gets EPIPE on its next send.
    ::shutdown(c.fd, SHUT_WR);
    // Takes at most 1024 bytes of a far larger request. Closing with the rest unread makes the
    // kernel reset the connection.
    char buf[1024];
    c.Read(buf, sizeof buf);
  });
  // Restores the default action, under which a SIGPIPE would kill the test program, so a handler
  // set elsewhere cannot hide one.
  auto* old = std::signal(SIGPIPE, SIG_DFL);
  // 33554432 bytes, more than the socket buffers are expected to take at once, so the client is
  // still sending when the connection drops.
  const Result r = PostTo(server.Url("/"), std::string(32 << 20, 'b'));
  std::signal(SIGPIPE, old);
  EXPECT_EQ(r.code, HTTP_STATUS_NOT_SENT);
  EXPECT_FALSE(r.returnedNull);  // the head went out, the body did not
}

TEST_F(HttpClientTest, TenThreadsAtOnce) {
  Seen seen;
  LibServer server(EchoServer(seen));
  // Sized beforehand, so each thread writes to an element of its own and the vector never moves;
  // no lock is needed.
  std::vector<Result> results(10);
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&, i] {
      // The number at the front makes each body different, so data mixed up between clients would
      // show in the echo.
      results[i] = PostTo(server.Url("/echo"), "thread " + std::to_string(i) + std::string(20000, '.'));
    });
  for (auto& t : threads)
    t.join();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(results[i].code, 200) << i;
    EXPECT_EQ(results[i].body, "thread " + std::to_string(i) + std::string(20000, '.')) << i;
  }
}

TEST_F(HttpClientTest, TraceFileHoldsTheExchangeWithTheCredentialsMasked) {
  RawServer server([](RawConn& c) {
    c.ReadRequest();
    c.Write(Reply("<reply/>"));
  });
  const QString path = TempPath("trace.txt");
  // The folder has to exist before the client can open the trace file in it.
  QDir().mkpath(QFileInfo(path).absolutePath());
  const Result r = PostTo(server.Url("/t"), "<q>body</q>", [](FHTTP_CLIENT& c) {
    std::strcpy(c.user_name, "secret-user");
    std::strcpy(c.password, "secret-pass");
  }, path.toLocal8Bit().constData());
  ASSERT_EQ(r.code, 200);
  const QString trace = testenv::ReadTextFile(path);
  EXPECT_TRUE(trace.contains("POST /t HTTP/1.1\r\n")) << trace.toStdString();
  EXPECT_TRUE(trace.contains("Authorization: Basic ********\r\n"));
  EXPECT_TRUE(trace.contains("<q>body</q>"));
  EXPECT_TRUE(trace.contains("<reply/>"));
  EXPECT_FALSE(trace.contains("secret-pass"));
  // The encoded form is checked as well, since Base64 can be turned back into the password.
  EXPECT_FALSE(trace.contains(QString::fromStdString(
      Base64Encode(std::string("secret-user:secret-pass")))));

  // Without a reply, the trace says why rather than a status no server sent.
  PostTo("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/t", "<q/>", {},
         path.toLocal8Bit().constData());
  const QString none = testenv::ReadTextFile(path);
  EXPECT_TRUE(none.contains("-- no reply: the connection was refused")) << none.toStdString();
  // Nothing was received, so a status line in the trace would be made up.
  EXPECT_FALSE(none.contains("status"));
}

// The trace is an extra: when it cannot be written, the exchange must still succeed and the
// earlier trace must survive.
TEST_F(HttpClientTest, TraceFileOnAFullDiskKeepsTheOldTraceAndLogsOnce) {
  testenv::FullDisk disk(TempPath("full"));
  // Where such a disk cannot be set up, the test is skipped with the reason instead of failing.
  if (!disk.Available())
    GTEST_SKIP() << disk.Why().toStdString();
  // The trace includes the request body, so at three times the disk's room it cannot fit.
  const std::string body(3 * testenv::FullDisk::Room(), 'z');
  RawServer server([](RawConn& c) {
    c.ReadRequest();
    c.Write(Reply("<reply/>"));
  });
  const QString path = TempPath("full/trace.txt");
  // Written before the disk is filled, while there is still room for it.
  ASSERT_TRUE(testenv::WriteTextFile(path, "old trace"));
  disk.Fill();
  const Result r = PostTo(server.Url("/t"), body, {}, path.toLocal8Bit().constData());
  // Ends the shortage before the results are checked.
  disk.Lift();
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(testenv::ReadTextFile(path), "old trace");
  // One failed trace makes one entry in the error log, however many writes it took.
  EXPECT_EQ(ErrorLogBlocks(), 1);
  EXPECT_TRUE(ErrorLogText().contains("TraceFile"));
}

// A window that closes while its thread waits on the server: the cancel flag
// ends the exchange long before the receive time-out.
TEST_F(HttpClientTest, ACancelEndsAWaitingExchangeSoon) {
  RawServer silent([](RawConn& c) {
    c.ReadRequest();
    c.DrainUntilClosed();  // never answers
  });
  std::atomic<bool> cancel{false};
  std::thread closer([&] {
    // Long enough for the request to be sent, so that the flag finds the client waiting for the
    // reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const Result r = PostTo(silent.Url("/"), "<q/>", [&](FHTTP_CLIENT& cl) {
    // With 200 s allowed, an end within 3 s can only come from the flag.
    cl.recv_timeout = 200000;
    cl.cancel = &cancel;
  });
  closer.join();
  EXPECT_EQ(r.code, HTTP_STATUS_RECEIVE_ERROR);
  EXPECT_EQ(r.bodyLength, 0);
  // Shows that the client did wait. The closer starts its 300 ms slightly before the exchange is
  // timed, so the bound is a little lower.
  EXPECT_GE(r.seconds, 0.25);
  EXPECT_LT(r.seconds, 3.0);
  EXPECT_EQ(r.noReply, HttpNoReply::Cancelled);
  EXPECT_EQ(r.noReplyText, "the request was cut short");

  // A flag set before the exchange sends nothing at all.
  const Result early = PostTo(silent.Url("/"), "<q/>", [&](FHTTP_CLIENT& cl) { cl.cancel = &cancel; });
  // The code says how far the request got, not sent here and receive error above, while noReply is
  // Cancelled in both.
  EXPECT_EQ(early.code, HTTP_STATUS_NOT_SENT);
  EXPECT_TRUE(early.returnedNull);
  EXPECT_EQ(early.noReply, HttpNoReply::Cancelled);
}

TEST_F(HttpClientTest, ACancelEndsAConnectThatHangs) {
  // A listening socket whose queue is full drops further SYNs, so a connect
  // to it waits.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // On Linux a backlog of 0 still leaves room for one finished connection, so the queue has to be
  // filled.
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> fillers;
  // Non-blocking, because the connects beyond the queue's room would hang here as well. The
  // sockets stay open until the exchange is over, or their places in the queue could come free.
  for (int i = 0; i < 4; ++i) {
    const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  // Lets the first connects finish and fill the queue before the client tries.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::atomic<bool> cancel{false};
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const Result r =
      PostTo("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", "<q/>",
             [&](FHTTP_CLIENT& cl) {
               // Much longer than the 3 s allowed below, so the time-out cannot be what ends the
               // exchange.
               cl.recv_timeout = 200000;
               cl.cancel = &cancel;
             });
  closer.join();
  for (int f : fillers)
    ::close(f);
  ::close(listener);
  // No connection was made, so this counts as not sent, unlike a cancel while waiting for a reply.
  EXPECT_EQ(r.code, HTTP_STATUS_NOT_SENT);
  EXPECT_TRUE(r.returnedNull);
  EXPECT_LT(r.seconds, 3.0);
  EXPECT_EQ(r.noReply, HttpNoReply::Cancelled);
}
