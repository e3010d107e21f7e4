/*
 * Decodes UTF-8 bytes to UTF-16 or to cleaned UTF-8, and prepares text for XML. DecodeEach alone
 * decides what counts as valid and hands code points to the encoder its caller passes in, so
 * DecodeUtf8 and ValidUtf8 replace the same bytes. XmlEscape filters forbidden characters before
 * it adds entities, and its byte overload goes through the QString one.
 */
#include "common/XmlText.h"

namespace {

// Calls put(code point) for every character of bytes by the reading rule.
template <typename Emit> void DecodeEach(std::string_view bytes, Emit put) {
  const size_t n = bytes.size();
  size_t i = 0;
  auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  // The bounds test comes first, so a sequence cut off at the end of the view reads nothing past
  // it.
  auto cont = [&](size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
  while (i < n) {
    const unsigned char b = at(i);
    if (b < 0x80) {
      put(char32_t(b));
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    // Lead bytes C0, C1 and F5 to FF fall in no range, so len stays 0 and they are replaced like
    // stray continuation bytes. For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2; cp = b & 0x1F; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3; cp = b & 0x0F; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4; cp = b & 0x07; min = 0x10000;
    }
    bool ok = len > 0;
    for (size_t k = 1; ok && k < len; ++k) {
      if (!cont(i + k))
        ok = false;
      else
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    // min rejects overlong forms: E0 80 80 has the right shape but yields 0, below 0x800.
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (ok) {
      put(cp);
      i += len;
    } else {
      // Steps over one byte only, so a good character after a broken lead survives: E2 41 gives
      // U+FFFD and then A.
      put(char32_t(0xFFFD));
      ++i;
    }
  }
}

} // namespace

QString DecodeUtf8(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  DecodeEach(bytes, [&](char32_t c) {
    if (c >= 0x10000) {
      out += QChar(QChar::highSurrogate(c));
      out += QChar(QChar::lowSurrogate(c));
    } else {
      out += QChar(static_cast<char16_t>(c));
    }
  });
  return out;
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess: a replaced byte grows to the three bytes of U+FFFD.
  out.reserve(bytes.size());
  DecodeEach(bytes, [&](char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  });
  return out;
}

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString DropXmlForbidden(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    // A whole pair lies in U+10000 to U+10FFFF, all allowed, so it skips the check below, which
    // sees single units.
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
  return XmlEscape(DecodeUtf8(utf8)).toStdString();
}
