#pragma once
// Text that goes into XML files and requests.
#include <QString>
#include <string>
#include <string_view>

// The one reading rule for text bytes from files and replies: valid UTF-8
// stays as it is, and every byte that does not belong to a valid sequence
// (stray continuation bytes, cut sequences, overlong forms, surrogates,
// values past U+10FFFF) becomes one U+FFFD. Decoding once by this rule makes
// what is read the same as what is written back.
QString DecodeUtf8(std::string_view bytes);
std::string ValidUtf8(std::string_view bytes);

// Characters XML 1.0 allows (tab, line feed, carriage return, and from
// U+0020 on, less the surrogates, U+FFFE and U+FFFF).
bool IsXmlChar(char32_t c);
// The text without the characters XML 1.0 forbids.
QString DropXmlForbidden(const QString& text);
// Escapes & < > " ' with entity references and drops forbidden characters.
QString XmlEscape(const QString& text);
std::string XmlEscape(std::string_view utf8);
