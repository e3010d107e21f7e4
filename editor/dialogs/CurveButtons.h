#pragma once
// The "Curves" buttons of the graph and data table pages: each runs its
// dialog on the selected record's list and, after OK, shows the result on
// the record's designer controls and page items.
#include "editor/EditorModel.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace curvedialogs {

// Writes the text of an item of the record's inspector page.
using PageItemSetter = std::function<void(const QString& item, const QString& value)>;

// How a dialog is run: modally, unless a test runs it itself.
using DialogRunner = std::function<void(QDialog& dialog)>;
void SetDialogRunner(DialogRunner runner);

// A time or depth graph's curves. After OK the record takes the list, its
// count and the logarithmic setting; the curve header shows the curves,
// the track the logarithmic range of the first curve, and the page its
// "Curves Count" and "Logarithmic" items. True after OK.
bool EditGraphCurves(QWidget* owner, editor::ScreenObject& graph,
                     const editor::StandardValueMap& values, const PageItemSetter& setItem);

// A data table's columns. After OK the record takes the list and its count
// and the page its count item; the preview grid shows one column per curve
// afterwards either way. True after OK.
bool EditDataTableColumns(QWidget* owner, editor::ScreenObject& table,
                          const editor::StandardValueMap& values, const PageItemSetter& setItem);

} // namespace curvedialogs
