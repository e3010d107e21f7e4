#pragma once
// Small pieces the file and reply readers share: element names compared
// exactly, an element's own character data, and walks that need no stack
// however deep the document nests.
#include "common/XmlText.h"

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

// The node is the element of that name / its parent is.
inline bool Named(const pugi::xml_node& n, const char* name) { return Is(n.name(), name); }
inline bool ParentNamed(const pugi::xml_node& n, const char* name) {
  return Is(n.parent().name(), name);
}

// The text and CDATA children of the element, joined (a leaf holds nothing
// else).
// The text is decoded by the one reading rule (DecodeUtf8).
inline std::string ElementBytes(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      text += c.value();
  return text;
}
inline QString ElementText(const pugi::xml_node& node) { return DecodeUtf8(ElementBytes(node)); }
inline std::string ElementUtf8(const pugi::xml_node& node) { return ValidUtf8(ElementBytes(node)); }
inline QString AttributeText(const pugi::xml_attribute& a) { return DecodeUtf8(a.value()); }

// Nesting no file the suite writes comes near; readers stop at it so that
// nothing built from a document (controls, records, saved text) has to
// follow an unbounded nesting.
inline constexpr int kMaxNesting = 256;

// Calls visit(element, level) for every element below root in document
// order, a parent before its children, without recursion; root's children
// are at level 2 (root is level 1). visit may throw to end the walk.
template <typename Visit> void ForEachElement(const pugi::xml_node& root, Visit&& visit) {
  pugi::xml_node node = root.first_child();
  int level = 2;
  while (node) {
    const bool element = node.type() == pugi::node_element;
    if (element)
      visit(node, level);
    if (element && node.first_child()) {
      node = node.first_child();
      ++level;
      continue;
    }
    while (node != root && !node.next_sibling()) {
      node = node.parent();
      --level;
    }
    if (node == root)
      break;
    node = node.next_sibling();
  }
}

// ForEachElement that ends at the first element nested deeper than
// kMaxNesting: it calls tooDeep(message) for it, which must throw.
template <typename Visit, typename TooDeep>
void ForEachElementBounded(const pugi::xml_node& root, Visit&& visit, TooDeep&& tooDeep) {
  ForEachElement(root, [&](const pugi::xml_node& el, int level) {
    if (level > kMaxNesting)
      tooDeep("elements are nested more than " + std::to_string(kMaxNesting) + " levels deep");
    visit(el);
  });
}

inline QString AttrText(const pugi::xml_node& node, const char* name) {
  return AttributeText(node.attribute(name));
}

// Every element below root once, in document order, a parent before its
// children; root itself is not visited. The reply walkers use it: a deeply
// nested reply cannot exhaust the stack.
template <class Visit> void WalkDescendants(const pugi::xml_node& root, Visit visit) {
  ForEachElement(root, [&](const pugi::xml_node& el, int) { visit(el); });
}

} // namespace xmlread
