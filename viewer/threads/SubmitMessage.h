#pragma once
// Posts one user message of a well and wellbore to the server: once as a
// stored message and, unless the token was refused meanwhile, once more as
// a real-time message. The last "Result" element of the replies decides
// whether the message counts as sent. It runs on a worker of its own:
//
//   TPendingAnswer<bool> pending("SendMessageThread",
//                                SubmitMessageWork(session, well, wellbore, time, text));
//   ... once pending.Finished(): pending.Take().value_or(false) -- sent
//
// A send given up is abandoned: its request is cut and nothing more is
// posted.
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>
#include <atomic>
#include <string>

class SubmitMessage {
public:
  // The texts are the sender's own copies. messageTime is the server's
  // "YYYY-MM-DD hh:mm:ss" UTC text.
  SubmitMessage(Session& session, const QString& wellID, const QString& wellboreID,
                const QString& messageTime, const QString& messageText);

  const QString WellID;
  const QString WellboreID;
  const QString MessageTime;
  const QString MessageText;

  // Both exchanges; true when the server accepted the message. stop (may
  // be null) cuts them short, and no exchange starts once it is set. Never
  // throws: a reply that is no XML is a message not sent.
  bool Send(const std::atomic<bool>* stop);
  // The text of the last "Result" read.
  QString Result() const { return ResultText; }

  // One exchange; realtime picks the real-time template. Throws
  // EXmlReplyError when a reply body is no XML.
  void SendRequest(const QString& wellID, const QString& wellboreID, const QString& messageTime,
                   const QString& messageText, bool realtime);
  // Reads a reply body; throws EXmlReplyError when it is no XML.
  void ParseReply(const std::string& text);
  void ReadResultNodes(const pugi::xml_node& node);
  bool ParsedResult() const { return ParsedOk; }

  // The leading decimal integer of a text (blanks and a sign allowed
  // before it); 0 without digits.
  static long long LeadingInteger(const QString& text);

private:
  TServerClient m_client;
  QString ResultText;
  bool ParsedOk = false;
};

// The work of one message for a TPendingAnswer<bool> (true: sent), with
// the session's credentials as they are now. A worker given up still reads
// the session: its server client shares it until the worker ends.
TAnswerJob<bool>::Work SubmitMessageWork(Session& session, const QString& wellID,
                                         const QString& wellboreID, const QString& messageTime,
                                         const QString& messageText);
