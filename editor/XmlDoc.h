#pragma once
// How the editor parses and serialises its XML texts.
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace editor {

// Parse options: a text of only blanks is kept where it is an element's
// whole value, so that such a text survives a round trip.
inline constexpr unsigned kXmlParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Loads text into doc; on failure returns false with the reason in error.
bool LoadXml(pugi::xml_document& doc, std::string_view text, std::string& error);
// The same, parsing in text's own bytes (which it changes): no copy of the
// text is made. text must outlive doc.
bool LoadXmlInPlace(pugi::xml_document& doc, char* text, size_t size, std::string& error);
// The document's serialisation (UTF-8, indented, a carriage return in a text
// as a character reference); with a declaration for files, without for
// clipboard pieces. Time and text grow linearly with the document.
std::string SaveXml(const pugi::xml_document& doc, bool declaration);
// Parses text and serialises it again; on a parse failure returns empty
// text and the reason in error.
std::string ReserialiseXml(std::string_view text, bool declaration, std::string& error);

} // namespace editor
