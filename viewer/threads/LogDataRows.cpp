#include "viewer/threads/LogDataRows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::string_view kOpen = "<logData>";
constexpr std::string_view kClose = "</logData>";

bool At(const char* p, const char* end, std::string_view s) {
  return static_cast<size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

const char* Search(const char* p, const char* end, std::string_view s) {
  const void* hit = memmem(p, static_cast<size_t>(end - p), s.data(), s.size());
  return static_cast<const char*>(hit);
}

constexpr bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Text the parser does not keep as it stands: a reference, a line end it
// converts, a zero byte.
constexpr bool Kept(char c) { return c == '&' || c == '\r' || c == 0; }

// The eight bytes at p, and a mask of the first n (1 to 8) of them in it.
uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
uint64_t LeadingBytes(size_t n) {
  const uint64_t all = ~uint64_t(0);
  if (n >= 8)
    return all;
  if constexpr (std::endian::native == std::endian::little)
    return all >> (64 - 8 * n);
  else
    return all << (64 - 8 * n);
}

// The first '<' or byte the parser does not keep as it stands, from p on;
// end when there is none. A row's text is looked at eight bytes at a time:
// a word is let through when none of its bytes is '<' or below '\'' (the
// bytes kept apart are all below it). In each test the lowest byte flagged
// is one that matches (a borrow only runs upwards from a match), so on a
// little-endian machine the lowest flag tells the first byte to look at;
// elsewhere the word's bytes are looked at one by one.
// Where the machine has them, sixteen bytes at a time are looked at first
// the same way: a block is let through when none of its bytes is '<' or
// below '\'' (unsigned), and the first flagged byte is the first to look at.
const char* RowTextEnd(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  constexpr uint64_t kBelow = kOnes * 0x27, kLt = kOnes * '<';
  for (;;) {
#if defined(__SSE2__)
    {
      const __m128i lt = _mm_set1_epi8('<'), below = _mm_set1_epi8(0x27);
      while (end - p >= 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // w >= 0x27 exactly where the unsigned maximum of the two is w.
        const __m128i atLeast = _mm_cmpeq_epi8(_mm_max_epu8(w, below), w);
        const int flags = _mm_movemask_epi8(_mm_cmpeq_epi8(w, lt)) |
                          (~_mm_movemask_epi8(atLeast) & 0xFFFF);
        if (!flags) {
          p += 16;
          continue;
        }
        p += std::countr_zero(static_cast<unsigned>(flags));
        break;
      }
    }
#endif
    while (end - p >= 8) {
      const uint64_t w = Word(p);
      const uint64_t x = w ^ kLt;
      const uint64_t flags = (((w - kBelow) & ~w) | ((x - kOnes) & ~x)) & kHighs;
      if (!flags) {
        p += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little)
        p += std::countr_zero(flags) / 8;
      break;
    }
    if (end - p < 8) {
      while (p < end && *p != '<' && !Kept(*p))
        ++p;
      return p;
    }
    // A blank, a tab or another byte below '\'' that the parser keeps.
    if (*p == '<' || Kept(*p))
      return p;
    ++p;
  }
}

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

// Past the end of the tag whose name starts at p (quoted attribute values
// may hold '>'); null when it has no end.
const char* PastTag(const char* p, const char* end) {
  while (p < end) {
    const char c = *p++;
    if (c == '>')
      return p;
    if (c == '"' || c == '\'') {
      p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
      if (!p)
        return nullptr;
      ++p;
    }
  }
  return nullptr;
}

// Whether the declaration from p to its end names no encoding or UTF-8:
// the parser converts any other into a copy of the text.
bool Utf8Declaration(const char* p, const char* end) {
  const std::string_view decl(p, static_cast<size_t>(end - p));
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos)
    return true;
  const size_t quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos)
    return false;
  const size_t close = decl.find(decl[quote], quote + 1);
  if (close == std::string_view::npos)
    return false;
  std::string name(decl.substr(quote + 1, close - quote - 1));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return name == "utf-8" || name == "utf8";
}
} // namespace

