#include "editor/EditorModel.h"

#include <algorithm>

namespace editor {

std::string CutToWidth(std::string_view text, int width) {
  const size_t maxChars = width > 1 ? static_cast<size_t>(width - 1) : 0;
  size_t chars = 0, i = 0;
  while (i < text.size()) {
    if (chars == maxChars)
      break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    if (i + len > text.size())
      len = text.size() - i;
    i += len;
    ++chars;
  }
  return std::string(text.substr(0, i));
}

namespace {
struct TypeName {
  int32_t code;
  const char* fileText;
  const char* shown;
};
constexpr TypeName kTypes[] = {
    {otFrame, "Frame", "Frame"},
    {otLithologyHeader, "Lithology Header", "Lithology Header"},
    {otPicture, "Picture", "Picture"},
    {otValueBox, "Value Box", "Value Box"},
    {otTextBox, "TextBox", "Text Box"},
    {otLabel, "Label", "Label"},
    {otAnalogGauge, "AnalogGauge", "AnalogGuage"},
    {otLinearGauge, "LinearGauge", "LinearGuage"},
    {otTank, "Tank", "Tank"},
    {otTimeGraph, "TimeGraph", "Time Graph"},
    {otDepthGraph, "DepthGraph", "Depth Graph"},
    {otLithology, "Lithology", "Lithology"},
    {otGraphScroll, "PerformanceGraph", "Graph Scroll"},
    {otScreen, "", "Screen"},
    {otDataTable, "DataTable", "DataTable"},
    {otCommentBox, "CommentBox", "CommentBox"},
};
} // namespace

int32_t GetObjectTypeCode(std::string_view typeText) {
  for (const auto& t : kTypes)
    if (t.code != otScreen && typeText == t.fileText)
      return t.code;
  return otScreen;
}

const char* ObjectTypeFileText(int32_t code) {
  for (const auto& t : kTypes)
    if (t.code == code)
      return t.fileText;
  return "";
}

const char* ObjectTypeText(int32_t code) {
  for (const auto& t : kTypes)
    if (t.code == code)
      return t.shown;
  return "Error";
}

void UnlinkFromParents(ScreenObjectList& list, const ScreenObject* rec) {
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
  if (userValue.empty())
    return "Error";
  if (const auto* r = FindUser(m_standard, userValue))
    return r->StandardValue;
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
  while (!ScreenObjects.empty())
    ScreenObjects.pop_back();
  PastedObjects.clear();
}

void EditorModel::DeleteRecord(ScreenObject* rec) {
  if (!rec)
    return;
  UnlinkFromParents(ScreenObjects, rec);
  UnlinkFromParents(PastedObjects, rec);
  auto it = std::find_if(ScreenObjects.begin(), ScreenObjects.end(),
                         [&](const auto& p) { return p.get() == rec; });
  if (it != ScreenObjects.end())
    ScreenObjects.erase(it);
}

} // namespace editor
