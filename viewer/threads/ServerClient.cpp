/*
 * Posts requests to the data server and turns what comes back into a cleaned buffer, a parsed
 * document or a log text. TryRequest goes through Request and RequestBody to PostBody, which sets
 * up the HTTP client, updates the kept TLS session and marks a refused token. The cancel flag, the
 * bytes-seen cell and the kept session are set on the client beforehand and used by each later
 * exchange.
 */
#include "viewer/threads/ServerClient.h"

#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// Cuts the UTF-8 text to size - 1 bytes to leave room for the closing zero: a 70-byte name in a
// 64-byte field keeps 63 bytes. size must be at least 1, as 0 - 1 would wrap round to a huge
// count.
void CopyField(char* dest, size_t size, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const size_t n = std::min(static_cast<size_t>(utf8.size()), size - 1);
  std::memcpy(dest, utf8.constData(), n);
  dest[n] = 0;
}
} // namespace

namespace {
// Throws when the parse failed or there is no document element, so callers may use
// document_element() unchecked afterwards. Without offsetOf the parser's own offset is reported.
void CheckLoaded(const pugi::xml_document& doc, const pugi::xml_parse_result& r,
                 const std::function<ptrdiff_t(ptrdiff_t)>& offsetOf = nullptr) {
  if (!r)
    throw EXmlReplyError(std::string("The reply is no XML document: ") + r.description() +
                         " at offset " + std::to_string(offsetOf ? offsetOf(r.offset) : r.offset));
  if (!doc.document_element())
    throw EXmlReplyError("The reply has no document element");
}
} // namespace

void LoadXmlReply(pugi::xml_document& doc, std::string_view body) {
  CheckLoaded(doc, doc.load_buffer(body.data(), body.size()));
}

void LoadXmlReply(pugi::xml_document& doc, const TServerReply& reply) {
  CheckLoaded(doc, doc.load_buffer_inplace(reply.data, reply.size));
}

void LoadXmlReply(pugi::xml_document& doc, const TServerReply& reply,
                  const std::function<ptrdiff_t(ptrdiff_t)>& offsetOf) {
  CheckLoaded(doc, doc.load_buffer_inplace(reply.data, reply.size), offsetOf);
}

TKeptTlsSession::TKeptTlsSession() : tls(CreateSSLSession()) {}
TKeptTlsSession::~TKeptTlsSession() { FreeSSLConnection(tls); }

// For a session that no shared pointer owns, lock() gives an empty pointer; m_session is then a
// bare reference and the session must outlive the client.
TServerClient::TServerClient(Session& session)
    : m_sharedSession(session.weak_from_this().lock()), m_session(session),
      m_credentials(session.Credentials()) {}

TServerClient::TServerClient(Session& session, SessionCredentials credentials)
    : m_sharedSession(session.weak_from_this().lock()), m_session(session),
      m_credentials(std::move(credentials)) {}

void TServerClient::KeepSessionIn(std::unique_ptr<TKeptTlsSession>& kept) {
  // Only exactly "https" is TLS (the HTTP client's rule).
  if (kept || !m_credentials.serverUrl.startsWith(QLatin1String("https:")))
    return;
  kept = std::make_unique<TKeptTlsSession>();
  // Only borrowed: kept must stay alive for as long as this client posts.
  m_kept = kept.get();
}

QString TServerClient::BuildRequest(const QString& templateName,
                                    const std::vector<reqtpl::Placeholder>& placeholders) const {
  const QString name = platform::PlainFileName(templateName);
  // An empty name or folder gives an empty request, before a path is joined from half of its
  // parts.
  if (name.isEmpty() || m_credentials.requestsPath.isEmpty())
    return QString();
  const QString text = ReadFile_AsQString(platform::JoinPath(m_credentials.requestsPath, name));
  return reqtpl::FillTemplate(text, placeholders);
}

TServerReply TServerClient::Post(const QString& text) const {
  return PostBody(text.toUtf8().toStdString());
}

