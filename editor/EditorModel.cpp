/*
 * Holds the lookups and the deletion rules of the editor's records. The lists own the records,
 * while Children holds plain pointers, so a record has to be unlinked before it is freed;
 * DeleteRecord keeps that order. Standard values are translated in both directions by linear
 * search, where the first match wins.
 */
#include "editor/EditorModel.h"

#include <algorithm>

namespace editor {

namespace {
// The names the editor shows; the file's type texts are the shared ones.
struct TypeName {
  int32_t code;
  const char* shown;
};
constexpr TypeName kTypes[] = {
    {otFrame, "Frame"},
    {otLithologyHeader, "Lithology Header"},
    {otPicture, "Picture"},
    {otValueBox, "Value Box"},
    {otTextBox, "Text Box"},
    {otLabel, "Label"},
    {otAnalogGauge, "AnalogGuage"},
    {otLinearGauge, "LinearGuage"},
    {otTank, "Tank"},
    {otTimeGraph, "Time Graph"},
    {otDepthGraph, "Depth Graph"},
    {otLithology, "Lithology"},
    {otGraphScroll, "Graph Scroll"},
    {otScreen, "Screen"},
    {otDataTable, "DataTable"},
    {otCommentBox, "CommentBox"},
};
} // namespace

int32_t GetObjectTypeCode(std::string_view typeText) { return screenformat::TypeCodeOf(typeText); }

const char* ObjectTypeFileText(int32_t code) { return screenformat::TypeTextOf(code); }

const char* ObjectTypeText(int32_t code) {
  for (const auto& t : kTypes)
    if (t.code == code)
      return t.shown;
  return "Error";
}

void UnlinkFromParents(ScreenObjectList& list, const ScreenObject* rec) {
  // Compares pointers only and frees nothing. The list must hold no null entries, as each is read
  // unchecked.
  for (auto& r : list)
    std::erase(r->Children, rec);
}

ScreenObject* FindByName(const ScreenObjectList& list, std::string_view name) {
  for (const auto& r : list)
    if (r->Name == name)
      return r.get();
  return nullptr;
}

namespace {
const StandardValueEntry* FindUser(const std::vector<StandardValueEntry>& rows, std::string_view v) {
  for (const auto& r : rows)
    if (r.UserValue == v)
      return &r;
  return nullptr;
}
const StandardValueEntry* FindStandard(const std::vector<StandardValueEntry>& rows,
                                       std::string_view v) {
  for (const auto& r : rows)
    if (r.StandardValue == v)
      return &r;
  return nullptr;
}
} // namespace

std::string StandardValueMap::GetStandardValue(std::string_view userValue) const {
  // Empty text never reaches the tables, so a row with an empty user name cannot match.
  if (userValue.empty())
    return "Error";
  if (const auto* r = FindUser(m_standard, userValue))
    return r->StandardValue;
  // Reached only on a miss above: a name in both tables gets the standard table's value.
  if (const auto* r = FindUser(m_depth, userValue))
    return r->StandardValue;
  return "Error";
}

std::string StandardValueMap::GetUserValue(std::string_view standardValue) const {
  if (standardValue.empty())
    return {};
  if (const auto* r = FindStandard(m_standard, standardValue))
    return r->UserValue;
  if (const auto* r = FindStandard(m_depth, standardValue))
    return r->UserValue;
  return {};
}

void EditorModel::Clear() {
  // Popped one by one because vector::clear promises no order of destruction.
  while (!ScreenObjects.empty())
    ScreenObjects.pop_back();
  PastedObjects.clear();
}

void EditorModel::DeleteRecord(ScreenObject* rec) {
  if (!rec)
    return;
  // Both lists are unlinked while rec still exists, so no Children list in them keeps a dangling
  // pointer. Afterwards the caller's own pointer is dead.
  UnlinkFromParents(ScreenObjects, rec);
  UnlinkFromParents(PastedObjects, rec);
  auto it = std::find_if(ScreenObjects.begin(), ScreenObjects.end(),
                         [&](const auto& p) { return p.get() == rec; });
  // A record found only in PastedObjects is unlinked but not freed here.
  if (it != ScreenObjects.end())
    ScreenObjects.erase(it);
}

} // namespace editor
