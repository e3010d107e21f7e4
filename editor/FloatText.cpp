/*
 * Converts doubles to decimal text and leading numbers back to floats. The formatter lets to_chars
 * round, splits its output into bare digits and a decimal exponent, then lays those out in plain
 * or exponent form.
 */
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
    return "0";  // a negative zero too: zero has one form in the file

  // to_chars rounds the exact binary value correctly.
  char buf[64];
  // Scientific precision counts digits after the point, hence digits - 1.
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
  // The exponent is taken after rounding: 999.9 at 3 digits becomes 1.00e+03, so exp is 3 and it
  // prints in exponent form.
  if (exp >= -4 && exp < digits) {
    if (exp < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exp - 1), '0');
      out += mant;
    } else {
      const size_t intDigits = static_cast<size_t>(exp) + 1;
      // Puts back stripped integer zeros: 1200 has mant "12" and intDigits 4, so two are appended.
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
  // The sign is already in out, so padding lands after it: -5 with minimum 2 gives "E-05".
  if (static_cast<int>(e.size()) < minExpDigits)
    e.insert(0, static_cast<size_t>(minExpDigits) - e.size(), '0');
  return out + e;
}

float ReadFloat(std::string_view text) { return platform::ClampToFloat(platform::LeadingDouble(text)); }

} // namespace editor
