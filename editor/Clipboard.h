#pragma once
// Copying, cutting and pasting screen objects through the system clipboard
// as text: a CutCopy document holding the objects in the screen file's
// element form.
#include "editor/EditorModel.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace editor {

// What the clipboard functions need of the design surface.
class DesignSurface {
public:
  virtual ~DesignSurface() = default;
  // The control of a single selection, or nullptr.
  virtual QWidget* CurrentControl() const = 0;
  // The controls of a multiple selection, in selection order.
  virtual std::vector<QWidget*> SelectedControls() const = 0;
  // A designer control's name (its record's Name) and tag (its record's id).
  virtual std::string ControlName(QWidget* control) const;
  virtual int ControlTag(QWidget* control) const;
  // Destroys the control, the controls inside it and its companions, and
  // deletes its record (and those of the controls inside it).
  virtual void DeleteControl(QWidget* control) = 0;
  virtual void HideGrips(bool restore) = 0;
  virtual void ClearSelection(bool all) = 0;
  // Builds the controls of the pasted records under source into target
  // (usually through AdoptPastedRecords).
  virtual void BuildPastedControls(ScreenObject* source, ScreenObject* target, QPoint cursor) = 0;
};

// The system clipboard's text; tests put their own in its place.
class ClipboardText {
public:
  virtual ~ClipboardText() = default;
  virtual QString Text() const;
  virtual void SetText(const QString& text);
};

// The object text of one record: its element, parsed and serialised again
// (no declaration). Empty when the record cannot be written.
std::string ObjectXmlText(const ScreenObject& rec, const StandardValueMap& values);
// The object text; with cut, the record's control (and with it the record)
// is deleted afterwards and the grips hidden. A record that gave no text is
// never deleted.
std::string ClipboardObjectXml(EditorModel& model, DesignSurface& surface, ScreenObject* rec, bool cut);

// Puts the selection's text on the clipboard (empty text with no selection).
void CopyControls(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard);
// As CopyControls, and removes the copied objects from the screen.
void CutControls(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard);
// Reads the clipboard's objects and has the surface build them into the
// screen, the selected frame or the selected graph scroll.
void PasteControls(EditorModel& model, DesignSurface& surface, ClipboardText& clipboard);

// The clipboard text of the given records, in order.
std::string CutCopyText(const std::vector<std::string>& objectTexts);

// Text is a CutCopy document.
bool ValidControls(const QString& text);
// The first copied object is a time graph, depth graph or lithology column.
bool ValidGraphControl(const QString& text);

// The model's part of building pasted records: walks source's Children in
// order; each child gets KeepPosition (1 inside a pasted container), is
// handed to build (which makes its controls inside target and may renumber
// it; false ends the walk), moves from PastedObjects into ScreenObjects,
// and at the top level joins target's Children. A container's own children
// already stand in its Children and are not added again. Records the walk
// did not reach are unlinked from the screen's records.
void AdoptPastedRecords(EditorModel& model, ScreenObject* source, ScreenObject* target,
                        const std::function<bool(ScreenObject* rec, ScreenObject* target)>& build);

} // namespace editor
