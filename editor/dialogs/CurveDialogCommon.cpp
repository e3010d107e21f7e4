/*
 * Builds the frame, tool bar and buttons that the curve dialogs share, and carries out the row
 * commands on whichever grid it is handed. Nothing is kept between calls: the widgets made here
 * belong to the parent passed in, their pointers go back by return value or reference parameter,
 * and the row commands ask the grid for its selection each time. GuardedStep is the outer layer
 * around a handler, turning an exception into a log entry and a message box.
 */
#include "editor/dialogs/CurveDialogCommon.h"

#include "common/ErrorLog.h"
#include "editor/ScreenFileReader.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdlib>
#include <exception>
#include <memory>

namespace curvedialogs {

void StyleDialog(QDialog* dialog) {
  QPalette pal = dialog->palette();
  pal.setColor(QPalette::Window, QColor(0xE2, 0xE2, 0xE2));
  dialog->setPalette(pal);
  dialog->setAutoFillBackground(true);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);  // 8 points at 96 dpi
  dialog->setFont(f);
}

QVBoxLayout* SetUpDialog(QDialog* dialog, const QString& name, const QString& title) {
  dialog->setObjectName(name);
  dialog->setWindowTitle(title);
  // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
  // title alone, so the frame has no close button.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog->setModal(true);
  StyleDialog(dialog);
  auto* lay = new QVBoxLayout(dialog);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  return lay;
}

QToolBar* MakeToolBar(QWidget* parent, QAction*& add, QAction*& del, QAction*& down, QAction*& up,
                      SeparatorAfter separator) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setFixedHeight(25);
  bar->setIconSize(QSize(16, 16));
  QStyle* s = parent->style();
  // The bar owns each action it adds, so the pointers handed back stay valid as long as the bar
  // does.
  auto make = [&](const char* name, const char* hint, QStyle::StandardPixmap icon) {
    QAction* a = bar->addAction(s->standardIcon(icon), QString::fromLatin1(hint));
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QString::fromLatin1(hint));
    return a;
  };
  add = make("btnAdd", "New Curve", QStyle::SP_FileDialogNewFolder);
  del = make("btnDelete", "Delete", QStyle::SP_DialogDiscardButton);
  // Actions and separators are appended in call order, so the order of these statements is the
  // order on the bar.
  if (separator == SeparatorAfter::Delete)
    bar->addSeparator();
  down = make("btnDown", "Down", QStyle::SP_ArrowDown);
  if (separator == SeparatorAfter::Down)
    bar->addSeparator();
  up = make("btnUp", "Up", QStyle::SP_ArrowUp);
  return bar;
}

void MakeOkCancel(QWidget* panel, QHBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("OK"), panel);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  cancel = new QPushButton(QStringLiteral("Cancel"), panel);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  // Buttons in a QDialog are auto-default unless told otherwise, and a focused one then takes over
  // Enter. Turned off, Enter still means OK while Cancel has the focus.
  cancel->setAutoDefault(false);
  layout->addWidget(ok);
  layout->addWidget(cancel);
}

QStringList UserValues(const std::vector<editor::StandardValueEntry>& list) {
  QStringList out;
  for (const auto& e : list)
    out << QString::fromStdString(e.UserValue);
  return out;
}

void DeleteSelectedRow(QWidget* parent, TCurveGrid* grid) {
  const int row = grid->SelectedRow();
  if (grid->rowCount() == 0 || row < 0)
    return;
  const int answer = platform::GetPrompter().Message(parent, QCoreApplication::applicationName(),
                                                     kDeleteQuestion, platform::MsgIcon::Question,
                                                     platform::mbYes | platform::mbNo);
  if (answer == platform::mbYes)
    grid->DeleteRow(row);
}

void MoveSelectedRow(TCurveGrid* grid, int step) {
  const int row = grid->SelectedRow();
  // With three rows, row 2 and step +1 give 3, which is not below the row count, so nothing moves;
  // row 0 and step -1 give -1 and stop as well.
  const int to = row + step;
  if (row < 0 || to < 0 || to >= grid->rowCount())
    return;
  grid->MoveRow(row, to);
  // The selection follows the row to its new place, so that repeating the command carries the same
  // row further.
  grid->SelectRow(to);
}

void ShowInvalidData(QWidget* parent) {
  platform::GetPrompter().Message(parent, QCoreApplication::applicationName(), kInvalidData,
                                  platform::MsgIcon::Error, platform::mbOK);
}

void GuardedStep(QWidget* dialog, const char* method, const std::function<void()>& step) {
  // A std::exception is logged with its own details; anything else thrown has no text to read and
  // gets a fixed one. Neither is thrown on, since Qt does not support exceptions passing through
  // its event loop.
  try {
    step();
  } catch (const std::exception& e) {
    LogException(dialog->objectName(), method, e);
    editor::ShowCommunicationError();
  } catch (...) {
    ErrorLog(dialog->objectName().toStdString(), method, "unknown failure", "Exception");
    editor::ShowCommunicationError();
  }
}

} // namespace curvedialogs
