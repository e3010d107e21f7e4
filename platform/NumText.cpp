#include "platform/NumText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>
#include <limits>

namespace platform {

namespace {
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z')
      a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i])
      return false;
  }
  return true;
}

// Parses a number at the start of s (no leading white space); returns the
// characters used, 0 when none.
size_t ParseNumberPrefix(std::string_view s, double& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  std::string_view rest = s.substr(i);
  if (StartsWithNoCase(rest, "infinity") || StartsWithNoCase(rest, "inf")) {
    out = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return i + (StartsWithNoCase(rest, "infinity") ? 8 : 3);
  }
  if (StartsWithNoCase(rest, "nan")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return i + 3;
  }
  double v = 0;
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    auto r = std::from_chars(rest.data() + 2, rest.data() + rest.size(), v,
                             std::chars_format::hex);
    if (r.ec == std::errc() || r.ec == std::errc::result_out_of_range) {
      out = neg ? -v : v;
      return i + 2 + static_cast<size_t>(r.ptr - (rest.data() + 2));
    }
    out = 0;  // "0x" without hex digits reads as the 0 before the x
    return i + 1;
  }
  // from_chars takes no leading '+' and rejects a lone "." with digits
  // missing on both sides, as strtod does.
  auto r = std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // strtod gives ±HUGE_VAL on overflow and 0 on underflow.
    size_t used = static_cast<size_t>(r.ptr - rest.data());
    std::string_view digits = rest.substr(0, used);
    bool bigExp = false;
    auto e = digits.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] != '-')
      bigExp = true;
    if (e == std::string_view::npos)
      bigExp = true;
    v = bigExp ? std::numeric_limits<double>::infinity() : 0.0;
    out = neg ? -v : v;
    return i + used;
  }
  if (r.ec != std::errc())
    return 0;
  out = neg ? -v : v;
  return i + static_cast<size_t>(r.ptr - rest.data());
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back()))
    s.remove_suffix(1);
  return s;
}
} // namespace

double LeadingDouble(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i]))
    ++i;
  double v = 0;
  if (ParseNumberPrefix(text.substr(i), v) == 0)
    return 0.0;
  return v;
}

double LeadingDouble(const QString& text) { return LeadingDouble(text.toStdString()); }

namespace {
// The powers of ten that are exact doubles.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common reply value: an optional '-', digits with at most one '.'
// among or around them (a digit at least), then the text's end or a last
// ',' alone. Its digits as an integer of up to 2^53 and a power of ten of
// up to 10^22 are exact doubles, so the one division rounds as the full
// reading does. False when the text is of any other form.
bool QuickDecimal(const char* p, const char* end, double& out) {
  const bool neg = p < end && *p == '-';
  p += neg;
  uint64_t digits = 0;
  int count = 0;
  while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
    digits = digits * 10 + static_cast<unsigned char>(*p - '0');
    ++count;
    ++p;
  }
  int fraction = 0;
  if (p < end && *p == '.') {
    const char* const first = ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
      digits = digits * 10 + static_cast<unsigned char>(*p - '0');
      ++p;
    }
    fraction = static_cast<int>(p - first);
    count += fraction;
  }
  // Up to 19 digits the integer has not wrapped.
  if (count == 0 || count > 19 || fraction > 22 || digits > (uint64_t(1) << 53))
    return false;
  if (p != end && !(*p == ',' && p + 1 == end))
    return false;
  const double v = static_cast<double>(digits) / kExactPow10[fraction];
  out = neg ? -v : v;
  return true;
}
} // namespace

