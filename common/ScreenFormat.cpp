/*
 * Maps record types between file text and code, and shortens texts to field widths. Both lookup
 * directions scan one table, so a row added there serves them all. The QString cut steps back from
 * the limit if needed, while the UTF-8 cut adds up whole characters until one no longer fits.
 */
#include "common/ScreenFormat.h"

#include "common/XmlText.h"

#include <QLocale>

namespace screenformat {

QString TooManyObjectsText() {
  // One arg fills both %1 marks, grouped as 20,000 whatever the user's locale.
  return QStringLiteral("The screen file holds more than %1 objects; only the first %1 were read.")
      .arg(QLocale(QLocale::English).toString(kMaxObjects));
}


namespace {
struct TypeName {
  int code;
  const char* text;
};
constexpr TypeName kTypes[] = {
    {TypeCode::Frame, "Frame"},
    {TypeCode::LithologyHeader, "Lithology Header"},
    {TypeCode::Picture, "Picture"},
    {TypeCode::ValueBox, "Value Box"},
    {TypeCode::TextBox, "TextBox"},
    {TypeCode::Label, "Label"},
    {TypeCode::AnalogGauge, "AnalogGauge"},
    {TypeCode::LinearGauge, "LinearGauge"},
    {TypeCode::Tank, "Tank"},
    {TypeCode::TimeGraph, "TimeGraph"},
    {TypeCode::DepthGraph, "DepthGraph"},
    {TypeCode::Lithology, "Lithology"},
    {TypeCode::PerformanceGraph, "PerformanceGraph"},
    {TypeCode::DataTable, "DataTable"},
    {TypeCode::CommentBox, "CommentBox"},
};
} // namespace

int TypeCodeOf(std::string_view typeText) {
  for (const auto& t : kTypes)
    if (typeText == t.text)
      return t.code;
  return TypeCode::Screen;
}

int TypeCodeOf(const QString& typeText) {
  for (const auto& t : kTypes)
    if (typeText == QLatin1String(t.text))
      return t.code;
  return TypeCode::Screen;
}

const char* TypeTextOf(int code) {
  for (const auto& t : kTypes)
    if (t.code == code)
      return t.text;
  return "";
}

QString CutToField(const QString& text, int width) {
  const qsizetype keep = width > 1 ? width - 1 : 0;
  if (text.size() <= keep)
    return text;
  qsizetype n = keep;
  // The text is longer than n here, so at(n) is valid; a pair astride the limit loses both halves.
  if (n > 0 && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
    --n;
  return text.left(n);
}

std::string CutToField(std::string_view utf8, int width, CutUnit unit) {
  const std::string text = ValidUtf8(utf8);
  const size_t keep = width > 1 ? static_cast<size_t>(width - 1) : 0;
  size_t used = 0, i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Four-byte sequences take a surrogate pair in UTF-16. With width 4, "aé€" is cut to "aé" when
    // counting bytes (1 + 2, and 3 more exceed 3) but stays whole in UTF-16 units.
    const size_t units = unit == CutUnit::Utf8Bytes ? bytes : (bytes == 4 ? 2 : 1);
    if (used + units > keep)
      break;
    used += units;
    i += bytes;
  }
  return text.substr(0, i);
}

} // namespace screenformat
