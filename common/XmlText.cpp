#include "common/XmlText.h"

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString DropXmlForbidden(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += ch;
      out += text[++i];
      continue;
    }
    if (ch.isSurrogate())
      continue;  // a lone half of a pair
    if (IsXmlChar(ch.unicode()))
      out += ch;
  }
  return out;
}

QString XmlEscape(const QString& text) {
  const QString clean = DropXmlForbidden(text);
  QString out;
  out.reserve(clean.size() + 16);
  for (const QChar ch : clean) {
    switch (ch.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '\'': out += QLatin1String("&apos;"); break;
      default: out += ch;
    }
  }
  return out;
}

std::string XmlEscape(std::string_view utf8) {
  return XmlEscape(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toStdString();
}
