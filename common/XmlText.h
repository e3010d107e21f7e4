#pragma once
// Text that goes into XML files and requests.
#include <QString>
#include <string>
#include <string_view>

// Characters XML 1.0 allows (tab, line feed, carriage return, and from
// U+0020 on, less the surrogates, U+FFFE and U+FFFF).
bool IsXmlChar(char32_t c);
// The text without the characters XML 1.0 forbids.
QString DropXmlForbidden(const QString& text);
// Escapes & < > " ' with entity references and drops forbidden characters.
QString XmlEscape(const QString& text);
std::string XmlEscape(std::string_view utf8);
