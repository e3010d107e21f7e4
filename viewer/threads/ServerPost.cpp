/*
 * Sends single requests with a copied set of session values and hands the root element of the
 * reply to a callback. SessionOf makes the copy, BuildRequest fills in the template, and
 * PostAndParse sends the text through Post and loads the answer through LoadReply. The request
 * lock is not copied but pointed to inside the main form, so the form must outlive the exchanges
 * made with that copy.
 */
#include "viewer/threads/ServerPost.h"

#include "common/ErrorLog.h"
#include "common/HttpClient.h"
#include "platform/Paths.h"
#include "viewer/MainForm.h"

#include <algorithm>
#include <exception>
#include <cstring>
#include <memory>

namespace serverpost {

namespace {
// size must not be 0: one byte is kept for the closing zero and longer text is cut to fit.
void CopyField(char* dest, size_t size, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  const size_t n = std::min(static_cast<size_t>(utf8.size()), size - 1);
  std::memcpy(dest, utf8.constData(), n);
  dest[n] = 0;
}
} // namespace

// Without a form the copy stays empty, and BuildRequest then returns empty text because
// requestsPath is empty.
Session SessionOf(TMainForm* main) {
  Session s;
  if (!main)
    return s;
  s.requestsPath = main->XMLRequestsPath;
  s.serverUrl = main->ServerURL;
  s.userName = main->UserName;
  s.password = main->Password;
  s.token = main->Token;
  s.requestLock = &main->RequestLock;
  return s;
}

QString BuildRequest(const Session& s, const QString& templateName,
                     const std::vector<reqtpl::Placeholder>& placeholders) {
  const QString name = platform::PlainFileName(templateName);
  if (name.isEmpty() || s.requestsPath.isEmpty())
    return QString();
  const QString text = ReadFile_AsQString(platform::JoinPath(s.requestsPath, name));
  return reqtpl::FillTemplate(text, placeholders);
}

Reply Post(const Session& s, const QString& text) {
  auto client = std::make_unique<FHTTP_CLIENT>();
  client->session_lock = s.requestLock;
  client->recv_timeout = 200000;
  client->use_auth = 1;
  CopyField(client->user_name, sizeof client->user_name, s.userName);
  CopyField(client->password, sizeof client->password, s.password);
  const QByteArray url = s.serverUrl.toUtf8();
  const QByteArray body = text.toUtf8();
  client->Post(url.constData(), body.constData(), static_cast<int32_t>(body.size()));
  Reply r;
  r.status = client->error_code;
  if (client->body_length > 0 && client->http_body) {
    r.hasBody = true;
    // Copied, because the client is destroyed with its buffer when Post returns.
    r.body.assign(client->http_body, static_cast<size_t>(client->body_length));
    r.body.erase(std::remove(r.body.begin(), r.body.end(), '\xFF'), r.body.end());
  }
  return r;
}

// load_buffer parses a copy of its own, so body stays unchanged and need not outlive doc.
void LoadReply(pugi::xml_document& doc, const std::string& body) {
  const pugi::xml_parse_result r = doc.load_buffer(body.data(), body.size());
  if (!r)
    throw EXmlReplyError(std::string("The reply is no XML document: ") + r.description() +
                         " at offset " + std::to_string(r.offset));
  if (!doc.document_element())
    throw EXmlReplyError("The reply has no document element");
}

// main may be null; a 401 then only gives false.
bool PostAndParse(const Session& s, const QString& text, TMainForm* main, const char* unit,
                  const std::function<void(const pugi::xml_node&)>& parse) {
  const Reply reply = Post(s, text);
  if (reply.status != 200) {
    if (reply.status == 401 && main)
      main->SetTokenStatus(QStringLiteral("401"));
    return false;
  }
  if (!reply.hasBody)
    return true;
  // The callback runs inside the try as well: what it throws is logged under the same class name
  // and gives false, but changes it had already made remain.
  try {
    pugi::xml_document doc;
    LoadReply(doc, reply.body);
    parse(doc.document_element());
  } catch (const std::exception& e) {
    ErrorLog(unit, "SendRequest", e.what(), EXmlReplyError::ClassName);
    return false;
  }
  return true;
}

} // namespace serverpost
