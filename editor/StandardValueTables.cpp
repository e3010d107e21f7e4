/*
 * Converts the rows of two local tables to pairs of std::string and gives both lists to the map
 * together.
 */
#include "editor/StandardValueTables.h"

#include "common/ErrorLog.h"
#include "localdb/LocalTables.h"

namespace editor {

namespace {
std::vector<StandardValueEntry> Convert(const std::vector<localdb::StandardValue_Struct>& rows) {
  std::vector<StandardValueEntry> out;
  out.reserve(rows.size());
  for (const auto& r : rows)
    out.push_back({r.StandardValue.toStdString(), r.UserValue.toStdString()});
  return out;
}
} // namespace

bool LoadStandardValueTables(StandardValueMap& map) {
  try {
    // Both reads finish before the map is touched, so an exception in the second cannot leave new
    // standard values beside old depth values.
    auto standard = Convert(localdb::ReadStandardValues());
    auto depth = Convert(localdb::ReadDepthStandardValues());
    map.SetTables(std::move(standard), std::move(depth));
    return true;
  } catch (const std::exception& e) {
    LogException("Helper", "LoadStandardValueTables", e);
  }
  map.SetTables({}, {});
  return false;
}

} // namespace editor
