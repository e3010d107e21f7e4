#pragma once
// Building the designer controls of screen records: one builder per object
// type, and the walk over a record tree. The design surface is reached
// through DesignerHost so that the builders stay free of the windows.
#include "editor/EditorModel.h"

#include <QImage>
#include <QString>
#include <set>
#include <string>

class QMenu;
class QWidget;
class TNextGrid;

namespace designer {

// Which mouse, drag and resize handlers the surface hooks to a control.
enum class HandlerSet {
  Frame,            // frames
  Simple,           // lithology header, picture, text box, label, value box
  Instrument,       // analog gauge, linear gauge, tank
  GraphScroll,      // the graph scroll's box
  GraphHeader,      // the graph scroll's header panel
  Track,            // time and depth tracks
  HeaderPart,       // curve headers and lithology icons
  LithologyColumn,
  DataTable,
  CommentBoxOuter,
  CommentBoxGrid,
};

class DesignerHost {
public:
  virtual ~DesignerHost() = default;
  // The surface: owner of every designer control.
  virtual QWidget* Surface() = 0;
  // Appends a record's name to the object list.
  virtual void ListObjectName(const std::string& name) = 0;
  // Hooks the surface's handlers (and, where the set has one, the Edit
  // menu) to a freshly built control.
  virtual void HookControl(QWidget* control, HandlerSet set) = 0;

  // The number of the next new object; BuildControls raises it once per
  // record it walks.
  int NextObjectNumber = 1;
  // Offset multiplier of pasted objects (10 pixels per step).
  int PasteCount = 1;
  // Control names already in use on the surface; a loaded record whose
  // name is taken is renamed.
  std::set<std::string> UsedNames;
};

// The prefix of the outer control's name of a type ("frame", "Label", ...);
// empty for types without a builder of their own.
const char* NamePrefix(int32_t type);
// The name a renumbered record of type takes as object n in container.
std::string NumberedName(int32_t type, const QWidget* container, int n);

// Builds the controls of every record in parent's Children, depth first,
// into parent's DesignerControl.
void BuildControls(DesignerHost& host, editor::ScreenObject& parent);
// Builds one record's controls in parentControl (the builder of its type).
void BuildObject(DesignerHost& host, editor::ScreenObject& rec, QWidget* parentControl,
                 bool renumber, bool pasted);

void BuildFrame(DesignerHost&, editor::ScreenObject&, QWidget*, bool renumber, bool pasted);
void BuildLithologyHeader(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildPicture(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildValueBox(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildTextBox(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildLabel(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildAnalogGauge(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildLinearGauge(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildTank(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildGraphScroll(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildTimeGraph(DesignerHost&, editor::ScreenObject&, QWidget*, bool renumber);
void BuildDepthGraph(DesignerHost&, editor::ScreenObject&, QWidget*, bool renumber);
void BuildLithology(DesignerHost&, editor::ScreenObject&, QWidget*, bool renumber);
void BuildDataTable(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
void BuildCommentBox(DesignerHost&, editor::ScreenObject&, QWidget*, bool, bool);
// A comment box's message grid (box is the box's outer control), built
// first if it was not yet; null for a control that is no comment box.
TNextGrid* CommentBoxGrid(QWidget* box);

// The stored picture of a record (Base64 in background, PicSize bytes of
// it, kind from exten), decoded in memory. False, with the reason logged,
// when the extension is not a picture kind the editor reads or the bytes
// do not decode; image is left as it was then.
bool DecodeStoredPicture(const editor::ScreenObject& rec, QImage& image);
// "bmp", "jpg", ... of an extension text (".JPG" gives "jpg"); empty when it
// is none of bmp, jpg, jpeg, png, gif, ico.
QString PictureFormat(const std::string& exten);

// A picture of the program's Icons folder; a missing or unreadable file is
// logged once and drawn instead ("Interpreted.png", "Cuttings.png",
// "Send_Arrow.bmp"; any other name gets a plain marker).
QImage IconPicture(const QString& fileName);
// The picture drawn in place of a missing icon.
QImage DrawnIcon(const QString& fileName);

// Start of a new time track: wall-clock now less twelve hours.
int64_t NewTimeTrackStart();

} // namespace designer