TServerReply TServerClient::PostBody(const std::string& body) const {
  // Shared, so that the reply can take over the client, and with it the receive buffer, when this
  // method returns.
  auto client = std::make_shared<FHTTP_CLIENT>();
  client->session_lock = &m_session.RequestLock;
  client->recv_timeout = 200000;
  client->use_auth = 1;
  client->cancel = m_cancel;
  client->bytes_seen_at = m_bytesSeen;
  CopyField(client->user_name, sizeof client->user_name, m_credentials.userName);
  CopyField(client->password, sizeof client->password, m_credentials.password);
  if (m_kept) {
    client->keep_ssl_session = 1;
    client->new_ssl_session = m_kept->newSession ? 1 : 0;
    client->ssl = m_kept->tls.ssl;
    client->ssl_ctx = m_kept->tls.ctx;
  }
  const QByteArray url = m_credentials.serverUrl.toUtf8();
  client->Post(url.constData(), body.data(), static_cast<int32_t>(body.size()));
  if (m_kept && client->error_code != 401) {
    if (client->error_code == HTTP_STATUS_NOT_SENT ||
        client->error_code == HTTP_STATUS_RECEIVE_ERROR)
      m_kept->newSession = true;
    // The exchange that was to open a new session did (or kept the old one
    // when it could not): from now on that one is reattached.
    if (client->new_ssl_session) {
      // A different pointer means the client holds a new session: the old one is freed before its
      // pointers are overwritten, or it would leak. With an equal pointer the session is still the
      // kept one and must not be freed.
      if (client->ssl != m_kept->tls.ssl) {
        FreeSSLConnection(m_kept->tls);
        m_kept->tls.ssl = client->ssl;
        m_kept->tls.ctx = client->ssl_ctx;
      }
      m_kept->newSession = false;
    }
  }
  TServerReply r;
  r.status = client->error_code;
  r.noReply = client->no_reply;
  r.noReplyText = client->no_reply_text;
  if (client->body_length > 0 && client->http_body) {
    r.hasBody = true;
    r.data = client->http_body;
    // Most replies hold no 0xFF byte: the search for the first is quick,
    // and only from there is the body moved up.
    char* const end = r.data + client->body_length;
    char* first = static_cast<char*>(std::memchr(r.data, '\xFF', static_cast<size_t>(client->body_length)));
    // std::remove closes the gaps from first on and returns the new end. For the five bytes A FF B
    // FF C, first is at offset 1, the result reads A B C and size is 3. A body of 0xFF bytes alone
    // ends with size 0 while hasBody stays true.
    r.size = static_cast<size_t>((first ? std::remove(first, end, '\xFF') : end) - r.data);
    // With nothing removed this writes at data[body_length], so the buffer needs one byte beyond
    // the body.
    r.data[r.size] = 0;
    r.owner = std::move(client);
  }
  if (r.status == 401 && m_markExpired)
    m_session.SetTokenStatus(QStringLiteral("401"));
  return r;
}

std::string NoAnswerText(const TServerReply& reply, std::string_view request) {
  if (reply.noReply == HttpNoReply::None)
    return {};
  const std::string what(request);
  if (HttpReplyCameUnread(reply.noReply))
    return "the server's answer to the " + what + " could not be read: " + reply.noReplyText;
  return "the server gave no answer to the " + what + ": " + reply.noReplyText;
}

std::string ServerFaultText(const TServerReply& reply, std::string_view request) {
  if (reply.status == 200 && reply.hasBody)
    return {};
  // A status the client made up for an exchange without a reply is not
  // the server's: the log says what the client saw.
  std::string cause = NoAnswerText(reply, request);
  if (cause.empty())
    cause = "the server answered the " + std::string(request) +
            (reply.status == 200 ? std::string(" with an empty reply")
                                 : " with status " + std::to_string(reply.status));
  return cause;
}

TServerResult TServerClient::Request(const QString& text, const Parser& parse) const {
  return RequestBody(text.toUtf8().toStdString(), parse);
}

TServerResult TServerClient::RequestBody(const std::string& body, const Parser& parse) const {
  const TServerReply reply = PostBody(body);
  TServerResult r;
  r.status = reply.status;
  r.hasBody = reply.hasBody;
  // A 200 reply without a body leaves here with xmlError empty: Ok() is true although parsed is
  // false and parse was not called.
  if (reply.status != 200 || !reply.hasBody)
    return r;
  // Declared after reply and so destroyed before it, as its nodes point into the reply's buffer.
  // Nodes handed to parse are valid only during that call.
  pugi::xml_document doc;
  try {
    LoadXmlReply(doc, reply);
  } catch (const EXmlReplyError& e) {
    r.xmlError = e.what();
    return r;
  }
  // Outside the try block: what parse throws leaves this method and is not reported as xmlError.
  // TryRequest catches and logs it.
  if (parse)
    parse(doc.document_element());
  r.parsed = true;
  return r;
}

// A bad status gives false without a log entry from here; only broken XML and exceptions are
// logged.
bool TServerClient::TryRequest(const QString& text, const char* unit, const Parser& parse) const {
  try {
    const TServerResult r = Request(text, parse);
    if (!r.xmlError.empty())
      ErrorLog(unit, "SendRequest", r.xmlError.c_str(), EXmlReplyError::ClassName);
    return r.Ok();
  } catch (const std::exception& e) {
    LogException(unit, "SendRequest", e);
    return false;
  }
}
