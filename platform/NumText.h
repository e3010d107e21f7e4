#pragma once
// Locale-free number text. The C library's atof/strtod/printf follow the
// user's locale once Qt has set it, so file and wire text goes through these.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads the leading number of text as atof does: leading white space, an
// optional sign, decimal digits with a "." fraction and an exponent, "inf",
// "nan", or a 0x hexadecimal float; whatever follows is ignored; no number
// gives 0.
double LeadingDouble(std::string_view text);
double LeadingDouble(const QString& text);
// LeadingDouble of text with every "," removed (thousands separators of a
// reply's values), without making that copy for the usual forms.
double LeadingDoubleNoCommas(std::string_view text);
// Leading integer as atoi reads it (white space, sign, digits); 0 when none;
// clamped to the int range.
int LeadingInt(std::string_view text);
int LeadingInt(const QString& text);

// Strict forms: the whole text (surrounding white space allowed) must be one
// number, else empty.
std::optional<double> ParseDouble(std::string_view text);
std::optional<double> ParseDouble(const QString& text);
std::optional<long long> ParseInt(std::string_view text);
std::optional<long long> ParseInt(const QString& text);

// The one way a number read from a file, a reply or a request becomes an
// integer: truncated toward zero and clamped to the type's range; NaN gives
// 0. A conversion of a non-finite or out-of-range double is never made.
int32_t ClampToInt(double v);
int64_t ClampToInt64(double v);
int32_t ClampToInt(long long v);
// A double narrowed to single precision as strtof rounds: past the largest
// float by less than half a unit still gives it, further an infinity; NaN
// stays NaN.
float ClampToFloat(double v);

// printf's "%.*f" with a full stop as decimal separator.
std::string FormatFixed(double v, int decimals);
QString QFormatFixed(double v, int decimals);
// printf's "%.*g".
std::string FormatGeneral(double v, int precision = 6);
QString QFormatGeneral(double v, int precision = 6);
// Shortest text that reads back as the same double.
std::string FormatShortest(double v);

// Plain C texts take the std::string_view forms.
inline double LeadingDouble(const char* t) { return LeadingDouble(std::string_view(t)); }
inline int LeadingInt(const char* t) { return LeadingInt(std::string_view(t)); }
inline std::optional<double> ParseDouble(const char* t) { return ParseDouble(std::string_view(t)); }
inline std::optional<long long> ParseInt(const char* t) { return ParseInt(std::string_view(t)); }
inline double LeadingDouble(const std::string& t) { return LeadingDouble(std::string_view(t)); }
inline int LeadingInt(const std::string& t) { return LeadingInt(std::string_view(t)); }
inline std::optional<double> ParseDouble(const std::string& t) {
  return ParseDouble(std::string_view(t));
}
inline std::optional<long long> ParseInt(const std::string& t) {
  return ParseInt(std::string_view(t));
}

} // namespace platform
