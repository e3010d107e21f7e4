#pragma once
// One request of the main window or a mapping thread: a template of the
// request-template folder filled in and posted to the session's server.
#include "viewer/document/RequestTemplate.h"

#include <QString>
#include <pugixml.hpp>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

class TMainForm;

namespace serverpost {

// What a request needs of the session, copied on the user-interface thread
// so that a worker never reads the main window's texts while they change.
struct Session {
  QString requestsPath;  // ends with a separator
  QString serverUrl;
  QString userName;
  QString password;
  QString token;
  std::mutex* requestLock = nullptr;
};
Session SessionOf(TMainForm* main);

struct Reply {
  int status = 0;     // HTTP status, or the client's 90 / 120
  bool hasBody = false;
  std::string body;   // every 0xFF byte removed
};

// The template file (a plain file name of the session's folder) with its
// placeholders filled in; empty text when the file is missing.
QString BuildRequest(const Session& s, const QString& templateName,
                     const std::vector<reqtpl::Placeholder>& placeholders);

// Posts text with Basic authorization and a 200 s receive time-out.
Reply Post(const Session& s, const QString& text);

// Posts text; a 401 marks the session's token as refused on main. With a
// body, loads it and hands the document element to parse. False on any
// status but 200 or a reply that is no XML (logged under unit); true for a
// 200 reply, with or without a body.
bool PostAndParse(const Session& s, const QString& text, TMainForm* main, const char* unit,
                  const std::function<void(const pugi::xml_node&)>& parse);

// A reply body that is no XML document.
class EXmlReplyError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
  static constexpr const char* ClassName = "EXmlReplyError";
};
// Loads a reply body into doc; throws EXmlReplyError when it is no XML.
void LoadReply(pugi::xml_document& doc, const std::string& body);

// Visits every descendant of root once, in document order, each node
// before its children. Iterative, so a deeply nested reply cannot exhaust
// the stack.
template <class Visit>
void WalkDescendants(const pugi::xml_node& root, Visit visit) {
  pugi::xml_node cur = root.first_child();
  while (cur) {
    visit(cur);
    if (pugi::xml_node down = cur.first_child()) {
      cur = down;
      continue;
    }
    while (cur && cur != root && !cur.next_sibling())
      cur = cur.parent();
    if (!cur || cur == root)
      break;
    cur = cur.next_sibling();
  }
}

// Text content of an element, as UTF-8 decoded text.
inline QString NodeText(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()); }
inline QString AttrText(const pugi::xml_node& n, const char* name) {
  return QString::fromUtf8(n.attribute(name).value());
}

} // namespace serverpost
