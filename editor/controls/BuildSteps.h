#pragma once
// The steps every builder takes: create the outer control in its parent,
// place it (offset when pasted), number and name it, size it; and at the
// end hook it, link it to its record and list it.
#include "editor/controls/DesignerBuild.h"
#include "editor/controls/DesignerWidgets.h"
#include "controls/instruments/Instrument.h"

namespace designer {

// What the builders and the preview of edits set alike.
instruments::TInstrumentFont InstrumentFont(const editor::ObjectFont* f);
const editor::GaugeScale& ScaleOf(const editor::ScreenObject& rec);
// The grid's background and grid-line colours (one style sheet holds both:
// a style sheet of the grid would otherwise hide its palette's background).
void SetGridColors(QTableWidget* grid, TColor background, TColor lines);
// The comment box's two sample rows ("time", "Message") in the record's
// fonts and row colours, replacing whatever rows the grid held.
void FillCommentSampleRows(QTableWidget* grid, const editor::ScreenObject& rec);
// The comment box's title panel at its foot: the send button and the
// message box.
QWidget* CommentBoxTitlePanel(TPanel* outer);

} // namespace designer

namespace designer::steps {

void Place(QWidget* c, const editor::ScreenObject& rec, const QWidget* parentControl,
           int pasteCount, bool pasted);
// The record's name, or, when another control of the surface has it, the
// name with "_2", "_3", ... (logged).
std::string UniqueName(DesignerHost& host, const std::string& wanted);
void Number(DesignerHost& host, QWidget* c, editor::ScreenObject& rec, bool renumber);
void Finish(DesignerHost& host, QWidget* c, editor::ScreenObject& rec, HandlerSet set);
// prefix + the control's Tag.
QString TagName(const char* prefix, const QWidget* outer);

template <class T>
T* Outer(DesignerHost& host, editor::ScreenObject& rec, QWidget* parentControl, bool renumber,
         bool pasted) {
  auto* c = new T(parentControl);
  Place(c, rec, parentControl, host.PasteCount, pasted);
  Number(host, c, rec, renumber);
  c->resize(rec.width, rec.height);
  return c;
}

} // namespace designer::steps
