#pragma once
// The one way the viewer talks to its data server: a template of the
// request-template folder filled in, posted with the session's credentials,
// the reply bytes cleaned, the status checked, a refused token marked in the
// session, and the reply parsed. Login, the main window's loaders and every
// data thread post through it.
#include "common/HttpClient.h"
#include "common/Tls.h"
#include "viewer/document/RequestTemplate.h"
#include "viewer/threads/Session.h"

#include <QString>
#include <pugixml.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A reply body that is no XML document.
class EXmlReplyError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
  static constexpr const char* ClassName = "EXmlReplyError";
};
// Loads a reply body into doc; throws EXmlReplyError when it is no XML.
void LoadXmlReply(pugi::xml_document& doc, std::string_view body);
struct TServerReply;
// The same, parsing the reply's own buffer in place: doc must not outlive
// the reply, and the body is no longer readable as text afterwards.
void LoadXmlReply(pugi::xml_document& doc, const TServerReply& reply);
// The same for a body shortened before the parse: offsetOf gives the
// offset in the body as received of an offset in the shortened one.
void LoadXmlReply(pugi::xml_document& doc, const TServerReply& reply,
                  const std::function<ptrdiff_t(ptrdiff_t)>& offsetOf);

// The body stays in the buffer the HTTP client received it into (replies
// run to tens of megabytes): the reply keeps that buffer alive, and the XML
// parser works on it in place.
struct TServerReply {
  int status = 0;      // HTTP status, or the client's 90 / 120
  // With 90 / 120: why no reply came, in the client's words (NoReplyWords).
  HttpNoReply noReply = HttpNoReply::None;
  std::string noReplyText;
  bool hasBody = false;
  char* data = nullptr;  // the body, every 0xFF byte removed; zero-terminated
  size_t size = 0;
  std::shared_ptr<void> owner;  // holds data
  std::string_view Body() const { return {data, size}; }
};

// What the log says of an exchange that brought no reply, naming the
// request ("value request"): "the server gave no answer to the value
// request: the connection was refused"; empty when a reply came.
std::string NoAnswerText(const TServerReply& reply, std::string_view request);
// What the log says of an exchange whose reply is no data: no reply, an
// empty one or another status than 200 ("the server answered the value
// request with status 500"); empty for a good reply.
std::string ServerFaultText(const TServerReply& reply, std::string_view request);

// What Request made of an exchange.
struct TServerResult {
  int status = 0;
  bool hasBody = false;
  bool parsed = false;     // a 200 reply's body was read and handed to the parser
  std::string xmlError;    // set when a 200 reply's body was no XML
  bool Ok() const { return status == 200 && xmlError.empty(); }
};

// A TLS session a thread keeps from one request to the next: each new
// connection resumes it instead of a full hand-shake, and a failed exchange
// (90 or 120) makes the next one open a fresh session. Owned by the thread.
struct TKeptTlsSession {
  TKeptTlsSession();  // a session without a connection yet
  ~TKeptTlsSession();
  TKeptTlsSession(const TKeptTlsSession&) = delete;
  TKeptTlsSession& operator=(const TKeptTlsSession&) = delete;
  TLS_CONNECTION tls;
  bool newSession = false;  // the next exchange opens a new session
};

class TServerClient {
public:
  using Parser = std::function<void(const pugi::xml_node& root)>;

  // Copies the session's credentials and addresses now; the token status
  // and the request lock stay the session's, which the client shares when
  // it is owned by a shared pointer (the main window's is).
  explicit TServerClient(Session& session);
  // Posts with these credentials instead (a login attempt's own texts).
  TServerClient(Session& session, SessionCredentials credentials);

  const SessionCredentials& Credentials() const { return m_credentials; }
  Session& session() const { return m_session; }

  // Connect and receive give up soon after *cancel turns true.
  void SetCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }
  // The cancel flag turned: an exchange that failed since was cut short
  // here, not by the server.
  bool Cancelled() const { return m_cancel != nullptr && m_cancel->load(); }
  // Each read from the socket that brings bytes (a TLS hand-shake's
  // included) stores the moment (HttpNowMs) here; the cell must outlive the
  // exchanges.
  void SetBytesSeen(std::atomic<int64_t>* at) { m_bytesSeen = at; }
  // Whether a 401 marks the session's token as refused (on by default; a
  // refused login is no expired token).
  void SetMarkExpiredToken(bool on) { m_markExpired = on; }
  // https exchanges go over this kept session (not owned); null: a new
  // connection and hand-shake for each.
  void SetKeptSession(TKeptTlsSession* kept) { m_kept = kept; }
  // For a thread that posts a series of requests: with an https server,
  // makes the session in kept (once) and keeps it as above.
  void KeepSessionIn(std::unique_ptr<TKeptTlsSession>& kept);

  // The template file (a plain file name of the request-template folder)
  // with its placeholders filled in; empty text when the file is missing.
  QString BuildRequest(const QString& templateName,
                       const std::vector<reqtpl::Placeholder>& placeholders) const;

  // One exchange with Basic authorization and a 200 s receive time-out.
  TServerReply Post(const QString& text) const;
  TServerReply PostBody(const std::string& body) const;

  // Posts text; a 200 reply with a body is loaded and its document element
  // handed to parse. A body that is no XML is reported in xmlError, never
  // thrown.
  TServerResult Request(const QString& text, const Parser& parse) const;
  TServerResult RequestBody(const std::string& body, const Parser& parse) const;
  // Request for the data threads: true for a 200 reply, with or without a
  // body; false for any other status or a body that is no XML (logged under
  // unit).
  bool TryRequest(const QString& text, const char* unit, const Parser& parse) const;

private:
  std::shared_ptr<Session> m_sharedSession;  // empty for a session not shared
  Session& m_session;
  SessionCredentials m_credentials;
  const std::atomic<bool>* m_cancel = nullptr;
  std::atomic<int64_t>* m_bytesSeen = nullptr;
  bool m_markExpired = true;
  TKeptTlsSession* m_kept = nullptr;
};
