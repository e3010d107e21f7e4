/*
 * Carries screen objects through the clipboard as CutCopy XML. Copy and cut find the selected
 * controls' records by name, serialise each and join the texts; a cut deletes each control once
 * its text exists. Paste checks the root element, reads the records into PastedObjects, picks a
 * target from the current selection and hands both to the surface. AdoptPastedRecords then moves
 * the records into ScreenObjects one at a time, as the build callback accepts them.
 */
#include "editor/Clipboard.h"

#include "common/ErrorLog.h"
#include "editor/ScreenFileReader.h"
#include "editor/ScreenWriter.h"
#include "editor/XmlDoc.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace editor {

std::string DesignSurface::ControlName(QWidget* control) const {
  return control ? control->objectName().toStdString() : std::string();
}

int DesignSurface::ControlTag(QWidget* control) const {
  // A control without a Tag property gives 0, as an invalid QVariant converts to 0.
  return control ? control->property("Tag").toInt() : 0;
}

QString ClipboardText::Text() const {
  const QClipboard* cb = QGuiApplication::clipboard();
  return cb ? cb->text() : QString();
}

void ClipboardText::SetText(const QString& text) {
  if (QClipboard* cb = QGuiApplication::clipboard())
    cb->setText(text);
}

std::string ObjectXmlText(const ScreenObject& rec, const StandardValueMap& values) {
  WriteFailures failures;
  const std::string built = Object_AsXml(rec, values, failures);
  // The empty result is the signal by which ClipboardObjectXml knows not to delete the object.
  if (built.empty())
    return {};
  std::string error;
  std::string text = ReserialiseXml(built, false, error);
  if (!error.empty())
    ErrorLog("Helper", "ObjectXmlText", error, "EDOMParseError");
  return text;
}

std::string ClipboardObjectXml(EditorModel& model, DesignSurface& surface, ScreenObject* rec,
                               bool cut) {
  // The text is taken first because DeleteControl also deletes the record: after a cut, rec must
  // not be used again.
  std::string text = ObjectXmlText(*rec, model.StandardValues);
  // An object that could not be written stays on the screen rather than
  // being lost by a cut.
  if (cut && !text.empty() && rec->DesignerControl) {
    surface.DeleteControl(rec->DesignerControl);
    surface.HideGrips(true);
  }
  return text;
}

std::string CutCopyText(const std::vector<std::string>& objectTexts) {
  std::string s = "<CutCopy screenName=\"CutCopyScreen\">\n";
  // The texts are joined as they are, so an object that gave no text simply leaves nothing in the
  // document.
  for (const auto& t : objectTexts)
    s += t;
  return s + "</CutCopy>";
}

namespace {

bool InScreen(const EditorModel& model, const ScreenObject* rec) {
  // Compares addresses without reading through rec, so it can be asked about a record that has
  // already been deleted.
  return std::any_of(model.ScreenObjects.begin(), model.ScreenObjects.end(),
                     [&](const auto& p) { return p.get() == rec; });
}

void CopyOrCut(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard, bool cut) {
  QWidget* current = surface.CurrentControl();
  const std::vector<QWidget*> selected = surface.SelectedControls();
  std::vector<std::string> texts;
  // Stays false when nothing is selected or a single control has no record; the clipboard is then
  // set to empty text. A multiple selection is wrapped even if all its records are skipped.
  bool wrap = false;
  if (current && selected.size() <= 1) {
    if (ScreenObject* rec = FindByName(model.ScreenObjects, surface.ControlName(current))) {
      texts.push_back(ClipboardObjectXml(model, surface, rec, cut));
      wrap = true;
    }
  } else if (selected.size() > 1) {
    // The records are found before anything is cut: cutting a frame also
    // destroys the selected controls inside it.
    std::vector<ScreenObject*> records;
    for (QWidget* c : selected)
      records.push_back(FindByName(model.ScreenObjects, surface.ControlName(c)));
    wrap = true;
    for (ScreenObject* rec : records) {
      // If a frame and a box inside it are cut, frame first, the box's record goes with the frame;
      // the loop then skips it instead of using a dangling pointer.
      if (!rec || (cut && !InScreen(model, rec)))
        continue;
      texts.push_back(ClipboardObjectXml(model, surface, rec, cut));
    }
    if (cut)
      surface.ClearSelection(true);
  }
  clipboard.SetText(wrap ? QString::fromStdString(CutCopyText(texts)) : QString());
}

// Blank text fails without a log entry; text that does not parse is logged under the caller's name
// given in method.
bool ParseForTest(const QString& text, pugi::xml_document& doc, const char* method) {
  if (text.trimmed().isEmpty())
    return false;
  std::string error;
  if (!LoadXml(doc, text.toStdString(), error)) {
    ErrorLog("Helper", method, error, "EDOMParseError");
    return false;
  }
  return true;
}

} // namespace