void TLogDataRows::Scan(const char* text, size_t size) {
  m_text = text;
  m_size = size;
  m_envelope.clear();
  m_regions.clear();
  m_rows.clear();
  const char* const begin = text;
  const char* const end = text + size;
  // Zero bytes or a UTF-16 byte-order mark at the start: UTF-16 or UTF-32,
  // which the parser converts.
  for (size_t i = 0; i < std::min<size_t>(size, 4); ++i)
    if (text[i] == 0)
      return;
  if (size >= 2 && ((uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF) ||
                    (uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE)))
    return;
  // Row offsets are 32-bit: a larger reply is the parser's.
  if (size > UINT32_MAX)
    return;
  // Rows are some tens of bytes each: room for them at once.
  m_rows.reserve(size / 32);
  const char* p = begin;
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!p)
      break;
    const char* skipTo = nullptr;
    if (At(p, end, "<!--")) {
      skipTo = Search(p + 4, end, "-->");
      if (skipTo)
        skipTo += 3;
    } else if (At(p, end, "<![CDATA[")) {
      skipTo = Search(p + 9, end, "]]>");
      if (skipTo)
        skipTo += 3;
    } else if (At(p, end, "<?")) {
      const char* close = Search(p + 2, end, "?>");
      if (close && p == begin && At(p, end, "<?xml") && !Utf8Declaration(p, close))
        close = nullptr;
      skipTo = close ? close + 2 : nullptr;
    } else if (At(p, end, "<!")) {
      // A document type: what follows is left to the parser.
      skipTo = nullptr;
    } else {
      if (At(p, end, kOpen)) {
        size_t close = 0;
        if (ScanContent(static_cast<size_t>(p - begin) + kOpen.size(), close)) {
          p = begin + close + kClose.size();
          continue;
        }
      }
      skipTo = PastTag(p + 1, end);
    }
    if (!skipTo)
      break;
    p = skipTo;
  }
  BuildEnvelope();
}

