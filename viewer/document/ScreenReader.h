#pragma once
// Reader of the screen file (the XML the editor writes) into the viewer's
// screen model.
#include "viewer/document/ScreenModel.h"

#include <QString>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

namespace HelperAppManager {

// Why a read ended early. errorClass names the kind of failure for the error
// log: "EXMLDocError" (file missing, unreadable, undecodable, not well-formed,
// wrong root), "EConvertError" (a missing attribute, a parent id that is not
// a whole number), "EListError" (a value for a record or curve that does not
// exist).
class ScreenReadError : public std::runtime_error {
public:
  ScreenReadError(const std::string& message, std::string errorClass)
      : std::runtime_error(message), m_class(std::move(errorClass)) {}
  const std::string& errorClass() const { return m_class; }

private:
  std::string m_class;
};

// Type code of a type text, exact and case-sensitive; any other text gives 14.
int GetObjectTypeCode(const QString& typeText);

// Reads the screen file at path into list, which must be empty. Throws
// ScreenReadError on any failure; the records appended until then stay in
// list (with their missing sub-records filled in). Texts that are not valid
// UTF-8 are decoded by the one reading rule (bad bytes become U+FFFD). Files are UTF-8 or in the
// encoding their declaration or byte order mark names. A file of more than
// screenformat::kMaxObjects objects is read up to that many, with one log
// entry and one box that names the limit (no throw).
void ReadScreenXml(const QString& path, viewer::ScreenObjectList& list);
// The same over a document already in memory (bytes of a whole file).
void ReadScreenXmlBytes(const QByteArray& bytes, viewer::ScreenObjectList& list);

// Handles one element and everything below it, with a position of its own
// that starts at the first record of list. Elements nested more than 256
// levels deep end the read with ScreenReadError; the walk never recurses.
void ReadScreenNode(const pugi::xml_node& node, viewer::ScreenObjectList& list);

} // namespace HelperAppManager
