#pragma once
// The screen file reader: builds records from a screen file, or from the
// clipboard text of copied objects.
#include "editor/EditorModel.h"

#include <string>

namespace editor {

// Reads a screen file (fromText false: source is a path) or clipboard text
// (fromText true: source is the text) into the model: files fill
// ScreenObjects, clipboard text PastedObjects; the list is emptied first and
// its item 0 is the root record. A failure is logged and shown with the
// communication-error box; the records read until then stay. Returns
// whether the whole source was read; a source of more than
// screenformat::kMaxObjects objects is read up to that many, with one log
// entry and one box that names the limit, and counts as read.
bool ReadXmlFile(EditorModel& model, const std::string& source, bool fromText);

// The error box every failure that was logged ends with.
void ShowCommunicationError();

} // namespace editor
