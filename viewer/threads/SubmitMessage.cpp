#include "viewer/threads/SubmitMessage.h"

#include "common/XmlRead.h"

#include <exception>
#include <limits>

SubmitMessage::SubmitMessage(Session& session, const QString& wellID, const QString& wellboreID,
                             const QString& messageTime, const QString& messageText)
    : WellID(wellID), WellboreID(wellboreID), MessageTime(messageTime), MessageText(messageText),
      m_client(session) {}

bool SubmitMessage::Send(const std::atomic<bool>* stop) {
  m_client.SetCancel(stop);
  // A message given up is not posted afterwards.
  auto stopped = [stop] { return stop != nullptr && stop->load(); };
  try {
    if (stopped())
      return false;
    SendRequest(WellID, WellboreID, MessageTime, MessageText, false);
    // A token refused by the first exchange, or earlier in the session,
    // makes the second one pointless.
    if (!m_client.session().TokenExpired() && !stopped())
      SendRequest(WellID, WellboreID, MessageTime, MessageText, true);
    return ParsedOk;
  } catch (const std::exception&) {
    // A reply that is no XML, or a failing client: not sent. The creator
    // tells the user; the work itself logs and shows nothing.
    return false;
  }
}

TAnswerJob<bool>::Work SubmitMessageWork(Session& session, const QString& wellID,
                                         const QString& wellboreID, const QString& messageTime,
                                         const QString& messageText) {
  return [message = SubmitMessage(session, wellID, wellboreID, messageTime, messageText)](
             const std::atomic<bool>* stop) mutable { return message.Send(stop); };
}

void SubmitMessage::SendRequest(const QString& wellID, const QString& wellboreID,
                                const QString& messageTime, const QString& messageText,
                                bool realtime) {
  using reqtpl::Text;
  // The message goes in last and escaped: it is the user's text, never
  // markup, and no later placeholder is looked for inside it.
  const QString body = m_client.BuildRequest(
      realtime ? QStringLiteral("SubmitRealtimeMessageRequest.txt")
               : QStringLiteral("SubmitMessageRequest.txt"),
      {Text("@wellID", wellID), Text("@wellboreID", wellboreID), Text("@time", messageTime),
       Text("@Token", m_client.Credentials().token), Text("@Message", messageText)});
  const TServerReply reply = m_client.Post(body);
  if (reply.status == 401 || !reply.hasBody || reply.size == 0)
    return;
  ParseReply(std::string(reply.Body()));
}

void SubmitMessage::ParseReply(const std::string& text) {
  pugi::xml_document doc;
  LoadXmlReply(doc, text);
  ReadResultNodes(doc.document_element());
}

void SubmitMessage::ReadResultNodes(const pugi::xml_node& node) {
  xmlread::WalkDescendants(node, [this](const pugi::xml_node& child) {
    if (!xmlread::Named(child, "Result"))
      return;
    ResultText = xmlread::ElementText(child);
    const long long n = LeadingInteger(ResultText);
    ParsedOk = n == -110 || n >= 0;
  });
}

long long SubmitMessage::LeadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    negative = text[i++] == '-';
  // Saturates instead of overflowing: a huge positive code still reads as
  // a success, a huge negative one as a failure.
  long long n = 0;
  constexpr long long kMax = std::numeric_limits<long long>::max() / 10 - 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    n = n > kMax ? n : n * 10 + (text[i].unicode() - '0');
  return negative ? -n : n;
}
