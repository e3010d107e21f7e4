#pragma once
// Request bodies built from the template files of the request-template
// folder ("XMLRequests" beside the program).
//
// A placeholder is replaced at every occurrence, matched exactly
// (case-sensitive), one placeholder after the other in the order given.
// Only the template's own text is searched: a value put in is never
// searched again, so a user's text that happens to read "@Token" stays as
// typed. Values are XML-escaped unless marked as a fragment the program
// built itself (such as the channel requests that fill "@request").
#include <QString>
#include <initializer_list>
#include <vector>

namespace reqtpl {

struct Placeholder {
  QString name;       // "@wellID"
  QString value;
  bool fragment = false;  // request XML the program made: put in as it is
};

inline Placeholder Text(const QString& name, const QString& value) { return {name, value, false}; }
inline Placeholder Fragment(const QString& name, const QString& value) { return {name, value, true}; }

// The request-template folder: ProgramFolder()/XMLRequests.
QString RequestTemplateFolder();
// The whole template file of that folder (a plain file name); empty when it
// is missing or unreadable (the read failure is logged).
QString ReadRequestTemplate(const QString& fileName);
// A template counts as empty when nothing is left of it after blanks and
// control characters are cut from both ends.
bool IsEmptyTemplate(const QString& text);
// Whether text may name an XML element: curve lists ("<ROP/>") are request
// fragments built from it.
bool IsXmlName(const QString& text);
// The template with the placeholders filled in.
QString FillTemplate(const QString& text, const std::vector<Placeholder>& placeholders);

} // namespace reqtpl