void CopyControls(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard) {
  CopyOrCut(model, surface, clipboard, false);
}

void CutControls(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard) {
  CopyOrCut(model, surface, clipboard, true);
}

bool ValidControls(const QString& text) {
  pugi::xml_document doc;
  if (!ParseForTest(text, doc, "ValidControls"))
    return false;
  return std::string_view(doc.document_element().name()) == "CutCopy";
}

bool ValidGraphControl(const QString& text) {
  pugi::xml_document doc;
  if (!ParseForTest(text, doc, "ValidGraphControl"))
    return false;
  // pugixml lets calls on a null node return null nodes, so a document without objects ends at the
  // missing type below.
  const pugi::xml_node first = doc.document_element().first_child();
  const pugi::xml_node type = first.child("type");
  if (!type)
    return false;
  const int32_t code = GetObjectTypeCode(type.child_value());
  return code == otTimeGraph || code == otDepthGraph || code == otLithology;
}

void PasteControls(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard) {
  // Cleared before the text is checked, so leftovers of the previous paste are freed even when
  // this one fails.
  model.PastedObjects.clear();
  const QString text = clipboard.Text();
  if (!ValidControls(text))
    return;
  ReadXmlFile(model, text.toStdString(), true);
  if (model.PastedObjects.empty())
    return;
  // A graph or lithology column goes into a graph scroll and nowhere else.
  const bool tracks = ValidGraphControl(text);
  // The target depends on selection and content. With name "frame12" and tag 12, ordinary objects
  // go into that frame; a graph needs "graph_scroll12". With no current control, ordinary objects
  // go to the screen record. Any other combination leaves no target and nothing is built.
  ScreenObject* target = nullptr;
  if (QWidget* current = surface.CurrentControl()) {
    const std::string name = surface.ControlName(current);
    const std::string tag = std::to_string(surface.ControlTag(current));
    if (name == "frame" + tag && !tracks)
      target = FindByName(model.ScreenObjects, name);
    else if (name == "graph_scroll" + tag && tracks)
      target = FindByName(model.ScreenObjects, name);
  } else if (!tracks) {
    target = model.Screen();
  }
  if (!target)
    return;
  surface.BuildPastedControls(model.PastedObjects[0].get(), target, QCursor::pos());
}

namespace {

void Adopt(EditorModel& model, ScreenObject* source, ScreenObject* target, bool nested,
           const std::function<bool(ScreenObject*, ScreenObject*)>& build, bool& stopped) {
  // A copy, so that the loop stays valid if build changes source's Children.
  const std::vector<ScreenObject*> children = source->Children;
  for (ScreenObject* child : children) {
    // Set before build runs, so that build can read it.
    child->KeepPosition = nested ? 1 : 0;
    if (!build(child, target)) {
      // The flag carries the refusal up through every level of the recursion; records adopted
      // before it stay adopted.
      stopped = true;
      return;
    }
    auto& pasted = model.PastedObjects;
    auto it = std::find_if(pasted.begin(), pasted.end(), [&](const auto& p) { return p.get() == child; });
    if (it != pasted.end()) {
      // Moving the owner leaves the record's address unchanged, so pointers in Children stay good.
      // The emptied slot is erased at once, since UnlinkFromParents reads every entry. Parents are
      // moved before their children, which keeps document order.
      model.ScreenObjects.push_back(std::move(*it));
      pasted.erase(it);
    }
    if (!nested)
      target->Children.push_back(child);
    if (!child->Children.empty()) {
      Adopt(model, child, child, true, build, stopped);
      if (stopped)
        return;
    }
  }
}

} // namespace

void AdoptPastedRecords(EditorModel& model, ScreenObject* source, ScreenObject* target,
                        const std::function<bool(ScreenObject* rec, ScreenObject* target)>& build) {
  if (!source || !target)
    return;
  bool stopped = false;
  // Only the records below source are built and moved; source itself stays in PastedObjects.
  Adopt(model, source, target, false, build, stopped);
  // For a frame with children a and b where b is refused, the frame and a stay, and b is taken out
  // of the frame's Children.
  if (stopped) {
    // What was not built stays in PastedObjects and goes with the next
    // paste; the screen's records must not point at it.
    for (const auto& rec : model.PastedObjects)
      UnlinkFromParents(model.ScreenObjects, rec.get());
  }
}

} // namespace editor
