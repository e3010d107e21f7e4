#pragma once
// New objects from the palette: which object a palette caption makes, the
// record a new object starts with, and the even layout of the tracks of a
// graph scroll.
#include "editor/EditorModel.h"

#include <QPoint>
#include <QString>
#include <memory>

class QWidget;

namespace designer {

// The object type a palette caption creates (two leading blanks included,
// compared exactly); 0 for any other text.
int PaletteType(const QString& caption);
// Time graph, depth graph or lithology column: they go into graph scrolls.
bool IsPlottingType(int type);

// The record of a new object of type numbered n at (left, top) of its
// container, with the type's starting settings. The size of a label is the
// size of its caption.
std::unique_ptr<editor::ScreenObject> NewObjectRecord(int type, int n, QPoint at);

// Gives the controls of a graph scroll's box and of its header panel equal
// widths side by side ((width - 23) / count each, the scroll bar left
// out), and writes the new left and width into the records of the box's
// children.
void LayoutGraphScroll(editor::ScreenObject& scroll);
// Draws a track's or column's empty grid again at its control's size.
void RedrawTrack(editor::ScreenObject& rec);

} // namespace designer
