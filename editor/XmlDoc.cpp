#include "editor/XmlDoc.h"

#include <algorithm>

namespace editor {

namespace {
bool Loaded(const pugi::xml_parse_result& r, std::string& error) {
  if (r)
    return true;
  error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
  return false;
}
} // namespace

bool LoadXml(pugi::xml_document& doc, std::string_view text, std::string& error) {
  return Loaded(doc.load_buffer(text.data(), text.size(), kXmlParseOptions, pugi::encoding_auto),
                error);
}

bool LoadXmlInPlace(pugi::xml_document& doc, char* text, size_t size, std::string& error) {
  return Loaded(doc.load_buffer_inplace(text, size, kXmlParseOptions, pugi::encoding_auto), error);
}

namespace {

// Nesting deeper than this is written without further indentation, so that
// the text grows with the number of elements, not with their depth.
constexpr int kMaxIndent = 16;

void Indent(std::string& out, int depth) { out.append(2 * static_cast<size_t>(std::min(depth, kMaxIndent)), ' '); }

// Character data: the XML specials as entity references, control characters
// (a carriage return included, which a parser would turn into a line feed)
// as character references; tab and line feed stay.
void PutText(std::string& out, const char* s, bool attribute) {
  for (; *s; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute)
          out += "&quot;";
        else
          out += '"';
        break;
      default:
        if (c < 32 && (attribute || (c != '\t' && c != '\n'))) {
          out += "&#";
          out += static_cast<char>('0' + c / 10);
          out += static_cast<char>('0' + c % 10);
          out += ';';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

bool IsText(const pugi::xml_node& n) {
  return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

void StartTag(std::string& out, const pugi::xml_node& el) {
  out += '<';
  out += el.name();
  for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute()) {
    out += ' ';
    out += a.name();
    out += "=\"";
    PutText(out, a.value(), true);
    out += '"';
  }
}

// One node that the walk below does not enter (a leaf element, a text, a
// comment); false for an element with children to enter.
bool PutLeaf(std::string& out, const pugi::xml_node& n, int depth) {
  switch (n.type()) {
    case pugi::node_element: {
      const pugi::xml_node first = n.first_child();
      if (first && !(IsText(first) && !first.next_sibling()))
        return false;
      Indent(out, depth);
      StartTag(out, n);
      if (!first) {
        out += " />\n";
      } else {
        out += '>';
        PutText(out, first.value(), false);
        out += "</";
        out += n.name();
        out += ">\n";
      }
      return true;
    }
    case pugi::node_pcdata:
    case pugi::node_cdata:
      Indent(out, depth);
      PutText(out, n.value(), false);
      out += '\n';
      return true;
    case pugi::node_comment:
      Indent(out, depth);
      out += "<!--";
      out += n.value();
      out += "-->\n";
      return true;
    default:
      return true; // declarations and processing instructions are not kept
  }
}

} // namespace

// Serialised by a loop over the tree (no recursion per level), in the form of
// an indented document: one element per line, a value beside its tags.
std::string SaveXml(const pugi::xml_document& doc, bool declaration) {
  std::string out;
  if (declaration)
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  pugi::xml_node node = doc.first_child();
  int depth = 0;
  while (node) {
    if (!PutLeaf(out, node, depth)) {
      Indent(out, depth);
      StartTag(out, node);
      out += ">\n";
      node = node.first_child();
      ++depth;
      continue;
    }
    // Up past every finished container, closing it.
    while (!node.next_sibling()) {
      node = node.parent();
      if (!node || node.type() == pugi::node_document)
        return out;
      --depth;
      Indent(out, depth);
      out += "</";
      out += node.name();
      out += ">\n";
    }
    node = node.next_sibling();
  }
  return out;
}

std::string ReserialiseXml(std::string_view text, bool declaration, std::string& error) {
  pugi::xml_document doc;
  if (!LoadXml(doc, text, error))
    return {};
  return SaveXml(doc, declaration);
}

} // namespace editor