double LeadingDoubleNoCommas(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  double quick = 0;
  if (QuickDecimal(p, end, quick))
    return quick;
  // A plain decimal number (digits first, or a '-' or '.' before a digit)
  // whose only comma is the one that ends it reads the same from the text
  // itself: the number ends at that comma either way. Any other form (white
  // space, '+', inf, nan, 0x, inner commas, a number out of range) is read
  // from the copy without commas.
  size_t lead = 0;
  if (lead < text.size() && (p[lead] == '-' || p[lead] == '.'))
    ++lead;
  if (lead < text.size() && p[lead] == '.' && p[0] == '-')
    ++lead;
  const bool plain = lead < text.size() && p[lead] >= '0' && p[lead] <= '9' &&
                     !(p[lead] == '0' && lead + 1 < text.size() &&
                       (p[lead + 1] == 'x' || p[lead + 1] == 'X'));
  if (plain) {
    const void* comma = std::memchr(p, ',', text.size());
    const char* stop = comma ? static_cast<const char*>(comma) : end;
    if (stop == end || stop + 1 == end) {
      // Up to 15 significant digits and no exponent, whatever follows the
      // digits: exact as above.
      const char* q = p;
      const bool neg = *q == '-';
      q += neg;
      uint64_t digits = 0;
      int significant = 0, fraction = 0;
      bool dot = false;
      for (; q < stop; ++q) {
        const char ch = *q;
        if (ch >= '0' && ch <= '9') {
          significant += significant > 0 || ch != '0';
          digits = digits * 10 + static_cast<uint64_t>(ch - '0');
          fraction += dot;
        } else if (ch == '.' && !dot) {
          dot = true;
        } else {
          break;
        }
      }
      if (significant <= 15 && fraction <= 22 && (q == stop || (*q != 'e' && *q != 'E'))) {
        const double v = static_cast<double>(digits) / kExactPow10[fraction];
        return neg ? -v : v;
      }
      double v = 0;
      const auto r = std::from_chars(p, stop, v, std::chars_format::general);
      if (r.ec == std::errc())
        return v;
    }
  }
  std::string digits;
  digits.reserve(text.size());
  for (char c : text)
    if (c != ',')
      digits.push_back(c);
  return LeadingDouble(digits);
}

int LeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i]))
    ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  long long v = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    any = true;
    if (v < 100000000000LL)
      v = v * 10 + (text[i] - '0');
    ++i;
  }
  if (!any)
    return 0;
  return ClampToInt(neg ? -v : v);
}

int LeadingInt(const QString& text) { return LeadingInt(text.toStdString()); }

std::optional<double> ParseDouble(std::string_view text) {
  std::string_view s = TrimView(text);
  if (s.empty())
    return std::nullopt;
  double v = 0;
  size_t used = ParseNumberPrefix(s, v);
  if (used == 0 || used != s.size())
    return std::nullopt;
  return v;
}

std::optional<double> ParseDouble(const QString& text) { return ParseDouble(text.toStdString()); }

std::optional<long long> ParseInt(std::string_view text) {
  std::string_view s = TrimView(text);
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);
  if (s.empty())
    return std::nullopt;
  long long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size())
    return std::nullopt;
  return v;
}

std::optional<long long> ParseInt(const QString& text) { return ParseInt(text.toStdString()); }

int32_t ClampToInt(double v) {
  if (std::isnan(v))
    return 0;
  // Both ends of the int32 range are exact doubles.
  if (v >= static_cast<double>(INT32_MAX))
    return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN))
    return INT32_MIN;
  return static_cast<int32_t>(v);
}

int64_t ClampToInt64(double v) {
  if (std::isnan(v))
    return 0;
  // 2^63 is exact; INT64_MAX is not a double.
  if (v >= 9223372036854775808.0)
    return INT64_MAX;
  if (v <= -9223372036854775808.0)
    return INT64_MIN;
  return static_cast<int64_t>(v);
}

int32_t ClampToInt(long long v) {
  if (v > INT32_MAX)
    return INT32_MAX;
  if (v < INT32_MIN)
    return INT32_MIN;
  return static_cast<int32_t>(v);
}

float ClampToFloat(double d) {
  if (std::isnan(d))
    return std::numeric_limits<float>::quiet_NaN();
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr double kLimit = 0x1p128 - 0x1p103; // half a unit past the largest float
  const double a = std::fabs(d);
  if (a > kMax) {
    const float f = a < kLimit ? static_cast<float>(kMax) : std::numeric_limits<float>::infinity();
    return d < 0 ? -f : f;
  }
  return static_cast<float>(d);
}

std::string FormatFixed(double v, int decimals) {
  if (decimals < 0)
    decimals = 0;
  if (decimals > 60)
    decimals = 60;
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc())
    return std::string();
  return std::string(buf, r.ptr);
}

QString QFormatFixed(double v, int decimals) { return QString::fromStdString(FormatFixed(v, decimals)); }

std::string FormatGeneral(double v, int precision) {
  if (precision < 0)
    precision = 6;
  if (precision > 60)
    precision = 60;
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
  if (r.ec != std::errc())
    return std::string();
  return std::string(buf, r.ptr);
}

QString QFormatGeneral(double v, int precision) {
  return QString::fromStdString(FormatGeneral(v, precision));
}

std::string FormatShortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc())
    return std::string();
  return std::string(buf, r.ptr);
}

} // namespace platform
