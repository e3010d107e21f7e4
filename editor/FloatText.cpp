#include "editor/FloatText.h"

#include "platform/NumText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace editor {

std::string FormatGeneralFloat(double v, int digits, int minExpDigits) {
  if (std::isnan(v))
    return "NAN";
  if (std::isinf(v))
    return v < 0 ? "-INF" : "INF";
  if (v == 0)
    return std::signbit(v) ? "-0" : "0";  // keeps a negative zero on reading back

  // to_chars rounds the exact binary value correctly.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  const bool negative = sci.front() == '-';
  const size_t epos = sci.find('e');
  std::string mant;
  for (char c : sci.substr(negative ? 1 : 0, epos - (negative ? 1 : 0)))
    if (c != '.')
      mant += c;
  const int exp = static_cast<int>(platform::LeadingInt(sci.substr(epos + 1)));
  while (mant.size() > 1 && mant.back() == '0')
    mant.pop_back();

  std::string out = negative ? "-" : "";
  if (exp >= -4 && exp < digits) {
    if (exp < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exp - 1), '0');
      out += mant;
    } else {
      const size_t intDigits = static_cast<size_t>(exp) + 1;
      if (mant.size() <= intDigits) {
        out += mant;
        out.append(intDigits - mant.size(), '0');
      } else {
        out += mant.substr(0, intDigits);
        out += '.';
        out += mant.substr(intDigits);
      }
    }
    return out;
  }
  out += mant.substr(0, 1);
  if (mant.size() > 1) {
    out += '.';
    out += mant.substr(1);
  }
  out += 'E';
  if (exp < 0)
    out += '-';
  std::string e = std::to_string(exp < 0 ? -exp : exp);
  if (static_cast<int>(e.size()) < minExpDigits)
    e.insert(0, static_cast<size_t>(minExpDigits) - e.size(), '0');
  return out + e;
}

float ReadFloat(std::string_view text) {
  const double d = platform::LeadingDouble(text);
  if (std::isnan(d))
    return std::numeric_limits<float>::quiet_NaN();
  // Converting an out-of-range double to float is undefined; round as
  // strtof does: up to half a unit past the largest float still gives it.
  constexpr double kMax = std::numeric_limits<float>::max();
  constexpr double kLimit = 0x1p128 - 0x1p103;
  const double a = std::fabs(d);
  if (a > kMax) {
    const float f = a < kLimit ? static_cast<float>(kMax) : std::numeric_limits<float>::infinity();
    return d < 0 ? -f : f;
  }
  return static_cast<float>(d);
}

} // namespace editor
