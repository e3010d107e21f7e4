#pragma once
// The editor's standard-value mapping, filled from the local tables.
#include "editor/EditorModel.h"

namespace editor {

// Reads "StandardValues" and "DepthStandardValues" in table order into map.
// A failure is logged and leaves map empty; returns whether both were read.
bool LoadStandardValueTables(StandardValueMap& map);

} // namespace editor
