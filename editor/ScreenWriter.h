#pragma once
// The screen file writer: one element writer per object type, the whole
// file text, and saving it.
#include "editor/EditorModel.h"

#include <QString>
#include <string>
#include <vector>

namespace editor {

// What went wrong while a text was built; a text with failures must not be
// stored.
struct WriteFailures {
  std::vector<std::string> messages;  // one per failure, naming the object
  bool empty() const { return messages.empty(); }
};

struct ScreenXmlResult {
  bool ok = false;
  std::string text;                   // the serialised document when ok
  std::vector<std::string> failures;  // why not, when !ok
};

// The whole screen file of the screen record.
ScreenXmlResult ScreenXML(const ScreenObject& screen, const StandardValueMap& values);

// The element of one record (object, graph or lithology, with everything
// inside it); empty for the screen and unknown codes, and for a picture
// whose file cannot be read (recorded in failures).
std::string Object_AsXml(const ScreenObject& rec, const StandardValueMap& values,
                         WriteFailures& failures);
// A time or depth track or a lithology column: written inside the graphes
// element of the record that holds it.
bool IsTrack(const ScreenObject& rec);
// Why a save cannot write child inside parent so that a read puts it back
// there, or nullptr when it can. fromText: the records came from copied
// objects, whose root takes tracks too.
const char* WhyNotWrittenBack(const ScreenObject& parent, const ScreenObject& child, bool fromText);

// Name, width, height, top, left.
std::string Geometry_AsXml(const ScreenObject& rec);
// The seven font fields, starting with a line feed.
std::string Font_AsXml(const ObjectFont* font);
std::string Curve_AsXml(const ScreenCurve& curve, const StandardValueMap& values);

// Writes ScreenXML of the model's screen record to path through a temporary
// file and a rename. On any failure the old file stays as it was, the
// reason is logged and shown, and false is returned.
bool SaveScreenFile(const EditorModel& model, const QString& path);

} // namespace editor
