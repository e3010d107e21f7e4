#include "editor/XmlDoc.h"

#include <sstream>

namespace editor {

bool LoadXml(pugi::xml_document& doc, std::string_view text, std::string& error) {
  const pugi::xml_parse_result r =
      doc.load_buffer(text.data(), text.size(), kXmlParseOptions, pugi::encoding_auto);
  if (r)
    return true;
  error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
  return false;
}

std::string SaveXml(const pugi::xml_document& doc, bool declaration) {
  std::ostringstream out;
  unsigned flags = pugi::format_indent;
  if (declaration) {
    // An explicit declaration names the encoding the file is stored in.
    pugi::xml_document copy;
    copy.reset(doc);
    pugi::xml_node decl = copy.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    copy.save(out, "  ", flags, pugi::encoding_utf8);
  } else {
    doc.save(out, "  ", flags | pugi::format_no_declaration, pugi::encoding_utf8);
  }
  return out.str();
}

std::string ReserialiseXml(std::string_view text, bool declaration, std::string& error) {
  pugi::xml_document doc;
  if (!LoadXml(doc, text, error))
    return {};
  return SaveXml(doc, declaration);
}

} // namespace editor
