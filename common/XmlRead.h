#pragma once
// Small pieces the file readers share: element names compared exactly, and
// an element's own character data.
#include <QString>
#include <pugixml.hpp>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace xmlread {

inline bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

inline bool IsAny(const char* name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (Is(name, n))
      return true;
  return false;
}

template <size_t N> bool IsAny(const char* name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (Is(name, n))
      return true;
  return false;
}

// The text and CDATA children of the element, joined (a leaf holds nothing
// else).
inline QString ElementText(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      text += c.value();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace xmlread