bool TLogDataRows::ScanContent(size_t from, size_t& close) {
  const char* const begin = m_text;
  const char* const end = m_text + m_size;
  const size_t firstRow = m_rows.size();
  auto fail = [&] {
    m_rows.resize(firstRow);
    return false;
  };
  const char* p = begin + from;
  // The white space between rows is mostly the same run each time (a line
  // end and an indent): a run met once, with the '<' after it, is known
  // again in one compare of the word that holds them.
  uint64_t gapWord = 0, gapMask = 0;
  size_t gapLength = 0;
  for (;;) {
    const char* const gap = p;
    if (gapMask && end - gap >= 8 && ((Word(gap) ^ gapWord) & gapMask) == 0) {
      p = gap + gapLength;
    } else {
      while (p < end && Space(*p))
        ++p;
      if (p >= end || *p != '<')
        return fail();
      if (p - gap < 8 && end - gap >= 8) {
        gapLength = static_cast<size_t>(p - gap);
        gapWord = Word(gap);
        gapMask = LeadingBytes(gapLength + 1);
      }
    }
    if (At(p, end, "<data>")) {
      // The common row, its text read up to the '<' that ends it: what the
      // general path below reads of it, read the same.
      const char* const text = p + 6;
      const char* const lt = RowTextEnd(text, end);
      if (end - lt <= 6 || std::memcmp(lt, "</data>", 7) != 0)
        return fail();
      // Text of white space alone the parser drops.
      const char* ink = text;
      while (ink < lt && Space(*ink))
        ++ink;
      const size_t length = ink < lt ? static_cast<size_t>(lt - text) : 0;
      m_rows.push_back({static_cast<uint32_t>(text - begin), static_cast<uint32_t>(length)});
      p = lt + 7;
      continue;
    }
    if (At(p, end, kClose))
      break;
    const char* name = ++p;
    if (At(p, end, "data>")) {
      p += 4;  // the common case, without the name loop
    } else {
      while (p < end && NameChar(*p))
        ++p;
    }
    const std::string_view tag(name, static_cast<size_t>(p - name));
    if (tag.empty() || (tag[0] >= '0' && tag[0] <= '9') || tag[0] == '-' || tag[0] == '.')
      return fail();
    const bool row = tag == "data";
    if (At(p, end, "/>")) {
      // Empty: a row without text.
      if (row)
        m_rows.push_back({static_cast<uint32_t>(p - begin), 0});
      p += 2;
      continue;
    }
    if (p >= end || *p != '>')
      return fail();
    const char* text = ++p;
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
    if (!p)
      return fail();
    // Text the parser keeps as it stands: no reference, no line end to
    // convert, no zero byte. One pass without branches over the row.
    unsigned kept = 0;
    for (const char* q = text; q < p; ++q) {
      const unsigned char c = static_cast<unsigned char>(*q);
      kept |= unsigned(c == '&') | unsigned(c == '\r') | unsigned(c == 0);
    }
    if (kept)
      return fail();
    const bool blank = std::all_of(text, p, Space);
    if (p + 2 + tag.size() >= end || p[1] != '/' ||
        std::memcmp(p + 2, tag.data(), tag.size()) != 0 || p[2 + tag.size()] != '>')
      return fail();
    if (row) {
      // Text of white space alone the parser drops.
      const size_t length = blank ? 0 : static_cast<size_t>(p - text);
      m_rows.push_back({static_cast<uint32_t>(text - begin), static_cast<uint32_t>(length)});
    }
    p += 3 + tag.size();
  }
  close = static_cast<size_t>(p - begin);
  Region r;
  r.name = from - kOpen.size() + 1;  // in the text, until BuildEnvelope
  r.content = from;
  r.length = close - from;
  r.firstRow = firstRow;
  r.rows = m_rows.size() - firstRow;
  m_regions.push_back(r);
  return true;
}

void TLogDataRows::BuildEnvelope() {
  if (m_regions.empty())
    return;
  size_t removed = 0;
  for (const Region& r : m_regions)
    removed += r.length;
  m_envelope.reserve(m_size - removed);
  size_t from = 0;
  removed = 0;
  for (Region& r : m_regions) {
    m_envelope.append(m_text + from, r.content - from);
    r.name -= removed;
    removed += r.length;
    from = r.content + r.length;
  }
  m_envelope.append(m_text + from, m_size - from);
}

ptrdiff_t TLogDataRows::OriginalOffset(ptrdiff_t at) const {
  // A region's content was at its name's end tag position in the
  // envelope; every content before at adds its length.
  size_t removed = 0;
  for (const Region& r : m_regions) {
    if (static_cast<size_t>(at) < r.content - removed)
      break;
    removed += r.length;
  }
  return at + static_cast<ptrdiff_t>(removed);
}

bool TLogDataRows::ParsedInPlace(const char* name) const {
  return m_regions.empty() ||
         (name >= m_envelope.data() && name < m_envelope.data() + m_envelope.size());
}

void TLogDataRows::Clear() {
  m_envelope.clear();
  m_regions.clear();
  m_rows.clear();
}

const TLogDataRows::Region* TLogDataRows::Find(const char* name) const {
  if (m_regions.empty() || name < m_envelope.data() ||
      name >= m_envelope.data() + m_envelope.size())
    return nullptr;
  const size_t at = static_cast<size_t>(name - m_envelope.data());
  const auto it = std::lower_bound(m_regions.begin(), m_regions.end(), at,
                                   [](const Region& r, size_t v) { return r.name < v; });
  return it != m_regions.end() && it->name == at ? &*it : nullptr;
}

size_t TLogDataRows::RowCount(const char* name) const {
  const Region* r = Find(name);
  return r ? r->rows : 0;
}
