#pragma once
// Posts one user message of a well and wellbore to the server, off the
// user-interface thread: once as a stored message and, unless the token was
// refused meanwhile, once more as a real-time message. The last "Result"
// element of the replies decides whether the message counts as sent.
//
//   auto thread = StartJob(std::make_unique<SubmitMessage>(session, well, wellbore, time, text));
//   ... poll thread->JobAs<SubmitMessage>().IsDone(), then Sent() ...
//
// The creator owns the thread (and so the job) and reads the flags while it
// holds it; dropping the thread cuts a request in flight short and joins.
#include "viewer/threads/ServerClient.h"
#include "viewer/threads/ThreadProtocol.h"

#include <QString>
#include <atomic>
#include <string>

class SubmitMessage : public TViewerJob {
public:
  // The texts are the thread's own copies. messageTime is the server's
  // "YYYY-MM-DD hh:mm:ss" UTC text.
  SubmitMessage(Session& session, const QString& wellID, const QString& wellboreID,
                const QString& messageTime, const QString& messageText);

  const QString WellID;
  const QString WellboreID;
  const QString MessageTime;
  const QString MessageText;

  // Set last, however the work ended.
  bool IsDone() const { return Done.load(); }
  // Read after IsDone(): whether the server accepted the message.
  bool Sent() const { return Succeeded.load(); }
  // The text of the last "Result" read (after IsDone()).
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

protected:
  void Execute() override;

private:
  TServerClient m_client;
  QString ResultText;
  bool ParsedOk = false;
  std::atomic<bool> Succeeded{false};
  std::atomic<bool> Done{false};
};
