/*
 * Loads request templates by plain file name from a folder beside the program and turns them into
 * request bodies. A caller reads the text, can test whether it is blank, and then has its
 * placeholders replaced; the name check is for text that is to become an element name in a
 * fragment.
 */
#include "viewer/document/RequestTemplate.h"

#include "common/ErrorLog.h"
#include "common/XmlText.h"
#include "platform/Paths.h"

namespace reqtpl {

QString RequestTemplateFolder() {
  return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("XMLRequests"));
}

QString ReadRequestTemplate(const QString& fileName) {
  // An empty result from PlainFileName ends the call with an empty text before any file is
  // touched.
  const QString name = platform::PlainFileName(fileName);
  if (name.isEmpty())
    return QString();
  return ReadFile_AsQString(platform::JoinPath(RequestTemplateFolder(), name));
}

bool IsEmptyTemplate(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0x20 && c.unicode() != 0x7F)
      return false;
  return true;
}

QString FillTemplate(const QString& text, const std::vector<Placeholder>& placeholders) {
  // The text as pieces: template text (searched) and values put in (not).
  struct Piece {
    QString text;
    bool filled;
  };
  // With "@a" = "@b" and then "@b" = "x", the text "@a-@b" becomes "@b" (filled), "-" and "x", so
  // the result is "@b-x".
  std::vector<Piece> pieces{{text, false}};
  for (const Placeholder& p : placeholders) {
    // An empty name is found at every position without moving from forward, so the search loop
    // below would not end.
    if (p.name.isEmpty())
      continue;
    const QString value = p.fragment ? p.value : XmlEscape(p.value);
    std::vector<Piece> next;
    for (Piece& piece : pieces) {
      if (piece.filled) {
        next.push_back(std::move(piece));
        continue;
      }
      qsizetype from = 0;
      for (;;) {
        const qsizetype at = piece.text.indexOf(p.name, from, Qt::CaseSensitive);
        if (at < 0)
          break;
        if (at > from)
          next.push_back({piece.text.mid(from, at - from), false});
        next.push_back({value, true});
        from = at + p.name.size();
      }
      if (from < piece.text.size())
        next.push_back({piece.text.mid(from), false});
    }
    pieces = std::move(next);
  }
  QString out;
  for (const Piece& piece : pieces)
    out += piece.text;
  return out;
}

bool IsXmlName(const QString& text) {
  if (text.isEmpty())
    return false;
  const QChar first = text[0];
  if (!(first.isLetter() || first == QLatin1Char('_')))
    return false;
  // XML reserves names that begin with "xml" in any letter case.
  if (text.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
    return false;
  for (const QChar c : text)
    if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
          c == QLatin1Char('.')))
      return false;
  return true;
}

} // namespace reqtpl
