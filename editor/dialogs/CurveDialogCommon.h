#pragma once
// What the graph curve dialog and the data table column dialog share: their
// look, tool bar and buttons, the row commands, the two message boxes and
// the guarded run of a handler.
#include "editor/EditorModel.h"
#include "editor/dialogs/CurveGrid.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace curvedialogs {

// Colour $E2E2E2, Tahoma 8.
void StyleDialog(QDialog* dialog);
// Name, title, a frame without system buttons, modal, the look above; returns
// the dialog's top-to-bottom layout, without margins.
QVBoxLayout* SetUpDialog(QDialog* dialog, const QString& name, const QString& title);
// Where a dialog's tool bar has its separator.
enum class SeparatorAfter { Delete, Down };
// The tool bar with New Curve, Delete, Down and Up, 25 pixels high.
QToolBar* MakeToolBar(QWidget* parent, QAction*& add, QAction*& del, QAction*& down, QAction*& up,
                      SeparatorAfter separator);
// OK (the default button, Enter) and Cancel at the right of the bottom panel.
void MakeOkCancel(QWidget* panel, QHBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);
QStringList UserValues(const std::vector<editor::StandardValueEntry>& list);

// Asks before the selected row goes; nothing without rows or a selection.
void DeleteSelectedRow(QWidget* parent, TCurveGrid* grid);
// Moves the selected row one place (step -1 up, +1 down) with the
// selection; nothing without a selection or past either end.
void MoveSelectedRow(TCurveGrid* grid, int step);
// "Please, Make sure that you Enter Valid Data...."
void ShowInvalidData(QWidget* parent);
// Runs step; a failure is logged under the dialog's name and method and
// shown with the communication-error box, so that none reaches the event loop.
void GuardedStep(QWidget* dialog, const char* method, const std::function<void()>& step);
// Connects signal of sender to a handler of dialog, run through GuardedStep.
template <class Dialog, class Sender, class Signal>
void Connect(Dialog* dialog, Sender* sender, Signal signal, const char* method,
             void (Dialog::*handler)()) {
  QObject::connect(sender, signal, dialog, [dialog, method, handler] {
    GuardedStep(dialog, method, [dialog, handler] { (dialog->*handler)(); });
  });
}

inline const QString kDeleteQuestion =
    QStringLiteral("Are you Sure You Want to Delete Selected Rows?");
inline const QString kInvalidData =
    QStringLiteral("Please, Make sure that you Enter Valid Data....");

// The grid columns both curve lists have.
inline const QString TitleCol = QStringLiteral("TitleCol");
inline const QString StandardValueCol = QStringLiteral("StandardValueCol");
inline const QString txtPrecision = QStringLiteral("txtPrecision");

} // namespace curvedialogs
