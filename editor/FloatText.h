#pragma once
// The two float forms of the screen file, written and read without the
// user's locale.
#include <string>
#include <string_view>

namespace editor {

// General notation with the given number of significant digits from the
// exact value, no trailing zeros, "." as separator; plain from 0.0001 up to
// below 10^digits, else mantissa "E" exponent (minus sign only when
// negative) with at least minExpDigits exponent digits.
std::string FormatGeneralFloat(double v, int digits, int minExpDigits);
// 18 digits, two-digit exponent at least: 0.1f -> 0.100000001490116119.
inline std::string FormatF18(float v) { return FormatGeneralFloat(v, 18, 2); }
// 15 digits, no leading exponent zeros: 0.1f -> 0.100000001490116.
inline std::string FormatF15(float v) { return FormatGeneralFloat(v, 15, 1); }

// strtod's reading of the leading number, narrowed to single precision
// (out of range gives an infinity); no number gives 0.
float ReadFloat(std::string_view text);

} // namespace editor
